/*
 * Follows the payment row of one invoice in c000061_1 through a failed posting, two confirmations
 * and a removal. The steps share one connection and each relies on the row the step before left,
 * so their order matters.
 */
#include "fiscal/pagamento_nota.h"
#include "core/erro.h"
#include "core/postagem.h"
#include "db/conexao.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using core::Moeda;

int linhas(db::Conexao& c) {
    db::Consulta q(c, QStringLiteral("select count(*) as N from c000061_1 where CODNOTA = '000123'"));
    q.proxima();
    return static_cast<int>(q.inteiro(QStringLiteral("N")));
}

// Confirmed twice, the invoice keeps one row with the last amounts; a posting
// that fails after the write leaves nothing; "no payment" removes the row.
TEST(PagamentoNotaGravado, UmaLinhaPorNota) {
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    c.abrir(banco.parametros());
    const QString nota = QStringLiteral("000123");

    fiscal::PagamentoNota p;
    p.subtotal = Moeda::deDouble(110);
    p.total = Moeda::deDouble(100);
    p.desconto = Moeda::deDouble(10);
    p.dinheiro = Moeda::deDouble(50);
    p.chequeVista = Moeda::deDouble(20);
    p.chequePrazo = Moeda::deDouble(30);
    EXPECT_THROW(core::postar(c,
                              [&] {
                                  // The call needs no fiscal:: because the type of p brings that
                                  // namespace into the lookup.
                                  gravarPagamento(c, nota, p, p.soma());
                                  throw core::Erro(QStringLiteral("falha depois da gravação"));
                              }),
                 core::Erro);
    EXPECT_EQ(linhas(c), 0);

    core::postar(c, [&] { fiscal::gravarPagamento(c, nota, p, p.soma()); });
    // The cheques of 20 and 30 are cleared so that a zero FORMA_CHEQUE proves the second write
    // replaced the first amounts.
    p.chequeVista = p.chequePrazo = Moeda{};
    p.dinheiro = Moeda::deDouble(120);
    // Cash of 120 against a total of 100: the row ends with 100 in FORMA_DINHEIRO, 120 in TOTAL
    // and nothing in TROCO.
    auto conferida = fiscal::conferirPagamento(p);
    core::postar(c, [&] { fiscal::gravarPagamento(c, nota, p, conferida.somaGravada); });
    EXPECT_EQ(linhas(c), 1);
    {
        db::Consulta q(c, QStringLiteral("select * from c000061_1 where CODNOTA = '000123'"));
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(q.moeda(QStringLiteral("FORMA_DINHEIRO")), Moeda::deDouble(100));
        EXPECT_EQ(q.moeda(QStringLiteral("FORMA_CHEQUE")), Moeda{});
        EXPECT_EQ(q.moeda(QStringLiteral("TOTAL")), Moeda::deDouble(120));
        EXPECT_EQ(q.moeda(QStringLiteral("TROCO")), Moeda{});
        EXPECT_EQ(q.moeda(QStringLiteral("DESCONTO")), Moeda::deDouble(10));
    }
    const auto lido = fiscal::lerPagamento(c, nota);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->dinheiro, Moeda::deDouble(100));
    EXPECT_EQ(lido->desconto, Moeda::deDouble(10));

    core::postar(c, [&] { fiscal::excluirPagamento(c, nota); });
    EXPECT_EQ(linhas(c), 0);
    // With no row for the invoice, lerPagamento gives an empty result, not a payment of zeros.
    EXPECT_FALSE(fiscal::lerPagamento(c, nota));
}

}  // namespace
