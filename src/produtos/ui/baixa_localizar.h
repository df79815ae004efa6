// Tfrmbaixa_localizar, "Baixa de Estoque - Localizar": finds a write-off
// document by number or by client and hands its code back.
#pragma once

#include "produtos/baixa_estoque.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QTableWidget;

namespace produtos {

class Tfrmbaixa_localizar : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmbaixa_localizar(QWidget* pai = nullptr);

    QGroupBox* grupo;
    QLineEdit* enumero;
    QComboBox* ccliente;  // client names; their codes as data
    QTableWidget* grade;  // client name, CODIGO, DATA

    void porNumero();   // F2
    void porCliente();  // F3
    bool localizar();   // F6 or Enter
    void escolher();    // Enter or double click on the grid
    // The chosen document's code; empty when closed without a choice.
    QString codigo() const { return codigo_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QList<LinhaBuscaBaixa> linhas_;
    QString codigo_;
    bool porNumero_ = true;
};

}  // namespace produtos
