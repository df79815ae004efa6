/*
 * Checks the employee rules at two levels: what each role implies for its password, as plain
 * function calls, and drawing, saving and deleting against a test database. The fixture prepares a
 * key file before a test body runs, because passwords are stored in the form Cript gives them and
 * must be decoded with the same key. The generator tests fill the table first and then ask for a
 * password from what is left. The last test takes one employee through insert, change and delete,
 * then compares the log.
 */
#include "cadastros/funcionario.h"
#include "cadastros/erro.h"
#include "core/cadastro.h"
#include "core/cript.h"
#include "cadastro_banco.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using cadastros::Funcionario;

namespace {

// Adds a key file per test to the database fixture, so that passwords can be encoded and decoded.
class FuncionarioBanco : public teste::CadastroBanco {
protected:
    QTemporaryDir pasta;
    void SetUp() override {
        CadastroBanco::SetUp();
        // The path goes first, so that the key is made in this test's own folder.
        core::definirArquivoChaveCript(pasta.filePath(QStringLiteral("cript.chave")));
        core::garantirChaveCript();  // made by the installation
    }
    // The path points into a folder that disappears with the fixture, so it must not stay set.
    void TearDown() override { core::definirArquivoChaveCript(QString()); }

    // Employees holding the given passwords, stored as the point of sale reads them.
    void comSenhas(const QStringList& senhas) {
        db::Transacao t(principal);
        db::Consulta q(t, QStringLiteral("insert into c000008 (CODIGO, NOME, FUNCAO, SENHA) values (:C, 'X', 'CAIXA', :S)"));
        int n = 0;
        for (const QString& s : senhas) {
            // Codes count from one and are padded to six digits: the first password belongs to
            // 000001, the thousandth to 001000.
            q.param(QStringLiteral("C"), QStringLiteral("%1").arg(++n, 6, 10, QLatin1Char('0')))
                .param(QStringLiteral("S"), core::Cript(QStringLiteral("C"), s));
            q.executar();
        }
        t.confirmar();
    }
};

// A role without a password type, such as VENDEDOR or an empty one, still reports six digits, so
// the digit count alone does not tell whether a role has a password.
TEST(FuncionarioRegras, TipoETamanhoDaSenhaPorFuncao) {
    const struct {
        const char* funcao;
        cadastros::TipoSenha tipo;
        int digitos;
    } casos[] = {{"CAIXA", cadastros::TipoSenha::Caixa, 3},
                 {"GERENTE", cadastros::TipoSenha::Gerente, 6},
                 {"SUPERVISOR", cadastros::TipoSenha::Gerente, 6},
                 {"VENDEDOR", cadastros::TipoSenha::Nenhuma, 6},
                 {"", cadastros::TipoSenha::Nenhuma, 6}};
    for (const auto& c : casos) {
        EXPECT_EQ(cadastros::tipoSenha(QLatin1String(c.funcao)), c.tipo) << c.funcao;
        EXPECT_EQ(cadastros::digitosSenha(QLatin1String(c.funcao)), c.digitos) << c.funcao;
    }
    EXPECT_EQ(cadastros::listaFuncao().indexOf(QStringLiteral("CAIXA")), 3);
    EXPECT_EQ(cadastros::listaFuncao().last(), QStringLiteral("SUPERVISOR"));
}

TEST_F(FuncionarioBanco, SenhaGeradaNuncaRepeteAdeOutroFuncionario) {
    QStringList quase;
    for (int n = 0; n < 1000; ++n)
        if (n != 427)
            quase << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    comSenhas(quase);
    // only one free: every draw must find it, however the random source falls
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cadastros::gerarSenha(principal, QStringLiteral("CAIXA")), QStringLiteral("427"));
    // The 999 cashier passwords in the table do not get in the way of a six-digit one.
    const QString gerente = cadastros::gerarSenha(principal, QStringLiteral("GERENTE"));
    EXPECT_EQ(gerente.size(), 6);
    EXPECT_TRUE(std::all_of(gerente.begin(), gerente.end(), [](QChar c) { return c.isDigit(); }));
}

