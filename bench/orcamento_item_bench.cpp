// A quote's item entry by barcode over 200,000 products: the product found by
// its barcode, its stock read, and the line added to the quote held in memory
// (totals recomputed); the quote is emptied every 100 items, so the figure is
// the time of one item of a 100-item quote. The raw reference reads the same
// product and balance rows straight through the engine's interface (each
// statement prepared and fetched, as a search typed once is), alternated with
// the entry item by item; medians are printed with the ratio.
#include "motor_direto.h"

#include "db/motor.h"
#include "orcamentos/orcamento.h"
#include "produtos/produto_venda.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace Firebird;

namespace {

constexpr int kProdutos = 200000;
constexpr int kItensOrcamento = 100;
using Relogio = std::chrono::steady_clock;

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

// The reference: each statement prepared on an attachment of its own and every row fetched.
class Direto {
public:
    explicit Direto(const db::Parametros& p)
        : master_(fb_get_master_interface()), st_(master_->getStatus()), prov_(master_->getDispatcher()) {
        att_ = bench::anexarDireto(master_, prov_, st_, p);
        tra_ = att_->startTransaction(&st_, 0, nullptr);
    }
    ~Direto() {
        tra_->commit(&st_);
        att_->detach(&st_);
        prov_->release();
        st_.dispose();
    }
    int ler(const QString& sql) {
        const std::string s = sql.toStdString();
        IStatement* stmt = att_->prepare(&st_, tra_, 0, s.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* saida = stmt->getOutputMetadata(&st_);
        std::vector<unsigned char> buf(saida->getMessageLength(&st_), 0);
        saida->release();
        IResultSet* rs = stmt->openCursor(&st_, tra_, nullptr, nullptr, nullptr, 0);
        int n = 0;
        while (rs->fetchNext(&st_, buf.data()) == IStatus::RESULT_OK)
            ++n;
        rs->close(&st_);
        stmt->free(&st_);
        return n;
    }

private:
    IMaster* master_;
    ThrowStatusWrapper st_;
    IProvider* prov_;
    IAttachment* att_ = nullptr;
    ITransaction* tra_ = nullptr;
};

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void ItemPorCodigoDeBarras(benchmark::State& state) {
    static Banco b;
    Direto direto(b.banco.parametros());
    orcamentos::Orcamento o;
    o.cabecalho.CODIGO = QStringLiteral("000001");
    std::vector<double> entrada, referencia;
    int i = 0;
    for (auto _ : state) {
        if (o.itens.size() >= kItensOrcamento)
            o = orcamentos::Orcamento{};
        const int n = (i++ * 7919) % kProdutos;
        const QString barra = QStringLiteral("789") + QString::number(n).rightJustified(10, u'0');
        const auto t0 = Relogio::now();
        const produtos::BuscaProduto busca = produtos::buscarProduto(b.conexao, barra, false);
        if (!busca.produto) {
            state.SkipWithError("produto não encontrado");
            break;
        }
        const produtos::ProdutoVenda& p = *busca.produto;
        const double estoque = produtos::estoqueAtual(b.conexao, p.codigo);
        benchmark::DoNotOptimize(orcamentos::estoqueLiberado(estoque, false, false, {}));
        o.adicionarItem(orcamentos::linhaDoProduto(p, 1, produtos::precoDaTabela(p, QString()), {}, {},
                                                   QStringLiteral("venda"), QStringLiteral("001")));
        const auto t1 = Relogio::now();
        benchmark::DoNotOptimize(direto.ler(QStringLiteral("select * from c000025 where CODBARRA = '%1' and SITUACAO = 0")
                                                .arg(barra)));
        benchmark::DoNotOptimize(direto.ler(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '%1'")
                                                .arg(p.codigo)));
        const auto t2 = Relogio::now();
        entrada.push_back(ms(t0, t1));
        referencia.push_back(ms(t1, t2));
    }
    const double me = mediana(entrada), mr = mediana(referencia);
    state.counters["item_ms"] = me;
    state.counters["direto_ms"] = mr;
    state.counters["razao"] = mr > 0 ? me / mr : 0;
}
BENCHMARK(ItemPorCodigoDeBarras)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1000);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
