/*
 * Fills an electronic invoice object from INI text. LerIniNaNFe parses the text once, and an
 * Importador then walks the invoice part by part, reading through small Secao objects that pair
 * the shared parsed text with one section name and turn keys into strings, numbers, dates or
 * enumeration values. Repeated groups live in numbered sections counted from 1, and each loop ends
 * at the first number whose identifying key is missing, so a gap in the numbering hides everything
 * after it. The target is filled in place and its lists are only added to, so the caller decides
 * what it holds beforehand. No error is reported: missing keys fall back to defaults.
 */
#include "nfe/componente.h"
#include "nfe/conversao_eventos.h"
#include "nfe/conversao_impostos.h"
#include "nfe/ini_nfe.h"
#include "nfe/formato_ini.h"
#include "nfe/uf.h"

namespace nfe {

namespace {

// Sentinel given as the default when an identifying key is read, which lets the caller tell an
// absent key from one that has a value. A key whose text is literally FIM therefore reads as
// absent too.
const QString kFim = QStringLiteral("FIM");

// An empty value and the sentinel both count as not filled. The comparison is case-sensitive, so
// "fim" counts as filled unless the caller converts to upper case first, as referencias does. A
// "0" is filled, which matters for keys that are tested as text and converted to numbers later.
bool preenchido(const QString& v) { return !v.isEmpty() && v != kFim; }

// Drops everything but digits, so "12.345-6" becomes "123456". Text without a digit, the sentinel
// included, becomes empty, and partes relies on that to end its autXML loop.
QString somenteDigitos(const QString& s) {
    QString r;
    for (QChar c : s)
        if (c.isDigit())
            r += c;
    return r;
}

// Reading of one section: A > B > d over the keys, with the value kinds of the INI form.
class Secao {
public:
    // Keeps a reference to the parsed text and its own copy of the name, so a Secao may be built
    // from a temporary name but must not outlive the TextoIni. The section need not exist: its
    // reads then give the defaults.
    Secao(const TextoIni& ini, QString nome) : ini_(ini), nome_(std::move(nome)) {}
    const QString& nome() const { return nome_; }
    // Asks about the section itself, whatever keys it holds, unlike the tests on an identifying
    // key used for the other optional groups.
    bool existe() const { return ini_.TemSecao(nome_); }
    // The other readers go through this one, so the order of the names in the list sets the
    // precedence for every value kind. By custom here the long readable name comes first and the
    // XML tag name second.
    QString t(std::initializer_list<const char*> chaves, const QString& padrao = {}) const {
        return ini_.Ler(nome_, chaves, padrao);
    }
    // The braces matter: they select the overload that takes a list of keys. Passing chave bare
    // would make this method call itself without end.
    QString t(const char* chave, const QString& padrao = {}) const { return t({chave}, padrao); }
    // The default is used twice: as text for an absent key, and again as the fallback handed to
    // LerInteiroIni. With no "Modelo" or "mod" key, for instance, a default of 65 travels as "65"
    // and is converted back to 65.
    int i(std::initializer_list<const char*> chaves, int padrao = 0) const {
        return LerInteiroIni(t(chaves, QString::number(padrao)), padrao);
    }
    // Takes no default: with none of the keys present, LerMoedaIni receives an empty string and
    // its result for that is the value of the field.
    Moeda m(std::initializer_list<const char*> chaves) const { return LerMoedaIni(t(chaves)); }
    double d(std::initializer_list<const char*> chaves) const { return LerDoubleIni(t(chaves)); }
    // An absent date reaches LerDataIni as "0", not as an empty string, so that function alone
    // decides what "no date" looks like in the invoice.
    DataHora data(std::initializer_list<const char*> chaves) const {
        return LerDataIni(t(chaves, QStringLiteral("0")));
    }
    // A code of the enumeration; a text with no pair gives the type's first value.
    template <class E>
    E c(E (*conv)(bool&, const QString&), std::initializer_list<const char*> chaves,
        const QString& padrao = {}) const {
        // The success flag is dropped here, so a caller cannot tell an unknown code from a real
        // one. Where that difference decides whether a group is read, as for the CST of IPI, PIS
        // and COFINS, impostos calls the converter directly and looks at the flag.
        bool ok = false;
        return conv(ok, t(chaves, padrao));
    }

private:
    const TextoIni& ini_;
    QString nome_;
};

// Holds references to the invoice, the parsed text and the caller's defaults, all of which must
// outlive it. It keeps no progress of its own, so a second Ler on the same object would add the
// list entries again.
class Importador {
public:
    Importador(TNFe& n, const TextoIni& ini, const PadroesImportacaoIni& p) : n_(n), ini_(ini), p_(p) {}

    // Each step reads its own sections straight from the parsed text. The totals in particular are
    // taken as written and are not summed from the items, so itens and totais do not depend on
    // each other.
    void Ler() {
        cabecalho();
        referencias();
        partes();
        itens();
        totais();
        transporte();
        cobrancaEPagamento();
        fecho();
    }

private:
    TNFe& n_;
    const TextoIni& ini_;
    const PadroesImportacaoIni& p_;

    Secao s(const QString& nome) const { return Secao(ini_, nome); }
    // The preferred name when such a section exists, else the second one.
    Secao s(const QString& nome, const QString& segundo) const {
        // The choice falls on the whole section, not key by key. If both exist, the second is
        // ignored even for keys the first lacks. If neither exists, the result names the second,
        // and its reads give defaults.
        return ini_.TemSecao(nome) ? Secao(ini_, nome) : Secao(ini_, segundo);
    }

    void cabecalho() {
        const Secao inf = s(QStringLiteral("infNFe"));
        // The caller's version is turned into text first, so a version from the INI and the
        // default one both pass through the same LerDoubleIni conversion.
        const QString versao = inf.t("versao", VersaoDFToStr(p_.VersaoDF));
        n_.infNFe.setVersao(LerDoubleIni(versao));
        const Secao e = s(QStringLiteral("Identificacao"), QStringLiteral("ide"));
        TIde& ide = n_.Ide;
        ide.cNF = e.i({"Codigo", "cNF"});
        ide.natOp = e.t({"NaturezaOperacao", "natOp"});
        ide.indPag = e.c(StrToIndicadorPagamento, {"FormaPag", "indPag"}, QStringLiteral("0"));
        ide.modelo = e.i({"Modelo", "mod"}, 65);
        ide.serie = e.i({"Serie"}, 1);
        ide.nNF = e.i({"Numero", "nNF"});
        ide.dEmi = e.data({"Emissao", "dEmi", "dhEmi"});
        ide.dSaiEnt = e.data({"Saida", "dSaiEnt", "dhSaiEnt"});
        ide.hSaiEnt = e.data({"hSaiEnt"});
        ide.tpNF = e.c(StrToTipoNFe, {"Tipo", "tpNF"}, QStringLiteral("1"));
        ide.idDest = e.c(StrToDestinoOperacao, {"idDest"}, QStringLiteral("1"));
        ide.tpImp = e.c(StrToTipoImpressao, {"tpImp"}, QStringLiteral("1"));
        // The emission type and the environment fall back to the caller's settings instead of a
        // fixed code. They are passed as code text because the reader converts text, whether it
        // came from the INI or from the default.
        ide.tpEmis = e.c(StrToTipoEmissao, {"tpEmis"}, QString::number(p_.FormaEmissaoCodigo));
        ide.tpAmb = e.c(StrToTipoAmbiente, {"tpAmb"}, TipoAmbienteToStr(p_.Ambiente));
        ide.finNFe = e.c(StrToFinalidadeNFe, {"Finalidade", "finNFe"}, QStringLiteral("0"));
        ide.indFinal = e.c(StrToConsumidorFinal, {"indFinal"}, QStringLiteral("0"));
        ide.indPres = e.c(StrToPresencaComprador, {"indPres"}, QStringLiteral("0"));
        ide.procEmi = e.c(StrToProcessoEmissao, {"procEmi"}, QStringLiteral("0"));
        ide.verProc = e.t("verProc", QStringLiteral("DUVoNFe"));
        ide.dhCont = e.data({"dhCont"});
        ide.xJust = e.t("xJust");
    }

