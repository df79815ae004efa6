/*
 * Exercises the invoice arithmetic in memory, with no database or window. The helpers build items
 * and a header, fiscal::fecharTotais or fiscal::recalcularServicos rewrites that header and its
 * items in place, and the tests then read the changed fields. Tables of cases carry hand-worked
 * results, so a failure names the case through SCOPED_TRACE. Later tests cover the duplicates
 * derived from the total and date, and the payment and customer credit checks, which need no
 * invoice.
 */
#include "fiscal/nota_saida.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using core::Moeda;

Moeda m(double v) { return Moeda::deDouble(v); }

// The quantity is 1 so that unit price and subtotal are the same figure. The item's own discount
// is already off its total: item(60, 5) has subtotal 60 and total 55 before any closing.
fiscal::ItemNota item(double subtotal, double desconto = 0) {
    fiscal::ItemNota i;
    i.qtde = 1;
    i.unitario = m(subtotal);
    i.subtotal = m(subtotal);
    i.desconto = m(desconto);
    i.total = i.subtotal - i.desconto;
    return i;
}

// valorProdutos starts as the sum of the subtotals, before discounts, which is the state
// fecharTotais is given. The number and date set here are what the duplicate tests build their
// document numbers and due dates from.
fiscal::NotaSaida nota(std::vector<fiscal::ItemNota> itens, bool porItem, double desconto) {
    fiscal::NotaSaida n;
    n.numero = QStringLiteral("000123");
    n.data = QDate(2025, 1, 10);
    n.descontoPorItem = porItem;
    n.itens = std::move(itens);
    // Reads n.itens because the parameter was moved from on the line above.
    for (const auto& i : n.itens) n.valorProdutos += i.subtotal;
    n.desconto = m(desconto);
    return n;
}

