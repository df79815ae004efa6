/*
 * Tests the price worksheet, the starting values of a new product, the permitted rates, the
 * monthly sales and purchases, the stock position and the car-parts search. The worksheet works in
 * memory on a CalculoPreco, through one function for leaving a purchase box and another for
 * leaving a percentage box; each uses what the other left in it, so the order of calls shapes the
 * result. The database tests seed rows over an explicit connection and commit each one. The last
 * test joins the two halves: it calculates, writes, reads back, recalculates and writes again.
 */
#include "core/erro.h"
#include "db/modelo_tabela.h"
#include "produtos/ficha_ramo.h"
#include "produtos/preco.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using core::Moeda;
using produtos::CalculoPreco;

// Makes the expected amounts the same way as the worksheet's money. Some functions below have a
// local variable of the same name, which hides this one inside them.
Moeda m(double v) { return Moeda::deDouble(v); }

// The worksheet's example: purchase 100 + freight 10, then each percentage box left in turn.
CalculoPreco exemplo() {
    // The purchase boxes come first so that the cost, 100 + 10 = 110, is there when the first
    // percentage is left.
    CalculoPreco c;
    c.valorUltimaCompra = m(100);
    produtos::planilhaSairCompra(c);
    c.freteIpiOutras = m(10);
    produtos::planilhaSairCompra(c);
    // Leaves the boxes one by one, as a user would. Only after the last one do the price and the
    // amounts reflect all six percentages.
    for (auto [membro, valor] : std::initializer_list<std::pair<double CalculoPreco::*, double>>{
             {&CalculoPreco::icmsEntradaP, 12}, {&CalculoPreco::icmsSaidaP, 18}, {&CalculoPreco::custoOperacionalP, 10},
             {&CalculoPreco::outrosImpostosP, 2}, {&CalculoPreco::comissaoP, 5}, {&CalculoPreco::lucroP, 20}}) {
        c.*membro = valor;
        produtos::planilhaSairPercentual(c);
    }
    return c;
}

// Amounts keep the four decimals of money, never rounded to cents: the
// price is 110 / 0,57 = 192,98245… held as 192,9825, and each amount is its
// percentage of that price.
TEST(PlanilhaPreco, PrecoDoCustoSobreOQueSobraSemArredondarACentavos) {
    CalculoPreco c = exemplo();
    EXPECT_EQ(c.custoCompra, m(110));
    // The entry ICMS is a credit and is taken off: 18 + 10 + 2 + 5 + 20 - 12 = 43. The price is
    // then the cost divided by the 57 % that is left.
    EXPECT_DOUBLE_EQ(c.totalCustoP, 43);
    EXPECT_EQ(c.precoVenda, m(192.9825));
    // This one is taken on the purchase cost and not on the price: 12 % of 110 is 13,2.
    EXPECT_EQ(c.icmsEntrada, m(13.2));
    EXPECT_EQ(c.icmsSaida, m(34.7369));  // 34,73685, a half away from zero
    EXPECT_EQ(c.custoOperacional, m(19.2983));
    EXPECT_EQ(c.outrosImpostos, m(3.8597));
    EXPECT_EQ(c.comissao, m(9.6491));
    EXPECT_EQ(c.lucro, m(38.5965));
    // Adds the amounts already rounded to four decimals: 106,1405 less the credit of 13,2. Taking
    // 55 % of the price in one go would end in 92,9404.
    EXPECT_EQ(c.totalCusto, m(92.9405));

    // the freight changes cost and price; the amounts wait for a percentage box
    const CalculoPreco antes = c;
    c.freteIpiOutras = m(20);
    produtos::planilhaSairCompra(c);
    EXPECT_EQ(c.custoCompra, m(120));
    // 120 / 0,57 = 210,52631…, still with the 43 % left by the percentage boxes.
    EXPECT_EQ(c.precoVenda, m(210.5263));
    EXPECT_EQ(c.icmsSaida, antes.icmsSaida);
    EXPECT_EQ(c.lucro, antes.lucro);
    EXPECT_EQ(c.totalCusto, antes.totalCusto);

    // a profit set back to 0 leaves its old amount in the total
    c.lucroP = 0;
    produtos::planilhaSairPercentual(c);
    EXPECT_DOUBLE_EQ(c.totalCustoP, 23);
    EXPECT_EQ(c.lucro, antes.lucro);
    EXPECT_EQ(c.totalCusto, c.icmsSaida + c.custoOperacional + c.outrosImpostos + c.comissao + c.lucro - c.icmsEntrada);
}