    // Adds one referenced document per numbered section. The kind comes from "Tipo" or, failing
    // that, from whichever identifying key is filled; a section that offers neither ends the list.
    void referencias() {
        for (int k = 1;; ++k) {
            const Secao r = s(NomeSecaoIni("NFref", k));
            // Upper case lets "nfe" match the comparisons below, and it also turns "fim" into the
            // sentinel.
            QString tipo = r.t("Tipo", kFim).toUpper();
            if (!preenchido(tipo)) {
                // The order of these tests decides mixed cases. "IE" is tried before "CNPJ"
                // because the NFP branch reads a CNPJ as well: a section with both becomes NFP,
                // and one with only the CNPJ becomes NF. A section holding just a "CPF" needs an
                // explicit "Tipo", since that key is not among those tried here.
                if (!r.t("refNFe").isEmpty())
                    tipo = QStringLiteral("NFE");
                else if (!r.t("refCTe").isEmpty())
                    tipo = QStringLiteral("CTE");
                else if (!r.t("nECF").isEmpty())
                    tipo = QStringLiteral("ECF");
                else if (!r.t("IE").isEmpty())
                    tipo = QStringLiteral("NFP");
                else if (!r.t("CNPJ").isEmpty())
                    tipo = QStringLiteral("NF");
                else
                    return;
            }
            auto& ref = n_.Ide.NFref.New();
            if (tipo == QStringLiteral("NFE")) {
                ref.refNFe = r.t("refNFe");
            } else if (tipo == QStringLiteral("NF")) {
                ref.RefNF.cUF = r.i({"cUF"});
                ref.RefNF.AAMM = r.t("AAMM");
                ref.RefNF.CNPJ = r.t("CNPJ");
                ref.RefNF.modelo = r.i({"Modelo", "mod"});
                ref.RefNF.serie = r.i({"Serie"});
                ref.RefNF.nNF = r.i({"nNF"});
            } else if (tipo == QStringLiteral("NFP")) {
                ref.RefNFP.cUF = r.i({"cUF"});
                ref.RefNFP.AAMM = r.t("AAMM");
                ref.RefNFP.CNPJCPF = r.t({"CNPJ", "CPF", "CNPJCPF"});
                ref.RefNFP.IE = r.t("IE");
                ref.RefNFP.modelo = r.t({"Modelo", "mod"});
                ref.RefNFP.serie = r.i({"Serie"});
                ref.RefNFP.nNF = r.i({"nNF"});
            } else if (tipo == QStringLiteral("CTE")) {
                ref.refCTe = r.t("refCTe");
            } else if (tipo == QStringLiteral("ECF")) {
                ref.RefECF.modelo = r.c(StrToECFModRef, {"ModECF", "mod"});
                ref.RefECF.nECF = r.t("nECF");
                ref.RefECF.nCOO = r.t("nCOO");
            }
        }
    }

    // Shared by issuer and recipient, whose address keys sit in the same section as their other
    // data. It needs nothing but the section and the target, hence static.
    static void endereco(const Secao& e, TEndereco& a) {
        a.xLgr = e.t({"Logradouro", "xLgr"});
        const QString nro = e.t({"Numero", "nro"});
        // Number and complement are assigned only when there is text, so that the value the
        // address already holds survives an absent key. The plain assignments around them
        // overwrite with an empty string instead.
        if (!nro.isEmpty())
            a.nro = nro;
        const QString cpl = e.t({"Complemento", "xCpl"});
        if (!cpl.isEmpty())
            a.xCpl = cpl;
        a.xBairro = e.t({"Bairro", "xBairro"});
        a.cMun = e.i({"CidadeCod", "cMun"});
        a.xMun = e.t({"Cidade", "xMun"});
        a.UF = e.t("UF");
        a.CEP = e.i({"CEP"});
        // The defaults for country code and country name form a pair, 1058 and BRASIL, and must be
        // changed together, also in local. They apply separately, though: a text that gives only
        // another code still gets the default name.
        a.cPais = e.i({"PaisCod", "cPais"}, 1058);
        a.xPais = e.t({"Pais", "xPais"}, QStringLiteral("BRASIL"));
        a.fone = e.t("Fone");
    }

    // Fills the pick-up or delivery place. Most keys have a single spelling here, unlike those in
    // endereco, so a section with "Logradouro" instead of "xLgr" would leave the street empty.
    void local(const char* nome, TLocal& l) {
        const Secao e = s(QString::fromUtf8(nome));
        const QString v = e.t({"CNPJ", "CPF", "CNPJCPF"});
        // The document number decides whether the group exists. Without it the target stays
        // untouched, even when the section holds a full address.
        if (v.isEmpty())
            return;
        l.CNPJCPF = v;
        l.xNome = e.t("xNome");
        l.xLgr = e.t("xLgr");
        l.nro = e.t("nro");
        l.xCpl = e.t("xCpl");
        l.xBairro = e.t("xBairro");
        l.xMun = e.t("xMun");
        l.UF = e.t("UF");
        l.cMun = e.i({"cMun"});
        l.CEP = e.i({"CEP"});
        l.cPais = e.i({"PaisCod", "cPais"}, 1058);
        l.xPais = e.t({"Pais", "xPais"}, QStringLiteral("BRASIL"));
        l.fone = e.t("Fone");
        l.Email = e.t("Email");
        l.IE = e.t("IE");
    }

