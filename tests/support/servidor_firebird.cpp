/*
 * Gives tests a Firebird server to reach over TCP: either the shared one on port 3050, started on
 * demand and left running, or a private one with its own folder and port that dies with its
 * object. Both are started detached and count as ready once a TCP connection to loopback succeeds.
 * The private folder is filled on the first start, so stopping and starting again finds the same
 * databases, port and accounts.
 */
#include "support/servidor_firebird.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace teste {

namespace {
// Success means that something accepts connections on the port; no Firebird handshake is made.
bool responde(int porta = 3050) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// A port nothing listens on now: the system hands one out for a socket bound to port 0.
int portaLivre() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    // The zero-filled sin_port asks the system to choose; getsockname then overwrites the address
    // with the chosen port. Either call failing leaves 0, which iniciar() treats as unable to run.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

const char* const kSistema = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char* const kSeguranca = "/var/lib/firebird/3.0/system/security3.fdb";
}  // namespace

ServidorProprio::ServidorProprio(bool contaPropria) : contaPropria_(contaPropria), porta_(portaLivre()) {}

void ServidorProprio::ceder(const QString& caminho) const {
    // Without the package's account the server runs as the test's own user, which already owns the
    // files.
    if (contaPropria_)
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("firebird:firebird"), caminho});
}

ServidorProprio::~ServidorProprio() { matar(); }

QString ServidorProprio::host() const { return QStringLiteral("127.0.0.1/%1").arg(porta_); }

bool ServidorProprio::iniciar() {
    const QString sistema = QString::fromLatin1(kSistema);
    const QString d = dir_.path();
    if (!dir_.isValid() || porta_ == 0 || !QFile::exists(QStringLiteral("/usr/sbin/firebird")) ||
        !QFile::exists(QString::fromLatin1(kSeguranca)))
        return false;
    // The configuration is created after the copies have succeeded, so finding it means a prepared
    // folder: a restart after matar() skips this block and keeps the security database as it was.
    if (!QFile::exists(d + QStringLiteral("/firebird.conf"))) {
        QDir().mkpath(d + QStringLiteral("/intl"));
        QDir().mkpath(d + QStringLiteral("/lock"));
        bool ok = QFile::copy(sistema + QStringLiteral("/firebird.msg"), d + QStringLiteral("/firebird.msg")) &&
                  QFile::copy(sistema + QStringLiteral("/plugins.conf"), d + QStringLiteral("/plugins.conf")) &&
                  QFile::copy(sistema + QStringLiteral("/intl/fbintl.conf"), d + QStringLiteral("/intl/fbintl.conf")) &&
                  QFile::copy(sistema + QStringLiteral("/intl/libfbintl.so"), d + QStringLiteral("/intl/libfbintl.so")) &&
                  QFile::link(sistema + QStringLiteral("/plugins"), d + QStringLiteral("/plugins")) &&
                  QFile::copy(QString::fromLatin1(kSeguranca), d + QStringLiteral("/security3.fdb"));
        QFile conf(d + QStringLiteral("/firebird.conf"));
        ok = ok && conf.open(QIODevice::WriteOnly) &&
             conf.write(QStringLiteral("RemoteServicePort = %1\n"
                                       "RemoteBindAddress = 127.0.0.1\n"
                                       "SecurityDatabase = %2/security3.fdb\n"
                                       "AuthServer = Srp, Legacy_Auth\n"
                                       "UserManager = Srp, Legacy_UserManager\n"
                                       "WireCrypt = Enabled\n")
                            .arg(porta_)
                            .arg(d)
                            .toUtf8()) > 0;
        conf.close();
        if (!ok)
            return false;
        ceder(d);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD moves the server's root to this folder, where it finds the configuration written
    // above; the separate lock folder keeps its shared files apart from the system server's.
    env.insert(QStringLiteral("FIREBIRD"), d);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), d + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), d);
    p.setProcessEnvironment(env);
    if (contaPropria_) {
        // setpriv replaces itself with the server by exec, so pid_ is the server's own process and
        // matar() hits it directly.
        p.setProgram(QStringLiteral("/usr/bin/setpriv"));
        p.setArguments({QStringLiteral("--reuid=firebird"), QStringLiteral("--regid=firebird"),
                        QStringLiteral("--init-groups"), QStringLiteral("/usr/sbin/firebird")});
    } else {
        p.setProgram(QStringLiteral("/usr/sbin/firebird"));
    }
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!p.startDetached(&pid_))
        return false;
    // 100 tries 50 ms apart give the server about five seconds to open its port; past that it is
    // killed instead of being left running.
    for (int i = 0; i < 100; ++i) {
        if (responde(porta_))
            return true;
        QThread::msleep(50);
    }
    matar();
    return false;
}

void ServidorProprio::matar() {
    // Zero means nothing was started. The guard does more than save work: kill() with pid 0 would
    // signal the test's whole process group.
    if (pid_ <= 0)
        return;
    ::kill(static_cast<pid_t>(pid_), SIGKILL);
    // startDetached's child is not ours to reap: wait until the port is free
    for (int i = 0; i < 100 && responde(porta_); ++i)
        QThread::msleep(20);
    // Cleared so that a second call, the destructor's included, does not signal a pid the system
    // may have reused.
    pid_ = 0;
}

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
    // The quotes are optional and the value ends at a quote or line end: ISC_PASSWORD="abc" and
    // ISC_PASSWORD=abc both give abc. No match gives an empty text, the same as a file that cannot
    // be read.
    const auto m = QRegularExpression(QStringLiteral("ISC_PASSWORD=\"?([^\"\\n]*)\"?")).match(texto);
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace teste
