/*
 * Turns a note held in memory into INI text, after its access key has passed the check. A single
 * pass walks the note in a fixed order: heading, references, parties, items, totals, transport,
 * billing and closing groups. The writing methods share one piece of state, the name of the
 * current section, so a section has to be opened before its keys are written and those keys have
 * to be finished before the next one opens. Repeated groups carry their numbers in the section
 * name, and a nested group repeats the numbers of its parents. A list too long to be numbered
 * stops the export with an exception, and no partial text reaches the caller.
 */
#include "nfe/ini_nfe.h"

#include "nfe/componente.h"
#include "nfe/conversao_eventos.h"
#include "nfe/conversao_impostos.h"
#include "nfe/formato_ini.h"

namespace nfe {

namespace {

// The limit holds for each list by itself, not for the note as a whole: two items may have 999
// lots each.
constexpr int kMaxSecoes = 999;

// The partition and pass-on situations go out with the codes the import reads back as themselves; the plain
// code would come back as the plain situation and the note would be written with another ICMS group.
QString cstIcmsIni(TpcnCSTIcms v) {
    // Only these four situations need a code of their own; cstPart10, for example, goes out as
    // 10part. A new situation that shares its plain code with another one needs a case here as
    // well as a matching reading on the import side.
    switch (v) {
    case cstPart10: return QStringLiteral("10part");
    case cstPart90: return QStringLiteral("90part");
    case cstRep41: return QStringLiteral("41rep");
    case cstRep60: return QStringLiteral("60rep");
    default: return CSTIcmsToStr(v);
    }
}

// Text made only of spaces counts as not filled. The references use this test, while the other
// groups use isEmpty, where a single space is enough to count as filled.
bool preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

// Called before the sections of a list are written. 999 entries pass and 1000 raise the exception,
// whose text names the list and its size. The count taken is that of the whole list, so entries
// that would later be skipped as empty count too.
void conferirTamanho(int quantos, const char* lista) {
    if (quantos > kMaxSecoes)
        throw EDUVoNFeException(QStringLiteral("A lista %1 tem %2 entradas; o formato INI numera no máximo 999.")
                                    .arg(QString::fromUtf8(lista))
                                    .arg(quantos));
}

// Keeps a reference to the note, not a copy, so the note must outlive the object and stay
// unchanged while Gerar runs. Nothing clears ini_ between runs, so use a fresh object for each
// note.
class Exportador {
public:
    explicit Exportador(const TNFe& n) : n_(n) {}

    // Runs the groups in the order in which they are to be written and returns the finished text.
    // Each step opens its own sections and relies on nothing left in sec_ by the step before, so a
    // new step must also begin with secao.
    QString Gerar() {
        cabecalho();
        referencias();
        partes();
        conferirTamanho(n_.Det.Count(), "Det");
        // The section number is the position in Det plus one: Det[0] gives the sections numbered
        // 1. The same number is handed to every group of the item, which is what ties its taxes
        // and lists to its product.
        for (int i = 0; i < n_.Det.Count(); ++i)
            item(n_.Det[i], i + 1);
        totais();
        transporte();
        cobrancaEPagamento();
        fecho();
        return ini_.Texto();
    }

private:
    const TNFe& n_;
    TextoIni ini_;
    // The section that t, i and d write to. It stays in force until the next call of secao, also
    // across method calls; endereco depends on this.
    QString sec_;

    // Only changes the target and writes nothing itself. A section whose keys are all skipped
    // therefore passes nothing to ini_.
    void secao(const QString& nome) { sec_ = nome; }
    // The one place where values reach ini_; i and d only format the number and pass it on. An
    // empty value is handed over as well, so a key that must be absent has to be skipped by the
    // caller.
    void t(const char* chave, const QString& v) { ini_.Gravar(sec_, QString::fromUtf8(chave), v); }
    // The short names t, i and d are easily hidden: inside a loop whose counter is called i, as in
    // Gerar, this method cannot be called by its plain name. The loops that write keys count with
    // other letters.
    void i(const char* chave, int v) { t(chave, QString::number(v)); }
    // Two overloads, so that a Moeda reaches DecimalIni as it is instead of being turned into a
    // double first.
    void d(const char* chave, Moeda v) { t(chave, DecimalIni(v)); }
    void d(const char* chave, double v) { t(chave, DecimalIni(v)); }

    // Both sections are written without any condition, blank and zero values included.
    // Enumerations go out as the codes given by their ToStr functions, never as their ordinal
    // numbers, so reordering an enumeration does not change the text.
    void cabecalho() {
        secao(QStringLiteral("infNFe"));
        t("ID", n_.infNFe.ID);
        d("Versao", n_.infNFe.Versao());
        const TIde& e = n_.Ide;
        secao(QStringLiteral("Identificacao"));
        i("cUF", e.cUF);
        i("Codigo", e.cNF);
        t("natOp", e.natOp);
        t("indPag", IndicadorPagamentoToStr(e.indPag));
        i("Modelo", e.modelo);
        i("Serie", e.serie);
        i("nNF", e.nNF);
        t("dEmi", DataHoraIni(e.dEmi));
        t("dSaiEnt", DataHoraIni(e.dSaiEnt));
        t("tpNF", TipoNFeToStr(e.tpNF));
        t("idDest", DestinoOperacaoToStr(e.idDest));
        i("cMunFG", e.cMunFG);
        t("tpAmb", TipoAmbienteToStr(e.tpAmb));
        t("tpImp", TipoImpressaoToStr(e.tpImp));
        t("tpemis", TipoEmissaoToStr(e.tpEmis));
        t("finNFe", FinalidadeNFeToStr(e.finNFe));
        t("indFinal", ConsumidorFinalToStr(e.indFinal));
        t("indPres", PresencaCompradorToStr(e.indPres));
        t("procEmi", ProcessoEmissaoToStr(e.procEmi));
        t("verProc", e.verProc);
        t("dhCont", DataIni(e.dhCont));
        t("xJust", e.xJust);
    }

