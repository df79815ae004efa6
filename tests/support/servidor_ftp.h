// An FTP server for the update tests: Debian's python3-pyftpdlib serving a
// folder on 127.0.0.1, on a port the system picks, for the test's lifetime.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace teste {

class ServidorFtp {
public:
    // Serves `pasta` (read only) to one user.
    ServidorFtp(const QString& pasta, const QString& usuario, const QString& senha);
    ~ServidorFtp();
    ServidorFtp(const ServidorFtp&) = delete;
    ServidorFtp& operator=(const ServidorFtp&) = delete;

    bool ativo() const { return porta_ > 0; }
    int porta() const { return porta_; }
    QString erro() const { return erro_; }

private:
    QProcess processo_;
    int porta_ = 0;
    QString erro_;
};

// An HTTP proxy that tunnels CONNECT to 127.0.0.1 only; it counts the
// tunnels it opened.
class ProxyHttp {
public:
    ProxyHttp();
    ~ProxyHttp();
    ProxyHttp(const ProxyHttp&) = delete;
    ProxyHttp& operator=(const ProxyHttp&) = delete;

    int porta() const { return porta_; }
    // The "host:port" targets tunnelled so far.
    QStringList tuneis();

private:
    QProcess processo_;
    int porta_ = 0;
    QStringList tuneis_;
};

// A port on 127.0.0.1 where nothing listens (bound and released).
int portaLivre();

}  // namespace teste
