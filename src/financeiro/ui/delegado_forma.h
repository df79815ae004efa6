// The payment-form cell of an instalment plan grid.
#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

namespace financeiro {

// Offers the payment forms' names (financeiro::formasPagamento) in an editable
// list; what is typed is kept in capitals, as the forms are registered. The
// list is the screen's own and must outlive the delegate; whether a typed name
// is a form (financeiro::formaValida) is the screen's check, as each refuses
// it in its own way.
class DelegadoForma : public QStyledItemDelegate {
public:
    DelegadoForma(const QStringList& formas, QObject* pai);

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override;
    void setEditorData(QWidget* editor, const QModelIndex& indice) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override;

private:
    const QStringList& formas_;
};

}  // namespace financeiro
