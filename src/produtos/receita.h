// The recipe list's writes: rows of c000024 typed in place, each committed as
// it is posted.
#pragma once

#include "db/conexao.h"
#include "produtos/composicao.h"

namespace produtos {

// Posts a row of the list: one without a code is new and draws it on "000024"
// (on the auto-commit connection, so a drawn code stays spent); committed. An
// empty name or one past the column's 20 characters is refused before any code
// is drawn. A renamed row is compared with `lida`, the row as the list read
// it (core::linhaNova for a new one), as gravarReceita does. Returns the row
// as written.
Receita gravarReceitaLista(db::Conexao& conexao, db::Conexao& econexao2, Receita r, const Receita* lida);

}  // namespace produtos
