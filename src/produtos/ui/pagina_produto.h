// A page of the product screen that keeps rows of its own (price build-up,
// grid, serials, composition, nutrition facts, profitability). The screen
// tells it when the product shown changes and, at the save, collects what it
// holds so that it is written in the product's own posting: no row is written
// or locked while the user works, and "Cancelar" drops it all.
#pragma once

#include "produtos/produto.h"

#include <QWidget>
#include <functional>

namespace produtos {

class PaginaProduto : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The product shown changed (another record, a new one, after a save or a
    // cancel) or the page came into view: reload. `p` is the row as read, or
    // as a new product starts.
    virtual void carregar(const Produto& p) = 0;
    // Editing of the product started (true) or ended (false).
    virtual void editar(bool editando) { (void)editando; }
    // The columns of c000025 this page edits, into the row to be saved; a
    // core::Erro refuses the save with its message.
    virtual void lerColunas(Produto& p) const { (void)p; }
    // What the page holds to write with the product (see EscritaProduto).
    virtual void pendentes(QList<EscritaProduto>& escritas) const { (void)escritas; }
    // The save went through or editing was cancelled: forget what was held.
    virtual void descartar() {}

    // Set by the screen: puts the product into editing when it is not (a
    // write-off made while browsing); false when editing could not start.
    std::function<bool()> garantirEdicao = [] { return false; };
    // Set by the screen: the row of the product shown, with what was typed.
    std::function<Produto()> produtoAtual = [] { return Produto{}; };
};

}  // namespace produtos
