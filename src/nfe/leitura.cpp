// The NF-e reader TNFeR: one note's XML (a bare NFe or a processed nfeProc) read into a TNFe through TLeitor.
#include "nfe/leitura.h"

#include "core/codigo_pagina.h"
#include "core/erro.h"
#include "nfe/conversao_eventos.h"
#include "nfe/conversao_impostos.h"
#include "nfe/erro.h"
#include "nfe/textos.h"

#include <algorithm>

namespace nfe {

namespace {

// Suppliers' files use the HTML names of the accented letters as well; they are accepted inside a value only.
const struct {
    // The ampersand and the semicolon are part of the name. The comparison is case sensitive,
    // since "&aacute;" and "&Aacute;" stand for different letters.
    const char16_t* nome;
    char16_t letra;
} kAcentos[] = {{u"&aacute;", u'á'}, {u"&Aacute;", u'Á'}, {u"&acirc;", u'â'}, {u"&Acirc;", u'Â'},
                {u"&atilde;", u'ã'}, {u"&Atilde;", u'Ã'}, {u"&agrave;", u'à'}, {u"&Agrave;", u'À'},
                {u"&eacute;", u'é'}, {u"&Eacute;", u'É'}, {u"&ecirc;", u'ê'}, {u"&Ecirc;", u'Ê'},
                {u"&iacute;", u'í'}, {u"&Iacute;", u'Í'}, {u"&oacute;", u'ó'}, {u"&Oacute;", u'Ó'},
                {u"&otilde;", u'õ'}, {u"&Otilde;", u'Õ'}, {u"&ocirc;", u'ô'}, {u"&Ocirc;", u'Ô'},
                {u"&uacute;", u'ú'}, {u"&Uacute;", u'Ú'}, {u"&uuml;", u'ü'}, {u"&Uuml;", u'Ü'},
                {u"&ccedil;", u'ç'}, {u"&Ccedil;", u'Ç'}, {u"&apos;", u'\''}};

// Each reference of one value decoded once, so "&amp;lt;" stays the text "&lt;" and field text never becomes
// markup: the document is searched with its references still in place.
QString decodificar(const QString& bruto) {
    QString r;
    r.reserve(bruto.size());
    qsizetype i = 0;
    while (i < bruto.size()) {
        if (bruto[i] != u'&') {
            r += bruto[i++];
            continue;
        }
        // A view of the rest avoids copying the text at each ampersand. The table is tried first,
        // and what it does not know goes on to the numeric and general cases below.
        const QStringView resto = QStringView(bruto).mid(i);
        bool feito = false;
        for (const auto& a : kAcentos) {
            if (resto.startsWith(QStringView(a.nome))) {
                r += QChar(a.letra);
                // The index jumps over the whole name and the letter goes straight to r, so
                // decoded output is not scanned a second time.
                i += QStringView(a.nome).size();
                feito = true;
                break;
            }
        }
        if (feito)
            continue;
        const qsizetype fim = bruto.indexOf(u';', i);
        // An ampersand without a semicolon in the next 12 characters is plain text. In "A & B
        // Comercio Ltda;" the semicolon comes 17 characters after it, so the "&" is copied as it
        // is.
        if (fim < 0 || fim - i > 12) {
            r += bruto[i++];
            continue;
        }
        const QString entidade = bruto.mid(i, fim - i + 1);
        // Decimal references are resolved here; a hexadecimal one ("&#x...") falls through to
        // DecodificarTextoXML, as does a decimal one that is zero, not a number or beyond the last
        // Unicode code point.
        if (entidade.startsWith(QStringLiteral("&#")) && !entidade.startsWith(QStringLiteral("&#x"))) {
            bool ok = false;
            // The length less 3 leaves out "&#" and ";": "&#233;" has 6 characters, so mid(2, 3)
            // gives "233", the letter é.
            const uint codigo = entidade.mid(2, entidade.size() - 3).toUInt(&ok);
            if (ok && codigo > 0 && codigo <= 0x10FFFF) {
                const char32_t c = codigo;
                // fromUcs4 also handles code points above 0xFFFF, which take two QChars.
                r += QString::fromUcs4(&c, 1);
                i = fim + 1;
                continue;
            }
        }
        r += DecodificarTextoXML(entidade);
        i = fim + 1;
    }
    return Aparar(r);
}

// rCampo reads tcDe4 and tcDe10 the same way, so the kind does not limit the decimals. What
// separates dec from dbl is the conversion to Moeda. A missing tag gives the Moeda of 0.0.
Moeda dec(const TLeitor& l, const QString& tag) { return Moeda::deDouble(l.rCampo(tcDe4, tag).toDouble()); }
// For values that stay a double, such as the unit prices of an item and the cana quantities.
double dbl(const TLeitor& l, const QString& tag) { return l.rCampo(tcDe10, tag).toDouble(); }
// A missing tag and a written zero both come back as 0, so callers cannot tell them apart.
int num(const TLeitor& l, const QString& tag) { return l.rCampo(tcInt, tag).toInt(); }
DataHora dh(const TLeitor& l, TpcnTipoCampo tipo, const QString& tag) {
    // An empty or missing date gives a default DataHora; a malformed one lets core::ErroConversao
    // out and ends the whole reading.
    return qvariant_cast<DataHora>(l.rCampo(tipo, tag));
}
// The number's shortest decimal text, for the codes read through a numeric kind.
QString textoNumero(double v) { return QString::number(v, 'g', 15); }

// A text the layout holds as a number, where an empty or non-numeric text stops the reading.
int inteiroObrigatorio(const QString& texto) {
    bool ok = false;
    // Stricter than num: "12a" raises here, while the tcInt kind would skip the letter and read
    // 12.
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw core::ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return v;
}

}  // namespace

// LerXml fills the note handed in here, section by section. An exception midway therefore leaves
// in it whatever was read until then.
TNFeR::TNFeR(TNFe& AOwner) : NFe(AOwner) {}

QString TNFeR::str(const TLeitor& l, const QString& tag, const QString& parada) const {
    // The raw kind tcEsp is needed because decodificar does the decoding. With tcStr the text
    // would be decoded twice, and "&amp;lt;" would end as "<" instead of "&lt;".
    return decodificar(l.rCampo(tcEsp, tag, parada).toString());
}

// CNPJ wins over CPF, and a group with neither gives an empty text without an error. The argument
// grupo only names the place in the message. The caller must have extracted the group first, since
// the tags are searched in the reader's current Grupo.
QString TNFeR::cnpjcpf(const TLeitor& l, const char* grupo) const {
    const QString cnpj = str(l, QStringLiteral("CNPJ"));
    if (!cnpj.isEmpty())
        return cnpj;
    // The writer tells a CPF from a CNPJ by its length: a CPF of another length would be written back as a CNPJ.
    const QString cpf = str(l, QStringLiteral("CPF"));
    const QString t = cpf.trimmed();
    const bool digitos = std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // all_of is true for an empty text, so the emptiness test is what lets a missing CPF pass.
    // "1234567890", with 10 digits, raises.
    if (!t.isEmpty() && (t.size() != 11 || !digitos))
        throw Erro(QStringLiteral("CPF inválido em %1/CPF: \"%2\" (um CPF tem 11 dígitos)")
                       .arg(QLatin1String(grupo), t));
    return cpf;
}

// Returns true or raises. Id and versao are checked before a section is read, and V and Q must be
// set by then because the section readers depend on them. Warnings about items that could not be
// read in full are left in Avisos.
bool TNFeR::LerXml() {
    Avisos.clear();
    // rAtributo searches Grupo, not Arquivo, so the whole document has to be put there before the
    // first attribute is read.
    Leitor.Grupo = Leitor.Arquivo;
    // The quote style is judged once for the whole document, by how versao is written. LerItens
    // uses Q to find the end of nItem and to rebuild the opening tag of an item.
    Q = Leitor.Arquivo.contains(QStringLiteral("versao=\"")) ? u'"' : u'\'';

    NFe.infNFe.ID = Leitor.rAtributo(QStringLiteral("Id="), QStringLiteral("infNFe"));
    // An Id without a single digit counts as missing, and so does an empty one, for which any_of
    // is false.
    if (!std::any_of(NFe.infNFe.ID.begin(), NFe.infNFe.ID.end(), [](QChar c) { return c.isDigit(); }))
        throw Erro(QStringLiteral("Não encontrei o atributo: Id"));
    // The round trip through the code page replaces characters it lacks, so a version holding one
    // fails the number test below instead of being read in part.
    QString versao = core::deWindows1252(
        core::paraWindows1252(Leitor.rAtributo(QStringLiteral("versao="), QStringLiteral("infNFe"))));
    versao.replace(u',', u'.');
    bool ok = false;
    const double v = versao.toDouble(&ok);
    if (!ok)
        throw Erro(QStringLiteral("Não encontrei o atributo: versao"));
    NFe.infNFe.setVersao(v);
    V = NFe.infNFe.Versao();

    // The order matters in three places: LerIde sets tpNF, which the IPI preset in LerImposto
    // uses; LerItens replaces Leitor.Arquivo, so the sections after it read the converted text;
    // and the reader is shared, so each section must extract its own group before reading fields.
    LerIde();
    LerEmit();
    LerDest();
    LerLocais();
    LerItens();
    LerTotal();
    LerTransp();
    LerCobr();
    LerPag();
    LerInfAdic();
    LerOutros();
    LerAssinaturaEProtocolo();
    return true;
}

void TNFeR::LerIde() {
    TLeitor& l = Leitor;
    // Receives the outcome of the StrTo conversions and is not examined, so an unknown code does
    // not stop the reading; the value the conversion returned is stored.
    bool ok = false;
    // Without the group nothing in Ide is touched, the NFref list included, since its Clear comes
    // later.
    if (l.rExtrai(1, QStringLiteral("ide")).isEmpty())
        return;
    auto& i = NFe.Ide;
    // rCampo takes the first match anywhere in the group, nested groups included. Tags such as
    // cUF, mod and serie also occur inside NFref, so ide's own are found as long as they come
    // first in the text.
    i.cUF = num(l, QStringLiteral("cUF"));
    // A missing cNF and the text "00000000" both read as 0, so both end up with the -2 mark below.
    i.cNF = num(l, QStringLiteral("cNF"));
    // Kept as "00000000" by the key builder instead of drawing a new code.
    if (i.cNF == 0)
        i.cNF = -2;
    i.natOp = str(l, QStringLiteral("natOp"));
    i.indPag = StrToIndicadorPagamento(ok, str(l, QStringLiteral("indPag")));
    i.modelo = num(l, QStringLiteral("mod"));
    i.serie = num(l, QStringLiteral("serie"));
    i.nNF = num(l, QStringLiteral("nNF"));
    // From version 3 on, one tag carries date, time and offset. Earlier layouts have a plain date
    // plus a separate hour for the exit, so hSaiEnt is filled in that branch alone.
    if (V >= 3) {
        i.dEmi = dh(l, tcDatHor, QStringLiteral("dhEmi"));
        i.dSaiEnt = dh(l, tcDatHor, QStringLiteral("dhSaiEnt"));
    } else {
        i.dEmi = dh(l, tcDat, QStringLiteral("dEmi"));
        i.dSaiEnt = dh(l, tcDat, QStringLiteral("dSaiEnt"));
        i.hSaiEnt = dh(l, tcHor, QStringLiteral("hSaiEnt"));
    }
    i.tpNF = StrToTipoNFe(ok, str(l, QStringLiteral("tpNF")));
    if (V >= 3)
        i.idDest = StrToDestinoOperacao(ok, str(l, QStringLiteral("idDest")));
    i.cMunFG = num(l, QStringLiteral("cMunFG"));
    i.tpImp = StrToTipoImpressao(ok, str(l, QStringLiteral("tpImp")));
    i.tpEmis = StrToTipoEmissao(ok, str(l, QStringLiteral("tpEmis")));
    i.cDV = num(l, QStringLiteral("cDV"));
    i.tpAmb = StrToTipoAmbiente(ok, str(l, QStringLiteral("tpAmb")));
    i.finNFe = StrToFinalidadeNFe(ok, str(l, QStringLiteral("finNFe")));
    if (V >= 3) {
        i.indFinal = StrToConsumidorFinal(ok, str(l, QStringLiteral("indFinal")));
        i.indPres = StrToPresencaComprador(ok, str(l, QStringLiteral("indPres")));
    }
    i.procEmi = StrToProcessoEmissao(ok, str(l, QStringLiteral("procEmi")));
    i.verProc = str(l, QStringLiteral("verProc"));
    i.dhCont = dh(l, tcDatHor, QStringLiteral("dhCont"));
    i.xJust = str(l, QStringLiteral("xJust"));

    // Cleared first so that reading into a note that already holds references does not add to
    // them.
    i.NFref.Clear();
    // The loop asks for item 1, 2, 3 and so on until rExtrai comes back empty. Each call searches
    // ide again at level 1, so reading fields in between does not disturb the count.
    for (int k = 1; !l.rExtrai(2, QStringLiteral("NFref"), {}, k).isEmpty(); ++k) {
        auto& r = i.NFref.New();
        r.refNFe = l.rCampo(tcEsp, QStringLiteral("refNFe")).toString();
        // A filled refNF element is recognised by its content. The fields are then read from the
        // whole NFref, as no deeper group is extracted. The closing bracket in rCampo's search
        // keeps refNFe and refNFP from matching.
        if (!Aparar(l.rCampo(tcEsp, QStringLiteral("refNF")).toString()).isEmpty()) {
            r.RefNF.cUF = num(l, QStringLiteral("cUF"));
            r.RefNF.AAMM = l.rCampo(tcEsp, QStringLiteral("AAMM")).toString();
            r.RefNF.CNPJ = l.rCampo(tcEsp, QStringLiteral("CNPJ")).toString();
            r.RefNF.modelo = num(l, QStringLiteral("mod"));
            r.RefNF.serie = num(l, QStringLiteral("serie"));
            r.RefNF.nNF = num(l, QStringLiteral("nNF"));
        }
        if (!Aparar(l.rCampo(tcEsp, QStringLiteral("refNFP")).toString()).isEmpty()) {
            r.RefNFP.cUF = num(l, QStringLiteral("cUF"));
            r.RefNFP.AAMM = l.rCampo(tcEsp, QStringLiteral("AAMM")).toString();
            r.RefNFP.CNPJCPF = cnpjcpf(l, "refNFP");
            r.RefNFP.IE = l.rCampo(tcEsp, QStringLiteral("IE")).toString();
            // Going through a number drops leading zeros: "04" is stored as "4", and a missing mod
            // as "0".
            r.RefNFP.modelo = QString::number(num(l, QStringLiteral("mod")));
            r.RefNFP.serie = num(l, QStringLiteral("serie"));
            r.RefNFP.nNF = num(l, QStringLiteral("nNF"));
        }
        r.refCTe = l.rCampo(tcEsp, QStringLiteral("refCTe")).toString();
        r.RefECF.modelo = StrToECFModRef(ok, str(l, QStringLiteral("mod")));
        r.RefECF.nECF = str(l, QStringLiteral("nECF"));
        r.RefECF.nCOO = str(l, QStringLiteral("nCOO"));
    }
}

namespace {

// Shared by the issuer's and the recipient's address. The text reader comes in as a plain function
// pointer because a free function has no TNFeR::str to call. The address group must be the
// reader's current Grupo.
template <class E>
void lerEndereco(const TLeitor& l, E& e, QString (*s)(const TLeitor&, const QString&)) {
    e.xLgr = s(l, QStringLiteral("xLgr"));
    e.nro = s(l, QStringLiteral("nro"));
    e.xCpl = s(l, QStringLiteral("xCpl"));
    e.xBairro = s(l, QStringLiteral("xBairro"));
    e.cMun = num(l, QStringLiteral("cMun"));
    e.xMun = s(l, QStringLiteral("xMun"));
    e.UF = s(l, QStringLiteral("UF"));
    e.CEP = num(l, QStringLiteral("CEP"));
    e.cPais = num(l, QStringLiteral("cPais"));
    // An address without a country is completed with 1058 and "BRASIL". LerLocais applies no such
    // defaults, so the places it reads keep 0 and an empty name.
    if (e.cPais == 0)
        e.cPais = 1058;
    e.xPais = s(l, QStringLiteral("xPais"));
    if (e.xPais.isEmpty())
        e.xPais = QStringLiteral("BRASIL");
    e.fone = s(l, QStringLiteral("fone"));
}

// Does what TNFeR::str does without a stop tag, as a free function that can be passed to
// lerEndereco.
QString texto(const TLeitor& l, const QString& tag) { return decodificar(l.rCampo(tcEsp, tag).toString()); }

}  // namespace

void TNFeR::LerEmit() {
    TLeitor& l = Leitor;
    bool ok = false;
    if (!l.rExtrai(1, QStringLiteral("emit")).isEmpty()) {
        auto& e = NFe.Emit;
        e.CNPJCPF = cnpjcpf(l, "emit");
        e.xNome = str(l, QStringLiteral("xNome"));
        e.xFant = str(l, QStringLiteral("xFant"));
        e.IE = str(l, QStringLiteral("IE"));
        e.IEST = str(l, QStringLiteral("IEST"));
        e.IM = str(l, QStringLiteral("IM"));
        e.CNAE = str(l, QStringLiteral("CNAE"));
        e.CRT = StrToCRT(ok, str(l, QStringLiteral("CRT")));
        // Has to stay after the fields above: this call narrows Grupo to the address, and a tag of
        // emit that lies outside it would then read as empty.
        if (!l.rExtrai(2, QStringLiteral("enderEmit")).isEmpty())
            lerEndereco(l, e.EnderEmit, texto);
    }
    // Searched at level 1, so it starts again from the whole document and does not depend on emit
    // having been found.
    if (!l.rExtrai(1, QStringLiteral("avulsa")).isEmpty()) {
        auto& a = NFe.Avulsa;
        a.CNPJ = str(l, QStringLiteral("CNPJ"));
        a.xOrgao = str(l, QStringLiteral("xOrgao"));
        a.matr = str(l, QStringLiteral("matr"));
        a.xAgente = str(l, QStringLiteral("xAgente"));
        a.fone = str(l, QStringLiteral("fone"));
        a.UF = str(l, QStringLiteral("UF"));
        a.nDAR = str(l, QStringLiteral("nDAR"));
        a.dEmi = dh(l, tcDat, QStringLiteral("dEmi"));
        a.vDAR = dec(l, QStringLiteral("vDAR"));
        a.repEmi = str(l, QStringLiteral("repEmi"));
        a.dPag = dh(l, tcDat, QStringLiteral("dPag"));
    }
}

void TNFeR::LerDest() {
    TLeitor& l = Leitor;
    bool ok = false;
    auto& d = NFe.Dest;
    if (l.rExtrai(1, QStringLiteral("dest")).isEmpty()) {
        // A note without a recipient group is marked as a non-contributor; the other fields of
        // Dest keep what they held.
        d.indIEDest = inNaoContribuinte;
        return;
    }
    d.CNPJCPF = cnpjcpf(l, "dest");
    if (V >= 3)
        d.idEstrangeiro = str(l, QStringLiteral("idEstrangeiro"));
    d.xNome = str(l, QStringLiteral("xNome"));
    // Below version 3 the tag is not read and indIEDest keeps its earlier value. The same goes for
    // idEstrangeiro and IM.
    if (V >= 3)
        d.indIEDest = StrToIndIEDest(ok, str(l, QStringLiteral("indIEDest")));
    d.IE = str(l, QStringLiteral("IE"));
    d.ISUF = str(l, QStringLiteral("ISUF"));
    if (V >= 3)
        d.IM = str(l, QStringLiteral("IM"));
    d.Email = str(l, QStringLiteral("email"));
    // Comes last because it replaces Grupo, from which the fields above are read.
    if (!l.rExtrai(2, QStringLiteral("enderDest")).isEmpty())
        lerEndereco(l, d.EnderDest, texto);
}

void TNFeR::LerLocais() {
    TLeitor& l = Leitor;
    // Both places have the same fields, so one lambda reads either from the current Grupo. The
    // group name is passed along for the CPF message in cnpjcpf.
    auto lerLocal = [&](TLocal& x, const char* grupo) {
        x.CNPJCPF = cnpjcpf(l, grupo);
        x.xNome = str(l, QStringLiteral("xNome"));
        x.xLgr = str(l, QStringLiteral("xLgr"));
        x.nro = str(l, QStringLiteral("nro"));
        x.xCpl = str(l, QStringLiteral("xCpl"));
        x.xBairro = str(l, QStringLiteral("xBairro"));
        x.cMun = num(l, QStringLiteral("cMun"));
        x.xMun = str(l, QStringLiteral("xMun"));
        x.UF = str(l, QStringLiteral("UF"));
        x.CEP = num(l, QStringLiteral("CEP"));
        x.cPais = num(l, QStringLiteral("cPais"));
        x.xPais = str(l, QStringLiteral("xPais"));
        x.fone = str(l, QStringLiteral("fone"));
        x.Email = str(l, QStringLiteral("email"));
        x.IE = str(l, QStringLiteral("IE"));
    };
    if (!l.rExtrai(1, QStringLiteral("retirada")).isEmpty())
        lerLocal(NFe.Retirada, "retirada");
    if (!l.rExtrai(1, QStringLiteral("entrega")).isEmpty())
        lerLocal(NFe.Entrega, "entrega");
    NFe.autXML.Clear();
    // The autXML groups are siblings at level 1, so each pass searches the whole document for the
    // k-th one.
    for (int k = 1; !l.rExtrai(1, QStringLiteral("autXML"), {}, k).isEmpty(); ++k)
        NFe.autXML.New().CNPJCPF = cnpjcpf(l, "autXML");
}

void TNFeR::LerItens() {
    // Items are read in the 8-bit code page the notes are written in; a character it lacks becomes "?".
    const QString S = core::deWindows1252(core::paraWindows1252(Leitor.Arquivo));
    // The attribute is part of the search text, which keeps tags such as detPag and detExport from
    // being taken for an item.
    const QString abre = QStringLiteral("<det nItem=");
    const qsizetype inicio = S.indexOf(abre);
    const qsizetype total = S.indexOf(QStringLiteral("<total"));
    // The items are the stretch from the first det to the total group. When either is missing, or
    // they come in the other order, D is empty and the note gets no items.
    QString D = inicio >= 0 && total > inicio ? S.mid(inicio, total - inicio) : QString();
    D.remove(QStringLiteral("\r\n"));
    // Returns the first item still in D without removing it. The 6 is the length of "</det>"; an
    // item without that closing tag takes all the remaining text.
    auto proximo = [&]() {
        const qsizetype p = D.indexOf(abre);
        if (p < 0)
            return QString();
        const qsizetype f = D.indexOf(QStringLiteral("</det>"), p);
        return f < 0 ? D.mid(p) : D.mid(p, f + 6 - p);
    };
    NFe.Det.Clear();
    int index = 0;
    for (QString C = proximo(); C.contains(abre); C = proximo()) {
        // The 7 covers "nItem=" and the opening quote. In <det nItem="12"> the name starts at 5,
        // so pn is 12, the closing quote is at 14 and the cut gives "12".
        const qsizetype pn = C.indexOf(QStringLiteral("nItem=")) + 7;
        const qsizetype fimN = C.indexOf(Q, pn);
        const QString n = fimN < 0 ? QString() : C.mid(pn, fimN - pn);
        bool ok = false;
        // A missing closing quote leaves n empty, which fails here as well, so an item without a
        // readable number stops the reading instead of giving a warning.
        const int numero = n.toInt(&ok);
        if (!ok)
            throw core::ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(n));
        // Takes the current item out of D so that proximo moves on to the next one. Without it the
        // loop would return the same item for ever.
        D.remove(D.indexOf(C), C.size());

        // A reader of its own per item: a group missing from this item reads as empty, never as the
        // previous item's.
        TLeitor l;
        l.Arquivo = QStringLiteral("Item ") + C;
        auto& d = NFe.Det.New();
        // The item is numbered by its position, not by the attribute: items written as 1 and 3 get
        // 1 and 2. The attribute's number serves only to find the opening tag.
        d.Prod.nItem = index + 1;
        const QString rotulo = QStringLiteral("Item %1").arg(index + 1);
        // The opening tag is rebuilt from the number, so it must match the text exactly:
        // nItem="01" gives 1, the tag nItem="1" is not found and the item stays empty with a
        // warning. The closing name is passed separately because it has no attribute.
        if (l.rExtrai(1, QStringLiteral("det nItem=") + Q + QString::number(numero) + Q, QStringLiteral("det"))
                .isEmpty())
            Avisos << rotulo + QStringLiteral(": grupo det ilegível; o item foi lido vazio");
        else
            LerItem(l, d);
        // Counts unreadable items too; their entry in Det was already added, so nItem and position
        // in the list stay in step.
        ++index;
    }
    // From here on the sections are read from the converted text, while ide, emit, dest and the
    // places came from the original one.
    Leitor.Arquivo = S;
}

