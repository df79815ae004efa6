// The client lookup over 100,000 clients: a name prefix ("INÍCIO") against
// a search anywhere in the name ("PARTE"), each loading its first block of
// rows into the grid model as the dialog does.
#include "cadastros/localizar.h"
#include "db/motor.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kClientes = 100000;

// Names from 20 first names and 17 surnames with the row number after them,
// so a prefix of first name and surname finds a few hundred rows.
struct Banco {
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    Banco() {
        conexao.abrir(banco.parametros());
        conexao.executar(
            QStringLiteral(
                "execute block as declare i integer = 0; begin "
                "while (i < %1) do begin "
                "insert into c000007 (CODIGO, NOME, CPF, CIDADE, BAIRRO) values (lpad(:i + 1, 6, '0'), "
                "decode(mod(:i, 20), 0, 'ANA', 1, 'JOSE', 2, 'MARIA', 3, 'JOAO', 4, 'ANTONIO', 5, 'FRANCISCA', "
                "6, 'CARLOS', 7, 'PAULO', 8, 'PEDRO', 9, 'LUCAS', 10, 'LUIZ', 11, 'MARCOS', 12, 'LUIS', "
                "13, 'GABRIEL', 14, 'RAFAEL', 15, 'DANIEL', 16, 'MARCELO', 17, 'BRUNO', 18, 'EDUARDO', 'FELIPE') "
                "|| ' ' || decode(mod(:i / 20, 17), 0, 'SILVA', 1, 'SANTOS', 2, 'OLIVEIRA', 3, 'SOUZA', 4, "
                "'RODRIGUES', "
                "5, 'FERREIRA', 6, 'ALVES', 7, 'PEREIRA', 8, 'LIMA', 9, 'GOMES', 10, 'COSTA', 11, 'RIBEIRO', "
                "12, 'MARTINS', 13, 'CARVALHO', 14, 'ALMEIDA', 15, 'LOPES', 'SOARES') || ' ' || :i, "
                "lpad(mod(:i * 7919, 1000000000), 11, '0'), 'SANTOS', 'CENTRO'); "
                "i = i + 1; end end")
                .arg(kClientes));
        conexao.confirmar();
    }
};

Banco& banco() {
    static Banco b;
    return b;
}

void Pesquisa(benchmark::State& state, core::Referencia referencia, const QString& texto) {
    Banco& b = banco();
    db::ModeloTabela m;
    for (auto _ : state) {
        core::pesquisar(b.conexao, cadastros::buscaCliente(), QStringLiteral("NOME"), referencia, texto, m);
        benchmark::DoNotOptimize(m.rowCount());
    }
    state.counters["linhas"] = m.rowCount();
}

void ClienteInicio(benchmark::State& state) { Pesquisa(state, core::Referencia::Inicio, QStringLiteral("MARIA SO")); }
BENCHMARK(ClienteInicio)->Unit(benchmark::kMillisecond)->UseRealTime();

void ClienteParte(benchmark::State& state) { Pesquisa(state, core::Referencia::Parte, QStringLiteral("SOUZA 1")); }
BENCHMARK(ClienteParte)->Unit(benchmark::kMillisecond)->UseRealTime();

// "PARTE" "A" matches nearly every client: the grid shows its first block at
// once; reading every row, as the grid did before it loaded by blocks, for
// comparison.
void ClienteParteLargaPrimeiroBloco(benchmark::State& state) { Pesquisa(state, core::Referencia::Parte, QStringLiteral("A")); }
BENCHMARK(ClienteParteLargaPrimeiroBloco)->Unit(benchmark::kMillisecond)->UseRealTime();

void ClienteParteLargaTodasAsLinhas(benchmark::State& state) {
    Banco& b = banco();
    db::ModeloTabela m;
    for (auto _ : state) {
        core::pesquisar(b.conexao, cadastros::buscaCliente(), QStringLiteral("NOME"), core::Referencia::Parte,
                        QStringLiteral("A"), m);
        while (m.canFetchMore())
            m.fetchMore();
        benchmark::DoNotOptimize(m.rowCount());
    }
    state.counters["linhas"] = m.rowCount();
}
BENCHMARK(ClienteParteLargaTodasAsLinhas)->Unit(benchmark::kMillisecond)->UseRealTime();

// As typed at a till: lower case, with an accent the stored name lacks.
void ClienteInicioSemCaixaNemAcento(benchmark::State& state) {
    Pesquisa(state, core::Referencia::Inicio, QStringLiteral("marIá so"));
}
BENCHMARK(ClienteInicioSemCaixaNemAcento)->Unit(benchmark::kMillisecond)->UseRealTime();

// A CPF prefix typed with its punctuation, over the index without it.
void ClienteDocumentoInicio(benchmark::State& state) {
    Banco& b = banco();
    db::ModeloTabela m;
    for (auto _ : state) {
        core::pesquisar(b.conexao, cadastros::buscaCliente(), QStringLiteral("CPF"), core::Referencia::Inicio,
                        QStringLiteral("000.123"), m);
        benchmark::DoNotOptimize(m.rowCount());
    }
    state.counters["linhas"] = m.rowCount();
}
BENCHMARK(ClienteDocumentoInicio)->Unit(benchmark::kMillisecond)->UseRealTime();

// One client by a long prefix: what the index alone costs.
void ClienteInicioUmaLinha(benchmark::State& state) {
    Pesquisa(state, core::Referencia::Inicio, QStringLiteral("MARIA SOUZA 4822"));
}
BENCHMARK(ClienteInicioUmaLinha)->Unit(benchmark::kMillisecond)->UseRealTime();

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
