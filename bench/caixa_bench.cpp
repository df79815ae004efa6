// The cash book screen's show routine on a large book: the day's totals and the
// first screen of rows (one block of the grid), for the general desk and for
// an individual desk, a day of 20,000 rows among 1,000,000.
#include "caixa/movimento_caixa.h"
#include "db/motor.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLinhas = 1000000;
constexpr int kDias = 50;  // 20,000 rows a day
const QDate kDia(2026, 1, 25);

// One book shared by the benchmarks: 50 days from 2026-01-01, each day spread over ten desks.
struct Banco {
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    Banco() {
        conexao.abrir(banco.parametros());
        conexao.executar(
            QStringLiteral("execute block as declare i integer = 0; begin "
                           "while (i < %1) do begin "
                           "insert into c000044 (CODIGO, CODOPERADOR, DATA, ENTRADA, SAIDA, VALOR, MOVIMENTO, "
                           "HISTORICO, CODCONTA) values (lpad(:i + 1, 10, '0'), lpad(mod(:i / %2, 10) + 1, 6, '0'), "
                           "dateadd(mod(:i, %2) day to timestamp '2026-01-01 00:00:00'), 0.10, 0, 0.10, "
                           "mod(:i, 27), 'VENDA ' || :i, '000001'); "
                           "i = i + 1; end end")
                .arg(kLinhas)
                .arg(kDias));
        conexao.confirmar();
    }
};

Banco& banco() {
    static Banco b;
    return b;
}

void MostrarDia(benchmark::State& state, const QString& caixa) {
    Banco& b = banco();
    for (auto _ : state) {
        const auto totais = caixa::totaisDoDia(b.conexao, caixa, kDia);
        auto q = caixa::consultaDoDia(b.conexao, caixa, kDia);
        int n = 0;
        while (n < 100 && q->proxima())
            ++n;
        benchmark::DoNotOptimize(totais.saldo());
        benchmark::DoNotOptimize(n);
    }
}

void CaixaGeral(benchmark::State& state) { MostrarDia(state, caixa::kCaixaGeral); }
BENCHMARK(CaixaGeral)->Unit(benchmark::kMillisecond)->UseRealTime();

void CaixaIndividual(benchmark::State& state) { MostrarDia(state, QStringLiteral("000003")); }
BENCHMARK(CaixaIndividual)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