// Expects det at level 1 of l, with Grupo still set to it. prod and then imposto take level 2, and
// their groups use levels 3 and 4.
void TNFeR::LerItem(TLeitor& l, TDetCollectionItem& d) {
    bool ok = false;
    const QString rotulo = QStringLiteral("Item %1").arg(d.Prod.nItem);
    // Read before prod is extracted: infAdProd lies directly in det, and Grupo would no longer
    // hold it afterwards.
    d.infAdProd = str(l, QStringLiteral("infAdProd"));
    auto& p = d.Prod;
    // prod and imposto are read even when absent (their fields then read empty), and the item is named.
    if (l.rExtrai(2, QStringLiteral("prod")).isEmpty())
        Avisos << rotulo + QStringLiteral(": grupo prod ausente");
    {
        // The plain fields come before the level 3 searches below, because each of those replaces
        // Grupo. When prod is absent Grupo is empty, and the fields read as empty or zero.
        p.cProd = str(l, QStringLiteral("cProd"));
        p.cEAN = str(l, QStringLiteral("cEAN"));
        p.xProd = str(l, QStringLiteral("xProd"));
        p.NCM = str(l, QStringLiteral("NCM"));
        p.CEST = str(l, QStringLiteral("CEST"));
        if (V >= 4) {
            p.indEscala = StrToIndEscala(ok, str(l, QStringLiteral("indEscala")));
            p.CNPJFab = str(l, QStringLiteral("CNPJFab"));
            p.cBenef = str(l, QStringLiteral("cBenef"));
        }
        p.EXTIPI = str(l, QStringLiteral("EXTIPI"));
        p.CFOP = l.rCampo(tcEsp, QStringLiteral("CFOP")).toString();
        p.uCom = str(l, QStringLiteral("uCom"));
        p.qCom = dec(l, QStringLiteral("qCom"));
        // The unit price stays a double, while quantity and total go through Moeda.
        p.vUnCom = dbl(l, QStringLiteral("vUnCom"));
        p.vProd = dec(l, QStringLiteral("vProd"));
        p.cEANTrib = str(l, QStringLiteral("cEANTrib"));
        p.uTrib = str(l, QStringLiteral("uTrib"));
        p.qTrib = dec(l, QStringLiteral("qTrib"));
        p.vUnTrib = dbl(l, QStringLiteral("vUnTrib"));
        p.vFrete = dec(l, QStringLiteral("vFrete"));
        p.vSeg = dec(l, QStringLiteral("vSeg"));
        p.vDesc = dec(l, QStringLiteral("vDesc"));
        p.vOutro = dec(l, QStringLiteral("vOutro"));
        // Read as a number and turned back into text, so "1" and "1.0" both reach the conversion
        // as "1". A missing tag reaches it as "0".
        p.IndTot = StrToIndicadorTotal(ok, textoNumero(dbl(l, QStringLiteral("indTot"))));
        p.xPed = str(l, QStringLiteral("xPed"));
        p.nItemPed = str(l, QStringLiteral("nItemPed"));
        p.nRECOPI = str(l, QStringLiteral("nRECOPI"));
        p.nFCI = str(l, QStringLiteral("nFCI"));

        p.NVE.Clear();
        // Group and field are the same element here: rExtrai returns the text with its own tags,
        // so str can find NVE inside it.
        for (int k = 1; !l.rExtrai(3, QStringLiteral("NVE"), {}, k).isEmpty(); ++k)
            p.NVE.New().NVE = str(l, QStringLiteral("NVE"));
        p.DI.Clear();
        for (int k = 1; !l.rExtrai(3, QStringLiteral("DI"), {}, k).isEmpty(); ++k) {
            auto& di = p.DI.New();
            di.nDi = str(l, QStringLiteral("nDI"));
            di.dDi = dh(l, tcDat, QStringLiteral("dDI"));
            di.xLocDesemb = str(l, QStringLiteral("xLocDesemb"));
            di.UFDesemb = str(l, QStringLiteral("UFDesemb"));
            di.dDesemb = dh(l, tcDat, QStringLiteral("dDesemb"));
            // The detour through a number normalises the code: "01" reaches the conversion as "1",
            // and a missing tag as "0".
            di.tpViaTransp = StrToTipoViaTransp(ok, QString::number(num(l, QStringLiteral("tpViaTransp"))));
            di.vAFRMM = dec(l, QStringLiteral("vAFRMM"));
            di.tpIntermedio = StrToTipoIntermedio(ok, QString::number(num(l, QStringLiteral("tpIntermedio"))));
            di.CNPJ = cnpjcpf(l, "DI");
            di.UFTerceiro = str(l, QStringLiteral("UFTerceiro"));
            di.cExportador = str(l, QStringLiteral("cExportador"));
            // Searches the current DI at level 3, so additions of other entries are not mixed in.
            // The fields of the DI are read above because this call replaces Grupo. No Clear is
            // needed, as di was just created.
            for (int a = 1; !l.rExtrai(4, QStringLiteral("adi"), {}, a).isEmpty(); ++a) {
                auto& ad = di.adi.New();
                ad.nAdicao = num(l, QStringLiteral("nAdicao"));
                ad.nSeqAdi = num(l, QStringLiteral("nSeqAdic"));
                ad.cFabricante = str(l, QStringLiteral("cFabricante"));
                ad.vDescDI = dec(l, QStringLiteral("vDescDI"));
                ad.nDraw = str(l, QStringLiteral("nDraw"));
            }
        }
        p.detExport.Clear();
        for (int k = 1; !l.rExtrai(3, QStringLiteral("detExport"), {}, k).isEmpty(); ++k) {
            auto& e = p.detExport.New();
            e.nDraw = str(l, QStringLiteral("nDraw"));
            // Level 4 keeps the search inside the k-th detExport. An entry without exportInd has
            // just its nDraw.
            if (!l.rExtrai(4, QStringLiteral("exportInd")).isEmpty()) {
                e.nRE = str(l, QStringLiteral("nRE"));
                e.chNFe = str(l, QStringLiteral("chNFe"));
                e.qExport = dec(l, QStringLiteral("qExport"));
            }
        }
        p.rastro.Clear();
        for (int k = 1; !l.rExtrai(3, QStringLiteral("rastro"), {}, k).isEmpty(); ++k) {
            auto& r = p.rastro.New();
            r.nLote = str(l, QStringLiteral("nLote"));
            r.qLote = dec(l, QStringLiteral("qLote"));
            r.dFab = dh(l, tcDat, QStringLiteral("dFab"));
            r.dVal = dh(l, tcDat, QStringLiteral("dVal"));
            r.cAgreg = str(l, QStringLiteral("cAgreg"));
        }
        // veicProd and comb are read at most once, so they need no loop and no Clear. When one is
        // absent, its fields keep what the item started with.
        if (!l.rExtrai(3, QStringLiteral("veicProd")).isEmpty()) {
            auto& v = p.veicProd;
            v.tpOP = StrToTipoOperacao(ok, str(l, QStringLiteral("tpOp")));
            v.chassi = str(l, QStringLiteral("chassi"));
            v.cCor = str(l, QStringLiteral("cCor"));
            v.xCor = str(l, QStringLiteral("xCor"));
            v.pot = str(l, QStringLiteral("pot"));
            v.Cilin = str(l, QStringLiteral("cilin"));
            v.pesoL = str(l, QStringLiteral("pesoL"));
            v.pesoB = str(l, QStringLiteral("pesoB"));
            v.nSerie = str(l, QStringLiteral("nSerie"));
            v.tpComb = str(l, QStringLiteral("tpComb"));
            v.nMotor = str(l, QStringLiteral("nMotor"));
            v.CMT = str(l, QStringLiteral("CMT"));
            v.dist = str(l, QStringLiteral("dist"));
            v.anoMod = num(l, QStringLiteral("anoMod"));
            v.anoFab = num(l, QStringLiteral("anoFab"));
            v.tpPint = str(l, QStringLiteral("tpPint"));
            v.tpVeic = num(l, QStringLiteral("tpVeic"));
            v.espVeic = num(l, QStringLiteral("espVeic"));
            v.VIN = str(l, QStringLiteral("VIN"));
            v.condVeic = StrToCondicaoVeiculo(ok, str(l, QStringLiteral("condVeic")));
            v.cMod = str(l, QStringLiteral("cMod"));
            v.cCorDENATRAN = str(l, QStringLiteral("cCorDENATRAN"));
            v.lota = num(l, QStringLiteral("lota"));
            v.tpRest = num(l, QStringLiteral("tpRest"));
        }
        p.med.Clear();
        for (int k = 1; !l.rExtrai(3, QStringLiteral("med"), {}, k).isEmpty(); ++k) {
            auto& m = p.med.New();
            m.cProdANVISA = str(l, QStringLiteral("cProdANVISA"));
            m.xMotivoIsencao = str(l, QStringLiteral("xMotivoIsencao"));
            m.nLote = str(l, QStringLiteral("nLote"));
            m.qLote = dec(l, QStringLiteral("qLote"));
            m.dFab = dh(l, tcDat, QStringLiteral("dFab"));
            m.dVal = dh(l, tcDat, QStringLiteral("dVal"));
            m.vPMC = dec(l, QStringLiteral("vPMC"));
        }
        p.arma.Clear();
        for (int k = 1; !l.rExtrai(3, QStringLiteral("arma"), {}, k).isEmpty(); ++k) {
            auto& a = p.arma.New();
            a.tpArma = StrToTipoArma(ok, str(l, QStringLiteral("tpArma")));
            a.nSerie = str(l, QStringLiteral("nSerie"));
            a.nCano = str(l, QStringLiteral("nCano"));
            a.descr = str(l, QStringLiteral("descr"));
        }
        if (!l.rExtrai(3, QStringLiteral("comb")).isEmpty()) {
            auto& c = p.comb;
            c.cProdANP = num(l, QStringLiteral("cProdANP"));
            c.pMixGN = dec(l, QStringLiteral("qMixGN"));
            c.descANP = str(l, QStringLiteral("descANP"));
            c.pGLP = dec(l, QStringLiteral("pGLP"));
            c.pGNn = dec(l, QStringLiteral("pGNn"));
            c.pGNi = dec(l, QStringLiteral("pGNi"));
            c.vPart = dec(l, QStringLiteral("vPart"));
            c.CODIF = l.rCampo(tcEsp, QStringLiteral("CODIF")).toString();
            c.qTemp = dec(l, QStringLiteral("qTemp"));
            c.UFcons = str(l, QStringLiteral("UFCons"));
            // rCampo ignores letter case, so this finds the same element as the line above. When
            // an ICMSCons group exists, its own UFCons replaces this value further down.
            c.ICMSCons.UFcons = str(l, QStringLiteral("UFcons"));
            // This group and the four below are all searched at level 4 inside comb, which stays
            // at level 3, so their order does not matter.
            if (!l.rExtrai(4, QStringLiteral("CIDE")).isEmpty()) {
                c.CIDE.qBCProd = dec(l, QStringLiteral("qBCProd"));
                c.CIDE.vAliqProd = dec(l, QStringLiteral("vAliqProd"));
                c.CIDE.vCIDE = dec(l, QStringLiteral("vCIDE"));
            }
            if (!l.rExtrai(4, QStringLiteral("encerrante")).isEmpty()) {
                c.encerrante.nBico = num(l, QStringLiteral("nBico"));
                c.encerrante.nBomba = num(l, QStringLiteral("nBomba"));
                c.encerrante.nTanque = num(l, QStringLiteral("nTanque"));
                c.encerrante.vEncIni = dec(l, QStringLiteral("vEncIni"));
                c.encerrante.vEncFin = dec(l, QStringLiteral("vEncFin"));
            }
            if (!l.rExtrai(4, QStringLiteral("ICMSComb")).isEmpty()) {
                c.ICMS.vBCICMS = dec(l, QStringLiteral("vBCICMS"));
                c.ICMS.vICMS = dec(l, QStringLiteral("vICMS"));
                c.ICMS.vBCICMSST = dec(l, QStringLiteral("vBCICMSST"));
                c.ICMS.vICMSST = dec(l, QStringLiteral("vICMSST"));
            }
            if (!l.rExtrai(4, QStringLiteral("ICMSInter")).isEmpty()) {
                c.ICMSInter.vBCICMSSTDest = dec(l, QStringLiteral("vBCICMSSTDest"));
                c.ICMSInter.vICMSSTDest = dec(l, QStringLiteral("vICMSSTDest"));
            }
            if (!l.rExtrai(4, QStringLiteral("ICMSCons")).isEmpty()) {
                c.ICMSCons.vBCICMSSTCons = dec(l, QStringLiteral("vBCICMSSTCons"));
                c.ICMSCons.vICMSSTCons = dec(l, QStringLiteral("vICMSSTCons"));
                c.ICMSCons.UFcons = str(l, QStringLiteral("UFCons"));
            }
        }
    }
    if (l.rExtrai(2, QStringLiteral("imposto")).isEmpty())
        Avisos << rotulo + QStringLiteral(": grupo imposto ausente");
    // Must follow the imposto search directly: LerImposto reads vTotTrib from the Grupo that
    // search left, which is empty when the group is absent.
    LerImposto(l, d);
}

