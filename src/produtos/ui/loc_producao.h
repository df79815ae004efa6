// The production lookups: raw materials (Tfrmloc_materiaprima) and finished
// products (Tfrmloc_produto_industria). The caller takes the row the lookup
// was left on (`escolhido`), also after Esc; an empty list gives none.
#pragma once

#include "core/ui/localizar.h"

namespace produtos {

class Tfrmloc_materiaprima : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_materiaprima(QWidget* pai = nullptr);
};

class Tfrmloc_produto_industria : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_produto_industria(QWidget* pai = nullptr);
};

}  // namespace produtos
