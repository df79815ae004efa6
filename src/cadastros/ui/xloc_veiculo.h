// Tfrmxloc_veiculo, "VEÍCULOS | Localizar": picks an own vehicle.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmxloc_veiculo : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_veiculo(QWidget* pai = nullptr);
};

}  // namespace cadastros