// Expects imposto at level 2 and as the current Grupo. The taxes are searched one after another at
// level 3, each starting again from level 2, so a missing tax does not affect the next.
void TNFeR::LerImposto(TLeitor& l, TDetCollectionItem& d) {
    bool ok = false;
    auto& im = d.Imposto;
    im.vTotTrib = dec(l, QStringLiteral("vTotTrib"));
    // The group that depends on the tax situation lies one level further down. rCampo finds a tag
    // at any depth, so the fields are read without knowing which of those groups the item uses.
    if (!l.rExtrai(3, QStringLiteral("ICMS")).isEmpty()) {
        auto& c = im.ICMS;
        c.orig = StrToOrigemMercadoria(ok, str(l, QStringLiteral("orig")));
        c.CST = StrToCSTIcms(ok, str(l, QStringLiteral("CST")));
        c.CSOSN = StrToCSOSNIcms(ok, QString::number(num(l, QStringLiteral("CSOSN"))));
        c.modBC = StrToDeterminacaoBaseIcms(ok, str(l, QStringLiteral("modBC")));
        // Pairs each tag with the member it fills, so another Moeda field of TICMS takes one more
        // row. A tag the item lacks sets its member to the Moeda of zero.
        const struct {
            const char* tag;
            Moeda TICMS::*campo;
        } kValores[] = {{"pRedBC", &TICMS::pRedBC},
                        {"vBC", &TICMS::vBC},
                        {"pICMS", &TICMS::pICMS},
                        {"vICMSOp", &TICMS::vICMSOp},
                        {"pDif", &TICMS::pDif},
                        {"vICMSDif", &TICMS::vICMSDif},
                        {"vICMS", &TICMS::vICMS},
                        {"vBCFCP", &TICMS::vBCFCP},
                        {"pFCP", &TICMS::pFCP},
                        {"vFCP", &TICMS::vFCP},
                        {"pMVAST", &TICMS::pMVAST},
                        {"pRedBCST", &TICMS::pRedBCST},
                        {"vBCST", &TICMS::vBCST},
                        {"pICMSST", &TICMS::pICMSST},
                        {"vICMSST", &TICMS::vICMSST},
                        {"vBCFCPST", &TICMS::vBCFCPST},
                        {"pFCPST", &TICMS::pFCPST},
                        {"vFCPST", &TICMS::vFCPST},
                        {"pBCOp", &TICMS::pBCOp},
                        {"vBCSTRet", &TICMS::vBCSTRet},
                        {"vICMSSTRet", &TICMS::vICMSSTRet},
                        {"vICMSDeson", &TICMS::vICMSDeson},
                        {"vBCFCPSTRet", &TICMS::vBCFCPSTRet},
                        {"pFCPSTRet", &TICMS::pFCPSTRet},
                        {"vFCPSTRet", &TICMS::vFCPSTRet},
                        {"pST", &TICMS::pST},
                        {"pCredSN", &TICMS::pCredSN},
                        {"vCredICMSSN", &TICMS::vCredICMSSN},
                        {"vBCSTDest", &TICMS::vBCSTDest},
                        {"vICMSSTDest", &TICMS::vICMSSTDest},
                        {"pRedBCEfet", &TICMS::pRedBCEfet},
                        {"vBCEfet", &TICMS::vBCEfet},
                        {"pICMSEfet", &TICMS::pICMSEfet},
                        {"vICMSEfet", &TICMS::vICMSEfet},
                        {"vICMSSubstituto", &TICMS::vICMSSubstituto}};
        c.modBCST = StrToDeterminacaoBaseIcmsST(ok, str(l, QStringLiteral("modBCST")));
        c.UFST = str(l, QStringLiteral("UFST"));
        c.motDesICMS = StrToMotivoDesoneracaoICMS(ok, str(l, QStringLiteral("motDesICMS")));
        for (const auto& v : kValores)
            c.*v.campo = dec(l, QString::fromLatin1(v.tag));
        // The partition and pass-on situations share their codes with the plain ones: the group tells them apart.
        if (!l.rExtrai(4, QStringLiteral("ICMSPart")).isEmpty()) {
            // This step comes after the values because the searches at level 4 replace Grupo. With
            // ICMSPart present, a CST read as cst10 becomes cstPart10; codes other than 10 and 90
            // stay as read.
            if (c.CST == cst10)
                c.CST = cstPart10;
            else if (c.CST == cst90)
                c.CST = cstPart90;
        } else if (!l.rExtrai(4, QStringLiteral("ICMSST")).isEmpty()) {
            // Looked at only when ICMSPart is absent. Here 41 and 60 are the codes that change.
            if (c.CST == cst41)
                c.CST = cstRep41;
            else if (c.CST == cst60)
                c.CST = cstRep60;
        }
    }
    if (!l.rExtrai(3, QStringLiteral("ICMSUFDest")).isEmpty()) {
        auto& u = im.ICMSUFDest;
        u.vBCUFDest = dec(l, QStringLiteral("vBCUFDest"));
        u.vBCFCPUFDest = dec(l, QStringLiteral("vBCFCPUFDest"));
        u.pFCPUFDest = dec(l, QStringLiteral("pFCPUFDest"));
        u.pICMSUFDest = dec(l, QStringLiteral("pICMSUFDest"));
        u.pICMSInter = dec(l, QStringLiteral("pICMSInter"));
        u.pICMSInterPart = dec(l, QStringLiteral("pICMSInterPart"));
        u.vFCPUFDest = dec(l, QStringLiteral("vFCPUFDest"));
        u.vICMSUFDest = dec(l, QStringLiteral("vICMSUFDest"));
        u.vICMSUFRemet = dec(l, QStringLiteral("vICMSUFRemet"));
    }
    if (!l.rExtrai(3, QStringLiteral("IPI")).isEmpty()) {
        auto& i = im.IPI;
        // The fields common to IPITrib and IPINT are read first, while Grupo is still the IPI
        // group.
        i.clEnq = str(l, QStringLiteral("clEnq"));
        i.CNPJProd = str(l, QStringLiteral("CNPJProd"));
        i.cSelo = str(l, QStringLiteral("cSelo"));
        i.qSelo = num(l, QStringLiteral("qSelo"));
        i.cEnq = str(l, QStringLiteral("cEnq"));
        // Crossed on purpose: an entry note presets the exit code 53, an exit note the entry code 03.
        i.CST = NFe.Ide.tpNF == tnEntrada ? ipi53 : ipi03;
        // Searched at level 3 again, so it starts from imposto and takes the place of IPI there.
        // IPINT below is found the same way. When neither exists, the preset CST stands.
        if (!l.rExtrai(3, QStringLiteral("IPITrib")).isEmpty()) {
            i.CST = StrToCstIpi(ok, str(l, QStringLiteral("CST")));
            i.vBC = dec(l, QStringLiteral("vBC"));
            i.qUnid = dec(l, QStringLiteral("qUnid"));
            i.vUnid = dec(l, QStringLiteral("vUnid"));
            i.pIPI = dec(l, QStringLiteral("pIPI"));
            i.vIPI = dec(l, QStringLiteral("vIPI"));
        }
        if (!l.rExtrai(3, QStringLiteral("IPINT")).isEmpty())
            i.CST = StrToCstIpi(ok, str(l, QStringLiteral("CST")));
    }
    if (!l.rExtrai(3, QStringLiteral("II")).isEmpty()) {
        im.II.vBc = dec(l, QStringLiteral("vBC"));
        im.II.vDespAdu = dec(l, QStringLiteral("vDespAdu"));
        im.II.vII = dec(l, QStringLiteral("vII"));
        im.II.vIOF = dec(l, QStringLiteral("vIOF"));
    }
    // The full tag name keeps PISST apart from PIS, and COFINSST from COFINS below. Fields of both
    // the percentage and the quantity form are read; those of the form not used come out as zero.
    if (!l.rExtrai(3, QStringLiteral("PIS")).isEmpty()) {
        auto& p = im.PIS;
        p.CST = StrToCstPis(ok, str(l, QStringLiteral("CST")));
        p.vBC = dec(l, QStringLiteral("vBC"));
        p.pPIS = dec(l, QStringLiteral("pPIS"));
        p.vPIS = dec(l, QStringLiteral("vPIS"));
        p.qBCProd = dec(l, QStringLiteral("qBCProd"));
        p.vAliqProd = dec(l, QStringLiteral("vAliqProd"));
    }
    if (!l.rExtrai(3, QStringLiteral("PISST")).isEmpty()) {
        auto& p = im.PISST;
        p.vBc = dec(l, QStringLiteral("vBC"));
        p.pPis = dec(l, QStringLiteral("pPIS"));
        p.qBCProd = dec(l, QStringLiteral("qBCProd"));
        p.vAliqProd = dec(l, QStringLiteral("vAliqProd"));
        p.vPIS = dec(l, QStringLiteral("vPIS"));
    }
    if (!l.rExtrai(3, QStringLiteral("COFINS")).isEmpty()) {
        auto& c = im.COFINS;
        c.CST = StrToCstCofins(ok, str(l, QStringLiteral("CST")));
        c.vBC = dec(l, QStringLiteral("vBC"));
        c.pCOFINS = dec(l, QStringLiteral("pCOFINS"));
        c.qBCProd = dec(l, QStringLiteral("qBCProd"));
        c.vAliqProd = dec(l, QStringLiteral("vAliqProd"));
        c.vCOFINS = dec(l, QStringLiteral("vCOFINS"));
    }
    if (!l.rExtrai(3, QStringLiteral("COFINSST")).isEmpty()) {
        auto& c = im.COFINSST;
        c.vBC = dec(l, QStringLiteral("vBC"));
        c.pCOFINS = dec(l, QStringLiteral("pCOFINS"));
        c.qBCProd = dec(l, QStringLiteral("qBCProd"));
        c.vAliqProd = dec(l, QStringLiteral("vAliqProd"));
        c.vCOFINS = dec(l, QStringLiteral("vCOFINS"));
    }
    if (!l.rExtrai(3, QStringLiteral("ISSQN")).isEmpty()) {
        auto& s = im.ISSQN;
        s.vBC = dec(l, QStringLiteral("vBC"));
        s.vAliq = dec(l, QStringLiteral("vAliq"));
        s.vISSQN = dec(l, QStringLiteral("vISSQN"));
        s.cMunFG = num(l, QStringLiteral("cMunFG"));
        s.cListServ = str(l, QStringLiteral("cListServ"));
        s.cSitTrib = StrToISSQNcSitTrib(ok, str(l, QStringLiteral("cSitTrib")));
        s.vDeducao = dec(l, QStringLiteral("vDeducao"));
        s.vOutro = dec(l, QStringLiteral("vOutro"));
        s.vDescIncond = dec(l, QStringLiteral("vDescIncond"));
        s.vDescCond = dec(l, QStringLiteral("vDescCond"));
        s.vISSRet = dec(l, QStringLiteral("vISSRet"));
        s.indISS = StrToIndISS(ok, str(l, QStringLiteral("indISS")));
        s.cServico = str(l, QStringLiteral("cServico"));
        s.cMun = num(l, QStringLiteral("cMun"));
        s.cPais = num(l, QStringLiteral("cPais"));
        s.nProcesso = str(l, QStringLiteral("nProcesso"));
        s.indIncentivo = StrToIndIncentivo(ok, str(l, QStringLiteral("indIncentivo")));
    }
    // Has to be the last step, since it replaces imposto at level 2 and the searches above start
    // from there. The IPI asked for next is therefore the one inside impostoDevol, not the item's
    // own tax.
    if (!l.rExtrai(2, QStringLiteral("impostoDevol")).isEmpty()) {
        d.pDevol = dec(l, QStringLiteral("pDevol"));
        if (!l.rExtrai(3, QStringLiteral("IPI")).isEmpty())
            d.vIPIDevol = dec(l, QStringLiteral("vIPIDevol"));
    }
}

