// Tfrmloc_regiao, "Localizar Região": the list of regions.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmloc_regiao : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_regiao(QWidget* pai = nullptr);
};

}  // namespace cadastros
