// Tfrmlista_notacompra, "NOTA DE ENTRADA | Relatórios": the four purchase
// reports of a period, previewed, and their templates edited by a supervisor.
#pragma once

#include "compras/relatorios_compra.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace compras {

class Tfrmlista_notacompra : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_notacompra(QWidget* pai = nullptr);

    QComboBox *cbrelatorio, *cbordem;
    QDateEdit *edatai, *edataf;
    QLineEdit* ecfop;
    QPushButton *bvisualizar, *beditar, *bfechar;
    // Shows a prepared report; the preview window by default, tests replace it.
    std::function<void(const platform::Documento&)> mostrar;

    PedidoRelatorioCompra pedido() const;
    void visualizar();
    void editar();

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace compras
