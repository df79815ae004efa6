// The checkout terminal screens: the direct update "Atualizar Check-Out (PDV)"
// and the load files "Atualização de PDV", over one editable terminal grid.
#pragma once

#include "produtos_troca/terminais.h"

#include <QDialog>
#include <QTableWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace produtos_troca {

// The terminal list as a grid; each edit saves the whole list at once.
// `comSituacao` adds the "CON." column of the load-file screen.
class GradeTerminais : public QTableWidget {
public:
    GradeTerminais(bool comSituacao, QWidget* parent);
    void carregar();
    QList<Terminal> terminais() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;  // Ins, Del

private:
    void incluir();
    void gravar();
    int coluna(const char* nome) const;
    bool comSituacao_;
    bool carregando_ = false;
};

// The account of com.ini (the main connection's) for the terminals' databases.
AcessoTerminal acessoTerminais();

class Tfrmproduto_pdv : public QDialog {
public:
    explicit Tfrmproduto_pdv(QWidget* parent = nullptr);
    void FormShow();
    void BitBtn1Click();  // "Atualizar Caixas"
    void BitBtn4Click();  // "Carga Geral"

    GradeTerminais* wwDBGrid1 = nullptr;
    QPlainTextEdit* memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QProgressBar* bar = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QDateEdit* DateEdit2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;  // F2, F3

private:
    void mostrar(const ResultadoCaixas& r);
};

class Tfrmproduto_pdv2 : public QDialog {
public:
    explicit Tfrmproduto_pdv2(QWidget* parent = nullptr);
    void FormShow();
    void bgravarClick();        // "Processar"
    void bgravar_geralClick();  // "Carga Geral"
    void blimpaClick();         // "Limpar Movimentação"

    GradeTerminais* wwDBGrid1 = nullptr;
    QRadioButton* rtexto = nullptr;
    QRadioButton* rdireta = nullptr;
    QCheckBox* rapaga_movimentacao = nullptr;
    QLabel* PSTATUS = nullptr;
    QProgressBar* bar = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;  // F2, F3, F4
};

}  // namespace produtos_troca
