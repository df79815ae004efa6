// The NF-e writer's product details: NVE, import declarations, export details, traceability, vehicles,
// medicines, weapons and fuels.
#include "nfe/escrita.h"

#include "core/texto.h"
#include "nfe/chave.h"
#include "nfe/uf.h"

namespace nfe {

namespace {

const QString kConteudoInvalido = QString::fromUtf8("Conteúdo inválido");
// Default-constructed Moeda, used as the zero that the fuel amounts are compared with to tell
// whether they were filled in.
const Moeda kZero;

// Warns when a list is longer than the layout allows. The limit itself is accepted: with a maximum
// of 8, eight entries pass and nine warn. The callers run it after their loops, so nothing is cut
// off and a long list yields one warning.
void alertaContagem(TGerador& g, int quantidade, int maximo, const QString& ID, const QString& TAG) {
    if (quantidade > maximo)
        g.wAlerta(ID, TAG, QStringLiteral("Numero do item"),
                  QString::fromUtf8("Número de ocorrências maior que o máximo permitido - Máximo ") +
                      QString::number(maximo));
}

}  // namespace

// Writes one NVE element per entry, with no group around them, so an empty list leaves no trace in
// the XML. An entry that fails validation is still written and gets its own warning.
void TNFeW::GerarNVE(int i) {
    auto& g = Gerador;
    const auto& lista = NFe.Det[i].Prod.NVE;
    const QString d = QString::fromUtf8("Nomenclatura de Valor Aduaneiro e Estatística");
    for (int k = 0; k < lista.Count(); ++k) {
        g.wCampo(tcStr, QStringLiteral("I05a"), QStringLiteral("NVE"), 6, 6, 0, lista[k].NVE, d);
        if (!ValidarNVE(lista[k].NVE))
            g.wAlerta(QStringLiteral("I05a"), QStringLiteral("NVE"), d, kConteudoInvalido);
    }
    alertaContagem(g, lista.Count(), 8, QStringLiteral("I05a"), QStringLiteral("NVE"));
}

// Writes the import declarations of an item, each with its additions nested inside. Both levels
// are loops over lists, so a declaration's fields, then its adi groups, then /DI must keep this
// nesting for the groups to close correctly.
void TNFeW::GerarDI(int i) {
    auto& g = Gerador;
    const auto& lista = NFe.Det[i].Prod.DI;
    const int v = versao();
    for (int k = 0; k < lista.Count(); ++k) {
        const auto& di = lista[k];
        g.wGrupo(QStringLiteral("DI"), QStringLiteral("I18"));
        const QString dNum = QString::fromUtf8("Numero do Documento de Importação DI/DSI/DA");
        g.wCampo(tcStr, QStringLiteral("I19"), QStringLiteral("nDI"), 1, 12, 1, di.nDi, dNum);
        // Two validators cover two accepted forms of the number; the warning comes when both
        // reject it, so passing either one is enough.
        if (!ValidarNumeroDI(di.nDi) && !ValidarNumeroDIDigito(di.nDi))
            g.wAlerta(QStringLiteral("I19"), QStringLiteral("nDI"), dNum, kConteudoInvalido);
        g.wCampo(tcDat, QStringLiteral("I20"), QStringLiteral("dDI"), 10, 10, 1, di.dDi,
                 QStringLiteral("Data de registro da DI/DSI/DA"));
        g.wCampo(tcStr, QStringLiteral("I21"), QStringLiteral("xLocDesemb"), 1, 60, 1, di.xLocDesemb,
                 QString::fromUtf8("Local de Desembaraço"));
        const QString dUF = QString::fromUtf8("Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
        g.wCampo(tcStr, QStringLiteral("I22"), QStringLiteral("UFDesemb"), 2, 2, 1, di.UFDesemb, dUF);
        // The clearance state is required, so it is checked without first asking whether it is
        // empty, unlike UFTerceiro below.
        if (!UFValida(di.UFDesemb))
            g.wAlerta(QStringLiteral("I22"), QStringLiteral("UFDesemb"), dUF, kConteudoInvalido);
        g.wCampo(tcDat, QStringLiteral("I23"), QStringLiteral("dDesemb"), 10, 10, 1, di.dDesemb,
                 QString::fromUtf8("Data do Desembaraço Aduaneiro"));
        // Transport route, AFRMM, form of import and third-party data exist from version 300. They
        // come between dDesemb and cExportador, so the block cannot be moved to the end of the
        // group.
        if (v >= 300) {
            g.wCampo(tcStr, QStringLiteral("I23a"), QStringLiteral("tpViaTransp"), 1, 2, 1,
                     TipoViaTranspToStr(di.tpViaTransp), QStringLiteral("Via de Transporte Internacional"));
            // The AFRMM amount is required for sea transport and optional for the other routes.
            // With tvMaritima a zero amount is therefore passed as a required field, with another
            // route as an optional one.
            g.wCampo(tcDe2, QStringLiteral("I23b"), QStringLiteral("vAFRMM"), 0, 15, di.tpViaTransp == tvMaritima ? 1 : 0,
                     di.vAFRMM, QStringLiteral("Valor da AFRMM"));
            g.wCampo(tcStr, QStringLiteral("I23c"), QStringLiteral("tpIntermedio"), 1, 1, 1,
                     TipoIntermedioToStr(di.tpIntermedio), QString::fromUtf8("Forma de Importação"));
            g.wCampo(tcStr, QStringLiteral("I23d"), QStringLiteral("CNPJ"), 14, 14, 0, di.CNPJ, QStringLiteral("CNPJ(MF)"));
            g.wCampo(tcStr, QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), 2, 2, 0, di.UFTerceiro,
                     QStringLiteral("Sigla da UF"));
            // The third party is optional, so an empty state is accepted and the table is
            // consulted when something was entered.
            if (!di.UFTerceiro.isEmpty() && !UFValida(di.UFTerceiro))
                g.wAlerta(QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), QStringLiteral("Sigla da UF"),
                          kConteudoInvalido);
        }
        g.wCampo(tcStr, QStringLiteral("I24"), QStringLiteral("cExportador"), 1, 60, 1, di.cExportador,
                 QString::fromUtf8("Código do exportador"));
        // Additions belong to the current declaration, and their numbers are taken from the data
        // rather than from the loop counter.
        for (int a = 0; a < di.adi.Count(); ++a) {
            const auto& ad = di.adi[a];
            g.wGrupo(QStringLiteral("adi"), QStringLiteral("I25"));
            g.wCampo(tcInt, QStringLiteral("I26"), QStringLiteral("nAdicao"), 1, 3, 1, ad.nAdicao,
                     QString::fromUtf8("Numero da Adição"));
            g.wCampo(tcInt, QStringLiteral("I27"), QStringLiteral("nSeqAdic"), 1, 3, 1, ad.nSeqAdi,
                     QString::fromUtf8("Numero seqüencial do item dentro da adição"));
            g.wCampo(tcStr, QStringLiteral("I28"), QStringLiteral("cFabricante"), 1, 60, 1, ad.cFabricante,
                     QStringLiteral("Fabricante"));
            g.wCampo(tcDe2, QStringLiteral("I29"), QStringLiteral("vDescDI"), 0, 15, 0, ad.vDescDI,
                     QString::fromUtf8("Valor do desconto do item da DI – adição"));
            g.wCampo(tcStr, QStringLiteral("I29a"), QStringLiteral("nDraw"), 9, 11, 0, ad.nDraw,
                     QString::fromUtf8("Número do Drawback"));
            // The drawback number is optional: blanks are ignored, and other text must pass the
            // validator or it raises a warning.
            if (!ad.nDraw.trimmed().isEmpty() && !ValidarNumeroDrawback(ad.nDraw))
                g.wAlerta(QStringLiteral("I29a"), QStringLiteral("nDraw"), QString::fromUtf8("Número do Drawback"),
                          kConteudoInvalido);
            g.wGrupo(QStringLiteral("/adi"));
        }
        // Counted per declaration, inside the outer loop. Two declarations with 60 additions each
        // stay within the limit of 100, though the item has 120 in total.
        alertaContagem(g, di.adi.Count(), 100, QStringLiteral("I25"), QStringLiteral("adi"));
        g.wGrupo(QStringLiteral("/DI"));
    }
    alertaContagem(g, lista.Count(), 100, QStringLiteral("I18"), QStringLiteral("DI"));
}

