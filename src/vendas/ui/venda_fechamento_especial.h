// Tfrmvenda_fechamento_especial, "VENDA - Fechamento Especial": ends a sale
// whose total is zero or negative with nothing, a client credit or cash paid
// back, and prints the return voucher.
#pragma once

#include "moeda/moeda.h"
#include "vendas/contexto.h"
#include "vendas/itens_venda.h"

#include <QDialog>
#include <QTime>
#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vendas {

class Tfrmvenda_fechamento_especial : public QDialog {
    Q_OBJECT
public:
    // `itens` are the sale screen's rows in its order; `retirado` the name of its LRETIRADO label.
    Tfrmvenda_fechamento_especial(ContextoVenda& contexto, const QList<ItemVenda>& itens, const QString& retirado,
                                  QWidget* pai = nullptr);

    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QLineEdit* rcredito;
    QRadioButton *rrazao, *rbobina;
    QSpinBox* evias;
    QPushButton *bgravar, *bcancelar;
    // The time printed on the voucher.
    std::function<QTime()> relogio = [] { return QTime::currentTime(); };

    // The sale screen's total with its sign turned.
    void proporCredito(core::Moeda credito);
    void bgravarClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    ContextoVenda& contexto_;
    QList<ItemVenda> itens_;
    QString retirado_;
    core::Moeda proposto_;
    core::Moeda total_;
};

}  // namespace vendas
