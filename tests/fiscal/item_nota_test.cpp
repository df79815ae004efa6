/*
 * Checks the arithmetic and rules of an invoice item, first in memory and then against a test
 * database. The tables of cases feed the ICMS and CFOP rules with marked starting values, so that
 * a field left untouched can be told from one set to zero. The header tests add and change items
 * through aplicarItem and require the running totals to equal those fecharTotais works out on a
 * copy. The database tests look up products, build items from them and save whole invoices to see
 * the stock move.
 */
#include "fiscal/gravacao_nota.h"
#include "fiscal/item_nota.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using core::Moeda;
using fiscal::ItemNota;
using fiscal::LojaNota;

// The result is dereferenced unchecked, so pass only literals that parse as an amount.
Moeda m(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// A store outside the Simples regime; only the substitution flag varies between cases.
LojaNota lojaNormal(bool substituta = false) {
    LojaNota l;
    l.optanteSimples = QStringLiteral("N");
    l.substituto = substituta;
    return l;
}

// Total and subtotal start equal, which means an item without discount.
ItemNota itemDe(const char* total, const char* cst, double aliquota, double reducao, const char* cfop = "5102") {
    ItemNota i;
    i.total = i.subtotal = m(total);
    i.cst = QString::fromLatin1(cst);
    i.aliquotaIcms = aliquota;
    i.icmsReduzido = reducao;
    i.cfop = QString::fromLatin1(cfop);
    return i;
}

TEST(ItemNota, FatorDaBaseReduzidaPorAliquota) {
    // Up to a reduction of 7 the factor depends on the rate alone: 12 gives 0.5833 for both 5 and
    // 7, which is 7/12 to four places, while 18 and 7 give 0. Above 7 it is one minus the
    // reduction, so 10 gives 0.90 and 7.5 gives 0.925.
    const struct {
        double aliquota, reducao, fator;
    } casos[] = {
        {12, 5, 0.5833}, {17, 5, 0.4118}, {25, 5, 0.28}, {27, 5, 0.2593}, {18, 5, 0},   {12, 7, 0.5833},
        {12, 10, 0.90},  {18, 33.33, 0.6667}, {27, 7.5, 0.925},         {7, 3, 0},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(testing::Message() << k.aliquota << " / " << k.reducao);
        // The tolerance is far below the fourth decimal, so an unrounded 7/12 would fail here.
        EXPECT_NEAR(fiscal::fatorBaseReduzida(k.aliquota, k.reducao), k.fator, 1e-9);
    }
}

// The ICMS rule over the store's regime, the CST and the rate; the results are
// the four ICMS/ST values and "other" on a total of 100.
TEST(ItemNota, RegraDoIcmsPorRegimeECst) {
    // The margin in mva is put on the item itself; in the CFOP test below it is an argument
    // instead.
    struct Caso {
        const char* nome;
        LojaNota loja;
        const char* cst;
        double aliquota, reducao;
        const char* cfop;
        double mva;
        const char* base;
        const char* icms;
        const char* baseSub;
        const char* icmsSub;
        const char* outras;
    };
    LojaNota simples;
    simples.optanteSimples = QStringLiteral("S");
    // In the first row 100 x 0.5833 = 58.33, and 12% of that is 6.9996, so amounts must keep four
    // decimals. In the row with a margin, 100 reduced by 50% is 50, 40% of it is 20, and the 10%
    // rate gives 2. The two rows with CST 060 differ only in the store's flag: without it the ST
    // stays zero, with it the base is the full 100.
    const Caso casos[] = {
        {"base reduzida pela tabela", lojaNormal(), "000", 12, 5, "5102", 0, "58.33", "6.9996", "0", "0", "9"},
        {"redução acima de 7", lojaNormal(), "000", 12, 10, "5102", 0, "90", "10.8", "0", "0", "9"},
        {"fator zero guarda o anterior", lojaNormal(), "000", 18, 5, "5102", 0, "1", "2", "0", "0", "9"},
        {"ST sem loja substituta", lojaNormal(false), "060", 17, 0, "5102", 0, "0", "0", "0", "0", "9"},
        {"ST com loja substituta", lojaNormal(true), "060", 17, 0, "5102", 0, "0", "0", "100", "17", "9"},
        {"ST reduzida pela MVA do item", lojaNormal(true), "010", 10, 50, "5102", 40, "0", "0", "20", "2", "9"},
        {"alíquota cheia", lojaNormal(), "000", 18, 0, "5102", 0, "100", "18", "3", "4", "9"},
        {"sem alíquota, 6114", lojaNormal(), "000", 0, 0, "6114", 0, "0", "0", "3", "4", "100"},
        {"sem alíquota", lojaNormal(), "000", 0, 0, "5102", 0, "0", "0", "3", "4", "0"},
        {"Simples Nacional", simples, "000", 18, 5, "5102", 0, "0", "0", "0", "0", "9"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        ItemNota i = itemDe("100", k.cst, k.aliquota, k.reducao, k.cfop);
        // Starting values all differ, so an expected 1, 2, 3, 4 or 9 means the rule left that
        // field alone. A zero factor, for example, keeps 1 and 2 but clears the ST pair, while the
        // full rate replaces 1 and 2 and keeps 3 and 4.
        i.baseCalculo = m("1");
        i.valorIcms = m("2");
        i.baseSub = m("3");
        i.icmsSub = m("4");
        i.outras = m("9");
        i.margemAgregada = k.mva;
        fiscal::regraIcms(i, k.loja);
        EXPECT_EQ(i.baseCalculo, m(k.base));
        EXPECT_EQ(i.valorIcms, m(k.icms));
        EXPECT_EQ(i.baseSub, m(k.baseSub));
        EXPECT_EQ(i.icmsSub, m(k.icmsSub));
        EXPECT_EQ(i.outras, m(k.outras));
    }
}

TEST(ItemNota, RegraDoCfop) {
    struct Caso {
        const char* nome;
        LojaNota loja;
        const char* cst;
        double aliquota, reducao;
        const char* cfop;
        double mvaCfop;
        const char* base;
        const char* icms;
        const char* baseSub;
        const char* icmsSub;
        const char* outras;
        double mvaItem;
    };
    LojaNota simples;
    simples.optanteSimples = QStringLiteral("S");
    // Here the ST needs a margin from the CFOP but no substitute store: 100 x 50% x 40% = 20, and
    // 10% of it is 2. Unlike regraIcms, the full rate clears the ST pair, a reduced item without
    // ST keeps its earlier base and ICMS, and 6114 without a rate puts 100 in the base as well as
    // in outras.
    const Caso casos[] = {
        {"Simples Nacional", simples, "000", 18, 0, "5102", 0, "0", "0", "0", "0", "9", 0},
        {"ST pela MVA do CFOP", lojaNormal(), "060", 10, 50, "5102", 40, "0", "0", "20", "2", "9", 40},
        {"ST com CFOP sem MVA", lojaNormal(), "070", 10, 50, "5102", 0, "0", "0", "0", "0", "9", 0},
        {"reduzida sem ST", lojaNormal(), "000", 12, 5, "5102", 40, "1", "2", "0", "0", "9", 0},
        {"alíquota cheia", lojaNormal(), "000", 18, 0, "5102", 40, "100", "18", "0", "0", "9", 0},
        {"sem alíquota, 6114", lojaNormal(), "000", 0, 0, "6114", 0, "100", "0", "3", "4", "100", 0},
        {"sem alíquota", lojaNormal(), "000", 0, 0, "5102", 0, "0", "0", "3", "4", "0", 0},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        ItemNota i = itemDe("100", k.cst, k.aliquota, k.reducao, k.cfop);
        i.baseCalculo = m("1");
        i.valorIcms = m("2");
        i.baseSub = m("3");
        i.icmsSub = m("4");
        i.outras = m("9");
        // The 5% IPI on 100 must come out as 5 in every row, the Simples store included, so it
        // does not hang on the ICMS branch taken.
        i.aliquotaIpi = 5;
        fiscal::regraCfop(i, k.loja, k.mvaCfop);
        EXPECT_EQ(i.baseCalculo, m(k.base));
        EXPECT_EQ(i.valorIcms, m(k.icms));
        EXPECT_EQ(i.baseSub, m(k.baseSub));
        EXPECT_EQ(i.icmsSub, m(k.icmsSub));
        EXPECT_EQ(i.outras, m(k.outras));
        // The CFOP's margin is left on the item only where it was used for ST; the rows that pass
        // 40 without ST still expect 0.
        EXPECT_EQ(i.margemAgregada, k.mvaItem);
        EXPECT_EQ(i.valorIpi, m("5"));
    }
}

TEST(ItemNota, ValoresDoItem) {
    ItemNota i;
    i.unitario = m("40");
    i.pisAliquota = 1.65;
    i.cofinsAliquota = 7.6;
    // The quantity is worked back from the total: 100 / 40 = 2.5. PIS and COFINS are then 1.65%
    // and 7.6% of 100.
    fiscal::lancarPeloTotal(i, m("100"), false, true);
    EXPECT_DOUBLE_EQ(i.qtde, 2.5);
    EXPECT_EQ(i.subtotal, m("100"));
    EXPECT_EQ(i.pisValor, m("1.65"));
    EXPECT_EQ(i.cofinsValor, m("7.6"));

    fiscal::descontoPercentual(i, 10);
    EXPECT_EQ(i.desconto, m("10"));
    EXPECT_EQ(i.total, m("90"));
    // The amount replaces the earlier 10% discount instead of adding to it, so the total is 100 -
    // 25 = 75 and not 65. The return value is the discount as a percentage of the subtotal.
    EXPECT_DOUBLE_EQ(fiscal::descontoValor(i, m("25")), 25);
    EXPECT_EQ(i.total, m("75"));

    i.qtde = 3;
    // Recalculating keeps the discount as an amount: 3 x 40 = 120, less 25, is 95.
    fiscal::recalcularItem(i, false, false);
    EXPECT_EQ(i.subtotal, m("120"));
    EXPECT_EQ(i.total, m("95"));

    // a zero price is refused, naming the price the invoice uses
    for (bool custo : {false, true}) {
        ItemNota z;
        z.qtde = 1;
        try {
            fiscal::recalcularItem(z, custo, false);
            ADD_FAILURE() << "accepted a zero price";
        } catch (const fiscal::RecusaItem& r) {
            EXPECT_EQ(r.texto(), custo ? fiscal::kSemPrecoCusto : fiscal::kSemPrecoVenda);
            EXPECT_EQ(r.titulo(), QStringLiteral("Atenção"));
            // The refusal also carries the field at fault, so a caller can tell which input to
            // correct.
            EXPECT_EQ(r.campo(), fiscal::CampoItem::Unitario);
        }
    }
}

TEST(ItemNota, CamposObrigatoriosNaOrdem) {
    ItemNota i;
    QStringList vistos;
    // Records the single refusal that conferirItem gives for the item as it stands, or "ok" when
    // it gives none. Each step below fills only the field just asked for, so the list shows the
    // order of the checks as well as their texts.
    const auto passo = [&] {
        const auto r = fiscal::conferirItem(i);
        vistos << (r ? r->titulo() + QStringLiteral(": ") + r->texto() : QStringLiteral("ok"));
    };
    passo();
    i.cfop = QStringLiteral("5102");
    passo();
    i.cst = QStringLiteral("000");
    passo();
    i.codProduto = QStringLiteral("000010");
    passo();
    i.csosn = QStringLiteral("102");
    passo();
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Erro: Favor informar o CFOP!"),
                                   QStringLiteral("Erro: Favor informar a CST!"),
                                   QStringLiteral("Erro: Favor informar o Produto!"),
                                   QStringLiteral("Erro: Favor informar o CSOSN!"), QStringLiteral("ok")}));
}

