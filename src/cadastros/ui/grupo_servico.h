// Tfrmgrupo_servico, "GRUPO DE SERVIÇOS | Relação".
#pragma once

#include "cadastros/ui/grade_apoio.h"

namespace cadastros {

class Tfrmgrupo_servico : public GradeApoio {
    Q_OBJECT
public:
    explicit Tfrmgrupo_servico(QWidget* pai = nullptr);
};

}  // namespace cadastros
