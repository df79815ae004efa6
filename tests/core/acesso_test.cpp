/*
 * Checks users, rights, logins and cash desk passwords against a test database. Writes go through
 * conexao, which needs an explicit commit, while econexao2 commits by itself and conn serves the
 * logins and most reads of committed data. A user begins with iniciarInclusao, which draws a code
 * and creates its rights rows, and is stored for other connections by gravarUsuario. The Cript key
 * must exist before a password is stored, so the fixture makes it first, in a temporary folder.
 */
#include "core/acesso.h"
#include "core/cadastro.h"
#include "core/cript.h"
#include "core/erro.h"
#include "core/senha_caixa.h"
#include "core/senha_hash.h"
#include "core/usuarios.h"
#include "support/banco_teste.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

namespace {

// Members are destroyed in reverse order, so the connections go before the key folder and the
// database they use.
class Acesso : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    QTemporaryDir pasta;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};

    void SetUp() override {
        // The path comes before garantirChaveCript so that the key is created inside this test's
        // own folder.
        core::definirArquivoChaveCript(pasta.filePath(QStringLiteral("cript.chave")));
        core::garantirChaveCript();  // made by the installation
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
    }
    // The key path is global and would otherwise still point into a folder that is deleted with
    // the fixture.
    void TearDown() override { core::definirArquivoChaveCript(QString()); }

    // Runs on a connection of its own that commits by itself, so the change is already visible to
    // conn when the call returns and no transaction open on conexao is touched.
    void sql(const QString& texto) {
        db::Conexao c(db::Modo::AutoCommit);
        c.abrir(banco.parametros());
        c.executar(texto);
    }

    // A user saved through the users screen's logic, as the screen does it.
    QString criarUsuario(const QString& login, const QString& senha, int nivel) {
        const QString codigo = core::iniciarInclusao(conexao, econexao2);
        // The true and linhaNova mark a new row; an edit passes false and the row as it was read.
        core::gravarUsuario(conexao, {codigo, login, nivel, {}, {}, {}}, senha, true, core::linhaNova);
        return codigo;
    }
};

TEST_F(Acesso, VerificaLoginAceitaRecusaEInativo) {
    criarUsuario(QStringLiteral("maria"), QStringLiteral("1234"), 2);
    core::SessaoAcesso sessao(conn);
    // A wrong password, an unknown login and empty input all give the same Recusado, and none of
    // them leaves a user in the session.
    EXPECT_EQ(sessao.VerificaLogin(QStringLiteral("MARIA"), QStringLiteral("9999")), core::ResultadoLogin::Recusado);
    EXPECT_EQ(sessao.VerificaLogin(QStringLiteral("joao"), QStringLiteral("1234")), core::ResultadoLogin::Recusado);
    EXPECT_EQ(sessao.VerificaLogin(QString(), QString()), core::ResultadoLogin::Recusado);
    EXPECT_FALSE(sessao.usuario().has_value());

    ASSERT_EQ(sessao.VerificaLogin(QStringLiteral("maria"), QStringLiteral("1234")), core::ResultadoLogin::Aceito);
    ASSERT_TRUE(sessao.usuario().has_value());
    EXPECT_EQ(sessao.usuario()->nivel, 2);
    EXPECT_FALSE(sessao.usuario()->codigo.isEmpty());
    EXPECT_FALSE(sessao.pode(QStringLiteral("Action76")));  // a new login holds no action right

    // Logins are stored in capitals, which is why "maria" is looked up here as 'MARIA' and why
    // either spelling can log in.
    sql(QStringLiteral("update UCTabUsers set UCInative = 1 where UCLogin = 'MARIA'"));
    // The right password on an inactive user gives Inativo, a different answer from the Recusado
    // of a wrong one.
    EXPECT_EQ(core::conferirLogin(conn, QStringLiteral("maria"), QStringLiteral("1234")), core::ResultadoLogin::Inativo);
    sessao.encerrar();
    EXPECT_FALSE(sessao.usuario().has_value());
}

