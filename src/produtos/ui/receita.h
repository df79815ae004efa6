// Tfrmreceita, "RECEITAS | Relação": the recipe names, edited in place. A row
// is written and committed as soon as its name is typed; the empty last row
// takes a new recipe.
#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace produtos {

class Tfrmreceita : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmreceita(QWidget* pai = nullptr);

    QTableWidget* grade;
    QPushButton *bexcluir, *bsair;

    void listar();
    void excluir();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void nomeMudou(int linha, int coluna);
    bool listando_ = false;
};

}  // namespace produtos
