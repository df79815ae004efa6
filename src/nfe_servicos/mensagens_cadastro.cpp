// The registry query messages.
#include "nfe_servicos/mensagens_cadastro.h"

namespace nfe {

namespace {

// Writes the taxpayer registry request into a generator and reads the authority's answer back into
// plain fields. TConsCad turns its public fields into XML text in Gerador, and the alerts
// collected on the way decide the result. TRetConsCad works on the text the caller left in
// Leitor.Arquivo: rExtrai narrows the reader to one group, and the field reads that follow look
// inside that group, so the order of extractions and reads matters. Entries are only appended to
// InfCad, so each answer needs its own object.
const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// The authorities drop leading zeros of some documents.
QString documento(const TLeitor& l, const QString& tag, int tamanho) {
    const QString d = l.rCampo(tcStr, tag).toString().trimmed();
    // Pads on the left up to tamanho, so a CPF that came as "123456789" becomes "00123456789"; a
    // longer text stays whole. An empty one stays empty, so that an absent document is not taken
    // for a row of zeros.
    return d.isEmpty() ? d : d.rightJustified(tamanho, u'0');
}

}  // namespace

bool TConsCad::GerarXML() {
    // The generator outlives the call: without the two clears a second call would add to the
    // earlier text and fail on earlier alerts.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo(QStringLiteral("ConsCad xmlns=\"") + kNamespaceNFe + QStringLiteral("\" versao=\"") + Versao + u'"');
    Gerador.wGrupo(QStringLiteral("infCons"));
    Gerador.wCampo(tcStr, QStringLiteral("GP04"), QStringLiteral("xServ"), 8, 8, 1, QStringLiteral("CONS-CAD"),
                   QString::fromUtf8("Descrição do serviço"));
    Gerador.wCampo(tcStr, QStringLiteral("GP05"), QStringLiteral("UF"), 2, 2, 1, UF, QStringLiteral("Sigla da UF"));
    // At most one identification goes out, and IE wins over the others even when they are filled
    // too. With all three empty this chain raises no alert and infCons ends after UF.
    if (!IE.isEmpty())
        Gerador.wCampo(tcStr, QStringLiteral("GP06"), QStringLiteral("IE"), 2, 14, 1, IE,
                       QString::fromUtf8("Inscrição Estadual"));
    else if (!CNPJ.isEmpty())
        Gerador.wCampoCNPJCPF(QStringLiteral("GP07"), QStringLiteral("CNPJ"), CNPJ);
    else if (!CPF.isEmpty())
        Gerador.wCampoCNPJCPF(QStringLiteral("GP08"), QStringLiteral("CPF"), CPF);
    Gerador.wGrupo(QStringLiteral("/infCons"));
    Gerador.wGrupo(QStringLiteral("/ConsCad"));
    // The text stays in Gerador even when the result is false, so the result has to be looked at
    // before the message is used.
    return Gerador.ListaDeAlertas.isEmpty();
}

bool TRetConsCad::LerXML() {
    try {
        // The whole answer is the current group first because versao is an attribute outside
        // infCons, out of reach once the reader is narrowed.
        Leitor.Grupo = Leitor.Arquivo;
        versao = Leitor.rAtributo(QStringLiteral("versao"));
        if (Leitor.rExtrai(1, QStringLiteral("infCons")).isEmpty())
            return false;
        CNPJ = documento(Leitor, QStringLiteral("CNPJ"), 14);
        CPF = documento(Leitor, QStringLiteral("CPF"), 11);
        verAplic = Leitor.rCampo(tcStr, QStringLiteral("verAplic")).toString();
        cStat = Leitor.rCampo(tcInt, QStringLiteral("cStat")).toInt();
        xMotivo = Leitor.rCampo(tcStr, QStringLiteral("xMotivo")).toString();
        UF = Leitor.rCampo(tcStr, QStringLiteral("UF")).toString();
        IE = Leitor.rCampo(tcStr, QStringLiteral("IE")).toString();
        dhCons = Leitor.rCampo(tcDatHor, QStringLiteral("dhCons")).value<DataHora>();
        cUF = Leitor.rCampo(tcInt, QStringLiteral("cUF")).toInt();
        // infCons's own fields were read first-occurrence over the whole group, which would reach into an entry
        // when the group lacks one; read them from the part before the first entry instead.
        const QString infCons = Leitor.Grupo;
        const qsizetype primeiro = infCons.indexOf(QStringLiteral("<infCad"));
        if (primeiro >= 0) {
            // A reader of its own keeps Leitor's state for the loop below. Only these four are
            // read again because they are the names that infCons and infCad share.
            TLeitor cab;
            cab.Grupo = infCons.left(primeiro);
            CNPJ = documento(cab, QStringLiteral("CNPJ"), 14);
            CPF = documento(cab, QStringLiteral("CPF"), 11);
            IE = cab.rCampo(tcStr, QStringLiteral("IE")).toString();
            UF = cab.rCampo(tcStr, QStringLiteral("UF")).toString();
        }
        // Occurrences count from 1, and the first empty extraction ends the list.
        for (int n = 1;; ++n) {
            if (Leitor.rExtrai(2, QStringLiteral("infCad"), {}, n).isEmpty())
                break;
            auto& i = InfCad.New();
            const TLeitor& l = Leitor;
            i.CNPJ = documento(l, QStringLiteral("CNPJ"), 14);
            i.CPF = documento(l, QStringLiteral("CPF"), 11);
            i.IE = l.rCampo(tcStr, QStringLiteral("IE")).toString();
            i.UF = l.rCampo(tcStr, QStringLiteral("UF")).toString();
            i.cSit = l.rCampo(tcInt, QStringLiteral("cSit")).toInt();
            i.indCredNFe = l.rCampo(tcInt, QStringLiteral("indCredNFe")).toInt();
            i.indCredCTe = l.rCampo(tcInt, QStringLiteral("indCredCTe")).toInt();
            i.xNome = l.rCampo(tcStr, QStringLiteral("xNome")).toString();
            i.xFant = l.rCampo(tcStr, QStringLiteral("xFant")).toString();
            i.xRegApur = l.rCampo(tcStr, QStringLiteral("xRegApur")).toString();
            i.CNAE = l.rCampo(tcInt, QStringLiteral("CNAE")).toInt();
            i.dIniAtiv = l.rCampo(tcDat, QStringLiteral("dIniAtiv")).value<DataHora>();
            i.dUltSit = l.rCampo(tcDat, QStringLiteral("dUltSit")).value<DataHora>();
            i.dBaixa = l.rCampo(tcDat, QStringLiteral("dBaixa")).value<DataHora>();
            i.IEUnica = l.rCampo(tcStr, QStringLiteral("IEUnica")).toString();
            i.IEAtual = l.rCampo(tcStr, QStringLiteral("IEAtual")).toString();
            i.xLgr = l.rCampo(tcStr, QStringLiteral("xLgr")).toString();
            i.nro = l.rCampo(tcStr, QStringLiteral("nro")).toString();
            i.xCpl = l.rCampo(tcStr, QStringLiteral("xCpl")).toString();
            i.xBairro = l.rCampo(tcStr, QStringLiteral("xBairro")).toString();
            i.cMun = l.rCampo(tcInt, QStringLiteral("cMun")).toInt();
            i.xMun = l.rCampo(tcStr, QStringLiteral("xMun")).toString();
            // Held as a number, so leading zeros are lost: "01001000" becomes 1001000 and must be
            // padded to eight digits again for display. CNAE above is held the same way.
            i.CEP = l.rCampo(tcInt, QStringLiteral("CEP")).toInt();
        }
        // Lets callers use Items(0) without a check. A Count of 1 therefore does not prove that a
        // taxpayer was found; cStat and the entry's own fields tell.
        if (InfCad.Count() == 0)
            InfCad.New();
        return true;
    } catch (const std::exception&) {
        // What was read before the failure stays in the fields and in InfCad, so they mean nothing
        // after a false result.
        return false;
    }
}

}  // namespace nfe
