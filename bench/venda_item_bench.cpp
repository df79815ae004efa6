// Item entry by barcode over 200,000 products: the product found by its
// barcode, the stock left to the terminal, and the work row written and
// committed; the sale is cleared every 100 items, so the figure is the time of
// one item of a 100-item sale.
#include "db/motor.h"
#include "support/banco_teste.h"
#include "vendas/itens_venda.h"
#include "produtos/produto_venda.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// The barcode walk in the benchmark wraps at this count, so it must match the number of products
// loaded.
constexpr int kProdutos = 200000;
constexpr int kItensVenda = 100;

// The test database with its products and the connection to it. The database is declared first, so
// it exists before the connection opens and is destroyed after the connection has gone.
struct Banco {
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    Banco() {
        conexao.abrir(banco.parametros());
        // the balance rows come from the product trigger
        conexao.executar(QStringLiteral(
                             "execute block as declare i integer = 0; begin "
                             "while (i < %1) do begin "
                             "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, SITUACAO, ESTOQUE, "
                             "CST, ALIQUOTA, PISCOFINS) values (lpad(:i + 1, 6, '0'), 'PRODUTO ' || :i, "
                             "'789' || lpad(:i, 10, '0'), 'UN', 10, 0, 1000, '000', 18, 'S'); "
                             "i = i + 1; end end")
                             .arg(kProdutos));
        conexao.confirmar();
    }
};

// Times the whole entry of one item. The static database is filled on the first call, before the
// timed loop starts, and the clearing ahead of the loop removes rows a former call left for this
// terminal.
void ItemPorCodigoDeBarras(benchmark::State& state) {
    static Banco b;
    const QString terminal = QStringLiteral("001");
    vendas::ContextoVenda ctx;
    ctx.cabecalho.lvenda_codigo = QStringLiteral("000001");
    vendas::cancelarItens(b.conexao, terminal);
    int i = 0;
    for (auto _ : state) {
        // After item 100 the sale is emptied with the clock stopped, so the work table stays at
        // sale size and the clearing is not charged to an item.
        if (ctx.vproximo_item > kItensVenda) {
            state.PauseTiming();
            vendas::cancelarItens(b.conexao, terminal);
            ctx.vproximo_item = 1;
            state.ResumeTiming();
        }
        // Stepping by 7919, which shares no factor with 200000, jumps about the table and repeats
        // no product before all have been used: 0, 7919, 15838 and so on. At i = 26 the product
        // 205894 wraps to 5894. The fixed 1000 iterations keep the multiplication well inside an
        // int.
        const QString barra = QStringLiteral("789") + QString::number((i++ * 7919) % kProdutos).rightJustified(10, u'0');
        const produtos::BuscaProduto busca = produtos::buscarProduto(b.conexao, barra, false);
        if (!busca.produto) {
            state.SkipWithError("produto não encontrado");
            break;
        }
        const produtos::ProdutoVenda& p = *busca.produto;
        const double disponivel = produtos::estoqueDisponivel(b.conexao, terminal, p.codigo);
        // The answer is not needed here, so this keeps the compiler from dropping the check.
        benchmark::DoNotOptimize(vendas::estoqueSuficiente(disponivel));
        vendas::NovoItem n;
        n.item.CODPRODUTO = p.codigo;
        n.item.CODBARRAS = p.codbarra;
        n.item.PRODUTO = p.produto;
        n.item.NUMERACAO = p.unidade;
        n.item.QTDE = 1;
        n.item.UNITARIO = p.precovenda;
        n.item.TOTAL = p.precovenda;
        n.item.CST = p.cst;
        n.item.ALIQUOTA = p.aliquota;
        n.item.PISCOFINS = p.piscofins;
        vendas::inserirItem(b.conexao, terminal, n, ctx);
        // The item number is advanced by the caller; the test at the top of the loop relies on it.
        ++ctx.vproximo_item;
    }
}
// Wall-clock time is reported because waits for the disk belong to the cost of an item and would
// not show as processor time.
BENCHMARK(ItemPorCodigoDeBarras)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1000);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // The embedded engine is prepared before the first connection, which the benchmark opens when
    // it runs.
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
