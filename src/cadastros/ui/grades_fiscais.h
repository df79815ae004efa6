// Tfrmcst ("CST | Código de Situação Tributária dos Produtos"),
// Tfrmmodelo_fiscal ("MODELO DE DOCUMENTO FISCAL") and TfrmAliquota
// ("Alíquotas"): the tax tables kept as grids, each row posted alone as the
// grid leaves it.
#pragma once

#include "cadastros/ui/grade_apoio.h"

namespace fiscal {

class Tfrmcst : public cadastros::GradeApoio {
    Q_OBJECT
public:
    explicit Tfrmcst(QWidget* pai = nullptr);
};

class Tfrmmodelo_fiscal : public cadastros::GradeApoio {
    Q_OBJECT
public:
    explicit Tfrmmodelo_fiscal(QWidget* pai = nullptr);
};

// The company's state column painted light yellow, the grid in focus.
class TfrmAliquota : public cadastros::GradeApoio {
    Q_OBJECT
public:
    explicit TfrmAliquota(QWidget* pai = nullptr);
    // The grid column of the company's state; -1 when the table has none.
    int colunaEmpresa() const { return colunaEmpresa_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    int colunaEmpresa_ = -1;
};

}  // namespace fiscal
