/*
 * Checks the purchase suggestion for one supplier against a test database. The fixture opens two
 * connections to the same database: products go in through plain inserts, movements through
 * gravarMovimento. The stock that sugestaoCompra reads is therefore the opening figure already
 * changed by the movements, which is why the test creates the products first.
 */
#include "cadastros/sugestao_compra.h"
#include "produtos/movimento_estoque.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

class SugestaoCompraBanco : public ::testing::Test {
protected:
    // Declared before the connections so that it is destroyed after them.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
    }
    void produto(const QString& codigo, const QString& nome, const QString& fornecedor, int situacao, double estoque) {
        db::Consulta(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODFORNECEDOR, SITUACAO, ESTOQUE, "
                                             "UNIDADE) values (:C, :N, :F, :S, :E, 'UN')"))
            .param(QStringLiteral("C"), codigo)
            .param(QStringLiteral("N"), nome)
            .param(QStringLiteral("F"), fornecedor)
            .param(QStringLiteral("S"), situacao)
            .param(QStringLiteral("E"), estoque)
            .executar();
    }
    // Type 2 counts as a sale and lowers the stock; type 1 raises it.
    void mover(const QString& codproduto, int tipo, double qtde, const QDateTime& data) {
        produtos::Movimento m;
        m.codproduto = codproduto;
        m.movimento = tipo;
        m.qtde = qtde;
        m.data = data;
        produtos::gravarMovimento(conexao, econexao2, m);
    }
};

// Only sales inside the period (both days whole) count; the suggestion is
// what sold beyond the current stock, never negative; inactive products and
// other suppliers' are left out.
TEST_F(SugestaoCompraBanco, VendasDoPeriodoMenosEstoqueAtual) {
    const QDate inicio(2026, 3, 1), fim(2026, 3, 31);
    produto(QStringLiteral("000001"), QStringLiteral("PARAFUSO"), QStringLiteral("000009"), 0, 5);
    produto(QStringLiteral("000002"), QStringLiteral("ARRUELA"), QStringLiteral("000009"), 0, 10);
    // BROCA sells 9 with no opening stock, so only its SITUACAO of 1 keeps it out.
    produto(QStringLiteral("000003"), QStringLiteral("BROCA"), QStringLiteral("000009"), 1, 0);
    produto(QStringLiteral("000004"), QStringLiteral("ALICATE"), QStringLiteral("000008"), 0, 0);
    mover(QStringLiteral("000001"), 2, 4, QDateTime(inicio, QTime(0, 0)));
    mover(QStringLiteral("000001"), 2, 4, QDateTime(fim, QTime(23, 30)));
    // One minute before the period opens: not a sale of the period, yet it still lowers the stock.
    mover(QStringLiteral("000001"), 2, 3, QDateTime(inicio.addDays(-1), QTime(23, 59)));
    mover(QStringLiteral("000001"), 1, 2, QDateTime(fim, QTime(9, 0)));
    mover(QStringLiteral("000002"), 2, 2, QDateTime(fim, QTime(9, 0)));
    mover(QStringLiteral("000003"), 2, 9, QDateTime(fim, QTime(9, 0)));

    const auto lista = produtos::sugestaoCompra(conexao, QStringLiteral("000009"), inicio, fim);
    // Rows come back by product name, so ARRUELA precedes PARAFUSO despite its higher code.
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].PRODUTO, QStringLiteral("ARRUELA"));
    EXPECT_DOUBLE_EQ(lista[0].vendas, 2);
    EXPECT_DOUBLE_EQ(lista[0].estoque, 8);
    // 2 sold less 8 in stock gives -6, held at 0.
    EXPECT_DOUBLE_EQ(lista[0].sugestao, 0);
    EXPECT_EQ(lista[1].PRODUTO, QStringLiteral("PARAFUSO"));
    EXPECT_DOUBLE_EQ(lista[1].vendas, 8);
    EXPECT_DOUBLE_EQ(lista[1].estoque, 5 - 8 - 3 + 2);
    // The stock ends at -4, so the suggestion is 8 + 4 = 12: negative stock adds to the purchase.
    EXPECT_DOUBLE_EQ(lista[1].sugestao, 8 - (5 - 8 - 3 + 2));
}

}  // namespace
