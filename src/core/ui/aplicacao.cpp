#include "core/ui/aplicacao.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "db/erro.h"

#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QTranslator>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace core {

namespace {

// A signal handler may only write to a descriptor; the main loop reads the
// other end and runs the closing steps outside the handler.
int paresSinal[2] = {-1, -1};

extern "C" void sinalTermino(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(paresSinal[0], &c, 1);
}

}  // namespace

QString textoDoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

Aplicacao::Aplicacao(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Ombrisa Sistemas"));
    setApplicationDisplayName(QStringLiteral("Ombrisa Sistemas"));
    adotarFormatosBrasileiros();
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
        std::signal(SIGTERM, SIG_DFL);
        ::close(paresSinal[0]);
        ::close(paresSinal[1]);
        paresSinal[0] = paresSinal[1] = -1;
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
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paresSinal) != 0)
        return;
    notificador_ = new QSocketNotifier(paresSinal[1], QSocketNotifier::Read, this);
    connect(notificador_, &QSocketNotifier::activated, this, &Aplicacao::terminoPedido);
    struct sigaction acao {};
    acao.sa_handler = sinalTermino;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &acao, nullptr);
}

void Aplicacao::terminoPedido() {
    char c = 0;
    [[maybe_unused]] const ssize_t n = ::read(paresSinal[1], &c, 1);
    terminando_ = true;
    if (encerrar_)
        encerrar_();
    else
        quit();
}

}  // namespace core
