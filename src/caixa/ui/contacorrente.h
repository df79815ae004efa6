// The bank accounts screen (Tfrmcontacorrente) with its account screen
// (Tfrmcontacorrente_ficha) and its two entry screens: Tfrmcontacorrente_lancamento
// saves each entry as it is confirmed; Tfrmcontacorrente_lancamento2 only
// completes an entry its caller then writes in its own posting.
#pragma once

#include "caixa/conta_corrente.h"
#include "platform/relatorio.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace caixa {

class Tfrmcontacorrente : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcontacorrente(QWidget* pai = nullptr);
    QTreeWidget* arvore;
    QDateEdit *edata1, *edata2;
    QLabel *lsaldo_anterior, *lsaldo;
    QTableWidget* grade;
    QWidget* plocalizar;
    QLineEdit* elocalizar;
    QPushButton *bincluir_conta, *balterar_conta, *bexcluir_conta;
    QPushButton *bfiltrar, *bincluir, *balterar, *bexcluir, *blocalizar, *bimprimir, *bfechar;

    void montar();
    void escolherConta(const QString& codigo);  // empty: none chosen
    void filtrar();
    void incluirLancamento();
    void alterarLancamento();
    void excluirLancamento();
    void localizar();
    void imprimir();
    void incluirConta();
    void alterarConta();
    void excluirConta();
    const QString& contaEscolhida() const { return conta_; }
    const Extrato& extratoAtual() const { return extrato_; }
    std::function<void(const platform::Documento&)> mostrar;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The index in the statement of the grid's current row; -1 for none.
    int lancamentoAtual() const;
    QString conta_;
    Extrato extrato_;
};

class Tfrmcontacorrente_ficha : public QDialog {
    Q_OBJECT
public:
    // `conta` with its code already drawn for a new account.
    Tfrmcontacorrente_ficha(const ContaCorrente& conta, bool inserindo, QWidget* pai = nullptr);
    QLineEdit *ecodigo, *ebanco, *eagencia, *eagenciadig, *enome_agencia, *econta, *econtadig, *etitular;
    QLabel* lbanco;
    QPushButton* bbanco;
    QComboBox *cpessoa, *cimpressao, *ccobranca;
    QLineEdit *ecedente, *einstrucoes1, *einstrucoes2, *einstrucoes3, *ecnpj, *enossonum;
    QPushButton *bgravar, *bcancelar;
    void sairBanco();
    void gravar();

private:
    ContaCorrente conta_;
    bool inserindo_;
};

class Tfrmcontacorrente_lancamento : public QDialog {
    Q_OBJECT
public:
    // `l`: the entry being altered (its value as stored) or a new one (code drawn,
    // account set); `conta` is shown for reference.
    Tfrmcontacorrente_lancamento(const LancamentoBanco& l, bool inserindo, const ContaCorrente& conta,
                                 QWidget* pai = nullptr);
    QLineEdit *ecodigo, *edata, *edocumento, *etipo, *ehistorico, *evalor, *eplano;
    QLabel *lplano, *lbanco, *lagencia, *ltitular, *lconta;
    QPushButton *bplano, *bgravar, *bcancelar;
    void sairTipo();
    void sairPlano();
    virtual void gravar();
    // The entries this screen saved.
    int gravados() const { return gravados_; }

protected:
    void mostrarLancamento();
    // The entry as typed, or nullopt after telling the user what is wrong.
    std::optional<LancamentoBanco> lerLancamento();
    LancamentoBanco lancamento_;
    bool inserindo_;
    int gravados_ = 0;
};

class Tfrmcontacorrente_lancamento2 : public Tfrmcontacorrente_lancamento {
    Q_OBJECT
public:
    Tfrmcontacorrente_lancamento2(const LancamentoBanco& l, const ContaCorrente& conta, QWidget* pai = nullptr);
    void gravar() override;
    // The entry confirmed (a debit negative); nullopt when cancelled.
    const std::optional<LancamentoBanco>& confirmado() const { return confirmado_; }

private:
    std::optional<LancamentoBanco> confirmado_;
};

}  // namespace caixa
