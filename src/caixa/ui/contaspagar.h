// The payables manager (Tfrmcontaspagar) and its entry, alteration,
// payment-date and invoice screens.
#pragma once

#include "caixa/contas_pagar.h"

#include <QDialog>
#include <functional>
#include <optional>

// Declares dialogs that hand payables to one another by value. The manager holds the rows it lists
// in contas_, together with the sort column and the selection total. The alteration and date
// dialogs each copy one ContaPagar at construction, so they need nothing from the caller's list
// afterwards. The entry dialog starts from a workstation name instead and reports back through
// gravados(). The widgets are public raw pointers, so code outside the classes can read and drive
// them.
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace caixa {

// The desk login the main window offers (autentica_caixa): the accepted desk's
// code, or nullopt when refused.
using AutenticaCaixa = std::function<std::optional<QString>(const QString& funcao, int nivel)>;

class Tfrmcontaspagar : public QDialog {
    Q_OBJECT
public:
    Tfrmcontaspagar(AutenticaCaixa autenticaCaixa, QWidget* pai = nullptr);
    ~Tfrmcontaspagar() override;
    QComboBox *csituacao, *cfornecedor, *cperiodo, *clocalizar;
    QDateEdit *edata1, *edata2;
    QLineEdit* elocalizar;
    QTableWidget* grade;
    QLabel *lc, *le, *lconta, *ldata_pagamento, *ljuros, *ldesconto, *lvalor_pago;
    QLabel *lapagar, *lpagas, *lselecao;
    QWidget* pselecao;
    QPushButton *bincluir, *balterar, *bpagamento, *bexcluir, *blocalizar, *brelatorio, *bfiltro, *bextornar,
        *bfechar, *bfiltrar, *bnf;

    void filtrar();
    void ordenarPor(const QString& coluna);
    void marcar();  // the current row
    void incluir();
    void alterar();
    void pagamento();
    void excluir();
    void extornar();
    void mostrarNota();
    void alterarDataPagamento();
    // Returns a reference to the manager's own list, so it changes whenever the list does and must
    // not outlive the dialog; copy a row to keep it.
    const QList<ContaPagar>& contas() const { return contas_; }
    core::Moeda selecao() const { return selecao_; }
    int linhaAtual() const;
    void irPara(int linha);

    // QDialog's own handling of Esc ends in reject(), so this override covers that key as well as
    // code that calls reject() directly.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Sees events only of objects that installed this dialog as their filter; returning true stops
    // an event from reaching its target.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    FiltroPagar filtroAtual() const;
    void listar();
    void mostrarLinha(int r);
    void linhaMudou();
    void somarSelecao();
    AutenticaCaixa autenticaCaixa_;
    QList<ContaPagar> contas_;
    QString ordem_ = QStringLiteral("DATA_VENCIMENTO");
    core::Moeda selecao_;
};

class Tfrmcontaspagar_ficha : public QDialog {
    Q_OBJECT
public:
    // `terminal`: the workstation whose planned rows this entry keeps.
    Tfrmcontaspagar_ficha(const QString& terminal, QWidget* pai = nullptr);
    QLineEdit *eemissao, *efornecedor, *econta, *enota, *ehistorico, *evalor;
    QSpinBox* eqtde;
    QLabel *lfornecedor, *lconta, *ltotal;
    QPushButton *bfornecedor, *bconta, *bgerar, *bgravar, *bcancelar;
    QTableWidget* grade;
    void gerar();
    void gravar();
    void sairFornecedor();
    void sairConta();
    QList<Prestacao> plano() const;
    // Returned by value, so the result stays valid after the dialog is destroyed.
    QStringList gravados() const { return gravados_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrarPlano(const QList<Prestacao>& p);
    void planoMudou();
    QString terminal_;
    QStringList gravados_;
    bool montando_ = false;
    bool gerado_ = false;
};

class Tfrmcontaspagar_fichaAlteracao : public QDialog {
    Q_OBJECT
public:
    Tfrmcontaspagar_fichaAlteracao(const ContaPagar& c, QWidget* pai = nullptr);
    QLineEdit *eemissao, *efornecedor, *econta, *enota, *ehistorico, *evalor, *edocumento, *ec, *ee, *evencimento;
    QComboBox* cespecie;
    QLabel *lfornecedor, *lconta;
    QPushButton *bfornecedor, *bconta, *bgravar, *bcancelar;
    void gravar();

private:
    ContaPagar conta_;
};

class Tfrmcontaspagar_data : public QDialog {
    Q_OBJECT
public:
    Tfrmcontaspagar_data(const ContaPagar& c, QWidget* pai = nullptr);
    QLineEdit* edata;
    QPushButton *bgravar, *bcancelar;
    void gravar();

private:
    ContaPagar conta_;
};

class Tfrmcontaspagar_nf : public QDialog {
    Q_OBJECT
public:
    // No member keeps the NotaCompra, so whatever the screen shows has to be taken from it during
    // construction.
    Tfrmcontaspagar_nf(const NotaCompra& nota, QWidget* pai = nullptr);
    QLabel *lnota, *ldata, *lfornecedor;
    QTableWidget *itens, *totais;
    QPushButton* bretornar;
};

}  // namespace caixa
