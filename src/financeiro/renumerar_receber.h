// The settings screen's receivable renumbering.
#pragma once

#include "db/conexao.h"

namespace financeiro {

// Gives the open instalments (SITUACAO 1) of every sale that has more than one
// the codes sale code + "/01", "/02" ... in due-date order, moving their
// receipts (c000050.CODCONTA, by contaDoRecibo and the client) along. One
// posting, committed when it ends: were it held until the settings screen
// closes, its locked instalments would block every desk's receipts. A target
// code another instalment already holds stops it before anything is written
// (core::Erro naming the code). Returns the instalments whose code changed.
int renumerarReceber(db::Conexao& conexao);

}  // namespace financeiro
