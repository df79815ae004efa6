// Start-up times as a user feels them, on the embedded database: from the
// program's start to the login window on screen, and from "ENTRAR" to the
// main window shown with the after-login steps done. One start per run:
// run it a few times (`for i in 1 2 3 4 5; do build/bench/bench_inicio; done`).
#include "app/principal.h"
#include "core/acesso.h"
#include "core/cript.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "core/ui/aplicacao.h"
#include "core/ui/frmsenha.h"
#include "db/motor.h"
#include "platform/caminhos.h"
#include "platform/terminal.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

// Milliseconds since the kernel started this process (clock-tick resolution).
double msDesdeInicioDoProcesso() {
    QFile stat(QStringLiteral("/proc/self/stat")), uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> campos = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double inicio = campos.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    const double agora = uptime.readAll().split(' ').value(0).toDouble();
    return (agora - inicio) * 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    core::Aplicacao app(argc, argv);
    const double antesDaAplicacao = msDesdeInicioDoProcesso();

    // the installation (not timed): a program folder with its databases and admin
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    QTemporaryDir pasta;
    teste::BancoTeste banco, relatorio;
    platform::definirDiretorioAplicacao(pasta.path());
    platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
    core::definirArquivoChaveCript(pasta.filePath(QStringLiteral("cript.chave")));
    core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
    QDir(pasta.path()).mkpath(QStringLiteral("atualizacao"));
    QDir(pasta.path()).mkpath(QStringLiteral("ini"));
    const QString bd = pasta.filePath(QStringLiteral("C/Ombrisa/Server/BD"));
    QDir().mkpath(bd);
    QFile::copy(banco.arquivo(), bd + QStringLiteral("/BASE.fdb"));
    QFile::copy(relatorio.arquivo(), bd + QStringLiteral("/RELATORIO.fdb"));
    QFile com(pasta.filePath(QStringLiteral("ini/com.ini")));
    com.open(QIODevice::WriteOnly);
    com.write("999-001 C:\\Ombrisa\\Server\\BD\\BASE.fdb\r\nloc-001 C:\\Ombrisa\\Server\\BD\\RELATORIO.fdb\r\n");
    com.close();
    teste::RoteiroInstalado dialogos;
    {
        core::definirModulo(core::criarModulo());
        core::definirAdmin(core::frmmodulo().Conexao, core::frmmodulo().econexao2, QStringLiteral("1234"));
        core::definirModulo(nullptr);
    }

    // the program's own start, as main() runs it
    QElapsedTimer relogio;
    relogio.start();
    double ateLogin = 0, aposLogin = 0;
    QElapsedTimer desdeEntrar;
    {
        TfrmPrincipal principal;
        principal.definirArmazemTerminal(
            std::make_unique<platform::ArmazemTerminalUsuario>(pasta.filePath(QStringLiteral("terminal.ini"))));
        core::definirModulo(core::criarModulo());
        principal.aplicarLegendaDoModulo();
        std::function<void()> esperarLogin = [&] {
            auto* j = qobject_cast<core::Tfrmsenha*>(QApplication::activeModalWidget());
            if (!j || !j->isVisible()) {
                QTimer::singleShot(1, esperarLogin);
                return;
            }
            ateLogin = relogio.nsecsElapsed() / 1e6;
            j->EditUsuario->setText(QStringLiteral("admin"));
            j->EditSenha->setText(QStringLiteral("1234"));
            desdeEntrar.start();
            j->bentrar->click();
        };
        QTimer::singleShot(0, esperarLogin);
        principal.show();
        // the showing runs once the window is on screen; it returns when the
        // login and the after-login steps are done
        while (!desdeEntrar.isValid() || !principal.sessao() || !principal.sessao()->usuario())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QApplication::processEvents();
        aposLogin = desdeEntrar.nsecsElapsed() / 1e6;
        dialogos->respostas.push_back(true);
        principal.close();
    }
    core::definirModulo(nullptr);
    std::printf("inicio ate a janela de login: %.0f ms (%.0f ms ate a aplicacao criada + %.0f ms)\n",
                antesDaAplicacao + ateLogin, antesDaAplicacao, ateLogin);
    std::printf("login ate a janela principal: %.0f ms\n", aposLogin);
    return 0;
}
