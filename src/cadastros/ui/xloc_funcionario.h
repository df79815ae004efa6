// Tfrmxloc_Funcionario, "FUNCIONÁRIOS | Localizar": picks an employee.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmxloc_Funcionario : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_Funcionario(QWidget* pai = nullptr);
};

}  // namespace cadastros
