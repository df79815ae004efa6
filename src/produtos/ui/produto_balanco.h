// Tfrmproduto_balanco, "PRODUTO | Balancear Estoque": the user walks every
// product and types the counted quantity. The counts stay in memory and are
// written together at "Concluir"; closing the window writes nothing.
#pragma once

#include "db/conexao.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;

namespace produtos {

class Tfrmproduto_balanco : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmproduto_balanco(db::Conexao& conexao, QWidget* pai = nullptr);

    QLabel *lnome, *lcodigo, *lcodbarra, *lestoque_atual, *lestoque_minimo;
    QLineEdit* edtestq;
    QPushButton *bvoltar, *bconcluir;

    int posicao() const { return posicao_; }
    // Stores the typed count and moves by `passo` (+1 Enter, -1 Esc); at the
    // ends it stays. False when the text is no quantity.
    bool guardarEMover(int passo);
    void concluir();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Item {
        QString codigo, produto, codbarra;
        double minimo = 0, atual = 0;
    };
    void mostrar();

    db::Conexao& conexao_;
    QList<Item> itens_;
    QHash<QString, double> contagem_;
    int posicao_ = 0;
};

}  // namespace produtos