    void referencias() {
        const auto& refs = n_.Ide.NFref;
        conferirTamanho(refs.Count(), "NFref");
        for (int k = 0; k < refs.Count(); ++k) {
            const auto& r = refs[k];
            const QString nome = NomeSecaoIni("NFRef", k + 1);
            // The kinds are tried in this order and the first filled one wins, so one entry yields
            // at most one section. An entry with both refNFe and RefNF.CNPJ goes out with Tipo
            // NFe, and its RefNF data is not written. Tipo tells the reader which set of keys
            // follows.
            if (preenchido(r.refNFe)) {
                secao(nome);
                t("Tipo", QStringLiteral("NFe"));
                t("refNFe", r.refNFe);
            } else if (preenchido(r.RefNF.CNPJ)) {
                secao(nome);
                t("Tipo", QStringLiteral("NF"));
                i("cUF", r.RefNF.cUF);
                t("AAMM", r.RefNF.AAMM);
                t("CNPJ", r.RefNF.CNPJ);
                i("Modelo", r.RefNF.modelo);
                i("Serie", r.RefNF.serie);
                i("nNF", r.RefNF.nNF);
            } else if (preenchido(r.RefNFP.CNPJCPF)) {
                // The producer's document goes under the key CNPJ although the field may hold a
                // CNPJ or a CPF; Tipo NFP sets it apart from the NF entry, which uses the same
                // key.
                secao(nome);
                t("Tipo", QStringLiteral("NFP"));
                i("cUF", r.RefNFP.cUF);
                t("AAMM", r.RefNFP.AAMM);
                t("CNPJ", r.RefNFP.CNPJCPF);
                t("IE", r.RefNFP.IE);
                t("Modelo", r.RefNFP.modelo);
                i("Serie", r.RefNFP.serie);
                i("nNF", r.RefNFP.nNF);
            } else if (preenchido(r.refCTe)) {
                secao(nome);
                t("Tipo", QStringLiteral("CTe"));
                t("refCTe", r.refCTe);
            } else if (preenchido(r.RefECF.nCOO)) {
                secao(nome);
                t("Tipo", QStringLiteral("ECF"));
                t("modelo", ECFModRefToStr(r.RefECF.modelo));
                t("nECF", r.RefECF.nECF);
                t("nCOO", r.RefECF.nCOO);
            }
        }
    }

    // Opens no section: the address keys join those of the party whose section is current. Call it
    // after the secao of that party and before any other one, or the address lands under the wrong
    // heading.
    void endereco(const TEndereco& e) {
        t("xLgr", e.xLgr);
        t("nro", e.nro);
        t("xCpl", e.xCpl);
        t("xBairro", e.xBairro);
        i("cMun", e.cMun);
        t("xMun", e.xMun);
        t("UF", e.UF);
        i("CEP", e.CEP);
        i("cPais", e.cPais);
        t("xPais", e.xPais);
        t("Fone", e.fone);
    }

    // CNPJCPF decides alone: without it the place is left out, even when an address is filled. The
    // early return leaves sec_ as it was, which does no harm because the next writer opens its own
    // section.
    void local(const char* nome, const TLocal& l) {
        if (l.CNPJCPF.isEmpty())
            return;
        secao(QString::fromUtf8(nome));
        t("CNPJCPF", l.CNPJCPF);
        t("xLgr", l.xLgr);
        t("nro", l.nro);
        t("xCpl", l.xCpl);
        t("xBairro", l.xBairro);
        i("cMun", l.cMun);
        t("xMun", l.xMun);
        t("UF", l.UF);
    }

    void partes() {
        const TEmit& e = n_.Emit;
        secao(QStringLiteral("Emitente"));
        t("CNPJCPF", e.CNPJCPF);
        t("xNome", e.xNome);
        t("xFant", e.xFant);
        t("IE", e.IE);
        t("IEST", e.IEST);
        t("IM", e.IM);
        t("CNAE", e.CNAE);
        t("CRT", CRTToStr(e.CRT));
        // Has to come before the Avulsa section opens, since it still writes under Emitente.
        endereco(e.EnderEmit);
        const TAvulsa& a = n_.Avulsa;
        if (!a.CNPJ.isEmpty()) {
            secao(QStringLiteral("Avulsa"));
            t("CNPJ", a.CNPJ);
            t("xOrgao", a.xOrgao);
            t("matr", a.matr);
            t("xAgente", a.xAgente);
            t("fone", a.fone);
            t("UF", a.UF);
            t("nDAR", a.nDAR);
            t("dEmi", DataIni(a.dEmi));
            d("vDAR", a.vDAR);
            t("repEmi", a.repEmi);
            t("dPag", DataIni(a.dPag));
        }
        const TDest& de = n_.Dest;
        secao(QStringLiteral("Destinatario"));
        // For a recipient without a foreign identification the key is absent, not blank. CNPJCPF,
        // in contrast, is written even when it is empty.
        if (!de.idEstrangeiro.isEmpty())
            t("idEstrangeiro", de.idEstrangeiro);
        t("CNPJCPF", de.CNPJCPF);
        t("xNome", de.xNome);
        t("indIEDest", IndIEDestToStr(de.indIEDest));
        t("IE", de.IE);
        t("ISUF", de.ISUF);
        t("IM", de.IM);
        t("Email", de.Email);
        endereco(de.EnderDest);
        local("Retirada", n_.Retirada);
        local("Entrega", n_.Entrega);
    }

