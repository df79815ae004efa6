// The automatic e-mails: the installation's mail account and the one
// routine that sends a message through it, logging to logMANAGER.txt.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/smtp.h"

namespace core {

// Section "EmailAutomatico" of the INI file named after the program: keys
// Servidor, Usuario, Senha (protected, see segredo.h), Remetente; Porta
// (465 when absent) and Autoridades (a PEM file of the authorities trusted
// for the server, the system's when absent) for servers that need them.
struct ContaEmail {
    QString servidor;
    int porta = 465;
    QString usuario;
    QString senha;  // plain only in memory; never logged or shown
    QString remetente;
    QString autoridades;
};

// A password that cannot be read back (damaged, or another installation's
// key) raises ErroConfiguracao naming the key, never the value.
ContaEmail lerContaEmail(const QString& arquivoIni);

struct ResultadoEmail {
    bool enviado = false;
    QString erro;  // the text of the log line's error, for the caller to show
};

// The message as it goes to the server: sender "Ombri Automail", reply-to
// the sender, subject "Ombri - " + title, a multipart/mixed body with one
// "text/plain; charset=iso-8859-1" part (Windows-1252 bytes) and the file
// `anexo` as a second part when it is given. CR LF lines.
QByteArray montarMensagemEmail(const QString& remetente, const QString& Dest, const QString& Titulo,
                               const QString& Corpo, const QString& nomeAnexo, const QByteArray& anexo,
                               const QDateTime& momento);

struct AnexoEmail {
    QString nome;
    QByteArray dados;
};

// One message of the program's mails. The text part goes as
// "text/plain; charset=iso-8859-1" in Windows-1252 bytes.
struct MensagemEmail {
    QString nomeRemetente;   // display name of From; empty: the address alone
    QString remetente;
    QStringList responderPara;  // Reply-To; empty: none
    QStringList destinatarios;
    QStringList copias;      // Cc, also recipients of the envelope
    QString assunto;
    QString corpo;
    // When given and different from `corpo`, the body goes as
    // multipart/alternative: this text as text/plain and `corpo` as
    // text/html.
    QString corpoAlternativo;
    QString nomeAnexo;       // empty: no attachment
    QByteArray anexo;
    QList<AnexoEmail> anexos;  // after `anexo`, in order
    bool prioridadeMaxima = false;  // X-Priority 1 and its twins
};

// One plain address, nothing that could open another header or recipient.
bool enderecoEmailValido(const QString& endereco);

// The whole message, CR LF lines.
QByteArray montarMensagem(const MensagemEmail& e, const QDateTime& momento);

// Section "Email" of ini/com.ini: the account the quotes and the purchase
// orders are mailed through. PassCot holds the protected form (segredo.h);
// SegurancaCot ("SSL", "STARTTLS" or "NENHUMA") and AutoridadesCot (a PEM
// file of the authorities trusted for the server) are optional: without the
// first, port 465 is TLS from the first byte and any other port STARTTLS.
struct ContaEmailCom {
    QString HostCot;
    int PortCot = 25;
    QString UserCot;
    QString PassCot;  // plain only in memory; never logged or shown
    QString AssuntCot, MensagemCot, PadraoCot;
    platform::SegurancaSmtp seguranca = platform::SegurancaSmtp::StartTls;
    QString autoridades;
};

// The quotes' account in the same section: HostOrc, PortOrc, UserOrc,
// PassOrc, AssuntoOrc, Mensagem, PadraoOrc, SegurancaOrc, AutoridadesOrc,
// read into the same fields under the same rules.
enum class ContaCom { Cotacao, Orcamento };

// A port that is no number, an unknown SegurancaCot or a password that
// cannot be read back raise ErroConfiguracao naming the key, never the value.
ContaEmailCom lerEmailCom(const QString& arquivoComIni, ContaCom qual = ContaCom::Cotacao);

// The mail of a document already written as a file, through the quotes' or
// the purchase orders' account: the account's errors; "Favor configurar a
// conta de email!" without a host; the address asked under `rotuloEndereco`
// when `endereco` is empty (no answer ends here, nothing sent); an address
// holding a line break refused; then the message (sender and display name
// PadraoCot, the subject, the body with the thanks, highest priority, the
// file attached), the send and its outcome. Everything is told through the
// dialogs; nothing is raised for a mail failure.
void enviarArquivoEmailCom(const QString& arquivoComIni, ContaCom qual, const QString& endereco,
                           const QString& rotuloEndereco, const QString& arquivo);

// Sends through the account; a send refused after the login is tried once
// more on a new connection. A failure to connect or to log in is not
// retried. Returns the outcome and the last error's text.
ResultadoEmail enviarEmailCom(const ContaEmailCom& conta, const MensagemEmail& mensagem);

// Sends one message through `conta`; the attachment only when the file
// exists. Writes the log lines "FEMAIL - Mensagem enviada com sucesso!",
// "FEMAIL - Erro na conexão ou autenticação: " + text or
// "FEMAIL - Erro ao enviar a mensagem: " + text, and returns the outcome.
ResultadoEmail EnviarFEmail(const ContaEmail& conta, const QString& Dest, const QString& Titulo,
                            const QString& Corpo, const QString& Anexo);

}  // namespace core
