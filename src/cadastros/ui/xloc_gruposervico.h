// Tfrmxloc_gruposervico, "GRUPO DE SERVIÇOS | Localizar": picks a service group.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmxloc_gruposervico : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_gruposervico(QWidget* pai = nullptr);
};

}  // namespace cadastros
