// The automatic e-mails: account, message and the send with its log lines.
#include "core/email.h"

#include "core/codigo_pagina.h"
#include "core/configuracao_local.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "platform/smtp.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace core {

namespace {

// The section lerContaEmail reads, also quoted in its error texts. lerEmailCom reads a different
// section, "Email".
const QString kSessao = QStringLiteral("EmailAutomatico");

bool enderecoValido(const QString& e) { return enderecoEmailValido(e); }

// Accepts 0x20 to 0x7E only, so a tab or line break counts as non-ASCII and sends the text down
// the encoded path. Empty text gives true.
bool soAscii(const QString& t) {
    for (const QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// RFC 2047 encoded words in the message's charset, each at most 75 characters.
QByteArray cabecalhoCodificado(const QString& texto) {
    // Printable ASCII goes out as it is, whatever its length; folding happens only between encoded
    // words.
    if (soAscii(texto))
        return texto.toLatin1();
    const QByteArray bytes = paraWindows1252(texto);
    const QByteArray inicio = "=?ISO-8859-1?Q?", fim = "?=";
    QByteArray saida, palavra;
    // Windows-1252 has one byte per character, so a cut between two encoded words can never split
    // a character.
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        QByteArray c;
        if (b == ' ')
            c = "_";
        else if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '-' || b == '.')
            c = QByteArray(1, ch);
        else
            c = "=" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        // The prefix takes 15 characters and the suffix 2, which leaves 58 for the text. c is
        // added whole, so "=E9" is never cut: 19 such triples make 57, and the twentieth opens a
        // new word.
        if (inicio.size() + palavra.size() + c.size() + fim.size() > 75) {
            // CR LF and a space fold the header. Mail readers drop the white space between
            // neighbouring encoded words, so the cut does not show in the text.
            saida += (saida.isEmpty() ? "" : "\r\n ") + inicio + palavra + fim;
            palavra.clear();
        }
        palavra += c;
    }
    // The loop writes a word out only when the next character does not fit, so the last word is
    // still pending here.
    saida += (saida.isEmpty() ? "" : "\r\n ") + inicio + palavra + fim;
    return saida;
}

// A display name as RFC 5322 wants it before the address: atoms as they
// are, a quoted string when it holds specials ("@", "."), encoded words
// outside ASCII; empty gives nothing.
QByteArray nomeExibido(const QString& nome) {
    QString n = nome;
    // Without this, a line break in a plain ASCII name would fail soAscii and the whole name would
    // be encoded, break included.
    n.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    n = n.trimmed();
    if (n.isEmpty())
        return {};
    // Tested before the quoting below, because an encoded word is not recognised inside a quoted
    // string.
    if (!soAscii(n))
        return cabecalhoCodificado(n) + " ";
    // The dot, the comma and "@" are not in this set. "Ombri Automail" goes out bare, while "Loja
    // S.A." falls through and is quoted. The trailing space in each result separates the name from
    // the "<" that montarMensagem adds.
    static const QRegularExpression atomos(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~ -]+$"));
    if (atomos.match(n).hasMatch())
        return n.toLatin1() + " ";
    // Backslashes are doubled first; in the other order, the ones put before the quotes would be
    // doubled as well. The name a"b becomes a\"b.
    n.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return "\"" + n.toLatin1() + "\" ";
}

// Encodes line by line: the text is split at LF and a CR before it dropped, so LF and CR LF input
// both come out as CR LF. A CR elsewhere is encoded as =0D. The last line gets no line break;
// parteTexto adds it.
QByteArray quotedPrintable(const QByteArray& bytes) {
    QByteArray saida;
    const QList<QByteArray> linhas = bytes.split('\n');
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QByteArray linha = linhas[i];
        if (linha.endsWith('\r'))
            linha.chop(1);
        QByteArray atual;
        for (qsizetype j = 0; j < linha.size(); ++j) {
            const auto b = static_cast<unsigned char>(linha[j]);
            // A space or tab at the end of a line is written as =20 or =09, since mail transport
            // may strip trailing white space.
            const bool ultimo = j == linha.size() - 1;
            QByteArray c;
            if ((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !ultimo))
                c = QByteArray(1, char(b));
            else
                c = "=" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
            // Quoted-printable lines hold at most 76 characters; stopping at 75 leaves room for
            // the "=" of the soft break, which the reader removes again. Escapes are added whole,
            // so none is split across lines.
            if (atual.size() + c.size() > 75) {
                saida += atual + "=\r\n";
                atual.clear();
            }
            atual += c;
        }
        saida += atual;
        if (i + 1 < linhas.size())
            saida += "\r\n";
    }
    return saida;
}

