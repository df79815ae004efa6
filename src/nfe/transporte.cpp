// The HTTPS transport of the certificate layer: SOAP posts over libcurl with the company's certificate.
#include "core/segredo.h"
#include "nfe/certificado.h"
#include "nfe/certificado_dados.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <mutex>

namespace nfe {

namespace {

// What one Enviar call shares with its TLS callback. It borrows the certificate, and lives on
// Enviar's stack until the transfer ends. The callback can return only a CURLcode, so the readable
// reason travels back in erro.
struct Contexto {
    TDFeSSL::Dados* certificado = nullptr;
    QByteArray arquivoCAs;
    QString erro;
};

// Runs inside curl's TLS set-up: the client certificate with its chain, and the further trusted roots added to
// the system's store (curl has loaded that store before calling).
CURLcode prepararTls(CURL*, void* sslctx, void* dados) {
    auto* c = static_cast<Contexto*>(dados);
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    // These roots add to the store and replace nothing. An unreadable file stops the connection
    // instead of going on with the system's roots alone.
    if (!c->arquivoCAs.isEmpty()) {
        X509_STORE* loja = SSL_CTX_get_cert_store(ctx);
        if (X509_STORE_load_file(loja, c->arquivoCAs.constData()) != 1) {
            ERR_clear_error();
            c->erro = QStringLiteral("Arquivo de autoridades certificadoras confiáveis ilegível: ") +
                      QFile::decodeName(c->arquivoCAs);
            return CURLE_SSL_CACERT_BADFILE;
        }
    }
    if (c->certificado) {
        // The certificate is set first so that OpenSSL checks the key against it; a key that does
        // not match fails here, before the handshake.
        if (SSL_CTX_use_certificate(ctx, c->certificado->cert) != 1 ||
            SSL_CTX_use_PrivateKey(ctx, c->certificado->chave) != 1) {
            ERR_clear_error();
            c->erro = QStringLiteral("O certificado digital não pôde ser apresentado ao servidor");
            return CURLE_SSL_CERTPROBLEM;
        }
        // The chain may be null, and a chain certificate that cannot be added is passed over
        // without stopping the connection. OpenSSL takes its own reference, so cadeia keeps its
        // own.
        for (int i = 0; c->certificado->cadeia && i < sk_X509_num(c->certificado->cadeia); ++i) {
            X509* x = sk_X509_value(c->certificado->cadeia, i);
            if (SSL_CTX_add1_chain_cert(ctx, x) != 1)
                ERR_clear_error();
        }
    }
    return CURLE_OK;
}

// curl calls this once for each piece of the answer, so the pieces are appended. Returning any
// other count than the one received would make curl abort the transfer.
size_t receber(char* p, size_t tamanho, size_t n, void* dados) {
    static_cast<QByteArray*>(dados)->append(p, static_cast<qsizetype>(tamanho * n));
    return tamanho * n;
}

// The global set-up runs once per process, even when several threads send their first request
// together.
void iniciarCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Posts the XML and returns the body of any answer with a status below 400; everything else
// throws. The last argument of EDFeTransporte tells the caller whether the request may have
// reached the server: false for failures before sending, true once the server has answered with an
// error.
QString TDFeSSL::Enviar(const QString& ConteudoXML, const QString& URL, const QString& SoapAction,
                        const QString& MimeType) {
    const QUrl url(URL.trimmed());
    // Certificate-authenticated traffic goes only to an address whose identity TLS can prove.
    if (!url.isValid() || url.scheme().toLower() != QStringLiteral("https") || url.host().isEmpty())
        throw EDFeTransporte(QStringLiteral("Endereço do serviço inválido (somente https://): ") + URL, false);
    Contexto contexto;
    if (UsarCertificadoCliente) {
        // Must come before d_ is read. Without UsarCertificadoCliente the pointer stays null and
        // prepararTls presents no certificate.
        exigirCarregado();
        contexto.certificado = d_.get();
    }
    contexto.arquivoCAs = QFile::encodeName(ArquivoCAs.trimmed());

    iniciarCurl();
    CURL* curl = curl_easy_init();
    if (!curl)
        throw EDFeTransporte(QStringLiteral("Não foi possível iniciar a comunicação HTTPS"), false);
    // Frees the header list and the handle on every way out, including the throws. The list has to
    // last until then because curl uses it without copying it.
    struct Limpar {
        CURL* c;
        curl_slist* h = nullptr;
        ~Limpar() {
            curl_slist_free_all(h);
            curl_easy_cleanup(c);
        }
    } limpar{curl};

    // curl does not copy the POST body, so this buffer must stay alive and unchanged until
    // curl_easy_perform returns.
    const QByteArray corpo = ConteudoXML.toUtf8();
    const QByteArray endereco = url.toEncoded();
    QString tipo = MimeType.trimmed().isEmpty() ? QStringLiteral("application/soap+xml; charset=utf-8")
                                                : MimeType.trimmed();
    // SOAP 1.2 carries the action as a parameter of Content-Type, not in a header of its own. With
    // a blank MimeType and the action "abc" the value is application/soap+xml; charset=utf-8;
    // action="abc".
    if (!SoapAction.isEmpty())
        tipo += QStringLiteral("; action=\"") + SoapAction + u'"';
    limpar.h = curl_slist_append(limpar.h, ("Content-Type: " + tipo.toUtf8()).constData());
    // An empty Expect header stops curl from announcing larger bodies with "Expect: 100-continue"
    // and waiting for the server's go-ahead.
    limpar.h = curl_slist_append(limpar.h, "Expect:");

    QByteArray resposta;
    char erroCurl[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, endereco.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, corpo.constData());
    // The explicit size spares curl from measuring the body as a C string.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, limpar.h);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receber);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &resposta);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erroCurl);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Whatever SSLType says, the older protocols are never offered and the server is always verified.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name in the URL.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, prepararTls);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &contexto);
    // In milliseconds. The first limit covers the whole request, connection included: with 5000, a
    // connection that takes 2 seconds leaves 3 for the rest. Zero or less keeps curl's defaults.
    if (TimeOut > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(TimeOut));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(TimeOut));
    }
    // Declared outside the branch so that the password is still in reach for wiping after the
    // transfer.
    QByteArray proxy, proxyUsuario, proxySenha;
    if (!ProxyHost.trimmed().isEmpty()) {
        proxy = ProxyHost.trimmed().toUtf8();
        // Host "proxy" and port "8080" give "proxy:8080"; without a port curl uses its default.
        if (!ProxyPort.trimmed().isEmpty())
            proxy += ':' + ProxyPort.trimmed().toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        // The proxy only relays a CONNECT tunnel, so TLS and the client certificate run end to end
        // with the service.
        curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
        if (!ProxyUser.isEmpty()) {
            proxyUsuario = ProxyUser.toUtf8();
            proxySenha = core::desproteger(ProxyPass).toUtf8();
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUsuario.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxySenha.constData());
        }
    } else
        curl_easy_setopt(curl, CURLOPT_PROXY, "");

    const CURLcode r = curl_easy_perform(curl);
    if (!proxySenha.isEmpty())
        OPENSSL_cleanse(proxySenha.data(), static_cast<size_t>(proxySenha.size()));
    if (r != CURLE_OK) {
        long enviado = 0;
        curl_off_t corpoEnviado = 0;
        curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &enviado);
        curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &corpoEnviado);
        // Any byte sent counts as a possible arrival. The caller needs this because a note may
        // have been received even though its answer was lost.
        const bool podeTerChegado = enviado > 0 || corpoEnviado > 0;
        // The reason left by prepararTls comes first, as curl would only report a general TLS
        // error; then curl's detailed text, and last its generic text for the code.
        QString texto = contexto.erro.isEmpty()
                            ? QString::fromUtf8(*erroCurl ? erroCurl : curl_easy_strerror(r)).trimmed()
                            : contexto.erro;
        throw EDFeTransporte(QStringLiteral("Falha na comunicação com ") + url.host() + QStringLiteral(": ") +
                                 texto +
                                 (podeTerChegado ? QStringLiteral(" (a requisição foi enviada e pode ter chegado ao "
                                                                  "servidor)")
                                                 : QStringLiteral(" (a requisição não chegou ao servidor)")),
                             podeTerChegado);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The body is kept in the message after the status, as in "HTTP Error: 500" followed by CR LF
    // and the server's text, since a SOAP fault often arrives this way.
    if (status >= 400)
        throw EDFeTransporte(QStringLiteral("HTTP Error: %1").arg(status) +
                                 (resposta.isEmpty() ? QString() : QStringLiteral("\r\n") + QString::fromUtf8(resposta)),
                             true);
    return QString::fromUtf8(resposta);
}

}  // namespace nfe
