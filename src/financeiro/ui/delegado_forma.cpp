/*
 * Edits a grid cell through a combo box: createEditor builds it, setEditorData loads the cell's
 * text and setModelData writes it back trimmed and in capitals.
 */
#include "financeiro/ui/delegado_forma.h"

#include <QComboBox>

namespace financeiro {

DelegadoForma::DelegadoForma(const QStringList& formas, QObject* pai) : QStyledItemDelegate(pai), formas_(formas) {}

QWidget* DelegadoForma::createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* c = new QComboBox(pai);
    c->setEditable(true);
    // NoInsert stops Enter from adding a typed name to this editor's list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(formas_);
    return c;
}

void DelegadoForma::setEditorData(QWidget* editor, const QModelIndex& indice) const {
    static_cast<QComboBox*>(editor)->setCurrentText(indice.data(Qt::EditRole).toString());
}

void DelegadoForma::setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const {
    modelo->setData(indice, static_cast<QComboBox*>(editor)->currentText().trimmed().toUpper(), Qt::EditRole);
}

}  // namespace financeiro