// The time of a refusal does not tell whether the login exists.
TEST_F(Acesso, LoginInexistenteCustaOMesmoQueSenhaErrada) {
    criarUsuario(QStringLiteral("maria"), QStringLiteral("1234"), 2);
    // the fastest of a few tries, so that a busy machine's pauses do not count
    auto tempo = [&](const QString& login) {
        auto melhor = std::chrono::steady_clock::duration::max();
        for (int i = 0; i < 3; ++i) {
            const auto inicio = std::chrono::steady_clock::now();
            EXPECT_EQ(core::conferirLogin(conn, login, QStringLiteral("errada")), core::ResultadoLogin::Recusado);
            melhor = std::min(melhor, std::chrono::steady_clock::now() - inicio);
        }
        return melhor;
    };
    const auto senhaErrada = tempo(QStringLiteral("maria"));
    const auto inexistente = tempo(QStringLiteral("ninguem"));
    // Neither time may reach twice the other. If a wrong password takes 40 ms, an unknown login
    // must take more than 20 ms and less than 80 ms. The work done for an unknown login therefore
    // has to follow any change in the cost of the hash.
    EXPECT_GT(inexistente * 2, senhaErrada);
    EXPECT_GT(senhaErrada * 2, inexistente);
}

// The password is stored in two places: c000003 holds a Cript value that mode D turns back into
// the text, and UCTabUsers holds a hash. A change of password has to update both.
TEST_F(Acesso, SenhasGuardadasNasDuasFormasSemTextoClaro) {
    const QString codigo = criarUsuario(QStringLiteral("ana"), QStringLiteral("4321"), 3);
    db::Consulta u(conn, QStringLiteral("select SENHA from c000003 where CODIGO = :C"));
    u.param(QStringLiteral("C"), codigo);
    ASSERT_TRUE(u.proxima());
    EXPECT_NE(u.texto(QStringLiteral("SENHA")), QStringLiteral("4321"));
    EXPECT_EQ(core::Cript(QStringLiteral("D"), u.texto(QStringLiteral("SENHA"))), QStringLiteral("4321"));
    db::Consulta h(conn, QStringLiteral("select UCPassword from UCTabUsers where UCLogin = 'ANA'"));
    ASSERT_TRUE(h.proxima());
    EXPECT_TRUE(core::ehHashSenha(h.texto(QStringLiteral("UCPASSWORD"))));
}

TEST_F(Acesso, AdminTemTodosOsDireitosENivelQuatro) {
    // No user is created beforehand, so the access tables are made before adminTemSenha queries
    // them.
    core::garantirTabelasAcesso(conexao);
    EXPECT_FALSE(core::adminTemSenha(conn));
    // Eleven characters, one more than the ten a password may have. The refusal must leave nothing
    // behind, so adminTemSenha stays false; "Segredo9" has eight and is taken.
    EXPECT_THROW(core::definirAdmin(conexao, econexao2, QStringLiteral("Segredo9012")), core::Erro);
    EXPECT_FALSE(core::adminTemSenha(conn));
    core::definirAdmin(conexao, econexao2, QStringLiteral("Segredo9"));
    EXPECT_TRUE(core::adminTemSenha(conn));
    core::SessaoAcesso sessao(conn);
    // passwords are compared in lower case, as the component did
    ASSERT_EQ(sessao.VerificaLogin(QStringLiteral("admin"), QStringLiteral("SEGREDO9")), core::ResultadoLogin::Aceito);
    EXPECT_TRUE(sessao.usuario()->privilegiado);
    // This is the same action that a newly created ordinary login is denied.
    EXPECT_TRUE(sessao.pode(QStringLiteral("Action76")));
    EXPECT_EQ(sessao.usuario()->nivel, 4);
    const auto direitos = core::direitosUsuario(conn, sessao.usuario()->codigo);
    ASSERT_EQ(direitos.size(), 51);
    for (const auto& d : direitos)
        EXPECT_EQ(d.acesso, QStringLiteral("SIM")) << d.funcao.toStdString();
}

TEST_F(Acesso, AutorizacaoPorNivelNaoTrocaOUsuarioDaSessao) {
    criarUsuario(QStringLiteral("chefe"), QStringLiteral("44"), 4);
    criarUsuario(QStringLiteral("caixa"), QStringLiteral("22"), 2);
    core::SessaoAcesso sessao(conn);
    ASSERT_EQ(sessao.VerificaLogin(QStringLiteral("caixa"), QStringLiteral("22")), core::ResultadoLogin::Aceito);
    // The level asked for is a minimum: 4 satisfies 3, while 2 does not even with the right
    // password. autorizar gets only the connection and never sees sessao, so the cashier stays
    // logged in.
    EXPECT_TRUE(core::autorizar(conn, QStringLiteral("chefe"), QStringLiteral("44"), 3));
    EXPECT_FALSE(core::autorizar(conn, QStringLiteral("caixa"), QStringLiteral("22"), 3));
    EXPECT_FALSE(core::autorizar(conn, QStringLiteral("chefe"), QStringLiteral("errada"), 3));
    EXPECT_EQ(sessao.usuario()->login, QStringLiteral("CAIXA"));
}

