// The authorisation protocol of a note (protNFe) and the processed-note document nfeProc.
#include "nfe/protocolo.h"

#include "nfe/fuso_horario.h"
#include "nfe/leitor.h"
#include "nfe/textos.h"
#include "nfe/uf.h"

#include <QFile>

namespace nfe {

namespace {

const QString kNaoEncontrado = QString::fromUtf8("Arquivo não encontrado");
const QString kNenhumValor = QStringLiteral("Nenhum valor informado");

// Returns false for an empty path or a file that cannot be opened, leaving `texto` untouched. The
// bytes are read as UTF-8 whatever encoding the XML declaration names.
bool lerArquivo(const QString& caminho, QString& texto) {
    QFile f(caminho);
    if (caminho.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    texto = QString::fromUtf8(f.readAll());
    return true;
}

// The text between the first `abre` and the next `fecha`; empty when either is missing.
QString entre(const QString& texto, const QString& abre, const QString& fecha) {
    // Plain text search, with no XML parsing: the delimiters must match character for character
    // and are left out of the result. With `Id="NFe` and `"`, the text `Id="NFe3525"` gives
    // `3525`. An element that is present but empty also gives an empty string, so callers cannot
    // tell it from a missing one.
    const qsizetype a = texto.indexOf(abre);
    if (a < 0)
        return {};
    const qsizetype b = texto.indexOf(fecha, a + abre.size());
    return b < 0 ? QString() : texto.mid(a + abre.size(), b - a - abre.size());
}

// Copies the first `tag` element of an XML text. The content is not escaped, because it is XML
// already and a second pass would turn `&amp;` into `&amp;amp;`. A missing tag yields an empty
// element, and an opening tag with attributes does not match.
QString elemento(const QString& tag, const QString& texto) {
    return u'<' + tag + u'>' + entre(texto, u'<' + tag + u'>', QStringLiteral("</") + tag + u'>') + QStringLiteral("</") +
           tag + u'>';
}

// Counterpart of `elemento` for values held in fields: these are plain text, so they are escaped
// here.
QString texto(const QString& tag, const QString& valor) {
    return u'<' + tag + u'>' + EscaparXML(valor) + QStringLiteral("</") + tag + u'>';
}

// The key an answer's protNFe names, read as a field.
QString chaveDoProtocolo(const QString& protocolo) {
    TLeitor leitor;
    leitor.Grupo = protocolo;
    return Aparar(leitor.rCampo(tcStr, QStringLiteral("chNFe")).toString());
}

// Accepts a comma or a point, so "3,10" and "3.10" both give 3.1. Text that is no number gives 0,
// which compares as older than any real version.
double versaoNumerica(const QString& v) {
    bool ok = false;
    const double d = QString(v).replace(u',', u'.').toDouble(&ok);
    return ok ? d : 0;
}

}  // namespace

// Copies the paths, the protocol fields and both XML texts. `Gerador` is left out, so the target
// keeps its own alerts and generated text until its next GerarXML.
void TProcNFe::Assign(const TProcNFe& Source) {
    PathNFe = Source.PathNFe;
    PathRetConsReciNFe = Source.PathRetConsReciNFe;
    PathRetConsSitNFe = Source.PathRetConsSitNFe;
    tpAmb = Source.tpAmb;
    verAplic = Source.verAplic;
    chNFe = Source.chNFe;
    dhRecbto = Source.dhRecbto;
    nProt = Source.nProt;
    digVal = Source.digVal;
    cStat = Source.cStat;
    xMotivo = Source.xMotivo;
    Versao = Source.Versao;
    cMsg = Source.cMsg;
    xMsg = Source.xMsg;
    XML_NFe = Source.XML_NFe;
    XML_prot = Source.XML_prot;
}

// Works in two stages: obtain the note and protocol texts, then check that they belong together
// and wrap them in nfeProc. The result is true when no alert was raised, which is not the same as
// a document having been written: with one of the two texts empty and no alert, it returns true
// and leaves the output empty.
bool TProcNFe::GerarXML() {
    Gerador.ListaDeAlertas.clear();
    Gerador.ArquivoFormatoXML.clear();

    // The files and fields are used only when both texts are empty. If either is already set, by
    // the caller or by an earlier run, the paths are ignored.
    if (XML_NFe.isEmpty() && XML_prot.isEmpty()) {
        QString nota;
        if (!lerArquivo(PathNFe, nota))
            Gerador.wAlerta(QStringLiteral("XR04"), QStringLiteral("NFE"), QStringLiteral("NFE"), kNaoEncontrado);
        // The key is always taken from the note, replacing whatever `chNFe` held; the branches
        // below compare answers against this value.
        chNFe = entre(nota, QStringLiteral("Id=\"NFe"), QStringLiteral("\""));
        if (Aparar(chNFe).isEmpty())
            Gerador.wAlerta(QStringLiteral("XR01"), QStringLiteral("ID/NFE"), QStringLiteral("Numero da chave da NFe"),
                            kNenhumValor);

        QString protocolo;
        const bool recibo = !PathRetConsReciNFe.isEmpty(), situacao = !PathRetConsSitNFe.isEmpty();
        if (!recibo && !situacao) {
            if (chNFe.isEmpty() && nProt.isEmpty()) {
                const QString s = QString::fromUtf8("RECIBO/SITUAÇÃO");
                Gerador.wAlerta(QStringLiteral("XR06"), s, s, kNaoEncontrado);
            } else {
                // The time zone comes from "SV" when `verAplic` starts with it, otherwise from the
                // state code in the first two digits of the key: a key starting with 35 looks up
                // state 35.
                const QString uf = verAplic.left(2) == u"SV" ? verAplic.left(2) : SiglaUFDoCodigo(chNFe.left(2).toInt());
                QString recebido = DataHoraISO(dhRecbto);
                // The offset is appended from layout 3.10 on: 4.00 gets it, 2.00 does not. The
                // small tolerance keeps floating-point rounding from excluding 3.10 itself.
                if (versaoNumerica(Versao) >= 3.10 - 1e-9)
                    recebido += FusoHorarioDaUF(uf, dhRecbto);
                // Adds the "ID" prefix only when it is absent, so 135 and ID135 both give ID135.
                const QString id = nProt.contains(QStringLiteral("ID")) ? nProt : QStringLiteral("ID") + nProt;
                protocolo = QStringLiteral("<protNFe versao=\"") + EscaparXML(Versao) + QStringLiteral("\">") +
                            QStringLiteral("<infProt Id=\"") + EscaparXML(id) + QStringLiteral("\">") +
                            texto(QStringLiteral("tpAmb"), TipoAmbienteToStr(tpAmb)) +
                            texto(QStringLiteral("verAplic"), verAplic) + texto(QStringLiteral("chNFe"), chNFe) +
                            texto(QStringLiteral("dhRecbto"), recebido) + texto(QStringLiteral("nProt"), nProt) +
                            texto(QStringLiteral("digVal"), digVal) + texto(QStringLiteral("cStat"), QString::number(cStat)) +
                            texto(QStringLiteral("xMotivo"), xMotivo) + texto(QStringLiteral("cMsg"), QString::number(cMsg)) +
                            texto(QStringLiteral("xMsg"), xMsg) + QStringLiteral("</infProt></protNFe>");
            }
        } else if (recibo && !situacao) {
            QString resposta;
            if (!lerArquivo(PathRetConsReciNFe, resposta)) {
                Gerador.wAlerta(QStringLiteral("XR06"), QStringLiteral("PROTOCOLO"), QStringLiteral("PROTOCOLO"),
                                kNaoEncontrado);
            } else {
                // Only the protocol of this note's key is taken, whatever nProt held before.
                TLeitor leitor;
                leitor.Arquivo = resposta;
                // An answer may carry protocols of several notes; occurrences are tried from 1
                // until none is left.
                for (int i = 1;; ++i) {
                    const QString prot = leitor.rExtrai(1, QStringLiteral("protNFe"), {}, i);
                    if (prot.isEmpty())
                        break;
                    const QString numero = Aparar(leitor.rCampo(tcStr, QStringLiteral("nProt")).toString());
                    if (!chNFe.isEmpty() && chaveDoProtocolo(prot) == chNFe && !numero.isEmpty()) {
                        nProt = numero;
                        protocolo = prot;
                        // Each block passed over before the match left an alert. If the third
                        // block matches, two alerts are dropped here; otherwise they would make
                        // the whole run fail. Without a match they stay and GerarXML returns
                        // false.
                        Gerador.ListaDeAlertas.clear();
                        break;
                    }
                    Gerador.wAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"),
                                    QStringLiteral("Numero do protocolo"), kNenhumValor);
                }
            }
        } else if (situacao && !recibo) {
            QString resposta;
            const QString s = QString::fromUtf8("SITUAÇÃO");
            if (!lerArquivo(PathRetConsSitNFe, resposta)) {
                Gerador.wAlerta(QStringLiteral("XR06"), s, s, kNaoEncontrado);
            } else if (Aparar(entre(resposta, QStringLiteral("<chNFe>"), QStringLiteral("</chNFe>"))) != chNFe) {
                Gerador.wAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"),
                                QStringLiteral("Numero da chave da NFe"), QString::fromUtf8("Conteúdo inválido"));
            } else {
                const QString status = Aparar(entre(resposta, QStringLiteral("<cStat>"), QStringLiteral("</cStat>")));
                // For these cancellation statuses the number and date come from the infCanc block
                // instead of infProt.
                const bool cancelamento = status == u"101" || status == u"151" || status == u"155";
                const QString parte = cancelamento ? entre(resposta, QStringLiteral("<infCanc"), QStringLiteral("</infCanc>"))
                                                   : entre(resposta, QStringLiteral("<infProt"), QStringLiteral("</infProt>"));
                const QString numero = entre(parte, QStringLiteral("<nProt>"), QStringLiteral("</nProt>"));
                // Only `dhRecbto` and `nProt` are read from the chosen block. The other elements
                // are the first occurrences in the whole answer, so the `cStat` written is the
                // same one tested above.
                protocolo = QStringLiteral("<protNFe versao=\"") + EscaparXML(Versao) + QStringLiteral("\">") +
                            QStringLiteral("<infProt Id=\"ID") + EscaparXML(numero) + QStringLiteral("\">") +
                            elemento(QStringLiteral("tpAmb"), resposta) + elemento(QStringLiteral("verAplic"), resposta) +
                            elemento(QStringLiteral("chNFe"), resposta) + elemento(QStringLiteral("dhRecbto"), parte) +
                            elemento(QStringLiteral("nProt"), parte) + elemento(QStringLiteral("digVal"), resposta) +
                            elemento(QStringLiteral("cStat"), resposta) + elemento(QStringLiteral("xMotivo"), resposta) +
                            elemento(QStringLiteral("cMsg"), resposta) + elemento(QStringLiteral("xMsg"), resposta) +
                            QStringLiteral("</infProt></protNFe>");
            }
        }
        XML_NFe = nota;
        XML_prot = protocolo;
    }

