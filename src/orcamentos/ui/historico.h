// TfrmHistorico, "Historico de Vendas": the purchase history of the client the
// quote screen hands over in cod_cli_orc and orc_cliente.
#pragma once

#include "orcamentos/historico.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace orcamentos {

class TfrmHistorico : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHistorico(QWidget* pai = nullptr);

    QLabel *ltitulo, *ltotal;
    QTableWidget *gvendas, *gprodutos;
    QPushButton* bfechar;

    // the products of the sale on that row (the first on opening, a double click later)
    void mostrarProdutos(int linha);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString codcliente_;
    Historico historico_;
    bool mostrado_ = false;
};

}  // namespace orcamentos
