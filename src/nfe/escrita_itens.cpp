// The NF-e writer's item lines: det with its product group and the frame of its tax block.
#include "nfe/escrita.h"

#include "core/texto.h"
#include "nfe/chave.h"
#include "nfe/documentos.h"

namespace nfe {

namespace {

// The GTIN message for a value, or an empty text when it passes.
QString mensagemGTIN(const QString& valor) {
    // The cleanup works on a copy: separators go first, then outer spaces, so "789.1" is judged as
    // "7891". The caller's value, and with it the text written to the XML, keeps its original
    // form.
    QString t = valor;
    t.remove(u'.').remove(u'/').remove(u'-');
    t = t.toUpper().trimmed();
    // A value made up of nothing but separators or spaces ends here. A truly empty one is already
    // let through by checarGTIN and does not reach this point.
    if (t.isEmpty())
        return QString::fromUtf8("GTIN não pode ser vazio.");
    // The range test accepts ASCII digits alone, so digitValue() further down gets a plain 0 to 9.
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return QString::fromUtf8("Código GTIN inválido, o código GTIN deve conter somente números.");
    // Besides setting the accepted lengths, this guarantees at least eight digits, which left(size
    // - 1) and back() below rely on.
    if (t.size() != 8 && t.size() != 12 && t.size() != 13 && t.size() != 14)
        return QString::fromUtf8("Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.");
    // The check digit is computed over everything but the last digit and compared with that last
    // one. For 12345670 the body 1234567 gives the weighted sum 60, so the expected digit is 0 and
    // the code passes.
    if (DigitoVerificadorGS1(QStringView(t).left(t.size() - 1)) != t.back().digitValue())
        return QString::fromUtf8("Código GTIN inválido.");
    return {};
}

// Turns the text from mensagemGTIN into a warning under the field's own ID and tag. GerarProd
// calls it right after writing cEAN and cEANTrib, so a bad code is reported but the field has
// already gone out.
void checarGTIN(TGerador& g, const QString& valor, const QString& ID, const QString& TAG, const QString& desc) {
    // An empty code and the literal SEM GTIN are both accepted as having no GTIN. The comparison
    // is exact, so "sem gtin" goes on to the digit check and gets a warning.
    if (valor.isEmpty() || valor == QLatin1String("SEM GTIN"))
        return;
    const QString m = mensagemGTIN(valor);
    if (!m.isEmpty())
        g.wAlerta(ID, TAG, desc, m);
}

}  // namespace

// Writes one det group per item in list order, with prod, imposto, the optional returned-tax group
// and infAdProd in that sequence. The order of the calls is the order of the elements in the XML,
// so it must not be rearranged.
void TNFeW::GerarDet() {
    auto& g = Gerador;
    for (int i = 0; i < NFe.Det.Count(); ++i) {
        const auto& d = NFe.Det[i];
        // The number comes from the item itself and not from the loop index; nothing here checks
        // that the numbers are consecutive or unique.
        const QString n = QString::number(d.Prod.nItem);
        // The attribute travels inside the group name, which is why the closing call further down
        // names just /det.
        g.wGrupo(QStringLiteral("det nItem=\"") + n + u'"', QStringLiteral("H01"));
        // nItem is an attribute and does not pass through wCampo, so it is handed to the recorder
        // here. The recorder is optional and may be null.
        if (g.Registrador)
            g.Registrador->gtCampo(QStringLiteral("nItem"), n);
        GerarProd(i);
        GerarImposto(i);
        // A default Moeda serves as zero: an item with no returned percentage gets no group, and
        // the group sits beside imposto, not inside it.
        if (d.pDevol > Moeda())
            GerarImpostoDevol(i);
        // Sets the level back to the ID of det, since infAdProd belongs directly to det and
        // follows groups that carry IDs of their own.
        g.IDNivel = QStringLiteral("H01");
        g.wCampo(tcStr, QStringLiteral("V01"), QStringLiteral("infAdProd"), 1, 500, 0, d.infAdProd,
                 QString::fromUtf8("Informações adicionais do Produto"));
        g.wGrupo(QStringLiteral("/det"));
    }
    // Checked once after the loop, so the items past the limit are written too: 990 items raise
    // nothing, 991 raise a single warning.
    if (NFe.Det.Count() > 990)
        g.wAlerta(QStringLiteral("H02"), QStringLiteral("nItem"), QStringLiteral("Numero do item"),
                  QString::fromUtf8("Número de ocorrências maior que o máximo permitido - Máximo 990"));
}

// Emits the product fields in layout order, with the helpers for lists and special products called
// at the exact place their groups belong. The version, compared as an integer such as 200 or 400,
// decides which fields exist and how precise they are.
void TNFeW::GerarProd(int i) {
    auto& g = Gerador;
    const TProd& p = NFe.Det[i].Prod;
    const int v = versao();
    g.wGrupo(QStringLiteral("prod"), QStringLiteral("I01"));
    g.wCampo(tcStr, QStringLiteral("I02"), QStringLiteral("cProd"), 1, 60, 1, p.cProd,
             QString::fromUtf8("Código do produto ou serviço"));
    g.wCampo(tcStr, QStringLiteral("I03"), QStringLiteral("cEAN"), 0, 14, 1, p.cEAN,
             QString::fromUtf8("Código de Barra do Item"));
    checarGTIN(g, p.cEAN, QStringLiteral("I03"), QStringLiteral("cEAN"), QString::fromUtf8("Código de Barra do Item"));
    // For model 65 in the homologation environment, the item numbered 1 has its description
    // replaced by the fixed notice. Item 2 onwards keeps its own text, and the note's data is not
    // changed.
    const bool homologacao65 = p.nItem == 1 && NFe.Ide.modelo == 65 && NFe.Ide.tpAmb == taHomologacao;
    g.wCampo(tcStr, QStringLiteral("I04"), QStringLiteral("xProd"), 1, 120, 1,
             homologacao65 ? QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL") : p.xProd,
             QString::fromUtf8("Descrição do Produto ou Serviço"));
    // The sixth argument marks the field as required (1) or optional (0), so NCM becomes required
    // from version 200.
    g.wCampo(tcStr, QStringLiteral("I05"), QStringLiteral("NCM"), 2, 8, v >= 200 ? 1 : 0, p.NCM, QStringLiteral("Código NCM"));
    GerarNVE(i);
    const QString cest = core::somenteNumero(p.CEST);
    const QString dCEST = QString::fromUtf8("Código Identificador da Substitução Tributária");
    if (v >= 400) {
        // indEscala and CNPJFab qualify the CEST, so without one all three are left out. The test
        // uses the filtered text, so a CEST holding nothing but punctuation counts as absent.
        if (!cest.isEmpty()) {
            g.wCampo(tcStr, QStringLiteral("I05c"), QStringLiteral("CEST"), 7, 7, 1, cest, dCEST);
            g.wCampo(tcStr, QStringLiteral("I05d"), QStringLiteral("indEscala"), 1, 1, 0, IndEscalaToStr(p.indEscala),
                     QString::fromUtf8("Indicador de Escala de Produção"));
            g.wCampo(tcStr, QStringLiteral("I05e"), QStringLiteral("CNPJFab"), 14, 14, 0, p.CNPJFab,
                     QString::fromUtf8("CNPJ do Fabricante da Mercadoria"));
        }
        // Stands outside the CEST condition, as the benefit code does not depend on it.
        g.wCampo(tcStr, QStringLiteral("I05f"), QStringLiteral("cBenef"), 8, 10, 0, p.cBenef,
                 QString::fromUtf8("Código de Benefício Fiscal na UF aplicado ao item"));
    } else {
        g.wCampo(tcStr, QStringLiteral("I05w"), QStringLiteral("CEST"), 7, 7, 0, cest, dCEST);
    }
    g.wCampo(tcStr, QStringLiteral("I06"), QStringLiteral("EXTIPI"), 2, 3, 0, p.EXTIPI, QStringLiteral("EX_TIPI"));
    g.wCampo(tcEsp, QStringLiteral("I08"), QStringLiteral("CFOP"), 4, 4, 1, core::somenteNumero(p.CFOP), QStringLiteral("CFOP"));
    g.wCampo(tcStr, QStringLiteral("I09"), QStringLiteral("uCom"), 1, 6, 1, p.uCom, QStringLiteral("Unidade Comercial"));
    g.wCampo(tcDe4, QStringLiteral("I10"), QStringLiteral("qCom"), 0, 15, 1, p.qCom, QStringLiteral("Quantidade Comercial"));
    // The unit price carries ten decimals from version 200 and four before it; vUnTrib below
    // follows the same rule and the two should change together.
    g.wCampo(v >= 200 ? tcDe10 : tcDe4, QStringLiteral("I10a"), QStringLiteral("vUnCom"), 0, 21, 1, p.vUnCom,
             QString::fromUtf8("Valor Unitário de Comercialização"));
    g.wCampo(tcDe2, QStringLiteral("I11"), QStringLiteral("vProd"), 0, 15, 1, p.vProd,
             QString::fromUtf8("Valor Total Bruto dos Produtos ou Serviços"));
    g.wCampo(tcStr, QStringLiteral("I12"), QStringLiteral("cEANTrib"), 0, 14, 1, p.cEANTrib,
             QString::fromUtf8("Código de Barra do Item Tributação"));
    checarGTIN(g, p.cEANTrib, QStringLiteral("I12"), QStringLiteral("cEANTrib"),
               QString::fromUtf8("Código de Barra do Item Tributação"));
    g.wCampo(tcStr, QStringLiteral("I13"), QStringLiteral("uTrib"), 1, 6, 1, p.uTrib, QString::fromUtf8("Unidade Tributável"));
    g.wCampo(tcDe4, QStringLiteral("I14"), QStringLiteral("qTrib"), 0, 15, 1, p.qTrib, QString::fromUtf8("Quantidade Tributável"));
    g.wCampo(v >= 200 ? tcDe10 : tcDe4, QStringLiteral("I14a"), QStringLiteral("vUnTrib"), 0, 21, 1, p.vUnTrib,
             QString::fromUtf8("Valor unitário de Tributação"));
    g.wCampo(tcDe2, QStringLiteral("I15"), QStringLiteral("vFrete"), 0, 15, 0, p.vFrete, QStringLiteral("Valor Total do Frete"));
    g.wCampo(tcDe2, QStringLiteral("I16"), QStringLiteral("vSeg"), 0, 15, 0, p.vSeg, QStringLiteral("Valor Total do Seguro"));
    g.wCampo(tcDe2, QStringLiteral("I17"), QStringLiteral("vDesc"), 0, 15, 0, p.vDesc, QStringLiteral("Valor do desconto"));
    g.wCampo(tcDe2, QStringLiteral("I17a"), QStringLiteral("vOutro"), 0, 15, 0, p.vOutro,
             QString::fromUtf8("Outras Despesas Acessórias"));
    if (v >= 200)
        g.wCampo(tcStr, QStringLiteral("I17b"), QStringLiteral("indTot"), 1, 1, 1, IndicadorTotalToStr(p.IndTot),
                 QStringLiteral("Indicador de soma no total da NFe"));
    GerarDI(i);
    GerarDetExport(i);
    g.wCampo(tcStr, QStringLiteral("I30"), QStringLiteral("xPed"), 1, 15, 0, p.xPed, QStringLiteral("Pedido"));
    g.wCampo(tcStr, QStringLiteral("I31"), QStringLiteral("nItemPed"), 1, 6, 0, core::somenteNumero(p.nItemPed),
             QString::fromUtf8("Item do Pedido de Compra da DI – adição"));
    g.wCampo(tcStr, QStringLiteral("I70"), QStringLiteral("nFCI"), 36, 36, 0, p.nFCI,
             QString::fromUtf8("Número de Controle da FCI"));
    // Batches have a group of their own from version 400; for earlier versions GerarMed writes the
    // batch data inside med.
    if (v >= 400)
        GerarRastro(i);
    GerarVeicProd(i);
    GerarMed(i);
    GerarArma(i);
    GerarComb(i);
    g.wCampo(tcStr, QStringLiteral("L109"), QStringLiteral("nRECOPI"), 20, 20, 0, p.nRECOPI,
             QString::fromUtf8("Número do RECOPI"));
    // A blank number is simply not informed and raises no warning; one that is filled in but fails
    // validation is written and reported.
    if (!p.nRECOPI.trimmed().isEmpty() && !ValidarNumeroRECOPI(p.nRECOPI))
        g.wAlerta(QStringLiteral("L109"), QStringLiteral("nRECOPI"), QString::fromUtf8("Número do RECOPI"),
                  QString::fromUtf8("Conteúdo inválido"));
    g.wGrupo(QStringLiteral("/prod"));
}

// Wraps the tax groups of one item. Each tax has its own method, and the choices made here are
// which of them run and in what order.
void TNFeW::GerarImposto(int i) {
    auto& g = Gerador;
    const TImposto& imp = NFe.Det[i].Imposto;
    const int v = versao();
    g.wGrupo(QStringLiteral("imposto"), QStringLiteral("M01"));
    g.wCampo(tcDe2, QStringLiteral("M02"), QStringLiteral("vTotTrib"), 1, 15, 0, imp.vTotTrib,
             QStringLiteral("Valor Aproximado Total de Tributos"));
    // A service item gets ISSQN in place of ICMS and II. The two paths exclude each other, so an
    // item never carries both ICMS and ISSQN from here.
    if (ItemDeServico(imp, v)) {
        // Services carry IPI from version 300 on, ahead of ISSQN; below that they have none, while
        // goods get the IPI call in every version.
        if (v >= 300)
            GerarIPI(i);
        GerarISSQN(i);
    } else {
        GerarICMS(i);
        GerarIPI(i);
        GerarII(i);
    }
    GerarPIS(i);
    GerarPISST(i);
    GerarCOFINS(i);
    GerarCOFINSST(i);
    // The share percentage acts as the switch: at zero the destination-state group is not
    // requested, whatever its other values hold.
    if (imp.ICMSUFDest.pICMSInterPart > Moeda())
        GerarICMSUFDest(i);
    g.wGrupo(QStringLiteral("/imposto"));
}

}  // namespace nfe
