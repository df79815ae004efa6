// The pickers of the item entry, also for quotes and production orders: the
// price-table menu, the grid-row and serial pickers (over the rows the caller
// hands them; they return the chosen row) and the auto-parts product lookup.
#pragma once

#include "db/conexao.h"
#include "vendas/contexto.h"
#include "vendas/produto_venda.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vendas {

// "Tabela de Preços": F1..F5 wholesale, F6..F10 retail; no way out without a choice.
class Tfrm_tb_preco : public QDialog {
    Q_OBJECT
public:
    Tfrm_tb_preco(db::Conexao& conexao, ContextoVenda& contexto, QWidget* pai = nullptr);
    QLabel* precos[10];  // PRECOATACADO1..5, PRECOVENDA1..5
    QPushButton* botoes[10];
    void escolher(int n);  // 0-based: 0..4 "at1".."at5", 5..9 "vr1".."vr5"
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    ContextoVenda& contexto_;
};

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

// The auto-parts product lookup; the choice in vproduto_localizado and vretorno1.
class Tfrmloc_venda_produto_auto : public QDialog {
    Q_OBJECT
public:
    Tfrmloc_venda_produto_auto(db::Conexao& conexao, ContextoVenda& contexto, QWidget* pai = nullptr);
    QLineEdit *eproduto, *ecodigo, *ereferencia, *eaplicacao, *ecomplemento;
    QComboBox *efornecedor, *emarca, *combo_referencia;
    QTableWidget* DBGRID1;
    QLabel *lestoque, *lpreco, *lfornecedor, *lmarca, *lunidade;

    void pesquisar();
    void escolher();
    // The code of the row the lookup closed on (empty: none).
    QString codigoAtual() const;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void linhaMudou();
    db::Conexao& conexao_;
    ContextoVenda& contexto_;
    QList<LinhaAuto> linhas_;
    QList<Nomeado> fornecedores_, marcas_;
};

}  // namespace vendas
