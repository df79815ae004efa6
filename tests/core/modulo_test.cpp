/*
 * Starts the program's main module from a com.ini written by each test and checks the connections,
 * the loaded settings and the way a failed start ends. SetUp must first point the application
 * folder and drive C: at test folders, since the ini file and the database paths in it are
 * resolved through them. Two scratch databases stand for the main one and the report one. Dialogs
 * are recorded in call order instead of being answered by a user, and a failed start is expected
 * to record one message and throw core::FimDoPrograma.
 */
#include "core/modulo.h"
#include "core/segredo.h"
#include "db/banco.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/servidor_firebird.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CriacaoModulo : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::BancoTeste relatorio;
    QTemporaryDir pasta;
    teste::RoteiroInstalado dialogos;

    void SetUp() override {
        platform::definirDiretorioAplicacao(pasta.path());
        platform::definirRaizC(teste::pastaDados());
        core::definirArquivoChaveInstalacao({});
        // QFile does not create missing folders, so ini must exist before escreverComIni opens the
        // file.
        QDir(pasta.path()).mkpath(QStringLiteral("ini"));
    }

    // WriteOnly truncates, so each call replaces the whole com.ini. The file is closed when f
    // leaves scope, which flushes the text before the module reads it. ASSERT_TRUE needs a void
    // function and returns from this helper alone, not from the calling test.
    void escreverComIni(const QString& texto) {
        QFile f(pasta.filePath(QStringLiteral("ini/com.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }

    // com.ini values are read up to 50 characters: the files are named in
    // their Windows form, with drive C: standing for the run's data folder
    QString comoWindows(const QString& arquivo) const {
        // A file at x/base.fdb under the data folder becomes C:\x\base.fdb, which the root set in
        // SetUp maps back to the same file.
        return QStringLiteral("C:\\") + QDir(teste::pastaDados()).relativeFilePath(arquivo).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }

    QString comIniLocal() const {
        // 999-001 names the main database and loc-001 the report one. There is no 999-002 line,
        // and so no client caption is set.
        return QStringLiteral("999-001 %1\r\nloc-001 %2\r\n").arg(comoWindows(banco.arquivo()), comoWindows(relatorio.arquivo()));
    }

    // Uses its own auto-commit connection, limited to this call, so that the change is already
    // stored when the module loads its values.
    void executar(const QString& sql) {
        db::Conexao c(db::Modo::AutoCommit);
        c.abrir(banco.parametros());
        c.executar(sql);
    }
};

TEST_F(CriacaoModulo, AbreAsQuatroConexoesECarregaOsValores) {
    // Quantity and value get different numbers of decimals, 0 and 7, so a mask built from the
    // wrong column would show.
    executar(QStringLiteral("update C000001 set CASAS_DECIMAIS_QTDE = 0, CASAS_DECIMAIS_VALOR = 7, "
                            "ESTOQUE_NEGATIVO = 1, RAMO_ATIVIDADE = 2, IMPRIME_DUPLICATA = 1, IMPRIMI_ORCAMENTO_AUTO = 1, "
                            "VENDA_PORTA_IMPRESSORA = 'LPT1'"));
    executar(QStringLiteral("update C999999 set NOME = 'Loja São João', ENDERECO = 'Rua A, 10', BAIRRO = 'Centro', "
                            "CIDADE = 'Maceió', UF = 'AL'"));
    escreverComIni(comIniLocal());
    auto m = core::criarModulo();
    EXPECT_TRUE(m->Conexao.aberta());
    EXPECT_TRUE(m->econexao2.aberta());
    EXPECT_TRUE(m->ConexaoLocal.aberta());
    EXPECT_TRUE(m->conn.aberta());
    // The secondary connections take the main database's file; only ConexaoLocal goes to the
    // report database.
    EXPECT_EQ(m->econexao2.parametros().arquivo, banco.arquivo());
    EXPECT_EQ(m->conn.parametros().nomeBanco(), banco.arquivo());
    EXPECT_EQ(m->ConexaoLocal.parametros().arquivo, relatorio.arquivo());
    EXPECT_FALSE(m->legendaPrincipal.has_value());

    EXPECT_EQ(m->vmascara_qtde, QStringLiteral("###,###,##0"));
    EXPECT_EQ(m->vcasas_qtde, 0);
    EXPECT_EQ(m->vmascara_valor, QStringLiteral("###,###,##0.0000000"));
    EXPECT_EQ(m->vcasas_valor, 7);
    // The exponent is the number of decimals negated: 7 gives -7.
    EXPECT_EQ(m->vexpoente_valor, -7);
    EXPECT_TRUE(m->vestoque_negativo);
    EXPECT_EQ(m->vramo_atividade, 2);
    // This flag is kept as text, while the next one, also stored as 1, is kept as a number.
    EXPECT_EQ(m->vimprime_duplicata, QStringLiteral("1"));
    EXPECT_EQ(m->imprimir_orcamento_auto, 1);
    EXPECT_EQ(m->vporta_impressora, QStringLiteral("LPT1"));
    EXPECT_EQ(m->vemp_nome, QStringLiteral("Loja São João"));
    // Street and district are joined by " - ", and below, city and state by a slash.
    EXPECT_EQ(m->vemp_endereco, QStringLiteral("Rua A, 10 - Centro"));
    EXPECT_EQ(m->vemp_cidade, QStringLiteral("Maceió/AL"));
    EXPECT_FALSE(m->EMSincronizacaoMani);
    EXPECT_TRUE(dialogos->chamadas.empty());
}

// Each setting has its own list of accepted decimals: 0 is valid for quantity in the test above
// but not for value here, and 1 is not valid for quantity. A refused number leaves the mask empty
// and the decimals at 0.
TEST_F(CriacaoModulo, CasasForaDaListaDeixamMascaraVazia) {
    executar(QStringLiteral("update C000001 set CASAS_DECIMAIS_QTDE = 1, CASAS_DECIMAIS_VALOR = 0"));
    escreverComIni(comIniLocal());
    auto m = core::criarModulo();
    EXPECT_EQ(m->vmascara_qtde, QString());
    EXPECT_EQ(m->vcasas_qtde, 0);
    EXPECT_EQ(m->vmascara_valor, QString());
    EXPECT_EQ(m->vcasas_valor, 0);
}

TEST_F(CriacaoModulo, LinhaDeServidorDefineALegenda) {
    escreverComIni(comIniLocal() + QStringLiteral("999-002 \r\n"));
    auto m = core::criarModulo();
    // an empty host opens the file here, yet the line gives the client caption
    EXPECT_EQ(m->legendaPrincipal, QStringLiteral("SISTEMA VARLENTO  | CLIENTE                 [ SERVIDOR:  ]"));
}

TEST_F(CriacaoModulo, RecomunicarSegueAPrincipalMenosORelatorio) {
    escreverComIni(comIniLocal());
    auto m = core::criarModulo();
    teste::BancoTeste outro;
    // com.ini still names the first database, so the checks below pass only if Recomunicar copies
    // the parameters from the open main connection instead of reading the file again.
    m->Conexao.abrir(outro.parametros());
    core::Recomunicar(*m);
    EXPECT_EQ(m->econexao2.parametros().arquivo, outro.arquivo());
    EXPECT_EQ(m->conn.parametros().arquivo, outro.arquivo());
    EXPECT_EQ(m->ConexaoLocal.parametros().arquivo, relatorio.arquivo());
}

TEST_F(CriacaoModulo, BancoInacessivelMostraAMensagemEEncerra) {
    // Drive C: maps to the run's data folder, so this path points to a file missing there and the
    // main connection is the one that fails.
    escreverComIni(QStringLiteral("999-001 C:\\nao_existe\\base.fdb\r\n"));
    EXPECT_THROW(core::criarModulo(), core::FimDoPrograma);
    // ASSERT rather than EXPECT, because the lines below index the first call and must not run on
    // an empty list.
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("Mensagem"));
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Varlento"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Não foi possível conectar no banco de dados."));
}

