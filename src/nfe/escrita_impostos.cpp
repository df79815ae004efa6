// The NF-e writer's item taxes besides ICMS: IPI, II, PIS, PIS-ST, COFINS, COFINS-ST, ISSQN, the destination
// state's share and the returned-goods group.
#include "nfe/escrita.h"

#include "nfe/codigos.h"

namespace nfe {

namespace {

// The shared comparison value for the tests in this file; it is default-constructed and never
// changed.
const Moeda kZero;

// The four codes that go into IPITrib with base, rate or quantity and an amount. Any other code is
// written as IPINT, which carries the CST alone.
bool taxado(TpcnCstIpi c) { return c == ipi00 || c == ipi49 || c == ipi50 || c == ipi99; }

// The shape both contributions share: Aliq / Qtde / NT / Outr by the CST's position in its list.
struct Contribuicao {
    // The texts that differ between PIS and COFINS. letra is the prefix for the IDs that follow
    // the same numbering in both, so "Q" gives Q02 to Q07 and "S" gives S02 to S07.
    QString grupo, idGrupo, letra;  // "PIS", "Q01", "Q"
    QString tagAliquota, descAliquota, tagValor, descValor;
    // These IDs cannot be derived from the letter because the two taxes number them differently:
    // the amount is Q09 for PIS but S11 for COFINS, and the quantity base is Q10 against S09.
    QString idAliq, idQBC, idVAliq, idValor;
    QString descConflito, msgConflito;
    QString cst;
    int ordem;  // 0 = 01, 1 = 02, 2 = 03, 3..8 = 04..09, 9+ = 49 onward
    // Both callers fill this struct by position, and these five share one type. Swapping two of
    // them would still compile and would put an amount under the wrong tag.
    Moeda vBC, aliquota, valor, qBCProd, vAliqProd;
};

}  // namespace

// Writes the IPI group of item i for model 55 only. Three early returns decide whether the group
// exists at all; after them it is always opened, filled and closed.
void TNFeW::GerarIPI(int i) {
    if (NFe.Ide.modelo != 55)
        return;
    // A non-const reference, because an empty cEnq is replaced in the note itself further down.
    TIPI& ipi = NFe.Det[i].Imposto.IPI;
    // Non-taxed codes produce a group only when the option asks for it.
    if (!taxado(ipi.CST) && !Opcoes.GerarTagIPIparaNaoTributado)
        return;
    // CST 00 with no framing code and no amounts is treated as IPI not filled in. If cEnq is
    // given, the group is written even with all amounts at zero.
    if (ipi.cEnq.isEmpty() && ipi.CST == ipi00 && ipi.vBC.ehZero() && ipi.qUnid.ehZero() && ipi.vUnid.ehZero() &&
        ipi.pIPI.ehZero() && ipi.vIPI.ehZero())
        return;
    auto& g = Gerador;
    g.wGrupo(QStringLiteral("IPI"), QStringLiteral("O01"));
    // clEnq exists only in layouts before 4.00, so later ones must not receive it.
    if (versao() < 400)
        g.wCampo(tcStr, QStringLiteral("O02"), QStringLiteral("clEnq"), 1, 5, 0, ipi.clEnq,
                 QStringLiteral("Classe de enquadramento do IPI para Cigarros e Bebidas"));
    g.wCampo(tcStr, QStringLiteral("O03"), QStringLiteral("CNPJProd"), 14, 14, 0, ipi.CNPJProd,
             QStringLiteral("CNPJ do produtor da mercadoria, quando diferente do emitente"));
    g.wCampo(tcStr, QStringLiteral("O04"), QStringLiteral("cSelo"), 1, 60, 0, ipi.cSelo, QString::fromUtf8("Código do selo"));
    g.wCampo(tcInt, QStringLiteral("O05"), QStringLiteral("qSelo"), 1, 12, 0, ipi.qSelo,
             QStringLiteral("Quantidade de selo de controle"));
    // cEnq is mandatory with exactly three characters, so an empty one becomes 999. The default is
    // stored in the item, so code that reads the note afterwards sees 999 too.
    if (ipi.cEnq.isEmpty())
        ipi.cEnq = QStringLiteral("999");
    g.wCampo(tcStr, QStringLiteral("O06"), QStringLiteral("cEnq"), 3, 3, 1, ipi.cEnq,
             QString::fromUtf8("Código de Enquadramento Legal do IPI"));
    const QString dCST = QString::fromUtf8("Código da situação tributária");
    if (!taxado(ipi.CST)) {
        g.wGrupo(QStringLiteral("IPINT"), QStringLiteral("O08"));
        g.wCampo(tcStr, QStringLiteral("O09"), QStringLiteral("CST"), 2, 2, 1, CstIpiToStr(ipi.CST), dCST);
        g.wGrupo(QStringLiteral("/IPINT"));
    } else {
        // The unit form is chosen when the sum is positive, so one of the two values is enough:
        // qUnid = 10 with vUnid = 0 selects it.
        const bool porUnidade = ipi.qUnid + ipi.vUnid > kZero;
        // With vBC = 100, pIPI = 5, qUnid = 2 and vUnid = 1 both forms are filled in. The alert is
        // raised, and the branch below writes only qUnid and vUnid, since the unit form takes
        // precedence.
        if (ipi.vBC + ipi.pIPI > kZero && porUnidade)
            g.wAlerta(QStringLiteral("O07"), QStringLiteral("IPITrib"), QString::fromUtf8("IPI Tributável"),
                      QString::fromUtf8("As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG "
                                        "<qUnid> e <vUnid>"));
        g.wGrupo(QStringLiteral("IPITrib"), QStringLiteral("O07"));
        g.wCampo(tcStr, QStringLiteral("O09"), QStringLiteral("CST"), 2, 2, 1, CstIpiToStr(ipi.CST), dCST);
        if (!porUnidade) {
            g.wCampo(tcDe2, QStringLiteral("O10"), QStringLiteral("vBC"), 1, 15, 1, ipi.vBC,
                     QStringLiteral("Valor da BC do ICMS"));
            wTaxa(QStringLiteral("O13"), QStringLiteral("pIPI"), 1, ipi.pIPI, QString::fromUtf8("Alíquota do IPI"));
        } else {
            g.wCampo(tcDe4, QStringLiteral("O11"), QStringLiteral("qUnid"), 1, 16, 1, ipi.qUnid,
                     QString::fromUtf8("Quantidade total na unidade padrão para tributação (somente para os produtos "
                                      "tributados por unidade)"));
            g.wCampo(tcDe4, QStringLiteral("O12"), QStringLiteral("vUnid"), 1, 15, 1, ipi.vUnid,
                     QString::fromUtf8("Valor por Unidade Tributável"));
        }
        // The tax amount is common to both forms and comes after either pair. It is taken from the
        // item as given, not calculated from base and rate.
        g.wCampo(tcDe2, QStringLiteral("O14"), QStringLiteral("vIPI"), 1, 15, 1, ipi.vIPI,
                 QStringLiteral("Valor do Imposto sobre Produtos Industrializados"));
        g.wGrupo(QStringLiteral("/IPITrib"));
    }
    g.wGrupo(QStringLiteral("/IPI"));
}

// Writes the import tax group with its four amounts, or nothing at all. Once the group is opened,
// all four fields are sent, including those at zero.
void TNFeW::GerarII(int i) {
    const TII& ii = NFe.Det[i].Imposto.II;
    // A CFOP that starts with 3 is an entry from abroad, and such an item needs the group even
    // without tax. CFOP 3102 with all amounts at zero gets it; 5102 with the same zeros does not.
    // The trim keeps a leading space from hiding the digit.
    const bool importacao = NFe.Det[i].Prod.CFOP.trimmed().startsWith(u'3');
    if (!(ii.vBc > kZero || ii.vDespAdu > kZero || ii.vII > kZero || ii.vIOF > kZero || importacao))
        return;
    auto& g = Gerador;
    g.wGrupo(QStringLiteral("II"), QStringLiteral("P01"));
    g.wCampo(tcDe2, QStringLiteral("P02"), QStringLiteral("vBC"), 1, 15, 1, ii.vBc, QStringLiteral("Valor da BC do ICMS"));
    g.wCampo(tcDe2, QStringLiteral("P03"), QStringLiteral("vDespAdu"), 1, 15, 1, ii.vDespAdu,
             QStringLiteral("Valor das despesas aduaneiras"));
    g.wCampo(tcDe2, QStringLiteral("P04"), QStringLiteral("vII"), 1, 15, 1, ii.vII,
             QString::fromUtf8("Valor do Imposto de Importação"));
    g.wCampo(tcDe2, QStringLiteral("P05"), QStringLiteral("vIOF"), 1, 15, 1, ii.vIOF,
             QStringLiteral("Valor do Imposto sobre operações Financeiras"));
    g.wGrupo(QStringLiteral("/II"));
}

namespace {

// Writes one contribution group with exactly one subgroup, picked by c.ordem. The parameter tcDe4
// hides the field type of the same name, so the type must be spelled nfe::tcDe4 in this function;
// without the prefix the bool would be used.
void escreverContribuicao(TGerador& g, const Contribuicao& c, int modelo, bool tcDe4) {
    // Covers CST 04 to 09 through positions 3 to 8, CST 49 through position 9, and 99 by its text.
    // These codes are written even when all their amounts are zero.
    const bool isento = (c.ordem >= 3 && c.ordem <= 9) || c.cst == QLatin1String("99");
    // Outside model 55 a contribution with nothing in it is omitted: CST 01 with five zeros gives
    // no group. For model 55 the group is written in every case.
    if (modelo != 55 && c.vBC.ehZero() && c.aliquota.ehZero() && c.valor.ehZero() && c.qBCProd.ehZero() &&
        c.vAliqProd.ehZero() && !isento)
        return;
    // The lambdas hold the fields that several subgroups share, so each branch below reads as the
    // field order of its subgroup. They capture by reference and are used only within this call.
    auto aliq = [&] {
        g.wCampo(tcDe4 ? nfe::tcDe4 : tcDe2, c.idAliq, c.tagAliquota, 1, tcDe4 ? 7 : 5, 1, c.aliquota, c.descAliquota);
    };
    auto cst = [&] {
        g.wCampo(tcStr, c.letra + QStringLiteral("06"), QStringLiteral("CST"), 2, 2, 1, c.cst,
                 QString::fromUtf8("Código da situação tributária"));
    };
    auto vbc = [&] {
        g.wCampo(tcDe2, c.letra + QStringLiteral("07"), QStringLiteral("vBC"), 1, 15, 1, c.vBC,
                 QStringLiteral("Valor da BC do ICMS"));
    };
    auto qtde = [&] {
        g.wCampo(nfe::tcDe4, c.idQBC, QStringLiteral("qBCProd"), 1, 16, 1, c.qBCProd, QStringLiteral("BC da CIDE"));
        g.wCampo(nfe::tcDe4, c.idVAliq, QStringLiteral("vAliqProd"), 1, 15, 1, c.vAliqProd,
                 QString::fromUtf8("Valor da alíquota (em reais)"));
    };
    auto valor = [&] { g.wCampo(tcDe2, c.idValor, c.tagValor, 1, 15, 1, c.valor, c.descValor); };

    g.wGrupo(c.grupo, c.idGrupo);
    // Each branch sets the subgroup name before opening it, and the closing call after the
    // branches relies on that.
    QString sub;
    // CST 01 and 02, taxed by percentage: CST, base, rate, amount. For PIS this gives PISAliq
    // under ID Q02.
    if (c.ordem <= 1) {
        sub = c.grupo + QStringLiteral("Aliq");
        g.wGrupo(sub, c.letra + QStringLiteral("02"));
        cst();
        vbc();
        aliq();
        valor();
    } else if (c.ordem == 2) {
        // CST 03, taxed by quantity: the quantity and the value per unit take the place of base
        // and rate.
        sub = c.grupo + QStringLiteral("Qtde");
        g.wGrupo(sub, c.letra + QStringLiteral("03"));
        cst();
        qtde();
        valor();
    } else if (c.ordem <= 8) {
        // CST 04 to 09 carry the code alone; amounts filled in on the item are not written.
        sub = c.grupo + QStringLiteral("NT");
        g.wGrupo(sub, c.letra + QStringLiteral("04"));
        cst();
    } else {
        sub = c.grupo + QStringLiteral("Outr");
        // The remaining codes accept either form, and any positive quantity or unit value selects
        // the quantity one. If vBC = 200 and qBCProd = 3 are both given, the alert is raised,
        // qBCProd and vAliqProd are written and the base and rate are left out.
        const bool porQtde = c.qBCProd + c.vAliqProd > kZero;
        if (c.vBC + c.aliquota > kZero && porQtde)
            g.wAlerta(c.letra + QStringLiteral("05"), sub, c.descConflito, c.msgConflito);
        g.wGrupo(sub, c.letra + QStringLiteral("05"));
        cst();
        if (!porQtde) {
            vbc();
            aliq();
        } else {
            qtde();
        }
        valor();
    }
    // Subgroup first, then the outer group, to keep the nesting valid.
    g.wGrupo(u'/' + sub);
    g.wGrupo(u'/' + c.grupo);
}

}  // namespace

// Only gathers the PIS names, IDs and values; the choice of subgroup and the writing happen in
// escreverContribuicao.
void TNFeW::GerarPIS(int i) {
    const TPIS& p = NFe.Det[i].Imposto.PIS;
    // The initialiser is positional and must follow the member order of Contribuicao. The enum
    // value of the CST becomes ordem, so the order of that enum's constants decides the subgroup:
    // moving one would send its code to another branch.
    Contribuicao c{QStringLiteral("PIS"), QStringLiteral("Q01"), QStringLiteral("Q"), QStringLiteral("pPIS"),
                   QString::fromUtf8("Alíquota do PIS (em percentual)"), QStringLiteral("vPIS"),
                   QStringLiteral("Valor do PIS"), QStringLiteral("Q08"), QStringLiteral("Q10"), QStringLiteral("Q11"),
                   QStringLiteral("Q09"), QString::fromUtf8("Grupo PIS outras operações"),
                   QString::fromUtf8("As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG "
                                     "<qBCProd> e <vAliqProd>"),
                   CstPisToStr(p.CST), static_cast<int>(p.CST), p.vBC, p.pPIS, p.vPIS, p.qBCProd, p.vAliqProd};
    escreverContribuicao(Gerador, c, NFe.Ide.modelo, Usar_tcDe4);
}

// The same path as GerarPIS with the COFINS names. The enum for its CST has to keep the same
// order, since escreverContribuicao applies the same position limits to both.
void TNFeW::GerarCOFINS(int i) {
    const TCOFINS& p = NFe.Det[i].Imposto.COFINS;
    Contribuicao c{QStringLiteral("COFINS"), QStringLiteral("S01"), QStringLiteral("S"), QStringLiteral("pCOFINS"),
                   QString::fromUtf8("Alíquota da COFINS (em percentual)"), QStringLiteral("vCOFINS"),
                   QStringLiteral("Valor do COFINS"), QStringLiteral("S08"), QStringLiteral("S09"), QStringLiteral("S10"),
                   QStringLiteral("S11"), QString::fromUtf8("Grupo COFINS outras operações"),
                   QString::fromUtf8("As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG "
                                     "<qBCProd> e <vAliqProd>"),
                   CstCofinsToStr(p.CST), static_cast<int>(p.CST), p.vBC, p.pCOFINS, p.vCOFINS, p.qBCProd,
                   p.vAliqProd};
    escreverContribuicao(Gerador, c, NFe.Ide.modelo, Usar_tcDe4);
}

namespace {

// PIS-ST and COFINS-ST: a rate group and a per-quantity group, each written when its pair of values is positive.
struct Substituicao {
    // Here the IDs do not need separate members: R and T number their fields alike, from 01 for
    // the group to 06 for the amount.
    QString grupo, letra, tagAliquota, descAliquota, tagValor, descValor, descConflito, msgConflito;
    // The order differs from Contribuicao: valor comes last, after the quantity pair, instead of
    // third. An initialiser copied from one struct to the other would compile and shift the
    // amounts.
    Moeda vBC, aliquota, qBCProd, vAliqProd, valor;
};

// Shared by PIS-ST and COFINS-ST. Unlike escreverContribuicao it has no CST and no subgroup: the
// amounts alone decide what is written, directly inside the group. As there, the parameter tcDe4
// hides the field type, hence nfe::tcDe4.
void escreverSubstituicao(TGerador& g, const Substituicao& s, bool tcDe4) {
    if (s.vBC <= kZero && s.aliquota <= kZero && s.qBCProd <= kZero && s.vAliqProd <= kZero && s.valor <= kZero)
        return;
    const QString id = s.letra + QStringLiteral("01");
    // The test is on the sum of the pair, so a base of 100 with a zero rate still counts as the
    // percentage form and writes both fields.
    const bool aliq = s.vBC + s.aliquota > kZero;
    const bool qtde = s.qBCProd + s.vAliqProd > kZero;
    if (aliq && qtde)
        g.wAlerta(id, s.grupo, s.descConflito, s.msgConflito);
    auto valor = [&] { g.wCampo(tcDe2, s.letra + QStringLiteral("06"), s.tagValor, 1, 15, 1, s.valor, s.descValor); };
    if (aliq) {
        g.wGrupo(s.grupo, id);
        g.wCampo(tcDe2, s.letra + QStringLiteral("02"), QStringLiteral("vBC"), 1, 15, 1, s.vBC,
                 QStringLiteral("Valor da BC do ICMS"));
        // The type and the width must change together: four decimals need width 7, two decimals
        // width 5.
        g.wCampo(tcDe4 ? nfe::tcDe4 : tcDe2, s.letra + QStringLiteral("03"), s.tagAliquota, 1, tcDe4 ? 7 : 5, 1,
                 s.aliquota, s.descAliquota);
        valor();
        g.wGrupo(u'/' + s.grupo);
    }
    if (qtde) {
        g.wGrupo(s.grupo, id);
        g.wCampo(nfe::tcDe4, s.letra + QStringLiteral("04"), QStringLiteral("qBCProd"), 1, 16, 1, s.qBCProd,
                 QStringLiteral("BC da CIDE"));
        g.wCampo(nfe::tcDe4, s.letra + QStringLiteral("05"), QStringLiteral("vAliqProd"), 1, 15, 1, s.vAliqProd,
                 QString::fromUtf8("Valor da alíquota (em reais)"));
        valor();
        g.wGrupo(u'/' + s.grupo);
    }
}

}  // namespace

// Passes the PIS-ST data with the letter R. The rate and amount tags are the same pPIS and vPIS as
// in the normal PIS; only the enclosing group distinguishes them.
void TNFeW::GerarPISST(int i) {
    const TPISST& p = NFe.Det[i].Imposto.PISST;
    escreverSubstituicao(Gerador,
                         {QStringLiteral("PISST"), QStringLiteral("R"), QStringLiteral("pPIS"),
                          QString::fromUtf8("Alíquota do PIS (em percentual)"), QStringLiteral("vPIS"),
                          QStringLiteral("Valor do PIS"), QString::fromUtf8("Grupo PIS outras operações"),
                          QString::fromUtf8("As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG "
                                            "<qBCProd> e <vAliqProd>"),
                          p.vBc, p.pPis, p.qBCProd, p.vAliqProd, p.vPIS},
                         Usar_tcDe4);
}

// The COFINS-ST counterpart with the letter T, handled by the same function and the same rules.
void TNFeW::GerarCOFINSST(int i) {
    const TCOFINSST& p = NFe.Det[i].Imposto.COFINSST;
    escreverSubstituicao(Gerador,
                         {QStringLiteral("COFINSST"), QStringLiteral("T"), QStringLiteral("pCOFINS"),
                          QString::fromUtf8("Alíquota da COFINS (em percentual)"), QStringLiteral("vCOFINS"),
                          QStringLiteral("Valor do COFINS"),
                          QString::fromUtf8("Grupo de COFINS Substituição Tributária"),
                          QString::fromUtf8("As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as "
                                            "TAG <qBCProd> e <vAliqProd>"),
                          p.vBC, p.pCOFINS, p.qBCProd, p.vAliqProd, p.vCOFINS},
                         Usar_tcDe4);
}

// Writes the service tax group of item i. The first fields are common to all layouts; the service
// code format and the closing fields depend on the version.
void TNFeW::GerarISSQN(int i) {
    const TISSQN& s = NFe.Det[i].Imposto.ISSQN;
    // Any single sign of a service is enough: a positive amount or rate, a municipality code, or a
    // service list code. An item with none of them gets no group.
    if (!(s.vBC > kZero || s.vAliq > kZero || s.vISSQN > kZero || s.cMunFG >= 1 || !s.cListServ.isEmpty()))
        return;
    auto& g = Gerador;
    const int v = versao();
    g.wGrupo(QStringLiteral("ISSQN"), QStringLiteral("U01"));
    g.wCampo(tcDe2, QStringLiteral("U02"), QStringLiteral("vBC"), 1, 15, 1, s.vBC,
             QString::fromUtf8("Valor da Base de Cálculo do ISSQN"));
    wTaxa(QStringLiteral("U03"), QStringLiteral("vAliq"), 1, s.vAliq, QString::fromUtf8("Alíquota"));
    g.wCampo(tcDe2, QStringLiteral("U04"), QStringLiteral("vISSQN"), 1, 15, 1, s.vISSQN,
             QString::fromUtf8("Valor do Imposto sobre Serviço de Qualquer Natureza"));
    g.wCampo(tcInt, QStringLiteral("U05"), QStringLiteral("cMunFG"), 7, 7, 1, s.cMunFG,
             QString::fromUtf8("Código do Município FG"));
    // The code has already been written when it is checked, so an invalid one stays in the XML and
    // the alert reports it.
    if (!ValidarCodigoMunicipio(s.cMunFG))
        g.wAlerta(QStringLiteral("U05"), QStringLiteral("cMunFG"), QString::fromUtf8("Código do Município FG"),
                  QString::fromUtf8("Conteúdo inválido"));
    const QString dLista = QString::fromUtf8("Lista Prestação de Serviços");
    // Holds the service code without its dot, the form in which it is turned into a number for the
    // check below.
    QString numero;
    if (v < 310) {
        g.wCampo(tcStr, QStringLiteral("U06"), QStringLiteral("cListServ"), 3, 4, 1, s.cListServ, dLista);
        numero = s.cListServ;
    } else {
        g.wCampo(tcStr, QStringLiteral("U06"), QStringLiteral("cListServ"), 5, 5, 1, s.cListServ, dLista);
        // Takes characters 0 to 1 and 3 to 4, stepping over the dot: "14.01" becomes "1401".
        // Before 3.10 the code comes without a dot and is used as it is.
        numero = s.cListServ.mid(0, 2) + s.cListServ.mid(3, 2);
    }
    // The check is optional and skips an empty code. toInt gives 0 for text that is not a number,
    // so such a code reaches the validator as 0.
    if (Opcoes.ValidarListaServicos && !s.cListServ.isEmpty() && !ValidarCodigoListaServico(numero.toInt()))
        g.wAlerta(QStringLiteral("U06"), QStringLiteral("cListServ"), dLista, QString::fromUtf8("Conteúdo inválido"));
    // The taxation code exists only in the 2.xx layouts. It shares the ID U07 with vDeducao, but
    // the two version ranges never overlap.
    if (v >= 200 && v < 300)
        g.wCampo(tcStr, QStringLiteral("U07"), QStringLiteral("cSitTrib"), 1, 1, 1, ISSQNcSitTribToStr(s.cSitTrib),
                 QString::fromUtf8("Código de Tributação do ISSQN"));
    // Fields added by layout 3.10. indISS and indIncentivo pass occurrence 1, the others 0.
    if (v >= 310) {
        g.wCampo(tcDe2, QStringLiteral("U07"), QStringLiteral("vDeducao"), 1, 15, 0, s.vDeducao,
                 QString::fromUtf8("Valor da Dedução"));
        g.wCampo(tcDe2, QStringLiteral("U08"), QStringLiteral("vOutro"), 1, 15, 0, s.vOutro,
                 QString::fromUtf8("Valor Outras Deduções"));
        g.wCampo(tcDe2, QStringLiteral("U09"), QStringLiteral("vDescIncond"), 1, 15, 0, s.vDescIncond,
                 QStringLiteral("Valor Desconto Incondicionado"));
        g.wCampo(tcDe2, QStringLiteral("U10"), QStringLiteral("vDescCond"), 1, 15, 0, s.vDescCond,
                 QStringLiteral("Valor Desconto Condicionado"));
        g.wCampo(tcDe2, QStringLiteral("U12"), QStringLiteral("vISSRet"), 1, 15, 0, s.vISSRet,
                 QString::fromUtf8("Valor Retenção ISS"));
        g.wCampo(tcStr, QStringLiteral("U13"), QStringLiteral("indISS"), 1, 1, 1, IndISSToStr(s.indISS),
                 QStringLiteral("Indicador da Exigibilidade do ISS"));
        g.wCampo(tcStr, QStringLiteral("U14"), QStringLiteral("cServico"), 1, 20, 0, s.cServico,
                 QString::fromUtf8("Código do Serviço"));
        g.wCampo(tcInt, QStringLiteral("U15"), QStringLiteral("cMun"), 1, 7, 0, s.cMun,
                 QString::fromUtf8("Código do Município"));
        g.wCampo(tcInt, QStringLiteral("U16"), QStringLiteral("cPais"), 1, 4, 0, s.cPais, QString::fromUtf8("Código do País"));
        g.wCampo(tcStr, QStringLiteral("U17"), QStringLiteral("nProcesso"), 1, 30, 0, s.nProcesso,
                 QString::fromUtf8("Número do Processo"));
        g.wCampo(tcStr, QStringLiteral("U18"), QStringLiteral("indIncentivo"), 1, 1, 1, IndIncentivoToStr(s.indIncentivo),
                 QStringLiteral("Indicador de Incentivo Fiscal"));
    }
    g.wGrupo(QStringLiteral("/ISSQN"));
}

// Writes the destination state's share without checking for empty values, so each call produces a
// group, even with zeros. The decision whether the item needs it belongs to the caller.
void TNFeW::GerarICMSUFDest(int i) {
    const TICMSUFDest& u = NFe.Det[i].Imposto.ICMSUFDest;
    auto& g = Gerador;
    g.wGrupo(QStringLiteral("ICMSUFDest"), QStringLiteral("NA01"));
    g.wCampo(tcDe2, QStringLiteral("NA03"), QStringLiteral("vBCUFDest"), 1, 15, 1, u.vBCUFDest,
             QString::fromUtf8("Valor da BC do ICMS na UF do destinatário"));
    // The separate FCP base came with layout 4.00; it must stay between vBCUFDest and the rates.
    if (versao() >= 400)
        g.wCampo(tcDe2, QStringLiteral("NA04"), QStringLiteral("vBCFCPUFDest"), 1, 15, 1, u.vBCFCPUFDest,
                 QString::fromUtf8("Valor da BC do ICMS na UF do destinatário"));
    wTaxa(QStringLiteral("NA05"), QStringLiteral("pFCPUFDest"), 1, u.pFCPUFDest,
          QString::fromUtf8("Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza"));
    wTaxa(QStringLiteral("NA07"), QStringLiteral("pICMSUFDest"), 1, u.pICMSUFDest,
          QString::fromUtf8("Alíquota interna da UF do destinatário"));
    // The interstate rate keeps two decimals in every layout, so it is written directly and not
    // through wTaxa like the other rates here.
    g.wCampo(tcDe2, QStringLiteral("NA09"), QStringLiteral("pICMSInter"), 1, 5, 1, u.pICMSInter,
             QString::fromUtf8("Alíquota interestadual das UF envolvidas"));
    wTaxa(QStringLiteral("NA11"), QStringLiteral("pICMSInterPart"), 1, u.pICMSInterPart,
          QString::fromUtf8("Percentual provisório de partilha entre os Estados"));
    g.wCampo(tcDe2, QStringLiteral("NA13"), QStringLiteral("vFCPUFDest"), 1, 15, 1, u.vFCPUFDest,
             QString::fromUtf8("Valor do ICMS realtivo ao Fundo de Combate à Pobreza"));
    g.wCampo(tcDe2, QStringLiteral("NA15"), QStringLiteral("vICMSUFDest"), 1, 15, 1, u.vICMSUFDest,
             QString::fromUtf8("Valor do ICMS de partilha para a UF do destinatário"));
    g.wCampo(tcDe2, QStringLiteral("NA17"), QStringLiteral("vICMSUFRemet"), 1, 15, 1, u.vICMSUFRemet,
             QString::fromUtf8("Valor do ICMS de partilha para a UF do remetente"));
    g.wGrupo(QStringLiteral("/ICMSUFDest"));
}

// Writes the returned-goods group, again without a test for empty values. Its data sits on the
// item itself, not under Imposto as for the other taxes.
void TNFeW::GerarImpostoDevol(int i) {
    const auto& d = NFe.Det[i];
    auto& g = Gerador;
    g.wGrupo(QStringLiteral("impostoDevol"), QStringLiteral("U50"));
    g.wCampo(tcDe2, QStringLiteral("U51"), QStringLiteral("pDevol"), 1, 5, 1, d.pDevol,
             QStringLiteral("Percentual da Mercadoria Devolvida"));
    // This inner group reuses the name IPI but is unrelated to the one from GerarIPI: it holds
    // just the returned amount and must be closed before impostoDevol.
    g.wGrupo(QStringLiteral("IPI"), QStringLiteral("U60"));
    g.wCampo(tcDe2, QStringLiteral("U61"), QStringLiteral("vIPIDevol"), 1, 15, 1, d.vIPIDevol,
             QStringLiteral("Valor do IPI Devolvido"));
    g.wGrupo(QStringLiteral("/IPI"));
    g.wGrupo(QStringLiteral("/impostoDevol"));
}

}  // namespace nfe