TEST_F(Acesso, AcessoPelaChaveDaFuncao) {
    // With no row for the user and function the answer is NAO, so a right has to be granted
    // explicitly.
    EXPECT_EQ(core::acesso(conn, QStringLiteral("000001"), QStringLiteral("01.02")), QStringLiteral("NAO"));
    sql(QStringLiteral("insert into c000067 values ('000001', '01.02 - CLIENTES', 'LIMITADO')"));
    sql(QStringLiteral("insert into c000067 values ('000001', '01.07 - FORMA DE PGTO.', 'SIM')"));
    // Same function under another user: were the user code ignored, this SIM could be returned in
    // place of LIMITADO. The lookup passes only the "01.02" in front of the description.
    sql(QStringLiteral("insert into c000067 values ('000002', '01.02 - CLIENTES', 'SIM')"));
    EXPECT_EQ(core::acesso(conn, QStringLiteral("000001"), QStringLiteral("01.02")), QStringLiteral("LIMITADO"));
    EXPECT_EQ(core::acesso(conn, QStringLiteral("000001"), QStringLiteral("01.07")), QStringLiteral("SIM"));
    EXPECT_EQ(core::acesso(conn, QStringLiteral("000001"), QStringLiteral("01.03")), QStringLiteral("NAO"));
}

TEST_F(Acesso, IncluirCriaCinquentaEUmaFuncoesNaoECancelarNaoDeixaNada) {
    EXPECT_EQ(core::funcoesSistema().size(), 51);
    const QString codigo = core::iniciarInclusao(conexao, econexao2);
    // Read through conexao because the new rows are not committed yet and other connections would
    // not see them.
    auto direitos = core::direitosUsuario(conexao, codigo);
    ASSERT_EQ(direitos.size(), 51);
    for (const auto& d : direitos)
        EXPECT_EQ(d.acesso, QStringLiteral("NAO"));
    // Cancelling undoes the work pending on conexao, so both the rights rows and the user are
    // gone. The number drawn is not given back: after 000007 comes 000008.
    core::cancelarEdicao(conexao);
    EXPECT_TRUE(core::direitosUsuario(conexao, codigo).isEmpty());
    EXPECT_FALSE(core::lerUsuario(conexao, codigo).has_value());
    // the drawn code stays spent
    const QString proximo = core::iniciarInclusao(conexao, econexao2);
    EXPECT_EQ(proximo.toInt(), codigo.toInt() + 1);
}

TEST_F(Acesso, AlterarAcrescentaSoAsFuncoesQueFaltam) {
    const QString codigo = criarUsuario(QStringLiteral("pedro"), QStringLiteral("1"), 4);
    // a new user's rows were created before the level was known: all "NAO"
    EXPECT_EQ(core::acesso(conn, codigo, QStringLiteral("01.01")), QStringLiteral("NAO"));
    // Removes the four functions of group 06, which completarFuncoes must put back.
    sql(QStringLiteral("delete from c000067 where FUNCAO starting with '06.'"));
    // A row whose text differs only in case still counts as present. Otherwise the call below
    // would add a fifth row and the total would go beyond 51.
    sql(QStringLiteral("update c000067 set FUNCAO = lower(FUNCAO) where FUNCAO starting with '01.02'"));
    // Added rows get their value from the level now stored, SIM for level 4, while rows already
    // there keep theirs, so 01.01 stays NAO.
    EXPECT_EQ(core::completarFuncoes(conexao, codigo), 4);
    // completarFuncoes leaves the commit to its caller, and conn sees the new rows only after it.
    conexao.confirmar();
    const auto direitos = core::direitosUsuario(conn, codigo);
    EXPECT_EQ(direitos.size(), 51);
    EXPECT_EQ(core::acesso(conn, codigo, QStringLiteral("06.04")), QStringLiteral("SIM"));
    EXPECT_EQ(core::acesso(conn, codigo, QStringLiteral("01.01")), QStringLiteral("NAO"));
}

