// Tfrmmultiloja_selecao: the stores a record's change is replayed into, or
// that a report covers.
#pragma once

#include "core/multiloja.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace core {

class Tfrmmultiloja_selecao : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmmultiloja_selecao(QWidget* pai = nullptr);

    // Appends one operation to the queue, replayed in the order added.
    void AddQuery(const RegistroReplicado& Q, Ttipoop operacao, const QString& aux1, const QString& aux2);

    QCheckBox* todas;
    QListWidget* lojas;
    QPushButton* bgravar;
    QPushButton* bcancelar;

    void gravar();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<TOperacao> fila_;
};

// The product screen's hand-off in multi-store mode: the row of c000025 as
// saved, replayed as an insert (no key) or a change (key CODIGO), or the
// delete of the product (key CODIGO) in every ticked store.
void replicarProduto(QWidget* pai, db::Conexao& conexao, Ttipoop operacao, const QString& codigo);

}  // namespace core
