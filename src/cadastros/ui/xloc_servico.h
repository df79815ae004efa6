// Tfrmxloc_servico, "SERVIÇOS | Localizar": picks a service.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmxloc_servico : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_servico(QWidget* pai = nullptr);
};

}  // namespace cadastros
