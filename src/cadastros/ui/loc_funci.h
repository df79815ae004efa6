// Tfrmloc_funci, "FUNCIONÁRIO | Localizar...": the list of employees.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmloc_funci : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_funci(QWidget* pai = nullptr);
    // Over the list the caller loads (the salesmen, for instance).
    Tfrmloc_funci(const core::DefinicaoLista& lista, QWidget* pai);
};

}  // namespace cadastros
