// Tfrmproduto_serial, "Entrada - Seriais": one serial number per bought unit
// of a purchase item. It edits the list it is given; the item's save writes
// the rows (and removes the ones deleted here).
#pragma once

#include "compras/item_compra.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace compras {

class Tfrmproduto_serial : public QDialog {
    Q_OBJECT
public:
    Tfrmproduto_serial(QList<SerialCompra>& seriais, QStringList& excluidos, double qtde, bool incluindo,
                       QWidget* pai = nullptr);

    QTableWidget* grade;  // "NÚMERO DE SÉRIE", "ESTOQUE"; the last row takes a new serial
    QLabel *lqtde_produto, *lqtde_digitada, *ldiferenca;
    QWidget* legenda;
    QPushButton *bexcluir, *bfechar;

    void Excluir();
    bool fechar();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar();
    void editado(int linha, int coluna);

    QList<SerialCompra>& seriais_;
    QStringList& excluidos_;
    double qtde_;
    bool carregando_ = false;
};

}  // namespace compras
