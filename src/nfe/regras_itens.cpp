// The business rules on item lines, on the totals against the sums of the items, and on the payments.
#include "nfe/codigos.h"
#include "nfe/documentos.h"
#include "nfe/modelo.h"
#include "nfe/regras_comum.h"
#include "nfe/regras_negocio.h"

#include "core/texto.h"

#include <QStringList>

#include <cmath>

namespace nfe {

namespace {

using namespace regras;

// The national fuel code of liquefied petroleum gas.
constexpr int kGLP = 210203001;
// The text a product without a barcode carries in cEAN and cEANTrib. The GTIN helpers compare it
// exactly, so other casing would be taken for a code.
const QString kSemGTIN = QStringLiteral("SEM GTIN");

// The views one line rule needs: the note for its identification and parties, the line's product
// and its taxes. They are references, so an Item must not outlive the note; regrasDoItem builds
// one on the stack for each line.
struct Item {
    const TNFe& n;
    const TProd& P;
    const TImposto& I;
};

// One row of a line-rule table. quebrada returns true when the rule is broken; it is a plain
// function pointer, so the lambdas cannot capture and reach their data through Item. mensagem has
// to end with "[nItem: ", since acrescentarItem adds the number and the closing bracket.
struct RegraItem {
    const char* mensagem;
    bool (*quebrada)(const Item&);
};

void acrescentarItem(QString& E, const char* mensagem, int nItem) {
    E += QString::fromUtf8(mensagem);
    E += QString::number(nItem);
    E += u']';
    E += kQuebraRegras;
}

// N is deduced from the array, so a table needs no end marker and a new row is picked up by
// itself. A broken rule does not stop the walk: one line can give several messages, in table
// order.
template <std::size_t N>
void aplicar(const Item& it, const RegraItem (&regrasItem)[N], QString& E) {
    for (const auto& r : regrasItem)
        if (r.quebrada(it))
            acrescentarItem(E, r.mensagem, it.P.nItem);
}

bool positivo(Moeda v) { return v > Moeda(); }
// Unlike positivo, this also reacts to a negative amount: -1.00 is not positive but is not zero
// either.
bool naoZero(Moeda v) { return !v.ehZero(); }

// The CFOPs an NFC-e may carry, compared whole: a partial code such as "510" is no CFOP of the list.
bool cfopDeNFCe(const QString& cfop) {
    // Built once, on the first call, and shared by the calls that follow.
    static const QStringList kPermitidos = {QStringLiteral("5101"), QStringLiteral("5102"), QStringLiteral("5103"),
                                            QStringLiteral("5104"), QStringLiteral("5115"), QStringLiteral("5405"),
                                            QStringLiteral("5656"), QStringLiteral("5667"), QStringLiteral("5933")};
    // The lookup asks for equality with a whole entry, so anything that does not come out as one
    // of these strings breaks rule 725.
    return kPermitidos.contains(core::somenteNumero(cfop));
}

// The GTIN rules look at a code only when it is filled and is not the "SEM GTIN" of a product without one.
bool gtinInformado(const QString& gtin) { return preenchido(gtin) && gtin != kSemGTIN; }
bool gtinAusente(const QString& gtin) {
    // Trimmed first, so a code made only of blanks counts as absent.
    const QString t = Aparar(gtin);
    return t.isEmpty() || t == kSemGTIN;
}

// The authority's own tolerance: the ICMS may differ from base x rate by one cent, the difference taken in
// floating point and rounded to nine decimals so 18.01 against 18.00 is exactly one cent.
bool icmsDifereDoCalculado(const TICMS& icms) {
    // pICMS is a percentage, hence the division: a base of 100.00 at 18 gives 18.00.
    const double esperado = icms.vBC.toDouble() * icms.pICMS.toDouble() / 100;
    // In binary floating point 18.01 - 18.00 comes out slightly above 0.01 and would be reported;
    // after the rounding it equals 0.01 and passes, while 18.02 is still reported.
    const double diferenca = std::round(std::fabs(icms.vICMS.toDouble() - esperado) * 1e9) / 1e9;
    return diferenca > 0.01;
}

// Applied to the lines of model 65 only. The groups exist in every item as plain members, so "has
// the group" is judged by content: a filled text, a count above zero or an amount.
const RegraItem kItemNFCe[] = {
    {"725-Rejeição: NFC-e com CFOP inválido [nItem: ", [](const Item& i) { return !cfopDeNFCe(i.P.CFOP); }},
    {"774-Rejeição: NFC-e com indicador de item não participante do total [nItem: ",
     [](const Item& i) { return i.P.IndTot == itNaoSomaTotalNFe; }},
    {"736-Rejeição: NFC-e com grupo de Veículos novos [nItem: ",
     [](const Item& i) { return !i.P.veicProd.chassi.isEmpty(); }},
    {"737-Rejeição: NFC-e com grupo de Medicamentos [nItem: ", [](const Item& i) { return i.P.med.Count() > 0; }},
    {"738-Rejeição: NFC-e com grupo de Armamentos [nItem: ", [](const Item& i) { return i.P.arma.Count() > 0; }},
    {"348-Rejeição: NFC-e com grupo RECOPI [nItem: ", [](const Item& i) { return !i.P.nRECOPI.isEmpty(); }},
    {"766-Rejeição: NFC-e com CST 50-Suspensão [nItem: ", [](const Item& i) { return i.I.ICMS.CST == cst50; }},
    {"740-Rejeição: NFC-e com CST 51-Diferimento [nItem: ", [](const Item& i) { return i.I.ICMS.CST == cst51; }},
    {"741-Rejeição: NFC-e com Partilha de ICMS entre UF [nItem: ",
     [](const Item& i) { return i.I.ICMS.CST == cstPart10 || i.I.ICMS.CST == cstPart90; }},
    {"742-Rejeição: NFC-e com grupo do IPI [nItem: ",
     [](const Item& i) {
         // One filled field is enough to count as an IPI group, and a negative amount counts as
         // filled.
         const auto& p = i.I.IPI;
         return !p.cEnq.isEmpty() || naoZero(p.vBC) || naoZero(p.qUnid) || naoZero(p.vUnid) || naoZero(p.pIPI) ||
                naoZero(p.vIPI);
     }},
    {"743-Rejeição: NFC-e com grupo do II [nItem: ",
     [](const Item& i) {
         // A CFOP starting with 3, an entry from abroad, breaks the rule even when the four import
         // amounts are zero.
         const auto& t = i.I.II;
         return positivo(t.vBc) || positivo(t.vDespAdu) || positivo(t.vII) || positivo(t.vIOF) ||
                i.P.CFOP.startsWith(u'3');
     }},
    {"746-Rejeição: NFC-e com grupo do PIS-ST [nItem: ",
     [](const Item& i) {
         // The tax can be stated by base and percentage or by quantity and unit value; either
         // form, or the resulting amount alone, shows that the group is in use.
         const auto& t = i.I.PISST;
         return positivo(t.vBc) || positivo(t.pPis) || positivo(t.qBCProd) || positivo(t.vAliqProd) || positivo(t.vPIS);
     }},
    {"749-Rejeição: NFC-e com grupo da COFINS-ST [nItem: ",
     [](const Item& i) {
         // The same test as for PIS-ST, on the COFINS-ST fields.
         const auto& t = i.I.COFINSST;
         return positivo(t.vBC) || positivo(t.pCOFINS) || positivo(t.qBCProd) || positivo(t.vAliqProd) ||
                positivo(t.vCOFINS);
     }},
};

// Applied to each line whatever the model and the layout version.
const RegraItem kItemTodas[] = {
    {"528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: ",
     [](const Item& i) {
         // Only these four CSTs in a normal note must satisfy base x rate. With another purpose,
         // such as a complementary note, the ICMS need not follow from the base on the line.
         const auto cst = i.I.ICMS.CST;
         return (cst == cst00 || cst == cst10 || cst == cst20 || cst == cst70) && i.n.Ide.finNFe == fnNormal &&
                icmsDifereDoCalculado(i.I.ICMS);
     }},
    {"625-Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM [nItem: ",
     [](const Item& i) { return i.I.ICMS.motDesICMS == mdiSuframa && i.n.Dest.ISUF.isEmpty(); }},
    {"530-Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal [nItem: ",
     [](const Item& i) {
         // A goods line leaves these fields zero or empty and passes; the first one filled makes
         // the issuer's municipal registration mandatory.
         const auto& s = i.I.ISSQN;
         return i.n.Emit.IM.isEmpty() &&
                (positivo(s.vBC) || positivo(s.vAliq) || positivo(s.vISSQN) || s.cMunFG > 0 || !s.cListServ.isEmpty());
     }},
    {"287-Rejeição: Código Município do FG - ISSQN: dígito inválido [nItem: ",
     [](const Item& i) { return i.I.ISSQN.cMunFG > 0 && !ValidarCodigoMunicipio(i.I.ISSQN.cMunFG); }},
};

// Applied from layout 4.00 on. cEAN and cEANTrib are checked as a pair: a code in one with the
// other absent breaks 885 or 886. "SEM GTIN" in both passes the GTIN rules, a blank cEAN breaks
// 889, and a single bad code may break both the validity and the prefix rule.
const RegraItem kItemGTINeFabricante[] = {
    {"611-Rejeição: GTIN (cEAN) inválido [nItem: ",
     [](const Item& i) { return gtinInformado(i.P.cEAN) && !GTINValido(i.P.cEAN); }},
    {"882-Rejeição: GTIN (cEAN) com prefixo inválido [nItem: ",
     [](const Item& i) { return gtinInformado(i.P.cEAN) && !PrefixoGTINValido(i.P.cEAN); }},
    {"885-Rejeição: GTIN informado, mas não informado o GTIN da unidade tributável [nItem: ",
     [](const Item& i) { return gtinInformado(i.P.cEAN) && gtinAusente(i.P.cEANTrib); }},
    {"612-Rejeição: GTIN da unidade tributável (cEANTrib) inválido [nItem: ",
     [](const Item& i) { return gtinInformado(i.P.cEANTrib) && !GTINValido(i.P.cEANTrib); }},
    {"884-Rejeição: GTIN da unidade tributável (cEANTrib) com prefixo inválido [nItem: ",
     [](const Item& i) { return gtinInformado(i.P.cEANTrib) && !PrefixoGTINValido(i.P.cEANTrib); }},
    {"886-Rejeição: GTIN da unidade tributável informado, mas não informado o GTIN [nItem: ",
     [](const Item& i) { return gtinInformado(i.P.cEANTrib) && gtinAusente(i.P.cEAN); }},
    {"889-Rejeição: Obrigatória a informação do GTIN para o produto [nItem: ",
     [](const Item& i) { return branco(i.P.cEAN); }},
    {"879-Rejeição: Informado item Produzido em Escala NÃO Relevante e não informado CNPJ do Fabricante [nItem: ",
     [](const Item& i) { return i.P.indEscala == ieNaoRelevante && i.P.CNPJFab.isEmpty(); }},
    {"489-Rejeição: CNPJFab informado inválido (DV ou zeros) [nItem: ",
     [](const Item& i) { return !i.P.CNPJFab.isEmpty() && !CNPJValido(i.P.CNPJFab); }},
    {"854-Rejeição: Unidade Tributável (tag:uTrib) incompatível com produto informado [nItem: ",
     [](const Item& i) { return i.P.comb.cProdANP == kGLP && i.P.uTrib.toUpper() != u"KG"; }},
};

// Applied from layout 4.00 on, as the last step of regrasDoItem.
const RegraItem kItemCombustivel[] = {
    {"461-Rejeição: Informado campos de percentual de GLP e/ou GLGNn e/ou GLGNi para produto diferente de GLP "
     "[nItem: ",
     [](const Item& i) {
         // The three percentages describe the make-up of liquefied petroleum gas, so a line with
         // another product code must leave them at zero.
         const auto& c = i.P.comb;
         return c.cProdANP != kGLP && (positivo(c.pGLP) || positivo(c.pGNn) || positivo(c.pGNi));
     }},
    {"855-Rejeição: Somatório percentuais de GLP derivado do petróleo, GLGNn e GLGNi diferente de 100 [nItem: ",
     [](const Item& i) {
         const auto& c = i.P.comb;
         // Both sides are exact decimals: 100 * 10000 ten-thousandths is 100.0000. Three shares of
         // 33.3333 add up to 99.9999 and break the rule, as do three shares left at zero.
         return c.cProdANP == kGLP && c.pGLP + c.pGNn + c.pGNi != Moeda::deDecimilesimos(100 * 10000);
     }},
};

// Running sums over the lines that count in the total. A new field needs its line in somar and, to
// be checked, a row in kTotais; without the line in somar it stays zero and differs from any note
// that fills that total.
struct Somas {
    Moeda vTotTrib, vBC, vICMS, vICMSDeson, vBCST, vST, vProd, vFrete, vSeg, vDesc, vII, vIPI, vPIS, vCOFINS, vOutro,
        vServ, vFCP, vFCPST, vFCPSTRet, vIPIDevol;
};

// Facts gathered line by line that matter only once the lines have all been seen. A flag that is
// set stays set.
struct Indicadores {
    // Makes totalCalculado leave out ST, FCP-ST and returned IPI.
    bool faturamentoDireto = false;
    // Switches off the check of the note's total, rule 610.
    bool itemImportado = false;
    // Switches off rule 772. It can be set only from layout 4.00 on, because regrasDoItem returns
    // earlier for older notes.
    bool combustivelOutraUF = false;
};

// The caller passes only lines marked as part of the total, so a line left out of it adds nothing
// to any of the sums.
void somar(const TNFe& n, const TDetCollectionItem& d, Somas& s) {
    const TProd& P = d.Prod;
    const TImposto& I = d.Imposto;
    s.vTotTrib += I.vTotTrib;
    s.vBC += I.ICMS.vBC;
    s.vICMS += I.ICMS.vICMS;
    s.vICMSDeson += I.ICMS.vICMSDeson;
    s.vBCST += I.ICMS.vBCST;
    // The line calls this amount vICMSST, while the note's total is named vST.
    s.vST += I.ICMS.vICMSST;
    s.vFCP += I.ICMS.vFCP;
    s.vFCPST += I.ICMS.vFCPST;
    s.vFCPSTRet += I.ICMS.vFCPSTRet;
    s.vFrete += P.vFrete;
    s.vSeg += P.vSeg;
    s.vDesc += P.vDesc;
    s.vOutro += P.vOutro;
    s.vII += I.II.vII;
    s.vIPI += I.IPI.vIPI;
    // The ICMS totals carry the PIS and COFINS of the lines subject to ICMS only; a service line's go to the
    // ISSQN totals.
    if (!ItemDeServico(I, n.infNFe.VersaoCentesimos())) {
        s.vPIS += I.PIS.vPIS;
        s.vCOFINS += I.COFINS.vCOFINS;
    }
    // Services enter the note's total through their ISSQN base, because vProd below skips them
    // outside adjustment notes. A service with a base of 200.00 thus adds 200.00 once.
    s.vServ += I.ISSQN.vBC;
    s.vIPIDevol += d.vIPIDevol;
    // A service line (NCM "00") enters the products' total only in an adjustment note.
    if (P.NCM != u"00" || n.Ide.finNFe == fnAjuste)
        s.vProd += P.vProd;
}

// Runs the line rules in a fixed order, which is the order of the messages, and records in f what
// RegrasDeItensTotaisEPagamentos needs after the last line.
void regrasDoItem(const TNFe& n, const TDetCollectionItem& d, Indicadores& f, QString& E) {
    const Item it{n, d.Prod, d.Imposto};
    const TProd& P = d.Prod;
    const bool v4 = versao4(n);
    const QString ncm = Aparar(P.NCM);
    // "00" marks a service and is accepted as it stands. Otherwise only the length counts: an
    // empty or seven-character code is reported.
    if (ncm != u"00" && ncm.size() < 8)
        acrescentarItem(E, "777-Rejeição: Obrigatória a informação do NCM completo [nItem: ", P.nItem);
    // The two branches exclude each other: model 65 gets its table of forbidden groups, and a
    // model 55 line of liquefied petroleum gas in layout 4.00 must state a positive vPart.
    if (n.Ide.modelo == 65)
        aplicar(it, kItemNFCe, E);
    else if (n.Ide.modelo == 55 && v4 && P.comb.cProdANP == kGLP && !positivo(P.comb.vPart))
        acrescentarItem(E, "856-Rejeição: Campo valor de partida não preenchido para produto GLP [nItem: ", P.nItem);
    aplicar(it, kItemTodas, E);
    // What follows applies from layout 4.00 on, so a new rule for older layouts has to go above
    // this line.
    if (!v4)
        return;
    aplicar(it, kItemGTINeFabricante, E);
    // Fuel consumed in a state other than the issuer's explains an interstate operation between
    // parties of the same state, which rule 772 would otherwise refuse.
    if (!f.combustivelOutraUF && !P.comb.UFcons.isEmpty() && P.comb.UFcons != n.Emit.EnderEmit.UF)
        f.combustivelOutraUF = true;
    // The lots are judged one by one, so a line with two bad lots gives the same message twice.
    for (int r = 0; r < P.rastro.Count(); ++r) {
        const auto& lote = P.rastro[r];
        if (lote.dFab > n.Ide.dEmi)
            acrescentarItem(E, "877-Rejeição: Data de fabricação maior que a data de processamento [nItem: ", P.nItem);
        // Equal dates pass; only a manufacture date after the expiry date is reported.
        if (lote.dFab > lote.dVal)
            acrescentarItem(E, "870-Rejeição: Data de validade incompatível com data de fabricação [nItem: ", P.nItem);
    }
    // One message for each medicine with an ANVISA code on a line that has no lot at all; a single
    // lot satisfies them all.
    for (int m = 0; m < P.med.Count(); ++m)
        if (!P.med[m].cProdANVISA.isEmpty() && P.rastro.Count() == 0)
            acrescentarItem(
                E, "873-Rejeição: Operação com medicamentos e não informado os campos de rastreabilidade [nItem: ",
                P.nItem);
    aplicar(it, kItemCombustivel, E);
}

// Pairs a sum with the note's total through pointers to members, so a single loop can compare them
// all.
struct RegraTotal {
    const char* mensagem;
    Moeda Somas::*soma;
    Moeda TICMSTot::*total;
    // True for totals compared only in model 55; the loop skips the row for the other models.
    bool soNFe;
};

// The comparison is exact, without a tolerance of a cent, and the rows stand in the order of their
// messages.
const RegraTotal kTotais[] = {
    {"531-Rejeição: Total da BC ICMS difere do somatório dos itens", &Somas::vBC, &TICMSTot::vBC, false},
    {"532-Rejeição: Total do ICMS difere do somatório dos itens", &Somas::vICMS, &TICMSTot::vICMS, false},
    {"795-Rejeição: Total do ICMS desonerado difere do somatório dos itens", &Somas::vICMSDeson, &TICMSTot::vICMSDeson,
     false},
    {"533-Rejeição: Total da BC ICMS-ST difere do somatório dos itens", &Somas::vBCST, &TICMSTot::vBCST, false},
    {"534-Rejeição: Total do ICMS-ST difere do somatório dos itens", &Somas::vST, &TICMSTot::vST, false},
    {"564-Rejeição: Total do Produto / Serviço difere do somatório dos itens", &Somas::vProd, &TICMSTot::vProd, false},
    {"535-Rejeição: Total do Frete difere do somatório dos itens", &Somas::vFrete, &TICMSTot::vFrete, false},
    {"536-Rejeição: Total do Seguro difere do somatório dos itens", &Somas::vSeg, &TICMSTot::vSeg, false},
    {"537-Rejeição: Total do Desconto difere do somatório dos itens", &Somas::vDesc, &TICMSTot::vDesc, false},
    {"601-Rejeição: Total do II difere do somatório dos itens", &Somas::vII, &TICMSTot::vII, false},
    {"538-Rejeição: Total do IPI difere do somatório dos itens", &Somas::vIPI, &TICMSTot::vIPI, false},
    {"602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS", &Somas::vPIS, &TICMSTot::vPIS, false},
    {"603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS", &Somas::vCOFINS,
     &TICMSTot::vCOFINS, false},
    {"604-Rejeição: Total do vOutro difere do somatório dos itens", &Somas::vOutro, &TICMSTot::vOutro, false},
    {"861-Rejeição: Total do FCP difere do somatório dos itens", &Somas::vFCP, &TICMSTot::vFCP, false},
    {"862-Rejeição: Total do FCP ST difere do somatório dos itens", &Somas::vFCPST, &TICMSTot::vFCPST, true},
    {"859-Rejeição: Total do FCP retido anteriormente por Substituição Tributária difere do somatório dos itens",
     &Somas::vFCPSTRet, &TICMSTot::vFCPSTRet, true},
    {"863-Rejeição: Total do IPI devolvido difere do somatório dos itens", &Somas::vIPIDevol, &TICMSTot::vIPIDevol,
     true},
};

// The note total the items add up to; a vehicle sold by direct billing leaves out the ST, FCP-ST and returned IPI.
Moeda totalCalculado(const Somas& s, bool faturamentoDireto) {
    // Products 100.00, freight 10.00 and discount 5.00 give 105.00. With ST of 8.00 the result is
    // 113.00, or still 105.00 under direct billing. ICMS, FCP, PIS and COFINS are not added.
    const Moeda base = s.vProd + s.vFrete + s.vSeg + s.vOutro + s.vII + s.vIPI + s.vServ - (s.vDesc + s.vICMSDeson);
    return faturamentoDireto ? base : base + s.vST + s.vFCPST + s.vIPIDevol;
}

// Sums the payments, then picks the checks by model, layout and purpose. An adjustment note goes
// through without any payment check.
void regrasDePagamento(const TNFe& n, QString& E) {
    Moeda pago;
    bool semPagamento = false;
    for (int i = 0; i < n.pag.Count(); ++i) {
        pago += n.pag[i].vPag;
        // One payment of this kind among several is enough to set the flag.
        semPagamento = semPagamento || n.pag[i].tPag == fpSemPagamento;
    }
    const Moeda vNF = n.Total.ICMSTot.vNF;
    const Moeda troco = n.pag.vTroco;
    // Before layout 4.00 an NFC-e must be paid to the exact cent, and the change is not taken into
    // account.
    if (n.Ide.modelo == 65 && !versao4(n)) {
        if (pago != vNF)
            acrescentar(E, "767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal");
        return;
    }
    if (!versao4(n))
        return;
    const auto fin = n.Ide.finNFe;
    if (fin == fnNormal || fin == fnComplementar) {
        // Only the NFC-e is refused for a "no payment" entry or for paying less than the total;
        // the change rules below hold for both models.
        if (n.Ide.modelo == 65) {
            if (semPagamento)
                acrescentar(E, "899-Rejeição: Informado incorretamente o campo meio de pagamento");
            if (vNF > pago)
                acrescentar(E, "865-Rejeição: Total dos pagamentos menor que o total da nota");
        }
        // Paying above the total is accepted only when the note states the change.
        if (troco.ehZero() && vNF < pago)
            acrescentar(E,
                        "866-Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o "
                        "total da nota");
        // With a total of 95.00 and 100.00 paid, a change of 5.00 passes and 4.00 is reported.
        if (troco > Moeda() && vNF != pago - troco)
            acrescentar(E, "869-Rejeição: Valor do troco incorreto");
    } else if (fin == fnDevolucao) {
        // One message for each payment entry of a return note that is not "no payment".
        for (int i = 0; i < n.pag.Count(); ++i)
            if (n.pag[i].tPag != fpSemPagamento)
                acrescentar(E, "871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento");
    }
}

}  // namespace

// Goes through the lines once for their own rules, sums and flags, then checks the totals and last
// the payments. The result is empty when no rule is broken; otherwise each message ends with a
// line break.
QString RegrasDeItensTotaisEPagamentos(const TNFe& n) {
    QString E;
    Somas s;
    Indicadores f;
    for (int i = 0; i < n.Det.Count(); ++i) {
        const auto& d = n.Det[i];
        // Runs on every line, also on those that are kept out of the sums.
        regrasDoItem(n, d, f, E);
        if (d.Prod.IndTot == itSomaTotalNFe)
            somar(n, d, s);
        // Counted in the sums or not, these lines change how the note's total is checked.
        f.faturamentoDireto = f.faturamentoDireto || d.Prod.veicProd.tpOP == toFaturamentoDireto;
        // The first character of the CFOP decides: one imported line is enough to skip rule 610
        // for the whole note.
        f.itemImportado = f.itemImportado || d.Prod.CFOP.startsWith(u'3');
    }
    // Equal states are accepted in an interstate operation when the recipient has the issuer's own
    // CNPJ or CPF, or when fuel is consumed in another state.
    if (!f.combustivelOutraUF && n.Ide.idDest == doInterestadual && n.Dest.EnderDest.UF == n.Emit.EnderEmit.UF &&
        n.Dest.CNPJCPF != n.Emit.CNPJCPF)
        acrescentar(E, "772-Rejeição: Operação Interestadual e UF de destino igual à UF do emitente");
    const TICMSTot& T = n.Total.ICMSTot;
    // The member pointers pick one field from the sums and its counterpart from the note's totals.
    for (const auto& r : kTotais)
        if ((!r.soNFe || n.Ide.modelo == 55) && s.*r.soma != T.*r.total)
            acrescentar(E, r.mensagem);
    // With products of 100.00 and relieved ICMS of 18.00 this is 82.00; the check below takes
    // 82.00 and also 100.00.
    const Moeda N = totalCalculado(s, f.faturamentoDireto);
    // A total that did not subtract the relieved ICMS is accepted too.
    if (!f.itemImportado && T.vNF != N && T.vNF != N + s.vICMSDeson)
        acrescentar(E, "610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.");
    if (s.vTotTrib != T.vTotTrib)
        acrescentar(E, "685-Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens");
    regrasDePagamento(n, E);
    return E;
}

}  // namespace nfe
