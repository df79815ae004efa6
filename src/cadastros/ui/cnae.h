// TfrmCnae, "CNAE".
#pragma once

#include "cadastros/ui/grade_apoio.h"

namespace cadastros {

// Adds only a constructor; the grid's behaviour comes from GradeApoio.
class TfrmCnae : public GradeApoio {
    Q_OBJECT
public:
    explicit TfrmCnae(QWidget* pai = nullptr);
};

}  // namespace cadastros
