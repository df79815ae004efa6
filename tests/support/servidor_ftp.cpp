// The pyftpdlib server of the update tests.
#include "support/servidor_ftp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace teste {

namespace {

// Takes the folder, user and password as arguments 1 to 3; with python3 -c, argument 0 is "-c"
// itself. The permission letters allow changing folder, listing and downloading. Port 0 lets the
// system choose, and the flushed print hands the choice to the constructor, which waits for that
// line.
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

// The first line printed is the proxy's port; later lines are the targets of accepted CONNECTs,
// printed before the 200 reply, so a client whose tunnel is up is already listed. When one
// direction ends, passar shuts down just the writing side of the other socket, letting the
// opposite direction finish.
const char* const kProxy = R"(
import socket, threading
def passar(a, b):
    try:
        while True:
            d = a.recv(65536)
            if not d:
                break
            b.sendall(d)
    except OSError:
        pass
    finally:
        try:
            b.shutdown(socket.SHUT_WR)
        except OSError:
            pass
def atender(c):
    pedido = b''
    while b'\r\n\r\n' not in pedido:
        d = c.recv(4096)
        if not d:
            c.close()
            return
        pedido += d
    metodo, alvo = pedido.split(b'\r\n')[0].decode().split(' ')[:2]
    host, porta = alvo.rsplit(':', 1)
    if metodo != 'CONNECT' or host != '127.0.0.1':
        c.sendall(b'HTTP/1.1 403 Forbidden\r\n\r\n')
        c.close()
        return
    print(alvo, flush=True)
    s = socket.create_connection((host, int(porta)))
    c.sendall(b'HTTP/1.1 200 Connection established\r\n\r\n')
    threading.Thread(target=passar, args=(c, s), daemon=True).start()
    passar(s, c)
srv = socket.socket()
srv.bind(('127.0.0.1', 0))
srv.listen(16)
print(srv.getsockname()[1], flush=True)
while True:
    c, _ = srv.accept()
    threading.Thread(target=atender, args=(c,), daemon=True).start()
)";

}  // namespace

ServidorFtp::ServidorFtp(const QString& pasta, const QString& usuario, const QString& senha) {
    // Keeps Python's error text out of the stream the port number is read from.
    processo_.setProcessChannelMode(QProcess::SeparateChannels);
    // Debian's interpreter: the package installs the module for it, not for another python3 on PATH
    processo_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kServidor), pasta, usuario, senha});
    if (!processo_.waitForStarted(5000)) {
        erro_ = processo_.errorString();
        return;
    }
    // Ends with a whole line, at the process's end or after 10 seconds without output. With
    // nothing to read, toInt() below gives 0 and ativo() stays false.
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

ProxyHttp::ProxyHttp() {
    processo_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kProxy)});
    if (!processo_.waitForStarted(5000))
        return;
    while (!processo_.canReadLine() && processo_.waitForReadyRead(10000)) {
    }
    porta_ = processo_.readLine().trimmed().toInt();
}

ProxyHttp::~ProxyHttp() {
    if (processo_.state() != QProcess::NotRunning) {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
}

QStringList ProxyHttp::tuneis() {
    // QProcess fetches pipe data while waiting or in an event loop, so this short wait brings in
    // new lines even when the test runs no loop. Targets accumulate in tuneis_ over calls; an
    // incomplete line stays for the next one.
    processo_.waitForReadyRead(100);
    while (processo_.canReadLine())
        tuneis_ << QString::fromUtf8(processo_.readLine()).trimmed();
    return tuneis_;
}

int portaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Nothing ever connected to this socket, so closing it frees the port at once.
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

}  // namespace teste