    // The section number n is the position in the list, while the key nItem carries the number
    // stored in the product. The two can differ: a first item with nItem 5 is written in the
    // section numbered 1 with nItem=5.
    void produto(const TDetCollectionItem& det, int n) {
        const TProd& p = det.Prod;
        secao(NomeSecaoIni("Produto", n));
        i("nItem", p.nItem);
        t("infAdProd", det.infAdProd);
        t("cProd", p.cProd);
        t("cEAN", p.cEAN);
        t("xProd", p.xProd);
        t("NCM", p.NCM);
        t("CEST", p.CEST);
        t("indEscala", IndEscalaToStr(p.indEscala));
        t("CNPJFab", p.CNPJFab);
        t("cBenef", p.cBenef);
        t("EXTIPI", p.EXTIPI);
        t("CFOP", p.CFOP);
        t("uCom", p.uCom);
        d("qCom", p.qCom);
        d("vUnCom", p.vUnCom);
        d("vProd", p.vProd);
        t("cEANTrib", p.cEANTrib);
        t("uTrib", p.uTrib);
        d("qTrib", p.qTrib);
        d("vUnTrib", p.vUnTrib);
        d("vFrete", p.vFrete);
        d("vSeg", p.vSeg);
        d("vDesc", p.vDesc);
        d("vOutro", p.vOutro);
        t("IndTot", IndicadorTotalToStr(p.IndTot));
        t("xPed", p.xPed);
        t("nItemPed", p.nItemPed);
        t("nFCI", p.nFCI);
        t("nRECOPI", p.nRECOPI);
        d("pDevol", det.pDevol);
        d("vIPIDevol", det.vIPIDevol);
        d("vTotTrib", det.Imposto.vTotTrib);
    }

    // Entries with nothing filled are left out and the others numbered one after another, since the import
    // ends a list at its first missing number.
    void listasDoProduto(const TProd& p, int n) {
        // The counter k moves only when a section is written, while j walks the whole list. With
        // the entries filled, empty, filled, the sections are numbered 1 and 2, not 1 and 3. Each
        // of the four lists sets k back to 0.
        conferirTamanho(p.NVE.Count(), "NVE");
        int k = 0;
        for (int j = 0; j < p.NVE.Count(); ++j) {
            if (p.NVE[j].NVE.isEmpty())
                continue;
            secao(NomeSecaoIni("NVE", n, ++k));
            t("NVE", p.NVE[j].NVE);
        }
        conferirTamanho(p.rastro.Count(), "rastro");
        k = 0;
        for (int j = 0; j < p.rastro.Count(); ++j) {
            const auto& r = p.rastro[j];
            // One filled field is enough to keep the lot. A date equal to a default DataHora
            // counts as not filled.
            if (r.nLote.isEmpty() && r.qLote.ehZero() && r.dFab == DataHora() && r.dVal == DataHora() &&
                r.cAgreg.isEmpty())
                continue;
            secao(NomeSecaoIni("Rastro", n, ++k));
            t("nLote", r.nLote);
            d("qLote", r.qLote);
            t("dFab", DataHoraIni(r.dFab));
            t("dVal", DataHoraIni(r.dVal));
            t("cAgreg", r.cAgreg);
        }
        conferirTamanho(p.DI.Count(), "DI");
        k = 0;
        for (int j = 0; j < p.DI.Count(); ++j) {
            const auto& di = p.DI[j];
            // The transport route and the kind of intermediation take no part in this test, so an
            // entry with nothing else set is dropped. A single addition is enough to keep the
            // declaration.
            if (di.nDi.isEmpty() && di.adi.Count() == 0 && di.xLocDesemb.isEmpty() && di.UFDesemb.isEmpty() &&
                di.cExportador.isEmpty() && di.CNPJ.isEmpty() && di.dDi == DataHora() && di.dDesemb == DataHora())
                continue;
            // The number is kept because the additions below repeat it in their own section names.
            // If the first declaration of item 2 is skipped as empty, the next one gets number 1,
            // and its additions are numbered 2, 1, 1 and 2, 1, 2.
            const int nd = ++k;
            secao(NomeSecaoIni("DI", n, nd));
            t("nDi", di.nDi);
            t("dDi", DataIni(di.dDi));
            t("xLocDesemb", di.xLocDesemb);
            t("UFDesemb", di.UFDesemb);
            t("dDesemb", DataIni(di.dDesemb));
            t("cExportador", di.cExportador);
            const QString via = TipoViaTranspToStr(di.tpViaTransp);
            // A route without a code leaves out both keys. vAFRMM goes out only for tvMaritima, so
            // a value left in the field under another route does not reach the text.
            if (!via.isEmpty()) {
                t("tpViaTransp", via);
                if (di.tpViaTransp == tvMaritima)
                    d("vAFRMM", di.vAFRMM);
            }
            const QString intermedio = TipoIntermedioToStr(di.tpIntermedio);
            if (!intermedio.isEmpty()) {
                t("tpIntermedio", intermedio);
                // Under tiContaPropria no third party is involved, so CNPJ and UFTerceiro stay out
                // even when they are filled.
                if (di.tpIntermedio != tiContaPropria) {
                    t("CNPJ", di.CNPJ);
                    t("UFTerceiro", di.UFTerceiro);
                }
            }
            conferirTamanho(di.adi.Count(), "adi");
            // Additions are not filtered, so their number is simply the position plus one. This
            // loop changes the current section, so every key of the declaration has to be written
            // before it.
            for (int a = 0; a < di.adi.Count(); ++a) {
                const auto& ad = di.adi[a];
                secao(NomeSecaoIni("LADI", n, nd, a + 1));
                i("nAdicao", ad.nAdicao);
                i("nSeqAdi", ad.nSeqAdi);
                t("cFabricante", ad.cFabricante);
                d("vDescDI", ad.vDescDI);
                t("nDraw", ad.nDraw);
            }
        }
        conferirTamanho(p.detExport.Count(), "detExport");
        k = 0;
        for (int j = 0; j < p.detExport.Count(); ++j) {
            const auto& ex = p.detExport[j];
            if (ex.nDraw.isEmpty() && ex.nRE.isEmpty() && ex.chNFe.isEmpty() && ex.qExport.ehZero())
                continue;
            secao(NomeSecaoIni("detExport", n, ++k));
            t("nDraw", ex.nDraw);
            t("nRe", ex.nRE);
            t("chNFe", ex.chNFe);
            d("qExport", ex.qExport);
        }
    }

