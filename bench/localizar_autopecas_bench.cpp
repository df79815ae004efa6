// The auto-parts lookup over 200,000 products, as it runs at every keystroke:
// a name prefix ("INÍCIO"), a part of the name ("PARTE", the default) and a
// part of the code, each loading its first block of rows into the grid model.
#include "db/motor.h"
#include "db/modelo_tabela.h"
#include "produtos/ficha_ramo.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kProdutos = 200000;

// Members are destroyed in reverse order, so the connection goes before the database it's open on.
// In the fill, row 26 has mod 1 and 26 / 25 = 1, which gives 'PORCA INOX 26' with code 000027 and
// barcode 7890000000026.
struct Banco {
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    Banco() {
        conexao.abrir(banco.parametros());
        // names from 25 kinds and 16 materials with the row number after
        // them; the balance rows come from the product trigger
        conexao.executar(
            QStringLiteral(
                "execute block as declare i integer = 0; begin "
                "while (i < %1) do begin "
                "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, SITUACAO, ESTOQUE) values "
                "(lpad(:i + 1, 6, '0'), "
                "decode(mod(:i, 25), 0, 'PARAFUSO', 1, 'PORCA', 2, 'ARRUELA', 3, 'BROCA', 4, 'CHAVE', 5, 'ALICATE', "
                "6, 'MARTELO', 7, 'SERROTE', 8, 'TRENA', 9, 'NIVEL', 10, 'LIXA', 11, 'TINTA', 12, 'PINCEL', "
                "13, 'ROLO', 14, 'COLA', 15, 'FITA', 16, 'CABO', 17, 'TOMADA', 18, 'DISJUNTOR', 19, 'LAMPADA', "
                "20, 'CANO', 21, 'JOELHO', 22, 'REGISTRO', 23, 'TORNEIRA', 'VALVULA') || ' ' || "
                "decode(mod(:i / 25, 16), 0, 'ACO', 1, 'INOX', 2, 'LATAO', 3, 'COBRE', 4, 'PVC', 5, 'MADEIRA', "
                "6, 'ZINCO', 7, 'FERRO', 8, 'BRONZE', 9, 'ALUMINIO', 10, 'NYLON', 11, 'BORRACHA', 12, 'VIDRO', "
                "13, 'CERAMICA', 14, 'CROMADO', 'GALVANIZADO') || ' ' || :i, "
                "'789' || lpad(:i, 10, '0'), 'UN', 10, 0, 0); "
                "i = i + 1; end end")
                .arg(kProdutos));
        conexao.confirmar();
    }
};

// Filled on the first call and shared by the three searches. The library may call a benchmark
// function several times while it settles the iteration count, and a local database would be
// filled again each time.
Banco& banco() {
    static Banco b;
    return b;
}

void Pesquisa(benchmark::State& state, const produtos::FiltroProdutoAuto& f) {
    // Fetched ahead of the loop, so the fill that the first call triggers isn't timed.
    Banco& b = banco();
    db::ModeloTabela m;
    for (auto _ : state) {
        produtos::pesquisarProdutosAuto(b.conexao, f, m);
        benchmark::DoNotOptimize(m.rowCount());
    }
    // Counts the rows the last search loaded into the model, not all that match.
    state.counters["linhas"] = m.rowCount();
}

void AutoNomeInicio(benchmark::State& state) {
    produtos::FiltroProdutoAuto f;
    // Kind 0 with material 1 comes up at rows 25, 425, 825 and so on, every 400, so 500 products
    // start with this.
    f.produto = QStringLiteral("PARAFUSO INOX");
    f.inicio = true;
    Pesquisa(state, f);
}
BENCHMARK(AutoNomeInicio)->Unit(benchmark::kMillisecond)->UseRealTime();

void AutoNomeParte(benchmark::State& state) {
    produtos::FiltroProdutoAuto f;
    // Falls inside names such as 'MARTELO INOX 1231', where a prefix search would find nothing.
    f.produto = QStringLiteral("INOX 1");
    Pesquisa(state, f);
}
BENCHMARK(AutoNomeParte)->Unit(benchmark::kMillisecond)->UseRealTime();

void AutoCodigo(benchmark::State& state) {
    produtos::FiltroProdutoAuto f;
    // Found at different places in the codes: 001234, 012345, 123400.
    f.codigo = QStringLiteral("1234");
    Pesquisa(state, f);
}
BENCHMARK(AutoCodigo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // Must precede the first search, which opens the database.
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
