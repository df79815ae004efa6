// The program's SMTP client, over libcurl: TLS from the first byte or by
// STARTTLS (the server's certificate checked), plain only when a setting says
// so; user-name and password login; one message to one or more recipients.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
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

// Implicita: TLS from the first byte (port 465); StartTls: the session is
// upgraded before the login and refused when the server cannot; Nenhuma: no
// encryption at all, only by an explicit setting.
enum class SegurancaSmtp { Implicita, StartTls, Nenhuma };

struct ParametrosSmtp {
    QString host;
    int porta = 465;
    SegurancaSmtp seguranca = SegurancaSmtp::Implicita;
    QString usuario, senha;  // the password only in memory, never logged
    // A PEM file of the authorities trusted for the server's certificate;
    // empty: the system's store.
    QString arquivoAutoridades;
    int limiteConexaoSegundos = 30;
    int limiteSegundos = 120;
};

// Connects as `p.seguranca` says, logs in (AUTH LOGIN) and sends
// `mensagem` (a whole RFC 5322 message, CR LF lines) from `remetente` to
// the recipients. Nothing reaches the server's DATA unless the login was
// accepted. Raises ErroSmtp with the library's and the server's texts.
void enviarSmtp(const ParametrosSmtp& p, const QString& remetente, const QStringList& destinatarios,
                const QByteArray& mensagem);
inline void enviarSmtp(const ParametrosSmtp& p, const QString& remetente, const QString& destinatario,
                       const QByteArray& mensagem) {
    enviarSmtp(p, remetente, QStringList{destinatario}, mensagem);
}

}  // namespace platform