    void gruposDoProduto(const TDetCollectionItem& det, int n) {
        const TProd& p = det.Prod;
        // Repeats in a section of its own two values that produto has already written under
        // Produto. Here they depend on a percentage above zero, there they are written in any
        // case.
        if (det.pDevol > Moeda()) {
            secao(NomeSecaoIni("impostoDevol", n));
            d("pDevol", det.pDevol);
            d("vIPIDevol", det.vIPIDevol);
        }
        const TveicProd& v = p.veicProd;
        // The chassis number marks the product as a vehicle; without it none of the other vehicle
        // fields are written.
        if (!v.chassi.isEmpty()) {
            secao(NomeSecaoIni("Veiculo", n));
            t("tpOP", TipoOperacaoToStr(v.tpOP));
            t("Chassi", v.chassi);
            t("cCor", v.cCor);
            t("xCor", v.xCor);
            t("pot", v.pot);
            t("Cilin", v.Cilin);
            t("pesoL", v.pesoL);
            t("pesoB", v.pesoB);
            t("nSerie", v.nSerie);
            t("tpComb", v.tpComb);
            t("nMotor", v.nMotor);
            t("CMT", v.CMT);
            t("dist", v.dist);
            i("anoMod", v.anoMod);
            i("anoFab", v.anoFab);
            t("tpPint", v.tpPint);
            i("tpVeic", v.tpVeic);
            i("espVeic", v.espVeic);
            t("VIN", v.VIN);
            t("condVeic", CondicaoVeiculoToStr(v.condVeic));
            t("cMod", v.cMod);
            t("cCorDENATRAN", v.cCorDENATRAN);
            i("lota", v.lota);
            i("tpRest", v.tpRest);
        }
        // The layout version chooses between two sets of medicine keys: from 4.0 on cProdANVISA
        // and xMotivoIsencao, before it the lot, quantity and dates. vPMC is common to both. A
        // version of 3.10 takes the older set.
        const bool v4 = n_.infNFe.Versao() >= 4.0;
        conferirTamanho(p.med.Count(), "med");
        for (int j = 0; j < p.med.Count(); ++j) {
            const auto& m = p.med[j];
            secao(NomeSecaoIni("Medicamento", n, j + 1));
            if (v4) {
                t("cProdANVISA", m.cProdANVISA);
                t("xMotivoIsencao", m.xMotivoIsencao);
            } else {
                t("nLote", m.nLote);
                d("qLote", m.qLote);
                t("dFab", DataIni(m.dFab));
                t("dVal", DataIni(m.dVal));
            }
            d("vPMC", m.vPMC);
        }
        conferirTamanho(p.arma.Count(), "arma");
        for (int j = 0; j < p.arma.Count(); ++j) {
            const auto& a = p.arma[j];
            secao(NomeSecaoIni("Arma", n, j + 1));
            t("tpArma", TipoArmaToStr(a.tpArma));
            t("nSerie", a.nSerie);
            t("nCano", a.nCano);
            t("descr", a.descr);
        }
        const TComb& c = p.comb;
        // This return ends the whole method for a product that is not a fuel. A new group that
        // applies to other products must be placed above it.
        if (c.cProdANP <= 0)
            return;
        secao(NomeSecaoIni("Combustivel", n));
        i("cProdANP", c.cProdANP);
        d("pMixGN", c.pMixGN);
        t("descANP", c.descANP);
        d("pGLP", c.pGLP);
        d("pGNn", c.pGNn);
        d("pGNi", c.pGNi);
        d("vPart", c.vPart);
        t("CODIF", c.CODIF);
        d("qTemp", c.qTemp);
        t("UFCons", c.UFcons);
        // For a fuel, CIDE, encerrante and ICMSComb are written even when their values are zero.
        // Only the two groups after them, ICMSInter and ICMSCons, wait for a base above zero.
        secao(NomeSecaoIni("CIDE", n));
        d("qBCprod", c.CIDE.qBCProd);
        d("vAliqProd", c.CIDE.vAliqProd);
        d("vCIDE", c.CIDE.vCIDE);
        secao(NomeSecaoIni("encerrante", n));
        i("nBico", c.encerrante.nBico);
        i("nBomba", c.encerrante.nBomba);
        i("nTanque", c.encerrante.nTanque);
        d("vEncIni", c.encerrante.vEncIni);
        d("vEncFin", c.encerrante.vEncFin);
        secao(NomeSecaoIni("ICMSComb", n));
        d("vBCICMS", c.ICMS.vBCICMS);
        d("vICMS", c.ICMS.vICMS);
        d("vBCICMSST", c.ICMS.vBCICMSST);
        d("vICMSST", c.ICMS.vICMSST);
        if (c.ICMSInter.vBCICMSSTDest > Moeda()) {
            secao(NomeSecaoIni("ICMSInter", n));
            d("vBCICMSSTDest", c.ICMSInter.vBCICMSSTDest);
            d("vICMSSTDest", c.ICMSInter.vICMSSTDest);
        }
        if (c.ICMSCons.vBCICMSSTCons > Moeda()) {
            secao(NomeSecaoIni("ICMSCons", n));
            d("vBCICMSSTCons", c.ICMSCons.vBCICMSSTCons);
            d("vICMSSTCons", c.ICMSCons.vICMSSTCons);
            t("UFCons", c.ICMSCons.UFcons);
        }
    }

