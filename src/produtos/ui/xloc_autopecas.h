// Tfrmloc_produto_auto, "PRODUTO | Localizar": finds auto-parts products by
// any mix of name, code, reference, application, complement, supplier and
// brand at every keystroke, and shows the stock, price, supplier, brand and
// unit of the product under the cursor.
#pragma once

#include "produtos/ficha_ramo.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class ModeloTabela;
}

namespace produtos {

class Tfrmloc_produto_auto : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmloc_produto_auto(QWidget* pai = nullptr);
    ~Tfrmloc_produto_auto() override;

    QLineEdit *eproduto, *ecodigo, *ereferencia, *eaplicacao, *ecomplemento;
    QComboBox *cfornecedor, *cmarca, *ctipo, *csituacao;
    QTableView* grade;
    QLabel *lestoque, *lpreco, *lfornecedor, *lmarca, *lunidade;
    QPushButton* bsair;

    void pesquisar();
    // The code of the list's current row: what the opener moves to (empty
    // when the list is empty or was never filled).
    QString codigoEscolhido() const;
    int linhas() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrarLinha();
    void escolher();

    db::ModeloTabela* modelo_;
    SituacaoAuto situacao_ = SituacaoAuto::Ativos;
};

}  // namespace produtos