// Writes one detExport group per entry, each with an optional drawback number and, for indirect
// exports, a nested exportInd group.
void TNFeW::GerarDetExport(int i) {
    auto& g = Gerador;
    const auto& lista = NFe.Det[i].Prod.detExport;
    for (int k = 0; k < lista.Count(); ++k) {
        const auto& e = lista[k];
        g.wGrupo(QStringLiteral("detExport"), QStringLiteral("I50"));
        const QString dDraw = QString::fromUtf8("Número do Drawback");
        g.wCampo(tcStr, QStringLiteral("I51"), QStringLiteral("nDraw"), 9, 11, 0, e.nDraw, dDraw);
        if (!e.nDraw.trimmed().isEmpty() && !ValidarNumeroDrawback(e.nDraw))
            g.wAlerta(QStringLiteral("I51"), QStringLiteral("nDraw"), dDraw, kConteudoInvalido);
        // Either the export registration or the referenced key is enough to open the group. Once
        // it is open all three fields are required and both identifiers are validated, so filling
        // in just one of them brings a check of the other as well.
        if (!e.nRE.isEmpty() || !e.chNFe.isEmpty()) {
            g.wGrupo(QStringLiteral("exportInd"), QStringLiteral("I52"));
            const QString dRE = QString::fromUtf8("Número do Registro de Exportação");
            g.wCampo(tcStr, QStringLiteral("I53"), QStringLiteral("nRE"), 12, 12, 1, e.nRE, dRE);
            if (!ValidarNumeroRE(e.nRE))
                g.wAlerta(QStringLiteral("I53"), QStringLiteral("nRE"), dRE, kConteudoInvalido);
            const QString dCh = QStringLiteral("Chave de acesso das NF-e referenciadas");
            g.wCampo(tcEsp, QStringLiteral("I54"), QStringLiteral("chNFe"), 44, 44, 1, core::somenteNumero(e.chNFe), dCh);
            if (!ValidarChaveNFe(e.chNFe))
                g.wAlerta(QStringLiteral("I54"), QStringLiteral("chNFe"), dCh, kConteudoInvalido);
            g.wCampo(tcDe4, QStringLiteral("I55"), QStringLiteral("qExport"), 0, 15, 1, e.qExport,
                     QStringLiteral("Qtde Exportada"));
            g.wGrupo(QStringLiteral("/exportInd"));
        }
        g.wGrupo(QStringLiteral("/detExport"));
    }
    alertaContagem(g, lista.Count(), 500, QStringLiteral("I50"), QStringLiteral("detExport"));
}

