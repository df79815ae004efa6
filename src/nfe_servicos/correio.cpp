// The NF-e component's mail over the program's message builder and SMTP client.
#include "nfe_servicos/correio.h"

#include "core/email.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace nfe {

namespace {

// Turns each control character from U+0000 to U+001F into a space, so a line break inside a
// rejected address cannot split the error message that quotes it.
QString semControles(QString t) {
    return t.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1F]")), QStringLiteral(" "));
}

// Blank entries are dropped, and order and duplicates are kept. The first invalid entry throws, so
// the caller never works with a partly checked list.
QStringList enderecos(const QStringList& lista) {
    QStringList saida;
    for (const QString& e : lista) {
        const QString t = e.trimmed();
        if (t.isEmpty())
            continue;
        if (!core::enderecoEmailValido(t))
            throw EDUVoDFeException(QStringLiteral("Endereço de e-mail inválido: \"%1\".").arg(semControles(e)));
        saida << t;
    }
    return saida;
}

}  // namespace

QString RetirarTags(const QString& texto) {
    QString saida;
    saida.reserve(texto.size());
    qsizetype i = 0;
    while (i < texto.size()) {
        if (texto[i] == u'<') {
            const qsizetype fim = texto.indexOf(u'>', i);
            // A "<" with no ">" after it drops the rest of the text: "a<b>c<d" gives "ac".
            if (fim < 0)
                break;
            i = fim + 1;
            continue;
        }
        saida += texto[i++];
    }
    return saida;
}

void TDUVoMailSmtp::Enviar(const TMensagemEmail& mensagem) {
    core::MensagemEmail m;
    m.nomeRemetente = NomeRemetente;
    // value(0) gives an empty string for an empty list, so a blank sender reaches the error below
    // instead of an out-of-range access.
    m.remetente = enderecos({Remetente}).value(0);
    if (m.remetente.isEmpty())
        throw EDUVoDFeException(QStringLiteral("O endereço do remetente da conta de e-mail não foi informado."));
    m.destinatarios = enderecos({mensagem.Para});
    if (m.destinatarios.isEmpty())
        throw EDUVoDFeException(QStringLiteral("Nenhum destinatário informado."));
    m.copias = enderecos(mensagem.CC);
    m.responderPara = enderecos(mensagem.ResponderPara);
    m.assunto = mensagem.Assunto;
    if (!mensagem.Mensagem.isEmpty()) {
        m.corpo = mensagem.Mensagem.join(QStringLiteral("\r\n"));
        m.corpoAlternativo = RetirarTags(m.corpo);
    }
    // Either field is enough: a named document with no bytes is still attached.
    if (!mensagem.Documento.isEmpty() || !mensagem.NomeDocumento.isEmpty())
        m.anexos.append({mensagem.NomeDocumento, mensagem.Documento});
    for (const QString& arquivo : mensagem.Anexos) {
        if (arquivo.trimmed().isEmpty())
            continue;
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw EDUVoDFeException(QStringLiteral("Não foi possível ler o anexo %1: %2").arg(arquivo, f.errorString()));
        m.anexos.append({QFileInfo(arquivo).fileName(), f.readAll()});
    }
    // SMTP delivers by the envelope and not by the headers, so the copies must be in the recipient
    // list as well as in the message.
    platform::enviarSmtp(Servidor, m.remetente, m.destinatarios + m.copias, core::montarMensagem(m, Agora()));
}

}  // namespace nfe
