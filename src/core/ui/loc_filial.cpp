/*
 * Lets the user pick one store from a read-only table filled once, in the constructor. Closing by
 * key or double click accepts the dialog, and the caller then asks escolhido, which reads the
 * grid's current row, so the dialog must still exist at that point.
 */
#include "core/ui/loc_filial.h"

#include "core/lojas.h"

#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace core {

Tfrmloc_filial::Tfrmloc_filial(db::Conexao& conexao, QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmloc_filial"));
    setWindowTitle(QStringLiteral("Localizar Filial"));
    auto* l = new QVBoxLayout(this);
    grade = new QTableWidget(0, 2);
    grade->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome da Empresa")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    const int letra = fontMetrics().averageCharWidth();
    // Room for 7 average characters plus 8 pixels: at 6 pixels each, 50.
    grade->setColumnWidth(0, 7 * letra + 8);
    grade->setColumnWidth(1, 37 * letra + 8);
    const QList<Loja> lojas = lerLojas(conexao);
    grade->setRowCount(static_cast<int>(lojas.size()));
    for (int i = 0; i < lojas.size(); ++i) {
        grade->setItem(i, 0, new QTableWidgetItem(lojas[i].codigo));
        grade->setItem(i, 1, new QTableWidgetItem(lojas[i].filial));
    }
    // With a current row from the start, Enter at once yields the first store; with no stores,
    // escolhido returns an empty string.
    if (!lojas.isEmpty())
        grade->setCurrentCell(0, 0);
    l->addWidget(grade);
    connect(grade, &QTableWidget::doubleClicked, this, &QDialog::accept);
}

QString Tfrmloc_filial::escolhido() const {
    const int linha = grade->currentRow();
    return linha >= 0 && grade->item(linha, 0) ? grade->item(linha, 0)->text() : QString();
}

void Tfrmloc_filial::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace core