// Writes the batches of an item as rastro groups. GerarProd calls it from version 400 on, so there
// is no version test in here; the aggregation code is the one optional field.
void TNFeW::GerarRastro(int i) {
    auto& g = Gerador;
    const auto& lista = NFe.Det[i].Prod.rastro;
    for (int k = 0; k < lista.Count(); ++k) {
        const auto& r = lista[k];
        g.wGrupo(QStringLiteral("rastro"), QStringLiteral("I80"));
        g.wCampo(tcStr, QStringLiteral("I81"), QStringLiteral("nLote"), 1, 20, 1, r.nLote,
                 QString::fromUtf8("Número do Lote do medicamento"));
        g.wCampo(tcDe3, QStringLiteral("I82"), QStringLiteral("qLote"), 0, 11, 1, r.qLote,
                 QStringLiteral("Quantidade de produto no Lote do medicamento"));
        g.wCampo(tcDat, QStringLiteral("I83"), QStringLiteral("dFab"), 10, 10, 1, r.dFab, QString::fromUtf8("Data de fabricação"));
        g.wCampo(tcDat, QStringLiteral("I84"), QStringLiteral("dVal"), 10, 10, 1, r.dVal, QStringLiteral("Data de validade"));
        g.wCampo(tcStr, QStringLiteral("I85"), QStringLiteral("cAgreg"), 1, 20, 0, r.cAgreg,
                 QString::fromUtf8("Código de Agregação"));
        g.wGrupo(QStringLiteral("/rastro"));
    }
    alertaContagem(g, lista.Count(), 500, QStringLiteral("I80"), QStringLiteral("rastro"));
}