    // Writes the taxes of one item, each in a section that repeats the item number. ICMS,
    // ICMSUFDEST, PIS and COFINS are written for every item; the others depend on their values.
    void impostos(const TImposto& im, int n) {
        const TICMS& c = im.ICMS;
        secao(NomeSecaoIni("ICMS", n));
        t("orig", OrigemMercadoriaToStr(c.orig));
        // CST and CSOSN both go out, followed by all the ICMS values, without regard to the tax
        // regime or the situation. The choice of the fields that apply is not made here.
        t("CST", cstIcmsIni(c.CST));
        t("CSOSN", CSOSNIcmsToStr(c.CSOSN));
        t("modBC", DeterminacaoBaseIcmsToStr(c.modBC));
        d("pRedBC", c.pRedBC);
        d("vBC", c.vBC);
        d("pICMS", c.pICMS);
        d("vICMS", c.vICMS);
        d("vBCFCP", c.vBCFCP);
        d("pFCP", c.pFCP);
        d("vFCP", c.vFCP);
        t("modBCST", DeterminacaoBaseIcmsSTToStr(c.modBCST));
        d("pMVAST", c.pMVAST);
        d("pRedBCST", c.pRedBCST);
        d("vBCST", c.vBCST);
        d("pICMSST", c.pICMSST);
        d("vICMSST", c.vICMSST);
        d("vBCFCPST", c.vBCFCPST);
        d("pFCPST", c.pFCPST);
        d("vFCPST", c.vFCPST);
        t("UFST", c.UFST);
        d("pBCOp", c.pBCOp);
        d("vBCSTRet", c.vBCSTRet);
        d("pST", c.pST);
        d("vICMSSTRet", c.vICMSSTRet);
        d("vBCFCPSTRet", c.vBCFCPSTRet);
        d("pFCPSTRet", c.pFCPSTRet);
        d("vFCPSTRet", c.vFCPSTRet);
        t("motDesICMS", MotivoDesoneracaoICMSToStr(c.motDesICMS));
        d("pCredSN", c.pCredSN);
        d("vCredICMSSN", c.vCredICMSSN);
        d("vBCSTDest", c.vBCSTDest);
        d("vICMSSTDest", c.vICMSSTDest);
        d("vICMSDeson", c.vICMSDeson);
        d("vICMSOp", c.vICMSOp);
        d("pDif", c.pDif);
        d("vICMSDif", c.vICMSDif);
        d("pRedBCEfet", c.pRedBCEfet);
        d("vBCEfet", c.vBCEfet);
        d("pICMSEfet", c.pICMSEfet);
        d("vICMSEfet", c.vICMSEfet);
        d("vICMSSubstituto", c.vICMSSubstituto);

        const TICMSUFDest& u = im.ICMSUFDest;
        secao(NomeSecaoIni("ICMSUFDEST", n));
        d("vBCUFDest", u.vBCUFDest);
        d("vBCFCPUFDest", u.vBCFCPUFDest);
        d("pICMSUFDest", u.pICMSUFDest);
        d("pICMSInter", u.pICMSInter);
        d("pICMSInterPart", u.pICMSInterPart);
        d("vICMSUFDest", u.vICMSUFDest);
        d("vICMSUFRemet", u.vICMSUFRemet);
        d("pFCPUFDest", u.pFCPUFDest);
        d("vFCPUFDest", u.vFCPUFDest);

        const TIPI& ipi = im.IPI;
        // Any one of the three values above zero brings the section, and so does cEnq 999 by
        // itself: an item with zero vBC, qUnid and vIPI is still written when it carries that
        // code.
        if (ipi.vBC > Moeda() || ipi.qUnid > Moeda() || ipi.vIPI > Moeda() || ipi.cEnq == QStringLiteral("999")) {
            secao(NomeSecaoIni("IPI", n));
            t("CST", CstIpiToStr(ipi.CST));
            t("cEnq", ipi.cEnq);
            t("clEnq", ipi.clEnq);
            t("CNPJProd", ipi.CNPJProd);
            t("cSelo", ipi.cSelo);
            i("qSelo", ipi.qSelo);
            d("vBC", ipi.vBC);
            d("qUnid", ipi.qUnid);
            d("vUnid", ipi.vUnid);
            d("pIPI", ipi.pIPI);
            d("vIPI", ipi.vIPI);
        }
        if (im.II.vBc > Moeda()) {
            secao(NomeSecaoIni("II", n));
            d("vBc", im.II.vBc);
            d("vDespAdu", im.II.vDespAdu);
            d("vII", im.II.vII);
            d("vIOF", im.II.vIOF);
        }
        const TPIS& pis = im.PIS;
        secao(NomeSecaoIni("PIS", n));
        t("CST", CstPisToStr(pis.CST));
        // The situation decides which values follow. pis01 and pis02 write base and percentage,
        // pis03 writes quantity and value per unit, and pis99 writes both pairs; these four also
        // write vPIS. Any other situation leaves only the CST in the section.
        if (pis.CST == pis01 || pis.CST == pis02 || pis.CST == pis99) {
            d("vBC", pis.vBC);
            d("pPIS", pis.pPIS);
        }
        if (pis.CST == pis03 || pis.CST == pis99) {
            d("qBCProd", pis.qBCProd);
            d("vAliqProd", pis.vAliqProd);
        }
        if (pis.CST == pis01 || pis.CST == pis02 || pis.CST == pis03 || pis.CST == pis99)
            d("vPIS", pis.vPIS);
        if (im.PISST.vBc > Moeda()) {
            secao(NomeSecaoIni("PISST", n));
            d("vBc", im.PISST.vBc);
            d("pPis", im.PISST.pPis);
            d("qBCProd", im.PISST.qBCProd);
            d("vAliqProd", im.PISST.vAliqProd);
            d("vPIS", im.PISST.vPIS);
        }
        const TCOFINS& cof = im.COFINS;
        secao(NomeSecaoIni("COFINS", n));
        t("CST", CstCofinsToStr(cof.CST));
        // The same split as for PIS: cof01 and cof02 by percentage, cof03 by quantity, cof99 with
        // both pairs, the rest with the CST alone. A change in one of the two taxes usually has to
        // be made in the other.
        if (cof.CST == cof01 || cof.CST == cof02 || cof.CST == cof99) {
            d("vBC", cof.vBC);
            d("pCOFINS", cof.pCOFINS);
        }
        if (cof.CST == cof03 || cof.CST == cof99) {
            d("qBCProd", cof.qBCProd);
            d("vAliqProd", cof.vAliqProd);
        }
        if (cof.CST == cof01 || cof.CST == cof02 || cof.CST == cof03 || cof.CST == cof99)
            d("vCOFINS", cof.vCOFINS);
        if (im.COFINSST.vBC > Moeda()) {
            secao(NomeSecaoIni("COFINSST", n));
            d("vBC", im.COFINSST.vBC);
            d("pCOFINS", im.COFINSST.pCOFINS);
            d("qBCProd", im.COFINSST.qBCProd);
            d("vAliqProd", im.COFINSST.vAliqProd);
            d("vCOFINS", im.COFINSST.vCOFINS);
        }
        const TISSQN& s = im.ISSQN;
        // A base above zero brings the service tax. The ICMS section has already been written for
        // the same item, so both can appear under one number.
        if (s.vBC > Moeda()) {
            secao(NomeSecaoIni("ISSQN", n));
            d("vBC", s.vBC);
            d("vAliq", s.vAliq);
            d("vISSQN", s.vISSQN);
            i("cMunFG", s.cMunFG);
            t("cListServ", s.cListServ);
            t("cSitTrib", ISSQNcSitTribToStr(s.cSitTrib));
            d("vDeducao", s.vDeducao);
            d("vOutro", s.vOutro);
            d("vDescIncond", s.vDescIncond);
            d("vDescCond", s.vDescCond);
            d("vISSRet", s.vISSRet);
            t("indISS", IndISSToStr(s.indISS));
            t("cServico", s.cServico);
            i("cMun", s.cMun);
            i("cPais", s.cPais);
            t("nProcesso", s.nProcesso);
            t("indIncentivo", IndIncentivoToStr(s.indIncentivo));
        }
    }

