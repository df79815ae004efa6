#include "platform/sinais.h"

#include <csignal>

namespace platform {

void ignorarSigpipe() {
    struct sigaction acao {};
    acao.sa_handler = SIG_IGN;
    sigemptyset(&acao.sa_mask);
    sigaction(SIGPIPE, &acao, nullptr);
}

}  // namespace platform
