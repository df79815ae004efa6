// Tfrmprevenda_contasreceber, "PRÉ-VENDA - Lançamento de Contas a Receber":
// the instalment plan of a pre-sale closing, kept in the terminal's rows of
// cl00002 on the auto-commit connection.
#pragma once

#include "prevenda/prevenda.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace prevenda {

// What the closing hands the plan window.
struct PedidoPlano {
    QString terminal;
    QString codvenda;
    QDate dataCaixa;
    core::Moeda crediario, convenio;
    QString pdvLoj;
    int parcelas = 0;  // the pre-sale's OBS, when it holds a number
};

class Tfrmprevenda_contasreceber : public QDialog {
    Q_OBJECT
public:
    Tfrmprevenda_contasreceber(db::Conexao& conexao, db::Conexao& econexao2, const PedidoPlano& pedido,
                               QWidget* pai = nullptr);

    QComboBox* combocondpgto;
    QSpinBox* rqtde;
    QTableWidget* grade;
    QLineEdit *rsoma, *rdiferenca;
    QPushButton *bgravar, *bcancelar;

    // Leaving "Condição de Pgto:" and "Qtde. Parcelas:", and "Confirmar".
    void combocondpgtoExit();
    void rqtdeExit();
    void BGRAVARClick();

    // The go-on flag: true only after "Confirmar".
    bool confirmado = false;
    const PlanoPrevenda& plano() const { return plano_; }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    PedidoPlano pedido_;
    PlanoPrevenda plano_;
    QStringList formas_;
    QString tratadoCondicao_;
    int tratadaQtde_ = -1;

    void aplicar(const PlanoPrevenda& p);
    void mostrarLinhas();
    void celulaMudou(int linha, int coluna);
    bool lerLinhas();
};

}  // namespace prevenda