    // The four steps share n and nothing else; each opens its own sections, so no step writes into
    // a section left open by another.
    void item(const TDetCollectionItem& det, int n) {
        produto(det, n);
        listasDoProduto(det.Prod, n);
        gruposDoProduto(det, n);
        impostos(det.Imposto, n);
    }

    // The three total sections are written in every export, with zeros when the note has no such
    // amounts. The values are those stored in the note; nothing is summed up from the items here.
    void totais() {
        const TICMSTot& c = n_.Total.ICMSTot;
        secao(QStringLiteral("Total"));
        d("vBC", c.vBC);
        d("vICMS", c.vICMS);
        d("vICMSDeson", c.vICMSDeson);
        d("vFCP", c.vFCP);
        d("vICMSUFDest", c.vICMSUFDest);
        d("vICMSUFRemet", c.vICMSUFRemet);
        d("vFCPUFDest", c.vFCPUFDest);
        d("vBCST", c.vBCST);
        d("vST", c.vST);
        d("vFCPST", c.vFCPST);
        d("vFCPSTRet", c.vFCPSTRet);
        d("vProd", c.vProd);
        d("vFrete", c.vFrete);
        d("vSeg", c.vSeg);
        d("vDesc", c.vDesc);
        d("vII", c.vII);
        d("vIPI", c.vIPI);
        d("vIPIDevol", c.vIPIDevol);
        d("vPIS", c.vPIS);
        d("vCOFINS", c.vCOFINS);
        d("vOutro", c.vOutro);
        d("vNF", c.vNF);
        d("vTotTrib", c.vTotTrib);
        const TISSQNtot& s = n_.Total.ISSQNtot;
        secao(QStringLiteral("ISSQNtot"));
        d("vServ", s.vServ);
        d("vBC", s.vBC);
        d("vISS", s.vISS);
        d("vPIS", s.vPIS);
        d("vCOFINS", s.vCOFINS);
        t("dCompet", DataHoraIni(s.dCompet));
        d("vDeducao", s.vDeducao);
        d("vOutro", s.vOutro);
        d("vDescIncond", s.vDescIncond);
        d("vDescCond", s.vDescCond);
        d("vISSRet", s.vISSRet);
        t("cRegTrib", RegTribISSQNToStr(s.cRegTrib));
        const TretTrib& r = n_.Total.retTrib;
        secao(QStringLiteral("retTrib"));
        d("vRetPIS", r.vRetPIS);
        d("vRetCOFINS", r.vRetCOFINS);
        d("vRetCSLL", r.vRetCSLL);
        d("vBCIRRF", r.vBCIRRF);
        d("vIRRF", r.vIRRF);
        d("vBCRetPrev", r.vBCRetPrev);
        d("vRetPrev", r.vRetPrev);
    }