TEST(PlanilhaPreco, SemPercentuaisOPrecoFicaECemPorCentoOuMaisERecusado) {
    // With no percentage at all the price is not recalculated; the plain division would have
    // replaced the typed 55 with the cost of 40.
    CalculoPreco c;
    c.precoVenda = m(55);
    c.valorUltimaCompra = m(40);
    produtos::planilhaSairCompra(c);
    produtos::planilhaSairPercentual(c);
    EXPECT_EQ(c.custoCompra, m(40));
    EXPECT_EQ(c.precoVenda, m(55));

    // 100 % would divide by zero, more would give a negative price: refused
    // with the message, every figure as it was
    for (double lucro : {77.0, 97.0}) {  // totals 100 and 120
        // The other percentages come to 18 + 10 + 2 + 5 - 12 = 23, so a profit of 77 reaches 100
        // and one of 97 reaches 120.
        CalculoPreco d = exemplo();
        const CalculoPreco antes = d;
        d.lucroP = lucro;
        try {
            produtos::planilhaSairPercentual(d);
            ADD_FAILURE() << lucro;
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(produtos::kDivisorSemPreco));
        }
        EXPECT_EQ(d.precoVenda, antes.precoVenda);
        EXPECT_EQ(d.totalCustoP, antes.totalCustoP);
        // The refused profit is still in its box, so a change of freight meets the same guard. The
        // cost must stay at 110 as well: the refusal has to come before any result is stored.
        d.freteIpiOutras = m(50);
        EXPECT_THROW(produtos::planilhaSairCompra(d), core::Erro);
        EXPECT_EQ(d.custoCompra, antes.custoCompra);
    }
    // the standard build-up refuses through the same guard
    CalculoPreco p;
    p.novoPrecoCusto = m(10);
    p.lucroP = 100;
    EXPECT_THROW(produtos::regraDivisor(p), core::Erro);
}

TEST(FichaRamo, PadroesEAliquotas) {
    // The inventory date is the last day of the year before the one given, so 15/03/2024 leads to
    // 31/12/2023.
    const produtos::Produto a = produtos::padroesProdutoAuto(QDate(2024, 3, 15));
    EXPECT_EQ(a.value("UNIDADE").toString(), "UN");
    EXPECT_EQ(a.value("CST").toString(), "000");
    EXPECT_EQ(a.value("ALIQUOTA").toDouble(), 17);
    EXPECT_EQ(a.value("USA_BALANCA").toInt(), 2);
    EXPECT_EQ(a.value("DATA_INVENTARIO").toDateTime().date(), QDate(2023, 12, 31));
    // The car-parts defaults leave the group out altogether, while the pharmacy ones below start
    // with group 000001.
    EXPECT_FALSE(a.contains("CODGRUPO"));
    const produtos::Produto f = produtos::padroesProdutoFarma(QDate(2024, 3, 15));
    EXPECT_EQ(f.value("CODGRUPO").toString(), "000001");
    EXPECT_EQ(f.value("TIPO").toString(), "00 - Mercadoria para Revenda");
    for (double ok : {0.0, 7.0, 12.0, 17.0, 18.0, 25.0, 27.0})
        EXPECT_TRUE(produtos::aliquotaPermitida(ok)) << ok;
    // The rate has to match one of the list exactly: 17.5 is not brought to 17 or 18, and -7 is
    // not taken as 7.
    for (double nao : {19.0, 4.0, 17.5, -7.0})
        EXPECT_FALSE(produtos::aliquotaPermitida(nao)) << nao;
}

class FichaRamoBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override { conexao.abrir(banco.parametros()); }
    void executar(const QString& sql) {
        db::Consulta(conexao, sql).executar();
        conexao.confirmar();
    }
    // A supplier code in extra adds both the column and its value; without one the column is left
    // out. The name goes into the SQL as it stands, so a quote in it must be doubled by the
    // caller, as in FILTRO ''OLEO''.
    void produto(const char* codigo, const char* nome, int situacao = 0, const char* extra = "") {
        executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, SITUACAO, PRECOVENDA, UNIDADE%1) values "
                                "('%2', '%3', %4, 10, 'UN'%5)")
                     .arg(QString::fromLatin1(*extra ? ", CODFORNECEDOR" : ""), QString::fromLatin1(codigo),
                          QString::fromUtf8(nome), QString::number(situacao),
                          *extra ? QStringLiteral(", '%1'").arg(QString::fromLatin1(extra)) : QString()));
    }
    // The stock column is written as 0 on purpose of no test below: the monthly bars have to come
    // from QTDE.
    void movimento(const char* codigo, const char* produto, int tipo, const char* data, double qtde) {
        db::Consulta q(conexao, QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE, "
                                               "MOVIMENTO_ESTOQUE) values (:C, :P, :M, :D, :Q, 0)"));
        q.param("C", QString::fromLatin1(codigo)).param("P", QString::fromLatin1(produto)).param("M", tipo);
        q.param("D", QDateTime::fromString(QString::fromLatin1(data), Qt::ISODate)).param("Q", qtde);
        q.executar();
        conexao.confirmar();
    }
    QStringList codigos(const produtos::FiltroProdutoAuto& f) {
        db::ModeloTabela m;
        produtos::pesquisarProdutosAuto(conexao, f, m);
        // The model brings its rows in parts and rowCount() covers just those already fetched, so
        // everything is fetched before the codes are collected.
        while (m.canFetchMore())
            m.fetchMore();
        QStringList r;
        for (int i = 0; i < m.rowCount(); ++i)
            r << m.valor(i, "CODIGO").toString();
        return r;
    }
};

// On 10/05/2024 the bars run from 06/2023 to 05/2024, each month from its
// first day to the next one's, sales kinds 2 and 9, purchases kind 1.
TEST_F(FichaRamoBanco, VendasEComprasDosDozeMeses) {
    produto("000001", "DIPIRONA");
    movimento("1", "000001", 2, "2024-05-31T18:30:00", 3);
    movimento("2", "000001", 2, "2024-06-01T00:00:00", 50);  // the month after: no bar
    movimento("3", "000001", 9, "2024-05-02T10:00:00", 1);
    movimento("4", "000001", 2, "2023-06-01T00:00:00", 4);   // the first instant of the oldest bar
    movimento("5", "000001", 2, "2023-05-31T23:59:00", 70);  // before it
    movimento("6", "000001", 1, "2024-01-15T00:00:00", 12);
    movimento("7", "000001", 7, "2024-01-16T00:00:00", 2);   // a return counts nowhere
    movimento("8", "000002", 2, "2024-01-16T00:00:00", 9);   // another product
    const produtos::MovimentoMensal m = produtos::movimentoMensal(conexao, "000001", QDate(2024, 5, 10));
    EXPECT_EQ(m.rotulos.first(), "06/2023");
    EXPECT_EQ(m.rotulos.last(), "05/2024");
    // There is one limit more than there are bars. The last is the first day after the last month
    // and is not part of it, which is why movement 2, at midnight of 01/06, counts in no bar.
    EXPECT_EQ(m.limites[12], QDate(2024, 6, 1));
    // Position 0 is 06/2023 and position 11 is 05/2024, where the sale of 3 and the kind 9
    // movement of 1 add up to 4. The purchase of January falls on position 7.
    const std::array<double, 12> vendas{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4};
    const std::array<double, 12> compras{0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0};
    EXPECT_EQ(m.vendas, vendas);
    EXPECT_EQ(m.compras, compras);
}

TEST_F(FichaRamoBanco, PosicaoDoPrimeiroSaldo) {
    produto("000001", "PASTILHA FREIO");  // the database gives it its balance row
    executar("update c000100 set ESTOQUE_INICIAL = 2, ENTRADAS = 5, SAIDAS = 1, ESTOQUE_ATUAL = 6, NOTA_FISCAL = '123', "
             "ULTIMA_ENTRADA = '2024-04-02' where CODPRODUTO = '000001'");
    const auto p = produtos::posicaoEstoque(conexao, "000001");
    // Stops the test here if there is no position, since the lines below read through p.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->estoqueAtual, 6);
    EXPECT_EQ(p->entradas, 5);
    EXPECT_EQ(p->notaFiscal, "123");
    EXPECT_EQ(p->ultimaEntrada.date(), QDate(2024, 4, 2));
    // The last exit was not filled in and comes back as an invalid date. An unknown product, by
    // contrast, gives no position at all.
    EXPECT_FALSE(p->ultimaSaida.isValid());
    EXPECT_FALSE(produtos::posicaoEstoque(conexao, "999999"));
}

