// TfrmCidade, "Cidades".
#pragma once

#include "cadastros/ui/grade_apoio.h"

namespace cadastros {

// Only the constructor is its own; the behaviour is inherited from GradeApoio.
class TfrmCidade : public GradeApoio {
    Q_OBJECT
public:
    explicit TfrmCidade(QWidget* pai = nullptr);
};

}  // namespace cadastros