void TNFeR::LerTotal() {
    TLeitor& l = Leitor;
    bool ok = false;
    if (l.rExtrai(1, QStringLiteral("total")).isEmpty())
        return;
    // ICMSTot and ISSQNtot share tags such as vBC, vPIS, vCOFINS and vOutro, so each must be
    // extracted before its fields are read.
    if (!l.rExtrai(2, QStringLiteral("ICMSTot")).isEmpty()) {
        auto& t = NFe.Total.ICMSTot;
        // Same scheme as the table in LerImposto: one row for each tag and the member it fills, in
        // no order that matters.
        const struct {
            const char* tag;
            Moeda TICMSTot::*campo;
        } kTotais[] = {{"vBC", &TICMSTot::vBC},         {"vICMS", &TICMSTot::vICMS},
                       {"vICMSDeson", &TICMSTot::vICMSDeson}, {"vFCPUFDest", &TICMSTot::vFCPUFDest},
                       {"vICMSUFDest", &TICMSTot::vICMSUFDest}, {"vICMSUFRemet", &TICMSTot::vICMSUFRemet},
                       {"vFCP", &TICMSTot::vFCP},       {"vBCST", &TICMSTot::vBCST},
                       {"vST", &TICMSTot::vST},         {"vFCPST", &TICMSTot::vFCPST},
                       {"vFCPSTRet", &TICMSTot::vFCPSTRet}, {"vProd", &TICMSTot::vProd},
                       {"vFrete", &TICMSTot::vFrete},   {"vSeg", &TICMSTot::vSeg},
                       {"vDesc", &TICMSTot::vDesc},     {"vII", &TICMSTot::vII},
                       {"vIPI", &TICMSTot::vIPI},       {"vIPIDevol", &TICMSTot::vIPIDevol},
                       {"vPIS", &TICMSTot::vPIS},       {"vCOFINS", &TICMSTot::vCOFINS},
                       {"vOutro", &TICMSTot::vOutro},   {"vNF", &TICMSTot::vNF},
                       {"vTotTrib", &TICMSTot::vTotTrib}};
        for (const auto& v : kTotais)
            t.*v.campo = dec(l, QString::fromLatin1(v.tag));
    }
    if (!l.rExtrai(2, QStringLiteral("ISSQNtot")).isEmpty()) {
        auto& t = NFe.Total.ISSQNtot;
        t.vServ = dec(l, QStringLiteral("vServ"));
        t.vBC = dec(l, QStringLiteral("vBC"));
        t.vISS = dec(l, QStringLiteral("vISS"));
        t.vPIS = dec(l, QStringLiteral("vPIS"));
        t.vCOFINS = dec(l, QStringLiteral("vCOFINS"));
        // These fields are read from version 3 on; for earlier notes they keep their former
        // values.
        if (V >= 3) {
            t.dCompet = dh(l, tcDat, QStringLiteral("dCompet"));
            t.vDeducao = dec(l, QStringLiteral("vDeducao"));
            t.vOutro = dec(l, QStringLiteral("vOutro"));
            t.vDescIncond = dec(l, QStringLiteral("vDescIncond"));
            t.vDescCond = dec(l, QStringLiteral("vDescCond"));
            t.vISSRet = dec(l, QStringLiteral("vISSRet"));
            t.cRegTrib = StrToRegTribISSQN(ok, str(l, QStringLiteral("cRegTrib")));
        }
    }
    if (!l.rExtrai(2, QStringLiteral("retTrib")).isEmpty()) {
        auto& r = NFe.Total.retTrib;
        r.vRetPIS = dec(l, QStringLiteral("vRetPIS"));
        r.vRetCOFINS = dec(l, QStringLiteral("vRetCOFINS"));
        r.vRetCSLL = dec(l, QStringLiteral("vRetCSLL"));
        r.vBCIRRF = dec(l, QStringLiteral("vBCIRRF"));
        r.vIRRF = dec(l, QStringLiteral("vIRRF"));
        r.vBCRetPrev = dec(l, QStringLiteral("vBCRetPrev"));
        r.vRetPrev = dec(l, QStringLiteral("vRetPrev"));
    }
}

