// Tfrmloc_grupo_servico, "SERVIÇOS | Localizar Grupo": the list of service groups.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmloc_grupo_servico : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_grupo_servico(QWidget* pai = nullptr);
};

}  // namespace cadastros
