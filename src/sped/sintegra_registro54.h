// Register 54 of the Sintegra file: one line per work-table item of the
// invoices of models 01, 1A, 03, 06, 22 and 55.
#pragma once

#include "sped/registro_sintegra.h"

namespace sped {

// Sets the register-75 flag, then three passes: the company's outputs ("S")
// and own entries ("E") of SINTEGRA_SAIDA with their SINTEGRA_SAIDA_ITEM
// rows, then the purchases of SINTEGRA_ENTRADA with their
// SINTEGRA_ENTRADA_ITEM rows, charges 991 to 999 included. Each invoice row
// takes its own items, linked by the invoice's code. Only reads the database.
bool sRegistro54(ContextoRegistro& contexto, QString& erro, int& aceitos, int& recusados);

}  // namespace sped
