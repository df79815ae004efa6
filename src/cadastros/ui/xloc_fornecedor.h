// Tfrmxloc_fornecedor, "FORNECEDOR | Localizar": picks a supplier.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class Tfrmxloc_fornecedor : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_fornecedor(QWidget* pai = nullptr);
    QPushButton *bcadastrar, *bcadastrar2;  // the register button and its twin
};

}  // namespace cadastros
