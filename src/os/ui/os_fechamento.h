// The closing screens of a service order: Tfrmos_fechamento "O.S. | Fechamento"
// (general order) and Tfrmos_fechamento_auto (vehicle order), and the plan of
// the crediário amount Tfrmos_contasreceber / Tfrmos_contasreceber_auto, kept in
// this terminal's work rows. "Confirmar" runs the checks and one posting
// (os::postarFechamento); nothing is written before it.
#pragma once

#include "os/fechamento_os.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

namespace financeiro {
class Tfrmvenda_troco;
}

namespace os {

class Tfrmos_contasreceber : public QDialog {
    Q_OBJECT
public:
    // `econexao2` keeps the terminal's rows as they change (auto-commit).
    Tfrmos_contasreceber(db::Conexao& econexao2, const QString& terminal, const QString& codigo, const QDate& data,
                         Moeda crediario, QWidget* pai = nullptr);

    QComboBox* combocondpgto;
    QSpinBox* rqtde;
    QTableWidget* grade;
    QLineEdit *rsoma, *rdiferenca;
    QPushButton *bgravar, *bcancelar;

    // Leaving "Condição de Pgto:" and "Qtde. Parcelas:", and "Confirmar".
    void planoDaCondicaoEscolhida();
    void planoDeParcelasIguais();
    void confirmar();

    // True only once "Confirmar" passed.
    bool confirmado = false;
    const PlanoOS& plano() const { return plano_; }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void gravarLinhas();
    void mostrarLinhas();
    void mostrarTotais();
    void celulaMudou(QTableWidgetItem* item);

    db::Conexao& conexao_;
    QString terminal_, codigo_;
    QDate data_;
    Moeda crediario_;
    PlanoOS plano_;
    QStringList formas_;
    bool preenchendo_ = false;
};

class Tfrmos_contasreceber_auto : public Tfrmos_contasreceber {
    Q_OBJECT
public:
    Tfrmos_contasreceber_auto(db::Conexao& econexao2, const QString& terminal, const QString& codigo,
                              const QDate& data, Moeda crediario, QWidget* pai = nullptr);
};

// What the opener hands the closing beside the order.
struct ContextoFechamento {
    db::Conexao& conexao;
    db::Conexao& econexao2;
    QString terminal;
    std::function<bool(const QString& operacao, int nivel)> autentica;  // supervisor release
    QString codcaixa;  // the desk the cash-operator login accepted
    bool periodico = false;
    int diasPeriodico = 0;
    QString codagenda;  // the booking being finished, if any
};

class Tfrmos_fechamento : public QDialog {
    Q_OBJECT
public:
    // `ordem` is the order screen's order (or the agenda's new one); after a
    // closing it holds the order as stored.
    Tfrmos_fechamento(ContextoFechamento contexto, Ordem& ordem, QWidget* pai = nullptr);

    QLineEdit *esubtotal, *edesconto_p, *edesconto, *eacrescimo_p, *eacrescimo, *etotal;
    QLineEdit *edinheiro, *echequeav, *echequeap, *ecartaocred, *ecartaodeb, *ecrediario;
    QLineEdit *esoma, *ediferenca;
    QLabel* llimite;
    QCheckBox* clancar;  // "Lançar no Caixa", general screen only
    QPushButton *bconfirmar, *bcancelar;

    void confirmar();
    // The available limit as shown on opening.
    Moeda disponivel() const { return disponivel_; }

    bool fechado = false;  // the order was closed
    bool falhou = false;   // the posting failed: nothing was written, the order screen closes too

    // The plan screen, shown modally by default; true when it was confirmed.
    std::function<bool(Tfrmos_contasreceber&)> mostrarPlano;
    // The change window, shown modally by default.
    std::function<void(financeiro::Tfrmvenda_troco&)> mostrarTroco;

protected:
    Tfrmos_fechamento(ContextoFechamento contexto, Ordem& ordem, QWidget* pai, bool veiculo);
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void montar();
    void campoSaiu(QLineEdit* campo);
    void mostrarValores();
    void lancarMudou(bool marcado);
    MeiosOS meios() const;

    ContextoFechamento c_;
    Ordem& ordem_;
    bool veiculo_;
    Moeda subtotal_, desconto_p_, desconto_, acrescimo_p_, acrescimo_, total_;
    Moeda dinheiro_, chequeav_, chequeap_, cartaocred_, cartaodeb_, crediario_, soma_, diferenca_;
    Moeda disponivel_;
    bool mostrando_ = false;
};

class Tfrmos_fechamento_auto : public Tfrmos_fechamento {
    Q_OBJECT
public:
    Tfrmos_fechamento_auto(ContextoFechamento contexto, Ordem& ordem, QWidget* pai = nullptr);
};

}  // namespace os
