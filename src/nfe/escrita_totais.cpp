// The NF-e writer's groups after the items: totals, transport, billing and payment.
#include "nfe/escrita.h"

#include "core/texto.h"
#include "nfe/codigos.h"
#include "nfe/documentos.h"
#include "nfe/uf.h"

namespace nfe {

namespace {

// Writes the closing groups of an NF-e through the shared Gerador: totals, transport, billing and
// payment. Each method opens a group by its name, writes the fields and closes it with the same
// name after a slash, so the order of the calls is the order of the elements in the XML. versao()
// decides which fields exist and which are required. Bad values raise an alert and the writing
// goes on, so the text comes out whole either way. calcularTotal only serves to check the vNF that
// the note already carries; it never replaces it.
const Moeda kZero;
const QString kConteudoInvalido = QString::fromUtf8("Conteúdo inválido");

// The note's total as the authority recomputes it from the items (its rejection 610): the items that count
// in the total add their goods, ST, freight, insurance, other costs, import tax, IPI, services, FCP-ST and
// returned IPI, less discount and relieved ICMS; direct billing of vehicles leaves out ST, FCP-ST and
// returned IPI. The total may also keep the relieved ICMS in; an import item (CFOP 3xxx) is not checked.
struct TotalCalculado {
    // vICMSDeson is kept beside vNF, from which it is already subtracted, so the caller can add it
    // back and accept the second form of the total.
    Moeda vNF, vICMSDeson;
    // One item with an import CFOP is enough to set this for the whole note.
    bool importacao = false;
};

// Sums each component over the items and combines them only after the loop, because the vehicle
// that turns on direct billing may be the last item. Goods 100.00, IPI 5.00, ST 8.00 and discount
// 3.00 give 102.00 + 8.00 = 110.00, or 102.00 under direct billing.
TotalCalculado calcularTotal(const TNFe& nfe) {
    // The sums have no explicit start value: they rely on a default Moeda being zero, as kZero
    // does.
    Moeda prod, st, frete, seg, outro, ii, ipi, serv, fcpst, ipiDevol, desc, deson;
    bool faturamentoDireto = false;
    TotalCalculado r;
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const auto& d = nfe.Det[i];
        const auto& p = d.Prod;
        const auto& imp = d.Imposto;
        // Both flags are read before the IndTot test, so an item left out of the total still
        // counts for them. Once true they stay true for the rest of the loop.
        faturamentoDireto = faturamentoDireto || p.veicProd.tpOP == toFaturamentoDireto;
        r.importacao = r.importacao || core::somenteNumero(p.CFOP).startsWith(u'3');
        // A skipped item adds nothing at all: its freight, taxes and discount stay out along with
        // its goods.
        if (p.IndTot != itSomaTotalNFe)
            continue;
        // Goods under NCM "00" are left out unless the note is an adjustment, but the item's other
        // amounts still count. With vProd 200.00 and an ISSQN base of 200.00, the service enters
        // once through serv; adding prod as well would make it 400.00.
        if (p.NCM != QLatin1String("00") || nfe.Ide.finNFe == fnAjuste)
            prod += p.vProd;
        st += imp.ICMS.vICMSST;
        fcpst += imp.ICMS.vFCPST;
        deson += imp.ICMS.vICMSDeson;
        frete += p.vFrete;
        seg += p.vSeg;
        desc += p.vDesc;
        outro += p.vOutro;
        ii += imp.II.vII;
        ipi += imp.IPI.vIPI;
        serv += imp.ISSQN.vBC;
        ipiDevol += d.vIPIDevol;
    }
    // Relieved ICMS is deducted like a discount here. The form that keeps it in is rebuilt by the
    // caller from vICMSDeson.
    r.vNF = prod + frete + seg + outro + ii + ipi + serv - (desc + deson);
    if (!faturamentoDireto)
        r.vNF += st + fcpst + ipiDevol;
    r.vICMSDeson = deson;
    return r;
}

}  // namespace

