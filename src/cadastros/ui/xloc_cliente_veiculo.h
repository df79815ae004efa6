// Tfrmxloc_cliente_veiculo, "CLIENTES - Veículos | Localizar...": picks a client's vehicle.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmxloc_cliente_veiculo : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_cliente_veiculo(QWidget* pai = nullptr);
};

}  // namespace cadastros