// The program shows its login window once the main database is open and
// checked; the report database attaches behind it, and one that cannot be
// opened ends the program at the login with the engine's text, as a failed
// start does.
TEST_F(CriacaoModulo, RelatorioInacessivelEncerraNoLoginComAMensagem) {
    escreverComIni(QStringLiteral("999-001 %1\r\nloc-001 C:\\nao_existe\\relatorio.fdb\r\n")
                       .arg(comoWindows(banco.arquivo())));
    // Opening in steps: iniciarModulo, then criarModulo with its result, then concluirAbertura.
    // The bad report path stays silent through the first two and surfaces only in the last, after
    // the main connection is already usable.
    auto preparo = core::iniciarModulo();
    std::unique_ptr<core::Tfrmmodulo> m = core::criarModulo(preparo);
    EXPECT_TRUE(m->Conexao.aberta());
    EXPECT_TRUE(dialogos->chamadas.empty());
    EXPECT_THROW(m->concluirAbertura(), core::FimDoPrograma);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("Mensagem"));
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Varlento"));
    // Only checked for being non-empty, since the text comes from the database engine and is not
    // fixed like the main database's message.
    EXPECT_FALSE(dialogos->chamadas[0].texto.isEmpty());
    // The failed completion must also close the connections that had opened well.
    EXPECT_FALSE(m->Conexao.aberta());
    EXPECT_FALSE(m->econexao2.aberta());

    // in one step the same failure is told the same way
    EXPECT_THROW(core::criarModulo(), core::FimDoPrograma);
    // Recorded dialogs add up within a test, so the second failure is entry 1 and can be compared
    // with entry 0.
    ASSERT_EQ(dialogos->chamadas.size(), 2u);
    EXPECT_EQ(dialogos->chamadas[1].texto, dialogos->chamadas[0].texto);
}

