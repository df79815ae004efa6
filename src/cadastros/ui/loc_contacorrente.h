// Tfrmloc_contacorrente, "CONTA CORRENTE | Localizar": the list of bank accounts, with each bank's name.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmloc_contacorrente : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_contacorrente(QWidget* pai = nullptr);
};

}  // namespace cadastros
