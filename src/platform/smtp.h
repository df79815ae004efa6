// SMTP client of the automatic e-mails, over libcurl: implicit TLS (the
// server's certificate checked), user-name and password login, one message.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace platform {

// Where a send stopped: before the login was accepted (connection, TLS,
// login), or after it (sender, recipient, message data).
enum class FaseSmtp { ConexaoOuAutenticacao, Envio };

class ErroSmtp : public std::runtime_error {
public:
    ErroSmtp(FaseSmtp fase, const QString& texto)
        : std::runtime_error(texto.toStdString()), fase_(fase), texto_(texto) {}
    FaseSmtp fase() const { return fase_; }
    QString texto() const { return texto_; }

private:
    FaseSmtp fase_;
    QString texto_;
};

struct ParametrosSmtp {
    QString host;
    int porta = 465;
    QString usuario, senha;  // the password only in memory, never logged
    // A PEM file of the authorities trusted for the server's certificate;
    // empty: the system's store.
    QString arquivoAutoridades;
    int limiteConexaoSegundos = 30;
    int limiteSegundos = 120;
};

// Connects with TLS from the first byte, logs in (AUTH LOGIN) and sends
// `mensagem` (a whole RFC 5322 message, CR LF lines) from `remetente` to
// `destinatario`. Nothing reaches the server's DATA unless the login was
// accepted. Raises ErroSmtp with the library's and the server's texts.
void enviarSmtp(const ParametrosSmtp& p, const QString& remetente, const QString& destinatario,
                const QByteArray& mensagem);

}  // namespace platform
