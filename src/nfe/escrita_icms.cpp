// The NF-e writer's ICMS group of an item: the CST forms of the normal regime and the CSOSN forms of the
// Simples Nacional, over one field catalogue.
#include "nfe/escrita.h"

#include <map>

namespace nfe {

namespace {

// One catalogue row: the layout ID, whether the field is a rate, its description, and a pointer to
// the TICMS member that holds the value. The row stores no amount, so one table serves all items.
struct CampoICMS {
    const char* ID;
    bool taxa;  // rate kind: tcDe4/7 from layout 3.10, tcDe2/5 before
    const char* descricao;
    // A pointer to member, bound to a real object only when campo applies it to its own TICMS. A
    // value of another type than Moeda, such as UFST or modBC, cannot be listed here and is
    // written by a direct wCampo call.
    Moeda TICMS::*valor;
};

// Rows are keyed by the XML tag name. The function-local static is built on the first call and
// then lives until the program ends, so references to its rows stay valid. The ID need not be
// unique: vBCFCPSTRet and vICMSDeson both carry N27a.
const std::map<QString, CampoICMS>& catalogo() {
    static const std::map<QString, CampoICMS> c = {
        {"pRedBC", {"N14", true, "Percentual da Redução de BC", &TICMS::pRedBC}},
        {"vBC", {"N15", false, "Valor da BC do ICMS", &TICMS::vBC}},
        {"pICMS", {"N16", true, "Alíquota do imposto", &TICMS::pICMS}},
        {"vICMSOp", {"N16a", false, "Valor do ICMS", &TICMS::vICMSOp}},
        {"pDif", {"N16b", true, "Alíquota do imposto", &TICMS::pDif}},
        {"vICMSDif", {"N16c", false, "Valor do ICMS", &TICMS::vICMSDif}},
        {"vICMS", {"N17", false, "Valor do ICMS", &TICMS::vICMS}},
        {"vBCFCP", {"N17a", false, "Valor da Base de Cálculo do FCP", &TICMS::vBCFCP}},
        {"pFCP", {"N17b", true, "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", &TICMS::pFCP}},
        {"vFCP", {"N17c", false, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", &TICMS::vFCP}},
        {"pMVAST", {"N19", true, "Percentual da margem de valor Adicionado do ICMS ST", &TICMS::pMVAST}},
        {"pRedBCST", {"N20", true, "Percentual da Redução de BC do ICMS ST", &TICMS::pRedBCST}},
        {"vBCST", {"N21", false, "Valor da BC do ICMS ST", &TICMS::vBCST}},
        {"pICMSST", {"N22", true, "Alíquota do imposto do ICMS ST", &TICMS::pICMSST}},
        {"vICMSST", {"N23", false, "Valor do ICMS Substituição Tributaria", &TICMS::vICMSST}},
        {"vBCFCPST", {"N23a", false, "Valor da Base de Cálculo do FCP por Substituição Tributária", &TICMS::vBCFCPST}},
        {"pFCPST", {"N23b", true, "Percentual do FCP retido por Substituição Tributária", &TICMS::pFCPST}},
        {"vFCPST", {"N23d", false, "Valor do FCP retido por Substituição Tributária", &TICMS::vFCPST}},
        {"pBCOp", {"N25", true, "Percentual da BC operação própria", &TICMS::pBCOp}},
        {"vBCSTRet", {"N26", false, "Valor da BC do ICMS ST Retido", &TICMS::vBCSTRet}},
        {"pST", {"N26a", true, "Alíquota suportada pelo Consumidor Final", &TICMS::pST}},
        {"vICMSSubstituto", {"N26b", false, "Valor do ICMS Substituto", &TICMS::vICMSSubstituto}},
        {"vICMSSTRet", {"N27", false, "Valor do ICMS Substituição Tributaria Retido", &TICMS::vICMSSTRet}},
        {"vBCFCPSTRet",
         {"N27a", false, "Valor da Base de Cálculo do FCP por Substituição Tributária", &TICMS::vBCFCPSTRet}},
        {"pFCPSTRet",
         {"N27b", true, "Percentual do FCP retido anteriormente por Substituição Tributária", &TICMS::pFCPSTRet}},
        {"vFCPSTRet", {"N27d", false, "Valor do FCP retido por Substituição Tributária", &TICMS::vFCPSTRet}},
        {"vICMSDeson", {"N27a", false, "Valor do ICMS Desoneração", &TICMS::vICMSDeson}},
        {"pCredSN", {"N29", true, "Alíquota aplicável de cálculo do crédito (Simples Nacional).", &TICMS::pCredSN}},
        {"vCredICMSSN",
         {"N30", false,
          "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)",
          &TICMS::vCredICMSSN}},
        {"vBCSTDest", {"N31", false, "BC do ICMS ST da UF de destino", &TICMS::vBCSTDest}},
        {"vICMSSTDest", {"N32", false, "BC do ICMS ST da UF de destino", &TICMS::vICMSSTDest}},
        {"pRedBCEfet", {"N34", true, "Percentual de redução da base de cálculo efetiva", &TICMS::pRedBCEfet}},
        {"vBCEfet", {"N35", false, "Valor da base de cálculo efetiva", &TICMS::vBCEfet}},
        {"pICMSEfet", {"N36", true, "Alíquota do ICMS efetiva", &TICMS::pICMSEfet}},
        {"vICMSEfet", {"N37", false, "Valor do ICMS efetivo", &TICMS::vICMSEfet}},
    };
    return c;
}

// The test is strict, so an amount equal to the default one does not count as informed. The
// optional groups below are switched on by this test, not by a separate presence flag.
bool positivo(const Moeda& m) { return m > Moeda(); }

// Writes the catalogue's fields of one item; deviations (ID, description, kind) are given per call.
class EscritorICMS {
public:
    // Keeps references to the generator and the item's ICMS data and owns neither. Both must
    // outlive the writer, which GerarICMS and GerarICMSSN ensure by creating it as a local for a
    // single item.
    EscritorICMS(TGerador& g, const TICMS& icms, bool tcDe4) : g_(g), icms_(icms), tcDe4_(tcDe4) {}

    // Looks the tag up in the catalogue, fetches the value from the item and hands both to the
    // generator with the type and width of its kind. An empty id or a null descricao means the
    // catalogue's own. forcarDe2 matters only for rates, because amounts are tcDe2 in any case.
    void campo(const QString& tag, int occ, const QString& id = {}, const char* descricao = nullptr,
               bool forcarDe2 = false) {
        // The lookup uses at(), so a tag missing from the catalogue throws std::out_of_range
        // instead of writing a wrong field. A new field needs its catalogue row before any branch
        // can name it.
        const auto& c = catalogo().at(tag);
        const QString ID = id.isEmpty() ? QString::fromLatin1(c.ID) : id;
        const QString d = QString::fromUtf8(descricao ? descricao : c.descricao);
        const Moeda v = icms_.*c.valor;
        // For pICMS the result is tcDe4 with width 7 when tcDe4_ is set, otherwise tcDe2 with
        // width 5. With forcarDe2 it is tcDe2 with width 5 either way. An amount such as vBC falls
        // to the last branch, tcDe2 with width 15.
        if (c.taxa && !forcarDe2)
            g_.wCampo(tcDe4_ ? tcDe4 : tcDe2, ID, tag, 1, tcDe4_ ? 7 : 5, occ, v, d);
        else if (c.taxa)
            g_.wCampo(tcDe2, ID, tag, 1, 5, occ, v, d);
        else
            g_.wCampo(tcDe2, ID, tag, 1, 15, occ, v, d);
    }
    void modBC(int occ = 1) {
        g_.wCampo(tcStr, QStringLiteral("N13"), QStringLiteral("modBC"), 1, 1, occ,
                  DeterminacaoBaseIcmsToStr(icms_.modBC), QString::fromUtf8("Modalidade de determinação da BC do ICMS"));
    }
    void modBCST() {
        g_.wCampo(tcStr, QStringLiteral("N18"), QStringLiteral("modBCST"), 1, 1, 1,
                  DeterminacaoBaseIcmsSTToStr(icms_.modBCST),
                  QString::fromUtf8("Modalidade de determinação da BC do ICMS ST"));
    }
    // The ID and width come from the caller because they depend on the group and layout: N13b for
    // CST 40, 41 and 50 from 3.10, N28 elsewhere, and width 1 instead of 2 in the older form.
    void motDesICMS(const QString& id, int max, int occ) {
        g_.wCampo(tcStr, id, QStringLiteral("motDesICMS"), 1, max, occ, MotivoDesoneracaoICMSToStr(icms_.motDesICMS),
                  QString::fromUtf8("Motivo da desoneração do ICMS"));
    }
    // The ST fields in layout order, to be called before blocoFCPST, whose fields follow them.
    // pMVAST and pRedBCST pass occurrence 0 and the others 1. pMVAde2 keeps only pMVAST at two
    // decimals; pRedBCST and pICMSST still follow tcDe4_.
    void blocoST(bool pMVAde2 = false) {
        modBCST();
        campo(QStringLiteral("pMVAST"), 0, {}, nullptr, pMVAde2);
        campo(QStringLiteral("pRedBCST"), 0);
        campo(QStringLiteral("vBCST"), 1);
        campo(QStringLiteral("pICMSST"), 1);
        campo(QStringLiteral("vICMSST"), 1);
    }
    // Any one positive value brings out all three fields, so pFCP = 2 with a zero base and amount
    // still gives vBCFCP, pFCP and vFCP. Below layout 4.00 nothing is written, whatever the values
    // are.
    void blocoFCP(int occ, bool v400) {
        if (v400 && (positivo(icms_.vBCFCP) || positivo(icms_.pFCP) || positivo(icms_.vFCP))) {
            campo(QStringLiteral("vBCFCP"), occ);
            campo(QStringLiteral("pFCP"), occ);
            campo(QStringLiteral("vFCP"), occ);
        }
    }
    // The ST counterpart of blocoFCP, with the same rule of all three fields or none. It looks
    // only at the FCP-ST values, so the caller must already have written the ST fields it belongs
    // to.
    void blocoFCPST(int occ, bool v400) {
        if (v400 && (positivo(icms_.vBCFCPST) || positivo(icms_.pFCPST) || positivo(icms_.vFCPST))) {
            campo(QStringLiteral("vBCFCPST"), occ);
            campo(QStringLiteral("pFCPST"), occ);
            campo(QStringLiteral("vFCPST"), occ);
        }
    }
    // The caller works out the layout condition and passes it as atingido. The amount decides the
    // rest: the reason code is never written without a positive vICMSDeson, even if motDesICMS is
    // filled in.
    void blocoDesoneracao(bool atingido) {
        if (atingido && positivo(icms_.vICMSDeson)) {
            campo(QStringLiteral("vICMSDeson"), 1);
            motDesICMS(QStringLiteral("N28"), 2, 1);
        }
    }
    // Both fields come out together once the caller's condition holds; the values are not tested
    // again here. UFST is text, so it cannot go through the catalogue.
    void blocoPartilha(bool condicao) {
        if (condicao) {
            campo(QStringLiteral("pBCOp"), 1);
            g_.wCampo(tcStr, QStringLiteral("N24"), QStringLiteral("UFST"), 2, 2, 1, icms_.UFST,
                      QString::fromUtf8("UF para qual é devido o ICMS ST"));
        }
    }
    // One positive value among the four is enough to write all of them, the others possibly at
    // zero. With none positive the group is left out.
    void blocoEfetivo() {
        if (positivo(icms_.pRedBCEfet) || positivo(icms_.vBCEfet) || positivo(icms_.pICMSEfet) ||
            positivo(icms_.vICMSEfet)) {
            campo(QStringLiteral("pRedBCEfet"), 1);
            campo(QStringLiteral("vBCEfet"), 1);
            campo(QStringLiteral("pICMSEfet"), 1);
            campo(QStringLiteral("vICMSEfet"), 1);
        }
    }
    // ICMS retained earlier (CST 60, CSOSN 500): the values for a non-final buyer of an NF-e, then, from
    // layout 4.00, the retained FCP and the effective values.
    void blocoRetido(bool contribuinte55, bool v400, const QString& idPST, const QString& idBCFCPRet, int forcado) {
        // contribuinte55 is computed by the caller from indFinal and the document model. When it
        // is false, the retained base and amount are skipped, but the FCP and effective values
        // below can still appear.
        if (contribuinte55) {
            campo(QStringLiteral("vBCSTRet"), 1);
            // pST and vICMSSubstituto belong between vBCSTRet and vICMSSTRet, which is why the
            // 4.00 test sits in the middle of the block. An older layout gets just the two outer
            // fields.
            if (v400) {
                campo(QStringLiteral("pST"), 1, idPST);
                campo(QStringLiteral("vICMSSubstituto"), forcado);
            }
            campo(QStringLiteral("vICMSSTRet"), 1);
        }
        // The FCP values are tested on their own, outside the buyer condition, so they are written
        // for a final consumer too. The ID of the base differs between CST 60 and CSOSN 500 and
        // comes from the caller.
        if (v400 && fcpRetido()) {
            campo(QStringLiteral("vBCFCPSTRet"), 1, idBCFCPRet);
            campo(QStringLiteral("pFCPSTRet"), 1);
            campo(QStringLiteral("vFCPSTRet"), 1);
        }
        if (v400)
            blocoEfetivo();
    }
    bool fcpRetido() const {
        return positivo(icms_.vBCFCPSTRet) || positivo(icms_.pFCPSTRet) || positivo(icms_.vFCPSTRet);
    }

private:
    TGerador& g_;
    const TICMS& icms_;
    bool tcDe4_;
};

}  // namespace

// Writes the ICMS element of item i: the outer group, one inner group chosen by the CST, then
// orig, CST and the fields of that form. The order of the calls is the order of the elements in
// the XML, which the schema fixes, so fields must not be moved for tidiness.
void TNFeW::GerarICMS(int i) {
    auto& g = Gerador;
    const TICMS& icms = NFe.Det[i].Imposto.ICMS;
    g.wGrupo(QStringLiteral("ICMS"), QStringLiteral("N01"));
    // For a Simples Nacional issuer the inner group is left to GerarICMSSN. That method neither
    // opens nor closes the outer ICMS group, so it must be closed here before returning.
    if (NFe.Emit.CRT == crtSimplesNacional) {
        GerarICMSSN(i);
        g.wGrupo(QStringLiteral("/ICMS"));
        return;
    }
    const int v = versao();
    const bool v400 = v >= 400;
    EscritorICMS e(g, icms, Usar_tcDe4);

    QString sufixo;
    switch (icms.CST) {
    case cst00: sufixo = QStringLiteral("00"); break;
    case cst10: sufixo = QStringLiteral("10"); break;
    case cst20: sufixo = QStringLiteral("20"); break;
    case cst30: sufixo = QStringLiteral("30"); break;
    // CST 40, 41 and 50 share the ICMS40 group; the CST field written inside it tells them apart.
    case cst40:
    case cst41:
    case cst50: sufixo = QStringLiteral("40"); break;
    case cst51: sufixo = QStringLiteral("51"); break;
    case cst60: sufixo = QStringLiteral("60"); break;
    case cst70: sufixo = QStringLiteral("70"); break;
    case cst80: sufixo = QStringLiteral("80"); break;
    case cst81: sufixo = QStringLiteral("81"); break;
    case cst90: sufixo = QStringLiteral("90"); break;
    case cstPart10:
    case cstPart90: sufixo = QStringLiteral("Part"); break;
    case cstRep41: sufixo = QStringLiteral("ST"); break;
    // The same situation goes into ICMSST from layout 4.00 and into ICMS60 before that. The field
    // list further down depends on the CST, not on this name.
    case cstRep60: sufixo = v400 ? QStringLiteral("ST") : QStringLiteral("60"); break;
    default: break;
    }
    // The name is kept in a variable because the closing tag at the end is built from it; opening
    // and closing must use the same text.
    const QString tag = QStringLiteral("ICMS") + sufixo;
    g.wGrupo(tag, QStringLiteral("N") + CSTIcmsToGrupoID(icms.CST));
    g.wCampo(tcStr, QStringLiteral("N11"), QStringLiteral("orig"), 1, 1, 1, OrigemMercadoriaToStr(icms.orig),
             QStringLiteral("Origem da mercadoria"));
    g.wCampo(tcStr, QStringLiteral("N12"), QStringLiteral("CST"), 2, 2, 1, CSTIcmsToStr(icms.CST),
             QString::fromUtf8("Código da situação tributária"));

    // Either value alone marks the operation as shared between states: UFST filled with a zero
    // pBCOp is enough. CST 10 and 90 use this flag besides their own Part codes.
    const bool partilha = !icms.UFST.isEmpty() || !icms.pBCOp.ehZero();
    switch (icms.CST) {
    case cst00:
        e.modBC();
        e.campo(QStringLiteral("vBC"), 1);
        e.campo(QStringLiteral("pICMS"), 1);
        e.campo(QStringLiteral("vICMS"), 1);
        // ICMS00 has no FCP base field, so blocoFCP cannot be used here. For the same reason a
        // positive vBCFCP alone does not trigger the pair.
        if (v400 && (positivo(icms.pFCP) || positivo(icms.vFCP))) {
            e.campo(QStringLiteral("pFCP"), 1);
            e.campo(QStringLiteral("vFCP"), 1);
        }
        break;
    case cst10:
    case cstPart10: {
        const bool part = partilha || icms.CST == cstPart10;
        e.modBC();
        e.campo(QStringLiteral("vBC"), 1);
        // In this form the reduction comes after vBC, whereas CST 20, 51 and 70 write it before.
        // It is also held to two decimals, whatever tcDe4_ says.
        if (part)
            e.campo(QStringLiteral("pRedBC"), 0, {}, nullptr, true);
        e.campo(QStringLiteral("pICMS"), 1);
        e.campo(QStringLiteral("vICMS"), 1);
        e.blocoFCP(1, v400);
        e.blocoST();
        e.blocoFCPST(1, v400);
        e.blocoPartilha(part);
        break;
    }
    case cst20:
        e.modBC();
        e.campo(QStringLiteral("pRedBC"), 1);
        e.campo(QStringLiteral("vBC"), 1);
        e.campo(QStringLiteral("pICMS"), 1);
        e.campo(QStringLiteral("vICMS"), 1);
        e.blocoFCP(1, v400);
        e.blocoDesoneracao(v >= 310);
        break;
    case cst30:
        e.blocoST();
        e.blocoFCPST(1, v400);
        e.blocoDesoneracao(v >= 310);
        break;
    case cst40:
    case cst41:
    case cst50:
        // From 3.10 the exemption has its own amount, vICMSDeson, under IDs N13a and N13b that
        // replace the catalogue's. Older layouts carry the amount in vICMS instead.
        if (v >= 310) {
            if (positivo(icms.vICMSDeson)) {
                e.campo(QStringLiteral("vICMSDeson"), 1, QStringLiteral("N13a"));
                e.motDesICMS(QStringLiteral("N13b"), 2, 1);
            }
        } else {
            e.campo(QStringLiteral("vICMS"), 0);
            if (positivo(icms.vICMS))
                e.motDesICMS(QStringLiteral("N28"), 1, 0);
        }
        break;
    case cst51:
        // The determination mode is optional for CST 51, so the "none" value leaves it out. The
        // other branches that write modBC do so without this test.
        if (icms.modBC != dbiNenhum)
            e.modBC();
        e.campo(QStringLiteral("pRedBC"), 1);
        e.campo(QStringLiteral("vBC"), 1);
        e.campo(QStringLiteral("pICMS"), 1);
        e.campo(QStringLiteral("vICMSOp"), 1);
        e.campo(QStringLiteral("pDif"), 1);
        e.campo(QStringLiteral("vICMSDif"), 1);
        e.campo(QStringLiteral("vICMS"), 1);
        e.blocoFCP(1, v400);
        break;
    case cst60:
        // Layouts below 2.00 have no retained fields, so the amounts are taken from vBCST and
        // vICMSST.
        if (v >= 200) {
            // The empty ID keeps the catalogue's N26a for pST, while N23a replaces N27a for the
            // FCP base. CSOSN 500 does the reverse with the same method.
            e.blocoRetido(NFe.Ide.indFinal != cfConsumidorFinal && NFe.Ide.modelo == 55, v400, {},
                          QStringLiteral("N23a"), forcado());
        } else {
            e.campo(QStringLiteral("vBCST"), 1);
            e.campo(QStringLiteral("vICMSST"), 1);
        }
        break;
    case cst70:
        e.modBC();
        e.campo(QStringLiteral("pRedBC"), 1);
        e.campo(QStringLiteral("vBC"), 1);
        e.campo(QStringLiteral("pICMS"), 1);
        e.campo(QStringLiteral("vICMS"), 1);
        e.blocoFCP(1, v400);
        e.blocoST();
        e.blocoFCPST(1, v400);
        e.blocoDesoneracao(v >= 300);
        break;
    case cst90:
    case cstPart90: {
        // The schema's ICMSPart requires the own ICMS and the ST fields, even at zero, before pBCOp; it has
        // no own FCP group. In ICMS90 an FCP group sits inside the ICMS (or ST) fields, so its values bring
        // them along; and the FCP groups are written whole: a group with one value alone is rejected.
        const bool part = icms.CST == cstPart90;
        // Includes !part, so for ICMSPart this flag is false even when FCP values were supplied.
        // The alert further down therefore has to test the three values again.
        const bool fcp = v400 && !part && (positivo(icms.vBCFCP) || positivo(icms.pFCP) || positivo(icms.vFCP));
        const bool fcpST = v400 && (positivo(icms.vBCFCPST) || positivo(icms.pFCPST) || positivo(icms.vFCPST));
        // Worked case for CST 90 in layout 4.00: vBC and vICMS are zero and pFCP is 2. fcp is
        // true, so the own ICMS fields are written at zero, and blocoFCP then adds its three
        // fields after them.
        if (part || fcp || positivo(icms.vBC) || positivo(icms.vICMS)) {
            e.modBC();
            e.campo(QStringLiteral("vBC"), 1);
            e.campo(QStringLiteral("pRedBC"), 0);
            e.campo(QStringLiteral("pICMS"), 1);
            e.campo(QStringLiteral("vICMS"), 1);
        }
        // For cstPart90 the FCP values are dropped from the XML, and the alert is what tells the
        // user so.
        if (!part)
            e.blocoFCP(1, v400);
        else if (v400 && (positivo(icms.vBCFCP) || positivo(icms.pFCP) || positivo(icms.vFCP)))
            g.wAlerta(QStringLiteral("N17a"), QStringLiteral("vBCFCP"),
                      QString::fromUtf8("Valor da Base de Cálculo do FCP"),
                      QString::fromUtf8("O grupo ICMSPart não tem FCP próprio: o FCP informado não foi gerado"));
        // fcpST is part of the condition so that blocoFCPST, called only inside this block, cannot
        // lose its values when the ST base and amount are both zero.
        if (part || fcpST || positivo(icms.vBCST) || positivo(icms.vICMSST)) {
            e.blocoST(true);
            e.blocoFCPST(1, v400);
        }
        if (icms.CST == cst90)
            e.blocoDesoneracao(v >= 310);
        e.blocoPartilha(partilha || part);
        break;
    }
    case cstRep41:
    case cstRep60:
        // This form words some descriptions differently from the catalogue, so they are passed per
        // call. vFCPSTRet also takes the ID N27c here instead of N27d.
        e.campo(QStringLiteral("vBCSTRet"), 1, {}, "BC do ICMS ST retido");
        if (v400) {
            e.campo(QStringLiteral("pST"), forcado());
            e.campo(QStringLiteral("vICMSSubstituto"), forcado());
        }
        e.campo(QStringLiteral("vICMSSTRet"), 1);
        if (e.fcpRetido()) {
            e.campo(QStringLiteral("vBCFCPSTRet"), 0, {}, "Valor da Base de Cálculo do FCP");
            e.campo(QStringLiteral("pFCPSTRet"), 0, {},
                    "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
            e.campo(QStringLiteral("vFCPSTRet"), 0, QStringLiteral("N27c"),
                    "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
        }
        e.campo(QStringLiteral("vBCSTDest"), 1);
        e.campo(QStringLiteral("vICMSSTDest"), 1);
        e.blocoEfetivo();
        break;
    default: break;
    }
    // Closes the inner group first, then ICMS; the groups must be closed in the reverse order of
    // opening.
    g.wGrupo(u'/' + tag);
    g.wGrupo(QStringLiteral("/ICMS"));
}

// Writes only the inner ICMSSN group and expects GerarICMS to have opened ICMS. orig and CSOSN
// come first in each form, and the switch adds what the code requires.
void TNFeW::GerarICMSSN(int i) {
    auto& g = Gerador;
    const TICMS& icms = NFe.Det[i].Imposto.ICMS;
    const bool v400 = versao() >= 400;
    EscritorICMS e(g, icms, Usar_tcDe4);
    const QString tag = QStringLiteral("ICMSSN") + CSOSNIcmsToGrupoTag(icms.CSOSN);
    g.wGrupo(tag, QStringLiteral("N") + CSOSNIcmsToGrupoID(icms.CSOSN));
    g.wCampo(tcStr, QStringLiteral("N11"), QStringLiteral("orig"), 1, 1, 1, OrigemMercadoriaToStr(icms.orig),
             QStringLiteral("Origem da mercadoria"));
    g.wCampo(tcStr, QStringLiteral("N12a"), QStringLiteral("CSOSN"), 3, 3, 1, CSOSNIcmsToStr(icms.CSOSN),
             QString::fromUtf8("Código de Situação da Operação – Simples Nacional"));
    // The credit pair, kept in one place because CSOSN 101, 201 and 900 all end with it. 101 and
    // 201 write it unconditionally, 900 only with a positive rate.
    auto credito = [&] {
        e.campo(QStringLiteral("pCredSN"), 1);
        e.campo(QStringLiteral("vCredICMSSN"), 1);
    };
    switch (icms.CSOSN) {
    case csosn101: credito(); break;
    case csosn201:
        e.blocoST();
        e.blocoFCPST(1, v400);  // whole or not at all: the schema's group has all three
        credito();
        break;
    case csosn202:
    case csosn203:
        e.blocoST();
        e.blocoFCPST(1, v400);
        break;
    case csosn500:
        // Here pST gets the ID N26.1, and the empty second ID leaves the catalogue's N27a for the
        // retained FCP base.
        e.blocoRetido(NFe.Ide.indFinal != cfConsumidorFinal && NFe.Ide.modelo == 55, v400,
                      QStringLiteral("N26.1"), {}, forcado());
        break;
    case csosn900:
        // The own ICMS fields hang on the base or the amount. A positive pICMS alone does not
        // bring them out.
        if (positivo(icms.vBC) || positivo(icms.vICMS)) {
            e.modBC();
            e.campo(QStringLiteral("vBC"), 1);
            e.campo(QStringLiteral("pRedBC"), 0);
            e.campo(QStringLiteral("pICMS"), 1);
            e.campo(QStringLiteral("vICMS"), 1);
        }
        // As in ICMS90, the FCP-ST group exists only inside the ST fields.
        if (positivo(icms.vBCST) || positivo(icms.vICMSST) ||
            (v400 && (positivo(icms.vBCFCPST) || positivo(icms.pFCPST) || positivo(icms.vFCPST)))) {
            // Unlike ICMS90, no argument is passed, so pMVAST takes the decimals that tcDe4_
            // selects.
            e.blocoST();
            e.blocoFCPST(1, v400);
        }
        if (positivo(icms.pCredSN))
            credito();
        break;
    // Any other code has no fields of its own: its group holds just orig and CSOSN.
    default: break;
    }
    g.wGrupo(u'/' + tag);
}

}  // namespace nfe