    if (!Gerador.ListaDeAlertas.isEmpty() || XML_NFe.isEmpty() || XML_prot.isEmpty())
        return Gerador.ListaDeAlertas.isEmpty();

    // Cutting at these marks drops an XML declaration or an outer wrapper around the note. The
    // marks themselves are lost and are put back when the note is written below.
    const QString nfe = entre(XML_NFe, QStringLiteral("<NFe xmlns"), QStringLiteral("</NFe>"));
    if (nfe.isEmpty()) {
        Gerador.wAlerta(QStringLiteral("XR04"), QStringLiteral("NFE"), QStringLiteral("NFE"),
                        QString::fromUtf8("Conteúdo inválido"));
        return false;
    }
    // A protocol given as it came from the authority is kept byte for byte, but only for this note's key.
    TLeitor leitor;
    leitor.Grupo = nfe;
    QString chaveNota = leitor.rAtributo(QStringLiteral("Id"), QStringLiteral("infNFe"));
    // The Id attribute carries the prefix "NFe" before the key, while `chNFe` in the protocol
    // holds the bare key, so it is removed before comparing.
    if (chaveNota.startsWith(QStringLiteral("NFe")))
        chaveNota.remove(0, 3);
    // This check covers texts set by the caller as well as those built above, and reads the key
    // from the note itself, not from the `chNFe` field.
    if (chaveNota.isEmpty() || chaveDoProtocolo(XML_prot) != chaveNota) {
        Gerador.wAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"), QStringLiteral("Numero da chave da NFe"),
                        QString::fromUtf8("Conteúdo inválido"));
        return false;
    }
    Gerador.wTexto(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    Gerador.wGrupo(QStringLiteral("nfeProc versao=\"") + EscaparXML(Versao) +
                   QStringLiteral("\" xmlns=\"http://www.portalfiscal.inf.br/nfe\""));
    Gerador.wTexto(QStringLiteral("<NFe xmlns") + nfe + QStringLiteral("</NFe>"));
    Gerador.wTexto(XML_prot);
    Gerador.wGrupo(QStringLiteral("/nfeProc"));
    return Gerador.ListaDeAlertas.isEmpty();
}

}  // namespace nfe