TEST_F(Acesso, GravarRecusaDadosIncompletosENivelForaDaFaixa) {
    const QString codigo = core::iniciarInclusao(conexao, econexao2);
    // Each case breaks one rule: empty login, no level, empty password on a new user, level 5, a
    // login of 16 characters and a password of 11. All the other values are valid, so the message
    // can come only from the rule under test.
    const struct {
        core::Usuario u;
        QString senha;
        const char* texto;
    } casos[] = {
        {{codigo, QString(), 2, {}, {}, {}}, QStringLiteral("1"), "Dados incompletos!"},
        {{codigo, QStringLiteral("x"), std::nullopt, {}, {}, {}}, QStringLiteral("1"), "Dados incompletos!"},
        {{codigo, QStringLiteral("x"), 2, {}, {}, {}}, QString(), "Dados incompletos!"},
        {{codigo, QStringLiteral("x"), 5, {}, {}, {}}, QStringLiteral("1"), "Favor Verificar o Nível Digitado (1,2,3,4)!"},
        // what the login window cannot take is never stored
        {{codigo, QStringLiteral("dezesseis_letras"), 2, {}, {}, {}}, QStringLiteral("1"),
         "O nome do usuário pode ter no máximo 15 caracteres."},
        {{codigo, QStringLiteral("x"), 2, {}, {}, {}}, QStringLiteral("12345678901"),
         "A senha pode ter no máximo 10 caracteres."},
    };
    for (const auto& c : casos) {
        try {
            core::gravarUsuario(conexao, c.u, c.senha, true, core::linhaNova);
            // Reached only when gravarUsuario accepts the data, which would otherwise let the case
            // pass without comparing a message.
            ADD_FAILURE() << c.texto;
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(c.texto));
        }
    }
    // Takes the level as typed text, so letters have to be refused as well as numbers outside 1 to
    // 4.
    EXPECT_TRUE(core::nivelValido(QStringLiteral("4")));
    EXPECT_FALSE(core::nivelValido(QStringLiteral("0")));
    EXPECT_FALSE(core::nivelValido(QStringLiteral("a")));
}

TEST_F(Acesso, SenhaVaziaNaAlteracaoMantemAGuardada) {
    const QString codigo = criarUsuario(QStringLiteral("lia"), QStringLiteral("77"), 1);
    const core::Usuario lido = *core::lerUsuario(conexao, codigo);
    // On an edit an empty password means keep the stored one, whereas on a new user it is refused
    // as incomplete data. The level and cod_caixa change in the same call, which shows that the
    // rest of the row is still written.
    core::gravarUsuario(conexao, {codigo, QStringLiteral("lia"), 3, {}, {}, QStringLiteral("000001")}, QString(), false,
                        &lido);
    EXPECT_EQ(core::conferirLogin(conn, QStringLiteral("lia"), QStringLiteral("77")), core::ResultadoLogin::Aceito);
    EXPECT_EQ(core::lerUsuario(conn, codigo)->nivel, 3);
    EXPECT_EQ(core::lerUsuario(conn, codigo)->cod_caixa, QStringLiteral("000001"));
}

TEST_F(Acesso, ExcluirLevaDireitosELoginESimTodosConfirma) {
    const QString codigo = criarUsuario(QStringLiteral("rui"), QStringLiteral("5"), 2);
    // Both simParaTodos and excluirUsuario commit by themselves: their effect is read through conn
    // with no confirmar in between.
    core::simParaTodos(conexao, codigo);
    EXPECT_EQ(core::acesso(conn, codigo, QStringLiteral("04.07")), QStringLiteral("SIM"));
    core::excluirUsuario(conexao, codigo);
    EXPECT_FALSE(core::lerUsuario(conn, codigo).has_value());
    EXPECT_TRUE(core::direitosUsuario(conn, codigo).isEmpty());
    EXPECT_EQ(core::conferirLogin(conn, QStringLiteral("rui"), QStringLiteral("5")), core::ResultadoLogin::Recusado);
}

