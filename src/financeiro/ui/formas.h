// TfrmFormas, "Tipo Entrada": how a down payment is received.
#pragma once

#include <QDialog>

class QPushButton;

namespace financeiro {

class TfrmFormas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFormas(QWidget* pai = nullptr);

    // "1" cash, "2" cheque for today, "3" debit card; closing the window any
    // other way keeps the "1" it starts with.
    QString escolha = QStringLiteral("1");

    QPushButton* bdinheiro;
    QPushButton* bcheque;
    QPushButton* bdebito;

    void escolher(const QString& valor);
};

// Shows the picker and gives the down payment's type ("DINHEIRO",
// "CHEQUE A VISTA" or "CARTAO DE DEBITO").
QString escolherTipoEntrada(QWidget* pai);

}  // namespace financeiro