// The header follows its items by difference: a changed item replaces its
// share, the returned IPI goes to its own total once however often the item
// is changed, and the item keeps what identifies it.
TEST(ItemNota, CabecalhoPorDiferenca) {
    fiscal::NotaSaida n;
    n.frete = m("10");
    ItemNota a = itemDe("100", "000", 18, 0);
    a.codProduto = QStringLiteral("000010");
    a.qtde = 5;
    a.unitario = m("20");
    a.baseCalculo = m("100");
    a.valorIcms = m("18");
    a.valorIpi = m("5");
    a.ipiDevolvido = m("3");
    a.pisValor = m("1.65");
    a.pesoBruto = 2;
    a.codGrade = QStringLiteral("000001");
    // An index of -1 appends the item and numbers it from 1; an index from 0 up changes the item
    // at that place.
    fiscal::aplicarItem(n, -1, a);
    ItemNota b = itemDe("50", "000", 0, 0);
    b.codProduto = QStringLiteral("000011");
    b.qtde = 1;
    fiscal::aplicarItem(n, -1, b);
    ASSERT_EQ(n.itens.size(), 2u);
    EXPECT_EQ(n.itens[0].item, 1);
    EXPECT_EQ(n.itens[1].item, 2);

    ItemNota mudado = n.itens[0];
    // Repeating the same change must have no further effect. If the old share were not taken out
    // each time, the returned IPI would grow by 3 per pass instead of staying at 3.
    for (int vez = 0; vez < 3; ++vez) {
        mudado.qtde = 3;
        mudado.subtotal = mudado.total = m("60");
        mudado.desconto = m("0");
        mudado.baseCalculo = m("60");
        mudado.valorIcms = m("10.8");
        mudado.valorIpi = m("3");
        mudado.ipiDevolvido = m("3");
        mudado.codProduto = QStringLiteral("999999");  // never taken on a change
        // Cleared here, yet the item must keep its grid code, just as it keeps its product code
        // and number.
        mudado.codGrade.clear();
        fiscal::aplicarItem(n, 0, mudado);
    }
    EXPECT_EQ(n.itens[0].codProduto, QStringLiteral("000010"));
    EXPECT_EQ(n.itens[0].codGrade, QStringLiteral("000001"));
    EXPECT_EQ(n.itens[0].item, 1);
    // The changed item's 60 plus the second item's 50; the first item's original 100 is gone.
    EXPECT_EQ(n.valorProdutos, m("110"));
    EXPECT_EQ(n.baseCalculo, m("60"));
    EXPECT_EQ(n.valorIcms, m("10.8"));
    EXPECT_EQ(n.valorTotalIpi, m("3"));
    EXPECT_EQ(n.valorTotalIpiDev, m("3"));
    EXPECT_EQ(n.pis, m("1.65"));
    // The item's weight is per unit, so the header follows the quantity: 2 x 5 = 10 before the
    // change, 2 x 3 = 6 after it.
    EXPECT_DOUBLE_EQ(n.pesoBruto, 6);
    // Counts the items and not their quantities, which add up to 4.
    EXPECT_EQ(n.itensQtde, 2);
    EXPECT_EQ(n.totalNota, m("126"));  // 110 + freight 10 + IPI 3 + returned IPI 3

    // the save's own totals agree with the running ones
    fiscal::NotaSaida salva = n;
    fiscal::fecharTotais(salva, false);
    EXPECT_EQ(salva.valorTotalIpiDev, n.valorTotalIpiDev);
    EXPECT_EQ(salva.totalNota, n.totalNota);
}

