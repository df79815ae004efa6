/*
 * Checks the table of movement kinds and the routines that write movements to c000032. The first
 * tests call plain functions that turn a kind into a name, a direction and a signed stock change.
 * The others post rows through the manual, single and batch writers and read them back, sometimes
 * over a second connection to tell committed rows from pending ones. Refused postings are also
 * checked against the code sequence in c000000, which must not advance.
 */
#include "core/erro.h"
#include "produtos/movimento_estoque.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using produtos::Direcao;

// The table holds 0 to 20 and 99. The last five cases lie just outside it or in the gap between,
// where the name is empty rather than an error.
TEST(TiposMovimento, NomesDaTabelaEVazioForaDela) {
    const struct {
        int tipo;
        const char* nome;
    } casos[] = {{0, "IMPLANTAÇÃO DE SALDO"},      {1, "COMPRA"},
                 {2, "VENDA"},                     {3, "DEVOLUÇÃO DE COMPRA"},
                 {4, "OUTRAS SAÍDAS"},             {5, "BAIXA DE SERIAL"},
                 {6, "EXCLUSÃO SERIAL"},           {7, "DEVOLUÇÃO DE VENDA"},
                 {8, "RETORNO SERIAL"},            {9, "VENDA EM O.S"},
                 {10, "ACERTO ESTOQUE"},           {11, "BAIXA MATÉRIA-PRIMA"},
                 {12, "ESTORNA MATÉRIA-PRIMA"},    {13, "ENTRADA PRODUTO ACABADO"},
                 {14, "ESTORNA PRODUTO ACABADO"},  {15, "BAIXA PARA RENTABILIDADE"},
                 {16, "ENTRADA DA RENTABILIDADE"}, {17, "INSTALAÇÃO"},
                 {18, "GARANTIA DE SERVIÇO"},      {19, "SAIDA PARA OFICINA"},
                 {20, "DOAÇÃO"},                   {99, "SAÍDA SEM BAIXAR ESTOQUE"},
                 {-1, ""},                         {21, ""},
                 {50, ""},                         {98, ""},
                 {100, ""}};
    for (const auto& c : casos)
        EXPECT_EQ(produtos::nomeMovimento(c.tipo), QString::fromUtf8(c.nome)) << c.tipo;
}

// An exit turns the quantity negative (kind 2: 3 gives -3) and an entry keeps it. Kind 10 keeps
// whichever sign it was given, and 99 gives 0 even when a value was already filled in. Kinds
// outside the table take the filled-in value: for 50, quantity 3 with 4.5 filled in gives 4.5.
TEST(TiposMovimento, RegraDeSinal) {
    const struct {
        int tipo;
        // `preenchido` is the stock change the caller had already set, which counts only for kinds
        // the table does not know.
        double qtde, preenchido, esperado;
    } casos[] = {{2, 3, 0, -3},  {7, 3, 0, 3},   {99, 3, 0, 0},  {99, -7, 5, 0}, {50, 3, 4.5, 4.5},
                 {-1, 3, 1, 1},  {21, 3, 2, 2},  {10, -2, 0, -2}, {10, 2, 0, 2},  {11, 2, 0, -2},
                 {14, 2, 0, -2}, {12, 2, 0, 2},  {13, 2, 0, 2},  {0, 1, 0, 1},   {1, 4, 0, 4},
                 {3, 3, 0, -3},  {20, 1, 0, -1}, {16, 5, 0, 5},  {15, 5, 0, -5}};
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(produtos::movimentoEstoque(c.tipo, c.qtde, c.preenchido), c.esperado) << c.tipo;
}

// Kind 3 is an exit for the signing rule and for the lists alike.
TEST(TiposMovimento, ListasDeEntradasESaidasSeguemAMesmaTabela) {
    // Kind 10 can go either way but is listed with the entries, and 99 is listed with the exits
    // although it moves no stock.
    EXPECT_EQ(produtos::movimentosEntrada(), (QList<int>{0, 1, 7, 8, 10, 12, 13, 16}));
    EXPECT_EQ(produtos::movimentosSaida(), (QList<int>{2, 3, 4, 5, 6, 9, 11, 14, 15, 17, 18, 19, 20, 99}));
    for (int t : produtos::movimentosEntrada())
        EXPECT_GT(produtos::movimentoEstoque(t, 1), 0) << t;
    // At most zero rather than below it, because 99 is in this list and yields 0.
    for (int t : produtos::movimentosSaida())
        EXPECT_LE(produtos::movimentoEstoque(t, 1), 0) << t;
    // There are three outcomes to tell apart: a direction, a known kind that has none, and no
    // value for an unknown kind.
    EXPECT_EQ(produtos::direcaoMovimento(3), Direcao::Saida);
    EXPECT_EQ(produtos::direcaoMovimento(99), Direcao::Nenhuma);
    EXPECT_FALSE(produtos::direcaoMovimento(21).has_value());
}

