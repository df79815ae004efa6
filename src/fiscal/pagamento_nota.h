// The stored payment breakdown of an output invoice (c000061_1), written
// inside the invoice's posting.
#pragma once

#include "fiscal/nota_saida.h"

#include <optional>

namespace db {
class Conexao;
}

namespace fiscal {

// The invoice's row, updated or inserted: one row per invoice however often
// it is saved. `somaGravada` is the confirmed sum (conferirPagamento); the
// change already came off the cash, so TROCO is what is still left over.
void gravarPagamento(db::Conexao& conexao, const QString& codNota, const PagamentoNota& pagamento,
                     core::Moeda somaGravada);

// "No payment": the invoice's row goes.
void excluirPagamento(db::Conexao& conexao, const QString& codNota);

// The stored row, to fill the screen again: cash, cheques as post-dated,
// cards, credit, agreement, others, slip, discount, addition.
std::optional<PagamentoNota> lerPagamento(db::Conexao& conexao, const QString& codNota);

}  // namespace fiscal
