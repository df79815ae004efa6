// A client's open quote brought into the sale being put together: its items
// become work rows, with their serials sold and grid stock lowered.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "vendas/contexto.h"
#include "vendas/itens_venda.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vendas {

extern const char* const kOrcamentoSemEstoque;  // "Existe produtos sem estoque disponível neste orçamento," …
extern const char* const kOrcamentoComServico;  // "Existe Serviços neste orçamento," …

// The quotes the sale screen may import: the client's quotes not turned into
// an invoice (GERA_NF 0), by code.
struct OrcamentoResumo {
    QString codigo;
    QDate data;
    QString cliente;  // the client's name
    core::Moeda total;
};
QList<OrcamentoResumo> orcamentosDoCliente(db::Conexao& conexao, const QString& codcliente);

// One row of c000057 as the import reads it.
struct ItemOrcamento {
    QString codproduto, codbarra, produto, unidade, serial, codgrade;
    double qtde = 0;
    core::Moeda unitario, total, desconto;
};
QList<ItemOrcamento> itensDoOrcamento(db::Conexao& conexao, const QString& codorcamento);

// Imports the quote into the terminal's work rows: first the stock test (the
// quantity of each product against its balance row; a product without one
// is skipped) and the service test, both only when selling without stock is
// not allowed; then every row with its serial or grid change in one short
// transaction, committed at once. A refusal (either test, a serial no longer
// in stock) is a RecusaVenda and nothing is imported. importando_orcamento is
// 1 during the import and 0 after it, whatever happened; vproximo_item moves
// on by the rows written. The quote itself is not changed. Returns the rows.
QList<ItemVenda> importarOrcamento(db::Conexao& conexao, const QString& codorcamento, ContextoVenda& contexto);

}  // namespace vendas