// Writes the vehicle group, which an item has at most once. The field sequence is fixed, and the
// version changes two tag names and adds three fields at the end.
void TNFeW::GerarVeicProd(int i) {
    // Here v is the vehicle and not the layout version as in the neighbouring methods; the version
    // is reduced to the flag v200.
    const auto& v = NFe.Det[i].Prod.veicProd;
    // The chassis number tells whether the item is a vehicle. If it is blank the method leaves
    // before opening the group, so other vehicle data without a chassis is not written.
    if (v.chassi.trimmed().isEmpty())
        return;
    auto& g = Gerador;
    const bool v200 = versao() >= 200;
    // Short form for text fields. It fixes the required flag at 1, so every field sent through it
    // counts as required. Descriptions are read as UTF-8 because they hold accented letters, while
    // the IDs are plain ASCII.
    auto s = [&](const char* id, const QString& tag, int mn, int mx, const QString& valor, const char* d) {
        g.wCampo(tcStr, QString::fromLatin1(id), tag, mn, mx, 1, valor, QString::fromUtf8(d));
    };
    // Integer counterpart of s, with the same fixed required flag; the two differ in the field
    // type and in the type of the value they take.
    auto n = [&](const char* id, const QString& tag, int mn, int mx, int valor, const char* d) {
        g.wCampo(tcInt, QString::fromLatin1(id), tag, mn, mx, 1, valor, QString::fromUtf8(d));
    };
    g.wGrupo(QStringLiteral("veicProd"), QStringLiteral("J01"));
    s("J02", QStringLiteral("tpOp"), 1, 1, TipoOperacaoToStr(v.tpOP), "Tipo da operação");
    s("J03", QStringLiteral("chassi"), 17, 17, v.chassi, "Número do chassi");
    s("J04", QStringLiteral("cCor"), 4, 4, v.cCor, "Cor do Veículo");
    s("J05", QStringLiteral("xCor"), 1, 40, v.xCor, "Descrição da Cor");
    s("J06", QStringLiteral("pot"), 1, 4, v.pot, "Potência Motor");
    // The element was renamed: cilin from version 200, CM3 before. ID, length and value stay the
    // same, and CMT against CMKG below works alike.
    s("J07", v200 ? QStringLiteral("cilin") : QStringLiteral("CM3"), 4, 4, v.Cilin, "Cilindradas");
    s("J08", QStringLiteral("pesoL"), 0, 9, v.pesoL, "Peso Líquido (em kg)");
    s("J09", QStringLiteral("pesoB"), 0, 9, v.pesoB, "Peso Bruto (em kg)");
    s("J10", QStringLiteral("nSerie"), 0, 9, v.nSerie, "Número de série");
    s("J11", QStringLiteral("tpComb"), 2, 2, v.tpComb, "Tipo de combustível");
    s("J12", QStringLiteral("nMotor"), 0, 21, v.nMotor, "Número de Motor");
    s("J13", v200 ? QStringLiteral("CMT") : QStringLiteral("CMKG"), 9, 9, v.CMT, "Capacidade Máxima de Tração");
    s("J14", QStringLiteral("dist"), 0, 4, v.dist, "Distância entre os eixos");
    n("J16", QStringLiteral("anoMod"), 0, 4, v.anoMod, "Ano do Modelo de Fabricação");
    n("J17", QStringLiteral("anoFab"), 0, 4, v.anoFab, "Ano de Fabricação");
    s("J18", QStringLiteral("tpPint"), 0, 1, v.tpPint, "Tipo de Pintura");
    n("J19", QStringLiteral("tpVeic"), 0, 2, v.tpVeic, "Tipo de Veículo");
    n("J20", QStringLiteral("espVeic"), 0, 1, v.espVeic, "Espécie de veículo");
    s("J21", QStringLiteral("VIN"), 0, 1, v.VIN, "Condição do VIN");
    s("J22", QStringLiteral("condVeic"), 0, 1, CondicaoVeiculoToStr(v.condVeic), "Condições do Veículo");
    s("J23", QStringLiteral("cMod"), 0, 6, v.cMod, "Modelo do Veículo");
    // These three fields were added with version 200 and close the group, so older layouts end at
    // cMod.
    if (v200) {
        s("J24", QStringLiteral("cCorDENATRAN"), 0, 2, v.cCorDENATRAN, "Código da Cor DENATRAN");
        n("J25", QStringLiteral("lota"), 1, 3, v.lota, "Indicador de lotação");
        n("J26", QStringLiteral("tpRest"), 1, 1, v.tpRest, "Restrição");
    }
    g.wGrupo(QStringLiteral("/veicProd"));
}