// The discount modes, with the shares in cents adding up to the discount.
TEST(NotaSaida, RateioDoDesconto) {
    // cabecalho is the discount typed on the header and descontosProprios the one each item
    // brings. partes, desconto, descontoItem and produtos are the values expected after closing.
    // The lists of one case must have the same length, since one index walks them together.
    struct Caso {
        const char* nome;
        bool porItem;
        double cabecalho;
        std::vector<double> subtotais, descontosProprios, partes;
        double desconto, descontoItem, produtos;
    };
    // Header 10 over 60 and 40 gives 6 and 4. An item's own 5 beats a header of 15, so the header
    // ends at 5. In per-item mode the sum moves to descontoItem, the header discount becomes 0 and
    // the products drop to 95. In the thirds, 33.33 twice leaves 33.34 for the last item. With
    // subtotals of zero there is nothing to divide by, so no share is given and the header
    // discount ends at 0.
    const std::vector<Caso> casos = {
        {"on the invoice, spread by subtotal", false, 10, {60, 40}, {0, 0}, {6, 4}, 10, 0, 100},
        {"on the invoice, the items' own discounts win", false, 15, {60, 40}, {5, 0}, {5, 0}, 5, 0, 100},
        {"per item, the sum spread over every item", true, 5, {60, 40}, {5, 0}, {3, 2}, 0, 5, 95},
        {"a third of 100 leaves the cent on the last item", false, 100, {10, 10, 10}, {0, 0, 0},
         {33.33, 33.33, 33.34}, 100, 0, 30},
        {"items worth nothing take no share", false, 10, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<fiscal::ItemNota> itens;
        for (std::size_t i = 0; i < c.subtotais.size(); ++i) itens.push_back(item(c.subtotais[i], c.descontosProprios[i]));
        auto n = nota(std::move(itens), c.porItem, c.cabecalho);
        fiscal::fecharTotais(n, false);
        for (std::size_t i = 0; i < c.partes.size(); ++i) {
            EXPECT_EQ(n.itens[i].desconto, m(c.partes[i])) << i;
            // The total must follow the new share, not the item's first discount: 60 with a share
            // of 3 gives 57, not 55.
            EXPECT_EQ(n.itens[i].total, m(c.subtotais[i] - c.partes[i])) << i;
        }
        EXPECT_EQ(n.desconto, m(c.desconto));
        EXPECT_EQ(n.descontoItem, m(c.descontoItem));
        EXPECT_EQ(n.valorProdutos, m(c.produtos));
    }
}

// A per-item discount already spread stays as it is on the next save.
TEST(NotaSaida, SegundoFechamentoMantemOsDescontos) {
    // The first closing turns the discounts 5 and 0 into 3 and 2. The second starts from those and
    // must reach them again. Taking the 5 off twice would show as a total of 90 instead of 95.
    auto n = nota({item(60, 5), item(40)}, true, 5);
    fiscal::fecharTotais(n, false);
    fiscal::fecharTotais(n, false);
    EXPECT_EQ(n.itens[0].desconto, m(3));
    EXPECT_EQ(n.itens[1].desconto, m(2));
    EXPECT_EQ(n.descontoItem, m(5));
    EXPECT_EQ(n.totalNota, m(95));
}

// The header total is the items' totals plus the header's additions, so the
// invoice document's total equals the stored one whatever the mode.
TEST(NotaSaida, TotalIgualAosItensMaisAcrescimos) {
    // ipi, st and ipiDev are put on one item each and must reach the header as sums. The other
    // additions are typed on the header itself.
    struct Caso {
        const char* nome;
        bool porItem;
        double desconto, frete, seguro, outras, ipi, st, ipiDev, servicos, total;
    };
    // First case: 100 - 10 + 5 + 2 + 1 + 3 + 4 + 1.50 = 106.50. In the third the items bring no
    // discount, yet the 7 in the header still comes off: 100 - 7 + 3 + 2.25 = 98.25, with the
    // services' 20 left out. In the last, the shares of 0.10 must add up to the cent for 100 -
    // 0.10 + 1 to give 100.90.
    const std::vector<Caso> casos = {
        {"discount on the invoice", false, 10, 5, 2, 1, 3, 4, 1.5, 0, 106.5},
        {"services enter a per-invoice total", false, 0, 0, 0, 0, 0, 0, 0, 20, 120},
        {"discount per item, services left out", true, 7, 3, 0, 0, 0, 2.25, 0, 20, 98.25},
        {"a discount in thirds", false, 0.1, 0, 0, 0, 1, 0, 0, 0, 100.9},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The three prices add up to exactly 100 while no third of a discount is even, so a lost
        // cent shows in the total.
        auto itens = std::vector<fiscal::ItemNota>{item(33.33), item(33.33), item(33.34)};
        itens[0].valorIpi = m(c.ipi);
        itens[1].icmsSub = m(c.st);
        itens[2].ipiDevolvido = m(c.ipiDev);
        auto n = nota(std::move(itens), c.porItem, c.desconto);
        n.frete = m(c.frete);
        n.seguro = m(c.seguro);
        n.outrasDespesas = m(c.outras);
        n.servicosTotal = m(c.servicos);
        fiscal::fecharTotais(n, false);
        Moeda somaItens;
        for (const auto& i : n.itens) somaItens += i.total;
        // This sum is built from fields that fecharTotais itself filled. The comparison with the
        // hand-worked c.total below catches an error that both sides would share.
        Moeda esperado = somaItens + n.frete + n.seguro + n.outrasDespesas + n.valorTotalIpi + n.icmsSub + n.valorTotalIpiDev;
        if (!c.porItem) esperado += n.servicosTotal;
        EXPECT_EQ(n.totalNota, esperado);
        EXPECT_EQ(n.totalNota, m(c.total));
        EXPECT_EQ(n.valorTotalIpi, m(c.ipi));
        EXPECT_EQ(n.icmsSub, m(c.st));
        EXPECT_EQ(n.valorTotalIpiDev, m(c.ipiDev));
        // The three lines have quantity 1, so 3 is both the number of lines and the sum of the
        // quantities.
        EXPECT_EQ(n.itensQtde, 3);
    }
}

// Freight shared evenly enters the base of the items that have one; the ICMS
// is taken from the rate; a tax-substitute store carries none.
TEST(NotaSaida, IcmsDoCabecalho) {
    // Each item is worth 100 whatever its base, so a base of 0 or 50 can only come from
    // baseCalculo and not from the item's value.
    auto base = [](double b, bool comIcms) {
        auto i = item(100);
        i.aliquotaIcms = 18;
        i.baseCalculo = m(b);
        i.valorIcms = comIcms ? m(b * 0.18) : Moeda{};
        return i;
    };
    for (const bool substituta : {false, true}) {
        // The freight of 30 is split over all three items, 10 each, but the item without a base
        // takes no part in the sum: 110 + 60 = 170. At 18% that is 30.60, while the ICMS seeded on
        // the items adds up to only 27, so keeping the old values would fail.
        auto n = nota({base(100, true), base(0, false), base(50, true)}, false, 0);
        n.frete = m(30);
        fiscal::fecharTotais(n, substituta);
        EXPECT_EQ(n.baseCalculo, substituta ? Moeda{} : m(170));
        EXPECT_EQ(n.valorIcms, substituta ? Moeda{} : m(30.60));
    }
}

// ST charged earlier (CST 60, or CSOSN 500 where the regime reads the CSOSN)
// is the retained tax the NF-e reports: it stays on its item and out of the
// header's ST and of the total, so the stored total is the NF-e's vNF. The
// regime decides which code is read.
TEST(NotaSaida, StRetidaForaDoTotal) {
    // porCsosn goes to fecharTotais as its third argument and tells which of the two codes is
    // read. baseSub, icmsSub and total are the header values expected after closing.
    struct Caso {
        const char* nome;
        bool porCsosn;
        const char *cst1, *csosn1, *cst2, *csosn2;
        double baseSub, icmsSub, total;
    };
    // item 1: 100 with ST base 140 and ST 7.20; item 2: 50 with ST base 70 and ST 3.60
    const std::vector<Caso> casos = {
        {"CST 10 charges, CST 60 retained", false, "010", "", "060", "", 140, 7.2, 157.2},
        {"origin 2 before the 60", false, "010", "", "260", "", 140, 7.2, 157.2},
        {"CSOSN 202 charges, 500 retained", true, "", "202", "", "500", 140, 7.2, 157.2},
        {"CRT 1 reads the CSOSN, not a CST 60 beside it", true, "060", "202", "060", "500", 140, 7.2, 157.2},
        {"CRT 3 reads the CST, not a CSOSN 500 beside it", false, "010", "500", "060", "202", 140, 7.2, 157.2},
        {"nothing retained", false, "010", "", "070", "", 210, 10.8, 160.8},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto i1 = item(100);
        i1.cst = QString::fromLatin1(c.cst1), i1.csosn = QString::fromLatin1(c.csosn1);
        i1.baseSub = m(140), i1.icmsSub = m(7.2);
        auto i2 = item(50);
        i2.cst = QString::fromLatin1(c.cst2), i2.csosn = QString::fromLatin1(c.csosn2);
        i2.baseSub = m(70), i2.icmsSub = m(3.6);
        // Both discount modes run with a discount of 0, so the treatment of the retained tax must
        // not depend on the mode.
        for (const bool porItem : {false, true}) {
            auto n = nota({i1, i2}, porItem, 0);
            fiscal::fecharTotais(n, false, c.porCsosn);
            EXPECT_EQ(n.baseSub, m(c.baseSub));
            EXPECT_EQ(n.icmsSub, m(c.icmsSub));
            EXPECT_EQ(n.totalNota, m(c.total));
            EXPECT_EQ(n.itens[1].baseSub, m(70));
            EXPECT_EQ(n.itens[1].icmsSub, m(3.6));
        }
        // A services line recomputes the total from the items, even over a
        // header that still holds the retained tax as it was stored before.
        auto n = nota({i1, i2}, false, 0);
        fiscal::fecharTotais(n, false, c.porCsosn);
        // 10.80 is 7.20 + 3.60, both items' ST. If recalcularServicos trusted this header value,
        // the retained cases would end 3.60 too high.
        n.icmsSub = m(10.8);
        n.servicos[0].qtde = 1;
        n.servicos[0].unitario = m(20);
        fiscal::recalcularServicos(n, c.porCsosn);
        EXPECT_EQ(n.totalNota, m(c.total + 20));
    }
}

// Weights typed on the header survive when no item has one. Once an item does, the sum of quantity
// times weight replaces the typed value.
TEST(NotaSaida, PesosDosItensOuOsDigitados) {
    auto semPeso = nota({item(10)}, false, 0);
    semPeso.pesoBruto = 7;
    semPeso.pesoLiquido = 6;
    fiscal::fecharTotais(semPeso, false);
    EXPECT_DOUBLE_EQ(semPeso.pesoBruto, 7);
    EXPECT_DOUBLE_EQ(semPeso.pesoLiquido, 6);

    auto i = item(10);
    i.qtde = 4;
    i.pesoBruto = 2.5;
    auto comPeso = nota({i}, false, 0);
    comPeso.pesoBruto = 7;
    // Closing twice shows that the weight is computed afresh: 4 x 2.5 = 10 both times, not 20. The
    // item has no net weight, so that one stays 0.
    for (int vez = 0; vez < 2; ++vez) fiscal::fecharTotais(comPeso, false);
    EXPECT_DOUBLE_EQ(comPeso.pesoBruto, 10);
    EXPECT_DOUBLE_EQ(comPeso.pesoLiquido, 0);
}

// The text lines depend on the items' CSOSN. 101 states the credit in money, 2.5% of 1000 = 25,00.
// 201 mentions the credit without an amount and leaves the last line empty, and 102 puts the
// refusal in the second line with no credit text after it.
TEST(NotaSaida, TextosDoSimplesNacional) {
    auto i = item(1000);
    i.csosn = QStringLiteral("101");
    auto n = nota({i}, false, 0);
    fiscal::fecharTotais(n, false);
    auto inf = fiscal::textosSimples(n, 2.5);
    EXPECT_EQ(inf[0], QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL"));
    EXPECT_EQ(inf[2], QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ 25,00"));
    EXPECT_EQ(inf[3], QStringLiteral("CORRESPONDENTE A 2,50 %, NOS TERMOS DO ART. 23 DA LC 123/2006"));

    n.itens[0].csosn = QStringLiteral("201");
    inf = fiscal::textosSimples(n, 2.5);
    EXPECT_EQ(inf[2], QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS,NOS TERMOS DO ART.23 DA LC 123/2006"));
    EXPECT_TRUE(inf[3].isEmpty());

    n.itens[0].csosn = QStringLiteral("102");
    inf = fiscal::textosSimples(n, 2.5);
    EXPECT_EQ(inf[1], QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS, DE ISS E DE IPI"));
    EXPECT_TRUE(inf[2].isEmpty());
}

TEST(NotaSaida, ServicosEIss) {
    auto n = nota({item(100)}, false, 10);
    n.servicosIss = m(9);  // left from before: a rate of 0 keeps it
    n.servicos[0].qtde = 2;
    n.servicos[0].unitario = m(12.5);
    n.servicos[3].qtde = 1.5;
    n.servicos[3].unitario = m(10);
    fiscal::recalcularServicos(n);
    EXPECT_EQ(n.servicos[0].total, m(25));
    EXPECT_EQ(n.servicos[3].total, m(15));
    EXPECT_EQ(n.servicosTotal, m(40));
    EXPECT_EQ(n.servicosIss, m(9));
    EXPECT_EQ(n.totalNota, m(130));

    n.aliquotaIss = 5;
    fiscal::recalcularServicos(n);
    // 5% of the services' 40.
    EXPECT_EQ(n.servicosIss, m(2));
    EXPECT_EQ(n.totalNota, m(130));  // the ISS never enters the total
}

struct DuplicataEsperada {
    const char* numero;
    QDate vencimento;
    const char* documento;
    double valor;
};

// ASSERT_EQ leaves only this helper, not the test that called it. It stops the loop from indexing
// past a shorter list.
void conferir(const fiscal::NotaSaida& n, const std::vector<DuplicataEsperada>& esperadas) {
    ASSERT_EQ(n.duplicatas.size(), esperadas.size());
    for (std::size_t i = 0; i < esperadas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(n.duplicatas[i].numero, QLatin1String(esperadas[i].numero));
        EXPECT_EQ(n.duplicatas[i].vencimento, esperadas[i].vencimento);
        EXPECT_EQ(n.duplicatas[i].documento, QLatin1String(esperadas[i].documento));
        EXPECT_EQ(n.duplicatas[i].valor, m(esperadas[i].valor));
        EXPECT_EQ(n.duplicatas[i].tipo, QStringLiteral("DUPLICATA"));
    }
}

// Each term is days after the invoice date, percentage of the total, and a surcharge percentage:
// {0, 100, 2} on 500 falls due the same day with 500 + 2% = 510.
TEST(NotaSaida, DuplicatasDaCondicao) {
    auto n = nota({}, false, 0);
    n.totalNota = m(100);
    n.duplicatas.resize(5);  // every earlier duplicate is replaced
    fiscal::duplicatasPorCondicao(n, {{30, 40, 0}, {60, 60, 0}});
    conferir(n, {{"01", QDate(2025, 2, 9), "000123/1", 40}, {"02", QDate(2025, 3, 11), "000123/2", 60}});

    n.totalNota = m(500);
    fiscal::duplicatasPorCondicao(n, {{0, 100, 2}});
    conferir(n, {{"01", QDate(2025, 1, 10), "000123/1", 510}});

    n.totalNota = m(100);
    // Percentages that fall short of 100 are not topped up: a single term of 33.333% bills 33.33
    // and leaves the rest out.
    fiscal::duplicatasPorCondicao(n, {{30, 33.333, 0}});  // rounded to cents
    conferir(n, {{"01", QDate(2025, 2, 9), "000123/1", 33.33}});

    n.totalNota = m(10);
    // 33.34% of 10 would round to 3.33 by itself. As the percentages add up to 100, the last
    // duplicate takes what is missing, 3.34, and the sum is the invoice total.
    fiscal::duplicatasPorCondicao(n, {{30, 33.33, 0}, {60, 33.33, 0}, {90, 33.34, 0}});
    conferir(n, {{"01", QDate(2025, 2, 9), "000123/1", 3.33},
                 {"02", QDate(2025, 3, 11), "000123/2", 3.33},
                 {"03", QDate(2025, 4, 10), "000123/3", 3.34}});
}

// Each due date is counted in months from the invoice date, not from the previous duplicate. From
// January 31 the second falls on March 31; stepping on from February 28 would give March 28. The
// last value takes the odd cent.
TEST(NotaSaida, DuplicatasIguaisMensais) {
    auto n = nota({}, false, 0);
    n.data = QDate(2025, 1, 31);
    n.totalNota = m(100);
    fiscal::duplicatasIguais(n, 3);
    conferir(n, {{"01", QDate(2025, 2, 28), "000123/1", 33.33},
                 {"02", QDate(2025, 3, 31), "000123/2", 33.33},
                 {"03", QDate(2025, 4, 30), "000123/3", 33.34}});
}

TEST(NotaSaida, DiferencaDoFaturamento) {
    struct Caso {
        double total;
        std::vector<double> duplicatas;
        double diferenca;
    };
    // The difference is total minus duplicates, and less than 10 cents either way counts as none:
    // 0.05 and -0.09 give 0, while 0.15 and -0.10 are reported. An invoice without duplicates has
    // no difference.
    const std::vector<Caso> casos = {
        {100, {}, 0}, {100, {99.95}, 0}, {100, {99.85}, 0.15}, {100, {50, 50.09}, 0}, {100, {50, 50.1}, -0.1},
    };
    for (const auto& c : casos) {
        auto n = nota({}, false, 0);
        n.totalNota = m(c.total);
        for (double v : c.duplicatas) n.duplicatas.push_back({{}, {}, {}, m(v)});
        EXPECT_EQ(fiscal::diferencaFaturamento(n), m(c.diferenca)) << c.total << " " << c.duplicatas.size();
    }
}

// The confirm's amount checks in their order, and what is stored after.
TEST(PagamentoNota, Conferencia) {
    using D = fiscal::DesfechoPagamento;
    // dinheiroFinal is read back from the payment, since conferirPagamento changes it. somaGravada
    // is compared only for confirmed cases.
    struct Caso {
        const char* nome;
        double total, dinheiro, cartao, crediario, convenio;
        D desfecho;
        const char* mensagem;
        double dinheiroFinal, somaGravada;
    };
    // The order of the checks decides the message. Credit 60 with agreement 50 exceeds 100 and
    // stops there, while 50 with 50 fits the total and so reaches the rule against combining them.
    // With 120 in cash the payment keeps 100, but the stored sum stays at the 120 handed over.
    const std::vector<Caso> casos = {
        {"nothing typed: the total in cash", 100, 0, 0, 0, 0, D::Confirmado, "", 100, 100},
        {"a zero total is no payment", 0, 0, 0, 0, 0, D::SemPagamento,
         "Sem pagamento informado, será salvo como SEM PAGAMENTO.", 0, 0},
        {"the change comes off the cash", 100, 120, 0, 0, 0, D::Confirmado, "", 100, 120},
        {"credit and agreement above the total", 100, 0, 0, 60, 50, D::Recusado,
         "Os lançamentos em crediário/convênio não pode ultrapassar o valor total da venda! Favor verificar!", 0, 0},
        {"short of the total", 100, 50, 0, 0, 0, D::Recusado,
         "O Somatório dos valores pagos é inferior ao total da venda!", 50, 0},
        {"credit with agreement", 100, 0, 0, 50, 50, D::Recusado,
         "Não é possível efetuar pagamento de convênio em conjunto com crediário! Favor verificar", 0, 0},
        {"a card above the total leaves no negative cash", 100, 0, 120, 0, 0, D::Recusado,
         "Os valores informados nas formas de pagamento não confere com o valor total desta venda! Favor verificar!", 0, 0},
        {"credit and cash down payment", 100, 60, 0, 40, 0, D::Confirmado, "", 60, 100},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        fiscal::PagamentoNota p;
        p.total = m(c.total);
        p.dinheiro = m(c.dinheiro);
        p.cartaoCredito = m(c.cartao);
        p.crediario = m(c.crediario);
        p.convenio = m(c.convenio);
        const auto r = fiscal::conferirPagamento(p);
        EXPECT_EQ(r.desfecho, c.desfecho);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(p.dinheiro, m(c.dinheiroFinal));
        if (c.desfecho == D::Confirmado) {
            EXPECT_EQ(r.somaGravada, m(c.somaGravada));
            // A down payment needs credit and cash together, so the case where the whole total was
            // filled in as cash has none.
            EXPECT_EQ(fiscal::temEntrada(p), c.crediario > 0 && c.dinheiro > 0);
        }
    }
}

// Percentages are taken on the subtotal of 200, not the total of 180: 12.5% is 25. A subtotal of
// zero gives 0 instead of a division. Setting the discount or surcharge leaves total as it was.
TEST(PagamentoNota, DescontoEAcrescimoSoGuardados) {
    fiscal::PagamentoNota p;
    p.subtotal = m(200);
    p.total = m(180);
    EXPECT_EQ(fiscal::valorDoPercentual(p, 12.5), m(25));
    EXPECT_DOUBLE_EQ(fiscal::percentualDoSubtotal(p, m(50)), 25);
    p.subtotal = Moeda{};
    EXPECT_DOUBLE_EQ(fiscal::percentualDoSubtotal(p, m(50)), 0);
    p.desconto = m(25);
    p.acrescimo = m(3);
    EXPECT_EQ(p.total, m(180));
    EXPECT_EQ(p.diferenca(), m(180));
}

TEST(PagamentoNota, CreditoDoCliente) {
    using S = fiscal::SituacaoCredito;
    fiscal::ClienteCredito cliente;
    cliente.limite = m(500);
    cliente.emAberto = m(450);
    cliente.observacoes = {QStringLiteral("A"), QStringLiteral("B"), QString(), QString()};
    struct Caso {
        int situacao;
        double crediario;
        S esperado;
    };
    // The limit of 500 with 450 open leaves 50: exactly 50 passes and 50.01 does not. Situations 2
    // and 3 are tried with 1, well inside the limit, so only the situation can decide.
    for (const auto& c : std::vector<Caso>{{1, 50, S::Livre}, {1, 50.01, S::AcimaDoLimite}, {2, 1, S::EmObservacao},
                                           {3, 1, S::Bloqueado}}) {
        cliente.situacao = c.situacao;
        EXPECT_EQ(fiscal::creditoCliente(cliente, m(c.crediario)), c.esperado) << c.situacao << " " << c.crediario;
    }
    cliente.limite = Moeda{};  // no limit set: any amount
    cliente.situacao = 1;
    EXPECT_EQ(fiscal::creditoCliente(cliente, m(10000)), S::Livre);
    cliente.limite = m(500);
    // Blank observations still take their line, hence the run of line breaks before the question.
    EXPECT_EQ(fiscal::textoCredito(S::EmObservacao, cliente),
              QStringLiteral("Cliente está com cadastro em observação: \nA\nB\n\n\n\nDeseja prosseguir com a venda?"));
    EXPECT_EQ(fiscal::textoCredito(S::AcimaDoLimite, cliente),
              QStringLiteral("Este cliente possue um limite disponível de:\n ---> R$ 500  <--- \n"
                             "É necessário autorização para prosseguir! \nDeseja continuar?"));
}

}  // namespace
