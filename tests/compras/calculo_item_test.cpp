/*
 * Checks the arithmetic behind a purchase entry on plain structs, without a database: an item's
 * shares of the note's expenses, ICMS, substitution, IPI, the tax book columns and the sale price
 * build-up. Each call stands for leaving one field of a screen, so the order of calls within a
 * test matters: later figures start from what earlier calls left in the item. Invalid input is
 * reported by an exception, and the tests then check which figures stayed as they were. Expected
 * amounts go through Moeda as the results do, so both sides are rounded alike.
 */
#include "compras/calculo_item.h"
#include "compras/preco_compra.h"

#include <gtest/gtest.h>

namespace {

using namespace compras;
using core::Moeda;

Moeda r(double v) { return Moeda::deDouble(v); }

// An item with no discount: subtotal and total both start as quantity times price. ICMS is not
// retained unless a test changes the flag.
ItemEntrada itemDe(double qtde, double unitario, const QString& cst = QStringLiteral("000"),
                   const QString& cfop = QStringLiteral("1102")) {
    ItemEntrada i;
    i.qtde = qtde;
    i.unitario = r(unitario);
    i.subtotal = i.total = r(qtde * unitario);
    i.cst = cst;
    i.cfop = cfop;
    i.icms_retido = QStringLiteral("N");
    return i;
}

// The item is 100 of the note's 300 in products, so it takes a third of each amount: freight 30
// gives 10, insurance 15 gives 5, other expenses 3 give 1 and the discount 30 gives 10.
TEST(CalculoItem, QuantidadeRateiaDespesasEDescontoDaNota) {
    NotaEntrada n;
    n.conf_totalprodutos = r(300);
    n.conf_frete = r(30);
    n.conf_seguro = r(15);
    n.conf_outras = r(3);
    n.conf_desconto = r(30);
    ItemEntrada i = itemDe(4, 25);
    // Emptied so that the checks prove the call computes 4 × 25 itself.
    i.subtotal = i.total = {};
    sairQuantidade(n, i);
    EXPECT_EQ(i.subtotal, r(100));
    EXPECT_EQ(i.total, r(100));  // the note's discount share comes after the total
    EXPECT_EQ(i.frete, r(10));
    EXPECT_EQ(i.seguro, r(5));
    EXPECT_EQ(i.outras, r(1));
    EXPECT_EQ(i.desconto, r(10));

    // with "Desconto na Nota" the item keeps its own discount
    n.desconto_incidente = 1;
    ItemEntrada j = itemDe(4, 25);
    sairQuantidade(n, j);
    EXPECT_EQ(j.desconto, Moeda());

    // leaving the price takes the share and the total without it
    n.desconto_incidente = 0;
    // 120 of 300 is 40 %, so the discount share is 12 and the total is 120 - 12 = 108.
    ItemEntrada k = itemDe(2, 60);
    sairUnitario(n, k);
    EXPECT_EQ(k.subtotal, r(120));
    EXPECT_EQ(k.desconto, r(12));
    EXPECT_EQ(k.total, r(108));

    // 5 % is taken of the subtotal: 120 gives 6. The total is brought up to date by the next call,
    // when the discount is left.
    sairPercentualDesconto(k, 5);
    EXPECT_EQ(k.desconto, r(6));
    sairDesconto(n, k);
    EXPECT_EQ(k.total, r(114));
    // The freight share follows the discounted total: 30 × 114 / 300 = 11.4, where the subtotal of
    // 120 would give 12.
    EXPECT_EQ(k.frete, r(11.4));
}

TEST(CalculoItem, RecusasNaoEscrevemNada) {
    NotaEntrada n;  // no products value: no share can be taken
    n.conf_frete = r(30);
    ItemEntrada i = itemDe(2, 10);
    // 7 differs from the 20 that 2 × 10 would give, so a write before the refusal would show.
    i.subtotal = i.total = r(7);
    try {
        sairQuantidade(n, i);
        FAIL();
    } catch (const Recusa& e) {
        EXPECT_EQ(e.what(), std::string(kSemTotalProdutos));
    }
    EXPECT_EQ(i.subtotal, r(7));
    EXPECT_EQ(i.frete, Moeda());

    // The note still has no products value, yet the refusal is about the price: the price is
    // checked before any share is taken.
    ItemEntrada zero = itemDe(2, 0);
    try {
        sairUnitario(n, zero);
        FAIL();
    } catch (const Recusa& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Valor do Item Não Informado, Verifique..."));
        EXPECT_EQ(e.campo(), QStringLiteral("UNITARIO"));
    }

    struct Caso {
        double aliquota;
        bool aceita;
    };
    // 0, 7 and 27 are accepted while 17.5 and 19 are refused, so the accepted rates are not simply
    // a range from 0 to 27.
    for (const Caso& c : {Caso{17.5, false}, Caso{0, true}, Caso{27, true}, Caso{7, true}, Caso{19, false}}) {
        ItemEntrada a = itemDe(1, 100);
        a.icms_aliquota = c.aliquota;
        a.icms_base = r(55);
        if (c.aceita) {
            EXPECT_NO_THROW(calcularIcms(n, a)) << c.aliquota;
            continue;
        }
        try {
            calcularIcms(n, a);
            ADD_FAILURE() << c.aliquota;
        } catch (const Recusa& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Aliquota fora da faixa!"));
            // A refusal does write one thing: the rate goes back to 0, while the base of 55 that
            // was typed stays.
            EXPECT_EQ(a.icms_aliquota, 0);
            EXPECT_EQ(a.icms_base, r(55));  // nothing else happens
        }
    }
}

TEST(CalculoItem, Icms) {
    struct Caso {
        const char* nome;
        const char* cst;
        double aliquota, reducao, margem, total, frete, outras;
        bool baseComDespesas;
        double base, valor, subBase, subValor;
    };
    // With CST 020, a reduction of 7 is read as the effective rate: the amount is 7 % of 100 and
    // the base is worked back as 7 / 18 × 100 = 38.8889. A reduction of 33.33 cuts the base
    // instead, to 66.67. CST 051 with 12 takes the effective-rate path even above 7. For 060 the
    // margin of 40 % lifts 100 to 140, and the substitution amount is 140 × 18 % less the item's
    // own 18, which is 7.2.
    const Caso casos[] = {
        {"reducao como aliquota efetiva", "020", 18, 7, 0, 100, 0, 0, false, 38.8889, 7, 0, 0},
        {"reducao acima de 7 corta a base", "020", 18, 33.33, 0, 100, 0, 0, false, 66.67, 12.0006, 0, 0},
        {"reducao acima de 7 com despesas", "070", 12, 10, 0, 100, 10, 10, true, 108, 12.96, 0, 0},
        {"substituicao pela margem", "060", 18, 0, 40, 100, 0, 0, false, 100, 18, 140, 7.2},
        {"normal", "000", 7, 0, 0, 50, 0, 0, false, 50, 3.5, 0, 0},
        {"normal com despesas", "000", 12, 0, 0, 100, 10, 5, true, 115, 13.8, 0, 0},
        {"outra cst reduzida", "051", 18, 12, 0, 100, 0, 0, false, 66.6667, 12, 0, 0},
        {"aliquota zero zera tudo", "060", 0, 0, 40, 100, 0, 0, false, 0, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        NotaEntrada n;
        n.conf_totalprodutos = r(1000);
        // With the flag at 1, freight and other expenses enter the base. The 070 case gives (100 +
        // 10 + 10) less 10 % = 108, and the plain 000 case gives 100 + 10 + 5 = 115.
        n.baseicms_produtos = c.baseComDespesas ? 1 : 0;
        ItemEntrada i = itemDe(1, c.total, QString::fromLatin1(c.cst));
        i.icms_aliquota = c.aliquota;
        i.icms_reducao = c.reducao;
        i.sub_margem = c.margem;
        i.frete = r(c.frete);
        i.outras = r(c.outras);
        calcularIcms(n, i);
        EXPECT_EQ(i.icms_base, r(c.base)) << c.nome;
        EXPECT_EQ(i.icms_valor, r(c.valor)) << c.nome;
        EXPECT_EQ(i.sub_base, r(c.subBase)) << c.nome;
        EXPECT_EQ(i.sub_valor, r(c.subValor)) << c.nome;
    }

    // a base typed by hand
    NotaEntrada n;
    // The amount follows the typed base, 40 × 7 % = 2.8, and not the item's total, which would
    // give 3.5.
    ItemEntrada i = itemDe(1, 50);
    i.icms_aliquota = 7;
    i.icms_base = r(40);
    sairBaseIcms(i);
    EXPECT_EQ(i.icms_valor, r(2.8));

    // exempt with rate 0: the rate clears the taxes and leaves the book alone,
    // the save's book step then takes the whole
    ItemEntrada isento = itemDe(1, 80, QStringLiteral("040"), QStringLiteral("1101"));
    isento.icms_isento = r(3);
    calcularIcms(n, isento);
    EXPECT_EQ(isento.icms_isento, r(3));
    calcularLivrosFiscais(isento);
    EXPECT_EQ(isento.icms_isento, r(80));
}

// The note's substitution figures are shared by the item's part of the 600 in substituted
// products: 100 / 600 of 300 is 50, and of 30 is 5.
TEST(CalculoItem, SubstituicaoRateadaERetida) {
    NotaEntrada n;
    n.conf_basesub = r(300);
    n.conf_valorsub = r(30);
    ItemEntrada i = itemDe(1, 100, QStringLiteral("060"));
    i.sub_produtos = r(600);
    sairProdutosSubstituicao(n, i);
    EXPECT_EQ(i.sub_base, r(50));
    EXPECT_EQ(i.sub_valor, r(5));

    // retained ICMS: the base from the note's retained percentage
    n.conf_icmsredito_perc = 10;
    n.item_especial_total = r(20);
    i.icms_retido = QStringLiteral("S");
    i.frete = r(10);
    sairProdutosSubstituicao(n, i);
    EXPECT_EQ(i.sub_base, r(143));
    i.icms_aliquota = 18;
    calcularIcms(n, i);
    // The base is the same before and after calcularIcms, so with retained ICMS that step does not
    // overwrite it from the margin.
    EXPECT_EQ(i.sub_base, r(143));
    sairBaseSubstituicao(n, i);
    EXPECT_EQ(i.sub_base, r(721));  // (110 + 600) + 110 × 10 %

    // typed by hand, no share: amount from the base
    NotaEntrada semRetido;
    ItemEntrada j = itemDe(1, 100, QStringLiteral("060"));
    j.icms_aliquota = 18;
    j.icms_valor = r(18);
    j.sub_base = r(150);
    sairBaseSubstituicao(semRetido, j);
    // The item's own ICMS is taken off: 150 × 18 % = 27, less 18, leaves 9.
    EXPECT_EQ(j.sub_valor, r(9));
}

TEST(CalculoItem, IpiELivrosFiscais) {
    ItemEntrada i = itemDe(1, 200);
    EXPECT_TRUE(escolherTipoIpi(i, QStringLiteral("1.IPI Normal")));
    EXPECT_EQ(i.ipi_tipo, kIpiNormal);
    i.ipi_aliquota = 10;
    // Leaving the rate takes the base from the item, 200, and gives 20. Leaving the base, further
    // down, keeps the typed 100 and recomputes the amount alone.
    sairAliquotaIpi(i);
    EXPECT_EQ(i.ipi_base, r(200));
    EXPECT_EQ(i.ipi_valor, r(20));
    i.ipi_base = r(100);
    sairBaseIpi(i);
    EXPECT_EQ(i.ipi_valor, r(10));
    // Choosing no IPI returns false and also clears the rate, base and amount left by the earlier
    // type.
    EXPECT_FALSE(escolherTipoIpi(i, QStringLiteral("0.Não Tem IPI")));
    EXPECT_EQ(i.ipi_aliquota, 0);
    EXPECT_EQ(i.ipi_base, Moeda());
    EXPECT_EQ(i.ipi_valor, Moeda());
    EXPECT_EQ(textoTipoIpi(QStringLiteral("2")), QStringLiteral("2.IPI Aproveit.50%"));

    struct Caso {
        const char* cfop;
        const char* cst;
        double base, icms, ipi;
        double isento, naoTributado, outras;
    };
    // S = 100 - 10 + 10 + 5 + 5 = 110
    const Caso casos[] = {
        {"1102", "060", 0, 0, 0, 0, 0, 110},   {"1102", "060", 0, 0, 7, 0, 0, 117},
        {"1102", "020", 40, 7, 0, 70, 0, 0},   {"1102", "040", 0, 0, 0, 0, 0, 0},
        {"1101", "040", 0, 0, 0, 110, 0, 0},   {"1101", "090", 30, 0, 0, 0, 80, 0},
        {"1101", "000", 110, 0, 0, 0, 0, 110}, {"1101", "000", 110, 13.2, 0, 0, 0, 0},
        {"1553", "000", 110, 13.2, 0, 0, 0, 110}, {"2551", "040", 0, 0, 0, 110, 0, 110},
    };
    for (const Caso& c : casos) {
        ItemEntrada l = itemDe(1, 100, QString::fromLatin1(c.cst), QString::fromLatin1(c.cfop));
        l.desconto = r(10);
        l.frete = r(10);
        l.seguro = r(5);
        l.outras = r(5);
        l.icms_base = r(c.base);
        l.icms_valor = r(c.icms);
        l.ipi_valor = r(c.ipi);
        // A leftover 99 proves that the column is rewritten, also in the rows that expect 0.
        l.icms_outras = r(99);
        calcularLivrosFiscais(l);
        const QString nome = QStringLiteral("%1/%2").arg(QLatin1String(c.cfop), QLatin1String(c.cst));
        EXPECT_EQ(l.icms_isento, r(c.isento)) << nome.toStdString();
        EXPECT_EQ(l.icms_naotributado, r(c.naoTributado)) << nome.toStdString();
        EXPECT_EQ(l.icms_outras, r(c.outras)) << nome.toStdString();
    }
}

}  // namespace

namespace {

using compras::CampoPrecoCompra;
using compras::PrecoCompra;

// The cost is 100 + 10 freight - 12 of ICMS credit = 98. Sale-side costs are 18 % + 2 % = 20 % and
// profit is 30 %, so the price is 98 / (1 - 0.50) = 196. The amounts are then percentages of that
// price: 35.28, 3.92 and 58.8, which add up with the cost to 196 again.
TEST(PrecoCompra, CustoEPrecoDaPlanilha) {
    PrecoCompra p;
    // A reference into `p`, so the checks read the current figures after each call.
    auto& c = p.calculo;
    c.valorUltimaCompra = r(100);
    c.frete = r(10);
    c.icmsEntradaP = 12;
    c.icmsSaidaP = 18;
    c.comissaoP = 2;
    c.lucroP = 30;
    sairCampoPrecoCompra(p, CampoPrecoCompra::IcmsEntradaP);
    EXPECT_EQ(c.icmsEntrada, r(12));
    EXPECT_EQ(c.custoCompra, r(98));
    EXPECT_EQ(c.novoPrecoCusto, r(98));
    EXPECT_EQ(c.totalCustoP, 20);
    EXPECT_EQ(c.precoVenda, r(196));
    EXPECT_EQ(c.novoPrecoVenda, r(196));
    EXPECT_EQ(c.icmsSaida, r(35.28));
    EXPECT_EQ(c.comissao, r(3.92));
    EXPECT_EQ(c.totalCusto, r(39.2));
    EXPECT_EQ(c.lucro, r(58.8));

    // a typed entry amount follows its rate again when a field is left
    c.icmsEntrada = r(50);
    sairCampoPrecoCompra(p, CampoPrecoCompra::Frete);
    EXPECT_EQ(c.icmsEntrada, r(12));
    // leaving the price keeps what was typed
    c.precoVenda = r(199.9);
    sairCampoPrecoCompra(p, CampoPrecoCompra::PrecoVenda);
    EXPECT_EQ(c.precoVenda, r(199.9));

    // on opening the cost leaves the entry PIS and COFINS out; the next recalculation takes them
    p.pisEntradaP = 1;
    p.cofinsEntradaP = 3;
    // Opening keeps 98. The recalculation then takes 1 % and 3 % of the 100 paid as well, which
    // gives 94.
    custoAoAbrir(p);
    EXPECT_EQ(c.custoCompra, r(98));
    sairCampoPrecoCompra(p, CampoPrecoCompra::ValorNota);
    EXPECT_EQ(c.custoCompra, r(94));

    // profit and sale costs of 100 % or more: refused, every figure kept
    const PrecoCompra antes = p;
    // 80 % profit and 20 % costs make 100 %, which would leave a divisor of 0 in the price
    // formula.
    p.calculo.lucroP = 80;
    EXPECT_THROW(sairCampoPrecoCompra(p, CampoPrecoCompra::LucroP), core::Erro);
    EXPECT_EQ(p.calculo.precoVenda, antes.calculo.precoVenda);
    EXPECT_EQ(p.calculo.custoCompra, antes.calculo.custoCompra);
    EXPECT_EQ(p.calculo.totalCustoP, antes.calculo.totalCustoP);

    // a cost of 0 or below: no price and no sale-side amount
    PrecoCompra zero;
    zero.calculo.valorUltimaCompra = r(10);
    // The discount exceeds the purchase value, so the cost is 10 - 12 = -2.
    zero.calculo.desconto = r(12);
    zero.calculo.icmsSaidaP = 18;
    zero.calculo.lucroP = 30;
    sairCampoPrecoCompra(zero, CampoPrecoCompra::Desconto);
    EXPECT_EQ(zero.calculo.precoVenda, Moeda());
    EXPECT_EQ(zero.calculo.icmsSaida, Moeda());
    EXPECT_EQ(zero.calculo.lucro, Moeda());
}

// Two boxes of 12 are 24 units for 120, so the purchase value is 5 a unit. Freight 24 and
// insurance 4.8 are 1 and 0.2 a unit, which gives the 1.2 of expenses and the cost of 6.2.
TEST(PrecoCompra, PlanilhaMontadaDoItem) {
    ItemEntrada i = itemDe(2, 60);  // 2 boxes of 12
    i.fracao = 12;
    i.frete = r(24);
    i.seguro = r(4.8);
    i.icms_aliquota = 12;
    i.icms_reducao = 7;
    i.ipi_aliquota = 0;
    i.ipi_valor = r(6);
    compras::ProdutoCompra produto;
    produto.codigo = QStringLiteral("000001");
    produto.piscofins = QStringLiteral("S");
    compras::LojaCompra loja;
    loja.pis = 1.65;
    loja.cofins = 7.6;
    loja.optanteSimples = false;
    const QDateTime agora(QDate(2026, 3, 10), QTime(9, 0));

    const PrecoCompra novo = compras::montarPrecoCompra(std::nullopt, i, produto, loja, agora);
    EXPECT_TRUE(novo.novo);
    EXPECT_EQ(compras::tituloPrecoCompra(true), QStringLiteral("Atualização de Preço de Venda  -  Inclusão"));
    EXPECT_EQ(novo.calculo.valorUltimaCompra, r(5));
    EXPECT_EQ(novo.calculo.custoCompra, r(6.2));
    EXPECT_EQ(novo.calculo.freteIpiOutras, r(1.2));
    EXPECT_EQ(novo.calculo.frete, r(24));  // the item's amount on a new build-up
    EXPECT_EQ(novo.calculo.seguro, r(4.8));
    EXPECT_EQ(novo.calculo.icmsEntradaP, 12);
    EXPECT_EQ(novo.calculo.icmsSaidaP, 12);
    // The product is marked S for PIS and COFINS, and the rates expected on the sheet are the
    // store's.
    EXPECT_EQ(novo.pisEntradaP, 1.65);
    EXPECT_EQ(novo.calculo.cofinsP, 7.6);

    // A stored sheet keeps its code and is altered in place. It differs from a new one in taking
    // expenses per unit and, for this store, the reduction of 7 as the entry rate, where the new
    // one took 12.
    PrecoCompra guardado;
    guardado.calculo.codigo = QStringLiteral("000900");
    guardado.calculo.outrasDespesas = r(0.5);
    const PrecoCompra alterado = compras::montarPrecoCompra(guardado, i, produto, loja, agora);
    EXPECT_FALSE(alterado.novo);
    EXPECT_EQ(compras::tituloPrecoCompra(false), QStringLiteral("Atualização de Preço de Venda  -  Alteração"));
    EXPECT_EQ(alterado.calculo.codigo, QStringLiteral("000900"));
    EXPECT_EQ(alterado.calculo.frete, r(1));  // per unit on a stored one
    EXPECT_EQ(alterado.calculo.seguro, r(0.2));
    EXPECT_EQ(alterado.calculo.outrasDespesas, r(0.5));  // no amount on the item: kept
    EXPECT_EQ(alterado.calculo.ipiP, 5);                  // 6 of 120
    EXPECT_EQ(alterado.calculo.icmsEntradaP, 7);          // the reduction outside the simple regime

    // The group comes back for option 2 with NORMAL and a group code. Each call below changes one
    // input and gets an empty text: group 000001, an empty group, option 1 and a different kind.
    EXPECT_EQ(compras::grupoParaRemarcar(2, QStringLiteral("NORMAL"), QStringLiteral("000007")),
              QStringLiteral("000007"));
    EXPECT_EQ(compras::grupoParaRemarcar(2, QStringLiteral("NORMAL"), QStringLiteral("000001")), QString());
    EXPECT_EQ(compras::grupoParaRemarcar(2, QStringLiteral("NORMAL"), QString()), QString());
    EXPECT_EQ(compras::grupoParaRemarcar(1, QStringLiteral("NORMAL"), QStringLiteral("000007")), QString());
    EXPECT_EQ(compras::grupoParaRemarcar(2, QStringLiteral("FARMA"), QStringLiteral("000007")), QString());
    EXPECT_EQ(compras::perguntaGrupo(QStringLiteral("000007")),
              QStringLiteral("Deseja Atualizar os Produtos do Grupo Remarcação 000007 ?"));
}

}  // namespace
