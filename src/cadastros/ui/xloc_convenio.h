// Tfrmxloc_convenio, "CONVENIO | Localizar": picks an agreement (c000071).
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmxloc_convenio : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_convenio(QWidget* pai = nullptr);
};

}  // namespace cadastros
