// Tfrmproduto_rentabilidade, "Rentabilidade": the bought quantity of a product
// sold in parts spread over its yield table. The parts are held here and
// written by the item's save with the yield batch and its movements.
#pragma once

#include "compras/item_compra.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace compras {

class Tfrmproduto_rentabilidade : public QDialog {
    Q_OBJECT
public:
    Tfrmproduto_rentabilidade(db::Conexao& conexao, const ItemEntrada& item, const NotaEntrada& nota,
                              QWidget* pai = nullptr);

    QTableWidget* grade;  // "Código", "Descrição", "Rendimento %", "Qtde."
    QLabel *lproduto, *llote, *lqtde, *lrateio, *ldiferenca;
    QPushButton *bgravar, *bretornar;

    const QList<ParteRentabilidade>& partes() const { return partes_; }
    // "F2 | Gravar": the two questions; accepted when both were Yes.
    bool Gravar();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar();
    void editado(int linha, int coluna);

    QList<ParteRentabilidade> partes_;
    double q_;
    bool carregando_ = false;
};

}  // namespace compras
