// Tfrmcontasreceber_pgto, "CONTAS A RECEBER | Recebimento": the receipt of the
// instalments ticked in the receivables manager.
#pragma once

#include "caixa/conta_corrente.h"
#include "financeiro/recebimento.h"
#include "financeiro/recibo.h"

#include <QDialog>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace financeiro {

// What the manager hands the payment screen.
struct AberturaPagamento {
    Conexoes conexoes;
    db::Conexao* ConexaoLocal = nullptr;  // the report database, for the A4 receipt
    caixa::Caixa caixa;                   // the open desk the cash-operator login chose
    std::vector<ParcelaDaLista> marcadas; // the ticked rows
    core::Moeda liquido, juros, total;    // selected balance, selected interest, selection total
    double taxa = 0;                      // daily interest rate
    ClienteReceber cliente;
    QString btnRec;                       // com.ini "btn-rec"
    QString portaImpressora;              // the roll printer of the receipt
    std::function<bool(const QString& operacao, int nivel)> autentica;
};

// The receipt into a bank account: the bank dialog's entry of `valor` on
// `data`, or nullopt when nothing was recorded (cancelled, or not available).
std::optional<caixa::LancamentoBanco> lancamentoBancarioDoRecebimento(QWidget* pai, const Conexoes& c,
                                                                      core::Moeda valor, const QDate& data,
                                                                      const QString& historico);

class Tfrmcontasreceber_pgto : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcontasreceber_pgto(AberturaPagamento abertura, QWidget* pai = nullptr);

    void gravar();
    void zerarJuros();  // F7
    void recalcularDesconto(bool porPercentual);
    void recalcularJuros();
    void recalcularDias();
    void recalcularMeios();
    // The payment as the fields hold it; nullopt (and a message) for a field that holds no amount.
    std::optional<PagamentoParcelas> pagamento();
    const std::optional<ResultadoRecebimento>& resultado() const { return resultado_; }

    QLineEdit *edata, *rliquido, *rdesconto1, *rdesconto2, *rdias, *rjuros, *rtotal;
    QRadioButton *rcaixa, *rbanco;
    QGroupBox* rmeio;
    QLineEdit *rdinheiro, *rchequeav, *rchequeap, *rcartao, *rboleto, *rsoma, *rdiferenca;
    QPushButton *bgravar, *bcancelar, *bitbtn2, *BitBtn1;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::optional<core::Moeda> ler(QLineEdit* campo) const;
    void mostrar(QLineEdit* campo, core::Moeda v);
    void imprimirRecibo();
    void destino();

    AberturaPagamento ab_;
    ConfiguracaoRecebimento cfg_;
    core::Moeda jurosIniciais_, jurosDispensados_, jurosAoEntrar_;
    double fatorJuros_ = 0;
    std::optional<ResultadoRecebimento> resultado_;
    std::optional<PagamentoParcelas> gravado_;
};

}  // namespace financeiro
