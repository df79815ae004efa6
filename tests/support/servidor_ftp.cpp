// The pyftpdlib server of the update tests.
#include "support/servidor_ftp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace teste {

namespace {

const char* const kServidor = R"(
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(level=logging.ERROR)
a = DummyAuthorizer()
a.add_user(sys.argv[2], sys.argv[3], sys.argv[1], perm='elr')
FTPHandler.authorizer = a
FTPHandler.auth_failed_timeout = 0
s = FTPServer(('127.0.0.1', 0), FTPHandler)
print(s.socket.getsockname()[1], flush=True)
s.serve_forever(timeout=0.5)
)";

}  // namespace

ServidorFtp::ServidorFtp(const QString& pasta, const QString& usuario, const QString& senha) {
    processo_.setProcessChannelMode(QProcess::SeparateChannels);
    // Debian's interpreter: the package installs the module for it, not for another python3 on PATH
    processo_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kServidor), pasta, usuario, senha});
    if (!processo_.waitForStarted(5000)) {
        erro_ = processo_.errorString();
        return;
    }
    while (!processo_.canReadLine() && processo_.waitForReadyRead(10000)) {
    }
    porta_ = processo_.readLine().trimmed().toInt();
    if (porta_ <= 0)
        erro_ = QString::fromUtf8(processo_.readAllStandardError());
}

ServidorFtp::~ServidorFtp() {
    if (processo_.state() != QProcess::NotRunning) {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
}

int portaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

}  // namespace teste