TEST_F(CriacaoModulo, ComIniAusenteOuInvalidoNomeiaArquivoEChave) {
    // Nothing has written com.ini yet; SetUp only made its folder.
    EXPECT_THROW(core::criarModulo(), core::FimDoPrograma);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_TRUE(dialogos->chamadas[0].texto.contains(QStringLiteral("com.ini")));

    // The other lines are valid, so the refusal can come only from the value X, and the message
    // must name its key.
    escreverComIni(comIniLocal() + QStringLiteral("aju-usu X\r\n"));
    EXPECT_THROW(core::criarModulo(), core::FimDoPrograma);
    ASSERT_EQ(dialogos->chamadas.size(), 2u);
    EXPECT_TRUE(dialogos->chamadas[1].texto.contains(QStringLiteral("aju-usu")));
}

TEST_F(CriacaoModulo, PeloServidorFirebird) {
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    // the server opens the files itself (nothing here holds them embedded);
    // it is given the paths as it knows them, short enough for com.ini
    teste::BancoTeste principal(QDir::tempPath());
    teste::BancoTeste relatorioServidor(QDir::tempPath());
    // Each database has its own host line, 999-002 and loc-002, while user and password are
    // shared. The password is written as core::proteger returns it, so the module has to turn it
    // back before logging in.
    escreverComIni(QStringLiteral("999-001 %1\r\n999-002 127.0.0.1\r\nloc-001 %2\r\nloc-002 127.0.0.1\r\nusuario SYSDBA\r\nsenha %3\r\n")
                       .arg(principal.arquivo(), relatorioServidor.arquivo(), core::proteger(teste::senhaServidor())));
    auto m = core::criarModulo();
    // With a host, nomeBanco() is host, colon and path; in the local test above it is the bare
    // path.
    EXPECT_EQ(m->Conexao.parametros().nomeBanco(), QStringLiteral("127.0.0.1:") + principal.arquivo());
    EXPECT_EQ(m->conn.parametros().nomeBanco(), QStringLiteral("127.0.0.1:") + principal.arquivo());
    EXPECT_EQ(m->legendaPrincipal,
              QStringLiteral("SISTEMA VARLENTO  | CLIENTE                 [ SERVIDOR: 127.0.0.1 ]"));
    // Reading a row shows that the second connection really serves queries, beyond having the
    // right parameters.
    db::Consulta q(m->econexao2, QStringLiteral("select CODIGO from C000004"));
    EXPECT_TRUE(q.proxima());
}

}  // namespace
