// Writing the fields of a 500-item note through the field writer.
#include "nfe/gerador.h"
#include "nfe/valores.h"

#include <benchmark/benchmark.h>

namespace {

using nfe::DataHora;
using nfe::Moeda;
using nfe::TGerador;

// The literals hold accented text, so they are decoded as UTF-8. The conversion runs again on each
// call, inside the timed loop, and is part of the figure measured.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Groups are opened by name and closed by the same name with a slash in front, so each opening
// call here needs its closing one, in nesting order.
void escreverCabecalho(TGerador& g) {
    g.wGrupo(s("ide"), s("B01"));
    g.wCampo(nfe::tcInt, s("B02"), s("cUF"), 2, 2, 1, 35, s("Código IBGE da UF"));
    g.wCampo(nfe::tcStr, s("B03"), s("cNF"), 8, 8, 1, s("12345678"), s("Código numérico"));
    g.wCampo(nfe::tcStr, s("B04"), s("natOp"), 1, 60, 1, s("Venda de mercadoria adquirida de terceiros"),
             s("Descrição da Natureza da Operação"));
    g.wCampo(nfe::tcInt, s("B06"), s("mod"), 2, 2, 1, 55, s("Modelo"));
    g.wCampo(nfe::tcInt, s("B07"), s("serie"), 1, 3, 1, 1, s("Série"));
    g.wCampo(nfe::tcInt, s("B08"), s("nNF"), 1, 9, 1, 123456, s("Número do Documento Fiscal"));
    // The date is passed as ready-made text of exactly 25 characters, offset included, matching
    // the 25, 25 of the call.
    g.wCampo(nfe::tcStr, s("B09"), s("dhEmi"), 25, 25, 1, s("2026-12-16T10:11:12-03:00"), s("Data e hora de emissão"));
    g.wGrupo(s("/ide"));
    g.wGrupo(s("emit"), s("C01"));
    // The number goes in with its punctuation, through the writer's own call for such documents.
    g.wCampoCNPJCPF(s("C02"), s("C02a"), s("11.222.333/0001-81"));
    g.wCampo(nfe::tcStr, s("C03"), s("xNome"), 2, 60, 1, s("Comércio de Peças São João Ltda"), s("Razão Social"));
    g.wCampo(nfe::tcStr, s("C17"), s("IE"), 2, 14, 1, s("110042490114"), s("Inscrição Estadual"));
    g.wGrupo(s("/emit"));
}

// Writes one item's groups and fields in a fixed order. The number `n` changes the code, the
// quantity, the price and the total, so the items do not repeat the same values throughout.
void escreverItem(TGerador& g, int n) {
    // The attribute is part of the name given when the group is opened; the closing call at the
    // end names only "/det".
    g.wGrupo(QStringLiteral("det nItem=\"%1\"").arg(n), s("H01"));
    g.wGrupo(s("prod"), s("I01"));
    // Gives 100001 to 100500 for the 500 items, so the code keeps six digits.
    g.wCampo(nfe::tcStr, s("I02"), s("cProd"), 1, 60, 1, QString::number(100000 + n), s("Código do produto"));
    g.wCampo(nfe::tcStr, s("I03"), s("cEAN"), 0, 14, 1, s("7891000315507"), s("GTIN"));
    // Holds a quotation mark, an ampersand, accents and a long dash, so the text has characters
    // that XML treats specially and others outside ASCII.
    g.wCampo(nfe::tcStr, s("I04"), s("xProd"), 1, 120, 1, s("Parafuso sextavado 3/8\" aço inox & porca — cx. c/ 50"),
             s("Descrição do produto"));
    g.wCampo(nfe::tcStr, s("I05"), s("NCM"), 2, 8, 1, s("73181500"), s("NCM"));
    g.wCampo(nfe::tcStr, s("I08"), s("CFOP"), 4, 4, 1, s("5102"), s("CFOP"));
    g.wCampo(nfe::tcStr, s("I09"), s("uCom"), 1, 6, 1, s("CX"), s("Unidade comercial"));
    // Runs from 3 to 9 and starts over every seven items: for n = 10 it is 3 + 3 = 6.
    g.wCampo(nfe::tcDe4, s("I10"), s("qCom"), 1, 15, 1, 3.0 + n % 7, s("Quantidade comercial"));
    g.wCampo(nfe::tcDe10, s("I10a"), s("vUnCom"), 1, 21, 1, 12.345 + n, s("Valor unitário"));
    // The amount is given in ten-thousandths: 370350 is 37.0350, which is 3 x 12.345, and each
    // item adds 100, a cent. Item 1 therefore has 37.0450.
    g.wCampo(nfe::tcDe2, s("I11"), s("vProd"), 1, 15, 1, Moeda::deDecimilesimos(370350 + n * 100), s("Valor total"));
    g.wCampo(nfe::tcStr, s("I12"), s("cEANTrib"), 0, 14, 1, s("7891000315507"), s("GTIN tributável"));
    g.wCampo(nfe::tcStr, s("I13"), s("uTrib"), 1, 6, 1, s("CX"), s("Unidade tributável"));
    g.wCampo(nfe::tcDe4, s("I14"), s("qTrib"), 1, 15, 1, 3.0 + n % 7, s("Quantidade tributável"));
    g.wCampo(nfe::tcDe10, s("I14a"), s("vUnTrib"), 1, 21, 1, 12.345 + n, s("Valor unitário tributável"));
    // An empty amount with 0 where the required fields have 1, which brings an optional field
    // without a value into the measurement.
    g.wCampo(nfe::tcDe2, s("I17"), s("vDesc"), 1, 15, 0, Moeda(), s("Valor do desconto"));
    g.wCampo(nfe::tcInt, s("I17b"), s("indTot"), 1, 1, 1, 1, s("Indicador de totalização"));
    g.wCampo(nfe::tcDat, s("I80"), s("dVal"), 10, 10, 0, DataHora(2027, 6, 30), s("Data de validade"));
    g.wGrupo(s("/prod"));
    g.wGrupo(s("imposto"), s("M01"));
    g.wGrupo(s("ICMS"), s("N01"));
    g.wGrupo(s("ICMS00"), s("N02"));
    g.wCampo(nfe::tcInt, s("N11"), s("orig"), 1, 1, 1, 0, s("Origem da mercadoria"));
    g.wCampo(nfe::tcStr, s("N12"), s("CST"), 2, 2, 1, s("00"), s("Tributação do ICMS"));
    g.wCampo(nfe::tcInt, s("N13"), s("modBC"), 1, 1, 1, 3, s("Modalidade de determinação da BC do ICMS"));
    // The tax base stays at 37.0350 for each item, without the cents added to the total above, so
    // the tax values below can be constants.
    g.wCampo(nfe::tcDe2, s("N15"), s("vBC"), 1, 15, 1, Moeda::deDecimilesimos(370350), s("Valor da BC do ICMS"));
    g.wCampo(nfe::tcDe4, s("N16"), s("pICMS"), 1, 7, 1, 18.0, s("Alíquota do imposto"));
    // 18% of 37.0350 is 6.6663, or 66663 ten-thousandths.
    g.wCampo(nfe::tcDe2, s("N17"), s("vICMS"), 1, 15, 1, Moeda::deDecimilesimos(66663), s("Valor do ICMS"));
    g.wGrupo(s("/ICMS00"));
    g.wGrupo(s("/ICMS"));
    g.wGrupo(s("PIS"), s("Q01"));
    g.wCampo(nfe::tcStr, s("Q06"), s("CST"), 2, 2, 1, s("01"), s("Código de Situação Tributária do PIS"));
    g.wCampo(nfe::tcDe2, s("Q07"), s("vBC"), 1, 15, 1, Moeda::deDecimilesimos(370350), s("Valor da BC do PIS"));
    g.wCampo(nfe::tcDe4, s("Q08"), s("pPIS"), 1, 7, 1, 1.65, s("Alíquota do PIS (em percentual)"));
    // 1.65% of 37.0350 is 0.61107..., rounded to 0.6111.
    g.wCampo(nfe::tcDe2, s("Q09"), s("vPIS"), 1, 15, 1, Moeda::deDecimilesimos(6111), s("Valor do PIS"));
    g.wGrupo(s("/PIS"));
    g.wGrupo(s("COFINS"), s("S01"));
    g.wCampo(nfe::tcStr, s("S06"), s("CST"), 2, 2, 1, s("01"), s("Código de Situação Tributária da COFINS"));
    g.wCampo(nfe::tcDe2, s("S07"), s("vBC"), 1, 15, 1, Moeda::deDecimilesimos(370350), s("Valor da BC da COFINS"));
    g.wCampo(nfe::tcDe4, s("S08"), s("pCOFINS"), 1, 7, 1, 7.6, s("Alíquota da COFINS (em percentual)"));
    // 7.6% of 37.0350 is 2.81466, rounded to 2.8147.
    g.wCampo(nfe::tcDe2, s("S11"), s("vCOFINS"), 1, 15, 1, Moeda::deDecimilesimos(28147), s("Valor da COFINS"));
    g.wGrupo(s("/COFINS"));
    g.wGrupo(s("/imposto"));
    // The text spans two lines, so a line break inside a value is written as well.
    g.wCampo(nfe::tcStr, s("V01"), s("infAdProd"), 0, 500, 0, s("Lote 123\r\nFabricação 01/2026"),
             s("Informações adicionais do produto"));
    g.wGrupo(s("/det"));
}

void NotaDe500Itens(benchmark::State& state) {
    // Kept outside the loop so that the size of the last note can be reported after it.
    qint64 tamanho = 0;
    for (auto _ : state) {
        // A new writer for each pass, so the output starts empty and does not grow from one pass
        // to the next. Making and destroying it count in the time.
        TGerador g;
        // Set before the first group is written, as the groups that follow include names from this
        // list, attributes and all.
        g.IgnorarTagNivel = QStringLiteral("|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|");
        g.wGrupo(QStringLiteral("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\""));
        g.wGrupo(QStringLiteral("infNFe versao=\"4.00\" Id=\"NFe35261211222333000181550010001234561123456780\""));
        escreverCabecalho(g);
        for (int i = 1; i <= 500; ++i)
            escreverItem(g, i);
        g.wGrupo(QStringLiteral("/infNFe"));
        g.wGrupo(QStringLiteral("/NFe"));
        // An alert marks the benchmark as failed, so a change to the fields above that the writer
        // objects to shows up as an error and not as a time.
        if (!g.ListaDeAlertas.isEmpty())
            state.SkipWithError("alertas inesperados");
        tamanho = g.ArquivoFormatoXML.size();
        benchmark::DoNotOptimize(g.ArquivoFormatoXML);
    }
    // Shows the size of one note next to its time, which reveals whether two runs wrote the same
    // amount.
    state.counters["caracteres"] = static_cast<double>(tamanho);
}
BENCHMARK(NotaDe500Itens)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