void TNFeR::LerTransp() {
    TLeitor& l = Leitor;
    bool ok = false;
    if (l.rExtrai(1, QStringLiteral("transp")).isEmpty())
        return;
    auto& t = NFe.Transp;
    // The three direct fields come first, because the searches below replace Grupo with groups
    // that do not hold them.
    t.modFrete = StrToModalidadeFrete(ok, str(l, QStringLiteral("modFrete")));
    t.vagao = str(l, QStringLiteral("vagao"));
    t.balsa = str(l, QStringLiteral("balsa"));
    // The name goes with its closing bracket, so the level 1 search for transp does not stop at
    // transporta, and this one looks inside transp alone.
    if (!l.rExtrai(2, QStringLiteral("transporta")).isEmpty()) {
        t.Transporta.CNPJCPF = cnpjcpf(l, "transporta");
        t.Transporta.xNome = str(l, QStringLiteral("xNome"));
        t.Transporta.IE = str(l, QStringLiteral("IE"));
        t.Transporta.xEnder = str(l, QStringLiteral("xEnder"));
        t.Transporta.xMun = str(l, QStringLiteral("xMun"));
        t.Transporta.UF = str(l, QStringLiteral("UF"));
    }
    if (!l.rExtrai(2, QStringLiteral("retTransp")).isEmpty()) {
        auto& r = t.retTransp;
        r.vServ = dec(l, QStringLiteral("vServ"));
        r.vBCRet = dec(l, QStringLiteral("vBCRet"));
        r.pICMSRet = dec(l, QStringLiteral("pICMSRet"));
        r.vICMSRet = dec(l, QStringLiteral("vICMSRet"));
        r.CFOP = l.rCampo(tcEsp, QStringLiteral("CFOP")).toString();
        // The one field of this group that must be a number: when retTransp is present without a
        // numeric cMunFG, core::ErroConversao ends the whole reading.
        r.cMunFG = inteiroObrigatorio(str(l, QStringLiteral("cMunFG")));
    }
    if (!l.rExtrai(2, QStringLiteral("veicTransp")).isEmpty()) {
        t.veicTransp.placa = str(l, QStringLiteral("placa"));
        t.veicTransp.UF = str(l, QStringLiteral("UF"));
        t.veicTransp.RNTC = str(l, QStringLiteral("RNTC"));
    }
    t.Reboque.Clear();
    for (int k = 1; !l.rExtrai(2, QStringLiteral("reboque"), {}, k).isEmpty(); ++k) {
        auto& r = t.Reboque.New();
        r.placa = str(l, QStringLiteral("placa"));
        r.UF = str(l, QStringLiteral("UF"));
        r.RNTC = str(l, QStringLiteral("RNTC"));
    }
    t.Vol.Clear();
    for (int k = 1; !l.rExtrai(2, QStringLiteral("vol"), {}, k).isEmpty(); ++k) {
        auto& v = t.Vol.New();
        v.qVol = num(l, QStringLiteral("qVol"));
        v.esp = str(l, QStringLiteral("esp"));
        v.marca = str(l, QStringLiteral("marca"));
        v.nVol = str(l, QStringLiteral("nVol"));
        v.pesoL = dec(l, QStringLiteral("pesoL"));
        v.pesoB = dec(l, QStringLiteral("pesoB"));
        // The seals are searched inside the current vol at level 2, after its own fields were
        // read. v was just created, so its list needs no Clear.
        for (int j = 1; !l.rExtrai(3, QStringLiteral("lacres"), {}, j).isEmpty(); ++j)
            v.Lacres.New().nLacre = str(l, QStringLiteral("nLacre"));
    }
}