// ST retained earlier stays on its item: the running header leaves it out of its ST and total as the save does,
// also when an item changes between charged and retained.
TEST(ItemNota, StRetidaForaDoCabecalho) {
    // CST 260 is retained just like 060, so the leading origin digit must not decide. CSOSN 500
    // counts as retained only when porCsosn is set: the same item gives 0 with it and 9 without
    // it.
    const struct {
        const char* nome;
        const char* cst;
        const char* csosn;
        bool porCsosn;
        const char* icmsSub;  // the header's after the item
    } casos[] = {
        {"CST 10 cobrada", "010", "", false, "9"},
        {"CST 60 retida", "060", "", false, "0"},
        {"origem 2, CST 60", "260", "", false, "0"},
        {"CSOSN 500 no Simples", "000", "500", true, "0"},
        {"CSOSN 500 fora do Simples", "000", "500", false, "9"},
        {"CSOSN 201 no Simples", "010", "201", true, "9"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        fiscal::NotaSaida n;
        ItemNota a = itemDe("100", k.cst, 18, 0);
        a.csosn = QString::fromLatin1(k.csosn);
        a.codProduto = QStringLiteral("000010");
        a.qtde = 1;
        a.baseSub = m("50");
        a.icmsSub = m("9");
        fiscal::aplicarItem(n, -1, a, k.porCsosn);
        EXPECT_EQ(n.icmsSub, m(k.icmsSub));
        // Base and value leave the header together: either 50 with 9, or both zero.
        EXPECT_EQ(n.baseSub, n.icmsSub == Moeda{} ? Moeda{} : m("50"));
        // Charged ST is added to the invoice total, 100 + 9 = 109; retained ST leaves it at 100.
        EXPECT_EQ(n.totalNota, m("100") + m(k.icmsSub));
        fiscal::NotaSaida salva = n;
        fiscal::fecharTotais(salva, false, k.porCsosn);
        EXPECT_EQ(salva.icmsSub, n.icmsSub);
        EXPECT_EQ(salva.totalNota, n.totalNota);
        // changed into the other kind and back: the header follows by difference
        ItemNota outro = n.itens[0];
        // CST and CSOSN are changed as a pair, 060 with 500 or 010 with 201, so that the item is
        // of the same kind whichever of the two porCsosn makes count.
        outro.cst = QString::fromLatin1(QByteArray(k.cst) == "060" ? "010" : "060");
        outro.csosn = outro.cst == QLatin1String("060") ? QStringLiteral("500") : QStringLiteral("201");
        fiscal::aplicarItem(n, 0, outro, k.porCsosn);
        salva = n;
        fiscal::fecharTotais(salva, false, k.porCsosn);
        EXPECT_EQ(n.icmsSub, salva.icmsSub);
        EXPECT_EQ(n.totalNota, salva.totalNota);
        // Putting the first item back must restore the first header value, for CST 010 from 9 to 0
        // and to 9 again; a share removed or added wrongly on the way would remain as a
        // difference.
        fiscal::aplicarItem(n, 0, a, k.porCsosn);
        EXPECT_EQ(n.icmsSub, m(k.icmsSub));
    }
}

// Gives each test a database with one store, a buyer and four products. Connection c works in
// explicit transactions and e commits by itself; the invoice functions take both, so what c writes
// must be committed before e can count on it.
class ItemNotaBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    db::Conexao e{db::Modo::AutoCommit};

    void SetUp() override {
        c.abrir(banco.parametros());
        e.abrir(banco.parametros());
        // The rows are chosen for the tests below: 000123 has a barcode and its own PIS rate but a
        // COFINS of 0, 000200 has 10 in grid stock, 000201 shares the beginning of its name, and
        // 000300 has one serial in stock and one with none.
        for (const char* s : {
                 "update c000004 set NOTAFISCAL = '41', OPTANTE_SIMPLES = 'N', SUBSTITUTO_TRIBUTARIO = 'N', CRT = '3', "
                 "PIS = 0.65, COFINS = 3 where CODIGO = '000001'",
                 "insert into c000007 (CODIGO, NOME, SITUACAO) values ('000005', 'MARIA COMPRADORA', 1)",
                 "insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NFE', 'NFE', '55')",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, PRECOCUSTO, PISCOFINS, "
                 "CST, CSOSN, ALIQUOTA, PESO) values ('000123', '7891000100103', 'ARROZ TIPO 1', 'UN', 0, 10, 6, 'S', "
                 "'000', '102', 18, 1.5)",
                 "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_GRADE) values ('000200', "
                 "'CAMISA', 'UN', 0, 50, 1)",
                 "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA) values ('000201', "
                 "'CAMISETA', 'UN', 0, 30)",
                 "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_SERIAL) values ('000300', "
                 "'CELULAR', 'UN', 0, 900, 1)",
                 "insert into c000026 (CODIGO, CODPRODUTO, PIS_P, COFINS_P) values ('000001', '000123', 1.65, 0)",
                 "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000200', 'P', 10)",
                 "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, ESTOQUE) values ('000001', '000300', "
                 "'SN-001', 1, 1)",
                 "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, ESTOQUE) values ('000002', '000300', "
                 "'SN-000', 2, 0)",
             })
            try {
                // The try lies inside the loop, so a failing statement is reported with its detail
                // and the remaining ones still run.
                db::Consulta(c, QString::fromUtf8(s)).executar();
            } catch (const db::Erro& x) {
                ADD_FAILURE() << x.detalhe().toStdString();
            }
        c.confirmar();
    }
    QString linhas(const QString& sql) { return teste::linhasConsulta(c, sql); }
};