    // Reads the issuer, the optional Avulsa group, the recipient, the two places and the autXML
    // list. Two fields of the identification group are also set here, because their defaults come
    // from the issuer's address.
    void partes() {
        const Secao e = s(QStringLiteral("Emitente"), QStringLiteral("emit"));
        TEmit& em = n_.Emit;
        em.CNPJCPF = e.t({"CNPJ", "CNPJCPF"});
        em.xNome = e.t({"Razao", "xNome"});
        em.xFant = e.t({"Fantasia", "xFant"});
        em.IE = e.t("IE");
        em.IEST = e.t("IEST");
        em.IM = e.t("IM");
        em.CNAE = e.t("CNAE");
        em.CRT = e.c(StrToCRT, {"CRT"}, QStringLiteral("3"));
        endereco(e, em.EnderEmit);
        // Must follow the call to endereco: without a "cUF" key in the issuer's section, the code
        // is derived from the state abbreviation just read into EnderEmit.
        n_.Ide.cUF = e.i({"cUF"}, CodigoUFDaSigla(em.EnderEmit.UF));
        // "CidadeCod" is the same key endereco reads for the city, so in the long form both fields
        // get one value. In the short form, cMunFG=10 with cMun=20 keeps them apart, and cMun=20
        // alone gives 20 for both.
        n_.Ide.cMunFG = e.i({"CidadeCod", "cMunFG"}, em.EnderEmit.cMun);

        const Secao a = s(QStringLiteral("Avulsa"));
        // The default is an empty string here, so one test covers both an absent and an empty
        // CNPJ. Without it the whole group is left as it was.
        if (!a.t("CNPJ").isEmpty()) {
            TAvulsa& av = n_.Avulsa;
            av.CNPJ = a.t("CNPJ");
            av.xOrgao = a.t("xOrgao");
            av.matr = a.t("matr");
            av.xAgente = a.t("xAgente");
            av.fone = a.t("fone");
            av.UF = a.t("UF");
            av.nDAR = a.t("nDAR");
            av.dEmi = a.data({"dEmi"});
            av.vDAR = a.m({"vDAR"});
            av.repEmi = a.t("repEmi");
            av.dPag = a.data({"dPag"});
        }

        const Secao d = s(QStringLiteral("Destinatario"), QStringLiteral("dest"));
        TDest& de = n_.Dest;
        de.idEstrangeiro = d.t("idEstrangeiro");
        // The first name that Ler finds wins, so a section with both "CNPJ" and "CPF" takes the
        // former. The foreign identifier above is read independently and does not suppress this
        // one.
        de.CNPJCPF = d.t({"CNPJ", "CNPJCPF", "CPF"});
        de.xNome = d.t({"NomeRazao", "xNome"});
        de.indIEDest = d.c(StrToIndIEDest, {"indIEDest"}, QStringLiteral("1"));
        de.IE = d.t("IE");
        de.ISUF = d.t("ISUF");
        de.Email = d.t("Email");
        endereco(d, de.EnderDest);

        local("Retirada", n_.Retirada);
        local("Entrega", n_.Entrega);

        for (int k = 1;; ++k) {
            // Stripping to digits turns the sentinel into an empty string, so the emptiness test
            // below covers an absent key, an empty one and one made of punctuation alone. Numbers
            // are stored without their dots and dashes.
            const QString doc = somenteDigitos(s(NomeSecaoIni("autXML", k)).t({"CNPJ", "CPF", "CNPJCPF"}, kFim));
            // Leaves the whole method, not just the loop, so anything added to partes has to go
            // before this loop.
            if (doc.isEmpty())
                return;
            n_.autXML.New().CNPJCPF = doc;
        }
    }

    void itens() {
        for (int m = 1;; ++m) {
            // The section name is chosen anew for each number, so one text may mix both spellings,
            // such as the first item under "Produto" and the second under "det".
            const Secao p = s(NomeSecaoIni("Produto", m), NomeSecaoIni("det", m));
            // Compares with the sentinel directly instead of calling preenchido: only that value
            // ends the items, while an item whose code is read as empty is still taken.
            if (p.t({"Codigo", "cProd"}, kFim) == kFim)
                return;
            TDetCollectionItem& det = n_.Det.New();
            TProd& pr = det.Prod;
            // The item number is the section's number and is not read from a key, so it runs from
            // 1 without gaps.
            pr.nItem = m;
            det.infAdProd = p.t("infAdProd");
            pr.cProd = p.t({"Codigo", "cProd"});
            const QString ean = p.t({"EAN", "cEAN"});
            // An absent or empty EAN leaves the field's initial value alone, and the same holds
            // for cEANTrib further down.
            if (!ean.isEmpty())
                pr.cEAN = ean;
            pr.xProd = p.t({"Descricao", "xProd"});
            pr.NCM = p.t("NCM");
            pr.CEST = p.t("CEST");
            pr.CNPJFab = p.t("CNPJFab");
            pr.cBenef = p.t("cBenef");
            pr.EXTIPI = p.t("EXTIPI");
            pr.CFOP = p.t("CFOP");
            pr.indEscala = p.c(StrToIndEscala, {"indEscala"});
            pr.uCom = p.t({"Unidade", "uCom"});
            pr.qCom = p.m({"Quantidade", "qCom"});
            pr.vUnCom = p.d({"ValorUnitario", "vUnCom"});
            pr.vProd = p.m({"ValorTotal", "vProd"});
            const QString eanTrib = p.t("cEANTrib");
            if (!eanTrib.isEmpty())
                pr.cEANTrib = eanTrib;
            // The three taxable fields fall back to the commercial ones and so must be read after
            // them. With Unidade=CX and Quantidade=10 and no "uTrib" or "qTrib", the taxable unit
            // becomes CX and 10 is passed as the fallback quantity.
            pr.uTrib = p.t("uTrib", pr.uCom);
            pr.qTrib = LerMoedaIni(p.t("qTrib"), pr.qCom);
            pr.vUnTrib = LerDoubleIni(p.t("vUnTrib"), pr.vUnCom);
            pr.vFrete = p.m({"vFrete"});
            pr.vSeg = p.m({"vSeg"});
            pr.vOutro = p.m({"vOutro"});
            pr.vDesc = p.m({"ValorDesconto", "vDesc"});
            pr.IndTot = p.c(StrToIndicadorTotal, {"indTot"}, QStringLiteral("1"));
            pr.xPed = p.t("xPed");
            pr.nItemPed = p.t("nItemPed");
            pr.nFCI = p.t("nFCI");
            pr.nRECOPI = p.t("nRECOPI");
            // These two returned-goods values are provisional: gruposDoItem runs later and
            // replaces both if the item has its own impostoDevol section with a filled "pDevol".
            det.pDevol = p.m({"pDevol"});
            det.vIPIDevol = p.m({"vIPIDevol"});
            det.Imposto.vTotTrib = p.m({"vTotTrib"});
            listasDoItem(pr, m);
            gruposDoItem(det, m);
            impostos(det.Imposto, m);
        }
    }

