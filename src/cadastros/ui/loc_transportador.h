// Tfrmloc_transportador, "Localizar Transportador": the list of carriers, read afresh at each opening.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmloc_transportador : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_transportador(QWidget* pai = nullptr);
};

}  // namespace cadastros
