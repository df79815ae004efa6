// The cash book screen Tfrmcaixa and the screens it opens: manual entry,
// opening and closing of desks; supply and withdrawal.
#pragma once

#include "caixa/movimento_caixa.h"
#include "db/conexao.h"

#include <QDialog>

// Declares a family of QDialog windows that work on cash desks. Each one stores references to two
// database connections handed in by its creator, so both must outlive the window. Tfrmcaixa holds
// the current desk and its totals, while the smaller screens take what they need through their
// constructors and keep their own values. The Qt classes are only named here, so a source file
// that uses the public widgets must include their headers itself.
class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace db {
class ModeloTabela;
}

namespace caixa {

// Named only, which is enough for the pointer in Tfrmcaixa; calling the model needs its full
// definition.
class ModeloLancamentos;

// The widgets and the two value members are public, so other code can read or change them
// directly. The pointers have no initializers, and the constructor has to set each one before a
// method uses it.
class Tfrmcaixa : public QDialog {
    Q_OBJECT
public:
    // `codigoCaixa`: the desk the desk login identified.
    Tfrmcaixa(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigoCaixa, QWidget* pai = nullptr);

    void mostrar();  // the show routine: totals, list, header and button states
    void incluir();
    void alterar();
    void excluir();
    void fechamento();
    void abertura();
    void reabertura();

    QLabel *ldata, *loperador, *lsituacao, *lgeral, *lconta, *ltotal, *lsaldo;
    QTableView* grade;
    QTabWidget* paginas;
    QPushButton *bincluir, *balterar, *bexcluir, *brelatorio, *bmenu, *bfechar;
    QAction *mfechamento, *mabertura, *mreabertura;
    QLabel* resumo;  // "Resumo do Caixa"
    QPlainTextEdit* demonstrativo;
    Totais totais;
    // Held by value, like totais, so the full types must come from movimento_caixa.h. A screen
    // that stores its own Caixa or Totais does not follow later changes made here.
    Caixa atual;

protected:
    // Replaces the QDialog handler, so keys such as Escape keep their usual effect only if the
    // body passes them on to the base class.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void estadoAberto(bool aberto);
    void preencherResumo();
    QString codigoSelecionado() const;
    void selecionar(const QString& codigo);
    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    QString codigo_;
    ModeloLancamentos* modelo_;
};

class Tfrmcaixa_ficha : public QDialog {
    Q_OBJECT
public:
    // `lancamento`: empty code for a new entry on `caixa`.
    Tfrmcaixa_ficha(db::Conexao& conexao, db::Conexao& econexao2, const Caixa& caixa, const Lancamento& lancamento,
                    QWidget* pai = nullptr);
    ~Tfrmcaixa_ficha() override;
    void confirmar();
    void sairConta();
    QString codigoGravado;
    QRadioButton *rentrada, *rsaida;
    QLineEdit *econta, *ehistorico, *evalor;
    QLabel* lconta;
    QPushButton *bconta, *bgravar, *bcancelar;

private:
    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    // The entry is kept by value, so edits made here do not touch the object the caller passed.
    // The `caixa` argument has no member of its own.
    Lancamento lancamento_;
};

class Tfrmcaixa_abertura : public QDialog {
    Q_OBJECT
public:
    Tfrmcaixa_abertura(db::Conexao& conexao, db::Conexao& econexao2, QWidget* pai = nullptr);
    void confirmar();
    QDateEdit* edata;
    QLineEdit* rsaldo;
    QPushButton *bgravar, *bcancelar;

private:
    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    core::Moeda proposto_;
};

class Tfrmcaixa_abertura_individual : public QDialog {
    Q_OBJECT
public:
    Tfrmcaixa_abertura_individual(db::Conexao& conexao, db::Conexao& econexao2, const Caixa& caixa,
                                  QWidget* pai = nullptr);
    void confirmar();
    QDateEdit* edata;
    QLineEdit* rsaldo;
    QPushButton *bgravar, *bcancelar;

private:
    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    // A copy of the desk taken at construction, unlike Tfrmcaixa_abertura, which is given no desk
    // at all.
    Caixa caixa_;
};

class Tfrmcaixa_fechamento : public QDialog {
    Q_OBJECT
public:
    Tfrmcaixa_fechamento(db::Conexao& conexao, db::Conexao& econexao2, const Totais& totais, const QDate& data,
                         QWidget* pai = nullptr);
    ~Tfrmcaixa_fechamento() override;
    void confirmar();
    void fecharIndividual();
    void recarregar();
    QLabel* ldata;
    QTableWidget* grade;
    QLineEdit *RENTRADA, *RSAIDA, *RSUBSALDO, *rsangria, *RSALDO;
    QPushButton *bindividual, *bgravar, *bcancelar;

private:
    void recalcular();
    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    // The window's own copy of the totals it was opened with; nothing links it to the totals of
    // Tfrmcaixa.
    Totais totais_;
};

// Supply (`sangria` false) and withdrawal screens share one layout.
class TelaSuprimentoSangria : public QDialog {
    Q_OBJECT
public:
    void gravar();
    QLineEdit *ecaixa, *evalor;
    QPushButton *bgravar, *bcancelar;

protected:
    // Protected, so the screen can be built only through a derived class, which fixes the value of
    // `sangria`.
    TelaSuprimentoSangria(db::Conexao& conexao, db::Conexao& econexao2, const Caixa& caixa, bool sangria,
                          QWidget* pai);

private:
    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    // No Caixa is kept here, only this string and the flag below, so nothing else from the `caixa`
    // argument is available after construction.
    QString codigo_;
    bool sangria_;
};

class Tfrmsuprimentocaixa : public TelaSuprimentoSangria {
    Q_OBJECT
public:
    Tfrmsuprimentocaixa(db::Conexao& conexao, db::Conexao& econexao2, const Caixa& caixa, QWidget* pai = nullptr)
        : TelaSuprimentoSangria(conexao, econexao2, caixa, false, pai) {}
};

// Differs from Tfrmsuprimentocaixa only in passing true to the base; a change to the layout or to
// gravar affects both.
class Tfrmsangriacaixa : public TelaSuprimentoSangria {
    Q_OBJECT
public:
    Tfrmsangriacaixa(db::Conexao& conexao, db::Conexao& econexao2, const Caixa& caixa, QWidget* pai = nullptr)
        : TelaSuprimentoSangria(conexao, econexao2, caixa, true, pai) {}
};

}  // namespace caixa
