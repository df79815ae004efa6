// TfrmLoc_fornecedor, "FORNECEDOR | Localizar": the list of suppliers.
#pragma once

#include "core/ui/localizar.h"

namespace cadastros {

class TfrmLoc_fornecedor : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit TfrmLoc_fornecedor(QWidget* pai = nullptr);
};

}  // namespace cadastros
