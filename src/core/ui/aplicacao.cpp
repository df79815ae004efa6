#include "core/ui/aplicacao.h"
#include "core/ui/estilo.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "db/erro.h"

#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTranslator>
#include <clocale>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace core {

namespace {

// SIGTERM never reaches a handler: it is blocked in every thread (the
// database engine's threads inherit that) and the main loop reads it from a
// descriptor. Delivered to a handler, it would interrupt whatever thread it
// lands on, the engine's waits included, and the database client installs a
// handler of its own that shuts the engine down from another thread; either
// way the closing steps' detach could then never end.
int descritorSinal = -1;

sigset_t conjuntoTermino() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    return s;
}

}  // namespace

// Programs started through QProcess get an empty signal mask back.
void Aplicacao::bloquearSinalDeTermino() {
    const sigset_t s = conjuntoTermino();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

void Aplicacao::prepararProcesso() {
    static bool preparado = false;
    if (preparado)
        return;
    preparado = true;
    // QCoreApplication sets the same locale again: nothing another thread reads changes then
    std::setlocale(LC_ALL, "");
    // whichever thread first meets Qt becomes its main thread: this one
    QThread::currentThread();
    // Only the name: a display name set on its own is appended by the window
    // system to every title (" — Ombrisa Sistemas"), and the captions are exact.
    QCoreApplication::setApplicationName(QStringLiteral("Ombrisa Sistemas"));
    adotarFormatosBrasileiros();
}

QString textoDoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

Aplicacao::Aplicacao(int& argc, char** argv) : QApplication(argc, argv) {
    prepararProcesso();
    aplicarEstilo(*this);
    for (const char* nome : {"qtbase_pt_BR", "qt_pt_BR"}) {
        auto* traducao = new QTranslator(this);
        if (traducao->load(QString::fromLatin1(nome), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            installTranslator(traducao);
        else
            delete traducao;
    }
}

Aplicacao::~Aplicacao() {
    if (notificador_) {
        delete notificador_;
        ::close(descritorSinal);
        descritorSinal = -1;
    }
}

bool Aplicacao::notify(QObject* alvo, QEvent* evento) {
    QString texto;
    try {
        return QApplication::notify(alvo, evento);
    } catch (const FimDoPrograma&) {
        // its message has been shown already
        exit(1);
        return false;
    } catch (const std::exception& e) {
        texto = textoDoErro(e);
    } catch (...) {
        texto = QStringLiteral("Erro desconhecido.");
    }
    // once the connections are closed for a stop the system asked for, a
    // screen still unwinding may fail on them: nobody is there to read it
    if (terminando_)
        return false;
    try {
        dialogos().Mensagem(QStringLiteral("Ombrisa Sistemas"), texto, {TMyButtons::mbOkmm},
                            TMyIconeMensagemMemo::icErromm);
    } catch (...) {
        // the message window itself failed: there is nothing left to show it with
    }
    return false;
}

void Aplicacao::aoPedidoDeTermino(std::function<void()> encerrar) {
    encerrar_ = std::move(encerrar);
    if (notificador_)
        return;
    bloquearSinalDeTermino();
    const sigset_t s = conjuntoTermino();
    descritorSinal = ::signalfd(-1, &s, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descritorSinal < 0)
        return;
    notificador_ = new QSocketNotifier(descritorSinal, QSocketNotifier::Read, this);
    connect(notificador_, &QSocketNotifier::activated, this, &Aplicacao::terminoPedido);
}

void Aplicacao::terminoPedido() {
    signalfd_siginfo info{};
    while (::read(descritorSinal, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    if (terminando_)
        return;
    terminando_ = true;
    if (encerrar_)
        encerrar_();
    else
        quit();
}

}  // namespace core