    // Reads the lists nested under a product. Their section names carry the item number m and then
    // the position k, each list counting from 1 for each item. The loops leave with break, so an
    // item without one list still gets the next ones.
    void listasDoItem(TProd& pr, int m) {
        for (int k = 1;; ++k) {
            // No sentinel is needed where the key's text is the whole test: the empty default
            // already ends the loop. The batch and import declaration loops below work the same
            // way.
            const QString v = s(NomeSecaoIni("NVE", m, k)).t("NVE");
            if (v.isEmpty())
                break;
            pr.NVE.New().NVE = v;
        }
        for (int k = 1;; ++k) {
            const Secao r = s(NomeSecaoIni("rastro", m, k));
            const QString lote = r.t("nLote");
            if (lote.isEmpty())
                break;
            auto& ra = pr.rastro.New();
            ra.nLote = lote;
            ra.qLote = r.m({"qLote"});
            ra.dFab = r.data({"dFab"});
            ra.dVal = r.data({"dVal"});
            ra.cAgreg = r.t("cAgreg");
        }
        for (int k = 1;; ++k) {
            const Secao d = s(NomeSecaoIni("DI", m, k));
            const QString nDi = d.t({"NumeroDI", "nDi"});
            if (nDi.isEmpty())
                break;
            auto& di = pr.DI.New();
            di.nDi = nDi;
            di.dDi = d.data({"DataRegistroDI", "dDi"});
            di.xLocDesemb = d.t({"LocalDesembaraco", "xLocDesemb"});
            di.UFDesemb = d.t({"UFDesembaraco", "UFDesemb"});
            di.dDesemb = d.data({"DataDesembaraco", "dDesemb"});
            di.tpViaTransp = d.c(StrToTipoViaTransp, {"tpViaTransp"});
            di.vAFRMM = d.m({"vAFRMM"});
            di.tpIntermedio = d.c(StrToTipoIntermedio, {"tpIntermedio"});
            di.CNPJ = d.t("CNPJ");
            di.UFTerceiro = d.t("UFTerceiro");
            di.cExportador = d.t({"CodigoExportador", "cExportador"});
            for (int a = 1;; ++a) {
                // The third level of numbering: item, declaration, addition. It must run inside
                // the declaration loop because the additions are stored in the declaration just
                // created.
                const Secao ad = s(NomeSecaoIni("LADI", m, k, a), NomeSecaoIni("adi", m, k, a));
                const QString nAdicao = ad.t({"NumeroAdicao", "nAdicao"}, kFim);
                // Tested as text before conversion, so an addition numbered 0 is still read and
                // does not end the list.
                if (!preenchido(nAdicao))
                    break;
                auto& x = di.adi.New();
                x.nAdicao = ConverterInteiroIni(nAdicao);
                // Without its own key the sequence is the position in the list: the second
                // addition of a declaration gets 2.
                x.nSeqAdi = ad.i({"nSeqAdi"}, a);
                x.cFabricante = ad.t({"CodigoFabricante", "cFabricante"});
                x.vDescDI = ad.m({"DescontoADI", "vDescDI"});
                x.nDraw = ad.t("nDraw");
            }
        }
        for (int k = 1;; ++k) {
            const Secao e = s(NomeSecaoIni("detExport", m, k));
            const QString nRE = e.t("nRE", kFim);
            const QString nDraw = e.t("nDraw", kFim);
            // Either key is enough to make an entry; the list ends only when both are unfilled.
            if (!preenchido(nRE) && !preenchido(nDraw))
                break;
            auto& ex = pr.detExport.New();
            // Read again without the sentinel on purpose. When just one of the two keys is
            // present, the local copy of the other holds FIM, which must not reach the invoice.
            ex.nDraw = e.t("nDraw");
            ex.nRE = e.t("nRE");
            ex.chNFe = e.t("chNFe");
            ex.qExport = e.m({"qExport"});
        }
        for (int k = 1;; ++k) {
            const Secao e = s(NomeSecaoIni("Medicamento", m, k), NomeSecaoIni("med", m, k));
            const QString anvisa = e.t("cProdANVISA", kFim);
            if (!preenchido(anvisa))
                break;
            auto& md = pr.med.New();
            md.nLote = e.t("nLote");
            // The tested text can be stored as it is, because preenchido has already ruled out the
            // sentinel. This differs from detExport, where one of two values may still hold it.
            md.cProdANVISA = anvisa;
            md.xMotivoIsencao = e.t("xMotivoIsencao");
            md.qLote = e.m({"qLote"});
            md.dFab = e.data({"dFab"});
            md.dVal = e.data({"dVal"});
            md.vPMC = e.m({"vPMC"});
        }
        for (int k = 1;; ++k) {
            const Secao e = s(NomeSecaoIni("Arma", m, k));
            const QString serie = e.t("nSerie", kFim);
            if (!preenchido(serie))
                break;
            auto& a = pr.arma.New();
            a.tpArma = e.c(StrToTipoArma, {"tpArma"}, QStringLiteral("0"));
            a.nSerie = serie;
            a.nCano = e.t("nCano");
            a.descr = e.t("descr");
        }
    }

    // Handles the groups an item can have at most once. Each is guarded by one key, and the fuel
    // group has to stay last because its absence ends the method.
    void gruposDoItem(TDetCollectionItem& det, int m) {
        const Secao dv = s(NomeSecaoIni("impostoDevol", m));
        // A filled "pDevol" in the separate section wins over the values itens took from the
        // product section. Both fields are then replaced together, including vIPIDevol when its
        // key is absent.
        if (preenchido(dv.t("pDevol", kFim))) {
            det.pDevol = dv.m({"pDevol"});
            det.vIPIDevol = dv.m({"vIPIDevol"});
        }
        TProd& pr = det.Prod;
        const Secao v = s(NomeSecaoIni("Veiculo", m), NomeSecaoIni("veicProd", m));
        const QString chassi = v.t("Chassi", kFim);
        // The chassis number decides whether the vehicle group is read; other vehicle keys without
        // it are ignored.
        if (preenchido(chassi)) {
            TveicProd& ve = pr.veicProd;
            ve.tpOP = v.c(StrToTipoOperacao, {"tpOP"}, QStringLiteral("0"));
            ve.chassi = chassi;
            ve.cCor = v.t("cCor");
            ve.xCor = v.t("xCor");
            ve.pot = v.t("pot");
            ve.Cilin = v.t({"CM3", "Cilin"});
            ve.pesoL = v.t("pesoL");
            ve.pesoB = v.t("pesoB");
            ve.nSerie = v.t("nSerie");
            ve.tpComb = v.t("tpComb");
            ve.nMotor = v.t("nMotor");
            ve.CMT = v.t({"CMKG", "CMT"});
            ve.dist = v.t("dist");
            ve.anoMod = v.i({"anoMod"});
            ve.anoFab = v.i({"anoFab"});
            ve.tpPint = v.t("tpPint");
            ve.tpVeic = v.i({"tpVeic"});
            ve.espVeic = v.i({"espVeic"});
            ve.VIN = v.t("VIN");
            ve.condVeic = v.c(StrToCondicaoVeiculo, {"condVeic"}, QStringLiteral("1"));
            ve.cMod = v.t("cMod");
            ve.cCorDENATRAN = v.t("cCorDENATRAN");
            ve.lota = v.i({"lota"});
            ve.tpRest = v.i({"tpRest"});
        }
        const Secao c = s(NomeSecaoIni("Combustivel", m), NomeSecaoIni("comb", m));
        // Everything from here on belongs to the fuel group, so an item without an ANP product
        // code is finished. A CIDE or encerrante section for such an item is not read.
        if (!preenchido(c.t("cProdANP", kFim)))
            return;
        TComb& co = pr.comb;
        co.cProdANP = c.i({"cProdANP"});
        co.pMixGN = c.m({"pMixGN"});
        co.descANP = c.t("descANP");
        co.pGLP = c.m({"pGLP"});
        co.pGNn = c.m({"pGNn"});
        co.pGNi = c.m({"pGNi"});
        co.vPart = c.m({"vPart"});
        co.CODIF = c.t("CODIF");
        co.qTemp = c.m({"qTemp"});
        co.UFcons = c.t("UFCons");
        const Secao cide = s(NomeSecaoIni("CIDE", m));
        // This section, encerrante and ICMSComb are read without a presence test: once the item is
        // fuel, their fields are assigned from the defaults if the section is missing. ICMSInter
        // and ICMSCons below are filled only when their base value is.
        co.CIDE.qBCProd = cide.m({"qBCprod"});
        co.CIDE.vAliqProd = cide.m({"vAliqProd"});
        co.CIDE.vCIDE = cide.m({"vCIDE"});
        const Secao enc = s(NomeSecaoIni("encerrante", m));
        co.encerrante.nBico = enc.i({"nBico"});
        co.encerrante.nBomba = enc.i({"nBomba"});
        co.encerrante.nTanque = enc.i({"nTanque"});
        co.encerrante.vEncIni = enc.m({"vEncIni"});
        co.encerrante.vEncFin = enc.m({"vEncFin"});
        const Secao ic = s(NomeSecaoIni("ICMSComb", m));
        co.ICMS.vBCICMS = ic.m({"vBCICMS"});
        co.ICMS.vICMS = ic.m({"vICMS"});
        co.ICMS.vBCICMSST = ic.m({"vBCICMSST"});
        co.ICMS.vICMSST = ic.m({"vICMSST"});
        const Secao inter = s(NomeSecaoIni("ICMSInter", m));
        if (preenchido(inter.t("vBCICMSSTDest", kFim))) {
            co.ICMSInter.vBCICMSSTDest = inter.m({"vBCICMSSTDest"});
            co.ICMSInter.vICMSSTDest = inter.m({"vICMSSTDest"});
        }
        const Secao cons = s(NomeSecaoIni("ICMSCons", m));
        if (preenchido(cons.t("vBCICMSSTCons", kFim))) {
            co.ICMSCons.vBCICMSSTCons = cons.m({"vBCICMSSTCons"});
            co.ICMSCons.vICMSSTCons = cons.m({"vICMSSTCons"});
            co.ICMSCons.UFcons = cons.t("UFCons");
        }
    }

