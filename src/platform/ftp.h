// FTP client of the program update, over libcurl: listing, modification
// dates, sizes and downloads with progress. TLS is asked for whenever the
// server offers it (AUTH TLS) and can be made mandatory; the only proxy is an
// HTTP tunnel (CONNECT).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace platform {

class ErroFtp : public std::runtime_error {
public:
    explicit ErroFtp(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    QString texto() const { return texto_; }

private:
    QString texto_;
};

struct ParametrosFtp {
    QString host;
    int porta = 21;
    QString usuario, senha;  // the password only in memory, never logged
    bool passivo = true;
    bool exigirTls = false;  // false: TLS when the server offers it, plain otherwise
    QString proxyHost;       // empty: no proxy
    int proxyPorta = 0;
    QString proxyUsuario, proxySenha;
    int limiteConexaoSegundos = 20;
};

class ClienteFtp {
public:
    explicit ClienteFtp(const ParametrosFtp& p);
    ~ClienteFtp();
    ClienteFtp(const ClienteFtp&) = delete;
    ClienteFtp& operator=(const ClienteFtp&) = delete;

    // Logs in (and lists the root) to prove the server answers.
    void conectar();
    // Names in a server folder (NLST), in the server's order.
    QStringList listar(const QString& pasta);
    // Modification date (MDTM, UTC); an invalid date when the server has none
    // for the name (a folder, for one).
    QDateTime dataModificacao(const QString& caminho);
    // Size in bytes (SIZE); -1 when unknown.
    qint64 tamanho(const QString& caminho);
    // Downloads into `destino` (created or emptied); `progresso` receives the
    // bytes received so far and the total when the server gave it (else 0).
    void baixar(const QString& caminho, const QString& destino,
                const std::function<void(qint64, qint64)>& progresso = {});

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

}  // namespace platform
