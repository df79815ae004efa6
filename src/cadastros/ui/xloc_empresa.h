// Tfrmxloc_empresa, "EMPRESA | Localizar": picks a company of the group.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmxloc_empresa : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_empresa(QWidget* pai = nullptr);
};

}  // namespace cadastros
