// The product lookup's search: products joined with their stock balance (a
// product without a balance row is never listed), by name, code or barcode.
#pragma once

#include "core/localizar.h"
#include "db/modelo_tabela.h"

namespace produtos {

enum class ModoProduto { Nome, Codigo, CodBarras };
enum class SituacaoProduto { Ativos, Inativos, Todos };

// Empty text empties the list; "*" lists every product of the situation.
// Otherwise the column begins with (INÍCIO) or contains (PARTE) the text,
// ordered by it, a name compared without case or accents; with no match, a size-grid barcode beginning with the text
// lists its product, and failing that every product of the situation is
// listed. A failing statement leaves the list empty.
void pesquisarProdutos(db::Conexao& conexao, ModoProduto modo, core::Referencia referencia, const QString& texto,
                       SituacaoProduto situacao, db::ModeloTabela& modelo);

// The product list of the simplified product screen: code, name, unit and
// sale price of the products whose name begins with (INÍCIO) or contains
// (PARTE) the text, ignoring case and accents, ordered by name. An empty text
// lists nothing; a failing statement leaves the list empty.
const core::TabelaLista& listaProdutosPorNome();
void pesquisarProdutosPorNome(db::Conexao& conexao, core::Referencia referencia, const QString& texto,
                              db::ModeloTabela& modelo);

}  // namespace produtos