    // Accepts either of two situation codes as proof that the group exists, "CST" first and
    // "CSOSN" next. With neither filled, the group keeps the values it had.
    void icms(TICMS& c, int m) {
        const Secao e = s(NomeSecaoIni("ICMS", m));
        QString sit = e.t("CST", kFim);
        if (!preenchido(sit))
            sit = e.t("CSOSN", kFim);
        if (!preenchido(sit))
            return;
        c.orig = e.c(StrToOrigemMercadoria, {"Origem", "orig"}, QStringLiteral("0"));
        // Both codes are assigned whichever one was found. With only CSOSN in the section, CST
        // still takes its default of 00, so the CST field by itself does not show which key was
        // present.
        c.CST = e.c(StrToCSTIcms, {"CST"}, QStringLiteral("00"));
        c.CSOSN = e.c(StrToCSOSNIcms, {"CSOSN"});
        c.modBC = e.c(StrToDeterminacaoBaseIcms, {"Modalidade", "modBC"}, QStringLiteral("0"));
        c.pRedBC = e.m({"PercentualReducao", "pRedBC"});
        c.vBC = e.m({"ValorBase", "vBC"});
        c.pICMS = e.m({"Aliquota", "pICMS"});
        c.vICMS = e.m({"Valor", "vICMS"});
        c.vBCFCP = e.m({"ValorBaseFCP", "vBCFCP"});
        c.pFCP = e.m({"PercentualFCP", "pFCP"});
        c.vFCP = e.m({"ValorFCP", "vFCP"});
        c.modBCST = e.c(StrToDeterminacaoBaseIcmsST, {"ModalidadeST", "modBCST"}, QStringLiteral("0"));
        c.pMVAST = e.m({"PercentualMargemST", "pMVAST"});
        c.pRedBCST = e.m({"PercentualReducaoST", "pRedBCST"});
        c.vBCST = e.m({"ValorBaseST", "vBCST"});
        c.pICMSST = e.m({"AliquotaST", "pICMSST"});
        c.vICMSST = e.m({"ValorST", "vICMSST"});
        c.vBCFCPST = e.m({"ValorBaseFCPST", "vBCFCPST"});
        c.pFCPST = e.m({"PercentualFCPST", "pFCPST"});
        c.vFCPST = e.m({"ValorFCPST", "vFCPST"});
        c.vBCFCPSTRet = e.m({"ValorBaseFCPSTRes", "vBCFCPSTRet"});
        c.pFCPSTRet = e.m({"PercentualFCPSTRet", "pFCPSTRet"});
        c.vFCPSTRet = e.m({"ValorFCPSTRet", "vFCPSTRet"});
        c.motDesICMS = e.c(StrToMotivoDesoneracaoICMS, {"motDesICMS"}, QStringLiteral("0"));
        c.UFST = e.t("UFST");
        c.pBCOp = e.m({"pBCOp"});
        c.vBCSTRet = e.m({"vBCSTRet"});
        c.pST = e.m({"pST"});
        c.vICMSSTRet = e.m({"vICMSSTRet"});
        c.pCredSN = e.m({"pCredSN"});
        c.vCredICMSSN = e.m({"vCredICMSSN"});
        c.vBCSTDest = e.m({"vBCSTDest"});
        c.vICMSSTDest = e.m({"vICMSSTDest"});
        c.vICMSDeson = e.m({"vICMSDeson"});
        c.vICMSOp = e.m({"vICMSOp"});
        c.pDif = e.m({"pDif"});
        c.vICMSDif = e.m({"vICMSDif"});
        c.pRedBCEfet = e.m({"pRedBCEfet"});
        c.vBCEfet = e.m({"vBCEfet"});
        c.pICMSEfet = e.m({"pICMSEfet"});
        c.vICMSEfet = e.m({"vICMSEfet"});
        c.vICMSSubstituto = e.m({"vICMSSubstituto"});
    }

    // "ValorBase" (default "F") joined to "Quantidade" (default "IM") is "FIM" only when both are absent.
    static bool grupoSTPresente(const Secao& e) {
        // Tries the long names first. ValorBase=100 alone gives "100IM" and Quantidade=5 alone
        // gives "F5", both filled. With neither, the result is "FIM" and the same trick is
        // repeated on the short names; a second "FIM" means the group is absent.
        QString junto = e.t("ValorBase", QStringLiteral("F")) + e.t("Quantidade", QStringLiteral("IM"));
        if (junto == kFim)
            junto = e.t("vBC", QStringLiteral("F")) + e.t("qBCProd", QStringLiteral("IM"));
        return preenchido(junto);
    }