TEST_F(FuncionarioBanco, TodasAsSenhasDeTresDigitosTomadasDaoMensagem) {
    QStringList todas;
    for (int n = 0; n < 1000; ++n)
        todas << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    comSenhas(todas);
    try {
        cadastros::gerarSenha(principal, QStringLiteral("CAIXA"));
        // Reached only when the call did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE();
    } catch (const cadastros::ErroCadastro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("1000 senhas de 3 dígitos"))) << e.texto().toStdString();
    }
    // A full three-digit range blocks cashiers only; a supervisor draws six digits.
    EXPECT_EQ(cadastros::gerarSenha(principal, QStringLiteral("SUPERVISOR")).size(), 6);
}

TEST_F(FuncionarioBanco, GravaSenhaEmbaralhadaELogaAsTresOperacoes) {
    Funcionario f = cadastros::novoFuncionario(econexao2);
    EXPECT_EQ(f.CODIGO, QStringLiteral("000001"));
    EXPECT_EQ(f.F_CAIXA + f.F_VENDEDOR + f.F_TECNICO, 0);
    f.NOME = QStringLiteral("MARIA D'AJUDA");
    f.FUNCAO = QStringLiteral("CAIXA");
    f.SALARIO = *core::Moeda::deTexto(QStringLiteral("1500.10"));
    f.SENHA = core::Cript(QStringLiteral("C"), QStringLiteral("042"));
    cadastros::gravarFuncionario(conexoes(), f, true, operador, core::linhaNova);

    const auto lido = cadastros::lerFuncionario(econexao2, f.CODIGO);
    ASSERT_TRUE(lido);
    EXPECT_NE(lido->SENHA, QStringLiteral("042"));
    // "D" reverses "C", and the leading zero of 042 survives the round trip.
    EXPECT_EQ(core::Cript(QStringLiteral("D"), lido->SENHA), QStringLiteral("042"));
    EXPECT_EQ(lido->SALARIO, f.SALARIO);

    // a cancelled new employee keeps its code spent
    cadastros::novoFuncionario(econexao2);
    // 000001 was saved and 000002 was taken by the discarded call just above, so the next code is
    // 000003.
    EXPECT_EQ(cadastros::novoFuncionario(econexao2).CODIGO, QStringLiteral("000003"));

    Funcionario a = *lido;
    a.SITUACAO = 2;
    cadastros::gravarFuncionario(conexoes(), a, false, operador, &*lido);
    // The first save changed the row, so lido no longer matches it; a second save against that old
    // copy must be refused.
    EXPECT_THROW(cadastros::gravarFuncionario(conexoes(), a, false, operador, &*lido), core::RegistroAlterado);
    // The callback grants exactly this operation at level 4; any other request would be denied.
    cadastros::excluirFuncionario(conexoes(), f.CODIGO, operador,
                                  [](const QString& op, int nivel) { return op == QStringLiteral("Excluir funci") && nivel == 4; });
    // Sorting by level gives insert, change, delete. The refused save adds no entry, or there
    // would be a second "Alterou".
    EXPECT_EQ(linhas(QStringLiteral("select UCMsg, UCNivel from UCLog order by UCNivel")),
              (QList<QStringList>{{QStringLiteral("Incluiu Funcionario - MARIA D'AJUDA"), QStringLiteral("1")},
                                  {QStringLiteral("Alterou Funcionario - MARIA D'AJUDA"), QStringLiteral("2")},
                                  {QStringLiteral("Excluiu Funcionario - MARIA D'AJUDA"), QStringLiteral("3")}}));

    Funcionario semNome = cadastros::novoFuncionario(econexao2);
    try {
        cadastros::gravarFuncionario(conexoes(), semNome, true, operador, core::linhaNova);
        ADD_FAILURE();
    } catch (const cadastros::ErroCadastro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Favor informar um nome válido para este funcionario!"));
    }
    // The first employee was deleted and the nameless one was rejected before anything stayed in
    // the table.
    EXPECT_TRUE(linhas(QStringLiteral("select 1 from c000008")).isEmpty());
}

}  // namespace
