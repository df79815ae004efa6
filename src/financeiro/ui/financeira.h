// TfrmFinanceira, "FINANCEIRA | Movimento": finance-company credits listed,
// entered by hand (Tfrmfinanceira_ficha), altered (Tfrmfinanceira_alterar),
// settled or reversed (TfrmFinanceira_Pgto), deleted and reported
// (Tfrmlista_financeira).
#pragma once

#include "financeiro/contas_receber.h"
#include "financeiro/financeira.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace financeiro {

// What the finance-company screens need from the program.
struct AmbienteFinanceira {
    // The connections are held by reference, so a copy of this struct still uses the same four,
    // and they must outlive any screen built on it.
    db::Conexao& Conexao;    // reports
    db::Conexao& econexao2;  // every statement of the screens
    db::Conexao& conn;       // the user log
    db::Conexao& ConexaoLocal;
    int idUC = 0;
    // An empty std::function throws std::bad_function_call when called, so test it before asking
    // for a permission.
    std::function<bool(const QString& operacao, int nivel)> autentica;
    // Taken once, when the struct is built. A window left open past midnight goes on with the day
    // it started on, unless this field is set again.
    QDate hoje = QDate::currentDate();
};

// Also the base of the altering dialog. It keeps only a reference to the environment, so the
// AmbienteFinanceira given to it has to live at least as long as the dialog.
class Tfrmfinanceira_ficha : public QDialog {
    Q_OBJECT
public:
    Tfrmfinanceira_ficha(AmbienteFinanceira& amb, QWidget* pai = nullptr);
    void escolherFinanceira();  // Enter in "Financeira:"
    void escolherCliente();     // Enter in "Cliente:"
    void confirmar();
    // What the dialog hands back once confirmed.
    CreditoFinanceira credito;
    QLineEdit *efinanceira, *eproposta, *ebordero, *eressarcimento, *edata, *ecliente, *evalor, *eobs, *evenda;
    QLabel *lfinanceira, *lcliente;
    QPushButton *bfinanceira, *bcliente, *bconfirmar, *bcancelar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void tomarFinanceira(const Financeira& f);
    // confirmar is not virtual, so this text is how a subclass changes the log wording. A call
    // made from this class's own constructor would still get the "Incluiu" text, because the
    // override is not active yet.
    virtual QString textoLog() const { return QStringLiteral("Incluiu Mov.Financeira - CodVenda: "); }
    AmbienteFinanceira& amb_;
};

class Tfrmfinanceira_alterar : public Tfrmfinanceira_ficha {
    Q_OBJECT
public:
    // The credit comes in as const, so the caller's row is not touched. The result is read from
    // the inherited credito.
    Tfrmfinanceira_alterar(AmbienteFinanceira& amb, const CreditoFinanceira& c, QWidget* pai = nullptr);

protected:
    QString textoLog() const override { return QStringLiteral("Alterou Mov.Financeira - CodVenda: "); }
};

class TfrmFinanceira_Pgto : public QDialog {
    Q_OBJECT
public:
    TfrmFinanceira_Pgto(AmbienteFinanceira& amb, const CreditoFinanceira& c, QWidget* pai = nullptr);
    void confirmar();
    QLineEdit *edata, *evalor;
    QPushButton *bconfirmar, *bcancelar;

private:
    AmbienteFinanceira& amb_;
    // An own copy, so the dialog does not depend on the list row it came from: a reload of the
    // list cannot leave it with a dangling reference.
    CreditoFinanceira c_;
};

class Tfrmlista_financeira : public QDialog {
    Q_OBJECT
public:
    Tfrmlista_financeira(AmbienteFinanceira& amb, QWidget* pai = nullptr);
    void visualizar();
    QComboBox *crelatorio, *ccliente, *cfinanceira, *csituacao, *cperiodo;
    QLineEdit *einicio, *efim;
    QPushButton *bvisualizar, *bfechar;
    // Where the laid-out report goes; the preview window by default.
    std::function<void(const platform::Documento&)> mostrar;

private:
    AmbienteFinanceira& amb_;
};

class TfrmFinanceira : public QDialog {
    Q_OBJECT
public:
    TfrmFinanceira(const AmbienteFinanceira& amb, QWidget* pai = nullptr);
    void filtrar();
    void incluir();
    void alterar();
    void excluir();
    void baixar();
    void relatorios();
    const CreditoFinanceira* atual() const;
    // A read-only view of the window's own vector. References and iterators into it stop being
    // valid once linhas_ is refilled, so copy a row that must survive a reload.
    const std::vector<CreditoFinanceira>& creditos() const { return linhas_; }
    QLineEdit *ed_cod_financeira, *edata1, *edata2;
    QLabel *lfinanceira, *lquantidade, *ltotal, *lobs;
    QComboBox *combo_periodo, *combo_situacao;
    QPushButton *bfinanceira, *bfiltrar, *bincluir, *balterar, *bexcluir, *bliquidar, *bitbtn5, *bfechar;
    QTableWidget* grade;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void registrar(const QString& texto, int nivel);
    void escolherFinanceira();
    // Held by value, unlike in the dialogs above, which keep a reference. A dialog that is handed
    // this copy must be gone before the window is destroyed.
    AmbienteFinanceira amb_;
    std::vector<CreditoFinanceira> linhas_;
};

}  // namespace financeiro
