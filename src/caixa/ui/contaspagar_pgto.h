// The payment of payables (Tfrmcontaspagar_pgto) and the choice of portfolio
// cheques passed on (Tfrmcontaspagar_cheque), which only collects them: the
// payment writes them with everything else in one posting.
#pragma once

#include "caixa/cheques.h"
#include "caixa/contas_pagar.h"
#include "caixa/movimento_caixa.h"
#include "caixa/pagamento_pagar.h"

#include <QDialog>
#include <QSet>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace caixa {

class Tfrmcontaspagar_pgto : public QDialog {
    Q_OBJECT
public:
    // The open payables marked for payment, by due date, and the accepted desk.
    Tfrmcontaspagar_pgto(const QList<ContaPagar>& contas, const Caixa& caixa, QWidget* pai = nullptr);
    QTableWidget* grade;
    QLabel *lvalor, *ldesconto, *lacrescimo, *lpago, *lsoma, *lplano, *lbanco;
    QLineEdit *edata, *ehistorico, *eplano, *ecaixa, *ebanco, *econta, *edocumento, *echeque;
    QPushButton *bplano, *bconta, *bcheques, *bgravar, *bcancelar;

    void recalcular();
    void sairConta();
    void baixarCheques();
    void gravar();
    const Pagamento& pagamento() const { return pagamento_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void celulaMudou(int linha, int coluna);
    QList<ContaPagar> contas_;
    Pagamento pagamento_;
    QString destino_;
    QSet<QString> cheques_;
    QString contaCorrente_;
    bool montando_ = false;
};

class Tfrmcontaspagar_cheque : public QDialog {
    Q_OBJECT
public:
    // `escolhidos`: the cheques chosen the last time the dialog was open.
    Tfrmcontaspagar_cheque(const QSet<QString>& escolhidos, QWidget* pai = nullptr);
    QTableWidget* grade;
    QComboBox* clocalizar;
    QLineEdit* elocalizar;
    QLabel* ltotal;
    QPushButton *bgravar, *bcancelar;
    void alternar(int linha);
    const QSet<QString>& escolhidos() const { return escolhidos_; }
    core::Moeda total() const;

private:
    void mostrar();
    QList<Cheque> cheques_;
    QSet<QString> escolhidos_;
};

}  // namespace caixa