TEST_F(FichaRamoBanco, LocalizarAutopecas) {
    executar("insert into c000009 (CODIGO, NOME) values ('000007', 'DISTRIBUIDORA SUL')");
    produto("000012", "PASTILHA FREIO", 0, "000007");
    produto("000120", "JOGO PASTILHA");
    produto("001234", "VELA IGNICAO", 1, "000007");
    produto("000200", "FILTRO ''OLEO''");
    executar("update c000025 set AUTO_APLICACAO = 'GOL 1.0', CODBARRA = 'ab-77' where CODIGO = '000120'");

    using F = produtos::FiltroProdutoAuto;
    using S = produtos::SituacaoAuto;
    const struct {
        void (*ajustar)(F&);
        QStringList esperado;
    } casos[] = {
        {[](F& f) { f.produto = "past"; }, {"000120", "000012"}},
        {[](F& f) { f.produto = "PAST", f.inicio = true; }, {"000012"}},
        {[](F& f) { f.codigo = "12", f.situacao = S::Todos; }, {"000120", "000012", "001234"}},
        {[](F& f) { f.situacao = S::Inativos; }, {"001234"}},
        {[](F& f) { f.situacao = S::Todos; }, {"000200", "000120", "000012", "001234"}},
        {[](F& f) { f.codfornecedor = "000007", f.situacao = S::Todos; }, {"000012", "001234"}},
        {[](F& f) { f.referencia = "B-7", f.aplicacao = "gol"; }, {"000120"}},
        {[](F& f) { f.produto = "'OLEO'"; }, {"000200"}},  // a quote is text, not SQL
        {[](F& f) { f.produto = "PASTILHA", f.complemento = "X"; }, {}},
    };
    for (const auto& c : casos) {
        F f;
        c.ajustar(f);
        EXPECT_EQ(codigos(f), c.esperado) << c.esperado.join(',').toStdString();
    }

    db::ModeloTabela m;
    F pastilha;
    pastilha.produto = "PASTILHA F";
    produtos::pesquisarProdutosAuto(conexao, pastilha, m);
    ASSERT_EQ(m.rowCount(), 1);
    // The product row holds the supplier's code alone; the name shown here comes from the
    // suppliers' table.
    EXPECT_EQ(m.valor(0, "FORNECEDOR").toString(), "DISTRIBUIDORA SUL");
    EXPECT_EQ(m.valor(0, "PRECOVENDA").toDouble(), 10);
}

// The worksheet writes its own columns only: those of the standard build-up stay.
TEST_F(FichaRamoBanco, PlanilhaGravaSoAsSuasColunas) {
    produto("000001", "PASTILHA FREIO");
    CalculoPreco c = exemplo();
    // The calculation has a code of its own, apart from the product's. Writing goes by the first,
    // and lerCalculoPreco below finds the row by the second.
    c.codigo = "000050";
    c.codproduto = "000001";
    c.pisP = 99;  // not the worksheet's
    produtos::escreverCalculoPreco(conexao, c, true, true);
    conexao.confirmar();
    executar("update c000026 set PIS_P = 1.65 where CODIGO = '000050'");
    auto lido = produtos::lerCalculoPreco(conexao, "000001");
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->precoVenda, c.precoVenda);
    EXPECT_EQ(lido->freteIpiOutras, m(10));
    EXPECT_EQ(lido->outrosImpostos, c.outrosImpostos);
    lido->freteIpiOutras = m(20);
    produtos::planilhaSairCompra(*lido);
    // The first flag was true when the row did not exist yet and is false now that it does. The
    // cost of 120 needs both parts read back, the purchase of 100 and the new freight of 20.
    produtos::escreverCalculoPreco(conexao, *lido, false, true);
    conexao.confirmar();
    db::Consulta q(conexao, "select CUSTO_COMPRA, PIS_P, DATA_ALTERACAO from c000026 where CODIGO = '000050'");
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.real("CUSTO_COMPRA"), 120);
    EXPECT_EQ(q.real("PIS_P"), 1.65);
    // The alteration date stays null even after this second write: it is not among the worksheet's
    // columns.
    EXPECT_TRUE(q.ehNulo("DATA_ALTERACAO"));
}

}  // namespace
