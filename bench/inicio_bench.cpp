// Start-up time as a user feels it, on the embedded database, each start a
// fresh process: the program exactly as main() runs it (engine load, the
// structure checks and index creation, the files written at start) up to the
// login window on screen, against a bare Qt window that attaches the same
// database once; the two are started alternately, pair by pair, and the
// medians printed with their ratio. Both draw on a real X server: the one of
// DISPLAY, else an Xvfb of their own (the Debian package xvfb); without either
// they fall back to Qt's offscreen platform, which draws nothing, and say so. Then the time from "ENTRAR" to the main
// window shown with the after-login steps done, beside the password check
// alone (the key derivation every login costs), timed after each pair.
// `bench_inicio [pares]` (21 by default: each start varies by tens of
// milliseconds before main() is reached, and the median needs the pairs).
#include "app/principal.h"
#include "app/programa.h"
#include "core/senha_hash.h"
#include "core/ui/frmsenha.h"
#include "db/conexao.h"
#include "db/motor.h"
#include "platform/terminal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Child: the program. Prints "login" when the login window is on screen,
// enters as admin, prints "principal <ms>" (from the click) when the main
// window is shown, and ends the program as the system would.
int programa(int argc, char** argv) {
    QElapsedTimer desdeEntrar;
    std::function<void()> observar = [&] {
        if (!desdeEntrar.isValid()) {
            auto* j = qobject_cast<core::Tfrmsenha*>(QApplication::activeModalWidget());
            if (j && j->isVisible()) {
                std::printf("login\n");
                std::fflush(stdout);
                j->EditUsuario->setText(QStringLiteral("admin"));
                j->EditSenha->setText(QStringLiteral("1234"));
                desdeEntrar.start();
                j->bentrar->click();
            }
        } else {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* p = qobject_cast<TfrmPrincipal*>(w);
                if (p && p->isVisible()) {
                    std::printf("principal %.1f\n", desdeEntrar.nsecsElapsed() / 1e6);
                    std::fflush(stdout);
                    p->encerrarPeloSistema();
                    QCoreApplication::exit(0);
                    return;
                }
            }
        }
        QTimer::singleShot(1, observar);
    };
    return app::executarPrograma(argc, argv, [&] { QTimer::singleShot(0, observar); });
}

