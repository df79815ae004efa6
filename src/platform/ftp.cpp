// The update's FTP client over libcurl.
#include "platform/ftp.h"

#include <QFile>
#include <QUrl>
#include <curl/curl.h>

#include <mutex>

namespace platform {

namespace {

// libcurl's global setup has to come before the first handle; call_once keeps clients created on
// several threads from running it twice.
void iniciarCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl may deliver a reply in several pieces, so each one is appended. Returning anything but
// the size received would abort the transfer.
size_t acumular(char* dados, size_t tamanho, size_t n, void* destino) {
    static_cast<QByteArray*>(destino)->append(dados, qsizetype(tamanho * n));
    return tamanho * n;
}

// Lets baixar tell a failed disk write from a transfer error, which libcurl reports through the
// same return code. The file is borrowed, not owned.
struct Gravacao {
    QFile* arquivo;
    bool falhou = false;
};

size_t gravar(char* dados, size_t tamanho, size_t n, void* destino) {
    auto* g = static_cast<Gravacao*>(destino);
    if (g->arquivo->write(dados, qint64(tamanho * n)) != qint64(tamanho * n)) {
        g->falhou = true;
        return 0;
    }
    return tamanho * n;
}

// The total can be 0 while the size is unknown, so the receiver must not divide by it unchecked. A
// plain 0 is returned because another value could cancel the transfer.
int informarProgresso(void* funcao, curl_off_t total, curl_off_t recebido, curl_off_t, curl_off_t) {
    const auto& f = *static_cast<const std::function<void(qint64, qint64)>*>(funcao);
    if (f)
        f(qint64(recebido), qint64(total));
    return 0;
}

}  // namespace

// Keeps the handle together with the error buffer it writes into, so the buffer lives as long as
// the requests that use it.
struct ClienteFtp::Impl {
    ParametrosFtp p;
    CURL* curl = nullptr;
    char erro[CURL_ERROR_SIZE] = {};

    QByteArray url(const QString& caminho) const {
        QUrl u;
        u.setScheme(QStringLiteral("ftp"));
        u.setHost(p.host);
        u.setPort(p.porta);
        // QUrl needs a leading slash when a host is set; toEncoded() then escapes blanks and
        // accents in the path.
        u.setPath(caminho.startsWith(QLatin1Char('/')) ? caminho : QLatin1Char('/') + caminho);
        return u.toEncoded();
    }

    // Every request starts from the same settings; the handle keeps the
    // control connection open between requests.
    void preparar(const QString& caminho) {
        // The reset discards earlier options, so callers must set their own callbacks and flags
        // after preparar, not before.
        curl_easy_reset(curl);
        erro[0] = '\0';
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
        // Passing temporaries is fine here because libcurl copies string options. The error buffer
        // is the exception: it is kept by address.
        curl_easy_setopt(curl, CURLOPT_URL, url(caminho).constData());
        curl_easy_setopt(curl, CURLOPT_USERNAME, p.usuario.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, p.senha.toUtf8().constData());
        // With exigirTls a server without TLS fails the request; otherwise the session continues
        // unencrypted. The cast matters because curl_easy_setopt is variadic and reads a long.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(p.exigirTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(p.limiteConexaoSegundos));
        curl_easy_setopt(curl, CURLOPT_FTP_RESPONSE_TIMEOUT, 60L);
        // Keeps libcurl from using signals for timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Passive mode is libcurl's default; "-" asks for active mode with the machine's own
        // address.
        if (!p.passivo)
            curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
        if (!p.proxyHost.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXY, p.proxyHost.toUtf8().constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(p.proxyPorta));
            curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
            // Tunnels FTP through the proxy with CONNECT; without this libcurl would send the
            // proxy ordinary HTTP requests for the ftp URL.
            curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
            if (!p.proxyUsuario.isEmpty()) {
                curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, p.proxyUsuario.toUtf8().constData());
                curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, p.proxySenha.toUtf8().constData());
            }
        }
    }

    void executar() {
        const CURLcode r = curl_easy_perform(curl);
        if (r != CURLE_OK) {
            // The buffer was cleared in preparar, so its text belongs to this request. The generic
            // text for the code is used when libcurl left no detail.
            const QString detalhe = QString::fromUtf8(erro).trimmed();
            throw ErroFtp(detalhe.isEmpty() ? QString::fromUtf8(curl_easy_strerror(r)) : detalhe);
        }
    }
};

