// Tfrmnf_obs, "Observações na NF": three free lines printed on an invoice,
// proposed by the caller and edited here.
#pragma once

#include <QDialog>

class QLineEdit;

namespace vendas {

class Tfrmnf_obs : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmnf_obs(QWidget* pai = nullptr);

    QLineEdit *Edit1, *Edit2, *Edit3;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    // Every way out stores the three lines, as typed, in contextoVenda().vnf_obs1..3.
    void done(int r) override;
};

}  // namespace vendas