// Writes the medicine groups, whose content depends on the version: from 400 a product code with
// an exemption reason, before that the batch data. The maximum price ends the group in both cases.
void TNFeW::GerarMed(int i) {
    auto& g = Gerador;
    const auto& lista = NFe.Det[i].Prod.med;
    const bool v400 = versao() >= 400;
    const QString dAnvisa = QString::fromUtf8("Código de Produto da ANVISA");
    for (int k = 0; k < lista.Count(); ++k) {
        const auto& md = lista[k];
        g.wGrupo(QStringLiteral("med"), QStringLiteral("K01"));
        if (v400) {
            g.wCampo(tcStr, QStringLiteral("K01a"), QStringLiteral("cProdANVISA"), 6, 13, 1, md.cProdANVISA, dAnvisa);
            // The six-character length is accepted for the word ISENTO alone. A code such as
            // "123456" gets the warning, and so does "isento", as the comparison is
            // case-sensitive; a value of another length is not judged by this test.
            if (md.cProdANVISA.size() == 6 && md.cProdANVISA != QLatin1String("ISENTO"))
                g.wAlerta(QStringLiteral("K01a"), QStringLiteral("cProdANVISA"), dAnvisa,
                          QString::fromUtf8("Valor inválido."));
            g.wCampo(tcStr, QStringLiteral("K01b"), QStringLiteral("xMotivoIsencao"), 1, 255, 0, md.xMotivoIsencao,
                     dAnvisa);
        } else {
            // In the older layouts a medicine carries its own batch, so an item with three batches
            // needs three med entries; from version 400 they become rastro groups, written by
            // GerarRastro ahead of med.
            g.wCampo(tcStr, QStringLiteral("K02"), QStringLiteral("nLote"), 1, 20, 1, md.nLote,
                     QString::fromUtf8("Número do Lote do medicamento"));
            g.wCampo(tcDe3, QStringLiteral("K03"), QStringLiteral("qLote"), 0, 11, 1, md.qLote,
                     QStringLiteral("Quantidade de produto no Lote do medicamento"));
            g.wCampo(tcDat, QStringLiteral("K04"), QStringLiteral("dFab"), 10, 10, 1, md.dFab,
                     QString::fromUtf8("Data de fabricação"));
            g.wCampo(tcDat, QStringLiteral("K05"), QStringLiteral("dVal"), 10, 10, 1, md.dVal,
                     QStringLiteral("Data de validade"));
        }
        g.wCampo(tcDe2, QStringLiteral("K06"), QStringLiteral("vPMC"), 0, 15, 1, md.vPMC,
                 QString::fromUtf8("Preço Máximo ao Consumidor"));
        g.wGrupo(QStringLiteral("/med"));
    }
    // The limit drops from 500 entries to one at version 400, when batches left this group and
    // repeating it lost its purpose.
    alertaContagem(g, lista.Count(), v400 ? 1 : 500, QStringLiteral("K01"), QStringLiteral("med"));
}

