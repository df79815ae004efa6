// The receivables manager's list on 100,000 instalments of 5,000 clients, 80,000
// of them open: one client's open instalments with today's interest, and every
// client's ("*" with "Abertas"): the first screen, then the whole list with its totals.
#include "core/estrutura.h"
#include "db/motor.h"
#include "financeiro/contas_receber.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// 100,000 instalments over 5,000 clients make 20 each. Since 5,000 is a multiple of 5, the
// one-in-five rule marks a client's instalments either all paid or all open.
constexpr int kParcelas = 100000;
constexpr int kClientes = 5000;
// Fixed, so the overdue days and the interest do not drift with the day of the run. Due dates run
// from 2025-03-10 for 730 days, which puts day 365 on this date and leaves days 0 to 364 overdue.
const QDate kHoje(2026, 3, 10);

struct Banco {
    // Declared before conexao, so it is destroyed after it: members go in reverse order.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    financeiro::ConfiguracaoJuros cfg{10, 0.33, 2};
    Banco() {
        conexao.abrir(banco.parametros());
        // a template made before the lists' indexes gets them, as a live database does
        core::GarantirIndices(conexao);
        conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin "
                                        "while (i < %1) do begin "
                                        "insert into c000007 (CODIGO, NOME, SITUACAO) values (lpad(:i + 1, 6, '0'), "
                                        "'CLIENTE ' || :i, 1); i = i + 1; end end")
                             .arg(kClientes));
        // instalment n of client c, due over two years around today; one in five paid
        conexao.executar(
            QStringLiteral("execute block as declare i integer = 0; begin "
                           "while (i < %1) do begin "
                           "insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, "
                           "VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, DOCUMENTO, TIPO, SITUACAO, FILTRO) values "
                           "(lpad(:i, 9, '0'), lpad(:i / 20, 6, '0'), lpad(mod(:i, %2) + 1, 6, '0'), "
                           "timestamp '2025-01-01 00:00:00', dateadd(mod(:i * 7, 730) day to timestamp '2025-03-10 00:00:00'), "
                           "100.10, iif(mod(:i, 5) = 0, 100.10, 0), iif(mod(:i, 5) = 0, 0, 100.10), 'DOC ' || :i, "
                           "'CARTEIRA', iif(mod(:i, 5) = 0, 2, 1), 0); "
                           "i = i + 1; end end")
                .arg(kParcelas)
                .arg(kClientes));
        conexao.confirmar();
    }
};

// Built on the first call and shared by the three benchmarks, so the fill runs once even though
// the library may call a benchmark several times to settle its iteration count. That first call
// comes before the timing loop and after main has prepared the engine.
Banco& banco() {
    static Banco b;
    return b;
}

financeiro::Filtro filtro(const QString& cliente) {
    financeiro::Filtro f;
    f.cliente = cliente;
    f.hoje = kHoje;
    return f;
}

// Client 002500 holds the instalments where i mod 5000 is 2499. 2499 mod 5 is 4, so none of the 20
// is paid.
void UmCliente(benchmark::State& state) {
    Banco& b = banco();
    size_t n = 0;
    for (auto _ : state) {
        // The list is built anew in each iteration, so opening it is part of the measured time.
        financeiro::ListaParcelas l(b.conexao, filtro(QStringLiteral("002500")), b.cfg);
        l.completar();
        n = l.linhas().size();
        benchmark::DoNotOptimize(l.totais().total);
    }
    state.counters["linhas"] = double(n);
}
// Wall-clock time is reported instead of CPU time, so waits on the disk count too.
BENCHMARK(UmCliente)->Unit(benchmark::kMillisecond)->UseRealTime();

void TodosPrimeiraTela(benchmark::State& state) {
    Banco& b = banco();
    for (auto _ : state) {
        financeiro::ListaParcelas l(b.conexao, filtro({}), b.cfg);
        // Asks for 60 rows and then drops the list, so each iteration measures starting afresh and
        // not reading on.
        benchmark::DoNotOptimize(l.ler(60));
    }
}
BENCHMARK(TodosPrimeiraTela)->Unit(benchmark::kMillisecond)->UseRealTime();

void TodosCompleto(benchmark::State& state) {
    Banco& b = banco();
    size_t n = 0;
    for (auto _ : state) {
        financeiro::ListaParcelas l(b.conexao, filtro({}), b.cfg);
        l.completar();
        n = l.linhas().size();
        benchmark::DoNotOptimize(l.totais().total);
    }
    state.counters["linhas"] = double(n);
}
// The count is fixed at three because each pass goes through 80,000 open instalments.
BENCHMARK(TodosCompleto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // Must run before the benchmarks, whose first call to banco() opens the database.
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
