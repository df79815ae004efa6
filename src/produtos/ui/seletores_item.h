// The item pickers that the sale, quote and production-order entries share:
// the grid-row and serial pickers (over the rows the caller hands them; they
// return the chosen row) and the auto-parts product lookup.
#pragma once

#include "db/conexao.h"
#include "produtos/produto_venda.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace produtos {

// "PEDIDO DE VENDA | Grade": Enter confirms the current row, Esc or the button
// leave without a choice.
class Tfrmvenda_grade : public QDialog {
    Q_OBJECT
public:
    Tfrmvenda_grade(const QList<LinhaGradeVenda>& linhas, QWidget* pai = nullptr);
    QTableWidget* grade;
    QPushButton* bcancelar;
    int vescolha_confirmada = 0;
    // The confirmed row; nothing when none was confirmed.
    std::optional<LinhaGradeVenda> escolhido() const;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QList<LinhaGradeVenda> linhas_;
};

// "VENDA | Seriais": as the grid picker; a double click confirms too.
class Tfrmvenda_serial : public QDialog {
    Q_OBJECT
public:
    Tfrmvenda_serial(const QList<SerialVenda>& linhas, QWidget* pai = nullptr);
    QTableWidget* grade;
    QPushButton* bcancelar;
    int vescolha_confirmada = 0;
    std::optional<SerialVenda> escolhido() const;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QList<SerialVenda> linhas_;
};

// The auto-parts product lookup; the sale keeps the choice in vproduto_localizado and vretorno1.
class Tfrmloc_venda_produto_auto : public QDialog {
    Q_OBJECT
public:
    Tfrmloc_venda_produto_auto(db::Conexao& conexao, QWidget* pai = nullptr);
    QLineEdit *eproduto, *ecodigo, *ereferencia, *eaplicacao, *ecomplemento;
    QComboBox *efornecedor, *emarca, *combo_referencia;
    QTableWidget* DBGRID1;
    QLabel *lestoque, *lpreco, *lfornecedor, *lmarca, *lunidade;

    void pesquisar();
    void escolher();
    // The code of the row the lookup closed on (empty: none).
    QString codigoAtual() const;
    // The code chosen with Enter or a double click (empty: none chosen).
    const QString& escolhido() const { return escolhido_; }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void linhaMudou();
    db::Conexao& conexao_;
    QString escolhido_;
    QList<LinhaAuto> linhas_;
    QList<QPair<QString, QString>> fornecedores_, marcas_;
};

}  // namespace produtos
