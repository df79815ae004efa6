/*
 * Exercises the chart of accounts against a test database: which classification code is proposed
 * next, what is refused on saving, and what a deletion takes with it. The tests start from the two
 * root accounts already present, add their own through conta, then read them back with
 * caixa::listarContas and caixa::lerConta. A refusal arrives as a Recusa exception, which recusa
 * turns into its text so that the exact message can be compared.
 */
#include "caixa/movimento_caixa.h"
#include "caixa/plano_contas.h"
#include "core/cadastro.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using caixa::Recusa;

class PlanoContas : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override { conexao.abrir(banco.parametros()); }
    // Goes through caixa::gravarConta, not plain SQL, so the duplicate check runs here too. The
    // level is not set, so a nivel read back later was worked out by the code under test.
    void conta(const char* codigo, const char* classificacao, int tipo, const char* grupo = "") {
        caixa::Conta c;
        c.codigo = QString::fromLatin1(codigo);
        c.conta = QStringLiteral("CONTA ") + c.codigo;
        c.tipo = tipo;
        c.classificacao = QString::fromLatin1(classificacao);
        c.codgrupo = QString::fromLatin1(grupo);
        caixa::gravarConta(conexao, c, true, core::linhaNova);
    }
    // Gives an empty text when f is not refused, so a missing refusal fails the comparison; an
    // exception of another type passes through.
    QString recusa(const std::function<void()>& f) {
        try {
            f();
        } catch (const Recusa& e) {
            return e.texto();
        }
        return {};
    }
};

TEST_F(PlanoContas, RaizesSemeadasENumeracaoSemReusarLacunas) {
    const auto raizes = caixa::listarContas(conexao);
    ASSERT_EQ(raizes.size(), 2);
    EXPECT_EQ(raizes[0].classificacao, QStringLiteral("1"));
    EXPECT_EQ(raizes[1].classificacao, QStringLiteral("2"));
    EXPECT_EQ(caixa::proximoGrupo(conexao, 1), QStringLiteral("1.01"));
    EXPECT_EQ(caixa::proximoGrupo(conexao, 2), QStringLiteral("2.01"));
    EXPECT_EQ(caixa::proximaSubconta(conexao, QStringLiteral("2.03")), QStringLiteral("2.03.001"));

    conta("000010", "2.01", 2);
    conta("000011", "2.03", 2);
    for (const char* k : {"2.01.001", "2.01.002", "2.01.005"})
        conta(k + 5, k, 2, "000010");  // codes "001", "002", "005"
    conta("000012", "2.010.001", 2);  // a stray longer classification is no sub-account of 2.01
    // Numbering goes on from the highest, 2.03, and leaves the gap at 2.02 alone; 2.010.001 does
    // not count as a group 10.
    EXPECT_EQ(caixa::proximoGrupo(conexao, 2), QStringLiteral("2.04"));
    // 005 is the highest under 2.01, so 006 follows although 003 and 004 are free.
    EXPECT_EQ(caixa::proximaSubconta(conexao, QStringLiteral("2.01")), QStringLiteral("2.01.006"));
    const auto sub = *caixa::lerConta(conexao, QStringLiteral("005"));
    EXPECT_EQ(sub.nivel, 3);
    EXPECT_EQ(sub.grupo, QStringLiteral("CONTA 000010"));
    EXPECT_EQ(caixa::lerConta(conexao, QStringLiteral("000010"))->nivel, 2);
}

TEST_F(PlanoContas, NuncaRepeteClassificacaoNemPassaDosLimites) {
    // One account at the top number is enough to exhaust the range, because gaps below it are not
    // reused.
    conta("000010", "1.99", 1);
    conta("000011", "1.99.999", 1, "000010");
    EXPECT_EQ(recusa([&] { caixa::proximoGrupo(conexao, 1); }),
              QStringLiteral("Já existem 99 grupos nesta raiz! Não é possível incluir outro."));
    EXPECT_EQ(recusa([&] { caixa::proximaSubconta(conexao, QStringLiteral("1.99")); }),
              QStringLiteral("Já existem 999 contas neste subgrupo! Não é possível incluir outra."));
    EXPECT_EQ(recusa([&] { conta("000012", "1.99.999", 1, "000010"); }),
              QStringLiteral("Já existe uma conta com a classificação 1.99.999! Escolha o subgrupo outra vez."));
    EXPECT_EQ(recusa([&] { conta("000013", "1.99", 1); }),
              QStringLiteral("Já existe uma conta com a classificação 1.99! Escolha o subgrupo outra vez."));
    // saved without a place: empty classification, level 2, as often as the user does it
    conta("000014", "", 1);
    conta("000015", "", 1);
    EXPECT_EQ(caixa::lerConta(conexao, QStringLiteral("000015"))->nivel, 2);
    caixa::Conta semNome;
    semNome.codigo = QStringLiteral("000016");
    EXPECT_EQ(recusa([&] { caixa::gravarConta(conexao, semNome, true, core::linhaNova); }),
              QStringLiteral("Favor informar o nome da conta!"));
    EXPECT_FALSE(caixa::lerConta(conexao, QStringLiteral("000016")));
}

TEST_F(PlanoContas, ExclusaoDeGrupoLevaAsSubcontasERaizNaoSeExclui) {
    conta("000010", "1.01", 1);
    conta("000011", "1.01.001", 1, "000010");
    conta("000012", "1.01.002", 1, "000010");
    conta("000013", "1.02", 1);
    EXPECT_EQ(recusa([&] { caixa::excluirConta(conexao, QStringLiteral("000001")); }),
              QStringLiteral("Conta de Nível Superior do Sistema! Impossível excluir!"));
    caixa::excluirConta(conexao, QStringLiteral("000012"));
    // Two roots plus four accounts less the one deleted. The group 1.01 stays when a sub-account
    // goes.
    EXPECT_EQ(caixa::listarContas(conexao).size(), 5);
    caixa::excluirConta(conexao, QStringLiteral("000010"));
    // A second connection sees committed data only, so this also shows that excluirConta confirmed
    // its work, including the removal of 1.01.001 along with its group.
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    QStringList restantes;
    for (const auto& c : caixa::listarContas(outra))
        restantes << c.classificacao;
    EXPECT_EQ(restantes, (QStringList{QStringLiteral("1"), QStringLiteral("1.02"), QStringLiteral("2")}));
}

}  // namespace
