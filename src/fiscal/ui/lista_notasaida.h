// Tfrmlista_notasaida, "EMISSÃO DE NOTAS FISCAIS | Relatórios": the output
// invoices of a period, or the invoices with their items, previewed; their
// templates edited by a supervisor.
#pragma once

#include "fiscal/lista_notasaida.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace fiscal {

class Tfrmlista_notasaida : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_notasaida(QWidget* pai = nullptr);

    QComboBox *combo_relatorio, *combo_ordem, *combo_situacao, *combo_movimento;
    QDateEdit *DateEdit1, *DateEdit2;
    QLineEdit* ecfop;
    QPushButton *bimprimir, *BitBtn1, *bfechar;
    // Shows a prepared report; the preview window by default, tests replace it.
    std::function<void(const platform::Documento&)> mostrar;

    PedidoNotaSaida pedido() const;
    void bimprimirClick();  // "Visualizar"
    void BitBtn1Click();    // "Editar"
};

}  // namespace fiscal
