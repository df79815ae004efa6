#include "support/servidor_firebird.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace teste {

namespace {
bool responde() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(3050);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}
}  // namespace

bool garantirServidorFirebird() {
    if (responde())
        return true;
    if (!QFile::exists(QStringLiteral("/usr/sbin/firebird")))
        return false;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));  // the server reads the system's configuration
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral("/usr/sbin/firebird"));
    // the server outlives the test: it must not hold the test's output
    // open, or whoever reads that output waits for it to end
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!p.startDetached())
        return false;
    for (int i = 0; i < 50; ++i) {
        if (responde())
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString senhaServidor() {
    QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(f.readAll());
    const auto m = QRegularExpression(QStringLiteral("ISC_PASSWORD=\"?([^\"\\n]*)\"?")).match(texto);
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace teste
