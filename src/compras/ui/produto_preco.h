// Tfrmproduto_preco, the price worksheet after a purchase: the goods' cost
// from the purchase, the sale price from the sale-side rates and the profit.
// It edits the worksheet it is given; the item's save writes it.
#pragma once

#include "compras/preco_compra.h"

#include <QDialog>
#include <QHash>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace compras {

class Tfrmproduto_preco : public QDialog {
    Q_OBJECT
public:
    Tfrmproduto_preco(const PrecoCompra& p, Moeda custoAnterior, Moeda vendaAnterior, const QString& codmarca,
                      QWidget* pai = nullptr);

    QLineEdit* campo(const QString& coluna) const { return campos_.value(coluna); }
    QPushButton *batualizar_produto, *batualizar_grade, *bcancelar;
    QProgressBar* progresso;

    const PrecoCompra& preco() const { return p_; }
    // The two update buttons; accepted.
    void atualizar(bool produtoTambem);
    bool sairCampo(const QString& coluna);
    void reject() override;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar();
    bool lerCampo(const QString& coluna);

    PrecoCompra p_;
    QString codmarca_;
    QHash<QString, QLineEdit*> campos_;
    bool mostrando_ = false;
    bool fechando_ = false;
};

}  // namespace compras