TEST_F(Acesso, CaixaPelasRegrasDoLogin) {
    // Desk 5 starts with a Cript password, the older form, and desk 6 has a row but no password.
    sql(QStringLiteral("insert into c000045 (CODIGO, SENHA, SITUACAO) values ('000005', '%1', 1)")
            .arg(core::Cript(QStringLiteral("C"), QStringLiteral("123"))));
    sql(QStringLiteral("insert into c000045 (CODIGO, SITUACAO) values ('000006', 1)"));
    using R = core::ResultadoCaixa;
    EXPECT_EQ(core::codigoCaixaDigitado(QStringLiteral("5")), QStringLiteral("000005"));
    // The general desk, 000099, is not open yet, so even the right password is turned away. The
    // next statement opens it with SITUACAO 1.
    EXPECT_EQ(core::verificarCaixa(conn, QStringLiteral("5"), QStringLiteral("123")), R::CaixaGeralFechado);
    sql(QStringLiteral("update c000045 set SITUACAO = 1 where CODIGO = '000099'"));
    // "5" is padded to 000005 before the lookup. Zero in either spelling counts as not registered,
    // as does desk 7, which has no row, while desk 6 exists and so gets SemSenha.
    const struct {
        const char* codigo;
        const char* senha;
        R esperado;
    } casos[] = {{"5", "123", R::Aceito},          {"000005", "12", R::SenhaInvalida}, {"0", "", R::NaoCadastrado},
                 {"000000", "", R::NaoCadastrado}, {"7", "123", R::NaoCadastrado},      {"6", "", R::SemSenha}};
    for (const auto& c : casos)
        EXPECT_EQ(core::verificarCaixa(conn, QString::fromLatin1(c.codigo), QString::fromLatin1(c.senha)), c.esperado)
            << c.codigo << "/" << c.senha;
    // a desk already moved to the salted hash is checked by the same function
    EXPECT_TRUE(core::conferirSenhaCaixa(core::gerarHashSenha(QStringLiteral("9"), 1000), QStringLiteral("9")));
    // the Cript value accepted above was replaced by its hash, which still admits the same password
    db::Consulta q(conn, QStringLiteral("select SENHA from c000045 where CODIGO = '000005'"));
    ASSERT_TRUE(q.proxima());
    EXPECT_TRUE(core::ehHashSenha(q.texto(QStringLiteral("SENHA"))));
    // The same password now has to pass through the hash check, since the stored value has been
    // replaced.
    EXPECT_EQ(core::verificarCaixa(conn, QStringLiteral("5"), QStringLiteral("123")), R::Aceito);
}

// The general desk is identified in any state (it must be opened for a new date
// or reopened); individual desks only while it is open, and the code alone is
// checked before any password.
TEST_F(Acesso, CaixaGeralPassaEmQualquerSituacao) {
    sql(QStringLiteral("update c000045 set SENHA = '%1' where CODIGO = '000099'")
            .arg(core::gerarHashSenha(QStringLiteral("g1"), 1000)));
    // Desk 3 has no password and its own SITUACAO is 3, yet its code is accepted while the general
    // desk is open: checking the code looks at neither.
    sql(QStringLiteral("insert into c000045 (CODIGO, SITUACAO) values ('000003', 3)"));
    using R = core::ResultadoCaixa;
    for (int situacao : {1, 2, 3}) {
        sql(QStringLiteral("update c000045 set SITUACAO = %1 where CODIGO = '000099'").arg(situacao));
        EXPECT_EQ(core::verificarCodigoCaixa(conn, QStringLiteral("99")), R::Aceito) << situacao;
        EXPECT_EQ(core::verificarCaixa(conn, QStringLiteral("99"), QStringLiteral("g1")), R::Aceito) << situacao;
        // Desk 3 is accepted in the first round, with the general desk at 1, and gets
        // CaixaGeralFechado at 2 and 3. Desk 99 passes in all three rounds.
        EXPECT_EQ(core::verificarCodigoCaixa(conn, QStringLiteral("3")),
                  situacao == 1 ? R::Aceito : R::CaixaGeralFechado)
            << situacao;
    }
    // The loop leaves the general desk at 3, yet an unknown desk is reported as not registered, so
    // existence is tested before the state of the general desk.
    EXPECT_EQ(core::verificarCodigoCaixa(conn, QStringLiteral("8")), R::NaoCadastrado);
}

}  // namespace