// Code, barcode, name beginning, serial in stock, in that order.
TEST_F(ItemNotaBanco, LocalizaNaOrdemDoProduto) {
    using R = fiscal::BuscaItemNota::Resultado;
    // CAMIS begins both CAMISA and CAMISETA, so the answer is Varios with no product chosen.
    // Lower-case "arroz" finds the upper-case name. SN-000 exists but has no stock, so it counts
    // as not found.
    const struct {
        const char* texto;
        R resultado;
        const char* codigo;
        const char* serial;
    } casos[] = {
        {"000123", R::Produto, "000123", ""},   {"7891000100103", R::Produto, "000123", ""},
        {"arroz", R::Produto, "000123", ""},     {"CAMIS", R::Varios, "", ""},
        {"SN-001", R::Produto, "000300", "SN-001"}, {"SN-000", R::Nenhum, "", ""},
        {"FEIJAO", R::Nenhum, "", ""},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.texto);
        const auto b = fiscal::buscarProdutoNota(c, QString::fromLatin1(k.texto));
        EXPECT_EQ(b.resultado, k.resultado);
        // Without a product this compares a null QString with an empty one, which Qt treats as
        // equal.
        EXPECT_EQ(b.produto ? b.produto->codigo : QString(), QString::fromLatin1(k.codigo));
        EXPECT_EQ(b.serial, QString::fromLatin1(k.serial));
    }
}

