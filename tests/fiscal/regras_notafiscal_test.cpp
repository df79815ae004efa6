/*
 * Exercises the rules of the outgoing invoice. The first tests need no database: they check the
 * CFOP against the states, the series, the item numbering, and the header totals as items go in
 * through fiscal::aplicarItem and out through fiscal::removerItemNota. The others use a fixture
 * that seeds a store, settings, CFOPs, a model and invoices before each test, then check the
 * defaults of a new invoice and the lookups by code or number. The fixture keeps an explicit and
 * an auto-commit connection because fiscal::novaNotaTela takes both.
 */
#include "db/conexao.h"
#include "db/erro.h"
#include "fiscal/item_nota.h"
#include "fiscal/regras_notafiscal.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using core::Moeda;
using fiscal::ItemNota;
using fiscal::NotaSaida;

// Building amounts from text keeps them exact in decimal. The parsed value is dereferenced
// unchecked, so pass only text that Moeda::deTexto accepts.
Moeda m(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// Between equal states 6102 is refused, between different states 5102 is, and 7101 passes in both.
// A blank before the code does not hide its first digit.
TEST(RegrasNotaFiscal, CfopContraOEstadoDoCliente) {
    const QString dentro = QStringLiteral("CFOP Invalido para essa Operação com Clientes de Dentro do Estado!");
    const QString fora = QStringLiteral("CFOP Invalido para essa Operação com Clientes de Fora do Estado!");
    const struct {
        const char *loja, *cliente, *cfop;
        QString esperado;
    } casos[] = {
        {"SP", "SP", "6102", dentro}, {"SP", "SP", "5102", {}}, {"SP", "RJ", "5102", fora},
        {"SP", "RJ", "6102", {}},     {"SP", "SP", "7101", {}}, {"SP", "RJ", "7101", {}},
        // no client yet: another state
        {"SP", "", "5102", fora},     {"SP", "", "6102", {}},   {"SP", "SP", " 6102", dentro},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(testing::Message() << k.loja << "/" << k.cliente << "/" << k.cfop);
        // No refusal becomes an empty text here, so rows that expect {} pass only when the rule
        // has nothing to object to.
        EXPECT_EQ(fiscal::conferirCfopEstado(QString::fromLatin1(k.loja), QString::fromLatin1(k.cliente),
                                             QString::fromLatin1(k.cfop))
                      .value_or(QString()),
                  k.esperado);
    }
    // Only a single zero is refused, with or without blanks around it; an empty series, 00 and A0
    // are accepted.
    for (const char* s : {"0", " 0 ", "0  "})
        EXPECT_TRUE(fiscal::serieInvalida(QString::fromLatin1(s))) << s;
    for (const char* s : {"", "1", "00", "A0"})
        EXPECT_FALSE(fiscal::serieInvalida(QString::fromLatin1(s))) << s;
}

// The discount comes off before the tax base: item("60", "5", ...) has a total and base of 55 and
// ICMS of 9.90. The remaining taxes are fixed and not zero, so each item moves those header sums
// and a sum forgotten on removal would show.
ItemNota item(const char* subtotal, const char* desconto, double qtde, double peso) {
    ItemNota i;
    i.qtde = qtde;
    i.subtotal = m(subtotal);
    i.desconto = m(desconto);
    i.total = i.subtotal - i.desconto;
    i.baseCalculo = i.total;
    i.valorIcms = Moeda::deDouble(i.total.toDouble() * 0.18);
    i.baseSub = m("10");
    i.icmsSub = m("1.5");
    i.valorIpi = m("2");
    i.ipiDevolvido = m("0.75");
    i.pisValor = m("0.65");
    i.cofinsValor = m("3");
    i.pesoBruto = peso;
    i.pesoLiquido = peso / 2;
    return i;
}

// Removing an item leaves the header as if the item had never been entered,
// the items left numbered again.
TEST(RegrasNotaFiscal, RemoverItemDevolveAsParcelasDoCabecalho) {
    const ItemNota a = item("60", "5", 3, 2.5), b = item("40", "0", 4, 0), c = item("25.5", "1.25", 1, 1);
    NotaSaida n;
    // Freight, insurance and services belong to the header, not to an item, and must outlive the
    // removal of every item.
    n.frete = m("7");
    n.seguro = m("3");
    n.servicosTotal = m("20");
    // Index -1 appends, so a, b and c land at positions 0, 1 and 2.
    fiscal::aplicarItem(n, -1, a);
    fiscal::aplicarItem(n, -1, b);
    fiscal::aplicarItem(n, -1, c);
    // The reference header gets the same own amounts but only a and c, so the comparison holds
    // whatever way aplicarItem adds things up.
    NotaSaida esperada;
    esperada.frete = n.frete;
    esperada.seguro = n.seguro;
    esperada.servicosTotal = n.servicosTotal;
    fiscal::aplicarItem(esperada, -1, a);
    fiscal::aplicarItem(esperada, -1, c);

    // The position counts from zero, so this takes out b. Then c moves from position 2 to 1 and
    // its item number drops from 3 to 2.
    fiscal::removerItemNota(n, 1);
    ASSERT_EQ(n.itens.size(), 2u);
    EXPECT_EQ(n.itens[0].item, 1);
    EXPECT_EQ(n.itens[1].item, 2);
    EXPECT_EQ(n.itens[1].subtotal, m("25.5"));
    // Counts the item lines, not the units: the quantities left are 3 and 1, yet the expected
    // value is 2.
    EXPECT_EQ(n.itensQtde, 2);
    // Each tuple carries a label that is printed on failure, so one loop still tells which sum
    // went wrong.
    for (const auto& [nome, x, y] : {std::tuple{"produtos", n.valorProdutos, esperada.valorProdutos},
                                     std::tuple{"desconto", n.desconto, esperada.desconto},
                                     std::tuple{"base", n.baseCalculo, esperada.baseCalculo},
                                     std::tuple{"icms", n.valorIcms, esperada.valorIcms},
                                     std::tuple{"base st", n.baseSub, esperada.baseSub},
                                     std::tuple{"st", n.icmsSub, esperada.icmsSub},
                                     std::tuple{"ipi", n.valorTotalIpi, esperada.valorTotalIpi},
                                     std::tuple{"ipi devolvido", n.valorTotalIpiDev, esperada.valorTotalIpiDev},
                                     std::tuple{"pis", n.pis, esperada.pis},
                                     std::tuple{"cofins", n.cofins, esperada.cofins},
                                     std::tuple{"total", n.totalNota, esperada.totalNota}})
        EXPECT_EQ(x, y) << nome;
    // Weights are doubles, unlike the amounts above, so they are compared with a small tolerance.
    EXPECT_DOUBLE_EQ(n.pesoBruto, esperada.pesoBruto);
    EXPECT_DOUBLE_EQ(n.pesoLiquido, esperada.pesoLiquido);
    // total = products + services + freight + insurance + ST + IPI + returned IPI − discount
    EXPECT_EQ(n.totalNota, m("85.5") + m("20") + m("10") + m("3") + m("4") + m("1.5") - m("6.25"));

    // the last items gone: only the header's own amounts are left
    fiscal::removerItemNota(n, 0);
    // The first call moved the last item to position 0, so the same index removes it too.
    fiscal::removerItemNota(n, 0);
    EXPECT_TRUE(n.itens.empty());
    EXPECT_EQ(n.itensQtde, 0);
    EXPECT_TRUE(n.valorProdutos.ehZero());
    EXPECT_TRUE(n.valorTotalIpiDev.ehZero());
    EXPECT_TRUE(n.pis.ehZero());
    // Adding and then subtracting doubles can leave a tiny remainder, so an exact zero is not
    // required.
    EXPECT_NEAR(n.pesoBruto, 0, 1e-9);
    // What stays is freight 7, insurance 3 and services 20.
    EXPECT_EQ(n.totalNota, m("30"));
    // out of the list: nothing
    fiscal::removerItemNota(n, 0);
    EXPECT_EQ(n.totalNota, m("30"));
}

TEST(RegrasNotaFiscal, NumeraItensSemNumero) {
    NotaSaida n;
    n.itens.resize(3);
    // Returns true because it had numbers to give: 1, 2 and 3. Once every item has a number the
    // next call returns false and changes nothing, even with the odd sequence 5, 2, 3.
    EXPECT_TRUE(fiscal::numerarItensNota(n));
    EXPECT_EQ(n.itens[2].item, 3);
    n.itens[0].item = 5;
    EXPECT_FALSE(fiscal::numerarItensNota(n));
    EXPECT_EQ(n.itens[0].item, 5);
}

// The database is declared before the connections, so it is destroyed after them.
class RegrasNotaBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    db::Conexao e{db::Modo::AutoCommit};

    void SetUp() override {
        c.abrir(banco.parametros());
        e.abrir(banco.parametros());
        for (const char* s : {
                 "update c000004 set NOTAFISCAL = '150', CONHECIMENTO = 2, UF = 'SP', FILIAL = 'LOJA CENTRO' where "
                 "CODIGO = '000001'",
                 "update c000001 set BAIXAR_ESTOQUE_NOTA_SAIDA = 1, NF_GERAR_RECEBER = 1, NF_GERAR_DUPLICATA = 0",
                 "insert into c000030 (CFOP, NATUREZA, TIPO, OBS1, OBS4) values ('5102', 'VENDA', 2, 'LINHA UM', "
                 "'LINHA QUATRO')",
                 "insert into c000030 (CFOP, NATUREZA, TIPO) values ('1102', 'COMPRA', 1)",
                 "insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NOTA FISCAL', 'NF', '01')",
                 "insert into c000061 (CODIGO, NUMERO, SITUACAO, SITUACAO_A, DATA) values ('A1', '000077', 2, 'C', "
                 "date '2026-03-02')",
                 "insert into c000061 (CODIGO, NUMERO, SITUACAO, DATA) values ('A2', '000077', 1, date '2026-01-05')",
                 "insert into c000061 (CODIGO, NUMERO, SITUACAO, DATA) values ('A3', '000078', 1, date '2026-01-05')",
             })
            try {
                // Each statement has its own try, so a failing one is reported with the database's
                // detail and the remaining ones still run.
                db::Consulta(c, QString::fromUtf8(s)).executar();
            } catch (const db::Erro& x) {
                ADD_FAILURE() << x.detalhe().toStdString();
            }
        // The second connection sees the seeded rows only once they are committed.
        c.confirmar();
    }
};

