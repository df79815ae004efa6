// Tfrmnotafiscal_pagamento, "NFE | Pagamento": the split of an output
// invoice's total over the means of payment, opened by the invoice's save
// before its posting. It writes nothing: a confirm (or "Sem pagamento") hands
// the save what it is to write (PagamentoGravado and the cheques collected)
// and sets bFinalizado.
#pragma once

#include "caixa/cheques.h"
#include "fiscal/gravacao_nota.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace fiscal {

class Tfrmnotafiscal_pagamento : public QDialog {
    Q_OBJECT
public:
    // The invoice as the save holds it (code, date, products value, discount,
    // total) and its client; a breakdown already stored for the invoice is
    // shown again.
    Tfrmnotafiscal_pagamento(const NotaSaida& nota, const QString& codCliente, QWidget* pai = nullptr);
    ~Tfrmnotafiscal_pagamento() override;

    bool bFinalizado = false;
    const PagamentoGravado& confirmado() const { return confirmado_; }
    const QList<caixa::Cheque>& cheques() const { return cheques_; }
    const std::vector<produtos::Entrega>& entregas() const { return entregas_; }

    QLineEdit *rsubtotal, *rdesconto1, *rdesconto2, *racrescimo1, *racrescimo2, *rtotal;
    QLineEdit *rdinheiro, *rchequeav, *rchequeap, *rcartaocred, *rcartaodeb, *rcrediario, *rconvenio, *routros,
        *rboleto;
    QLineEdit* rfinanceira;  // the shared means box makes it; this screen has none and keeps it hidden
    QComboBox *cb_credito, *cb_debito;
    QSpinBox *spin_credito, *spin_debito;
    QLabel *lcredito, *ldebito;
    QLineEdit *rsoma, *rdiferenca;
    QPushButton *bconfirmar, *bsem_pagamento, *bcancelar;

    void bconfirmarClick();
    void bsem_pagamentoClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    NotaSaida nota_;
    QString codCliente_;
    PagamentoNota v_;
    double desconto1_ = 0, acrescimo1_ = 0;
    bool cadastroCartao_ = false, cadastroCheque_ = false, limiteCliente_ = false, controlaEntrega_ = false;
    PagamentoGravado confirmado_;
    QList<caixa::Cheque> cheques_;
    std::vector<produtos::Entrega> entregas_;
    QHash<QLineEdit*, QString> tratado_;

    bool sair(QLineEdit* campo);
    bool sairConvenio();
    bool lerTudo();
    void mostrar();
    void somar();
    void focar(CampoPagamento campo);
    bool conferirCliente();
};

}  // namespace fiscal
