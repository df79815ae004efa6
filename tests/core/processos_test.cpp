/*
 * Exercises the code that starts other programs, opens files for the user and reads a program's
 * version from its file. Real Unix commands such as touch, false and sleep are run, and their
 * effects are checked through files, exit codes and elapsed time. Dialogs go to an installed
 * script that records them and supplies answers. The file opener is a process-wide setting, so the
 * ExecFile fixture replaces it before a test and restores xdg-open afterwards.
 */
#include "core/indisponivel.h"
#include "core/processos.h"
#include "gerado/versao.h"
#include "support/dialogos_roteiro.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Returns void because gtest's ASSERT macros need that. The file is closed when f goes out of
// scope, so its content is complete for the caller.
void gravar(const QString& arquivo, const QByteArray& dados) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// A program started without waiting creates its file at some later moment, so this polls up to 100
// times 50 ms, about five seconds, before giving up.
bool esperarArquivo(const QString& arquivo) {
    for (int i = 0; i < 100 && !QFile::exists(arquivo); ++i)
        QThread::msleep(50);
    return QFile::exists(arquivo);
}

// Built at run time, so that this test program does not carry these versions itself.
QByteArray marca(const char* versao) { return QByteArray("OMBRISA-") + "VERSAO:" + versao; }

// The version is taken from a mark inside the file, and anything without a valid mark gives an
// empty string instead of an error.
TEST(VersaoExe, LidaDaMarcaNoArquivo) {
    QTemporaryDir dir;
    const QString programa = dir.path() + QStringLiteral("/programa");
    // The literal is split after \x7F because E is a hex digit and would be taken into the escape.
    // An empty mark comes before the real one, so the search has to go on past a mark that holds
    // no version.
    gravar(programa, QByteArray("\x7F" "ELF") + QByteArray(5000, '\0') + marca("") + QByteArray(1, '\0') +
                         marca("7.3.10.2") + QByteArray(1, '\0') + QByteArray(300, 'x'));
    EXPECT_EQ(core::VersaoExe(programa), QStringLiteral("7.3.10.2"));

    const QString texto = dir.path() + QStringLiteral("/leia-me.txt");
    // Has a version number but no mark in front of it, so it must not be found.
    gravar(texto, "versao 7.3.10.2\n");
    EXPECT_EQ(core::VersaoExe(texto), QString());
    const QString grande = dir.path() + QStringLiteral("/grande");
    // 70000 does not fit in 16 bits, whose largest value is 65535, so the version is refused
    // rather than wrapped round.
    gravar(grande, marca("7.3.70000.1"));  // parts are 16 bits
    EXPECT_EQ(core::VersaoExe(grande), QString());
    EXPECT_EQ(core::VersaoExe(dir.path() + QStringLiteral("/nao-existe")), QString());
    // A directory exists but can't be read as a file; it gives an empty string like the missing
    // path above.
    EXPECT_EQ(core::VersaoExe(dir.path()), QString());
}

TEST(VersaoExe, OProprioProgramaTrazAVersaoDoBuild) {
    EXPECT_EQ(core::versaoPrograma(), QStringLiteral(OMBRISA_VERSAO));
    // the file that holds core's code: the program itself, or core's shared
    // library in the tests' build
    Dl_info info{};
    // dladdr reports which loaded file holds the given address, and returns 0 when it finds none.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&core::versaoPrograma), &info), 0);
    EXPECT_EQ(core::VersaoExe(QString::fromLocal8Bit(info.dli_fname)), QStringLiteral(OMBRISA_VERSAO));
}

// Covers a full path and a bare name to be searched for, with and without waiting. The time limit
// shows that a failed start is reported without a long wait.
TEST(WinExecAndWait, ProgramaInexistenteFalhaNaHora) {
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(core::WinExecAndWait(QStringLiteral("/nao/existe/programa"), {}, true));
    EXPECT_FALSE(core::WinExecAndWait(QStringLiteral("programa-que-nao-existe-ombrisa"), {}, false));
    EXPECT_LT(t.elapsed(), 8000);
}

TEST(WinExecAndWait, ArgumentosChegamComoSaoEEsperaOFim) {
    QTemporaryDir dir;
    // a name a shell would split and run: here it is one argument
    const QString nome = dir.path() + QStringLiteral("/a b; touch $HOME\"x'");
    // A value the command won't return, so the 0 below proves that the exit code was written.
    int codigo = -5;
    EXPECT_TRUE(core::WinExecAndWait(QStringLiteral("touch"), {nome}, true, &codigo));
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(QFile::exists(nome));
    // If a shell had split the name at the space or the semicolon, the folder would not hold
    // exactly this one file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // The result tells whether the program ran, not whether it succeeded: false exits with 1 and
    // the call still returns true.
    EXPECT_TRUE(core::WinExecAndWait(QStringLiteral("false"), {}, true, &codigo));
    EXPECT_EQ(codigo, 1);

    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(core::WinExecAndWait(QStringLiteral("sleep"), {QStringLiteral("0.3")}, true));
    EXPECT_GE(t.elapsed(), 300);
    t.restart();
    EXPECT_TRUE(core::WinExecAndWait(QStringLiteral("sleep"), {QStringLiteral("10")}, false));
    // The limit is below the ten seconds that sleep takes, so a call that waited would fail here.
    EXPECT_LT(t.elapsed(), 8000);
}

