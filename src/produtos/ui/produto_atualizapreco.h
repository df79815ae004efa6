// Tfrmproduto_atualizapreco, the bulk price update of a selection of products.
#pragma once

#include "db/conexao.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace produtos {

class Tfrmproduto_atualizapreco : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmproduto_atualizapreco(db::Conexao& conexao, QWidget* pai = nullptr);

    QButtonGroup* selecao;  // 0 Produto, 1 Grupo, 2 Subgrupo, 3 Fornecedor, 4 Marca
    QStackedWidget* paginas;
    QLineEdit* eprod1;
    QLineEdit* eprod2;
    QLineEdit* ecodigo[4];
    QLabel* lnome[4];
    QLineEdit* eperc;
    QLineEdit* evalor;
    QProgressBar* barra;
    QPushButton* bconfirmar;
    QPushButton* bcancelar;

    void confirmar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void localizar(int i);
    db::Conexao& conexao_;
};

}  // namespace produtos