    // Fills the taxes of one item from one section per tax. Each block has its own presence test,
    // so a missing tax leaves its group untouched and does not stop the others.
    void impostos(TImposto& im, int m) {
        icms(im.ICMS, m);
        const Secao uf = s(NomeSecaoIni("ICMSUFDest", m));
        // The base value is the group's marker: rates or amounts given without "vBCUFDest" are not
        // read.
        if (preenchido(uf.t("vBCUFDest", kFim))) {
            TICMSUFDest& u = im.ICMSUFDest;
            u.vBCUFDest = uf.m({"vBCUFDest"});
            u.vBCFCPUFDest = uf.m({"vBCFCPUFDest"});
            u.pICMSUFDest = uf.m({"pICMSUFDest"});
            u.pICMSInter = uf.m({"pICMSInter"});
            u.pICMSInterPart = uf.m({"pICMSInterPart"});
            u.vICMSUFDest = uf.m({"vICMSUFDest"});
            u.vICMSUFRemet = uf.m({"vICMSUFRemet"});
            u.pFCPUFDest = uf.m({"pFCPUFDest"});
            u.vFCPUFDest = uf.m({"vFCPUFDest"});
        }
        const Secao ipi = s(NomeSecaoIni("IPI", m));
        if (preenchido(ipi.t("CST", kFim))) {
            bool ok = false;
            im.IPI.CST = StrToCstIpi(ok, ipi.t("CST"));
            // The code is stored before this check, but the other fields are read only when the
            // converter recognised it. PIS and COFINS follow the same pattern, so an unknown code
            // leaves their amounts as they were.
            if (ok) {
                TIPI& x = im.IPI;
                x.clEnq = ipi.t({"ClasseEnquadramento", "clEnq"});
                x.CNPJProd = ipi.t({"CNPJProdutor", "CNPJProd"});
                x.cSelo = ipi.t({"CodigoSeloIPI", "cSelo"});
                x.qSelo = ipi.i({"QuantidadeSelos", "qSelo"});
                x.cEnq = ipi.t({"CodigoEnquadramento", "cEnq"});
                x.vBC = ipi.m({"ValorBase", "vBC"});
                x.qUnid = ipi.m({"Quantidade", "qUnid"});
                x.vUnid = ipi.m({"ValorUnidade", "vUnid"});
                x.pIPI = ipi.m({"Aliquota", "pIPI"});
                x.vIPI = ipi.m({"Valor", "vIPI"});
            }
        }
        const Secao ii = s(NomeSecaoIni("II", m));
        if (preenchido(ii.t({"ValorBase", "vBC"}, kFim))) {
            im.II.vBc = ii.m({"ValorBase", "vBC"});
            im.II.vDespAdu = ii.m({"ValorDespAduaneiras", "vDespAdu"});
            im.II.vII = ii.m({"ValorII", "vII"});
            im.II.vIOF = ii.m({"ValorIOF", "vIOF"});
        }
        const Secao pis = s(NomeSecaoIni("PIS", m));
        if (preenchido(pis.t("CST", kFim))) {
            bool ok = false;
            im.PIS.CST = StrToCstPis(ok, pis.t("CST"));
            if (ok) {
                im.PIS.vBC = pis.m({"ValorBase", "vBC"});
                im.PIS.pPIS = pis.m({"Aliquota", "pPIS"});
                im.PIS.qBCProd = pis.m({"Quantidade", "qBCProd"});
                im.PIS.vAliqProd = pis.m({"ValorAliquota", "vAliqProd"});
                im.PIS.vPIS = pis.m({"Valor", "vPIS"});
            }
        }
        const Secao pisst = s(NomeSecaoIni("PISST", m));
        // The substitution groups carry no CST, so their presence is judged by a base value or a
        // quantity, whichever way the tax is calculated.
        if (grupoSTPresente(pisst)) {
            im.PISST.vBc = pisst.m({"ValorBase", "vBC"});
            im.PISST.pPis = pisst.m({"AliquotaPerc", "pPis"});
            im.PISST.qBCProd = pisst.m({"Quantidade", "qBCProd"});
            im.PISST.vAliqProd = pisst.m({"AliquotaValor", "vAliqProd"});
            im.PISST.vPIS = pisst.m({"ValorPISST", "vPIS"});
        }
        const Secao cof = s(NomeSecaoIni("COFINS", m));
        if (preenchido(cof.t("CST", kFim))) {
            bool ok = false;
            im.COFINS.CST = StrToCstCofins(ok, cof.t("CST"));
            if (ok) {
                im.COFINS.vBC = cof.m({"ValorBase", "vBC"});
                im.COFINS.pCOFINS = cof.m({"Aliquota", "pCOFINS"});
                im.COFINS.qBCProd = cof.m({"Quantidade", "qBCProd"});
                im.COFINS.vAliqProd = cof.m({"ValorAliquota", "vAliqProd"});
                im.COFINS.vCOFINS = cof.m({"Valor", "vCOFINS"});
            }
        }
        const Secao cofst = s(NomeSecaoIni("COFINSST", m));
        if (grupoSTPresente(cofst)) {
            im.COFINSST.vBC = cofst.m({"ValorBase", "vBC"});
            im.COFINSST.pCOFINS = cofst.m({"AliquotaPerc", "pCOFINS"});
            im.COFINSST.qBCProd = cofst.m({"Quantidade", "qBCProd"});
            im.COFINSST.vAliqProd = cofst.m({"AliquotaValor", "vAliqProd"});
            im.COFINSST.vCOFINS = cofst.m({"ValorCOFINSST", "vCOFINS"});
        }
        const Secao iss = s(NomeSecaoIni("ISSQN", m));
        const QString base = iss.t({"ValorBase", "vBC"}, kFim);
        // Stricter than the other taxes: being filled is not enough, the base must also exceed the
        // default amount. A section written out with a base of 0 thus leaves the ISSQN group
        // untouched.
        if (preenchido(base) && LerMoedaIni(base) > Moeda()) {
            TISSQN& x = im.ISSQN;
            x.vBC = iss.m({"ValorBase", "vBC"});
            x.vAliq = iss.m({"Aliquota", "vAliq"});
            x.vISSQN = iss.m({"ValorISSQN", "vISSQN"});
            x.cMunFG = ConverterInteiroIni(iss.t({"MunicipioFatoGerador", "cMunFG"}));
            x.cListServ = iss.t({"CodigoServico", "cListServ"});
            x.cSitTrib = iss.c(StrToISSQNcSitTrib, {"cSitTrib"});
            x.vDeducao = iss.m({"ValorDeducao", "vDeducao"});
            x.vOutro = iss.m({"ValorOutro", "vOutro"});
            x.vDescIncond = iss.m({"ValorDescontoIncondicional", "vDescIncond"});
            x.vDescCond = iss.m({"vDescontoCondicional", "vDescCond"});
            x.vISSRet = iss.m({"ValorISSRetido", "vISSRet"});
            x.indISS = iss.c(StrToIndISS, {"indISS"});
            x.cServico = iss.t("cServico");
            x.cMun = iss.i({"cMun"});
            x.cPais = iss.i({"cPais"}, 1058);
            x.nProcesso = iss.t("nProcesso");
            x.indIncentivo = iss.c(StrToIndIncentivo, {"indIncentivo"});
        }
    }

