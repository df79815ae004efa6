// Tfrmproduto_gradeI, "INDUSTRIALIZAÇÃO | Grade": a production run's quantity
// split over the finished product's size grid. It edits the lines it is
// given; the caller writes them (the run or the split's own posting).
#pragma once

#include "produtos/lote_producao.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace produtos {

class Tfrmproduto_gradeI : public QDialog {
    Q_OBJECT
public:
    Tfrmproduto_gradeI(QList<RateioGrade>& linhas, double qtdeProduto, QWidget* pai = nullptr);

    QTableWidget* grade;  // "NUMERAÇÃO", "QUANTIDADE"
    QLabel *lqtde_produto, *lqtde_digitada, *ldiferenca;
    QPushButton* bgravar;

    double digitado() const { return somaRateio(linhas_); }
    double diferenca() const { return digitado() - qtdeProduto_; }
    // "F2 | Gravar": stays open, with the warning, while something was typed
    // and the split does not add up; otherwise closes.
    bool gravar();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar();
    void editado(int linha, int coluna);

    QList<RateioGrade>& linhas_;
    double qtdeProduto_;
    bool carregando_ = false;
};

}  // namespace produtos