void TNFeR::LerCobr() {
    TLeitor& l = Leitor;
    if (l.rExtrai(1, QStringLiteral("cobr")).isEmpty())
        return;
    // The cobr search above serves as a gate: fat and dup are searched at level 1, that is, in the
    // whole document. Without cobr neither is read, and the Dup list is not cleared.
    if (!l.rExtrai(1, QStringLiteral("fat")).isEmpty()) {
        auto& f = NFe.Cobr.Fat;
        f.nFat = str(l, QStringLiteral("nFat"));
        f.vOrig = dec(l, QStringLiteral("vOrig"));
        f.vDesc = dec(l, QStringLiteral("vDesc"));
        f.vLiq = dec(l, QStringLiteral("vLiq"));
    }
    NFe.Cobr.Dup.Clear();
    for (int k = 1; !l.rExtrai(1, QStringLiteral("dup"), {}, k).isEmpty(); ++k) {
        auto& d = NFe.Cobr.Dup.New();
        d.nDup = str(l, QStringLiteral("nDup"));
        d.dVenc = dh(l, tcDat, QStringLiteral("dVenc"));
        d.vDup = dec(l, QStringLiteral("vDup"));
    }
}

void TNFeR::LerPag() {
    // Payments are read from version 3 on; for an earlier note pag is left as it was.
    if (V < 3)
        return;
    TLeitor& l = Leitor;
    bool ok = false;
    NFe.pag.Clear();
    // In version 3 each pag element is one payment. From version 4 on, pag is a wrapper that holds
    // the change, vTroco, and one detPag for each payment, so the element to loop over changes.
    QString elemento = QStringLiteral("pag");
    if (V >= 4) {
        if (!l.rExtrai(1, QStringLiteral("pag")).isEmpty())
            NFe.pag.vTroco = dec(l, QStringLiteral("vTroco"));
        elemento = QStringLiteral("detPag");
    }
    for (int k = 1; !l.rExtrai(1, elemento, {}, k).isEmpty(); ++k) {
        auto& p = NFe.pag.New();
        p.indPag = StrToIndicadorPagamento(ok, str(l, QStringLiteral("indPag")));
        p.tPag = StrToFormaPagamento(ok, str(l, QStringLiteral("tPag")));
        p.vPag = dec(l, QStringLiteral("vPag"));
        // The level 2 search runs inside the payment found at level 1, so a card group belongs to
        // its own payment. The payment's fields are read first because Grupo changes here.
        if (!l.rExtrai(2, QStringLiteral("card")).isEmpty()) {
            p.tpIntegra = StrToTpIntegra(ok, str(l, QStringLiteral("tpIntegra")));
            p.CNPJ = str(l, QStringLiteral("CNPJ"));
            p.tBand = StrToBandeiraCartao(ok, str(l, QStringLiteral("tBand")));
            p.cAut = str(l, QStringLiteral("cAut"));
        }
    }
}

