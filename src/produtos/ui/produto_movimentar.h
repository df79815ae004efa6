// Tfrmproduto_movimentar, the manual stock movement of one product.
#pragma once

#include "db/conexao.h"

#include "moeda/moeda.h"

#include <QDialog>

// Declares a dialog whose widgets and gravar are public, so that code outside the class can read
// the fields and start the save itself. The opener constructs it with two connections and then
// passes the product's data through preencher.
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace produtos {

class Tfrmproduto_movimentar : public QDialog {
    Q_OBJECT
public:
    Tfrmproduto_movimentar(db::Conexao& conexao, db::Conexao& econexao2, QWidget* pai = nullptr);

    // Filled by the opener: code, name, unit, current stock and sale price.
    void preencher(const QString& codigo, const QString& produto, const QString& unidade, double estoque,
                   core::Moeda precoVenda);

    QLabel* LCODIGO;
    QLabel* LPRODUTO;
    QLabel* lunidade;
    QLabel* LESTOQUE;
    QDateEdit* DateEdit1;
    QComboBox* ComboBox1;
    QLineEdit* rqtde;
    QLineEdit* runitario;
    QLineEdit* rtotal;
    QPushButton* bgravar;
    QPushButton* bcancelar;

    void gravar();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    double numero(QLineEdit* e) const;
    void calcularTotal();
    // Both connections are held by reference and not owned, so they must outlive the dialog.
    db::Conexao& conexao_;
    db::Conexao& econexao2_;
};

}  // namespace produtos
