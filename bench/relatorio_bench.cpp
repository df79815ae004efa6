// Rendering 1,000 data rows to PDF; the counter gives the time per page.
#include "platform/relatorio.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The names in brackets are dataset.column and must match the datasets defined in the benchmark
// below. The group band changes with GRUPO, and the group footer sums TOTAL.
const char* modelo = R"(<relatorio tamanho="8">
  <banda tipo="cabecalho" altura="12"><texto x="0" y="0" largura="190" altura="6">[fxemitente.NOME]</texto>
    <texto x="0" y="6" largura="190" altura="6">[fxrelatorio.LINHA1]</texto></banda>
  <banda tipo="grupo" condicao="[fsvenda.GRUPO]" altura="5"><texto x="0" y="0" largura="100" altura="5">Grupo [fsvenda.GRUPO]</texto></banda>
  <banda tipo="dados" dataset="fsvenda" altura="4.5">
    <texto x="0" y="0" largura="20" altura="4.5">[fsvenda.CODIGO]</texto>
    <texto x="20" y="0" largura="100" altura="4.5">[fsvenda.NOME]</texto>
    <texto x="120" y="0" largura="30" altura="4.5">[fsvenda.DATA]</texto>
    <texto x="150" y="0" largura="40" altura="4.5" alinhamento="direita" mascara="###,###,##0.00">[fsvenda.TOTAL]</texto>
  </banda>
  <banda tipo="rodape_grupo" altura="5"><texto x="100" y="0" largura="90" altura="5" alinhamento="direita" mascara="###,###,##0.00">[SUM(fsvenda.TOTAL)]</texto></banda>
  <banda tipo="rodape" altura="5"><texto x="0" y="0" largura="190" altura="5" alinhamento="direita">Página [Page] de [Pages]</texto></banda>
</relatorio>)";

void BM_PdfMilLinhas(benchmark::State& state)
{
    using namespace platform;
    Dados d;
    d.definir({QStringLiteral("fxemitente"), {QStringLiteral("NOME")}, {{QStringLiteral("MERCADO BOA VISTA LTDA")}}});
    d.definir({QStringLiteral("fxrelatorio"), {QStringLiteral("LINHA1")}, {{QStringLiteral("RELAÇÃO DE VENDAS")}}});
    // Values in a row are matched to these columns by position, so the row built in the loop must
    // keep this order.
    Dataset vendas{QStringLiteral("fsvenda"),
                   {QStringLiteral("GRUPO"), QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("DATA"),
                    QStringLiteral("TOTAL")},
                   {}};
    // i / 50 gives 20 groups, 0 to 19, of 50 rows each, already in group order. Dates wrap after a
    // year: row 365 is back on 2025-01-01.
    for (int i = 0; i < 1000; ++i)
        vendas.linhas.push_back({i / 50, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                                 QStringLiteral("CLIENTE NÚMERO %1").arg(i), QDate(2025, 1, 1).addDays(i % 365),
                                 i * 1.37});
    d.definir(vendas);
    // The template is parsed once, outside the measurement; the loop times only the layout and the
    // PDF writing.
    const Modelo m = lerModelo(modelo);
    QTemporaryDir dir;
    size_t paginas = 0;
    for (auto _ : state) {
        const Documento doc = montar(m, d);
        gravarPdf(doc, dir.filePath(QStringLiteral("b.pdf")));
        paginas = doc.paginas.size();
    }
    state.counters["paginas"] = double(paginas);
    // A rate divides the pages by the time, and inverting it gives seconds per page: 10 iterations
    // of 20 pages in 2 s come to 0.01.
    state.counters["s_por_pagina"] =
        benchmark::Counter(double(state.iterations()) * double(paginas), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PdfMilLinhas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Has to be set before QGuiApplication is built, which picks its platform then; offscreen lets
    // it run without a display, and a value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
