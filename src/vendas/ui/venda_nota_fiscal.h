// Tfrmvenda_impressao, "Impressão Fiscal": a posted sale made into an NF-e
// that waits for the NF-e list; and Tfrmvenda_nf, "PEDIDO DE VENDA | Emitir
// NF", the prompt that only returns an invoice number.
#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vendas {

class Tfrmvenda_impressao : public QDialog {
    Q_OBJECT
public:
    Tfrmvenda_impressao(const QString& codigoVenda, QWidget* pai = nullptr);

    // "F12 | Nota Fiscal": converts, closes, then tells the outcome.
    void TPNota_FiscalClick();

    QPushButton* bnota;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString codigoVenda_;
};

// The sales manager's "NFe | Gerar" for the sale with this code: the outcome
// is told only after the conversion committed or rolled back.
void gerarNotaFiscalVenda(QWidget* pai, const QString& codigoVenda);

class Tfrmvenda_nf : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmvenda_nf(QWidget* pai = nullptr);

    // After the prompt closed: Enter leaves the text zero-filled to six,
    // any other way out the text as it stands (also in contextoVenda().vnumero_nf).
    QString vnumero_nf;
    QLineEdit* enf;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void done(int r) override;

private:
    bool porEnter_ = false;
};

// The prompt shown with `proposto`; the number it leaves.
QString pedirNumeroNotaFiscal(QWidget* pai, const QString& proposto);

}  // namespace vendas
