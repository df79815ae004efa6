// The product lookup over 200,000 products: by barcode, by a name prefix
// ("INÍCIO", a few hundred rows) and by a part of the name ("PARTE"), each
// loading its first block of rows into the grid model as the dialog does.
#include "db/motor.h"
#include "produtos/localizar_produto.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kProdutos = 200000;

// The constructor leaves the table filled and committed before any search. The running number ends
// each name and also makes the barcode, so both are unique: row 123456 becomes 'MARTELO NYLON
// 123456', code 123457, barcode 7890000123456.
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

// A static local, so the 200,000 inserts run once, when the first selected benchmark asks for it,
// and the later ones reuse the same connection.
Banco& banco() {
    static Banco b;
    return b;
}

void Pesquisa(benchmark::State& state, produtos::ModoProduto modo, core::Referencia referencia, const QString& texto) {
    // Taken before the timed loop, which keeps the fill out of the first benchmark's figures.
    Banco& b = banco();
    // One model serves all the iterations, so each search also pays for replacing the rows of the
    // one before, as a repeated search in one grid would.
    db::ModeloTabela m;
    for (auto _ : state) {
        produtos::pesquisarProdutos(b.conexao, modo, referencia, texto, produtos::SituacaoProduto::Ativos, m);
        benchmark::DoNotOptimize(m.rowCount());
    }
    state.counters["linhas"] = m.rowCount();
}

void ProdutoCodigoBarras(benchmark::State& state) {
    // All 13 digits are given, so although the search is by prefix, only row 123456 of the fill
    // matches.
    Pesquisa(state, produtos::ModoProduto::CodBarras, core::Referencia::Inicio, QStringLiteral("7890000123456"));
}
// Wall time sets the iteration count and is what gets compared, so time spent waiting on the disk
// or on engine threads counts too.
BENCHMARK(ProdutoCodigoBarras)->Unit(benchmark::kMillisecond)->UseRealTime();

void ProdutoNomeInicio(benchmark::State& state) {
    // Matches rows 25, 425, 825 and so on up to 199625: 500 products.
    Pesquisa(state, produtos::ModoProduto::Nome, core::Referencia::Inicio, QStringLiteral("PARAFUSO INOX"));
}
BENCHMARK(ProdutoNomeInicio)->Unit(benchmark::kMillisecond)->UseRealTime();

void ProdutoNomeParte(benchmark::State& state) {
    // The words sit after the kind, as in 'PORCA INOX 1226', so no name starts with them.
    Pesquisa(state, produtos::ModoProduto::Nome, core::Referencia::Parte, QStringLiteral("INOX 1"));
}
BENCHMARK(ProdutoNomeParte)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    // Takes the library's own options out of argv, such as a filter by name; the database is built
    // only if a benchmark then runs.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