TEST_F(ItemNotaBanco, ItemTomaOsDadosDoProduto) {
    fiscal::NotaSaida n;
    n.custoVenda = QStringLiteral("V");
    // The store's settings and the invoice's choices are gathered once in ctx; the test then
    // changes its fields by hand to try the other paths with the same product.
    auto ctx = fiscal::contextoItem(c, n, true);
    EXPECT_EQ(ctx.loja.crt, 3);
    const auto p = fiscal::lerProdutoNota(c, QStringLiteral("000123"));
    ASSERT_TRUE(p);
    ItemNota i = fiscal::itemDoProduto(*p, ctx, {}, std::nullopt);
    EXPECT_EQ(i.unitario, m("10"));
    EXPECT_EQ(i.cst, QStringLiteral("000"));
    EXPECT_EQ(i.csosn, QStringLiteral("102"));
    EXPECT_EQ(i.aliquotaIcms, 18);
    EXPECT_EQ(i.pisAliquota, 1.65);  // the build-up's rate above 0
    EXPECT_EQ(i.cofinsAliquota, 3);  // the store's where the build-up has none
    EXPECT_EQ(i.pesoBruto, 1.5);
    EXPECT_EQ(i.codBarra, QStringLiteral("7891000100103"));

    // Switching to cost takes 6, the product's cost price, in place of the sale price of 10.
    ctx.custo = true;
    EXPECT_EQ(fiscal::itemDoProduto(*p, ctx, {}, std::nullopt).unitario, m("6"));

    // no stock, stock moved and not allowed below zero
    ctx.estoqueNegativo = false;
    try {
        fiscal::itemDoProduto(*p, ctx, {}, std::nullopt);
        ADD_FAILURE() << "took a product without stock";
    } catch (const fiscal::RecusaItem& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Este produto não possue ESTOQUE!"));
        EXPECT_EQ(r.titulo(), QStringLiteral("Atenção"));
    }
    ctx.baixarEstoque = false;
    EXPECT_NO_THROW(fiscal::itemDoProduto(*p, ctx, {}, std::nullopt));

    // A lookup with no match answers nullopt instead of throwing. CSOSN 102 is found although
    // SetUp adds no row for it, so it comes with the test database.
    EXPECT_EQ(fiscal::cfopDoItem(c, QStringLiteral("5102"), QStringLiteral("E")), std::nullopt);
    EXPECT_EQ(fiscal::descricaoCsosn(c, QStringLiteral("999")), std::nullopt);
    EXPECT_TRUE(fiscal::descricaoCsosn(c, QStringLiteral("102")));
}

