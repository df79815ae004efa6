// The cheque portfolio: the list (Tfrmcheque_menu), the cheque record
// (Tfrmcheque), the write-off (Tfrmcheque_baixa) and the reports
// (Tfrmlista_cheque2). The client's account picker is caixa::Tfrmcheque_conta.
#pragma once

#include "financeiro/cheques_carteira.h"

#include <QDialog>

#include <functional>

// Declares four dialogs around cheques in a portfolio: a filterable list, a single record, a
// write-off and a report chooser. The list dialog keeps the loaded ListaCheques as a member, while
// the record and write-off dialogs take a ChequeCarteira by const reference and hold one by value,
// so their edits do not touch the caller's object. Widgets and actions are public, which lets code
// outside the class fill fields and call the handlers directly.
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace financeiro {

class Tfrmcheque : public QDialog {
    Q_OBJECT
public:
    Tfrmcheque(const ChequeCarteira& c, bool inserindo, QWidget* pai = nullptr);
    ~Tfrmcheque() override;
    QTabWidget* paginas;
    QLineEdit *ecodigo, *ecliente, *etitular, *eemissao, *ebanco, *eagencia, *econta, *edata_conta, *enumero, *evalor,
        *evenda, *evencimento, *eobs1, *eobs2;
    QLabel *lcliente, *lbanco, *lsituacao;
    QPushButton *bcliente, *bbanco, *bgravar, *bcancelar;
    void gravar();
    void sairCliente();
    void sairBanco();

protected:
    // Qt calls this just for objects on which the dialog was installed as event filter; returning
    // true stops the event there.
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void clienteEscolhido();
    // The date fields here are plain QLineEdit, so they can hold partial or impossible dates and
    // the text has to be checked by code.
    bool conferirData(QLineEdit* e);
    ChequeCarteira c_;
    bool inserindo_;
};

class Tfrmcheque_baixa : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcheque_baixa(const ChequeCarteira& c, QWidget* pai = nullptr);
    ~Tfrmcheque_baixa() override;
    QButtonGroup* motivo;
    QGroupBox *gdetalhes, *pconta, *pdesconto;
    QLineEdit *edata, *edestino, *eobs1, *eobs2, *econta, *edesconto, *eliquido;
    QLabel* lbanco;
    QPushButton *bconta, *bgravar, *bcancelar;
    void escolherOpcao(int opcao);
    void sairConta();
    void sairDesconto();
    void gravar();
    // Completes one offered bank entry; nullopt discards it. The tests answer it.
    std::function<std::optional<LancamentoOferecido>(const LancamentoOferecido&)> completarLancamento;

private:
    void escolherNaLista();
    ChequeCarteira c_;
    QString codigoConta_;
};

class Tfrmlista_cheque2 : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_cheque2(QWidget* pai = nullptr);
    QComboBox *combo_relatorio, *ccliente, *cbanco, *csituacao, *cperiodo;
    QDateEdit *einicio, *efim;
    QPushButton *bvisualizar, *bfechar;
    void visualizar();
    // Calling an empty std::function throws std::bad_function_call, so it needs a target, or a
    // test before the call.
    std::function<void(const platform::Documento&)> mostrar;
};

class Tfrmcheque_menu : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcheque_menu(QWidget* pai = nullptr);
    ~Tfrmcheque_menu() override;
    QLineEdit *ecliente, *ENUMERO;
    QPushButton* bcliente;
    QDateEdit *DateEdit1, *DateEdit2;
    QComboBox* combo_situacao;
    QTableWidget* grade;
    QLabel *lquantidade, *ltotal, *ldep1, *ldep2, *ldev1, *ldev2, *ldestino, *lbaixa;
    QPushButton *bfiltrar, *bincluir, *balterar, *bexcluir, *bbaixar, *brelatorio, *blocalizar, *bfechar;
    void filtrar();
    void incluir();
    void alterar();
    void excluir();
    void baixar();
    void relatorios();
    void sairCliente();
    // Returns a reference into the dialog: it ends with the dialog, and its contents change when
    // lista_ is reloaded.
    const ListaCheques& lista() const { return lista_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrarAtual();
    const ChequeCarteira* atual() const;
    ListaCheques lista_;
};

}  // namespace financeiro
