// 500,000 lines of register 54 and the closing 90 through the Sintegra
// formatter (the figure asked of it: at most a second), beside the raw
// reference: the same count of 126-character lines put together from fixed
// pieces with no parsing or checking.
#include "sped/formatador_sintegra.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLinhas = 500000;

QStringList argumentos(int i) {
    return {QStringLiteral("11.222.333/0001-81"), QStringLiteral("55"), QStringLiteral("1"),
            QString::number(100000 + i % 900000), QStringLiteral("5102"), QStringLiteral("000"),
            QString::number(1 + i % 990), QStringLiteral("P%1").arg(i % 100000), QStringLiteral("%1,500").arg(i % 1000),
            QStringLiteral("%1,25").arg(i % 100000), QStringLiteral("0,00"), QStringLiteral("%1,25").arg(i % 100000),
            QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("18,00")};
}

void Formatador54e90(benchmark::State& estado) {
    std::vector<QStringList> entradas;
    entradas.reserve(1000);
    for (int i = 0; i < 1000; ++i)
        entradas.push_back(argumentos(i));
    for (auto _ : estado) {
        sped::FormatadorSintegra f;
        f.Inicia_SIntegra();
        qsizetype tamanho = f.Registro10({QStringLiteral("11.222.333/0001-81"), QStringLiteral("110042490114"),
                                          QStringLiteral("LOJA"), QStringLiteral("CAMPINAS"), QStringLiteral("SP"),
                                          QString(), QStringLiteral("01/02/2024"), QStringLiteral("29/02/2024"),
                                          QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1")})
                                .size();
        for (int i = 0; i < kLinhas; ++i)
            tamanho += f.Registro54(entradas[static_cast<size_t>(i % 1000)]).size();
        tamanho += f.Registro90().size();
        f.Finaliza_SIntegra();
        benchmark::DoNotOptimize(tamanho);
    }
    estado.SetItemsProcessed(estado.iterations() * kLinhas);
}
BENCHMARK(Formatador54e90)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReferenciaSemVerificar(benchmark::State& estado) {
    for (auto _ : estado) {
        qsizetype tamanho = 0;
        for (int i = 0; i < kLinhas; ++i) {
            QString linha;
            linha.reserve(128);
            linha += QStringLiteral("5411222333000181551  ");
            linha += QString::number(100000 + i % 900000);
            linha += QStringLiteral("5102000");
            linha += QString::number(1 + i % 990).rightJustified(3, u'0');
            linha += QStringLiteral("P%1").arg(i % 100000).leftJustified(14, u' ');
            linha += QString::number(i % 1000 * 1000 + 500).rightJustified(11, u'0');
            linha += QString::number(i % 100000 * 100 + 25).rightJustified(12, u'0');
            linha += QStringLiteral("000000000000");
            linha += QString::number(i % 100000 * 100 + 25).rightJustified(12, u'0');
            linha += QStringLiteral("0000000000000000000000001800");
            tamanho += linha.size();
        }
        benchmark::DoNotOptimize(tamanho);
    }
    estado.SetItemsProcessed(estado.iterations() * kLinhas);
}
BENCHMARK(ReferenciaSemVerificar)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