    void transporte() {
        const TTransp& tr = n_.Transp;
        // Carrier, retained tax and vehicle share this one section, so their keys must not
        // collide. That is why the state of the plate is written as UFPlaca: UF already holds the
        // state of the carrier.
        secao(QStringLiteral("Transportador"));
        t("modFrete", ModalidadeFreteToStr(tr.modFrete));
        t("CNPJCPF", tr.Transporta.CNPJCPF);
        t("xNome", tr.Transporta.xNome);
        t("IE", tr.Transporta.IE);
        t("xEnder", tr.Transporta.xEnder);
        t("xMun", tr.Transporta.xMun);
        t("UF", tr.Transporta.UF);
        d("vServ", tr.retTransp.vServ);
        d("vBCRet", tr.retTransp.vBCRet);
        d("pICMSRet", tr.retTransp.pICMSRet);
        d("vICMSRet", tr.retTransp.vICMSRet);
        t("CFOP", tr.retTransp.CFOP);
        i("cMunFG", tr.retTransp.cMunFG);
        t("Placa", tr.veicTransp.placa);
        t("UFPlaca", tr.veicTransp.UF);
        t("RNTC", tr.veicTransp.RNTC);
        t("vagao", tr.vagao);
        t("balsa", tr.balsa);
        conferirTamanho(tr.Reboque.Count(), "Reboque");
        for (int k = 0; k < tr.Reboque.Count(); ++k) {
            secao(NomeSecaoIni("Reboque", k + 1));
            t("placa", tr.Reboque[k].placa);
            t("UF", tr.Reboque[k].UF);
            t("RNTC", tr.Reboque[k].RNTC);
        }
        conferirTamanho(tr.Vol.Count(), "Vol");
        for (int k = 0; k < tr.Vol.Count(); ++k) {
            const auto& v = tr.Vol[k];
            secao(NomeSecaoIni("Volume", k + 1));
            i("qVol", v.qVol);
            t("esp", v.esp);
            t("marca", v.marca);
            t("nVol", v.nVol);
            d("pesoL", v.pesoL);
            d("pesoB", v.pesoB);
            // The seals open sections of their own, so the volume's keys are written first. A seal
            // carries the volume number and then its own: the first seal of the second volume is
            // numbered 2, 1.
            conferirTamanho(v.Lacres.Count(), "Lacres");
            for (int l = 0; l < v.Lacres.Count(); ++l) {
                secao(NomeSecaoIni("Lacre", k + 1, l + 1));
                t("nLacre", v.Lacres[l].nLacre);
            }
        }
    }

    void cobrancaEPagamento() {
        const TFat& f = n_.Cobr.Fat;
        secao(QStringLiteral("Fatura"));
        t("nFat", f.nFat);
        d("vOrig", f.vOrig);
        d("vDesc", f.vDesc);
        d("vLiq", f.vLiq);
        const auto& dup = n_.Cobr.Dup;
        conferirTamanho(dup.Count(), "Dup");
        for (int k = 0; k < dup.Count(); ++k) {
            secao(NomeSecaoIni("Duplicata", k + 1));
            t("nDup", dup[k].nDup);
            t("dVenc", DataIni(dup[k].dVenc));
            d("vDup", dup[k].vDup);
        }
        const TpagCollection& pag = n_.pag;
        conferirTamanho(pag.Count(), "pag");
        for (int k = 0; k < pag.Count(); ++k) {
            const auto& p = pag[k];
            secao(NomeSecaoIni("pag", k + 1));
            t("tPag", FormaPagamentoToStr(p.tPag));
            d("vPag", p.vPag);
            t("indPag", IndicadorPagamentoToStr(p.indPag));
            t("tpIntegra", TpIntegraToStr(p.tpIntegra));
            t("CNPJ", p.CNPJ);
            t("tBand", BandeiraCartaoToStr(p.tBand));
            t("cAut", p.cAut);
            // The change belongs to the payment list as a whole, not to one payment, so it is
            // written once, in the last section. With three payments it stands in the third; with
            // an empty list it is not written.
            if (k == pag.Count() - 1)
                d("vTroco", pag.vTroco);
        }
    }

