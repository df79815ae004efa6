// Tfrmxloc_transportador, "TRANSPORTADOR | Localizar": picks a carrier.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmxloc_transportador : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_transportador(QWidget* pai = nullptr);
};

}  // namespace cadastros