void TNFeR::LerInfAdic() {
    TLeitor& l = Leitor;
    bool ok = false;
    if (l.rExtrai(1, QStringLiteral("infAdic")).isEmpty())
        return;
    auto& a = NFe.InfAdic;
    // Both texts are read before the lists, whose searches replace Grupo.
    a.infAdFisco = str(l, QStringLiteral("infAdFisco"));
    a.infCpl = str(l, QStringLiteral("infCpl"));
    a.obsCont.Clear();
    for (int k = 1; !l.rExtrai(2, QStringLiteral("obsCont"), {}, k).isEmpty(); ++k) {
        auto& o = a.obsCont.New();
        // No tag is needed: Grupo starts at this obsCont, so the first xCampo in it is the
        // element's own attribute.
        o.xCampo = l.rAtributo(QStringLiteral("xCampo"));
        o.xTexto = str(l, QStringLiteral("xTexto"));
    }
    a.obsFisco.Clear();
    for (int k = 1; !l.rExtrai(2, QStringLiteral("obsFisco"), {}, k).isEmpty(); ++k) {
        auto& o = a.obsFisco.New();
        o.xCampo = l.rAtributo(QStringLiteral("xCampo"));
        o.xTexto = str(l, QStringLiteral("xTexto"));
    }
    a.procRef.Clear();
    for (int k = 1; !l.rExtrai(2, QStringLiteral("procRef"), {}, k).isEmpty(); ++k) {
        auto& p = a.procRef.New();
        p.nProc = str(l, QStringLiteral("nProc"));
        p.indProc = StrToIndicadorProcesso(ok, str(l, QStringLiteral("indProc")));
    }
}

