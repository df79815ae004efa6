// Tfrmfornecedor_compras, "Fornecedores | Compras": the items a supplier's
// invoices brought in a period.
#pragma once

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace cadastros {

class Tfrmfornecedor_compras : public QDialog {
    Q_OBJECT
public:
    Tfrmfornecedor_compras(const QString& codigo, const QString& nome, QWidget* pai = nullptr);

    QDateEdit *dinicio, *dfim;
    QLineEdit* enota;
    QPushButton* bfiltrar;
    QLabel* lquantidade;
    QTableWidget* gcompras;

    void filtrar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString codigo_;
};

}  // namespace cadastros