ClienteFtp::ClienteFtp(const ParametrosFtp& p) : d_(std::make_unique<Impl>()) {
    iniciarCurl();
    d_->p = p;
    d_->curl = curl_easy_init();
    // A throw here skips the destructor, but the handle is null, so only Impl has to be released.
    if (!d_->curl)
        throw ErroFtp(QStringLiteral("Não foi possível iniciar o cliente FTP."));
}

ClienteFtp::~ClienteFtp() { curl_easy_cleanup(d_->curl); }

// libcurl connects only as part of a request, so a listing serves to test address and login. The
// connection can then be reused by later calls.
void ClienteFtp::conectar() { listar(QStringLiteral("/")); }

QStringList ClienteFtp::listar(const QString& pasta) {
    QByteArray resposta;
    // The trailing slash makes libcurl treat the path as a folder; without it the request would
    // fetch a file.
    d_->preparar(pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/'));
    curl_easy_setopt(d_->curl, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(d_->curl, CURLOPT_WRITEFUNCTION, acumular);
    curl_easy_setopt(d_->curl, CURLOPT_WRITEDATA, &resposta);
    d_->executar();
    QStringList nomes;
    for (const QByteArray& linha : resposta.split('\n')) {
        QString nome = QString::fromUtf8(linha).trimmed();
        // some servers answer NLST with the folder in front of each name
        nome = nome.mid(nome.lastIndexOf(QLatin1Char('/')) + 1);
        if (!nome.isEmpty() && nome != QLatin1String(".") && nome != QLatin1String(".."))
            nomes << nome;
    }
    return nomes;
}

// Asks for the file's time without its contents. Any failure, a lost connection included, gives a
// null date, so null does not prove that the file is absent.
QDateTime ClienteFtp::dataModificacao(const QString& caminho) {
    d_->preparar(caminho);
    curl_easy_setopt(d_->curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(d_->curl, CURLOPT_FILETIME, 1L);
    try {
        d_->executar();
    } catch (const ErroFtp&) {
        return {};
    }
    // Stays -1 when the server gives no time, which becomes a null date.
    curl_off_t t = -1;
    curl_easy_getinfo(d_->curl, CURLINFO_FILETIME_T, &t);
    return t < 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(qint64(t), Qt::UTC);
}

// Returns -1 both for a failed request and for a size the server does not tell.
qint64 ClienteFtp::tamanho(const QString& caminho) {
    d_->preparar(caminho);
    curl_easy_setopt(d_->curl, CURLOPT_NOBODY, 1L);
    try {
        d_->executar();
    } catch (const ErroFtp&) {
        return -1;
    }
    curl_off_t n = -1;
    curl_easy_getinfo(d_->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &n);
    return qint64(n);
}

void ClienteFtp::baixar(const QString& caminho, const QString& destino,
                        const std::function<void(qint64, qint64)>& progresso) {
    // Opening truncates the target before the transfer starts, so a failed download can leave an
    // empty or partial file there.
    QFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ErroFtp(QStringLiteral("Não foi possível gravar %1: %2").arg(destino, arquivo.errorString()));
    Gravacao g{&arquivo};
    d_->preparar(caminho);
    curl_easy_setopt(d_->curl, CURLOPT_WRITEFUNCTION, gravar);
    curl_easy_setopt(d_->curl, CURLOPT_WRITEDATA, &g);
    // libcurl skips the progress callback unless NOPROGRESS is turned off.
    curl_easy_setopt(d_->curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(d_->curl, CURLOPT_XFERINFOFUNCTION, informarProgresso);
    // This address and that of g are valid only during this call; the reset in the next preparar
    // removes them from the handle.
    curl_easy_setopt(d_->curl, CURLOPT_XFERINFODATA, &progresso);
    try {
        d_->executar();
    } catch (const ErroFtp&) {
        arquivo.close();
        if (g.falhou)
            throw ErroFtp(QStringLiteral("Não foi possível gravar %1: %2").arg(destino, arquivo.errorString()));
        throw;
    }
    // QFile buffers its writes, so the last bytes may fail only here; without this test a full
    // disk could pass for a complete download.
    if (!arquivo.flush())
        throw ErroFtp(QStringLiteral("Não foi possível gravar %1: %2").arg(destino, arquivo.errorString()));
}

}  // namespace platform