// The counter 150 comes back padded to six digits, and the three switches follow the settings row:
// 1, 1 and 0 become true, true and false. The natureza is kept as passed in.
TEST_F(RegrasNotaBanco, NovaNotaComOsPadroesDaLista) {
    const NotaSaida n = fiscal::novaNotaTela(c, e, QDate(2026, 5, 4), QStringLiteral("venda"));
    EXPECT_FALSE(n.codigo.isEmpty());
    EXPECT_EQ(n.codfilial, QStringLiteral("000001"));
    EXPECT_EQ(n.numero, QStringLiteral("000150"));
    EXPECT_EQ(n.serie, QStringLiteral("2"));
    EXPECT_EQ(n.modelo, QStringLiteral("55"));
    EXPECT_EQ(n.movimento, QStringLiteral("S"));
    EXPECT_EQ(n.codvendedor, QStringLiteral("S/VEND"));
    EXPECT_EQ(n.custoVenda, QStringLiteral("V"));
    EXPECT_FALSE(n.descontoPorItem);
    EXPECT_EQ(n.natureza, QStringLiteral("venda"));
    EXPECT_EQ(n.data, QDate(2026, 5, 4));
    EXPECT_TRUE(n.baixarEstoque);
    EXPECT_TRUE(n.gerarReceber);
    EXPECT_FALSE(n.gerarDuplicata);
    // a second one draws another code
    EXPECT_NE(fiscal::novaNotaTela(c, e, QDate(2026, 5, 4), QString()).codigo, n.codigo);

    const auto loja = fiscal::lerLojaTela(c, QStringLiteral("000001"));
    ASSERT_TRUE(loja);
    EXPECT_EQ(loja->uf, QStringLiteral("SP"));
    EXPECT_EQ(loja->nome, QStringLiteral("LOJA CENTRO"));
    EXPECT_FALSE(fiscal::lerLojaTela(c, QStringLiteral("000999")));
}

