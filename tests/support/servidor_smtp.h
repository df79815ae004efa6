// An SMTP server for the mail tests: Debian's python3-aiosmtpd on 127.0.0.1
// with implicit TLS, STARTTLS or no encryption, under a certificate
// authority made for the run, one account with LOGIN authentication. It keeps each message it received,
// parsed back by Python's e-mail package, and the commands it saw.
#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace teste {

class ServidorSmtp {
public:
    enum class Seguranca { Implicita, StartTls, Nenhuma };
    // `exigirLogin` false: a server that offers no login at all. `falhas`:
    // how many messages it refuses at DATA (451) before it takes one.
    ServidorSmtp(const QString& usuario, const QString& senha, bool exigirLogin = true,
                 Seguranca seguranca = Seguranca::Implicita, int falhas = 0);
    ~ServidorSmtp();
    ServidorSmtp(const ServidorSmtp&) = delete;
    ServidorSmtp& operator=(const ServidorSmtp&) = delete;

    bool ativo() const { return porta_ > 0; }
    int porta() const { return porta_; }
    QString erro() const { return erro_; }
    // The PEM of the authority that signed the server's certificate.
    QString arquivoAutoridade() const;

    // One object per message: "nome" and "endereco" of From, "responder",
    // "assunto" (decoded), "para" (envelope), "prioridade" (X-Priority),
    // "tls" (whether the session was encrypted), "cc" (the Cc addresses),
    // "textos" (each text body: "tipo" and the decoded "texto"), and "partes": each with
    // "content_type" (the header as sent), "charset", "arquivo" and "base64"
    // of the decoded bytes.
    std::vector<QJsonObject> mensagens() const;
    // "login-ok", "login-recusado", "mail", "dados" in the order seen.
    QStringList eventos() const;

private:
    QTemporaryDir pasta_;
    QProcess processo_;
    int porta_ = 0;
    QString erro_;
};

}  // namespace teste
