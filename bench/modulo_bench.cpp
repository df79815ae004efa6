// Opening the data module on the embedded database, and one parameterised
// select on the auto-commit connection.
#include "core/modulo.h"
#include "db/motor.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The constructor body runs after both members exist, so it can already ask `banco` for its file
// name. Members are destroyed in reverse order: the folder goes first, then the database.
struct Ambiente {
    teste::BancoTeste banco;
    QTemporaryDir pasta;
    Ambiente() {
        platform::definirDiretorioAplicacao(pasta.path());
        QDir(pasta.path()).mkpath(QStringLiteral("ini"));
        QFile f(pasta.filePath(QStringLiteral("ini/com.ini")));
        f.open(QIODevice::WriteOnly);
        // One `arg` call fills both `%1` markers, so the two entries name the same database file.
        // `f` is closed when the constructor returns, before a benchmark enters its loop.
        f.write(QStringLiteral("999-001 %1\r\nloc-001 %1\r\n").arg(banco.arquivo()).toUtf8());
    }
};

void AbrirModulo(benchmark::State& state) {
    Ambiente a;
    teste::RoteiroInstalado d;
    for (auto _ : state) {
        // `m` dies at the end of each pass, so the time covers taking the module down as well as
        // opening it.
        auto m = core::criarModulo();
        benchmark::DoNotOptimize(m.get());
    }
}
BENCHMARK(AbrirModulo)->Unit(benchmark::kMillisecond);

void SelectParametrizadoAutoCommit(benchmark::State& state) {
    Ambiente a;
    db::Conexao c(db::Modo::AutoCommit);
    c.abrir(a.banco.parametros());
    // The query object is built once, outside the timing; a pass covers binding the parameter,
    // asking for the first row and closing.
    db::Consulta q(c, QStringLiteral("select CODIGO, TABELA, SEQUENCIA from C000000 where CODIGO = :codigo"));
    for (auto _ : state) {
        q.param(QStringLiteral("codigo"), QStringLiteral("000004"));
        bool achou = q.proxima();
        q.fechar();
        benchmark::DoNotOptimize(achou);
    }
}
BENCHMARK(SelectParametrizadoAutoCommit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // An unset and an empty variable count alike here; a value given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