// A quote or backslash would need escaping inside the quoted form, so such names take the RFC 2231
// form too. For "ação.pdf" and the parameter filename the result is
// filename*=UTF-8''a%C3%A7%C3%A3o.pdf.
QByteArray parametroNome(const char* nome, const QString& arquivo) {
    if (soAscii(arquivo) && !arquivo.contains(QLatin1Char('"')) && !arquivo.contains(QLatin1Char('\\')))
        return QByteArray(nome) + "=\"" + arquivo.toLatin1() + "\"";
    // RFC 2231 for names outside ASCII
    return QByteArray(nome) + "*=UTF-8''" + arquivo.toUtf8().toPercentEncoding();
}

// Goes by the text after the last dot, in any case: "nota.XML" gives application/xml. The content
// is not looked at, and a name without a suffix gets the generic type.
QByteArray tipoAnexo(const QString& nome) {
    const QString sufixo = QFileInfo(nome).suffix().toLower();
    if (sufixo == QLatin1String("pdf"))
        return "application/pdf";
    if (sufixo == QLatin1String("xml"))
        return "application/xml";
    return "application/octet-stream";
}

// Two 64-bit numbers in hexadecimal without leading zeros, so the length varies, up to 32 digits.
// It makes the boundaries and the Message-ID differ from one message to the next.
QByteArray aleatorio() {
    return QByteArray::number(QRandomGenerator::system()->generate64(), 16)
           + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
}

// Blank entries are skipped, and a list with nothing else gives an empty result, which is how
// montarMensagem knows to leave out Reply-To and Cc.
QByteArray listaEnderecos(const QStringList& enderecos) {
    QByteArray lista;
    for (const QString& d : enderecos)
        if (!d.trimmed().isEmpty())
            lista += (lista.isEmpty() ? "" : ", ") + QByteArray("<") + d.trimmed().toUtf8() + ">";
    return lista;
}

// The closing CR LF matters: a boundary line must start at the beginning of a line, and
// quotedPrintable ends without a break.
QByteArray parteTexto(const char* tipo, const QString& texto) {
    return QByteArray("Content-Type: ") + tipo + "; charset=iso-8859-1\r\n"
           + "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + quotedPrintable(paraWindows1252(texto))
           + "\r\n";
}

QByteArray parteAnexo(const QString& nome, const QByteArray& dados) {
    QByteArray m = "Content-Type: " + tipoAnexo(nome) + "; " + parametroNome("name", nome) + "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; " + parametroNome("filename", nome) + "\r\n\r\n";
    const QByteArray b64 = dados.toBase64();
    // Base64 is cut into lines of 76 characters, the MIME limit. Each ends in CR LF, so the next
    // boundary starts on its own line; an empty file gives no lines at all.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        m += b64.mid(i, 76) + "\r\n";
    return m;
}

void registrar(const QString& linha) {
    // The log records the outcome, but a log that cannot be
    // written must not turn a sent message into a failure for the caller.
    try {
        // Only Erro and its subclasses are swallowed; an exception of another type would still
        // reach the caller.
        Logtxt(linha);
    } catch (const Erro&) {
    }
}

// The log line gets prefix and text, the caller only the text, so the prefix does not appear in
// what is shown to the user.
ResultadoEmail falha(const QString& prefixo, const QString& texto) {
    registrar(prefixo + texto);
    return {false, texto};
}

const QString kErroConexao = QStringLiteral("FEMAIL - Erro na conexão ou autenticação: ");
const QString kErroEnvio = QStringLiteral("FEMAIL - Erro ao enviar a mensagem: ");

}  // namespace

// Asks for exactly one "@" with at least one permitted character on each side. It checks form
// only: a domain without a dot passes, while an empty text or two addresses joined by ";" or ","
// do not match.
bool enderecoEmailValido(const QString& e) {
    static const QRegularExpression forma(QStringLiteral("^[^\\s<>()\\[\\],;:\"@\\\\]+@[^\\s<>()\\[\\],;:\"@\\\\]+$"));
    return forma.match(e).hasMatch();
}