// A true result means just that the program was started, so the file it makes has to be waited
// for.
TEST(ExecutePrograma, IniciaSemEsperarOuRespondeFalse) {
    QTemporaryDir dir;
    const QString iniciou = dir.path() + QStringLiteral("/iniciou");
    EXPECT_TRUE(core::ExecutePrograma(QStringLiteral("touch"), {iniciou}));
    EXPECT_TRUE(esperarArquivo(iniciou));
    EXPECT_FALSE(core::ExecutePrograma(QStringLiteral("/nao/existe/programa")));
}

// Puts a small shell script in place of the desktop's file opener, so a test can see which path
// was handed over without opening a viewer.
class ExecFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    teste::RoteiroInstalado roteiro;
    QString registro;
    void SetUp() override {
        // an opener that records what it was asked to open
        registro = dir.path() + QStringLiteral("/abertos");
        const QString abridor = dir.path() + QStringLiteral("/abridor");
        // The script appends its first argument to the record file. QString::arg fills in %1 and
        // leaves the %s that printf needs.
        gravar(abridor, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(registro).toUtf8());
        // The script needs the execute permission to be started, and read permission because the
        // shell reads it.
        QFile::setPermissions(abridor, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        core::definirAbridorArquivos(abridor);
    }
    void TearDown() override { core::definirAbridorArquivos(QStringLiteral("xdg-open")); }
    // Returns the recorded paths without the final line break, or an empty string if the opener
    // was not called within the wait.
    QString abertos() {
        if (!esperarArquivo(registro))
            return {};
        QFile f(registro);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).trimmed();
    }
};

TEST_F(ExecFile, ArquivoExistenteAbreSemMensagem) {
    const QString ajuda = dir.path() + QStringLiteral("/ajuda.pdf");
    gravar(ajuda, "%PDF");
    core::Exec_File(ajuda);
    EXPECT_EQ(abertos(), ajuda);
    EXPECT_TRUE(roteiro->chamadas.empty());
}

TEST_F(ExecFile, ArquivoAusenteRecusadoAvisaNaoEncontrado) {
    const QString ajuda = dir.path() + QStringLiteral("/nao.pdf");
    // The user declines to look for the file, which leads to the second dialog, the not-found
    // error.
    roteiro->respostas = {false};
    core::Exec_File(ajuda);
    ASSERT_EQ(roteiro->chamadas.size(), 2u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("pergunta"));
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Não foi possível encontrar o arquivo - \r") + ajuda +
                                              QStringLiteral("\r\rDeseja Localizar o Arquivo?"));
    EXPECT_EQ(roteiro->chamadas[1].texto, QStringLiteral("Erro: Arquivo não encontrado em - ") + ajuda);
}

// Saying yes brings up a file chooser, and the file picked there is opened in place of the missing
// one. With no usable opener, an existing file ends in a message instead.
TEST_F(ExecFile, ArquivoLocalizadoPeloUsuarioEAbertoEAbridorAusenteExplica) {
    const QString outro = dir.path() + QStringLiteral("/outro.pdf");
    gravar(outro, "%PDF");
    // The first list answers the question, the second gives the path picked in the file chooser.
    roteiro->respostas = {true};
    roteiro->textos = {outro};
    core::Exec_File(dir.path() + QStringLiteral("/nao.pdf"));
    EXPECT_EQ(abertos(), outro);
    ASSERT_EQ(roteiro->chamadas.size(), 2u);
    EXPECT_EQ(roteiro->chamadas[1].tipo, QStringLiteral("arquivo"));
    EXPECT_EQ(roteiro->chamadas[1].titulo, QStringLiteral("Localizando Arquivo..."));

    // Emptied so that the count below covers just the second call.
    roteiro->chamadas.clear();
    core::definirAbridorArquivos(dir.path() + QStringLiteral("/sem-abridor"));
    core::Exec_File(outro);
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto,
              QStringLiteral("Erro: Não há aplicativo associado ao tipo de arquivo especificado."));
}

// The codes follow ShellExecute, where results up to 32 are errors and larger ones mean success.
// So 33 gives no text, and neither does 1, which has no message here.
TEST(ExecFileMensagens, CodigosDoShell) {
    const QString a = QStringLiteral("/x/y.chm");
    EXPECT_EQ(core::mensagemExecFile(0, a), QStringLiteral("Erro: Não há memória sufiente para executar o arquivo - /x/y.chm"));
    EXPECT_EQ(core::mensagemExecFile(3, a), QStringLiteral("Erro: Arquivo não encontrado em - /x/y.chm"));
    EXPECT_EQ(core::mensagemExecFile(28, a), QStringLiteral("Erro: Time de execução da transação DDE"));
    EXPECT_EQ(core::mensagemExecFile(32, a), QStringLiteral("Erro: Dll especificada não foi encontrada."));
    EXPECT_EQ(core::mensagemExecFile(1, a), QString());
    EXPECT_EQ(core::mensagemExecFile(33, a), QString());
}

TEST(Sistema, EnderecoDaMaquinaNaoEOLoopback) {
    const QString ip = core::GetIP();
    // A machine without a network may have no address, and an empty answer is accepted. The
    // pattern checks the shape, four groups of one to three digits, not the range of each group.
    if (!ip.isEmpty()) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$")).match(ip).hasMatch()) << ip.toStdString();
        EXPECT_FALSE(ip.startsWith(QStringLiteral("127.")));
    }
    EXPECT_EQ(core::UnidadeDoSistema(), QStringLiteral("/"));
}

// The notice goes through the same dialog layer as the others, so the script can record it and the
// test does not stop at a window.
TEST(FuncaoIndisponivel, AvisaPeloDialogo) {
    teste::RoteiroInstalado roteiro;
    core::funcaoIndisponivel();
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Função não disponível nesta versão."));
}

}  // namespace