// ICMSTot is written for every note, while ISSQNtot and retTrib appear only when one of the
// amounts tested for them is above zero. The values come from NFe.Total as they were filled in,
// not from the sum over the items.
void TNFeW::GerarTotal() {
    auto& g = Gerador;
    const int v = versao();
    const auto& t = NFe.Total.ICMSTot;
    // Shortens the many two-decimal fields. occ is 1 for a required field and 0 for an optional
    // one. The descriptions carry accents, so they must be decoded as UTF-8, while ids and tags
    // are plain ASCII.
    auto de2 = [&](const char* id, const char* tag, int occ, const Moeda& m, const char* d) {
        g.wCampo(tcDe2, QString::fromLatin1(id), QString::fromLatin1(tag), 1, 15, occ, m, QString::fromUtf8(d));
    };
    g.wGrupo(QStringLiteral("total"), QStringLiteral("W01"));
    g.wGrupo(QStringLiteral("ICMSTot"), QStringLiteral("W02"));
    de2("W03", "vBC", 1, t.vBC, "Valor da BC do ICMS");
    de2("W04", "vICMS", 1, t.vICMS, "Valor do ICMS");
    // The version is compared as a whole number: 310 stands for layout 3.10 and 400 for 4.00.
    if (v >= 310) {
        de2("W04a", "vICMSDeson", 1, t.vICMSDeson, "Valor do ICMS Desoneração");
        de2("W04c", "vFCPUFDest", 0, t.vFCPUFDest, "Valor do ICMS");
        de2("W04e", "vICMSUFDest", 0, t.vICMSUFDest, "Valor do ICMS");
        de2("W04g", "vICMSUFRemet", 0, t.vICMSUFRemet, "Valor do ICMS");
    }
    // The version tests are split up instead of gathered in one block, because each new field has
    // its fixed place among the old ones: vFCP goes after the 3.10 fields and before vBCST.
    if (v >= 400)
        de2("W04h", "vFCP", 1, t.vFCP, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
    de2("W05", "vBCST", 1, t.vBCST, "Valor da BC do ICMS ST");
    de2("W06", "vST", 1, t.vST, "Valor TOTAL Icms substituição Tributária");
    if (v >= 400) {
        de2("W06a", "vFCPST", 1, t.vFCPST, "Valor do FCP retido por Substituição Tributária");
        de2("W06b", "vFCPSTRet", 1, t.vFCPSTRet, "Valor do FCP retido por Substituição Tributária");
    }
    de2("W07", "vProd", 1, t.vProd, "Valor Total Bruto dos Produtos ou Serviços");
    de2("W08", "vFrete", 1, t.vFrete, "Valor Total do Frete");
    de2("W09", "vSeg", 1, t.vSeg, "Valor Total do Seguro");
    de2("W10", "vDesc", 1, t.vDesc, "Valor do desconto");
    de2("W11", "vII", 1, t.vII, "Valor do Imposto de Importação");
    de2("W12", "vIPI", 1, t.vIPI, "Valor do Imposto sobre Produtos Industrializados");
    // vIPIDevol has to stand between vIPI and vPIS, hence one more test of its own.
    if (v >= 400)
        de2("W12a", "vIPIDevol", 1, t.vIPIDevol, "Valor do IPI Devolvido");
    de2("W13", "vPIS", 1, t.vPIS, "Valor do PIS");
    de2("W14", "vCOFINS", 1, t.vCOFINS, "Valor do COFINS");
    de2("W15", "vOutro", 1, t.vOutro, "Outras Despesas Acessórias");
    de2("W16", "vNF", 1, t.vNF, "Valor Total do DF-e");
    // The check sits right after vNF is written and only adds an alert. Notes with an import item
    // skip it.
    if (const TotalCalculado c = calcularTotal(NFe); !c.importacao) {
        const QString escrito = t.vNF.texto(2);
        // Both sides are compared as text with two decimals, as they appear in the XML, so
        // fractions of a cent raise no alert. With a calculated 90.00 and 10.00 of relieved ICMS,
        // a vNF of 90.00 or 100.00 passes and 95.00 is reported.
        if (escrito != c.vNF.texto(2) && escrito != (c.vNF + c.vICMSDeson).texto(2))
            g.wAlerta(QStringLiteral("W16"), QStringLiteral("vNF"), QStringLiteral("Valor Total do DF-e"),
                      QString::fromUtf8("Total da NF difere do somatório dos valores que o compõem [calculado: %1]")
                          .arg(c.vNF.texto(2)));
    }
    de2("W16a", "vTotTrib", 0, t.vTotTrib, "Valor Aproximado Total de Tributos");
    g.wGrupo(QStringLiteral("/ICMSTot"));

    const auto& s = NFe.Total.ISSQNtot;
    // These five amounts alone decide whether the group exists. The later fields, such as vDeducao
    // or vISSRet, are written only inside a group that one of the five has opened.
    if (s.vServ > kZero || s.vBC > kZero || s.vISS > kZero || s.vPIS > kZero || s.vCOFINS > kZero) {
        g.wGrupo(QStringLiteral("ISSQNtot"), QStringLiteral("W17"));
        de2("W18", "vServ", 0, s.vServ,
            "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço");
        de2("W19", "vBC", 0, s.vBC, "Valor da BC do ICMS");
        de2("W20", "vISS", 0, s.vISS, "Valor do Imposto sobre Serviço");
        de2("W21", "vPIS", 0, s.vPIS, "Valor do PIS");
        de2("W22", "vCOFINS", 0, s.vCOFINS, "Valor do COFINS");
        if (v >= 310) {
            // From 3.10 on, the date of the service is required as soon as the group is there,
            // unlike the amounts around it, which are optional.
            g.wCampo(tcDat, QStringLiteral("W22a"), QStringLiteral("dCompet"), 10, 10, 1, s.dCompet,
                     QString::fromUtf8("Data da Prestação do Serviço"));
            de2("W22b", "vDeducao", 0, s.vDeducao, "Valor da Dedução");
            de2("W22c", "vOutro", 0, s.vOutro, "Valor Outras Deduções");
            de2("W22d", "vDescIncond", 0, s.vDescIncond, "Valor Desconto Incondicionado");
            de2("W22e", "vDescCond", 0, s.vDescCond, "Valor Desconto Condicionado");
            de2("W22f", "vISSRet", 0, s.vISSRet, "Valor Retenção ISS");
            // RTISSNenhum stands for no special regime, so the tag is left out and the value is
            // not converted.
            if (s.cRegTrib != RTISSNenhum)
                g.wCampo(tcStr, QStringLiteral("W22g"), QStringLiteral("cRegTrib"), 1, 1, 0,
                         RegTribISSQNToStr(s.cRegTrib), QString::fromUtf8("Código do Regime Especial de Tributação"));
        }
        g.wGrupo(QStringLiteral("/ISSQNtot"));
    }

    const auto& r = NFe.Total.retTrib;
    // One amount above zero opens the group, and all its fields are then offered as optional. If
    // all seven are zero, not even an empty retTrib is written.
    if (r.vRetPIS > kZero || r.vRetCOFINS > kZero || r.vRetCSLL > kZero || r.vBCIRRF > kZero || r.vIRRF > kZero ||
        r.vBCRetPrev > kZero || r.vRetPrev > kZero) {
        g.wGrupo(QStringLiteral("retTrib"), QStringLiteral("W23"));
        de2("W24", "vRetPIS", 0, r.vRetPIS, "Valor Retido do PIS");
        de2("W25", "vRetCOFINS", 0, r.vRetCOFINS, "Valor Retido do COFINS");
        de2("W26", "vRetCSLL", 0, r.vRetCSLL, "Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO");
        de2("W27", "vBCIRRF", 0, r.vBCIRRF, "Base de Cálculo do IRRF");
        de2("W28", "vIRRF", 0, r.vIRRF, "Valor do Imposto de Renda Retido na Fonte");
        de2("W29", "vBCRetPrev", 0, r.vBCRetPrev, "Base de Cálculo da Retenção da Previdência Social");
        de2("W30", "vRetPrev", 0, r.vRetPrev, "Valor da Retenção da Previdência Social");
        g.wGrupo(QStringLiteral("/retTrib"));
    }
    g.wGrupo(QStringLiteral("/total"));
}

// Only modFrete is written for every note. Carrier, retained ICMS and vehicle get a group when
// they hold some data, and the lists that follow give one group for each entry.
void TNFeW::GerarTransp() {
    auto& g = Gerador;
    const auto& t = NFe.Transp;
    g.wGrupo(QStringLiteral("transp"), QStringLiteral("X01"));
    g.wCampo(tcStr, QStringLiteral("X02"), QStringLiteral("modFrete"), 1, 1, 1, ModalidadeFreteToStr(t.modFrete),
             QStringLiteral("Modalidade do Frete"));

    const auto& tr = t.Transporta;
    // Each field is trimmed before joining, so fields holding only blanks count as empty. A UF
    // alone is enough to open the group; a name of two spaces is not.
    if (!(tr.CNPJCPF.trimmed() + tr.xNome.trimmed() + tr.IE.trimmed() + tr.xEnder.trimmed() + tr.xMun.trimmed() +
          tr.UF.trimmed())
             .isEmpty()) {
        g.wGrupo(QStringLiteral("transporta"), QStringLiteral("X03"));
        // The call takes the ids of both tags because the carrier may be a company or a person. A
        // blank document is not passed on.
        if (!tr.CNPJCPF.trimmed().isEmpty())
            g.wCampoCNPJCPF(QStringLiteral("X04"), QStringLiteral("X05"), tr.CNPJCPF);
        g.wCampo(tcStr, QStringLiteral("X06"), QStringLiteral("xNome"), 1, 60, 0, tr.xNome,
                 QString::fromUtf8("Razão Social ou Nome"));
        const QString dIE = QString::fromUtf8("Inscrição Estadual");
        // The word ISENTO is written as it stands, since keeping only the digits would leave
        // nothing of it. It also skips the check digit test, which has no number to work on.
        if (tr.IE.trimmed() == QLatin1String("ISENTO")) {
            g.wCampo(tcStr, QStringLiteral("X07"), QStringLiteral("IE"), 2, 14, 0, tr.IE, dIE);
        } else {
            g.wCampo(tcStr, QStringLiteral("X07"), QStringLiteral("IE"), 2, 14, 0, core::somenteNumero(tr.IE), dIE);
            // Checked only when the option is on and there is something to check. The UF goes
            // along because each state has its own rule for this number.
            if (Opcoes.ValidarInscricoes && !tr.IE.isEmpty() && !IEValida(tr.IE, tr.UF))
                g.wAlerta(QStringLiteral("X07"), QStringLiteral("IE"), dIE, kConteudoInvalido);
        }
        g.wCampo(tcStr, QStringLiteral("X08"), QStringLiteral("xEnder"), 1, 60, 0, tr.xEnder,
                 QString::fromUtf8("Endereço Completo"));
        g.wCampo(tcStr, QStringLiteral("X09"), QStringLiteral("xMun"), 1, 60, 0, tr.xMun,
                 QString::fromUtf8("Nome do Município"));
        // The guard keeps a carrier without a state away from UFValida; the state is optional in
        // this group.
        if (!tr.UF.trimmed().isEmpty()) {
            g.wCampo(tcStr, QStringLiteral("X10"), QStringLiteral("UF"), 1, 2, 0, tr.UF, QStringLiteral("Sigla da UF"));
            if (!UFValida(tr.UF))
                g.wAlerta(QStringLiteral("X10"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
        }
        g.wGrupo(QStringLiteral("/transporta"));
    }

    const auto& rt = t.retTransp;
    // Any amount, a CFOP or a municipality opens the group. From then on all six fields are
    // required, even those that were left at zero or blank.
    if (rt.vServ > kZero || rt.vBCRet > kZero || rt.pICMSRet > kZero || rt.vICMSRet > kZero ||
        !rt.CFOP.trimmed().isEmpty() || rt.cMunFG > 0) {
        g.wGrupo(QStringLiteral("retTransp"), QStringLiteral("X11"));
        g.wCampo(tcDe2, QStringLiteral("X12"), QStringLiteral("vServ"), 1, 15, 1, rt.vServ,
                 QString::fromUtf8(
                     "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço"));
        g.wCampo(tcDe2, QStringLiteral("X13"), QStringLiteral("vBCRet"), 1, 15, 1, rt.vBCRet,
                 QString::fromUtf8("BC da Retenção do ICMS"));
        g.wCampo(tcDe2, QStringLiteral("X14"), QStringLiteral("pICMSRet"), 1, 5, 1, rt.pICMSRet,
                 QString::fromUtf8("Alíquota da Retenção"));
        g.wCampo(tcDe2, QStringLiteral("X15"), QStringLiteral("vICMSRet"), 1, 15, 1, rt.vICMSRet,
                 QStringLiteral("Valor do ICMS Retido"));
        g.wCampo(tcEsp, QStringLiteral("X16"), QStringLiteral("CFOP"), 4, 4, 1, core::somenteNumero(rt.CFOP), QStringLiteral("CFOP"));
        g.wCampo(tcStr, QStringLiteral("X17"), QStringLiteral("cMunFG"), 7, 7, 1, QString::number(rt.cMunFG),
                 QString::fromUtf8("Código do Município FG"));
        // The alert follows the field, so the invalid code is still in the XML for whoever reads
        // the message.
        if (!ValidarCodigoMunicipio(rt.cMunFG))
            g.wAlerta(QStringLiteral("X17"), QStringLiteral("cMunFG"), QString::fromUtf8("Código do Município FG"),
                      kConteudoInvalido);
        g.wGrupo(QStringLiteral("/retTransp"));
    }

    // The towing vehicle and the trailers have the same fields but different ids, so the ids come
    // in as parameters. The closing tag is built from the group name: "reboque" gives "/reboque".
    auto veiculo = [&](const QString& grupo, const QString& idG, const QString& idP, const QString& idU,
                       const QString& idR, const QString& placa, const QString& uf, const QString& rntc) {
        g.wGrupo(grupo, idG);
        g.wCampo(tcStr, idP, QStringLiteral("placa"), 6, 7, 1, placa, QString::fromUtf8("Placa do Veículo"));
        g.wCampo(tcStr, idU, QStringLiteral("UF"), 2, 2, 1, uf, QStringLiteral("Sigla da UF"));
        // Here the state is tested without a guard, because the field is required for vehicles.
        if (!UFValida(uf))
            g.wAlerta(idU, QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
        g.wCampo(tcStr, idR, QStringLiteral("RNTC"), 1, 20, 0, rntc,
                 QStringLiteral("Registro Nacional de Transportador de Carga (ANTT)"));
        g.wGrupo(u'/' + grupo);
    };
    const auto& vt = t.veicTransp;
    if (!(vt.placa.trimmed() + vt.UF.trimmed() + vt.RNTC.trimmed()).isEmpty())
        veiculo(QStringLiteral("veicTransp"), QStringLiteral("X18"), QStringLiteral("X19"), QStringLiteral("X20"),
                QStringLiteral("X21"), vt.placa, vt.UF, vt.RNTC);
    // Counted once, before the loop, and nothing is cut off: six trailers give one alert and six
    // groups.
    if (t.Reboque.Count() > 5)
        g.wAlerta(QStringLiteral("X22"), QStringLiteral("reboque"), QStringLiteral("Reboque"),
                  QString::fromUtf8("Número de ocorrências maior que o máximo permitido - Máximo 5"));
    for (int i = 0; i < t.Reboque.Count(); ++i)
        veiculo(QStringLiteral("reboque"), QStringLiteral("X22"), QStringLiteral("X23"), QStringLiteral("X24"),
                QStringLiteral("X25"), t.Reboque[i].placa, t.Reboque[i].UF, t.Reboque[i].RNTC);

    g.wCampo(tcStr, QStringLiteral("X25a"), QStringLiteral("vagao"), 1, 20, 0, t.vagao,
             QString::fromUtf8("Identificação do vagão"));
    g.wCampo(tcStr, QStringLiteral("X25b"), QStringLiteral("balsa"), 1, 20, 0, t.balsa,
             QString::fromUtf8("Identificação da balsa"));

    // Each entry yields a vol group even if its texts are blank. Only the quantity is required.
    for (int i = 0; i < t.Vol.Count(); ++i) {
        const auto& vol = t.Vol[i];
        g.wGrupo(QStringLiteral("vol"), QStringLiteral("X26"));
        g.wCampo(tcInt, QStringLiteral("X27"), QStringLiteral("qVol"), 1, 15, 1, vol.qVol,
                 QStringLiteral("Quantidade de volumes transportados"));
        g.wCampo(tcStr, QStringLiteral("X28"), QStringLiteral("esp"), 1, 60, 0, vol.esp,
                 QString::fromUtf8("Espécie dos volumes transportados"));
        g.wCampo(tcStr, QStringLiteral("X29"), QStringLiteral("marca"), 1, 60, 0, vol.marca,
                 QStringLiteral("Marca dos volumes transportados"));
        g.wCampo(tcStr, QStringLiteral("X30"), QStringLiteral("nVol"), 1, 60, 0, vol.nVol,
                 QString::fromUtf8("Numeração dos volumes transportados"));
        // The weights go out with three decimals, unlike the money fields with two.
        g.wCampo(tcDe3, QStringLiteral("X31"), QStringLiteral("pesoL"), 1, 15, 0, vol.pesoL,
                 QString::fromUtf8("Peso Líquido (em kg)"));
        g.wCampo(tcDe3, QStringLiteral("X32"), QStringLiteral("pesoB"), 1, 15, 0, vol.pesoB,
                 QStringLiteral("Peso Bruto (em kg)"));
        // Each seal gets a lacres group of its own; the numbers are not gathered in a single one.
        for (int j = 0; j < vol.Lacres.Count(); ++j) {
            g.wGrupo(QStringLiteral("lacres"), QStringLiteral("X33"));
            g.wCampo(tcStr, QStringLiteral("X34"), QStringLiteral("nLacre"), 1, 60, 1, vol.Lacres[j].nLacre,
                     QString::fromUtf8("Número dos Lacres"));
            g.wGrupo(QStringLiteral("/lacres"));
        }
        g.wGrupo(QStringLiteral("/vol"));
    }
    g.wGrupo(QStringLiteral("/transp"));
}

// Invoice and installments are independent: with three installments and no invoice data, cobr
// holds three dup groups and no fat.
void TNFeW::GerarCobr() {
    const auto& c = NFe.Cobr;
    const auto& f = c.Fat;
    const bool fat = !f.nFat.trimmed().isEmpty() || f.vOrig > kZero || f.vDesc > kZero || f.vLiq > kZero;
    // Leaves before the group is opened, so a note without billing data gets no empty cobr.
    if (!fat && c.Dup.Count() == 0)
        return;
    auto& g = Gerador;
    const bool v400 = versao() >= 400;
    g.wGrupo(QStringLiteral("cobr"), QStringLiteral("Y01"));
    if (fat) {
        // The invoice fields are required only if the option is on and the layout is 4.00 or
        // later; with either missing, occ is 0.
        const int occ = Opcoes.CamposFatObrigatorios && v400 ? 1 : 0;
        g.wGrupo(QStringLiteral("fat"), QStringLiteral("Y02"));
        g.wCampo(tcStr, QStringLiteral("Y03"), QStringLiteral("nFat"), 1, 60, occ, f.nFat,
                 QString::fromUtf8("Número da fatura"));
        g.wCampo(tcDe2, QStringLiteral("Y04"), QStringLiteral("vOrig"), 1, 15, occ, f.vOrig,
                 QStringLiteral("Valor Original da Fatura"));
        g.wCampo(tcDe2, QStringLiteral("Y05"), QStringLiteral("vDesc"), 1, 15, occ, f.vDesc,
                 QStringLiteral("Valor do desconto"));
        g.wCampo(tcDe2, QStringLiteral("Y06"), QStringLiteral("vLiq"), 1, 15, occ, f.vLiq,
                 QString::fromUtf8("Valor Líquido da Fatura"));
        g.wGrupo(QStringLiteral("/fat"));
    }
    for (int i = 0; i < c.Dup.Count(); ++i) {
        const auto& d = c.Dup[i];
        g.wGrupo(QStringLiteral("dup"), QStringLiteral("Y07"));
        // Number and due date become required with 4.00, while the amount below is required in
        // every version.
        g.wCampo(tcStr, QStringLiteral("Y08"), QStringLiteral("nDup"), 1, 60, v400 ? 1 : 0, d.nDup,
                 QString::fromUtf8("Número da duplicata"));
        g.wCampo(tcDat, QStringLiteral("Y09"), QStringLiteral("dVenc"), 10, 10, v400 ? 1 : 0, d.dVenc,
                 QStringLiteral("Data de vencimento"));
        g.wCampo(tcDe2, QStringLiteral("Y10"), QStringLiteral("vDup"), 1, 15, 1, d.vDup, QStringLiteral("Valor da duplicata"));
        g.wGrupo(QStringLiteral("/dup"));
    }
    // The limit is tested on the whole list after writing, so installment 121 and beyond are in
    // the XML as well.
    if (c.Dup.Count() > 120)
        g.wAlerta(QStringLiteral("Y07"), QStringLiteral("dup"), QStringLiteral("Numero do item"),
                  QString::fromUtf8("Número de ocorrências maior que o máximo permitido - Máximo 120"));
    g.wGrupo(QStringLiteral("/cobr"));
}

// Layout 4.00 has one pag with a detPag for each payment; earlier ones repeat pag itself. Two
// payments give one pag with two detPag, or two pag groups. With no payments, 4.00 still writes
// pag and the older form writes nothing.
void TNFeW::GerarPag() {
    auto& g = Gerador;
    const auto& pag = NFe.pag;
    const bool v400 = versao() >= 400;
    // Writes only the fields of one payment. The caller opens and closes the group around them,
    // because its name depends on the layout.
    auto item = [&](const TpagCollectionItem& p) {
        if (v400)
            g.wCampo(tcStr, QStringLiteral("YA01b"), QStringLiteral("indPag"), 1, 1, 0, IndicadorPagamentoToStr(p.indPag),
                     QStringLiteral("Indicador da forma de pagamento"));
        g.wCampo(tcStr, QStringLiteral("YA02"), QStringLiteral("tPag"), 2, 2, 1, FormaPagamentoToStr(p.tPag),
                 QStringLiteral("Forma de Pagamento"));
        g.wCampo(tcDe2, QStringLiteral("YA03"), QStringLiteral("vPag"), 1, 15, 1, p.vPag, QStringLiteral("Valor do Pagamento"));
        // Card data belongs to credit and debit payments only, and needs a CNPJ or a stated
        // integration type to be worth a group.
        if ((p.tPag == fpCartaoCredito || p.tPag == fpCartaoDebito) &&
            (!p.CNPJ.isEmpty() || p.tpIntegra != tiNaoInformado)) {
            g.wGrupo(QStringLiteral("card"), QStringLiteral("YA04"));
            g.wCampo(tcStr, QStringLiteral("YA04a"), QStringLiteral("tpIntegra"), 1, 1, 1, TpIntegraToStr(p.tpIntegra),
                     QString::fromUtf8("Tipo de Integração para pagamento"));
            // Brand and authorization depend on the CNPJ. A payment that has only the integration
            // type gets a card group with tpIntegra alone.
            if (!p.CNPJ.isEmpty()) {
                g.wCampo(tcStr, QStringLiteral("YA05"), QStringLiteral("CNPJ"), 14, 14, 0, p.CNPJ, QStringLiteral("CNPJ(MF)"));
                g.wCampo(tcStr, QStringLiteral("YA06"), QStringLiteral("tBand"), 2, 2, 0, BandeiraCartaoToStr(p.tBand),
                         QString::fromUtf8("Bandeira da Operadora de Cartão"));
                g.wCampo(tcStr, QStringLiteral("YA07"), QStringLiteral("cAut"), 1, 20, 0, p.cAut,
                         QString::fromUtf8("Número da Autorização"));
            }
            g.wGrupo(QStringLiteral("/card"));
        }
    };
    if (v400) {
        g.wGrupo(QStringLiteral("pag"), QStringLiteral("YA01"));
        for (int i = 0; i < pag.Count(); ++i) {
            g.wGrupo(QStringLiteral("detPag"), QStringLiteral("YA01a"));
            item(pag[i]);
            g.wGrupo(QStringLiteral("/detPag"));
        }
        // The change is given once for the whole note, so it stands after the last detPag and
        // outside the shared lambda.
        g.wCampo(tcDe2, QStringLiteral("YA09"), QStringLiteral("vTroco"), 1, 15, 0, pag.vTroco,
                 QStringLiteral("Valor do Pagamento"));
        g.wGrupo(QStringLiteral("/pag"));
    } else {
        for (int i = 0; i < pag.Count(); ++i) {
            g.wGrupo(QStringLiteral("pag"), QStringLiteral("YA01"));
            item(pag[i]);
            g.wGrupo(QStringLiteral("/pag"));
        }
    }
    // One alert serves both layouts, since the limit counts the payments and not the groups that
    // hold them.
    if (pag.Count() > 100)
        g.wAlerta(QStringLiteral("YA01"), QStringLiteral("pag"), {},
                  QString::fromUtf8("Número de ocorrências maior que o máximo permitido - Máximo 100"));
}

}  // namespace nfe