// Writes one arma group per weapon with all fields required. There is no version test, so the
// content is the same in every layout, and an empty list writes nothing.
void TNFeW::GerarArma(int i) {
    auto& g = Gerador;
    const auto& lista = NFe.Det[i].Prod.arma;
    for (int k = 0; k < lista.Count(); ++k) {
        const auto& a = lista[k];
        g.wGrupo(QStringLiteral("arma"), QStringLiteral("L01"));
        g.wCampo(tcStr, QStringLiteral("L02"), QStringLiteral("tpArma"), 1, 1, 1, TipoArmaToStr(a.tpArma),
                 QStringLiteral("Indicador do tipo de arma de fogo"));
        g.wCampo(tcStr, QStringLiteral("L03"), QStringLiteral("nSerie"), 1, 15, 1, a.nSerie, QString::fromUtf8("Número de série"));
        g.wCampo(tcStr, QStringLiteral("L04"), QStringLiteral("nCano"), 1, 15, 1, a.nCano,
                 QString::fromUtf8("Numero de série do cano"));
        g.wCampo(tcStr, QStringLiteral("L05"), QStringLiteral("descr"), 1, 256, 1, a.descr,
                 QString::fromUtf8("Descrição completa"));
        g.wGrupo(QStringLiteral("/arma"));
    }
    alertaContagem(g, lista.Count(), 500, QStringLiteral("L01"), QStringLiteral("arma"));
}

