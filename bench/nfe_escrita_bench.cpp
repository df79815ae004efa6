// Time to write the XML of a whole note: one item and five hundred items.
#include "nfe/escrita.h"

#include <benchmark/benchmark.h>

namespace {

// Builds the note in memory, with no signing or file involved. The items are alike except for
// number and code, so the size of the XML grows almost evenly with `itens`.
nfe::TNFe nota(int itens) {
    using namespace nfe;
    TNFe n;
    n.infNFe.setVersao(4.0);
    n.Ide.cUF = 35;
    n.Ide.cNF = 87654321;
    n.Ide.natOp = QStringLiteral("VENDA");
    n.Ide.modelo = 55;
    n.Ide.serie = 1;
    n.Ide.nNF = 123;
    n.Ide.dEmi = DataHora(2019, 3, 15, 10, 0, 0);
    n.Ide.cMunFG = 3550308;
    n.Ide.verProc = QStringLiteral("bench");
    n.Emit.CNPJCPF = QStringLiteral("11222333000181");
    n.Emit.xNome = QStringLiteral("EMPRESA");
    n.Emit.EnderEmit.xLgr = QStringLiteral("RUA A");
    n.Emit.EnderEmit.nro = QStringLiteral("1");
    n.Emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    n.Emit.EnderEmit.cMun = 3550308;
    n.Emit.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    n.Emit.EnderEmit.UF = QStringLiteral("SP");
    n.Dest.CNPJCPF = QStringLiteral("11444777000161");
    n.Dest.xNome = QStringLiteral("CLIENTE");
    for (int i = 1; i <= itens; ++i) {
        auto& d = n.Det.New();
        d.Prod.nItem = i;
        d.Prod.cProd = QString::number(i);
        d.Prod.cEAN = QStringLiteral("7891234567895");
        d.Prod.xProd = QStringLiteral("PRODUTO DE TESTE COM ACENTUAÇÃO");
        d.Prod.NCM = QStringLiteral("84713012");
        d.Prod.CFOP = QStringLiteral("5102");
        d.Prod.uCom = QStringLiteral("UN");
        d.Prod.qCom = Moeda::deDouble(2);
        d.Prod.vUnCom = 12.5;
        d.Prod.vProd = Moeda::deDouble(25);
        d.Prod.cEANTrib = d.Prod.cEAN;
        d.Prod.uTrib = QStringLiteral("UN");
        d.Prod.qTrib = d.Prod.qCom;
        d.Prod.vUnTrib = 12.5;
        // ICMS carries its computed value, 18% of 25.00 = 4.50, while PIS and COFINS get only a
        // base and a rate.
        d.Imposto.ICMS.vBC = Moeda::deDouble(25);
        d.Imposto.ICMS.pICMS = Moeda::deDouble(18);
        d.Imposto.ICMS.vICMS = Moeda::deDouble(4.5);
        d.Imposto.PIS.vBC = Moeda::deDouble(25);
        d.Imposto.PIS.pPIS = Moeda::deDouble(1.65);
        d.Imposto.COFINS.vBC = Moeda::deDouble(25);
        d.Imposto.COFINS.pCOFINS = Moeda::deDouble(7.6);
    }
    // The payment follows from the item count, each item being worth 25.00: 25.00 for one item,
    // 12,500.00 for five hundred.
    n.pag.New().vPag = Moeda::deDouble(25.0 * itens);
    return n;
}

void BM_XmlDaNota(benchmark::State& estado) {
    nfe::TNFe n = nota(static_cast<int>(estado.range(0)));
    // Note and writer are made once, outside the timing, and `n` is declared first so that it
    // outlives `w`. A pass therefore measures the generation alone, repeated on the same writer.
    nfe::TNFeW w(n);
    for (auto _ : estado) {
        w.GerarXml();
        benchmark::DoNotOptimize(w.Gerador.ArquivoFormatoXML);
    }
}
// Two sizes tell the fixed cost of a note apart from the cost of its items: the gap between the
// results comes from 499 more items.
BENCHMARK(BM_XmlDaNota)->Arg(1)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies `main`; no application object or database is set up for this benchmark.
BENCHMARK_MAIN();
