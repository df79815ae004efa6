// The batch, receipt and protocol query messages.
#include "nfe_servicos/mensagens_recepcao.h"

#include <algorithm>
#include <initializer_list>

namespace nfe {

namespace {

// Writes the receipt and status queries and reads the answers to a batch, a receipt query and a
// status query. The readers follow one pattern: extract the root element from Leitor.Arquivo, read
// the header fields, then extract nested groups such as protocols and events. Each extraction
// changes the group that later reads see, so the header must come first. A missing root or an
// exception gives false; true only means that the answer could be read, and the service's verdict
// is in cStat. A missing or unknown tpAmb is read as taProducao.
TpcnTipoAmbiente lerAmbiente(const TLeitor& leitor) {
    bool ok = false;
    const TpcnTipoAmbiente tp = StrToTipoAmbiente(ok, leitor.rCampo(tcStr, QStringLiteral("tpAmb")).toString());
    return ok ? tp : taProducao;
}

// Reads from the reader's current group, so the result depends on the last rExtrai made before the
// call.
QString texto(const TLeitor& l, const char* tag) { return l.rCampo(tcStr, QString::fromLatin1(tag)).toString(); }
// QVariant::toInt gives 0 for text that is not a number, so a 0 in these fields may also mean that
// there was no usable value.
int inteiro(const TLeitor& l, const char* tag) { return l.rCampo(tcInt, QString::fromLatin1(tag)).toInt(); }
// QVariant::value gives a default-constructed DataHora when the content does not hold one.
DataHora momento(const TLeitor& l, const char* tag) {
    return l.rCampo(tcDatHor, QString::fromLatin1(tag)).value<DataHora>();
}

// Used for file names: letters, spaces and punctuation are dropped and the digits keep their
// order.
QString digitos(const QString& s) {
    QString d;
    for (QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}

bool umDe(int cStat, std::initializer_list<int> lista) {
    return std::find(lista.begin(), lista.end(), cStat) != lista.end();
}

}  // namespace

bool TretEnvNFe::LerXml() {
    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, QStringLiteral("retEnviNFe")).isEmpty())
            return false;
        versao = Leitor.rAtributo(QStringLiteral("versao"), QStringLiteral("retEnviNFe"));
        tpAmb = lerAmbiente(Leitor);
        verAplic = texto(Leitor, "verAplic");
        cStat = inteiro(Leitor, "cStat");
        xMotivo = texto(Leitor, "xMotivo");
        cUF = inteiro(Leitor, "cUF");
        // The receipt fields are stored in infRec but read straight from the retEnviNFe group,
        // with no extraction of their own.
        infRec.nRec = texto(Leitor, "nRec");
        infRec.dhRecbto = momento(Leitor, "dhRecbto");
        infRec.tMed = inteiro(Leitor, "tMed");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TConsReciDFe::TConsReciDFe(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg)
    : Versao(AVersao), NameSpace(ANameSpace), tagGrupoMsg(AtagGrupoMsg) {}

bool TConsReciDFe::GerarXML() {
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    // NameSpace is inserted as it stands and must be a complete xmlns attribute, while Versao gets
    // its quotes here. With tagGrupoMsg "NFe" the element is consReciNFe, and the closing tag
    // below must be built from the same value.
    Gerador.wGrupo(QStringLiteral("consReci") + tagGrupoMsg + u' ' + NameSpace + QStringLiteral(" versao=\"") +
                   Versao + u'"');
    Gerador.wCampo(tcStr, QStringLiteral("BP03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb),
                   QStringLiteral("Identificação do Ambiente"));
    Gerador.wCampo(tcEsp, QStringLiteral("BP04"), QStringLiteral("nRec"), 15, 15, 1, nRec,
                   QStringLiteral("Numero do recibo"));
    Gerador.wGrupo(QStringLiteral("/consReci") + tagGrupoMsg);
    return Gerador.ListaDeAlertas.isEmpty();
}

// Without digits in nRec the name is the suffix alone.
QString TConsReciDFe::ObterNomeArquivo() const { return digitos(nRec) + QStringLiteral("-ped-rec.xml"); }

TRetConsReciDFe::TRetConsReciDFe(const QString& AtagGrupoMsg) : tagGrupoMsg(AtagGrupoMsg) {}

// Reads the header and, only for cStat 104, the protocols. True with an empty ProtDFe is therefore
// a normal result.
bool TRetConsReciDFe::LerXML() {
    try {
        Leitor.Grupo = Leitor.Arquivo;
        const QString raiz = QStringLiteral("retConsReci") + tagGrupoMsg;
        if (Leitor.rExtrai(1, raiz).isEmpty())
            return false;
        versao = Leitor.rAtributo(QStringLiteral("versao"), raiz);
        tpAmb = lerAmbiente(Leitor);
        verAplic = texto(Leitor, "verAplic");
        nRec = texto(Leitor, "nRec");
        cStat = inteiro(Leitor, "cStat");
        xMotivo = texto(Leitor, "xMotivo");
        cUF = inteiro(Leitor, "cUF");
        cMsg = inteiro(Leitor, "cMsg");
        xMsg = texto(Leitor, "xMsg");
        // While the batch is still being processed (105) any protocol present is provisional and is ignored.
        if (cStat != 104)
            return true;
        const QString prot = QStringLiteral("prot") + tagGrupoMsg;
        // The last argument picks the nth protocol, counted from 1, and the first empty result
        // ends the loop. Items are added to whatever ProtDFe already holds.
        for (int n = 1;; ++n) {
            const QString grupo = Leitor.rExtrai(1, prot, {}, n);
            if (grupo.isEmpty())
                break;
            TProtDFeCollectionItem& item = ProtDFe.New();
            item.XMLprotDFe = grupo;
            // Level 2 searches inside the protocol just extracted. Without infProt the item stays
            // in the list with its XML and default values, so the list still has one item per
            // protocol.
            if (Leitor.rExtrai(2, QStringLiteral("infProt")).isEmpty())
                continue;
            item.Id = Leitor.rAtributo(QStringLiteral("Id"), QStringLiteral("infProt"));
            item.tpAmb = lerAmbiente(Leitor);
            item.verAplic = texto(Leitor, "verAplic");
            // The key's tag depends on the document kind: "NFe" gives chNFe.
            item.chDFe = Leitor.rCampo(tcStr, QStringLiteral("ch") + tagGrupoMsg).toString();
            item.dhRecbto = momento(Leitor, "dhRecbto");
            item.nProt = texto(Leitor, "nProt");
            item.digVal = texto(Leitor, "digVal");
            item.cStat = inteiro(Leitor, "cStat");
            item.xMotivo = texto(Leitor, "xMotivo");
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Unlike TConsReciDFe, this query has its element name and namespace fixed here; only Versao comes
// from the object.
bool TConsSitNFe::GerarXML() {
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo(QStringLiteral("consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"") + Versao +
                   u'"');
    Gerador.wCampo(tcStr, QStringLiteral("EP03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb),
                   QStringLiteral("Identificação do Ambiente"));
    Gerador.wCampo(tcStr, QStringLiteral("EP04"), QStringLiteral("xServ"), 9, 9, 1, QStringLiteral("CONSULTAR"),
                   QStringLiteral("Descrição do serviço"));
    Gerador.wCampo(tcEsp, QStringLiteral("EP05"), QStringLiteral("chNFe"), 44, 44, 1, chNFe,
                   QStringLiteral("Chave da NFe"));
    Gerador.wGrupo(QStringLiteral("/consSitNFe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TConsSitNFe::ObterNomeArquivo() const { return digitos(chNFe) + QStringLiteral("-ped-sit.xml"); }

// Reads the header, then up to three optional parts: the protocol, infCanc and the events. The
// first two depend on cStat, while the events are read for any status.
bool TRetConsSitNFe::LerXml() {
    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, QStringLiteral("retConsSitNFe")).isEmpty())
            return false;
        versao = Leitor.rAtributo(QStringLiteral("versao"), QStringLiteral("retConsSitNFe"));
        tpAmb = lerAmbiente(Leitor);
        verAplic = texto(Leitor, "verAplic");
        nRec = texto(Leitor, "nRec");
        cStat = inteiro(Leitor, "cStat");
        xMotivo = texto(Leitor, "xMotivo");
        cUF = inteiro(Leitor, "cUF");
        dhRecbto = momento(Leitor, "dhRecbto");
        chNfe = texto(Leitor, "chNFe");

        // For a status outside this list protNFe and XMLprotNFe are left untouched, even if the
        // answer carries a protocol.
        if (umDe(cStat, {100, 101, 104, 110, 150, 151, 155, 301, 302, 303})) {
            const QString grupo = Leitor.rExtrai(1, QStringLiteral("protNFe"));
            if (!grupo.isEmpty()) {
                // The protocol's text is kept even when it has no infProt to fill the fields from.
                XMLprotNFe = grupo;
                if (!Leitor.rExtrai(2, QStringLiteral("infProt")).isEmpty()) {
                    protNFe.tpAmb = lerAmbiente(Leitor);
                    protNFe.verAplic = texto(Leitor, "verAplic");
                    protNFe.chNFe = texto(Leitor, "chNFe");
                    protNFe.dhRecbto = momento(Leitor, "dhRecbto");
                    protNFe.nProt = texto(Leitor, "nProt");
                    protNFe.digVal = texto(Leitor, "digVal");
                    protNFe.cStat = inteiro(Leitor, "cStat");
                    protNFe.xMotivo = texto(Leitor, "xMotivo");
                    protNFe.cMsg = inteiro(Leitor, "cMsg");
                    protNFe.xMsg = texto(Leitor, "xMsg");
                }
            }
        }

        // Cleared first so that a 0 afterwards tells the caller that no infCanc status was read;
        // the other fields of retCancNFe are not reset.
        retCancNFe.cStat = 0;
        // These three codes are also in the list above, so such an answer can fill both protNFe
        // and retCancNFe. The status is tested first, so other answers skip the extraction.
        if (umDe(cStat, {101, 151, 155}) && !Leitor.rExtrai(1, QStringLiteral("infCanc")).isEmpty()) {
            retCancNFe.tpAmb = lerAmbiente(Leitor);
            retCancNFe.verAplic = texto(Leitor, "verAplic");
            retCancNFe.cStat = inteiro(Leitor, "cStat");
            retCancNFe.xMotivo = texto(Leitor, "xMotivo");
            retCancNFe.cUF = inteiro(Leitor, "cUF");
            retCancNFe.chNFE = texto(Leitor, "chNFe");
            retCancNFe.dhRecbto = momento(Leitor, "dhRecbto");
            retCancNFe.nProt = texto(Leitor, "nProt");
        }

        // A new collection replaces the old one, so events of an earlier read do not pile up. A
        // call that returns false before this point leaves the old collection in place.
        procEventoNFe = std::make_unique<TRetEventoNFeCollection>();
        for (int n = 1;; ++n) {
            const QString grupo = Leitor.rExtrai(1, QStringLiteral("procEventoNFe"), {}, n);
            if (grupo.isEmpty())
                break;
            TRetEventoNFe& evento = procEventoNFe->New().RetEventoNFe;
            // Each event is parsed by its own reader from its own text, so this object's Leitor
            // can go on to the nth event undisturbed.
            evento.Leitor.Arquivo = grupo;
            evento.XML = grupo;
            // The result is not checked: an event that cannot be read stays in the list with its
            // XML, and the rest are still read.
            evento.LerXml();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace nfe