void TNFeR::LerOutros() {
    // The groups here are independent of one another: each is searched in the whole document at
    // level 1, and an absent one leaves its part of the note as it was.
    TLeitor& l = Leitor;
    if (!l.rExtrai(1, QStringLiteral("exporta")).isEmpty()) {
        auto& e = NFe.exporta;
        e.UFembarq = str(l, QStringLiteral("UFEmbarq"));
        e.xLocEmbarq = str(l, QStringLiteral("xLocEmbarq"));
        e.UFSaidaPais = str(l, QStringLiteral("UFSaidaPais"));
        e.xLocExporta = str(l, QStringLiteral("xLocExporta"));
        e.xLocDespacho = str(l, QStringLiteral("xLocDespacho"));
    }
    if (!l.rExtrai(1, QStringLiteral("compra")).isEmpty()) {
        NFe.compra.xNEmp = str(l, QStringLiteral("xNEmp"));
        NFe.compra.xPed = str(l, QStringLiteral("xPed"));
        NFe.compra.xCont = str(l, QStringLiteral("xCont"));
    }
    if (!l.rExtrai(1, QStringLiteral("cana")).isEmpty()) {
        auto& c = NFe.cana;
        c.safra = str(l, QStringLiteral("safra"));
        c.ref = str(l, QStringLiteral("ref"));
        // The cana quantities stay doubles, while the amounts below go through Moeda.
        c.qTotMes = dbl(l, QStringLiteral("qTotMes"));
        c.qTotAnt = dbl(l, QStringLiteral("qTotAnt"));
        c.qTotGer = dbl(l, QStringLiteral("qTotGer"));
        c.vFor = dec(l, QStringLiteral("vFor"));
        c.vTotDed = dec(l, QStringLiteral("vTotDed"));
        c.vLiqFor = dec(l, QStringLiteral("vLiqFor"));
        c.fordia.Clear();
        for (int k = 1; !l.rExtrai(2, QStringLiteral("forDia"), {}, k).isEmpty(); ++k) {
            auto& f = c.fordia.New();
            // The day is an attribute of forDia and has to be an integer. A missing one raises
            // core::ErroConversao instead of being stored as day 0.
            f.dia = inteiroObrigatorio(l.rAtributo(QStringLiteral("dia")));
            f.qtde = dec(l, QStringLiteral("qtde"));
        }
        c.deduc.Clear();
        for (int k = 1; !l.rExtrai(2, QStringLiteral("deduc"), {}, k).isEmpty(); ++k) {
            auto& d = c.deduc.New();
            d.xDed = str(l, QStringLiteral("xDed"));
            d.vDed = dec(l, QStringLiteral("vDed"));
        }
    }
    if (!l.rExtrai(1, QStringLiteral("infRespTec")).isEmpty()) {
        auto& r = NFe.infRespTec;
        r.CNPJ = str(l, QStringLiteral("CNPJ"));
        r.xContato = str(l, QStringLiteral("xContato"));
        r.email = str(l, QStringLiteral("email"));
        r.fone = str(l, QStringLiteral("fone"));
        // Kept as a number, so the leading zeros of the text are not preserved: "01" is held as 1.
        r.idCSRT = num(l, QStringLiteral("idCSRT"));
        r.hashCSRT = str(l, QStringLiteral("hashCSRT"));
    }
}

void TNFeR::LerAssinaturaEProtocolo() {
    TLeitor& l = Leitor;
    bool ok = false;
    // The signature is read without extracting a group, so the whole document goes back into
    // Grupo; otherwise the last group searched would still be there. It must come before the
    // searches below, which replace Grupo again.
    l.Grupo = l.Arquivo;
    // The name includes the element and ends in "=", so rAtributo searches it as it stands and
    // does not stop at a URI attribute of another element.
    NFe.signature.URI = l.rAtributo(QStringLiteral("Reference URI="));
    NFe.signature.DigestValue = str(l, QStringLiteral("DigestValue"));
    NFe.signature.SignatureValue = str(l, QStringLiteral("SignatureValue"));
    NFe.signature.X509Certificate = str(l, QStringLiteral("X509Certificate"));

    if (!l.rExtrai(1, QStringLiteral("infNFeSupl")).isEmpty()) {
        // Unlike the other texts this one uses tcStr, so rCampo itself decodes it and str is not
        // involved.
        QString qr = l.rCampo(tcStr, QStringLiteral("qrCode")).toString();
        const qsizetype a = qr.indexOf(QStringLiteral("<![CDATA["));
        // The CDATA wrapper is taken off by length, 9 characters in front and 3 behind:
        // "<![CDATA[abc]]>" becomes "abc". A value without the wrapper passes unchanged.
        if (a >= 0)
            qr.remove(a, 9);
        const qsizetype f = qr.indexOf(QStringLiteral("]]>"));
        if (f >= 0)
            qr.remove(f, 3);
        NFe.infNFeSupl.qrCode = qr;
        NFe.infNFeSupl.urlChave = str(l, QStringLiteral("urlChave"));
    }
    // Present in a processed note. For a bare NFe the search comes back empty and procNFe keeps
    // what it held.
    if (!l.rExtrai(1, QStringLiteral("protNFe")).isEmpty()) {
        auto& p = NFe.procNFe;
        p.tpAmb = StrToTipoAmbiente(ok, str(l, QStringLiteral("tpAmb")));
        p.verAplic = str(l, QStringLiteral("verAplic"));
        p.chNFe = str(l, QStringLiteral("chNFe"));
        p.dhRecbto = dh(l, tcDatHor, QStringLiteral("dhRecbto"));
        p.nProt = str(l, QStringLiteral("nProt"));
        p.digVal = str(l, QStringLiteral("digVal"));
        p.cStat = num(l, QStringLiteral("cStat"));
        p.xMotivo = str(l, QStringLiteral("xMotivo"));
        p.cMsg = num(l, QStringLiteral("cMsg"));
        p.xMsg = str(l, QStringLiteral("xMsg"));
    }
}

void TNFe::SetXMLString(const QString& AValue) {
    // The reader lives for this one call and fills this note in place. Its Avisos go with it, so a
    // caller who needs the item warnings has to use TNFeR directly. Errors raised by LerXml pass
    // through to the caller.
    TNFeR r(*this);
    r.Leitor.Arquivo = AValue;
    r.LerXml();
}

}  // namespace nfe