ContaEmail lerContaEmail(const QString& arquivoIni) {
    const ValoresIni ini(arquivoIni);
    ContaEmail c;
    c.servidor = ini.texto(kSessao, QStringLiteral("Servidor"));
    c.usuario = ini.texto(kSessao, QStringLiteral("Usuario"));
    c.remetente = ini.texto(kSessao, QStringLiteral("Remetente"));
    c.autoridades = ini.texto(kSessao, QStringLiteral("Autoridades"));
    const QString porta = ini.texto(kSessao, QStringLiteral("Porta"));
    // An empty key keeps the default of 465. Otherwise the text must be a whole number from 1 to
    // 65535: "abc" fails the conversion, and "70000" converts but is refused by the range.
    if (!porta.isEmpty()) {
        bool ok = false;
        c.porta = porta.toInt(&ok);
        if (!ok || c.porta <= 0 || c.porta > 65535)
            throw ErroConfiguracao(
                QStringLiteral("O arquivo %1 tem um valor inválido na chave %2/Porta: é esperado um número de porta.")
                    .arg(arquivoIni, kSessao));
    }
    try {
        // ErroSegredo is turned into ErroConfiguracao so that callers have one type to catch;
        // Tfrmmodulo::EnviarFEmail catches just that one.
        c.senha = desproteger(ini.texto(kSessao, QStringLiteral("Senha")));
    } catch (const ErroSegredo& e) {
        throw ErroConfiguracao(QStringLiteral("O arquivo %1 tem um valor inválido na chave %2/Senha: %3")
                                   .arg(arquivoIni, kSessao, e.texto()));
    }
    return c;
}