// Writes the fuel group in two stages: first the product data, then either consumption state, CIDE
// and pump readings or the old ICMS groups. The lambdas in the middle are shared by these two
// endings.
void TNFeW::GerarComb(int i) {
    const TComb& c = NFe.Det[i].Prod.comb;
    // The ANP code marks the item as fuel; zero or a negative value means there is no group, even
    // if other fuel fields are filled in.
    if (c.cProdANP <= 0)
        return;
    auto& g = Gerador;
    const int v = versao();
    g.wGrupo(QStringLiteral("comb"), QStringLiteral("L01"));
    g.wCampo(tcInt, QStringLiteral("L102"), QStringLiteral("cProdANP"), 9, 9, 1, c.cProdANP,
             QString::fromUtf8("Código do produto ANP"));
    if (v >= 400) {
        g.wCampo(tcStr, QStringLiteral("LA03"), QStringLiteral("descANP"), 2, 95, 1, c.descANP,
                 QString::fromUtf8("Descrição do produto conforme ANP"));
        // The percentages and the starting value apply to this single product code. Any other fuel
        // goes from descANP straight on to CODIF.
        if (c.cProdANP == 210203001) {
            // The factory takes ten-thousandths: 1000000 / 10000 = 100, the full percentage.
            const Moeda cem = Moeda::deDecimilesimos(1000000);
            // The field allows seven characters: 99.9999 takes exactly seven, but 100.0000 would
            // take eight, whereas 100.00 takes six. That is why the full percentage needs its own
            // format.
            auto gas = [&](const char* id, const char* tag, const Moeda& valor, const char* d) {
                // Exactly 100 goes as 100.00, anything else with four decimals, zero included.
                if (valor == cem)
                    g.wCampo(tcDe2, QString::fromLatin1(id), QString::fromLatin1(tag), 1, 7, 0, valor, QString::fromUtf8(d));
                else
                    g.wCampo(tcDe4, QString::fromLatin1(id), QString::fromLatin1(tag), 1, 7, 1, valor, QString::fromUtf8(d));
            };
            gas("LA03a", "pGLP", c.pGLP, "Percentual do GLP derivado do petróleo no produto GLP");
            gas("LA03b", "pGNn", c.pGNn, "Percentual de Gás Natural Nacional – GLGNn para o produto GLP");
            gas("LA03c", "pGNi", c.pGNi, "Percentual de Gás Natural Importado – GLGNi para o produto GLP");
            g.wCampo(tcDe2, QStringLiteral("LA03d"), QStringLiteral("vPart"), 1, 15, 0, c.vPart,
                     QStringLiteral("Valor de partida"));
        }
    } else {
        // Before version 400 the natural gas share is a single optional field, without the
        // breakdown by origin used above.
        g.wCampo(tcDe4, QStringLiteral("L102a"), QStringLiteral("pMixGN"), 0, 6, 0, c.pMixGN,
                 QString::fromUtf8("Percentual de Gás Natural"));
    }
    // The field is passed as required, so the blank test outside is what keeps an absent code from
    // being treated as a missing one.
    if (!c.CODIF.trimmed().isEmpty())
        g.wCampo(tcEsp, QStringLiteral("L103"), QStringLiteral("CODIF"), 0, 21, 1, c.CODIF,
                 QString::fromUtf8("Código de autorização / registro do CODIF"));
    // Same pattern as CODIF: the zero test decides whether the field exists, and once it does it
    // is required.
    if (!c.qTemp.ehZero())
        g.wCampo(tcDe4, QStringLiteral("L104"), QStringLiteral("qTemp"), 1, 16, 1, c.qTemp,
                 QString::fromUtf8("Quantidade de combustível faturada à temperatura ambiente."));

    // Writes and checks a consumption state. The state comes in as a parameter because the two
    // layouts keep it in different places: directly in comb, or inside ICMSCons.
    auto ufCons = [&](const QString& uf) {
        g.wCampo(tcStr, QStringLiteral("L120"), QStringLiteral("UFCons"), 2, 2, 1, uf, QStringLiteral("Sigla da UF de consumo"));
        if (!UFValida(uf))
            g.wAlerta(QStringLiteral("L120"), QStringLiteral("UFcons"), QStringLiteral("Sigla da UF de consumo"),
                      kConteudoInvalido);
    };
    // One positive value among the three is enough to open the group, and then all three are
    // written. With a base of 100 and the rest at zero, the group still holds a rate and an amount
    // of zero; with all at zero there is no group.
    auto cide = [&] {
        if (!(c.CIDE.qBCProd > kZero || c.CIDE.vAliqProd > kZero || c.CIDE.vCIDE > kZero))
            return;
        g.wGrupo(QStringLiteral("CIDE"), QStringLiteral("L105"));
        g.wCampo(tcDe4, QStringLiteral("L106"), QStringLiteral("qBCProd"), 1, 16, 1, c.CIDE.qBCProd, QStringLiteral("BC da CIDE"));
        g.wCampo(tcDe4, QStringLiteral("L107"), QStringLiteral("vAliqProd"), 1, 15, 1, c.CIDE.vAliqProd,
                 QString::fromUtf8("Valor da alíquota (em reais)"));
        g.wCampo(tcDe2, QStringLiteral("L108"), QStringLiteral("vCIDE"), 1, 15, 1, c.CIDE.vCIDE, QStringLiteral("Valor da CIDE"));
        g.wGrupo(QStringLiteral("/CIDE"));
    };
    // Two-decimal amount passed as required, so a zero within an open ICMS group is still sent as
    // a field and not treated as optional.
    auto de2 = [&](const char* id, const char* tag, const Moeda& valor, const char* d) {
        g.wCampo(tcDe2, QString::fromLatin1(id), QString::fromLatin1(tag), 1, 15, 1, valor, QString::fromUtf8(d));
    };
    // True as soon as any of the eight ICMS amounts is above zero; the state in ICMSCons has no
    // influence on it.
    const bool interestadual = c.ICMS.vBCICMS > kZero || c.ICMS.vICMS > kZero || c.ICMS.vBCICMSST > kZero ||
                               c.ICMS.vICMSST > kZero || c.ICMSInter.vBCICMSSTDest > kZero ||
                               c.ICMSInter.vICMSSTDest > kZero || c.ICMSCons.vBCICMSSTCons > kZero ||
                               c.ICMSCons.vICMSSTCons > kZero;
    // The old ICMS groups are reached below version 200 and with at least one amount. At version
    // 110 with vICMS 12.50 the else branch runs; at 110 with all amounts zero, or at 400 with any
    // amounts, this one does.
    if (v >= 200 || !interestadual) {
        // The state comes before CIDE in this layout, so the two calls must not be swapped.
        ufCons(c.UFcons);
        cide();
        // The nozzle number tells whether pump readings exist. Zero skips the group, while the
        // pump number inside it stays optional and the tank and both readings are required.
        if (c.encerrante.nBico > 0) {
            const auto& e = c.encerrante;
            g.wGrupo(QStringLiteral("encerrante"), QStringLiteral("LA11"));
            g.wCampo(tcInt, QStringLiteral("LA12"), QStringLiteral("nBico"), 1, 3, 1, e.nBico,
                     QString::fromUtf8("Número de identificação do bico"));
            g.wCampo(tcInt, QStringLiteral("LA13"), QStringLiteral("nBomba"), 1, 3, 0, e.nBomba,
                     QString::fromUtf8("Número de identificação da bomba"));
            g.wCampo(tcInt, QStringLiteral("LA14"), QStringLiteral("nTanque"), 1, 3, 1, e.nTanque,
                     QString::fromUtf8("Número de identificação do tanque"));
            g.wCampo(tcDe3, QStringLiteral("LA15"), QStringLiteral("vEncIni"), 1, 15, 1, e.vEncIni,
                     QString::fromUtf8("Valor do Encerrante no início do abastecimento"));
            g.wCampo(tcDe3, QStringLiteral("LA16"), QStringLiteral("vEncFin"), 1, 15, 1, e.vEncFin,
                     QStringLiteral("Valor do Encerrante no final do abastecimento"));
            g.wGrupo(QStringLiteral("/encerrante"));
        }
    } else {
        // CIDE comes first here and the consumption state moves to the end, inside ICMSCons, so
        // the order differs from the branch above on purpose of the layout.
        cide();
        // Written with its four amounts each time this branch runs, even when they are all zero
        // and the amount that led here belongs to the destination or consumption state.
        g.wGrupo(QStringLiteral("ICMSComb"), QStringLiteral("L109"));
        de2("L110", "vBCICMS", c.ICMS.vBCICMS, "BC do ICMS");
        de2("L111", "vICMS", c.ICMS.vICMS, "Valor do ICMS");
        de2("L112", "vBCICMSST", c.ICMS.vBCICMSST, "BC do ICMS ST retido");
        de2("L113", "vICMSST", c.ICMS.vICMSST, "Valor do ICMS Substituição Tributaria");
        g.wGrupo(QStringLiteral("/ICMSComb"));
        // The destination pair is written together: one positive value opens the group and the
        // other may go out as zero.
        if (c.ICMSInter.vBCICMSSTDest > kZero || c.ICMSInter.vICMSSTDest > kZero) {
            g.wGrupo(QStringLiteral("ICMSInter"), QStringLiteral("L114"));
            de2("L115", "vBCICMSSTDest", c.ICMSInter.vBCICMSSTDest, "BC do ICMS ST da UF de destino");
            de2("L116", "vICMSSTDest", c.ICMSInter.vICMSSTDest, "Valor do ICMS Substituição Tributaria da UF de Destino");
            g.wGrupo(QStringLiteral("/ICMSInter"));
        }
        // A filled-in state is enough to open this group, even with both amounts at zero, because
        // this is the only place in this branch where the consumption state is written.
        if (c.ICMSCons.vBCICMSSTCons > kZero || c.ICMSCons.vICMSSTCons > kZero || !c.ICMSCons.UFcons.trimmed().isEmpty()) {
            g.wGrupo(QStringLiteral("ICMSCons"), QStringLiteral("L117"));
            de2("L118", "vBCICMSSTCons", c.ICMSCons.vBCICMSSTCons, "Valor do ICMS ST da UF de consumo");
            de2("L119", "vICMSSTCons", c.ICMSCons.vICMSSTCons, "Valor do ICMS Substituição Tributaria da UF de Consumo");
            ufCons(c.ICMSCons.UFcons);
            g.wGrupo(QStringLiteral("/ICMSCons"));
        }
    }
    g.wGrupo(QStringLiteral("/comb"));
}

}  // namespace nfe
