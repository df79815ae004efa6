// The mail component of the NF-e component: the program's MIME message sent through its SMTP client.
#pragma once

#include "nfe/componente.h"
#include "platform/smtp.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace nfe {

// The body with every tag, from a "<" to the next ">", removed: the plain alternative of an HTML body.
QString RetirarTags(const QString& texto);

class TDUVoMailSmtp : public TDUVoMail {
public:
    platform::ParametrosSmtp Servidor;  // the password only in memory, never logged
    QString Remetente;
    QString NomeRemetente;
    // The clock of the Date header; tests fix it.
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };

    // Refuses an invalid address (recipient, copy, reply-to, sender) or an unreadable attachment before
    // connecting; the SMTP client's failures propagate as platform::ErroSmtp.
    void Enviar(const TMensagemEmail& mensagem) override;
};

}  // namespace nfe
