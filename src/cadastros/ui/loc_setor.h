// Tfrmloc_setor, "Localizar Setor": the list of sectors.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmloc_setor : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_setor(QWidget* pai = nullptr);
};

}  // namespace cadastros
