// Tfrmproduto_grade_pedido, "Pedido - GRADE": an order item's ordered and
// received quantities split over its product's size grid.
#pragma once

#include "produtos/pedido_compra.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace produtos {

class Tfrmproduto_grade_pedido : public QDialog {
    Q_OBJECT
public:
    Tfrmproduto_grade_pedido(db::Conexao& conexao, db::Conexao& econexao2, PedidoCompra& pedido, ItemPedido& item,
                             QWidget* pai = nullptr);

    QTableWidget* grade;  // "NÚMERO", "QTDE.", "RECEBIDO", "FALTA"
    QLabel *lqtde_produto, *lqtde_digitada, *ldiferenca;
    QPushButton* bfechar;

    // "Fechar": stays open, with the warning, while the split does not add up.
    bool fechar();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar();
    void editado(int linha, int coluna);

    PedidoCompra& pedido_;
    ItemPedido& item_;
    QList<GradePedido*> linhas_;
    bool carregando_ = false;
};

}  // namespace produtos