// Writes the headers, a blank line, then the parts between boundary lines. The time comes from the
// caller, but the boundaries and the Message-ID are random, so two calls with equal arguments give
// different bytes.
QByteArray montarMensagem(const MensagemEmail& e, const QDateTime& momento) {
    // "=_" cannot occur in the encoded parts: quoted-printable follows "=" with hexadecimal digits
    // or a line end, and base64 has no "_". The boundary therefore cannot be mistaken for content.
    const QByteArray fronteira = "=_Ombri_" + aleatorio();
    QString assunto = e.assunto;
    assunto.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    const QString dominio = e.remetente.section(QLatin1Char('@'), 1);

    QByteArray m;
    // The sign is written apart because hours and minutes both use the absolute value. An offset
    // of -10800 seconds is -180 minutes and gives "-0300"; 330 minutes gives "+0530".
    const int minutos = momento.offsetFromUtc() / 60;
    const QByteArray fuso = QByteArray(minutos < 0 ? "-" : "+")
                            + QByteArray::number(qAbs(minutos) / 60).rightJustified(2, '0')
                            + QByteArray::number(qAbs(minutos) % 60).rightJustified(2, '0');
    // The C locale gives the English day and month names the mail date format requires, whatever
    // language the system runs in.
    m += "Date: " + QLocale::c().toString(momento, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + " "
         + fuso + "\r\n";
    m += "From: " + nomeExibido(e.nomeRemetente) + "<" + e.remetente.toUtf8() + ">\r\n";
    if (const QByteArray responder = listaEnderecos(e.responderPara); !responder.isEmpty())
        m += "Reply-To: " + responder + "\r\n";
    m += "To: " + listaEnderecos(e.destinatarios) + "\r\n";
    if (const QByteArray copias = listaEnderecos(e.copias); !copias.isEmpty())
        m += "Cc: " + copias + "\r\n";
    m += "Subject: " + cabecalhoCodificado(assunto) + "\r\n";
    m += "Message-ID: <" + aleatorio() + "@" + dominio.toUtf8() + ">\r\n";
    if (e.prioridadeMaxima)
        m += "X-Priority: 1 (Highest)\r\nX-MSMail-Priority: High\r\nImportance: high\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    m += "--" + fronteira + "\r\n";
    // Without a differing alternative text, corpo goes as text/plain, so HTML in it would be shown
    // as source. To send HTML, corpoAlternativo must be filled as well.
    if (!e.corpoAlternativo.isEmpty() && e.corpoAlternativo != e.corpo) {
        const QByteArray alternativa = "=_Ombri_alt_" + aleatorio();
        m += "Content-Type: multipart/alternative; boundary=\"" + alternativa + "\"\r\n\r\n";
        // Plain text comes first and HTML last, because readers show the last alternative they
        // support.
        m += "--" + alternativa + "\r\n" + parteTexto("text/plain", e.corpoAlternativo);
        m += "--" + alternativa + "\r\n" + parteTexto("text/html", e.corpo);
        // The inner multipart is closed here, before the outer boundary appears again for the
        // attachments.
        m += "--" + alternativa + "--\r\n";
    } else {
        m += parteTexto("text/plain", e.corpo);
    }
    // The name decides, not the bytes: an empty file with a name is still attached, and bytes
    // without a name are left out.
    if (!e.nomeAnexo.isEmpty())
        m += "--" + fronteira + "\r\n" + parteAnexo(e.nomeAnexo, e.anexo);
    for (const AnexoEmail& a : e.anexos)
        m += "--" + fronteira + "\r\n" + parteAnexo(a.nome, a.dados);
    m += "--" + fronteira + "--\r\n";
    return m;
}

QByteArray montarMensagemEmail(const QString& remetente, const QString& Dest, const QString& Titulo,
                               const QString& Corpo, const QString& nomeAnexo, const QByteArray& anexo,
                               const QDateTime& momento) {
    MensagemEmail e;
    e.nomeRemetente = QStringLiteral("Ombri Automail");
    e.remetente = remetente;
    e.responderPara = QStringList{remetente};
    e.destinatarios = QStringList{Dest};
    e.assunto = QStringLiteral("Ombri - ") + Titulo;
    e.corpo = Corpo;
    e.nomeAnexo = nomeAnexo;
    e.anexo = anexo;
    return montarMensagem(e, momento);
}

// Checks the account, the address and the attachment before connecting. Those failures and an
// ErroSmtp from the send leave through falha, so they are logged and returned rather than raised.
// The send is tried once, unlike in enviarEmailCom.
ResultadoEmail EnviarFEmail(const ContaEmail& conta, const QString& Dest, const QString& Titulo,
                            const QString& Corpo, const QString& Anexo) {
    if (conta.servidor.trimmed().isEmpty() || conta.remetente.trimmed().isEmpty())
        return falha(kErroConexao, QStringLiteral("A conta de e-mail do sistema não está configurada."));
    if (!enderecoValido(conta.remetente.trimmed()))
        return falha(kErroConexao, QStringLiteral("O endereço do remetente da conta de e-mail é inválido."));
    const QString destino = Dest.trimmed();
    // The text is quoted as it was given, with control characters turned into spaces so that the
    // log entry stays on one line.
    if (!enderecoValido(destino))
        return falha(kErroEnvio, QStringLiteral("Endereço de e-mail inválido: \"%1\".")
                                     .arg(QString(Dest).replace(QRegularExpression(QStringLiteral("[\\x00-\\x1F]")),
                                                                QStringLiteral(" "))));

    QString nomeAnexo;
    QByteArray anexo;
    const QFileInfo info(Anexo);
    // A path that does not exist or is a folder sends the message without an attachment; a file
    // that exists but cannot be opened stops the send.
    if (!Anexo.isEmpty() && info.isFile()) {
        QFile f(Anexo);
        if (!f.open(QIODevice::ReadOnly))
            return falha(kErroEnvio, QStringLiteral("Não foi possível ler o anexo %1: %2").arg(Anexo, f.errorString()));
        anexo = f.readAll();
        nomeAnexo = info.fileName();
    }
    const QByteArray mensagem = montarMensagemEmail(conta.remetente.trimmed(), destino, Titulo, Corpo, nomeAnexo,
                                                    anexo, QDateTime::currentDateTime());

    platform::ParametrosSmtp p;
    p.host = conta.servidor;
    p.porta = conta.porta;
    p.usuario = conta.usuario;
    p.senha = conta.senha;
    p.arquivoAutoridades = conta.autoridades;
    try {
        platform::enviarSmtp(p, conta.remetente.trimmed(), destino, mensagem);
    } catch (const platform::ErroSmtp& e) {
        // The phase picks the log prefix, which tells a server or login problem from a refused
        // message.
        return falha(e.fase() == platform::FaseSmtp::ConexaoOuAutenticacao ? kErroConexao : kErroEnvio, e.texto());
    }
    registrar(QStringLiteral("FEMAIL - Mensagem enviada com sucesso!"));
    return {true, {}};
}

ContaEmailCom lerEmailCom(const QString& arquivoComIni, ContaCom qual) {
    const QString sessao = QStringLiteral("Email");
    // the purchase orders' keys and the quotes' keys of the same section
    const bool orc = qual == ContaCom::Orcamento;
    // The key pairs are spelled out because their names follow no common pattern: AssuntCot pairs
    // with AssuntoOrc, and MensagemCot with plain Mensagem.
    const auto chave = [orc](const char* cotacao, const char* orcamento) { return orc ? orcamento : cotacao; };
    const auto ler = [&](const char* k) { return LeInistr(arquivoComIni, sessao, QString::fromLatin1(k), {}); };
    // Only builds the exception; the caller throws it. The key is passed in so that the text names
    // the one actually read, Cot or Orc.
    const auto invalido = [&](const char* k, const QString& esperado) {
        return ErroConfiguracao(QStringLiteral("O arquivo %1 tem um valor inválido na chave %2/%3: %4")
                                    .arg(arquivoComIni, sessao, QString::fromLatin1(k), esperado));
    };
    ContaEmailCom c;
    c.HostCot = ler(chave("HostCot", "HostOrc")).trimmed();
    c.UserCot = ler(chave("UserCot", "UserOrc"));
    c.AssuntCot = ler(chave("AssuntCot", "AssuntoOrc"));
    c.MensagemCot = ler(chave("MensagemCot", "Mensagem"));
    c.PadraoCot = ler(chave("PadraoCot", "PadraoOrc")).trimmed();
    c.autoridades = ler(chave("AutoridadesCot", "AutoridadesOrc")).trimmed();
    const char* chavePorta = chave("PortCot", "PortOrc");
    if (const QString porta = ler(chavePorta).trimmed(); !porta.isEmpty()) {
        bool ok = false;
        c.PortCot = porta.toInt(&ok);
        if (!ok || c.PortCot <= 0 || c.PortCot > 65535)
            throw invalido(chavePorta, QStringLiteral("é esperado um número de porta."));
    }
    const char* chaveSeguranca = chave("SegurancaCot", "SegurancaOrc");
    const QString seguranca = ler(chaveSeguranca).trimmed().toUpper();
    // Needs PortCot already read. With both keys empty the port stays 25 and STARTTLS is chosen;
    // with port 465 and no security key, TLS starts with the connection.
    if (seguranca.isEmpty())
        c.seguranca = c.PortCot == 465 ? platform::SegurancaSmtp::Implicita : platform::SegurancaSmtp::StartTls;
    else if (seguranca == QLatin1String("SSL"))
        c.seguranca = platform::SegurancaSmtp::Implicita;
    else if (seguranca == QLatin1String("STARTTLS"))
        c.seguranca = platform::SegurancaSmtp::StartTls;
    else if (seguranca == QLatin1String("NENHUMA"))
        c.seguranca = platform::SegurancaSmtp::Nenhuma;
    else
        throw invalido(chaveSeguranca, QStringLiteral("são esperados SSL, STARTTLS ou NENHUMA."));
    const char* chaveSenha = chave("PassCot", "PassOrc");
    try {
        c.PassCot = desproteger(ler(chaveSenha));
    } catch (const ErroSegredo& e) {
        throw invalido(chaveSenha, e.texto());
    }
    return c;
}

// Writes no log line, unlike EnviarFEmail; the outcome reaches the user only if the caller shows
// it.
ResultadoEmail enviarEmailCom(const ContaEmailCom& conta, const MensagemEmail& mensagem) {
    platform::ParametrosSmtp p;
    p.host = conta.HostCot;
    p.porta = conta.PortCot;
    p.seguranca = conta.seguranca;
    p.usuario = conta.UserCot;
    p.senha = conta.PassCot;
    p.arquivoAutoridades = conta.autoridades;
    QStringList destinos;
    // Blank entries are skipped, but one malformed address stops the whole send before any
    // connection, so no recipient gets the message.
    for (const QString& d : mensagem.destinatarios)
        if (!d.trimmed().isEmpty()) {
            if (!enderecoValido(d.trimmed()))
                return {false, QStringLiteral("Endereço de e-mail inválido: \"%1\".")
                                   .arg(QString(d).replace(QRegularExpression(QStringLiteral("[\\x00-\\x1F]")),
                                                           QStringLiteral(" ")))};
            destinos << d.trimmed();
        }
    if (destinos.isEmpty())
        return {false, QStringLiteral("Nenhum destinatário informado.")};
    if (!enderecoValido(mensagem.remetente.trimmed()))
        return {false, QStringLiteral("O endereço do remetente da conta de e-mail é inválido.")};
    MensagemEmail m = mensagem;
    m.destinatarios = destinos;
    // Built once, outside the loop, so a second attempt carries the same Message-ID and date as
    // the first.
    const QByteArray bytes = montarMensagem(m, QDateTime::currentDateTime());
    QString erro;
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            platform::enviarSmtp(p, m.remetente.trimmed(), destinos, bytes);
            return {true, {}};
        } catch (const platform::ErroSmtp& e) {
            erro = e.texto();
            // Leaves the loop on a connection or login failure. Other failures go round once more,
            // and erro then holds the text of the second attempt.
            if (e.fase() == platform::FaseSmtp::ConexaoOuAutenticacao)
                break;
        }
    }
    return {false, erro};
}