// Shares its name with produtos::MovimentoManual, so inside these tests the bare name means the
// fixture and the struct has to be written with its namespace.
class MovimentoManual : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        // Inserted over the auto-commit connection, so `conexao` can see the product without a
        // further commit.
        db::Consulta(econexao2, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, ESTOQUE) "
                                               "values ('000010', 'PARAFUSO', 'UN', 5)"))
            .executar();
    }
    // Counts what the given connection can see, pending rows of its own transaction included. A
    // count always returns one row, so the result of `proxima` needs no check.
    int linhas(db::Conexao& c) {
        db::Consulta q(c, QStringLiteral("select count(*) as N from c000032"));
        q.proxima();
        return static_cast<int>(q.inteiro(QStringLiteral("N")));
    }
    // Empty while no code has been drawn yet; tests compare it before and after a refusal.
    QString sequencia() {
        db::Consulta q(econexao2, QStringLiteral("select SEQUENCIA from c000000 where CODIGO = '000032'"));
        return q.proxima() ? q.texto(QStringLiteral("SEQUENCIA")) : QString();
    }
};

TEST_F(MovimentoManual, SaidaGravaUmaLinhaComOsValoresFixosEConfirma) {
    produtos::MovimentoManual m;
    m.codproduto = QStringLiteral("000010");
    m.unidade = QStringLiteral("UN");
    // Quantity and total are given as positive numbers; `saida` is what turns them negative.
    m.qtde = 2;
    m.unitario = core::Moeda::deDouble(5);
    m.total = core::Moeda::deDouble(10);
    m.data = QDate(2026, 3, 10);
    m.saida = true;
    const QString codigo = produtos::gravarMovimentoManual(conexao, econexao2, m);
    // The first code drawn in a new database.
    EXPECT_EQ(codigo, QStringLiteral("000001"));

    db::Conexao outra{db::Modo::Explicito};  // committed: another workstation sees it
    outra.abrir(banco.parametros());
    ASSERT_EQ(linhas(outra), 1);
    db::Consulta q(outra, QStringLiteral("select CODIGO, MOVIMENTO, QTDE, TOTAL, UNITARIO, MOVIMENTO_ESTOQUE, CODNOTA, "
                                         "SERIAL, NUMERONOTA, CUPOM_NUMERO, CUPOM_ITEM, CODCLIENTE, CODVENDEDOR, CST, "
                                         "ALIQUOTA, CUPOM_MODELO, ECF_SERIE, ECF_CAIXA, DATA, CODPRODUTO, UNIDADE "
                                         "from c000032"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("CODIGO")), codigo);
    EXPECT_EQ(q.inteiro(QStringLiteral("MOVIMENTO")), 10);
    // Quantity, total and stock change all take the sign of the exit, while the unit price stays
    // positive.
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("QTDE")), -2);
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("TOTAL")), -10);
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("UNITARIO")), 5);
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("MOVIMENTO_ESTOQUE")), -2);
    for (const char* c : {"CODNOTA", "SERIAL", "NUMERONOTA", "CUPOM_NUMERO", "CODCLIENTE"})
        EXPECT_EQ(q.texto(QString::fromLatin1(c)), QStringLiteral("000000")) << c;
    EXPECT_EQ(q.texto(QStringLiteral("CUPOM_ITEM")), QStringLiteral("001"));
    EXPECT_EQ(q.texto(QStringLiteral("CODVENDEDOR")), QStringLiteral("S/VEND"));
    EXPECT_EQ(q.texto(QStringLiteral("CST")), QStringLiteral("000"));
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("ALIQUOTA")), 0);
    // A null and an empty text compare equal here, so the check accepts either.
    for (const char* c : {"CUPOM_MODELO", "ECF_SERIE", "ECF_CAIXA"})
        EXPECT_EQ(q.texto(QString::fromLatin1(c)), QString()) << c;
    // Only a date was given, so the time stored is midnight.
    EXPECT_EQ(q.dataHora(QStringLiteral("DATA")), QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    EXPECT_EQ(q.texto(QStringLiteral("CODPRODUTO")), QStringLiteral("000010"));
    EXPECT_EQ(q.texto(QStringLiteral("UNIDADE")), QStringLiteral("UN"));
}

