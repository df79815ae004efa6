/*
 * Drives three update windows end to end: the FTP program update, the database update and the file
 * copy. Each runs against temporary folders, with a scripted dialog recorder standing where
 * message boxes would appear, so results are read from files on disk, widget state and the
 * recorded calls. The FTP tests publish signed files to a local server, click the check button and
 * wait for the finishing signal. The database tests only show the window and poll its visibility,
 * and the copy test needs no waiting. Application folder and C root are set through platform
 * functions, so each fixture points them at its own folder before a window is built.
 */
#include "core/logs.h"
#include "core/ui/frmatualiza_banco.h"
#include "core/ui/frmcopia_arquivo.h"
#include "core/ui/frmupdater.h"
#include "db/conexao.h"
#include "platform/caminhos.h"
#include "support/assinatura_teste.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/servidor_ftp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using teste::gravarArquivo;
using teste::lerArquivo;

// Polls in 10 ms steps that keep the event loop running, so timers and queued signals of the
// window still arrive. The condition is evaluated again after the loop, even when it already held,
// so it must have no side effects and must stay true once reached.
bool esperar(const std::function<bool()>& condicao, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!condicao() && t.elapsed() < ms)
        QTest::qWait(10);
    return condicao();
}

// Append mode opens the file for writing without truncating it; the time can only be set on an
// open file.
void datar(const QString& arquivo, const QDateTime& quando) {
    QFile f(arquivo);
    if (f.open(QIODevice::Append))
        f.setFileTime(quando, QFileDevice::FileModificationTime);
}

// Members are destroyed in reverse order, so the server goes before the key, the dialog recorder
// and the folders it serves from.
class TelaAtualizacao : public ::testing::Test {
protected:
    QTemporaryDir servidor, local;
    teste::RoteiroInstalado dialogos;
    std::unique_ptr<teste::ChaveAssinatura> chave;
    std::unique_ptr<teste::ServidorFtp> ftp;

    // The key path given here is the one preparar hands to the window as its public key, so the
    // two must change together.
    void SetUp() override {
        platform::definirDiretorioAplicacao(local.path());
        chave = std::make_unique<teste::ChaveAssinatura>(local.filePath(QStringLiteral("ini/atualizacao.pem")));
        QDir(servidor.path()).mkpath(QStringLiteral("Downloads/atualizacao/Ferramentas"));
        ftp = std::make_unique<teste::ServidorFtp>(servidor.path(), QStringLiteral("ombrisa"), QStringLiteral("senha"));
        ASSERT_TRUE(ftp->ativo()) << ftp->erro().toStdString();
    }

    void publicar(const QString& relativo, const QByteArray& dados) {
        const QString arquivo = servidor.filePath(QStringLiteral("Downloads/atualizacao/") + relativo);
        chave->gravarAssinado(arquivo, dados);
        // Dating comes last because writing the file would set its modification time to now.
        datar(arquivo, QDateTime(QDate(2025, 1, 2), QTime(3, 4)));
    }

    // Port 0 means the fixture's own server; another value replaces it, which is how a test aims
    // the window at a port where nothing listens.
    void preparar(core::TFrmUpdater& w, int porta = 0) {
        w.pastaPrograma = local.path();
        w.arquivoPrograma = QStringLiteral("varlento");
        w.chavePublica = local.filePath(QStringLiteral("ini/atualizacao.pem"));
        w.config.ftp = QStringLiteral("127.0.0.1");
        w.config.port = QString::number(porta ? porta : ftp->porta());
        w.config.usuario = QStringLiteral("ombrisa");
        w.config.senha = QStringLiteral("senha");
        w.config.passivo = QStringLiteral("S");
        w.config.proxyTipo = QStringLiteral("fpcmNone");
    }
};

