// The chart-of-accounts lookups: the searching Tfrmxloc_CONTA and the simple
// Tfrmloc_conta, both captioned "PLANO DE CONTAS | Localizar".
#pragma once

#include "caixa/plano_contas.h"

#include <QWidget>

#include <optional>

namespace caixa {

// What a caller may narrow the searching lookup to (no SQL travels).
struct FiltroConta {
    int tipo = 0;             // 1 or 2; 0 any
    int nivelMenorQue = 0;    // 0: any level
};

// Tfrmxloc_CONTA: a choice writes vretorno1 = CODIGO, vretorno2 = NIVEL,
// vretorno3 = CLASSIFICACAO; closing without one empties vretorno1 and vretorno2.
std::optional<Conta> Tfrmxloc_CONTA(const FiltroConta& filtro, QWidget* pai);

// Tfrmloc_conta: every account ordered by name, incremental search on the name;
// vretorno1..4 = CODIGO, NIVEL, CLASSIFICACAO, CONTA of the row it closed on.
std::optional<Conta> Tfrmloc_conta(QWidget* pai);

}  // namespace caixa
