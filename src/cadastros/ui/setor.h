// TfrmSetor, "SETOR | Ficha de Cadastro".
#pragma once

#include "cadastros/ui/grade_apoio.h"

namespace cadastros {

class TfrmSetor : public GradeApoio {
    Q_OBJECT
public:
    explicit TfrmSetor(QWidget* pai = nullptr);
};

}  // namespace cadastros
