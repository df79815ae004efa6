// The sales reports of a period: sales, their items and summaries, each over
// its template under rel/, previewed or written to a spreadsheet.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vendas_admin {

// The reports in the screen's order; the request names one by its position.
QStringList relatoriosVenda();
enum RelatorioVenda {
    kSintetica = 0,
    kAnalitica = 1,
    kVendasProdutos = 2,
    kResumoProdutos = 3,
    kResumoVendedor = 4,
    kVendasComissao = 5,
    kVendasRecebimento = 6,
    kResumoRecebimento = 7,
    kCurvaABC = 8,
    kComissao = 9,
    kCondicional = 10,
    kMetas = 11,
    kProdutosPorDia = 12,
    kEstatistica = 13,
    kEstatisticaHora = 14,
    kNfce = 15,
    kConciliacaoCartao = 16,
    kItensCancelados = 17,
    kVendasGrupos = 18,
    kFormasPagamento = 19,
    kVendasGruposDetalhado = 20,
};
// The reports that gather the rows of several stores in one run.
bool relatorioMultiloja(int relatorio);

QStringList formasPagamentoVenda();  // "TODAS", "DINHEIRO", ...
QStringList situacoesVenda();        // "TODAS", "ATIVAS", "CANCELADAS"

struct PedidoRelatorioVenda {
    int relatorio = kSintetica;
    QDate inicio, fim;  // both days whole
    // Picked entries ("000123 NAME"): the first six characters are the code;
    // "TODOS" (or empty) sets no condition.
    QString cliente, vendedor, produto, grupo, subgrupo, fornecedor, marca, cst;
    int caixa = 0;  // 0: every desk
    QString formaPagamento = QStringLiteral("TODAS");
    QString situacao = QStringLiteral("ATIVAS");
    bool comSerial = false;       // the group compared on the movement row (its subgroup column)
    bool baixadosENao = false;    // also exits that wrote off no stock (kind 99)
    bool agruparPorPreco = false; // product summary: one row per product and unit price
    bool apenasPendentes = false; // card conciliation: only the sales whose last instalment is still to come
};

// The template of a report as the request asks it ("rel\f000033.fr3" ...).
QString modeloRelatorioVenda(const PedidoRelatorioVenda& p);

// The work row: title, period and the filters chosen, in LINHA1 to LINHA7.
core::LinhaRelatorio linhaRelatorioVenda(const PedidoRelatorioVenda& p);

// The datasets the report's template reads, from one store's database.
std::vector<platform::Dataset> datasetsRelatorioVenda(db::Conexao& Conexao, const PedidoRelatorioVenda& p);
// The same for every report: the ABC curve reads the sales through `Conexao`
// and refills CL00006 of the report database (`ConexaoLocal`), whose rows it
// hands on by share, largest first.
std::vector<platform::Dataset> datasetsRelatorioVenda(db::Conexao& Conexao, db::Conexao& ConexaoLocal,
                                                      const PedidoRelatorioVenda& p);
// A salesman's commission bases of a period: the 5 % and 3 % parts of the
// sales that took money in at once (the subtotal, or only the cash-like means
// of a sale with a credit part) and of the receivables paid.
struct ComissaoVendedor {
    core::Moeda vista5, vista3, receb5, receb3;
};
ComissaoVendedor comissaoVendedor(db::Conexao& Conexao, const QString& vendedor, const QDate& inicio, const QDate& fim);

// "A" from a 70 % share up, "B" from 20 %, "C" below.
QString classeABC(double participacao);

// The sales-and-receipts report warns of the first salesman (in its order)
// without a commission rate; the report is shown all the same.
std::optional<QString> avisoSemComissao(const PedidoRelatorioVenda& p, const std::vector<platform::Dataset>& datasets);

// Rows of a further store appended to the ones read so far, dataset by dataset.
void juntarDatasets(std::vector<platform::Dataset>& todos, std::vector<platform::Dataset> loja);

// The multi-store reports over several stores' databases, in the given
// order, each read through a connection of its own that writes nothing; the
// caller's connections never move. A store that fails stops the run with
// its error.
std::vector<platform::Dataset> datasetsDasLojas(const std::vector<db::Parametros>& lojas, const PedidoRelatorioVenda& p);

// The report laid out over its datasets, the work row (written, then handed
// on from memory) and the company of `Conexao`. A missing template gives an
// empty report.
platform::Documento montarRelatorioVenda(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoRelatorioVenda& p,
                                         const std::vector<platform::Dataset>& datasets);

// The spreadsheet of a report: its datasets and the work row, one sheet each.
void exportarRelatorioVenda(db::Conexao& ConexaoLocal, const PedidoRelatorioVenda& p,
                            const std::vector<platform::Dataset>& datasets, const QString& arquivo);

// The user-log line of a report run.
QString logRelatorioVenda(int relatorio);

}  // namespace vendas_admin
