/*
 * Checks the stock upkeep routines (zeroing, code correction, rebuild and purge) against a test
 * database. Helpers insert products into c000025 and movements into c000032 with plain SQL. The
 * tests never insert into c000100, yet read balances there, because the database itself keeps that
 * table in step with the other two. Results are compared as text, with fields joined by "|" and
 * rows by ";".
 */
#include "core/erro.h"
#include "produtos/manutencao_estoque.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

class ManutencaoEstoque : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
    }
    // Commits at once, so that `econexao2`, a separate connection, sees the rows too.
    void sql(const QString& texto) {
        conexao.executar(texto);
        conexao.confirmar();
    }
    // `estoque` becomes the opening stock of the product's balance row.
    void produto(const QString& codigo, double estoque, double custo = 0) {
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, ESTOQUE) values ('%1', 'P%1', 'UN', %2, %3)")
                .arg(codigo)
                .arg(custo)
                .arg(estoque));
    }
    // `qtde` is stored as given, so the caller writes exits as negative numbers. `ecf` is pasted
    // in as raw SQL, which lets a test tell null from '' and from a quoted serial.
    void movimento(const QString& produto, double qtde, int tipo = 1, const QString& data = QStringLiteral("2026-01-10"),
                   const QString& modelo = QString(), const QString& ecf = QStringLiteral("null")) {
        // Static, so that codes T1, T2 and so on never repeat within one run of the program.
        static int n = 0;
        sql(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, QTDE, MOVIMENTO_ESTOQUE, MOVIMENTO, DATA, "
                           "CUPOM_MODELO, ECF_SERIE, ECF_CAIXA) values ('T%1', '%2', %3, %3, %4, '%5', '%6', %7, %7)")
                .arg(++n)
                .arg(produto)
                .arg(qtde)
                .arg(tipo)
                .arg(data, modelo, ecf));
    }
    QString linha(const QString& consulta) { return teste::linhasConsulta(conexao, consulta); }
    // Gives opening|entries|exits|current for one product.
    QString saldo(const QString& produto) {
        return linha(QStringLiteral("select estoque_inicial, entradas, saidas, estoque_atual from c000100 where codproduto = '%1'")
                         .arg(produto));
    }
};

// Balance 5 at cost 2,50 and balance -3 get one kind-10 movement each,
// written together, and the balances end at 0.
TEST_F(ManutencaoEstoque, ZerarEstoqueGravaAcertosEZeraOsSaldos) {
    produto(QStringLiteral("000001"), 5, 2.5);
    produto(QStringLiteral("000002"), 0, 1);
    movimento(QStringLiteral("000002"), -3, 2);
    // A zero balance gets no movement, even though the product has a cost.
    produto(QStringLiteral("000003"), 0, 9);

    EXPECT_EQ(produtos::zerarEstoque(conexao, econexao2, QDate(2026, 5, 4)), 2);
    // The adjustment is minus the balance, and the total follows its sign: 5 gives -5 and -5 × 2.5
    // = -12.5, while -3 gives 3 and 3 × 1 = 3.
    EXPECT_EQ(linha(QStringLiteral("select codproduto, qtde, movimento_estoque, unitario, total, movimento, unidade, "
                                   "codvendedor, cupom_item, cst, codnota, cast(data as date) from c000032 "
                                   "where movimento = 10 order by codproduto")),
              QStringLiteral("000001|-5|-5|2.5|-12.5|10|UN|S/VEND|001|000|000000|2026-05-04;"
                             "000002|3|3|1|3|10|UN|S/VEND|001|000|000000|2026-05-04"));
    EXPECT_EQ(linha(QStringLiteral("select estoque_atual from c000100 order by codproduto")), QStringLiteral("0;0;0"));
    EXPECT_EQ(produtos::zerarEstoque(conexao, econexao2, QDate(2026, 5, 4)), 0);
}

