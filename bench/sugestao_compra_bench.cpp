// The purchase suggestion of a supplier with 2,000 active products over
// 500,000 sale movements (a year of sales of 5,000 products), against the
// same grouped statement run raw (rows fetched, nothing converted).
#include "cadastros/sugestao_compra.h"
#include "db/motor.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

constexpr int kProdutos = 5000;         // 2,000 of them the supplier's, all active
// The supplier's products are the codes 000001 to 002000. The others are spread by mod(:i, 40) + 2
// over suppliers 000002 to 000041.
constexpr int kDoFornecedor = 2000;
constexpr int kVendas = 500000;

// The last day is also written as a literal in the sales insert below, so the two must change
// together. Ninety days back gives a start of 1 April 2026.
const QDate kFim(2026, 6, 30);
const QDate kInicio = kFim.addDays(-90);

// The connection is declared after the database, so it is destroyed first and is closed by the
// time the database goes away.
struct Banco {
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    Banco() {
        conexao.abrir(banco.parametros());
        conexao.executar(QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < %1) do begin "
            "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOCUSTO, SITUACAO, ESTOQUE, CODFORNECEDOR) "
            "values (lpad(:i + 1, 6, '0'), 'PRODUTO ' || :i, '789' || lpad(:i, 10, '0'), 'UN', 2.5, 0, 20, "
            "iif(:i < %2, '000001', lpad(mod(:i, 40) + 2, 6, '0'))); i = i + 1; end end")
                              .arg(kProdutos)
                              .arg(kDoFornecedor));
        conexao.confirmar();
        // sales spread over the year before kFim, one product after the other
        for (int bloco = 0; bloco < 10; ++bloco) {
            // Ten blocks of 50,000 rows, each committed on its own; the second covers 50,000 to
            // 99,999. Every product gets 100 sales: 000001 takes rows 0, 5000, 10000 and so on,
            // dated 0, 255 and 145 days before the end.
            conexao.executar(QStringLiteral(
                "execute block as declare i integer = %1; begin while (i < %2) do begin "
                "insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE, DATA) values "
                "(lpad(:i + 1, 10, '0'), lpad(mod(:i, %3) + 1, 6, '0'), 2, 1, -1, "
                "dateadd(-mod(:i, 365) day to timestamp '2026-06-30 12:00')); i = i + 1; end end")
                                 .arg(bloco * kVendas / 10)
                                 .arg((bloco + 1) * kVendas / 10)
                                 .arg(kProdutos));
            conexao.confirmar();
        }
    }
};

Banco& banco() {
    // Built on first use and shared by both benchmarks, so it is filled once and outside the timed
    // loops.
    static Banco b;
    return b;
}

void SugestaoCompra(benchmark::State& state) {
    Banco& b = banco();
    qsizetype linhas = 0;
    for (auto _ : state) {
        const auto l = produtos::sugestaoCompra(b.conexao, QStringLiteral("000001"), kInicio, kFim);
        linhas = l.size();
        benchmark::DoNotOptimize(linhas);
    }
    state.counters["linhas"] = double(linhas);
}
BENCHMARK(SugestaoCompra)->Unit(benchmark::kMillisecond)->UseRealTime();

void SugestaoCompraSqlPuro(benchmark::State& state) {
    Banco& b = banco();
    int linhas = 0;
    for (auto _ : state) {
        // Built inside the loop, so each iteration pays for setting up the statement as well as
        // for fetching its rows.
        db::Consulta q(b.conexao, produtos::sqlSugestaoCompra());
        // FIM is midnight of the day after kFim, so the sales at 12:00 on the last day lie before
        // it.
        q.param(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000001"))
            .param(QStringLiteral("INICIO"), QDateTime(kInicio, QTime(0, 0)))
            .param(QStringLiteral("FIM"), QDateTime(kFim.addDays(1), QTime(0, 0)));
        // Starts again on every iteration, so the counter shows one pass and can be held against
        // the other benchmark's.
        linhas = 0;
        while (q.proxima())
            ++linhas;
        benchmark::DoNotOptimize(linhas);
    }
    state.counters["linhas"] = linhas;
}
BENCHMARK(SugestaoCompraSqlPuro)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // Has to come before the benchmarks run, because the first of them opens the database through
    // banco().
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