TEST_F(MovimentoManual, EntradaNegativaTiraDoEstoqueEQuantidadeZeroNaoGravaNada) {
    produtos::MovimentoManual m;
    m.codproduto = QStringLiteral("000010");
    // `saida` is not set, so the typed sign stands and the posting takes 2 out of stock.
    m.qtde = -2;
    m.total = core::Moeda::deDouble(-2);
    m.data = QDate(2026, 3, 10);
    produtos::gravarMovimentoManual(conexao, econexao2, m);
    db::Consulta q(conexao, QStringLiteral("select QTDE, TOTAL, MOVIMENTO_ESTOQUE from c000032"));
    ASSERT_TRUE(q.proxima());
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("QTDE")), -2);
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("TOTAL")), -2);
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("MOVIMENTO_ESTOQUE")), -2);
    q.fechar();

    const QString antes = sequencia();
    // NaN and infinity pass a plain comparison with zero, so they are tried beside it; the same
    // message answers all three.
    for (double qtde : {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        m.qtde = qtde;
        try {
            produtos::gravarMovimentoManual(conexao, econexao2, m);
            ADD_FAILURE() << "quantidade aceita: " << qtde;
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), QStringLiteral("Favor informar uma quantidade válida!"));
        }
    }
    // The one row is the valid posting made above.
    EXPECT_EQ(linhas(conexao), 1);
    EXPECT_EQ(sequencia(), antes);  // no code drawn either
}

// A quantity or amount past what the columns keep (a quantity of 1e300 would
// leave the balance at -1e300 for good) is refused naming it, before a code
// is drawn.
TEST_F(MovimentoManual, ForaDoLimiteOuSemProdutoRecusaSemGravar) {
    const struct {
        const char* produto;
        double qtde;
        core::Moeda total;
        const char* texto;
    } casos[] = {
        {"000010", 1e300, {}, "A quantidade do produto 000010 está fora do limite aceito!"},
        {"000010", 1, core::Moeda::deDecimilesimos(9100000000000000000), "O valor de total está fora do limite aceito!"},
    };
    const QString antes = sequencia();
    for (const auto& c : casos) {
        produtos::MovimentoManual m;
        m.codproduto = QString::fromLatin1(c.produto);
        m.qtde = c.qtde;
        m.total = c.total;
        m.data = QDate(2026, 3, 10);
        try {
            produtos::gravarMovimentoManual(conexao, econexao2, m);
            ADD_FAILURE() << c.texto;
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(c.texto));
        }
    }
    EXPECT_EQ(linhas(conexao), 0);
    EXPECT_EQ(sequencia(), antes);
}

// A commit the database refuses: the row must not stay pending in the main
// transaction, where the next unrelated commit would make it permanent.
TEST_F(MovimentoManual, CommitRecusadoNaoDeixaALinhaPendente) {
    econexao2.executar(QStringLiteral("create exception E_COMMIT 'commit recusado'"));
    // Fires when a transaction commits and refuses it if a row with quantity 13 is visible, so the
    // insert itself succeeds and the failure comes at the commit.
    econexao2.executar(QStringLiteral("create trigger T_COMMIT on transaction commit as begin "
                                      "if (exists(select 1 from c000032 where QTDE = 13)) then exception E_COMMIT; end"));
    conexao.abrir(banco.parametros());  // database triggers are read at attachment
    produtos::MovimentoManual m;
    m.codproduto = QStringLiteral("000010");
    m.qtde = 13;
    m.data = QDate(2026, 3, 10);
    EXPECT_THROW(produtos::gravarMovimentoManual(conexao, econexao2, m), db::Erro);
    // Read over the same connection, which would still show the row if it were pending.
    EXPECT_EQ(linhas(conexao), 0);
    // Stands for the next unrelated commit; it would be refused again if the row were still there.
    conexao.confirmar();
    EXPECT_EQ(linhas(econexao2), 0);
}