// Child: the bare reference, a Qt window and one attach of the same database.
int referencia(int argc, char** argv) {
    QApplication a(argc, argv);
    const QString pasta = qEnvironmentVariable("OMBRISA_PASTA");
    db::prepararMotorEmbutido(pasta + QStringLiteral("/firebird"));
    db::Conexao c(db::Modo::Explicito);
    db::Parametros p;
    p.arquivo = pasta + QStringLiteral("/C/Ombrisa/Server/BD/BASE.fdb");
    p.usuario = QStringLiteral("SYSDBA");
    c.abrir(p);
    QWidget janela;
    janela.resize(400, 300);
    janela.show();
    QTimer::singleShot(0, [] {
        std::printf("login\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return a.exec();
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// An X server of the benchmark's own, on the first free display from :90;
// stopped with the object.
struct Xvfb {
    QProcess processo;
    QString tela;
    bool iniciar() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        for (int n = 90; n < 110; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            processo.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                  QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24")});
            if (!processo.waitForStarted(5000))
                return false;
            for (int espera = 0; espera < 100; ++espera) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                    tela = QStringLiteral(":%1").arg(n);
                    return true;
                }
                if (processo.state() == QProcess::NotRunning)
                    break;
                QThread::msleep(50);
            }
            processo.kill();
            processo.waitForFinished(5000);
        }
        return false;
    }
    ~Xvfb() {
        if (processo.state() != QProcess::NotRunning) {
            processo.terminate();
            if (!processo.waitForFinished(5000))
                processo.kill();
            processo.waitForFinished(5000);
        }
    }
};

struct Partida {
    double ateJanela = -1;  // ms from the start of the process to its window
    double aposEntrar = -1;
};

Partida partir(const QString& programa, const QStringList& argumentos, const QProcessEnvironment& ambiente) {
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Partida r;
    QElapsedTimer relogio;
    relogio.start();
    p.start(programa, argumentos);
    QByteArray saida;
    while (p.waitForReadyRead(30000) || p.bytesAvailable()) {
        while (p.canReadLine()) {
            const QByteArray linha = p.readLine().trimmed();
            if (linha == "login" && r.ateJanela < 0)
                r.ateJanela = relogio.nsecsElapsed() / 1e6;
            else if (linha.startsWith("principal "))
                r.aposEntrar = linha.mid(10).toDouble();
        }
        if (p.state() == QProcess::NotRunning)
            break;
    }
    p.waitForFinished(30000);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    // the measurement's children draw on X unless a platform is named (the run as a test names offscreen)
    const bool escolherTela = (argc == 1 || std::strncmp(argv[1], "--", 2) != 0) &&
                              qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], "--programa") == 0) {
        argv[1] = argv[0];
        return programa(argc - 1, argv + 1);
    }
    if (argc > 1 && std::strcmp(argv[1], "--referencia") == 0)
        return referencia(argc, argv);
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0)
        return app::executarPrograma(argc, argv);

    QCoreApplication a(argc, argv);
    const int pares = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 21;
    // the installation as scripts/run lays it out (not timed)
    QTemporaryDir pasta;
    QDir(pasta.path()).mkpath(QStringLiteral("ini"));
    QDir(pasta.path()).mkpath(QStringLiteral("atualizacao"));
    QDir(pasta.path()).mkpath(QStringLiteral("C/Ombrisa/Server/BD"));
    QFile com(pasta.filePath(QStringLiteral("ini/com.ini")));
    com.open(QIODevice::WriteOnly);
    com.write("999-001 C:\\Ombrisa\\Server\\BD\\BASE.fdb\r\nloc-001 C:\\Ombrisa\\Server\\BD\\RELATORIO.fdb\r\n"
              "usuario SYSDBA\r\n");
    com.close();
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    Xvfb xvfb;
    QString tela = QStringLiteral("offscreen (no X server: nothing drawn)");
    if (escolherTela) {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            tela = QStringLiteral("X on ") + qEnvironmentVariable("DISPLAY");
        else if (xvfb.iniciar()) {
            ambiente.insert(QStringLiteral("DISPLAY"), xvfb.tela);
            tela = QStringLiteral("Xvfb on ") + xvfb.tela;
        }
        if (!tela.startsWith(QStringLiteral("offscreen")))
            ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    ambiente.insert(QStringLiteral("OMBRISA_PASTA"), pasta.path());
    ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), pasta.filePath(QStringLiteral("config")));
    ambiente.insert(QStringLiteral("OMBRISA_ADMIN_PASSWORD"), QStringLiteral("1234"));
    // the workstation's terminal number is known, as on every start after the first
    {
        platform::ArmazemTerminalUsuario t(pasta.filePath(QStringLiteral("config/Ombrisa/Varlento.ini")));
        t.criarChave();
        t.gravar(QStringLiteral("001"));
    }
    const QString eu = QCoreApplication::applicationFilePath();
    for (const char* opcao : {"--criar-bancos", "--definir-admin"}) {
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.start(eu, {QString::fromLatin1(opcao)});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "%s falhou: %s\n", opcao, p.readAllStandardError().constData());
            return 1;
        }
    }
    // one start of each not counted: the first builds the structure and the indexes
    partir(eu, {QStringLiteral("--programa")}, ambiente);
    partir(eu, {QStringLiteral("--referencia")}, ambiente);

    const QString hash = core::gerarHashSenha(QStringLiteral("1234"));
    std::vector<double> prog, ref, entrar, razoes, senha;
    for (int i = 0; i < pares; ++i) {
        const Partida r = partir(eu, {QStringLiteral("--referencia")}, ambiente);
        const Partida p = partir(eu, {QStringLiteral("--programa")}, ambiente);
        if (r.ateJanela < 0 || p.ateJanela < 0 || p.aposEntrar < 0) {
            std::fprintf(stderr, "uma partida não chegou à janela\n");
            return 1;
        }
        ref.push_back(r.ateJanela);
        prog.push_back(p.ateJanela);
        entrar.push_back(p.aposEntrar);
        razoes.push_back(p.ateJanela / r.ateJanela);
        QElapsedTimer relogio;
        relogio.start();
        if (!core::verificarHashSenha(QStringLiteral("1234"), hash))
            return 1;
        senha.push_back(relogio.nsecsElapsed() / 1e6);
    }
    std::printf("tela: %s\n", qPrintable(tela));
    std::printf("inicio ate a janela de login: %.0f ms (mediana de %d)\n", mediana(prog), pares);
    std::printf("referencia (janela Qt e uma conexao): %.0f ms\n", mediana(ref));
    std::printf("razao programa/referencia: %.2fx (mediana das razoes par a par)\n", mediana(razoes));
    std::printf("ENTRAR ate a janela principal: %.0f ms\n", mediana(entrar));
    std::printf("referencia (so a conferencia da senha): %.0f ms\n", mediana(senha));
    return 0;
}
