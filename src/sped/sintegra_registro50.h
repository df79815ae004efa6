// Register 50 of the Sintegra file: one line per work-table header row (one
// invoice, one CFOP, one ICMS rate) of models 01, 1A, 03, 04, 06, 22 and 55.
#pragma once

#include "sped/registro_sintegra.h"

namespace sped {

// Three passes, in this order: the company's outputs ("S") and own entries
// ("E") of SINTEGRA_SAIDA with the client of `c000007` and emitter "P", then
// the purchases of SINTEGRA_ENTRADA with the supplier of `c000009` and
// emitter "T". Only reads the database.
bool sRegistro50(ContextoRegistro& contexto, QString& erro, int& aceitos, int& recusados);

}  // namespace sped
