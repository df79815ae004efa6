// Record-code draws per second next to the bare statement they rest on: one
// update-and-return of the counter on the same auto-commit connection.
#include "core/codigos.h"
#include "support/banco_teste.h"

#include <benchmark/benchmark.h>

namespace {

struct Banco {
    teste::BancoTeste banco;
    db::Conexao econexao2{db::Modo::AutoCommit};
    Banco() { econexao2.abrir(banco.parametros()); }
};

void Codifica(benchmark::State& state) {
    Banco b;
    for (auto _ : state)
        benchmark::DoNotOptimize(core::codifica(b.econexao2, QStringLiteral("000032")));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Codifica)->Unit(benchmark::kMicrosecond)->UseRealTime();

void UpdateReturningDireto(benchmark::State& state) {
    Banco b;
    for (auto _ : state) {
        db::Consulta q(b.econexao2, QStringLiteral("update c000000 set SEQUENCIA = SEQUENCIA + 1 "
                                                   "where CODIGO = :CODIGO returning old.SEQUENCIA"));
        q.param(QStringLiteral("CODIGO"), QStringLiteral("000004"));
        q.executar();
        benchmark::DoNotOptimize(q.inteiro(QStringLiteral("SEQUENCIA")));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(UpdateReturningDireto)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
