// Tfrmloc_veiculo, "Localizar Veículo": the list of own vehicles.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmloc_veiculo : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_veiculo(QWidget* pai = nullptr);
};

}  // namespace cadastros
