// Tfrmxloc_cnae, "CNAE | Localizar": picks an activity code.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmxloc_cnae : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_cnae(QWidget* pai = nullptr);
};

}  // namespace cadastros
