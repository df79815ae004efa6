// The program update from the update server: three server folders are
// synchronised by modification date over FTP, every download is checked
// against its signature before it replaces anything, archives are unpacked
// with 7-Zip, and the caller learns whether the program must restart and
// whether the database structure must be brought up to date.
#pragma once

#include "core/config_ftp.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>

namespace platform {
class ClienteFtp;
}

namespace core {

// What the worker tells the window; called on the worker's thread.
struct AvisosAtualizacao {
    std::function<void(const QString&)> status;
    std::function<void(qint64 tamanho)> inicioTransferencia;
    std::function<void(qint64 recebidos, qint64 tamanho)> transferencia;
    std::function<void()> fimTransferencia;
    // Runs the database structure update and answers whether it completed.
    std::function<bool()> atualizarBanco;
};

struct ResultadoSincronizacao {
    bool precisaReiniciar = false;
    bool precisaAtualizarBanco = false;
    QString erroConexao;  // set: nothing was changed
    QString erro;         // an error that stopped the run half-way
    QStringList falhas;   // every failed download, check, unpack or database update
};

// The FTP client's parameters from ini/FTPConfig.ini. Raises core::Erro with
// the user's text for an unreadable password or a proxy kind this client
// cannot speak (only "fpcmNone" and the HTTP tunnel "fpcmHttpProxyWithFtp").
void validarConfigFtp(const ConfigFtp& c);

// Texts of the progress display for `recebidos` of `tamanho` bytes.
struct TextosProgresso {
    int posicao = 0;         // KB received
    QString porcentagem;     // "##0" + "%"
    QString transferidos;    // "%s KB de %s KB", figures "##,###,##0"
};
TextosProgresso textosProgresso(qint64 recebidos, qint64 tamanho);

class AtualizadorPrograma {
public:
    // `arquivoPrograma`: the running program's file name in `pastaPrograma`
    // ("ombrisa"); the program name is that name without its extension.
    AtualizadorPrograma(ConfigFtp config, QString pastaPrograma, QString arquivoPrograma, QString chavePublica);

    void definirAvisos(AvisosAtualizacao a) { avisos_ = std::move(a); }
    // A stop request, honoured between files.
    void parar() { parar_ = true; }

    QString nomePrograma() const;
    // One pass: connect, the three folders, the database update when
    // "BANCONOVO.zip" arrived.
    ResultadoSincronizacao executar();

    // The final message of a run (titled "Ombrisa").
    static QString mensagemFinal(const ResultadoSincronizacao& r);
    // The log file, logUpdate.txt in the program folder.
    QString arquivoLog() const;

private:
    void log(const QString& texto);
    void status(const QString& texto, bool registrar);
    void sincronizarPasta(platform::ClienteFtp& ftp, const QString& pastaServidor, const QString& pastaLocal,
                          bool regraPrograma, ResultadoSincronizacao& r);
    void instalarArquivo(platform::ClienteFtp& ftp, const QString& pastaServidor, const QString& pastaLocal,
                         const QString& nome, const QDateTime& dataServidor, bool regraPrograma,
                         ResultadoSincronizacao& r);

    ConfigFtp config_;
    QString pasta_;
    QString arquivoPrograma_;
    QString chave_;
    AvisosAtualizacao avisos_;
    std::atomic<bool> parar_{false};
};

// The update worker: one pass of AtualizadorPrograma on a thread of lowest
// priority. Every change of the window reaches it through these signals
// (queued onto the window's thread); the database update is asked through a
// blocking call so the worker waits for it.
class TThreadConnection : public QThread {
    Q_OBJECT
public:
    explicit TThreadConnection(AtualizadorPrograma& atualizador, QObject* pai = nullptr);
    ~TThreadConnection() override;

    std::atomic<bool> vKill{false};
    bool PrecisaReiniciar = false;
    bool PrecisaAtualizarBanco = false;
    ResultadoSincronizacao resultado;  // read after finished()

signals:
    void status(const QString& texto);
    void inicioTransferencia(qint64 tamanho);
    void transferencia(qint64 recebidos, qint64 tamanho);
    void fimTransferencia();
    // Connected with Qt::BlockingQueuedConnection: the receiver runs the
    // database update and writes whether it completed.
    void atualizarBanco(bool* concluida);

protected:
    void run() override;

private:
    AtualizadorPrograma& atualizador_;
};

}  // namespace core
