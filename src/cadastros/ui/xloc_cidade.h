// Tfrmxloc_cidade, "CIDADES | Localizar": picks a city.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmxloc_cidade : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_cidade(QWidget* pai = nullptr);
};

}  // namespace cadastros
