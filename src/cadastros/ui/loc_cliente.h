// Tfrmloc_cliente, "Localizar Cliente": the list of clients.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmloc_cliente : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_cliente(QWidget* pai = nullptr);
};

}  // namespace cadastros
