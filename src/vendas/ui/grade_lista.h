// The read-only lists of the quote and pre-sale dialogs: whole rows, one at a
// time, no row numbers; figures right-aligned.
#pragma once

#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>

namespace orcamentos {

inline QTableWidget* gradeLista(const QStringList& titulos, QWidget* pai) {
    auto* g = new QTableWidget(0, int(titulos.size()), pai);
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

inline void celulaLista(QTableWidget* g, int linha, int coluna, const QString& texto, bool numero = false) {
    auto* it = new QTableWidgetItem(texto);
    if (numero)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(linha, coluna, it);
}

}  // namespace orcamentos
