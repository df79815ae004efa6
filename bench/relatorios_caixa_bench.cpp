// The cash reports on a year's book: 1,000,000 cash-book rows, 100,000
// instalments and 20,000 payables. The cash reports' totals for one month,
// and the year's cash flow from its statement to a laid-out document.
#include "caixa/fluxo_caixa.h"
#include "caixa/relatorios_caixa.h"
#include "db/motor.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

// The members are built in declaration order and destroyed in reverse, so the three connections go
// before banco does. The constructor body opens them with the same parameters and then loads the
// year's book through conexao.
struct Banco {
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao local{db::Modo::Explicito};
    Banco() {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        local.abrir(banco.parametros());
        // 2,740 rows a day over 365 days, ten desks, kinds 0 to 26
        conexao.executar(QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < 1000000) do begin "
            "insert into c000044 (CODIGO, CODOPERADOR, DATA, ENTRADA, SAIDA, VALOR, MOVIMENTO, HISTORICO, CODCONTA, "
            "SITUACAO) values (lpad(:i + 1, 10, '0'), lpad(mod(:i, 10) + 1, 6, '0'), "
            "dateadd(mod(:i, 365) day to timestamp '2026-01-01 00:00:00'), 0.10, 0, 0.10, mod(:i, 27), "
            "'VENDA ' || :i, '000001', 1); i = i + 1; end end"));
        // Even rows are paid and odd ones open: row 0 gets a payment date equal to its due date,
        // 35.5 paid and SITUACAO 2; row 1 gets a null payment date, 35.5 outstanding and SITUACAO
        // 1.
        conexao.executar(QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < 100000) do begin "
            "insert into c000049 (CODIGO, CODCLIENTE, DATA_VENCIMENTO, DATA_PAGAMENTO, VALOR_ATUAL, VALOR_PAGO, "
            "SITUACAO) values (lpad(:i + 1, 12, '0'), lpad(mod(:i, 500) + 1, 6, '0'), "
            "dateadd(mod(:i, 365) day to timestamp '2026-01-01 00:00:00'), "
            "iif(mod(:i, 2) = 0, dateadd(mod(:i, 365) day to timestamp '2026-01-01 00:00:00'), null), "
            "iif(mod(:i, 2) = 0, 0, 35.5), iif(mod(:i, 2) = 0, 35.5, 0), iif(mod(:i, 2) = 0, 2, 1)); "
            "i = i + 1; end end"));
        // One payable in three is paid, 6,667 of the 20,000; the others keep a null payment date
        // and SITUACAO 1.
        conexao.executar(QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < 20000) do begin "
            "insert into c000046 (CODIGO, CODFORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_PAGAMENTO, VALOR, LIQUIDO, "
            "VALORPAGO, SITUACAO) values (lpad(:i + 1, 6, '0'), lpad(mod(:i, 50) + 1, 6, '0'), "
            "dateadd(mod(:i, 365) day to timestamp '2026-01-01 00:00:00'), "
            "dateadd(mod(:i, 365) day to timestamp '2026-01-01 00:00:00'), "
            "iif(mod(:i, 3) = 0, dateadd(mod(:i, 365) day to timestamp '2026-01-01 00:00:00'), null), "
            "120, 120, iif(mod(:i, 3) = 0, 120, 0), iif(mod(:i, 3) = 0, 2, 1)); i = i + 1; end end"));
        // The rows must be committed before the other two connections can see them, since each
        // reads in transactions of its own.
        conexao.confirmar();
    }
};

// Built on the first call, so main must have prepared the engine by then. Both benchmarks call it
// before their timing loop, which keeps the loading out of the figures.
Banco& banco() {
    static Banco b;
    return b;
}

void TotaisDoMes(benchmark::State& state) {
    Banco& b = banco();
    caixa::PedidoRelatorioCaixa p;
    p.relatorio = QStringLiteral("FOLHA DE CAIXA");
    p.inicio = QDate(2026, 6, 1);
    p.fim = QDate(2026, 6, 30);
    // June covers day offsets 151 to 180, each with 2,740 cash-book rows, so a run totals 82,200
    // of the 1,000,000.
    for (auto _ : state) {
        const auto l = caixa::linhaRelatorioCaixa(b.conexao, p);
        benchmark::DoNotOptimize(l.VALOR[0]);
    }
}
BENCHMARK(TotaisDoMes)->Unit(benchmark::kMillisecond)->UseRealTime();

void FluxoDoAno(benchmark::State& state) {
    Banco& b = banco();
    for (auto _ : state) {
        const auto doc = caixa::gerarFluxoCaixa(b.conexao, b.econexao2, b.local, QDate(2026, 1, 1), QDate(2026, 1, 1),
                                                QDate(2026, 12, 31), {});
        benchmark::DoNotOptimize(doc.paginas.size());
        // Overwritten on every iteration, so the counter shows the last document's page count.
        state.counters["paginas"] = double(doc.paginas.size());
    }
}
BENCHMARK(FluxoDoAno)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first; a value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    platform::definirDiretorioAplicacao(QStringLiteral(OMBRISA_FONTES_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
