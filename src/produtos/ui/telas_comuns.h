// Small pieces that several product, production and size-grid screens build alike.
#pragma once

#include "core/modulo.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QEvent;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace produtos {

class RecusaProducao;

// Enter in one field runs the screen's command for it instead of moving on;
// installed after the screen's own filter, so it is asked first.
class TeclaEnter : public QObject {
public:
    TeclaEnter(QWidget* campo, std::function<void()> comando);
    bool eventFilter(QObject*, QEvent* e) override;

private:
    std::function<void()> comando_;
};

// The code a search dialog left in the data module's first result slot; none
// when it closed without a choice.
template <class Dialogo>
std::optional<QString> codigoDaPesquisa(QWidget* pai, const std::function<void(Dialogo&)>& preparar = {}) {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vretorno1.clear();
    Dialogo d(pai);
    if (preparar)
        preparar(d);
    d.exec();
    return m.vretorno1.isEmpty() ? std::nullopt : std::optional<QString>(m.vretorno1);
}

// A button that Enter in a field never presses.
QPushButton* botaoTela(const QString& texto, const QString& nome);
QLineEdit* campoTela(const QString& nome, bool leitura = false);

// A read-only list picked by whole rows, one at a time.
QTableWidget* tabelaLista(const QString& nome, const QStringList& colunas);

// Asks the installed authentication for the operation at level 4; a refusal
// shows "Acesso não permitido!" and returns false.
bool operacaoLiberada(const QString& operacao);
// A refusal shows under its own title, as an error or as a warning.
void mostrarRecusa(const RecusaProducao& r);

// The size grids' footer: "QTDE. DO PRODUTO:", "QTDE. DIGITADA:" and
// "DIFERENÇA:" with their values, and the closing button at the right.
QGridLayout* rodapeGrade(QLabel*& qtdeProduto, QLabel*& qtdeDigitada, QLabel*& diferenca, QPushButton* botao);
// A size grid's table: the columns share the width, no row numbers.
QTableWidget* tabelaGrade(const QStringList& colunas);
// One row of a size grid: the first column (the size) read-only, the figures
// right-aligned, only the columns in `editaveis` taking typing.
void linhaGrade(QTableWidget* grade, int linha, const QStringList& textos, const QList<int>& editaveis);
// The footer's figures ("###,###,##0.00"); the difference red while `difere`, blue otherwise.
void mostrarRodapeGrade(QLabel* qtdeProduto, QLabel* qtdeDigitada, QLabel* diferenca, double produto,
                        double digitado, double valorDiferenca, bool difere);
QString numeroGrade(double v);
// Posts a cell still being typed before the grid is read.
void encerrarEdicao(QTableWidget* grade);
// F2 and Ctrl+F4 close a size grid.
bool teclaFechaGrade(const QKeyEvent* e);

}  // namespace produtos
