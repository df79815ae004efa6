// Tfrmproduto_gradeF, "ENTRADA - Grade": a purchase item's quantity split over
// the product's sizes or colours. It edits the lines it is given; the item's
// save writes them with the grid stock.
#pragma once

#include "compras/item_compra.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace compras {

class Tfrmproduto_gradeF : public QDialog {
    Q_OBJECT
public:
    Tfrmproduto_gradeF(QList<LinhaGradeCompra>& linhas, double qtdeProduto, QWidget* pai = nullptr);

    QTableWidget* grade;  // "NÚMERO", "QTDE."
    QLabel *lqtde_produto, *lqtde_digitada, *ldiferenca;
    QPushButton* bfechar;

    // "Gravar" / "Fechar": stays open with the warning while the split was
    // typed and does not add up.
    bool fechar();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar();
    void editado(int linha, int coluna);

    QList<LinhaGradeCompra>& linhas_;
    double qtdeProduto_;
    bool carregando_ = false;
};

}  // namespace compras
