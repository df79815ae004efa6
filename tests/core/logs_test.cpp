/*
 * Checks the three logs: a text file in the application folder, the audit table and the user log
 * table. The text tests point the application folder at a temporary one before writing, then read
 * the file back line by line. The database tests use three connections of different modes, because
 * what matters is which transaction a log row belongs to. A row is therefore written through one
 * connection and read through another.
 */
#include "core/erro.h"
#include "core/logs.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Matches the shape of the stamp, [dd/mm/yyyy hh:mm:ss] and the separator, without checking the
// values.
const QString kData = QStringLiteral("\\[\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\] : ");

class TextoLog : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QString arquivo;
    void SetUp() override {
        platform::definirDiretorioAplicacao(pasta.path());
        arquivo = pasta.filePath(QStringLiteral("logMANAGER.txt"));
    }
    // Opens the file without text translation, so a carriage return would stay at the end of a
    // line; the empty piece after the last line feed is dropped. EXPECT is used because ASSERT
    // cannot return from a function with a result.
    QStringList linhas() {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Replaces the file with n stamped lines ending in carriage return and line feed.
    void preencher(int n) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < n; ++i)
            f.write(QStringLiteral("[01/01/2024 10:00:00] : linha %1\r\n").arg(i).toUtf8());
    }
};

TEST_F(TextoLog, ArquivoNovoTemUmaLinhaNoFormato) {
    core::Logtxt(QStringLiteral("FEMAIL - Mensagem enviada com sucesso!"));
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(QRegularExpression(QLatin1Char('^') + kData + QStringLiteral("FEMAIL - Mensagem enviada com sucesso!$"))
                    .match(l[0])
                    .hasMatch())
        << l[0].toStdString();
    EXPECT_TRUE(l[0].startsWith(QLatin1Char('[') + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
}

TEST_F(TextoLog, EsvaziaAoChegarEmTresMilLinhas) {
    // One line short of the limit: the next entry brings the file to 3000 and nothing is lost.
    preencher(2999);
    core::Logtxt(QStringLiteral("a tricentésima"));
    QStringList l = linhas();
    ASSERT_EQ(l.size(), 3000);
    // The line was written with a carriage return and is expected without it, so the call has to
    // renew the endings of the lines already there.
    EXPECT_EQ(l[0], QStringLiteral("[01/01/2024 10:00:00] : linha 0"));
    EXPECT_TRUE(l[2999].endsWith(QStringLiteral("] : a tricentésima")));

    // This call finds 3000 lines, empties the file and writes a notice before its own message,
    // which makes 2.
    core::Logtxt(QStringLiteral("depois do limite"));
    l = linhas();
    ASSERT_EQ(l.size(), 2);
    EXPECT_TRUE(QRegularExpression(QLatin1Char('^') + kData + QStringLiteral("Limite de Linhas Atingido! Limpando log\\.\\.\\.$"))
                    .match(l[0])
                    .hasMatch())
        << l[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QLatin1Char('^') + kData + QStringLiteral("depois do limite$")).match(l[1]).hasMatch());
}

TEST_F(TextoLog, ArquivoInacessivelChegaAoChamador) {
    // The first path is a folder and the second lies in a folder that does not exist; both must
    // reach the caller as an error.
    EXPECT_THROW(core::gravarLogTexto(pasta.path(), QStringLiteral("x")), core::Erro);
    EXPECT_THROW(core::gravarLogTexto(pasta.filePath(QStringLiteral("nao/existe/log.txt")), QStringLiteral("x")),
                 core::Erro);
}

class LogsNoBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Carries the business posting and commits or rolls back on request; the other two connections
    // write the logs.
    db::Conexao principal{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    void SetUp() override {
        principal.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
    }
};

TEST_F(LogsNoBanco, AuditoriaCortaOsCamposEFicaMesmoComAPostagemDesfeita) {
    // Left uncommitted on purpose: the audit row is written while this posting is open, then the
    // posting is undone and the row must remain.
    db::Consulta postagem(principal, QStringLiteral("update c000000 set TABELA = 'POSTANDO' where CODIGO = '000004'"));
    postagem.executar();
    core::log(econexao2, QStringLiteral("000002"), QStringLiteral("C.RECEBER"), QStringLiteral("000123/01/99"),
              QStringLiteral("EXCLUIU TUDO"), QString(100, QLatin1Char('h')));
    principal.desfazer();

    // A connection opened afterwards shows that the row was committed, not just visible to its
    // writer.
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    db::Consulta q(outra, QStringLiteral("select DATA, HORA, CODUSUARIO, TABELA, CODREGISTRO, FUNCAO, HISTORICO "
                                         "from c000101"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.data(QStringLiteral("DATA")), QDate::currentDate());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(q.texto(QStringLiteral("HORA"))).hasMatch());
    EXPECT_EQ(q.texto(QStringLiteral("CODUSUARIO")), QStringLiteral("000002"));
    EXPECT_EQ(q.texto(QStringLiteral("TABELA")), QStringLiteral("C.RECEBER"));
    // Texts wider than their column are cut, not refused: "000123/01/99" has 12 characters and
    // keeps 10, the function also keeps 10, and the history keeps 80 of 100.
    EXPECT_EQ(q.texto(QStringLiteral("CODREGISTRO")), QStringLiteral("000123/01/"));
    EXPECT_EQ(q.texto(QStringLiteral("FUNCAO")), QStringLiteral("EXCLUIU TU"));
    EXPECT_EQ(q.texto(QStringLiteral("HISTORICO")), QString(80, QLatin1Char('h')));
    EXPECT_FALSE(q.proxima());
}

TEST_F(LogsNoBanco, LogDoUsuarioGravadoNaHora) {
    core::logUC(conn, 7, QStringLiteral("Incluiu Produto - PARAFUSO"), 1);
    // Read from another connection without any commit here, so logUC has to have committed.
    db::Consulta q(econexao2, QStringLiteral("select UCIdUser, UCMsg, UCNivel, UCData, UCApplicationId from UCLog"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("UCIDUSER")), 7);
    EXPECT_EQ(q.texto(QStringLiteral("UCMSG")), QStringLiteral("Incluiu Produto - PARAFUSO"));
    EXPECT_EQ(q.inteiro(QStringLiteral("UCNIVEL")), 1);
    EXPECT_LT(q.dataHora(QStringLiteral("UCDATA")).secsTo(QDateTime::currentDateTime()), 60);
    EXPECT_EQ(q.texto(QStringLiteral("UCAPPLICATIONID")), QStringLiteral("Palvex"));
}

TEST_F(LogsNoBanco, FalhaDoLogDoUsuarioViraUmaLinhaNivelTres) {
    // 300 characters go over the 250 allowed. Instead of throwing, logUC records the failure as a
    // level 3 row in place of the level 0 message.
    core::logUC(conn, 7, QString(300, QLatin1Char('x')), 0);  // too long for the column
    db::Consulta q(econexao2, QStringLiteral("select UCMsg, UCNivel from UCLog"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("UCNIVEL")), 3);
    // the refusal names the field and its width, before the statement runs
    EXPECT_TRUE(q.texto(QStringLiteral("UCMSG")).contains(QStringLiteral("MSG aceita no máximo 250")))
        << q.texto(QStringLiteral("UCMSG")).toStdString();
    EXPECT_FALSE(q.proxima());

    // With the connection closed not even the failure row can be written, so this error does reach
    // the caller.
    db::Conexao fechada{db::Modo::Espera};
    EXPECT_THROW(core::logUC(fechada, 7, QStringLiteral("Excluiu Setor - A"), 3), db::Erro);
}

}  // namespace