TEST_F(TelaAtualizacao, AtualizaComAJanelaPresaEOBancoNoFioPrincipal) {
    publicar(QStringLiteral("Ferramentas/ferramenta.txt"), "nova");
    QTemporaryDir pastaZip;
    gravarArquivo(pastaZip.filePath(QStringLiteral("basenovo.fdb")), "banco");
    QProcess zip;
    // Running the archiver inside the folder stores the entry as plain basenovo.fdb, with no
    // directories in front. The content is not a real database, which is enough because
    // atualizarBanco is replaced below.
    zip.setWorkingDirectory(pastaZip.path());
    zip.start(QStringLiteral("7zz"), {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-bso0"), QStringLiteral("b.zip"),
                                     QStringLiteral("basenovo.fdb")});
    ASSERT_TRUE(zip.waitForFinished(20000));
    publicar(QStringLiteral("varlento/BD/Update/BANCONOVO.zip"), lerArquivo(pastaZip.filePath(QStringLiteral("b.zip"))));

    core::TFrmUpdater w;
    preparar(w);
    int reinicios = 0;
    w.reiniciarPrograma = [&] { ++reinicios; };
    bool noFioPrincipal = false, janelaPresa = false;
    // Stands in for the database step and samples the window from inside the pass. The flags are
    // only checked after the signal, when the pass is over and the window would answer
    // differently.
    w.atualizarBanco = [&] {
        noFioPrincipal = QThread::currentThread() == qApp->thread();
        // the pass is still running: the window cannot be closed and holds the input
        janelaPresa = w.executando() && !w.close() && !w.imgFechar->isVisible()
                      && QApplication::activeModalWidget() == &w;
        return true;
    };
    w.show();
    EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Atualização Ombrisa"));
    QSignalSpy terminou(&w, &core::TFrmUpdater::terminou);
    QTest::mouseClick(w.btnVerificar, Qt::LeftButton);
    EXPECT_FALSE(w.imgFechar->isVisible());
    // wait() counts only emissions that arrive during the call, so this also requires the click to
    // return before the pass ends.
    ASSERT_TRUE(terminou.wait(20000));
    EXPECT_TRUE(noFioPrincipal);
    EXPECT_TRUE(janelaPresa);
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("Ferramentas/ferramenta.txt"))), "nova");
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("informacao"));
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Ombrisa"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Sistema atualizado com sucesso!"));
    // Only a tool file and the database archive were published, no new program, so no restart is
    // requested.
    EXPECT_EQ(reinicios, 0);
    EXPECT_TRUE(w.imgFechar->isVisible());
    QTest::mouseClick(w.imgFechar, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(TelaAtualizacao, ServidorInacessivelOuSenhaIlegivel) {
    {
        core::TFrmUpdater w;
        preparar(w, teste::portaLivre());
        w.show();
        QSignalSpy terminou(&w, &core::TFrmUpdater::terminou);
        QTest::mouseClick(w.btnVerificar, Qt::LeftButton);
        ASSERT_TRUE(terminou.wait(20000));
        ASSERT_EQ(dialogos->chamadas.size(), 1u);
        EXPECT_TRUE(dialogos->chamadas[0].texto.startsWith(
            QStringLiteral("Erro ao acessar o servidor de atualização: \nMensagem de Erro: ")));
        EXPECT_TRUE(w.imgFechar->isVisible());
        EXPECT_FALSE(QDir(local.filePath(QStringLiteral("Ferramentas"))).exists());
    }
    // Emptied so that the count of one below belongs to the second window alone.
    dialogos->chamadas.clear();
    core::TFrmUpdater w;
    preparar(w);
    w.config.senhaIlegivel = true;
    w.show();
    QTest::mouseClick(w.btnVerificar, Qt::LeftButton);
    EXPECT_FALSE(w.executando());  // no connection was tried
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_TRUE(dialogos->chamadas[0].texto.contains(QStringLiteral("não pôde ser lida")));
    EXPECT_TRUE(w.imgFechar->isVisible());
}

// Two separate databases: vivo is copied to where the installation keeps its live file, referencia
// to where the update looks for the new structure. The windows work on the copies, not on the
// originals.
class TelaAtualizaBanco : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    teste::RoteiroInstalado dialogos;
    teste::BancoTeste vivo, referencia;

    QString arquivoVivo() const { return pasta.filePath(QStringLiteral("C/Ombrisa/Server/BD/base.fdb")); }
    // where the program update unpacks BANCONOVO.zip
    QString arquivoReferencia() const { return pasta.filePath(QStringLiteral("BD/Update/basenovo.fdb")); }

    void SetUp() override {
        platform::definirDiretorioAplicacao(pasta.path());
        platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
        QDir().mkpath(pasta.filePath(QStringLiteral("C/Ombrisa/Server/BD")));
        QDir().mkpath(pasta.filePath(QStringLiteral("BD/Update")));
        ASSERT_TRUE(QFile::copy(vivo.arquivo(), arquivoVivo()));
        {
            // The block closes the connection before the file is copied, and AutoCommit has the
            // new table committed by then without an explicit confirm.
            db::Conexao c(db::Modo::AutoCommit);
            c.abrir(referencia.parametros());
            c.executar(QStringLiteral("CREATE TABLE NOVA_DA_REFERENCIA (ID INTEGER)"));
        }
        ASSERT_TRUE(QFile::copy(referencia.arquivo(), arquivoReferencia()));
    }
    // The root outlives the fixture, so it is reset rather than left pointing at a deleted folder.
    void TearDown() override { platform::definirRaizC({}); }

    // Same credentials as vivo, but aimed at the copy the window changed; the original never
    // receives the table.
    db::Parametros parametrosVivo() const {
        db::Parametros p = vivo.parametros();
        p.arquivo = arquivoVivo();
        return p;
    }
};