// The invoice's save moves grid stock only when the invoice moves stock.
TEST_F(ItemNotaBanco, GradeSoBaixaComBaixarEstoque) {
    // Both passes use the same database, so the order matters: the pass without stock movement
    // must leave 10, from which the second takes 2 to reach 8.
    for (bool baixar : {false, true}) {
        SCOPED_TRACE(baixar);
        fiscal::NotaSaida n = fiscal::iniciarNotaSaida(c, e, QStringLiteral("000001"), QDate(2026, 3, 10));
        n.codcliente = QStringLiteral("000005");
        n.cfop = QStringLiteral("5102");
        n.modelo = QStringLiteral("55");
        n.serie = QStringLiteral("1");
        n.baixarEstoque = baixar;
        ItemNota i = itemDe("100", "000", 0, 0);
        i.codProduto = QStringLiteral("000200");
        i.qtde = 2;
        i.unitario = m("50");
        i.codGrade = QStringLiteral("000001");
        i.csosn = QStringLiteral("102");
        fiscal::aplicarItem(n, -1, i);
        fiscal::GravacaoNota g;
        // The first save uses 41, the number SetUp gave the store, and the second uses the next
        // one.
        g.numeroMostrado = baixar ? 42 : 41;
        fiscal::gravarNotaSaida(c, e, n, g);
        // No filter is needed, as SetUp puts a single grid row in this table.
        EXPECT_EQ(linhas(QStringLiteral("select ESTOQUE from c000021")), baixar ? QStringLiteral("8") : QStringLiteral("10"));
    }
}

}  // namespace
