// The DANFE of a 50-item note to PDF with the shipped template: data, layout, barcode and the written file.
#include "nfe/modelo.h"
#include "nfe_servicos/danfe_fr.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Each item is 2 units at 5, so 10, and fifty of them make the 500 set in the totals. Changing the
// count or the price means changing the totals as well.
nfe::TNFe notaDeCinquentaItens()
{
    using namespace nfe;
    TNFe n;
    n.infNFe.setVersao(4.0);
    n.infNFe.ID = QStringLiteral("NFe35191112345678000195550010000012341000012345");
    n.Ide.modelo = 55;
    n.Ide.serie = 1;
    n.Ide.nNF = 1234;
    n.Ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    n.Ide.dEmi = DataHora(2019, 11, 5, 14, 30, 15);
    n.Emit.CNPJCPF = QStringLiteral("12345678000195");
    n.Emit.xNome = QStringLiteral("MERCADO BOA VISTA LTDA");
    n.Dest.xNome = QStringLiteral("CLIENTE EXEMPLO S/A");
    n.Dest.CNPJCPF = QStringLiteral("98765432000198");
    for (int i = 1; i <= 50; ++i) {
        auto& p = n.Det.Add().Prod;
        // Pads the number with zeros to six digits: item 7 becomes "000007".
        p.cProd = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        p.xProd = QStringLiteral("PRODUTO DE TESTE NÚMERO %1 COM UMA DESCRIÇÃO LONGA").arg(i);
        p.NCM = QStringLiteral("22021000");
        p.CFOP = QStringLiteral("5102");
        p.uCom = p.uTrib = QStringLiteral("UN");
        p.qCom = p.qTrib = Moeda::de(2);
        p.vUnCom = p.vUnTrib = 5;
        p.vProd = Moeda::de(10);
    }
    n.Total.ICMSTot.vProd = n.Total.ICMSTot.vNF = Moeda::de(500);
    n.procNFe.nProt = QStringLiteral("135190000000001");
    n.procNFe.cStat = 100;
    return n;
}

void BM_DanfeCinquentaItensEmPdf(benchmark::State& state)
{
    // The PDFs go to a temporary folder that is removed when the benchmark function returns.
    QTemporaryDir dir;
    nfe::TDUVoNFeDANFEFR danfe;
    nfe::ConfigurarDANFEFRComoNoSistema(danfe);
    danfe.FastFile = QStringLiteral(OMBRISA_FONTES_DIR "/rel/danfe/DANFE.fr3");
    danfe.SetPathPDF(dir.path());
    // Built once outside the loop, so the time measured is that of the printing alone.
    const nfe::TNFe n = notaDeCinquentaItens();
    for (auto _ : state) {
        danfe.ImprimirDANFEPDF(&n);
        if (danfe.ArquivoPDF().isEmpty()) state.SkipWithError("sem PDF");
    }
    // Read after the loop, so it shows the page count left by the last print.
    state.counters["paginas"] = double(danfe.FR().frxReport().paginas.size());
}
BENCHMARK(BM_DanfeCinquentaItensEmPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QGuiApplication is constructed, so the variable has to be set
    // before it. A value already in the environment is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