TEST_F(TelaAtualizaBanco, AtualizaEFechaSozinha) {
    core::TfrmAtualizaBanco w;
    w.Tipo = QStringLiteral("SERVER");
    w.esperaMs = 0;
    w.usuario = vivo.parametros().usuario;
    w.senha = vivo.parametros().senha;
    EXPECT_EQ(w.Panel1->text(), QStringLiteral("Banco de dados"));
    w.show();
    // Nothing is clicked: showing the window starts the update, and hiding itself is the sign of
    // success.
    ASSERT_TRUE(esperar([&] { return !w.isVisible(); }));
    EXPECT_TRUE(w.concluida());
    EXPECT_EQ(w.Panel1->text(), QStringLiteral("Atualizando banco... 100%"));
    db::Conexao c;
    c.abrir(parametrosVivo());
    // Counts the table in Firebird's own catalogue; 1 means the structure travelled from the
    // reference to the live copy.
    db::Consulta q(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NOVA_DA_REFERENCIA'"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.valor(0).toInt(), 1);
    const QString log = QString::fromUtf8(lerArquivo(pasta.filePath(QStringLiteral("logUpdate.txt"))));
    EXPECT_TRUE(log.contains(QStringLiteral("] : Tabela NOVA_DA_REFERENCIA")));
    EXPECT_TRUE(log.contains(QStringLiteral("Cópia de segurança do banco de dados em ")));
    EXPECT_TRUE(QDir(pasta.filePath(QStringLiteral("C/Ombrisa/Backup"))).entryList({QStringLiteral("*.fbk")}).size() == 1);
    EXPECT_TRUE(dialogos->chamadas.empty());
}

TEST_F(TelaAtualizaBanco, ReferenciaAusenteDeixaAJanelaAberta) {
    QFile::remove(arquivoReferencia());
    core::TfrmAtualizaBanco w;
    w.Tipo = QStringLiteral("SERVER");
    w.esperaMs = 0;
    w.show();
    // On failure the window stays open, so the close image appearing marks the end instead of the
    // window vanishing.
    ASSERT_TRUE(esperar([&] { return w.imgFechar->isVisible(); }));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.concluida());
    EXPECT_TRUE(w.StatusBar1->text().startsWith(QStringLiteral("Erro na atualização do banco de dados: ")));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("erro"));
    // No backup folder means the missing reference stopped the update before any safety copy was
    // made.
    EXPECT_FALSE(QDir(pasta.filePath(QStringLiteral("C/Ombrisa/Backup"))).exists());
    QTest::mouseClick(w.imgFechar, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST(TelaCopiaArquivo, AMostraCopiaAntesDeVoltar) {
    QTemporaryDir servidor, local;
    teste::RoteiroInstalado dialogos;
    gravarArquivo(servidor.filePath(QStringLiteral("varlento")), QByteArray(20000, 'x') + " OMBRISA-VERSAO:3.1.0.2 ");
    core::Tfrmcopia_arquivo w;
    w.origem = servidor.filePath(QStringLiteral("varlento"));
    // The atualizacao subfolder does not exist yet, so the copy has to create it.
    w.destino = local.filePath(QStringLiteral("atualizacao/varlento"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Atualizando Sistema..."));
    w.show();
    // Checked straight after show() with no event loop in between, so the whole copy must happen
    // inside that call.
    EXPECT_TRUE(w.copiou());
    EXPECT_EQ(lerArquivo(w.destino), lerArquivo(w.origem));
    EXPECT_EQ(w.Gauge1->value(), w.Gauge1->maximum());
    EXPECT_TRUE(dialogos->chamadas.empty());
}

}  // namespace
