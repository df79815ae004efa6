// The disablement messages.
#include "nfe_servicos/mensagens_inutilizacao.h"

#include "core/documentos.h"
#include "nfe/documentos.h"
#include "nfe/erro.h"
#include "nfe/textos.h"
#include "nfe/uf.h"

#include <QFile>

namespace nfe {

namespace {

// Writes the request that disables a range of document numbers and reads requests, answers and
// stored texts holding both. GerarXML rebuilds ID from the fields before writing, and
// ObterNomeArquivo takes the file name from that ID, so it needs a write or a read first. Reading
// makes two passes over the same text: LerXMLFromString fills the request and its signature
// through its own Leitor, then a temporary TRetInutNFe reads the answer and is copied field by
// field into RetInutNFe. Wrong data is reported as alerts in Gerador and does not stop the
// writing.
const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// Zero-padded on the left; a longer number keeps its leftmost digits.
QString fixo(qint64 valor, int largura) { return QString::number(valor).rightJustified(largura, u'0', true); }

// A missing or unrecognised tpAmb is read as taProducao, which replaces the taHomologacao default
// of a request being read.
TpcnTipoAmbiente ambiente(const TLeitor& l) {
    bool ok = false;
    const TpcnTipoAmbiente a = StrToTipoAmbiente(ok, l.rCampo(tcStr, QStringLiteral("tpAmb")).toString());
    return ok ? a : taProducao;
}

}  // namespace

bool TinutNFe::GerarXML() {
    const QString documento = core::caracteresCnpj(CNPJ);
    // Accepts both year forms: 24 becomes 2024 and 2024 stays, and right(2) below takes "24" from
    // either. A second call, after ano was cut to two digits, therefore builds the same ID.
    const int ano4 = ano < 100 ? 2000 + ano : ano;
    // With a 14-character document the length is 2 + 2 + 2 + 14 + 2 + 3 + 9 + 9 = 43. Series 1 is
    // written 001 and number 150 is written 000000150, so the parts keep fixed positions.
    ID = QStringLiteral("ID") + fixo(cUF, 2) + fixo(ano4, 4).right(2) + documento + fixo(modelo, 2) + fixo(serie, 3) +
         fixo(nNFIni, 9) + fixo(nNFFin, 9);

    // Text and alerts of an earlier call must go first: an old alert would make this call return
    // false.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo(QStringLiteral("inutNFe xmlns=\"") + kNamespaceNFe + QStringLiteral("\" versao=\"") + Versao + u'"');
    Gerador.wGrupo(QStringLiteral("infInut Id=\"") + ID + u'"');
    // The padded parts have a fixed width, so only a short document brings the length under 43: an
    // 11-digit CPF gives 40 and raises the alert.
    if (ID.size() < 43)
        Gerador.wAlerta(QStringLiteral("DP04"), QStringLiteral("ID"), QStringLiteral("ID"),
                        QString::fromUtf8("ID de inutilização inválido"));
    Gerador.wCampo(tcStr, QStringLiteral("DP05"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb),
                   QString::fromUtf8("Identificação do Ambiente"));
    Gerador.wCampo(tcStr, QStringLiteral("DP06"), QStringLiteral("xServ"), 10, 10, 1, QStringLiteral("INUTILIZAR"),
                   QString::fromUtf8("Descrição do serviço"));
    Gerador.wCampo(tcInt, QStringLiteral("DP07"), QStringLiteral("cUF"), 2, 2, 1, cUF,
                   QString::fromUtf8("Código do UF (Unidade da Federação)"));
    if (!CodigoUFValido(cUF))
        Gerador.wAlerta(QStringLiteral("DP07"), QStringLiteral("cUF"), QString::fromUtf8("Código do UF (Unidade da Federação)"),
                        QString::fromUtf8("Conteúdo inválido"));
    // Runs after ID was built and turns 2024 into 24 for the two-digit field; the shorter form
    // stays in the object.
    if (ano > 2000)
        ano -= 2000;
    Gerador.wCampo(tcInt, QStringLiteral("DP08"), QStringLiteral("ano"), 2, 2, 1, ano, QStringLiteral("Ano"));
    // The layout's CNPJ is numeric: one with letters is written whole and alerted, never cut to its digits.
    Gerador.wCampo(tcStr, QStringLiteral("DP09"), QStringLiteral("CNPJ"), 14, 14, 1, documento,
                   QStringLiteral("CNPJ(MF)"));
    // Either failed test raises this one alert: a document that passes CNPJValido must still be
    // all digits.
    if (!CNPJValido(documento) || !TextoNumerico(documento))
        Gerador.wAlerta(QStringLiteral("DP09"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"),
                        QString::fromUtf8("Conteúdo inválido"));
    Gerador.wCampo(tcInt, QStringLiteral("DP10"), QStringLiteral("mod"), 2, 2, 1, modelo, QStringLiteral("Modelo"));
    Gerador.wCampo(tcInt, QStringLiteral("DP11"), QStringLiteral("serie"), 1, 3, 1, serie,
                   QString::fromUtf8("Série do Documento Fiscal"));
    Gerador.wCampo(tcInt, QStringLiteral("DP12"), QStringLiteral("nNFIni"), 1, 9, 1, nNFIni,
                   QStringLiteral("Numero inicial"));
    Gerador.wCampo(tcInt, QStringLiteral("DP13"), QStringLiteral("nNFFin"), 1, 9, 1, nNFFin,
                   QStringLiteral("Numero final"));
    // Equal limits are accepted: 150 to 150 disables a single number.
    if (nNFFin < nNFIni)
        Gerador.wAlerta(QStringLiteral("DP13"), QStringLiteral("nNFFin"), QStringLiteral("Numero final"),
                        QString::fromUtf8("O numero final não pode ser menor que o inicial"));
    Gerador.wCampo(tcStr, QStringLiteral("CP14"), QStringLiteral("xJust"), 15, 255, 1, xJust,
                   QStringLiteral("Justificativa"));
    Gerador.wGrupo(QStringLiteral("/infInut"));
    // The URI decides whether the request carries a signature; an empty one leaves the block out.
    // The block goes between /infInut and /inutNFe, beside the group and not inside it.
    // LerXMLFromString fills the URI from Reference, so a signed request that was read is written
    // with its signature block again.
    if (!signature.URI.isEmpty()) {
        signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        signature.GerarXML();
        Gerador.ArquivoFormatoXML += signature.Gerador.ArquivoFormatoXML;
    }
    Gerador.wGrupo(QStringLiteral("/inutNFe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

// Drops the "ID" prefix along with the other non-digits: a 43-character ID with a numeric document
// gives 41 digits before the suffix.
QString TinutNFe::ObterNomeArquivo() const {
    if (ID.isEmpty())
        return {};
    QString digitos;
    for (QChar c : ID)
        if (c.isDigit())
            digitos += c;
    return digitos + QStringLiteral("-ped-inu.xml");
}

// A file that cannot be opened raises Erro, whereas a text without the expected groups gives
// false.
bool TinutNFe::LerXML(const QString& CaminhoArquivo) {
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QString::fromUtf8("Arquivo não encontrado: ") + CaminhoArquivo);
    return LerXMLFromString(QString::fromUtf8(f.readAll()));
}

bool TinutNFe::LerXMLFromString(const QString& AXML) {
    Leitor.Arquivo = AXML;
    // The versao attribute is read before any rExtrai, so the current group has to start as the
    // whole text.
    Leitor.Grupo = AXML;
    Versao = Leitor.rAtributo(QStringLiteral("versao"), QStringLiteral("inutNFe"));
    if (!Leitor.rExtrai(1, QStringLiteral("infInut")).isEmpty()) {
        ID = Leitor.rAtributo(QStringLiteral("Id"), QStringLiteral("infInut"));
        tpAmb = ambiente(Leitor);
        cUF = Leitor.rCampo(tcInt, QStringLiteral("cUF")).toInt();
        ano = Leitor.rCampo(tcInt, QStringLiteral("ano")).toInt();
        // An issuer without a CNPJ disables its numbers by CPF: the document is kept whichever it is.
        CNPJ = Leitor.rCampoCNPJCPF();
        modelo = Leitor.rCampo(tcInt, QStringLiteral("mod")).toInt();
        serie = Leitor.rCampo(tcInt, QStringLiteral("serie")).toInt();
        nNFIni = Leitor.rCampo(tcInt, QStringLiteral("nNFIni")).toInt();
        nNFFin = Leitor.rCampo(tcInt, QStringLiteral("nNFFin")).toInt();
        xJust = Leitor.rCampo(tcStr, QStringLiteral("xJust")).toString();
    }
    // Signature lies outside infInut and needs its own extraction, which is why the request's
    // fields are read before it.
    if (!Leitor.rExtrai(1, QStringLiteral("Signature")).isEmpty()) {
        signature.URI = Leitor.rAtributo(QStringLiteral("URI"), QStringLiteral("Reference"));
        signature.DigestValue = Leitor.rCampo(tcStr, QStringLiteral("DigestValue")).toString();
        signature.SignatureValue = Leitor.rCampo(tcStr, QStringLiteral("SignatureValue")).toString();
        signature.X509Certificate = Leitor.rCampo(tcStr, QStringLiteral("X509Certificate")).toString();
    }
    // A fresh object with its own reader starts from default values. Its LerXml falls back to
    // infInut, so a text holding only a request also gives true.
    TRetInutNFe ret;
    ret.Leitor.Arquivo = AXML;
    const bool lido = ret.LerXml();
    // When the first pass found no Id, both Id and environment come from the second pass.
    if (ID.isEmpty()) {
        ID = ret.Id;
        tpAmb = ret.tpAmb;
    }
    // The copy is made even when lido is false, so values of an earlier answer do not survive a
    // failed read.
    RetInutNFe.Id = ret.Id;
    RetInutNFe.tpAmb = ret.tpAmb;
    RetInutNFe.verAplic = ret.verAplic;
    RetInutNFe.cStat = ret.cStat;
    RetInutNFe.xMotivo = ret.xMotivo;
    RetInutNFe.cUF = ret.cUF;
    RetInutNFe.xJust = ret.xJust;
    RetInutNFe.ano = ret.ano;
    RetInutNFe.CNPJ = ret.CNPJ;
    RetInutNFe.Modelo = ret.Modelo;
    RetInutNFe.Serie = ret.Serie;
    RetInutNFe.nNFIni = ret.nNFIni;
    RetInutNFe.nNFFin = ret.nNFFin;
    RetInutNFe.dhRecbto = ret.dhRecbto;
    RetInutNFe.nProt = ret.nProt;
    return lido;
}

// An exception gives false, but the fields read before it keep their new values.
bool TRetInutNFe::LerXml() {
    try {
        Leitor.Grupo = Leitor.Arquivo;
        // This Id belongs to the request, so it is taken before the reader moves on to the answer.
        // In a text without inutNFe, Id stays as it was.
        if (!Leitor.rExtrai(1, QStringLiteral("inutNFe")).isEmpty())
            Id = Leitor.rAtributo(QStringLiteral("Id"), QStringLiteral("infInut"));
        QString raiz = QStringLiteral("retInutNFe");
        if (Leitor.rExtrai(1, raiz).isEmpty()) {
            raiz = QStringLiteral("infInut");
            if (Leitor.rExtrai(1, raiz).isEmpty())
                return false;
        }
        versao = Leitor.rAtributo(QStringLiteral("versao"), raiz);
        tpAmb = ambiente(Leitor);
        verAplic = Leitor.rCampo(tcStr, QStringLiteral("verAplic")).toString();
        cStat = Leitor.rCampo(tcInt, QStringLiteral("cStat")).toInt();
        xMotivo = Leitor.rCampo(tcStr, QStringLiteral("xMotivo")).toString();
        cUF = Leitor.rCampo(tcInt, QStringLiteral("cUF")).toInt();
        ano = Leitor.rCampo(tcInt, QStringLiteral("ano")).toInt();
        CNPJ = Leitor.rCampoCNPJCPF();
        Modelo = Leitor.rCampo(tcInt, QStringLiteral("mod")).toInt();
        Serie = Leitor.rCampo(tcInt, QStringLiteral("serie")).toInt();
        nNFIni = Leitor.rCampo(tcInt, QStringLiteral("nNFIni")).toInt();
        nNFFin = Leitor.rCampo(tcInt, QStringLiteral("nNFFin")).toInt();
        dhRecbto = Leitor.rCampo(tcDatHor, QStringLiteral("dhRecbto")).value<DataHora>();
        nProt = Leitor.rCampo(tcStr, QStringLiteral("nProt")).toString();
        // Goes back to the whole text for infInut, because the justification may be in the request
        // and not in the answer. It stays last since it changes the group that the fields above
        // are read from.
        if (!Leitor.rExtrai(1, QStringLiteral("infInut")).isEmpty())
            xJust = Leitor.rCampo(tcStr, QStringLiteral("xJust")).toString();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace nfe
