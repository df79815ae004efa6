// A posted sale read back from the database into the record its prints
// take, for the reprint and for the forms that print the stored sale.
#pragma once

#include "db/conexao.h"
#include "vendas/cupom_venda.h"

#include <optional>

namespace vendas {

// The sale row's code, date, salesman name, subtotal, discount, surcharge,
// total and six means into dados; false, dados untouched, when no sale has
// the code. A client or salesman row that is gone leaves its name empty and
// the rest prints.
bool lerCabecalhoGravado(db::Conexao& conexao, const QString& codigoVenda, DadosCupom& dados);

// The whole sale as the reprint prints it: the emitting company, the header
// above, the client ("S/CLIE" is "CLIENTE ESPECIAL" with nothing else), the
// items from the sale's stock movements with the unit in place of the grid
// numbering, and the sale's receivables numbered from 1. nullopt when no
// sale has the code.
std::optional<DadosCupom> lerVendaGravada(db::Conexao& conexao, const QString& codigoVenda);

}  // namespace vendas
