// Tfrmproduto_pedido_item, "PEDIDO DE COMPRA | Edição de Itens": one item of
// an order at a time, beside the supplier's purchase suggestion.
#pragma once

#include "cadastros/sugestao_compra.h"
#include "produtos/pedido_compra.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace produtos {

class Tfrmproduto_pedido_item : public QDialog {
    Q_OBJECT
public:
    // `novo`: items are included one after the other until the screen is
    // closed; otherwise `item` is altered and the screen closes on saving.
    Tfrmproduto_pedido_item(const ConexoesProduto& c, PedidoCompra& pedido, const ItemPedido& item, bool novo,
                            QWidget* pai = nullptr);

    QLineEdit *eproduto, *eqtde, *eunitario, *etotal, *erecebido, *efalta;
    QPushButton *bproduto, *bgrade, *bgravar, *bcancelar;
    QLabel *lproduto, *lunidade, *lsinal, *ldias, *lestoque, *lvendas, *lfornecedor;
    QDateEdit *dinicio, *dfim;
    QTableWidget* gsugestao;  // "Sugestão de Compra"
    QProgressBar* progresso;

    // The product lookup; answers the chosen code. Replaceable for tests.
    std::function<std::optional<QString>()> escolherProduto;

    const ItemPedido& item() const { return item_; }
    const QList<SugestaoCompra>& sugestoes() const { return sugestoes_; }

    void lerSugestao();
    bool sairProduto();               // leaving "Produto:"
    void escolherSugestao(int linha);  // double click or Enter on a row
    bool sairRecebido();
    void valoresAlterados();          // leaving quantity, unit cost or missing
    void abrirGrade();
    bool gravar();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void iniciarItem(const ItemPedido& item);
    void mostrarItem();
    void lerValores();

    ConexoesProduto c_;
    PedidoCompra& pedido_;
    ItemPedido item_;
    bool novo_;
    core::Moeda totalAnterior_;
    QList<SugestaoCompra> sugestoes_;
    bool daSugestao_ = false;
};

}  // namespace produtos