    void fecho() {
        const TInfAdic& a = n_.InfAdic;
        secao(QStringLiteral("DadosAdicionais"));
        t("infAdFisco", a.infAdFisco);
        t("infCpl", a.infCpl);
        conferirTamanho(a.obsCont.Count(), "obsCont");
        for (int k = 0; k < a.obsCont.Count(); ++k) {
            // The contributor's notes go out in sections named InfAdic, apart from the free texts
            // under DadosAdicionais. The name is part of the format, so renaming it would break
            // texts already exported.
            secao(NomeSecaoIni("InfAdic", k + 1));
            t("xCampo", a.obsCont[k].xCampo);
            t("xTexto", a.obsCont[k].xTexto);
        }
        conferirTamanho(a.obsFisco.Count(), "obsFisco");
        for (int k = 0; k < a.obsFisco.Count(); ++k) {
            secao(NomeSecaoIni("ObsFisco", k + 1));
            t("xCampo", a.obsFisco[k].xCampo);
            t("xTexto", a.obsFisco[k].xTexto);
        }
        conferirTamanho(a.procRef.Count(), "procRef");
        for (int k = 0; k < a.procRef.Count(); ++k) {
            secao(NomeSecaoIni("procRef", k + 1));
            t("nProc", a.procRef[k].nProc);
            t("indProc", IndicadorProcessoToStr(a.procRef[k].indProc));
        }
        const TExporta& e = n_.exporta;
        // Either of the two states is enough to write the group. The place names alone are not.
        if (!e.UFembarq.isEmpty() || !e.UFSaidaPais.isEmpty()) {
            secao(QStringLiteral("Exporta"));
            t("UFembarq", e.UFembarq);
            t("xLocEmbarq", e.xLocEmbarq);
            t("UFSaidaPais", e.UFSaidaPais);
            t("xLocExporta", e.xLocExporta);
            t("xLocDespacho", e.xLocDespacho);
        }
        const TCompra& c = n_.compra;
        // Any of the three makes the group, as on reading; an order without a commitment note is kept.
        if (!c.xNEmp.isEmpty() || !c.xPed.isEmpty() || !c.xCont.isEmpty()) {
            secao(QStringLiteral("Compra"));
            t("xNEmp", c.xNEmp);
            t("xPed", c.xPed);
            t("xCont", c.xCont);
        }
        // Unlike Exporta and Compra, the cane group is written without a test, so its section
        // appears with blank and zero values in notes that have nothing to do with cane.
        const TCana& ca = n_.cana;
        secao(QStringLiteral("cana"));
        t("safra", ca.safra);
        t("ref", ca.ref);
        d("qTotMes", ca.qTotMes);
        d("qTotAnt", ca.qTotAnt);
        d("qTotGer", ca.qTotGer);
        d("vFor", ca.vFor);
        d("vTotDed", ca.vTotDed);
        d("vLiqFor", ca.vLiqFor);
        conferirTamanho(ca.fordia.Count(), "forDia");
        for (int k = 0; k < ca.fordia.Count(); ++k) {
            secao(NomeSecaoIni("forDia", k + 1));
            i("dia", ca.fordia[k].dia);
            d("qtde", ca.fordia[k].qtde);
        }
        conferirTamanho(ca.deduc.Count(), "deduc");
        for (int k = 0; k < ca.deduc.Count(); ++k) {
            secao(NomeSecaoIni("deduc", k + 1));
            t("xDed", ca.deduc[k].xDed);
            d("vDed", ca.deduc[k].vDed);
        }
        // Written for a note without a protocol too, in which case the fields hold whatever values
        // the note has at that moment.
        const TProcNFe& p = n_.procNFe;
        secao(QStringLiteral("procNFe"));
        t("tpAmb", TipoAmbienteToStr(p.tpAmb));
        t("verAplic", p.verAplic);
        t("chNFe", p.chNFe);
        t("dhRecbto", DataHoraIni(p.dhRecbto));
        t("nProt", p.nProt);
        t("digVal", p.digVal);
        i("cStat", p.cStat);
        t("xMotivo", p.xMotivo);
    }
};

}  // namespace

// The key is checked before anything is built, so a note that fails it raises EDUVoNFeException
// and yields no text. The parameter modelo only supplies the prefix of that message; the Modelo
// key in the text comes from the note itself. The temporary Exportador lives until Gerar has
// returned, well within the life of the note it refers to.
QString GerarIniDaNFe(const TNFe& nfe, TpcnModeloDF modelo) {
    if (!ValidarChaveAcesso(nfe.infNFe.ID))
        throw EDUVoNFeException(ModeloDFToPrefixo(modelo) +
                                QStringLiteral(" Inconsistente para gerar INI. Chave Inválida."));
    return Exportador(nfe).Gerar();
}

}  // namespace nfe
