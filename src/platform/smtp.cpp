// The automatic e-mails' SMTP client over libcurl.
#include "platform/smtp.h"

#include <curl/curl.h>

#include <cstring>

namespace platform {

namespace {

// State of one send, shared by the two libcurl callbacks: observar writes the login result that
// ler waits for. It lives on enviarSmtp's stack and only borrows the message, so both must outlast
// curl_easy_perform.
struct Envio {
    const QByteArray* mensagem = nullptr;
    qsizetype enviado = 0;
    bool autenticado = false;
    QByteArray ultimaResposta;
};

// Only the server's replies are looked at: what the client writes carries
// the login in Base64 and is never kept.
int observar(CURL*, curl_infotype tipo, char* dados, size_t n, void* usuario) {
    if (tipo != CURLINFO_HEADER_IN)
        return 0;
    auto* e = static_cast<Envio*>(usuario);
    const QByteArray linha = QByteArray(dados, qsizetype(n)).trimmed();
    if (linha.isEmpty())
        return 0;
    // Each non-empty reply replaces the one before, so after a failure this holds the last thing
    // the server said, for the error text.
    e->ultimaResposta = linha;
    // 235 is the SMTP reply code for an accepted login; this is the only place that opens the gate
    // in ler.
    if (linha.startsWith("235"))
        e->autenticado = true;
    return 0;
}

// A server that offers no login would be handed the message without one:
// the data is withheld unless the login was accepted.
size_t ler(char* destino, size_t tamanho, size_t itens, void* usuario) {
    auto* e = static_cast<Envio*>(usuario);
    if (!e->autenticado)
        return CURL_READFUNC_ABORT;
    // Hands out the message in pieces as libcurl asks. With a 40,000-byte message and a
    // 16,384-byte buffer the calls return 16,384, 16,384 and 7,232; one more would return 0, which
    // libcurl takes as the end of the data.
    const qsizetype resta = e->mensagem->size() - e->enviado;
    const qsizetype n = qMin<qsizetype>(resta, qsizetype(tamanho * itens));
    std::memcpy(destino, e->mensagem->constData() + e->enviado, size_t(n));
    e->enviado += n;
    return size_t(n);
}

QString textoCurl(CURLcode r, const char* erro) {
    // libcurl fills the buffer only when it has a detailed message; if it is still empty, the
    // generic text for the code is used.
    return erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(r));
}

}  // namespace

void enviarSmtp(const ParametrosSmtp& p, const QString& remetente, const QStringList& destinatarios,
                const QByteArray& mensagem) {
    if (p.host.trimmed().isEmpty())
        throw ErroSmtp(FaseSmtp::ConexaoOuAutenticacao, QStringLiteral("Servidor de e-mail não configurado."));
    CURL* curl = curl_easy_init();
    if (!curl)
        throw ErroSmtp(FaseSmtp::ConexaoOuAutenticacao, QStringLiteral("Não foi possível iniciar o cliente de e-mail."));
    Envio e;
    e.mensagem = &mensagem;
    char erro[CURL_ERROR_SIZE] = {0};
    QString host = p.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const bool implicita = p.seguranca == SegurancaSmtp::Implicita;
    const QByteArray url =
        QStringLiteral("%1://%2:%3").arg(implicita ? QStringLiteral("smtps") : QStringLiteral("smtp"), host).arg(p.porta).toUtf8();
    const QByteArray usuario = p.usuario.toUtf8(), senha = p.senha.toUtf8();
    const QByteArray de = QByteArray("<") + remetente.toUtf8() + '>';
    const QByteArray autoridades = p.arquivoAutoridades.toLocal8Bit();
    curl_slist* destinos = nullptr;
    for (const QString& d : destinatarios) {
        const QByteArray para = QByteArray("<") + d.trimmed().toUtf8() + '>';
        // curl_slist_append copies the string, so para may go away at the end of each pass. The
        // list itself is not copied by the handle and must live until the transfer ends.
        destinos = curl_slist_append(destinos, para.constData());
    }

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, implicita ? "smtps" : "smtp");
    // CURLUSESSL_ALL makes the transfer fail when a plain smtp session cannot be upgraded, rather
    // than go on unencrypted.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     long(p.seguranca == SegurancaSmtp::Nenhuma ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!autoridades.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, autoridades.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.constData());
    curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinos);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ler);
    curl_easy_setopt(curl, CURLOPT_READDATA, &e);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(mensagem.size()));
    // libcurl calls the debug function only in verbose mode; without this line observar would
    // never see the 235 and ler would abort every send.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, observar);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &e);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(p.limiteConexaoSegundos));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(p.limiteSegundos));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    const CURLcode r = curl_easy_perform(curl);
    curl_slist_free_all(destinos);
    curl_easy_cleanup(curl);
    if (r == CURLE_OK)
        return;
    QString texto = textoCurl(r, erro);
    // A last reply of 235 reports success at login and would mislead beside an error, so it is
    // left out.
    if (!e.ultimaResposta.isEmpty() && !e.ultimaResposta.startsWith("235"))
        texto += QStringLiteral(" (servidor: %1)").arg(QString::fromUtf8(e.ultimaResposta));
    // The login flag picks the phase. An abort by callback with the flag unset means ler was asked
    // for data before any login was accepted.
    if (!e.autenticado)
        throw ErroSmtp(FaseSmtp::ConexaoOuAutenticacao,
                       r == CURLE_ABORTED_BY_CALLBACK ? QStringLiteral("O servidor não pediu o login da conta.") : texto);
    throw ErroSmtp(FaseSmtp::Envio, texto);
}

}  // namespace platform
