/*
 * Checks the credit decision taken on a customer before a sale, and the lookups of seller,
 * customer, supplier, pick-up list and sale code. A credit test inserts instalments or changes the
 * customer's row, scripts the dialog answers and calls verificar, which reads the customer again
 * and runs the check against a fixed day. The outcome is read from the result, the dialogs shown
 * and the releases requested. Those logs and the scripted answers live in the fixture, so a test
 * that runs the check twice must clear or reset what it compares.
 */
#include "core/formatos.h"
#include "support/dialogos_roteiro.h"
#include "vendas/banco_venda.h"
#include "vendas/inicio.h"

#include <gtest/gtest.h>

using core::Moeda;

namespace {

// The result of deTexto is dereferenced at once, so the text must be a valid amount, written here
// with a decimal point.
Moeda reais(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

class InicioVenda : public ::testing::Test {
protected:
    teste::BancoVenda b;
    teste::DialogosRoteiro dialogos;
    // Each release request is logged with its operation and level, granted or not, so an empty
    // list proves that nobody was asked.
    std::vector<std::pair<QString, int>> liberacoes;
    bool concede = true;
    // A fixed day keeps the count of overdue days independent of the clock.
    QDate hoje{2025, 3, 20};

    vendas::Liberacao liberar() {
        // The lambda reads concede when it is called, so a test can change the reply between
        // checks. It holds the fixture's pointer and must not outlive it.
        return [this](const QString& op, int nivel) {
            liberacoes.emplace_back(op, nivel);
            return concede;
        };
    }
    void parcela(const QDate& vencimento, const char* valor, int situacao = 1) {
        // The code is the row count plus one, which stays unique as long as no test deletes
        // instalments. The amount goes unquoted into the SQL and therefore needs a decimal point.
        // Each arg call fills the lowest markers still open, so the order of the calls matters.
        b.executar(QStringLiteral("insert into c000049 (CODIGO, CODCLIENTE, DATA_VENCIMENTO, VALOR_ATUAL, SITUACAO) "
                                  "values ('%1', '000001', '%2', %3, %4)")
                       .arg(QString::number(b.real(QStringLiteral("select count(*) from c000049")) + 1))
                       .arg(vencimento.toString(Qt::ISODate), QString::fromLatin1(valor))
                       .arg(situacao));
    }
    vendas::ResultadoCredito verificar(vendas::ConfigCredito config = {}) {
        // The customer is read on each call, so an update made by the test just before is taken
        // into account.
        const auto c = vendas::lerCliente(b.conexao, QStringLiteral("000001"));
        EXPECT_TRUE(c.has_value());
        return vendas::verificarCreditoCliente(b.conexao, *c, config, hoje, dialogos, liberar());
    }
};

TEST_F(InicioVenda, LimiteDisponivelDescontaTodasAsParcelasAbertas) {
    parcela(hoje.addDays(-40), "100.25");
    parcela(hoje.addDays(30), "20.25");
    parcela(hoje.addDays(-90), "999", 2);  // paid: not open
    const auto r = verificar();
    EXPECT_TRUE(r.liberado);
    // The overdue and the future instalment both count, 100.25 + 20.25 = 120.50, and the paid 999
    // does not. With 379.50 available, the customer's limit is 500.
    EXPECT_EQ(r.aberto, reais("120.50"));
    EXPECT_EQ(r.disponivel, reais("379.50"));
    // the overdue step runs only with ver_deb
    EXPECT_TRUE(dialogos.chamadas.empty());
    EXPECT_TRUE(liberacoes.empty());
}

TEST_F(InicioVenda, VencidasPerguntamUmaVezPelaPrimeiraQueAtingeOLimite) {
    parcela(hoje.addDays(-12), "10");
    parcela(hoje.addDays(-7), "10");
    parcela(hoje.addDays(-3), "10");  // under the threshold
    dialogos.respostas = {true};
    // The threshold is 5 days: the instalments 12 and 7 days late reach it and the one 3 days late
    // does not. One question is still asked, with the 12 days of the first.
    auto r = verificar({true, 5});
    ASSERT_EQ(dialogos.chamadas.size(), 1u);
    EXPECT_EQ(dialogos.chamadas[0].texto, QStringLiteral("Cliente com Prestação vencida a 12 Dias!, Deseja continuar?"));
    EXPECT_EQ(dialogos.chamadas[0].titulo, QStringLiteral("Atenção"));
    // Answering yes is not enough to go on; a release of level 3 is requested as well.
    EXPECT_EQ(liberacoes, (std::vector<std::pair<QString, int>>{{QStringLiteral("Liberar venda"), 3}}));
    EXPECT_TRUE(r.liberado);

    // refused: the check stops with the refusal
    dialogos.chamadas.clear();
    dialogos.respostas = {true};
    concede = false;
    r = verificar({true, 5});
    EXPECT_FALSE(r.liberado);
    // The first dialog is the question and the second the error for the denied release.
    ASSERT_EQ(dialogos.chamadas.size(), 2u);
    EXPECT_EQ(dialogos.chamadas[1].tipo, QStringLiteral("erro"));
    EXPECT_EQ(dialogos.chamadas[1].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(dialogos.chamadas[1].texto, QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));

    // No stops it without a release
    dialogos.chamadas.clear();
    // The two earlier checks left their requests here, and the empty list expected below would
    // fail without this.
    liberacoes.clear();
    dialogos.respostas = {false};
    EXPECT_FALSE(verificar({true, 5}).liberado);
    EXPECT_TRUE(liberacoes.empty());
}

// An instalment counts when its days overdue reach the threshold. With 0, one due today has 0 days
// and asks, while one due tomorrow has -1 and does not.
TEST_F(InicioVenda, VencimentoDeHojeContaComLimiteZeroEAVencerNunca) {
    parcela(hoje.addDays(1), "10");
    EXPECT_TRUE(verificar({true, 0}).liberado);
    EXPECT_TRUE(dialogos.chamadas.empty());
    parcela(hoje, "10");
    dialogos.respostas = {true};
    EXPECT_TRUE(verificar({true, 0}).liberado);
    ASSERT_EQ(dialogos.chamadas.size(), 1u);
    EXPECT_EQ(dialogos.chamadas[0].texto, QStringLiteral("Cliente com Prestação vencida a 0 Dias!, Deseja continuar?"));
}

TEST_F(InicioVenda, SituacaoDoClientePedeALiberacaoDoSeuNivel) {
    struct Caso {
        int situacao;
        const char* texto;
        int nivel;  // 0: no release is offered
    };
    const Caso casos[] = {
        {2, "Cliente com Crédito em Observação:\nLINHA 1\nLINHA 2\n\n\nDeseja continuar?", 3},
        {3, "Cliente com crédito Bloqueado!, Deseja continuar?", 4},
        {4, "Cliente INATIVO!, Deseja continuar?", 3},
        {5, "Desculpe! Cliente no SPC, Verifique!", 0},
    };
    // The text for situation 2 quotes both notes, each on its own line; the other situations
    // ignore them.
    b.executar(QStringLiteral("update c000007 set OBS1 = 'LINHA 1', OBS2 = 'LINHA 2' where CODIGO = '000001'"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        b.executar(QStringLiteral("update c000007 set SITUACAO = %1 where CODIGO = '000001'").arg(c.situacao));
        // The logs are emptied on each turn, since the checks below read the first dialog and
        // compare the whole list of releases.
        dialogos.chamadas.clear();
        liberacoes.clear();
        dialogos.respostas = {true};
        concede = true;
        const auto r = verificar();
        ASSERT_FALSE(dialogos.chamadas.empty());
        EXPECT_EQ(dialogos.chamadas[0].texto, QString::fromUtf8(c.texto));
        if (c.nivel == 0) {
            // the credit bureau can never be released, whatever the level
            EXPECT_FALSE(r.liberado);
            // Here the dialog is a notice and not a question, so the scripted yes changes nothing.
            EXPECT_EQ(dialogos.chamadas[0].titulo, QStringLiteral("Aviso"));
            EXPECT_TRUE(liberacoes.empty());
        } else {
            EXPECT_TRUE(r.liberado);
            EXPECT_EQ(liberacoes, (std::vector<std::pair<QString, int>>{{QStringLiteral("Liberar venda"), c.nivel}}));
        }
    }
}

TEST_F(InicioVenda, CadastrosLidosPorParametro) {
    EXPECT_EQ(vendas::lerVendedor(b.conexao, QStringLiteral("000001"))->nome, QStringLiteral("ANA VENDEDORA"));
    EXPECT_FALSE(vendas::lerVendedor(b.conexao, QStringLiteral("000002")));  // not active
    // The quote is part of the value searched for: both odd codes find no row, and neither breaks
    // the statement nor matches everything.
    EXPECT_FALSE(vendas::lerCliente(b.conexao, QStringLiteral("00'1")));
    EXPECT_FALSE(vendas::lerFornecedor(b.conexao, QStringLiteral("' or 1=1")));
    const auto f = vendas::lerFornecedor(b.conexao, QStringLiteral("000001"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->cpf, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(vendas::linhaTelefone(*f), QStringLiteral("Fones:  /   CPF/CNPJ: 11.222.333/0001-81"));
    // The customer 999999 must exist in the base data, as the result is dereferenced; its address
    // line comes out empty.
    EXPECT_TRUE(vendas::linhaEndereco(*vendas::lerCliente(b.conexao, QStringLiteral("999999"))).isEmpty());

    // "O MESMO" is added only when somebody is registered to pick up; without anyone the list is
    // empty and not a list of one.
    EXPECT_TRUE(vendas::listaRetirada(b.conexao, QStringLiteral("000001")).isEmpty());
    b.executar(QStringLiteral("insert into c000070 (CODCLIENTE, NOME, PARENTESCO) values ('000001', 'MARIA', 'ESPOSA')"));
    b.executar(QStringLiteral("insert into c000070 (CODCLIENTE, NOME, PARENTESCO) values ('000001', 'JOAO', 'FILHO')"));
    EXPECT_EQ(vendas::listaRetirada(b.conexao, QStringLiteral("000001")),
              (QStringList{QStringLiteral("O MESMO"), QStringLiteral("MARIA - ESPOSA"), QStringLiteral("JOAO - FILHO")}));

    // the sale code is spent at once
    EXPECT_EQ(vendas::sortearCodigoVenda(b.econexao2), QStringLiteral("000001"));
    // Rolling back this connection does not return the number: the next draw gives 000002, so an
    // abandoned sale leaves a gap instead of a repeated code.
    b.conexao.desfazer();
    EXPECT_EQ(vendas::sortearCodigoVenda(b.econexao2), QStringLiteral("000002"));
}

}  // namespace