    // Copies the totals as the text states them, with no check against the items. Groups are
    // assigned even if their sections are missing, so totals already in the invoice are
    // overwritten.
    void totais() {
        const Secao t = s(QStringLiteral("Total"));
        TICMSTot& c = n_.Total.ICMSTot;
        c.vBC = t.m({"BaseICMS", "vBC"});
        c.vICMS = t.m({"ValorICMS", "vICMS"});
        c.vFCP = t.m({"ValorFCP", "vFCP"});
        c.vBCST = t.m({"BaseICMSSubstituicao", "vBCST"});
        c.vST = t.m({"ValorICMSSubstituicao", "vST"});
        c.vFCPST = t.m({"ValorFCPST", "vFCPST"});
        c.vFCPSTRet = t.m({"ValorFCPSTRet", "vFCPSTRet"});
        c.vProd = t.m({"ValorProduto", "vProd"});
        c.vFrete = t.m({"ValorFrete", "vFrete"});
        c.vSeg = t.m({"ValorSeguro", "vSeg"});
        c.vDesc = t.m({"ValorDesconto", "vDesc"});
        c.vII = t.m({"ValorII", "vII"});
        c.vIPI = t.m({"ValorIPI", "vIPI"});
        c.vIPIDevol = t.m({"ValorIPIDevol", "vIPIDevol"});
        c.vPIS = t.m({"ValorPIS", "vPIS"});
        c.vCOFINS = t.m({"ValorCOFINS", "vCOFINS"});
        c.vOutro = t.m({"ValorOutrasDespesas", "vOutro"});
        c.vNF = t.m({"ValorNota", "vNF"});
        c.vICMSDeson = t.m({"vICMSDeson"});
        c.vTotTrib = t.m({"vTotTrib"});
        c.vFCPUFDest = t.m({"vFCPUFDest"});
        c.vICMSUFDest = t.m({"vICMSUFDest"});
        c.vICMSUFRemet = t.m({"vICMSUFRemet"});

        const Secao is = s(QStringLiteral("ISSQNtot"));
        TISSQNtot& x = n_.Total.ISSQNtot;
        // Lets a key in the Total section stand in for the one in ISSQNtot. Presence decides, not
        // content: ValorServicos=0 in Total beats vServ=50 in ISSQNtot and gives 0.
        auto totalOu = [&](const char* deTotal, const char* proprio) {
            const QString chave = QString::fromUtf8(deTotal);
            return LerMoedaIni(ini_.TemChave(t.nome(), chave) ? ini_.Ler(t.nome(), chave) : is.t(proprio));
        };
        x.vServ = totalOu("ValorServicos", "vServ");
        x.vBC = totalOu("ValorBaseISS", "vBC");
        x.vISS = totalOu("ValorISSQN", "vISS");
        x.vPIS = totalOu("ValorPISISS", "vPIS");
        x.vCOFINS = totalOu("ValorCONFINSISS", "vCOFINS");
        // From here on the ISSQN values have no counterpart in the Total section and come from
        // ISSQNtot alone.
        x.dCompet = is.data({"dCompet"});
        x.vDeducao = is.m({"vDeducao"});
        x.vOutro = is.m({"vOutro"});
        x.vDescIncond = is.m({"vDescIncond"});
        x.vDescCond = is.m({"vDescCond"});
        x.vISSRet = is.m({"vISSRet"});
        x.cRegTrib = is.c(StrToRegTribISSQN, {"cRegTrib"}, QStringLiteral("1"));

        const Secao r = s(QStringLiteral("retTrib"));
        TretTrib& rt = n_.Total.retTrib;
        rt.vRetPIS = r.m({"vRetPIS"});
        rt.vRetCOFINS = r.m({"vRetCOFINS"});
        rt.vRetCSLL = r.m({"vRetCSLL"});
        rt.vBCIRRF = r.m({"vBCIRRF"});
        rt.vIRRF = r.m({"vIRRF"});
        rt.vBCRetPrev = r.m({"vBCRetPrev"});
        rt.vRetPrev = r.m({"vRetPrev"});
    }

    // Carrier, withheld tax and vehicle all come from one flat section, so keys such as "UF" and
    // "UFPlaca" have to stay distinct: the first is the carrier's state, the second the vehicle's.
    void transporte() {
        const Secao t = s(QStringLiteral("Transportador"), QStringLiteral("transp"));
        TTransp& tr = n_.Transp;
        tr.modFrete = t.c(StrToModalidadeFrete, {"FretePorConta", "modFrete"}, QStringLiteral("0"));
        tr.Transporta.CNPJCPF = t.t("CNPJCPF");
        tr.Transporta.xNome = t.t({"NomeRazao", "xNome"});
        tr.Transporta.IE = t.t("IE");
        tr.Transporta.xEnder = t.t({"Endereco", "xEnder"});
        tr.Transporta.xMun = t.t({"Cidade", "xMun"});
        tr.Transporta.UF = t.t("UF");
        tr.retTransp.vServ = t.m({"ValorServico", "vServ"});
        tr.retTransp.vBCRet = t.m({"ValorBase", "vBCRet"});
        tr.retTransp.pICMSRet = t.m({"Aliquota", "pICMSRet"});
        tr.retTransp.vICMSRet = t.m({"Valor", "vICMSRet"});
        tr.retTransp.CFOP = t.t("CFOP");
        tr.retTransp.cMunFG = t.i({"CidadeCod", "cMunFG"});
        tr.veicTransp.placa = t.t("Placa");
        tr.veicTransp.UF = t.t("UFPlaca");
        tr.veicTransp.RNTC = t.t("RNTC");
        tr.vagao = t.t("vagao");
        tr.balsa = t.t("balsa");
        for (int k = 1;; ++k) {
            const Secao r = s(NomeSecaoIni("Reboque", k));
            const QString placa = r.t("placa", kFim);
            // A trailer without a plate ends the list, even if its section has other keys.
            if (!preenchido(placa))
                break;
            auto& rb = tr.Reboque.New();
            rb.placa = placa;
            rb.UF = r.t("UF");
            rb.RNTC = r.t("RNTC");
        }
        for (int k = 1;; ++k) {
            const Secao v = s(NomeSecaoIni("Volume", k), NomeSecaoIni("vol", k));
            const QString q = v.t({"Quantidade", "qVol"}, kFim);
            // The quantity is tested as text, so a volume with quantity 0 is still read, while one
            // that gives only weights and no quantity ends the list.
            if (!preenchido(q))
                break;
            auto& vol = tr.Vol.New();
            vol.qVol = ConverterInteiroIni(q);
            vol.esp = v.t({"Especie", "esp"});
            vol.marca = v.t("Marca");
            vol.nVol = v.t({"Numeracao", "nVol"});
            vol.pesoL = v.m({"PesoLiquido", "pesoL"});
            vol.pesoB = v.m({"PesoBruto", "pesoB"});
            for (int l = 1;; ++l) {
                // Seals are numbered by volume and then by position, and they are added to the
                // volume created in this pass. The spelling of the section is chosen separately
                // for each seal.
                const QString lacre = s(NomeSecaoIni("lacres", k, l), NomeSecaoIni("Lacre", k, l)).t("nLacre", kFim);
                if (!preenchido(lacre))
                    break;
                vol.Lacres.New().nLacre = lacre;
            }
        }
    }

