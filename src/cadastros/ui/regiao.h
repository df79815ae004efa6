// Tfrmregiao, "REGIÕES DE CLIENTE | Relação".
#pragma once

#include "cadastros/ui/grade_apoio.h"

namespace cadastros {

class Tfrmregiao : public GradeApoio {
    Q_OBJECT
public:
    explicit Tfrmregiao(QWidget* pai = nullptr);
};

}  // namespace cadastros
