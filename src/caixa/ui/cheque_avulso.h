// The loose-cheque entry (Tfrmcheque_avulso) the closings open to register the
// cheques a customer paid with, and the client's account picker (Tfrmcheque_conta).
// The entry writes nothing: it hands its cheques to the closing, which writes
// them in its own posting (caixa::inserirCheques).
#pragma once

#include "caixa/cheques.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace caixa {

class Tfrmcheque_avulso : public QDialog {
    Q_OBJECT
public:
    // The client and document the cheques paid (vcheque_codcliente,
    // vcheque_codvenda), and the caller's "SOMATÓRIO:" and "DIFERENÇA:", shown only.
    Tfrmcheque_avulso(const QString& codcliente, const QString& codvenda, core::Moeda somatorio,
                      core::Moeda diferenca, QWidget* pai = nullptr);
    ~Tfrmcheque_avulso() override;
    QLineEdit *ecodigo, *ecliente, *etitular, *eemissao, *ebanco, *eagencia, *econta, *edata_conta, *enumero, *evalor,
        *evenda, *evencimento, *eobs1, *eobs2;
    QLabel *lcliente, *lbanco, *lsomatorio, *ldiferenca, *lgravados;
    QPushButton *bcliente, *bbanco, *bgravar, *bcancelar;

    void gravar();
    void sairCliente();
    void sairBanco();
    // The cheques confirmed, in order.
    const QList<Cheque>& cheques() const { return cheques_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void novoCheque();
    void clienteEscolhido();
    bool conferirData(QLineEdit* e);
    QString codcliente_, codvenda_;
    QList<Cheque> cheques_;
};

class Tfrmcheque_conta : public QDialog {
    Q_OBJECT
public:
    // Enter or a double click writes vretorno1..4 = CONTA, CODBANCO, AGENCIA,
    // DATA_CONTA and closes; Esc closes with vretorno1 empty.
    Tfrmcheque_conta(const QList<ContaCheque>& contas, QWidget* pai = nullptr);
    QTableWidget* grade;
    void escolher();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<ContaCheque> contas_;
};

}  // namespace caixa