    // The invoice header of the billing group is assigned without a presence test, whereas
    // instalments and payments are lists that each need their identifying key.
    void cobrancaEPagamento() {
        const Secao f = s(QStringLiteral("Fatura"), QStringLiteral("fat"));
        TFat& fat = n_.Cobr.Fat;
        fat.nFat = f.t({"Numero", "nFat"});
        fat.vOrig = f.m({"ValorOriginal", "vOrig"});
        fat.vDesc = f.m({"ValorDesconto", "vDesc"});
        fat.vLiq = f.m({"ValorLiquido", "vLiq"});
        for (int k = 1;; ++k) {
            const Secao d = s(NomeSecaoIni("Duplicata", k), NomeSecaoIni("dup", k));
            const QString numero = d.t({"Numero", "nDup"}, kFim);
            // An instalment needs a number: one with only a due date and a value ends the list.
            if (!preenchido(numero))
                break;
            auto& dup = n_.Cobr.Dup.New();
            dup.nDup = numero;
            dup.dVenc = d.data({"DataVencimento", "dVenc"});
            dup.vDup = d.m({"Valor", "vDup"});
        }
        for (int k = 1;; ++k) {
            const Secao p = s(NomeSecaoIni("pag", k));
            const QString tpag = p.t("tpag", kFim);
            // The payment form code marks an entry, so a section with an amount but no "tpag" ends
            // the payments.
            if (!preenchido(tpag))
                break;
            auto& pg = n_.pag.New();
            bool ok = false;
            pg.tPag = StrToFormaPagamento(ok, tpag);
            pg.vPag = p.m({"vPag"});
            pg.indPag = p.c(StrToIndicadorPagamento, {"indPag"}, QStringLiteral("0"));
            pg.tpIntegra = p.c(StrToTpIntegra, {"tpIntegra"});
            pg.CNPJ = p.t("CNPJ");
            pg.tBand = p.c(StrToBandeiraCartao, {"tBand"}, QStringLiteral("99"));
            pg.cAut = p.t("cAut");
            n_.pag.vTroco = p.m({"vTroco"});
        }
    }

    // Reads the remaining groups: additional information, export, purchase, sugar cane supply and
    // technical contact. They do not depend on one another, and no loop here returns early, so the
    // later groups are always reached.
    void fecho() {
        const Secao a = s(QStringLiteral("DadosAdicionais"), QStringLiteral("infAdic"));
        TInfAdic& ad = n_.InfAdic;
        ad.infAdFisco = a.t({"Fisco", "infAdFisco"});
        ad.infCpl = a.t({"Complemento", "infCpl"});
        for (int k = 1;; ++k) {
            // The fallback is the numbered form of "InfAdic", a section name different from the
            // unnumbered one read above for the free texts.
            const Secao o = s(NomeSecaoIni("obsCont", k), NomeSecaoIni("InfAdic", k));
            const QString campo = o.t({"Campo", "xCampo"}, kFim);
            if (!preenchido(campo))
                break;
            auto& x = ad.obsCont.New();
            x.xCampo = campo;
            x.xTexto = o.t({"Texto", "xTexto"});
        }
        for (int k = 1;; ++k) {
            const Secao o = s(NomeSecaoIni("obsFisco", k));
            const QString campo = o.t({"Campo", "xCampo"}, kFim);
            if (!preenchido(campo))
                break;
            auto& x = ad.obsFisco.New();
            x.xCampo = campo;
            x.xTexto = o.t({"Texto", "xTexto"});
        }
        for (int k = 1;; ++k) {
            const Secao o = s(NomeSecaoIni("procRef", k));
            const QString proc = o.t("nProc", kFim);
            if (!preenchido(proc))
                break;
            auto& x = ad.procRef.New();
            x.nProc = proc;
            x.indProc = o.c(StrToIndicadorProcesso, {"indProc"}, QStringLiteral("0"));
        }
        const Secao e = s(QStringLiteral("exporta"));
        // Either state of departure makes the group: the export writes both keys, often one of them empty.
        if (preenchido(e.t("UFembarq", kFim)) || preenchido(e.t("UFSaidaPais", kFim))) {
            n_.exporta.UFembarq = e.t("UFembarq");
            n_.exporta.xLocEmbarq = e.t("xLocEmbarq");
            n_.exporta.UFSaidaPais = e.t("UFSaidaPais");
            n_.exporta.xLocExporta = e.t("xLocExporta");
            n_.exporta.xLocDespacho = e.t("xLocDespacho");
        }
        const Secao c = s(QStringLiteral("compra"));
        // One filled key is enough, and all three fields are then assigned, the absent ones as
        // empty strings.
        if (!c.t("xNEmp").isEmpty() || !c.t("xPed").isEmpty() || !c.t("xCont").isEmpty()) {
            n_.compra.xNEmp = c.t("xNEmp");
            n_.compra.xPed = c.t("xPed");
            n_.compra.xCont = c.t("xCont");
        }
        // Assigned without a presence test, so an invoice that has nothing to do with cane gets
        // the default values here. Quantities are read as double and amounts as Moeda, matching
        // the types used for each.
        const Secao ca = s(QStringLiteral("cana"));
        TCana& cana = n_.cana;
        cana.safra = ca.t("safra");
        cana.ref = ca.t("ref");
        cana.qTotMes = ca.d({"qTotMes"});
        cana.qTotAnt = ca.d({"qTotAnt"});
        cana.qTotGer = ca.d({"qTotGer"});
        cana.vFor = ca.m({"vFor"});
        cana.vTotDed = ca.m({"vTotDed"});
        cana.vLiqFor = ca.m({"vLiqFor"});
        for (int k = 1;; ++k) {
            const Secao o = s(NomeSecaoIni("forDia", k));
            const QString dia = o.t("dia", kFim);
            // Tested as text and converted only after the test, so the loop's end does not depend
            // on the number the day turns into.
            if (!preenchido(dia))
                break;
            auto& x = cana.fordia.New();
            x.dia = ConverterInteiroIni(dia);
            x.qtde = o.m({"qtde"});
        }
        for (int k = 1;; ++k) {
            const Secao o = s(NomeSecaoIni("deduc", k));
            const QString ded = o.t("xDed", kFim);
            if (!preenchido(ded))
                break;
            auto& x = cana.deduc.New();
            x.xDed = ded;
            x.vDed = o.m({"vDed"});
        }
        const Secao r = s(QStringLiteral("infRespTec"));
        // Here the section's existence is the condition, not a filled key: an empty infRespTec
        // section still overwrites the four fields with empty strings.
        if (r.existe()) {
            n_.infRespTec.CNPJ = r.t("CNPJ");
            n_.infRespTec.xContato = r.t("xContato");
            n_.infRespTec.email = r.t("email");
            n_.infRespTec.fone = r.t("fone");
        }
    }
};

}  // namespace

// Entry point. The text is first passed through ParaPaginaIni and then parsed. The parsed result
// is a named local because the importer and its sections only refer to it, so it has to live until
// Ler returns. The invoice is not cleared first: reading into one that already has items adds to
// them.
void LerIniNaNFe(TNFe& nfe, const QString& conteudo, const PadroesImportacaoIni& padroes) {
    const TextoIni ini = TextoIni::Ler(ParaPaginaIni(conteudo));
    Importador(nfe, ini, padroes).Ler();
}

}  // namespace nfe
