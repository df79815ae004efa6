/*
 * Changes two process-wide settings through POSIX calls: the SIGPIPE disposition and, when TZ is
 * unset, that variable.
 */
#include "platform/sinais.h"

#include <csignal>
#include <cstdlib>

namespace platform {

void ignorarSigpipe() {
    struct sigaction acao {};
    acao.sa_handler = SIG_IGN;
    sigemptyset(&acao.sa_mask);
    sigaction(SIGPIPE, &acao, nullptr);
}

void fixarFusoLocal() {
    if (!std::getenv("TZ"))
        setenv("TZ", ":/etc/localtime", 0);
}

}  // namespace platform