TEST_F(ManutencaoEstoque, CorrigirCodigosCompletaComZerosOuParaNumConflito) {
    produto(QStringLiteral("15"), 4);
    produto(QStringLiteral("000016"), 1);
    produtos::corrigirCodigosProduto(conexao);
    EXPECT_EQ(linha(QStringLiteral("select codigo from c000025 order by codigo")), QStringLiteral("000015;000016"));
    // The balance row has to follow its product to the new code, keeping the stock of 4.
    EXPECT_EQ(linha(QStringLiteral("select codproduto, estoque_atual from c000100 order by codproduto")),
              QStringLiteral("000015|4;000016|1"));

    // "16" would become the existing "000016": nothing at all changes
    produto(QStringLiteral("16"), 2);
    // "7" has no clash of its own; it must stay short as well, which shows that one conflict stops
    // the whole run.
    produto(QStringLiteral("7"), 2);
    try {
        produtos::corrigirCodigosProduto(conexao);
        FAIL() << "sem conflito";
    } catch (const core::Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("000016"))) << e.texto().toStdString();
    }
    EXPECT_EQ(linha(QStringLiteral("select codigo from c000025 order by codigo")),
              QStringLiteral("000015;000016;16;7"));
}

// Entries +10 and +5, exits -3 and opening 2 give 15, 3 and 14, whatever the
// balance row held; a product with no balance row gets one.
TEST_F(ManutencaoEstoque, ReconstruirEstoqueRefazOsSaldos) {
    produto(QStringLiteral("000001"), 2);
    movimento(QStringLiteral("000001"), 10);
    movimento(QStringLiteral("000001"), 5);
    movimento(QStringLiteral("000001"), -3, 2);
    produto(QStringLiteral("000002"), 7);
    // Spoils the balance rows on purpose, so a rebuild that trusted any old figure would fail.
    sql(QStringLiteral("update c000100 set estoque_inicial = 99, entradas = 1, saidas = 1, estoque_atual = 42"));
    sql(QStringLiteral("delete from c000100 where codproduto = '000002'"));

    produtos::reconstruirEstoque(conexao);
    // The opening 2 comes from c000025, not from the spoilt 99; then 2 + 15 - 3 = 14.
    EXPECT_EQ(saldo(QStringLiteral("000001")), QStringLiteral("2|15|3|14"));
    EXPECT_EQ(saldo(QStringLiteral("000002")), QStringLiteral("7|0|0|7"));
}

// The purge removes only cash-register rows up to the date; the current stock
// stays, the purged net moves into the opening stock, and a rebuild agrees.
TEST_F(ManutencaoEstoque, LimparMovimentosMantemOEstoqueAtual) {
    produto(QStringLiteral("000001"), 10);
    // Goes: it has a model and no register serial, and its time of day does not matter.
    movimento(QStringLiteral("000001"), -2, 2, QStringLiteral("2026-01-10 15:30"), QStringLiteral("2D"));
    // Goes too: an empty serial counts like null, and the limit date itself is included.
    movimento(QStringLiteral("000001"), -1, 2, QStringLiteral("2026-01-11"), QStringLiteral("2D"), QStringLiteral("''"));
    // Stays, because it carries a register serial. The next two stay for having no model and for
    // being dated after the limit.
    movimento(QStringLiteral("000001"), -4, 2, QStringLiteral("2026-01-10"), QStringLiteral("2D"), QStringLiteral("'X1'"));
    movimento(QStringLiteral("000001"), 6, 1, QStringLiteral("2026-01-09"));
    movimento(QStringLiteral("000001"), -5, 2, QStringLiteral("2026-02-01"), QStringLiteral("2D"));
    ASSERT_EQ(saldo(QStringLiteral("000001")), QStringLiteral("10|6|12|4"));

    EXPECT_EQ(produtos::limparMovimentosProduto(conexao, QDate(2026, 1, 11)), 2);
    conexao.confirmar();
    EXPECT_EQ(linha(QStringLiteral("select count(*) from c000032")), QStringLiteral("3"));
    // The purged rows add up to -3, so the opening falls from 10 to 7 and the exits from 12 to 9:
    // 7 + 6 - 9 is still 4.
    EXPECT_EQ(saldo(QStringLiteral("000001")), QStringLiteral("7|6|9|4"));
    // The product row needs the new opening as well, since a rebuild starts from it; an old 10
    // there would give 10 + 6 - 9 = 7.
    EXPECT_EQ(linha(QStringLiteral("select estoque from c000025")), QStringLiteral("7"));
    produtos::reconstruirEstoque(conexao);
    EXPECT_EQ(saldo(QStringLiteral("000001")), QStringLiteral("7|6|9|4"));
}

}  // namespace
