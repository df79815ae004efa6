// The entries or exits list of one product: period, kind, "Filtrar...",
// the rows and the "Totalizador" (the product screens' stock pages).
#pragma once

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace db {
class Conexao;
}

namespace produtos {

class ListaMovimentosProduto : public QWidget {
    Q_OBJECT
public:
    ListaMovimentosProduto(db::Conexao& conexao, bool saidas, QWidget* pai = nullptr);

    QDateEdit *ede, *eate;
    QComboBox* ctipo;
    QPushButton* bfiltrar;
    QTableWidget* grade;
    QLabel* ltotal;

    // The product the list shows; an empty code empties it.
    void definirProduto(const QString& codproduto) { codproduto_ = codproduto; }
    // Runs the filter for the product, period and kind chosen.
    void filtrar();

private:
    db::Conexao& conexao_;
    bool saidas_;
    QString codproduto_;
};

}  // namespace produtos