TEST_F(RegrasNotaBanco, CfopModeloENumero) {
    // OBS1 to OBS4 fill obs[0] to obs[3], so OBS4 is read at index 3.
    const auto cfop = fiscal::lerCfopNota(c, QStringLiteral("5102"), QStringLiteral("S"));
    ASSERT_TRUE(cfop);
    EXPECT_EQ(cfop->natureza, QStringLiteral("VENDA"));
    EXPECT_EQ(cfop->obs[0], QStringLiteral("LINHA UM"));
    EXPECT_EQ(cfop->obs[3], QStringLiteral("LINHA QUATRO"));
    // the invoice's direction picks the CFOP's kind
    EXPECT_FALSE(fiscal::lerCfopNota(c, QStringLiteral("5102"), QStringLiteral("E")));
    EXPECT_FALSE(fiscal::lerCfopNota(c, QStringLiteral("1102"), QStringLiteral("S")));
    EXPECT_TRUE(fiscal::lerCfopNota(c, QStringLiteral("1102"), QStringLiteral("E")));

    // The model is looked up by its SINTEGRA value and the SIGLA of that row comes back; a value
    // with no row gives an empty result.
    EXPECT_EQ(fiscal::especieDoModelo(c, QStringLiteral("01")).value_or(QString()), QStringLiteral("NF"));
    EXPECT_FALSE(fiscal::especieDoModelo(c, QStringLiteral("02")));

    // The last argument is the code of the invoice being edited, which does not count against
    // itself: 000078 is used for NOVA but free for A3, its only holder.
    EXPECT_TRUE(fiscal::numeroNotaUsado(c, QStringLiteral("000077"), QStringLiteral("NOVA")));
    EXPECT_TRUE(fiscal::numeroNotaUsado(c, QStringLiteral("000078"), QStringLiteral("NOVA")));
    EXPECT_FALSE(fiscal::numeroNotaUsado(c, QStringLiteral("000078"), QStringLiteral("A3")));
    EXPECT_FALSE(fiscal::numeroNotaUsado(c, QStringLiteral("000079"), QStringLiteral("NOVA")));
    // by number: the active invoice before a later cancelled one
    EXPECT_EQ(fiscal::codigoNotaPorNumero(c, QStringLiteral("77")).value_or(QString()), QStringLiteral("A2"));
    EXPECT_FALSE(fiscal::codigoNotaPorNumero(c, QStringLiteral("000079")));
    EXPECT_EQ(fiscal::situacaoNota(c, QStringLiteral("A1")).value_or(0), 2);
    EXPECT_EQ(fiscal::situacaoNota(c, QStringLiteral("A2")).value_or(0), 1);
    EXPECT_FALSE(fiscal::situacaoNota(c, QStringLiteral("ZZ")));
}

}  // namespace
