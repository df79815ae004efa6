// Tfrmxloc_financeira, "FINANCEIRA | Localizar": picks a finance company
// (the rows of c000013 marked FINANCEIRA = 1).
#pragma once

#include "core/ui/localizar.h"

namespace financeiro {

// Slots: NUMERO, BANCO, RESSARCIMENTO, PRAZO.
const core::DefinicaoBusca& buscaFinanceira();

class Tfrmxloc_financeira : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_financeira(QWidget* pai = nullptr);
};

}  // namespace financeiro
