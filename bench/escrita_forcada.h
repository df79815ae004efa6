// Forced writes of a benchmark's database, set straight through the engine.
#pragma once

#include "db/conexao.h"

namespace bench {

// Attaches with the forced-writes flag (the owner's attachment sets it in the
// file's header for good) and detaches; the database must have no other
// attachment at that moment.
void definirEscritaForcada(const db::Parametros& p, bool forcada);

}  // namespace bench
