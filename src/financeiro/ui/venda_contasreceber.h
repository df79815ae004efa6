// Tfrmvenda_contasreceber, "PEDIDO DE VENDA | Gerar Contas a Receber": the
// instalment plan of a sale, built in the terminal's rows of cl00002 on the
// auto-commit connection, from a payment condition or as equal instalments.
#pragma once

#include "financeiro/plano.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

namespace financeiro {

class Tfrmvenda_contasreceber : public QDialog {
    Q_OBJECT
public:
    // `econexao2`: the connection that commits at once; the plan's rows are
    // stored there as they change, so a plan survives a cancelled closing.
    Tfrmvenda_contasreceber(db::Conexao& econexao2, PlanoVenda& plano, QWidget* pai = nullptr);

    QComboBox* combocondpgto;
    QSpinBox* rqtde;
    QTableWidget* grade;
    QLineEdit* rsoma;
    QLineEdit* rdiferenca;
    QPushButton* bgravar;
    QPushButton* bcancelar;

    // The down payment's type; by default the picker TfrmFormas.
    std::function<QString()> tipoEntrada;

    // Leaving "Condição de Pgto:" and "Qtde. Parcelas:", Enter on a grid row,
    // "Confirmar": what the keys and buttons run.
    void planoDaCondicaoEscolhida();
    void planoDeParcelasIguais();
    void redistribuirDaLinha(int linha);
    void confirmar();

    const std::vector<LinhaPlano>& linhas() const { return linhas_; }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    db::Conexao& conexao_;
    PlanoVenda& plano_;
    std::vector<LinhaPlano> linhas_;
    QStringList formas_;
    core::Moeda soma_;
    // the typed amounts a plan of only the rest leaves in the closing
    ValoresFechamento mantidos_;
    int casas_ = 2;
    QString mascara_;
    bool preenchendo_ = false;
    bool ocupado_ = false;
    bool mostrado_ = false;

    void mostrarLinhas();
    void mostrarTotais();
    void celulaMudou(QTableWidgetItem* item);
    void aoFecharEditor(QWidget* editor, int dica);
    bool gravarLinhas();
    enum class Divisao { Total, Restante, Nenhuma };
    Divisao perguntarDivisao();
};

}  // namespace financeiro
