// A stored output invoice read back into the invoice object: header, items,
// duplicates and the invoices it refers to, as the save left them.
#pragma once

#include "fiscal/nota_saida.h"

#include <optional>

namespace db {
class Conexao;
}

namespace fiscal {

// None when no header has that code. Items come in ITEM order, duplicates in
// NUMERO order.
std::optional<NotaSaida> lerNotaSaida(db::Conexao& conexao, const QString& codigo);

}  // namespace fiscal
