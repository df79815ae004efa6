// A product's entries or exits list for one month among 1,000,000 stock
// movements of 2,000 products over four years, as the product screens run it.
#include "db/motor.h"
#include "produtos/ficha_produto.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kMovimentos = 1000000;
constexpr int kProdutos = 2000;

// The connection is declared after the database, so it is destroyed first, while the database is
// still there.
struct Banco {
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    Banco() {
        conexao.abrir(banco.parametros());
        // The loop runs inside the engine, one statement for the whole table. Codes start at one:
        // i = 776 gives '000777', the product that the benchmarks query.
        conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin "
                                        "while (i < %1) do begin "
                                        "insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, ESTOQUE, SITUACAO) values "
                                        "(lpad(:i + 1, 6, '0'), 'PRODUTO ' || :i, 10, 0, 0); i = i + 1; end end")
                             .arg(kProdutos));
        conexao.confirmar();
        // kinds 1 and 2 alternating, spread over 1,461 days; each product gets
        // about 500 movements, some 10 a month
        for (int bloco = 0; bloco < kMovimentos; bloco += 100000) {
            // Ten blocks of 100,000 rows, each committed by itself. With i = 2776, mod(i, 2000) +
            // 1 is product 777; i / 2000 is 1, an integer division, so the kind is 2 and the stock
            // sign -1. The row before it for that product, i = 776, has kind 1 and sign +1, and
            // its date lies 5432 mod 1461 = 1049 days after the start.
            conexao.executar(QStringLiteral("execute block as declare i integer = %1; begin "
                                            "while (i < %2) do begin "
                                            "insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE, "
                                            "MOVIMENTO_ESTOQUE, UNITARIO, TOTAL, CODCLIENTE) values "
                                            "(:i, lpad(mod(:i, %3) + 1, 6, '0'), 1 + mod(:i / %3, 2), "
                                            "dateadd(mod(:i * 7, 1461) day to timestamp '2023-01-01 08:00:00'), 1, "
                                            "iif(mod(:i / %3, 2) = 0, 1, -1), 10, 10, '000001'); "
                                            "i = i + 1; end end")
                                 .arg(bloco)
                                 .arg(bloco + 100000)
                                 .arg(kProdutos));
            conexao.confirmar();
        }
    }
};

// Built on the first call and then shared, so the million rows are inserted once for both
// benchmarks. That first call comes from inside a benchmark, after `main` has prepared the engine;
// a global object would be built too early.
Banco& banco() {
    static Banco b;
    return b;
}

void Lista(benchmark::State& state, bool saidas) {
    // Fetched ahead of the loop to keep the filling of the tables out of the measured time.
    Banco& b = banco();
    // Lives outside the loop so that the last list can still be counted after it.
    produtos::ListaMovimentos l;
    for (auto _ : state) {
        l = produtos::listarMovimentos(b.conexao, {QStringLiteral("000777"), QDate(2025, 3, 1), QDate(2025, 3, 31),
                                                   saidas, std::nullopt});
        benchmark::DoNotOptimize(l.totalQtde);
    }
    state.counters["linhas"] = static_cast<double>(l.linhas.size());
}

void EntradasDoMes(benchmark::State& state) { Lista(state, false); }
// Wall-clock time is used, so waiting on the disk counts as well as processor time.
BENCHMARK(EntradasDoMes)->Unit(benchmark::kMillisecond)->UseRealTime();

void SaidasDoMes(benchmark::State& state) { Lista(state, true); }
BENCHMARK(SaidasDoMes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // Has to come before the benchmarks run, because the first of them opens the database.
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
