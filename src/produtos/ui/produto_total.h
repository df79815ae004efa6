// Tfrmproduto_total, "Totalização de Estoque": the stock at cost and at sale
// price that the product screen computes, in two labels.
#pragma once

#include "moeda/moeda.h"

#include <QDialog>

class QLabel;

namespace produtos {

class Tfrmproduto_total : public QDialog {
    Q_OBJECT
public:
    Tfrmproduto_total(core::Moeda custo, core::Moeda venda, QWidget* pai = nullptr);

    QLabel* lcusto;
    QLabel* lvenda;
};

}  // namespace produtos