// Every posting goes through the one writer: rows without a code draw one,
// and columns a writer names beyond the usual ones must exist.
TEST_F(MovimentoManual, EscritorAssinaSorteiaCodigoERecusaColunaDesconhecida) {
    produtos::Movimento m;
    m.codproduto = QStringLiteral("000010");
    m.movimento = 2;
    m.qtde = 3;
    m.codnota = QStringLiteral("000123");
    // `outros` maps further column names to their values.
    m.outros[QStringLiteral("CFOP")] = QStringLiteral("5102");
    EXPECT_EQ(produtos::gravarMovimento(conexao, econexao2, m), QStringLiteral("000001"));
    // Kind 50 is outside the table, so the 7 set by the caller is stored instead of a change
    // worked out from the quantity.
    m.movimento = 50;
    m.movimentoEstoque = 7;
    // A code given by the caller is kept and none is drawn.
    m.codigo = QStringLiteral("ITEM01");
    EXPECT_EQ(produtos::gravarMovimento(conexao, econexao2, m), QStringLiteral("ITEM01"));
    db::Consulta q(conexao, QStringLiteral("select CODIGO, MOVIMENTO_ESTOQUE, CFOP from c000032 order by CODIGO"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("CODIGO")), QStringLiteral("000001"));
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("MOVIMENTO_ESTOQUE")), -3);
    EXPECT_EQ(q.texto(QStringLiteral("CFOP")), QStringLiteral("5102"));
    ASSERT_TRUE(q.proxima());
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("MOVIMENTO_ESTOQUE")), 7);
    q.fechar();

    // The key stands for a column name; one that is no column of the table must end in core::Erro.
    m.outros[QStringLiteral("CFOP) values (1); --")] = 1;
    EXPECT_THROW(produtos::gravarMovimento(conexao, econexao2, m), core::Erro);
}

// Rows of one batch whose other columns change from row to row (another set, the same count under other names,
// none) each get their own columns; a named column repeated there is bound once, as the named one.
TEST_F(MovimentoManual, LoteComOutrasColunasDiferentesPorLinha) {
    std::vector<produtos::Movimento> lote(4);
    for (size_t k = 0; k < lote.size(); ++k) {
        lote[k].codigo = QStringLiteral("L0000%1").arg(k);
        lote[k].codproduto = QStringLiteral("000010");
        lote[k].movimento = 2;
        lote[k].qtde = 1;
    }
    // Row 0 names one further column and row 1 two; row 2 has two as well but under other names,
    // and row 3 none. A statement reused by column count alone would put PARAFUSO in the wrong
    // column.
    lote[0].outros[QStringLiteral("CFOP")] = QStringLiteral("5102");
    lote[1].outros[QStringLiteral("CFOP")] = QStringLiteral("5405");
    // CODIGO is already a named column, so this value must lose to the L0000 code of the row.
    lote[1].outros[QStringLiteral("CODIGO")] = QStringLiteral("IGNORADO");
    lote[2].outros[QStringLiteral("PRODUTO")] = QStringLiteral("PARAFUSO");
    lote[2].outros[QStringLiteral("CODIGO")] = QStringLiteral("IGNORADO");
    produtos::gravarMovimentos(conexao, econexao2, lote);
    db::Consulta q(conexao, QStringLiteral("select CODIGO, CFOP, PRODUTO from c000032 order by CODIGO"));
    const std::pair<const char*, const char*> esperado[] = {{"5102", ""}, {"5405", ""}, {"", "PARAFUSO"}, {"", ""}};
    for (size_t k = 0; k < std::size(esperado); ++k) {
        ASSERT_TRUE(q.proxima()) << k;
        EXPECT_EQ(q.texto(QStringLiteral("CODIGO")), QStringLiteral("L0000%1").arg(k));
        // Trimmed, so that blanks padding a fixed-width column do not matter.
        EXPECT_EQ(q.texto(QStringLiteral("CFOP")).trimmed(), QLatin1String(esperado[k].first)) << k;
        EXPECT_EQ(q.texto(QStringLiteral("PRODUTO")).trimmed(), QLatin1String(esperado[k].second)) << k;
    }
    EXPECT_FALSE(q.proxima());
}

}  // namespace