void enviarArquivoEmailCom(const QString& arquivoComIni, ContaCom qual, const QString& endereco,
                           const QString& rotuloEndereco, const QString& arquivo) {
    ContaEmailCom conta;
    try {
        conta = lerEmailCom(arquivoComIni, qual);
    } catch (const ErroConfiguracao& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    if (conta.HostCot.isEmpty()) {
        dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Favor configurar a conta de email!"));
        return;
    }
    QString email = endereco.trimmed();
    if (email.isEmpty()) {
        const std::optional<QString> digitado = dialogos().pedirTexto(QStringLiteral("Email"), rotuloEndereco, {});
        // A cancelled dialog and a blank answer end alike, without a message.
        if (!digitado || digitado->trimmed().isEmpty())
            return;
        email = digitado->trimmed();
    }
    // a line break would start another header or command of the message
    if (email.contains(QLatin1Char('\r')) || email.contains(QLatin1Char('\n'))) {
        dialogos().erro(QStringLiteral("Erro"),
                        QStringLiteral("Endereço de e-mail inválido: um endereço não pode ter quebra de linha."));
        return;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Não foi possível ler o arquivo %1.").arg(arquivo));
        return;
    }
    MensagemEmail m;
    m.nomeRemetente = conta.PadraoCot;
    m.remetente = conta.PadraoCot;
    // A run of separators counts as one, so "; " between two addresses gives two entries. A text
    // of separators alone gives an empty list, which enviarEmailCom answers with "Nenhum
    // destinatário informado."
    m.destinatarios = email.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts);
    m.assunto = conta.AssuntCot;
    m.corpo = conta.MensagemCot + QStringLiteral("\r\n\r\nObrigado pela preferencia");
    m.nomeAnexo = QFileInfo(arquivo).fileName();
    m.anexo = f.readAll();
    m.prioridadeMaxima = true;
    const ResultadoEmail r = enviarEmailCom(conta, m);
    if (r.enviado)
        dialogos().informacao(QStringLiteral("Informação"), QStringLiteral("Email enviado com sucesso"));
    else
        dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Erro ao Enviar Email!\nMensagem: ") + r.erro);
}

// Reads the account from the INI file at each call, so a changed setting holds from the next
// message on. A bad setting is logged and returned as a failed send instead of raised.
ResultadoEmail Tfrmmodulo::EnviarFEmail(const QString& Dest, const QString& Titulo, const QString& Corpo,
                                        const QString& Anexo) {
    ContaEmail conta;
    try {
        conta = lerContaEmail(arquivoIniPrograma());
    } catch (const ErroConfiguracao& e) {
        return falha(kErroConexao, e.texto());
    }
    // The core:: is needed: inside the class the bare name finds this member, which hides the free
    // function.
    return core::EnviarFEmail(conta, Dest, Titulo, Corpo, Anexo);
}

}  // namespace core
