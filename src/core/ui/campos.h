// How the screens' text boxes take what a user types: upper case, the date
// mask, and a width that shows the longest value a field holds.
#pragma once

#include "core/datas.h"
#include "core/modulo.h"

#include <QString>
#include <functional>
#include <optional>

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QObject;
class QWidget;

namespace core {

// Letters turn upper case as they are typed (accented ones too: "josé" is
// "JOSÉ"), through core::maiusculas.
void campoMaiusculas(QLineEdit* campo);

// The date mask "  /  /    ": the user types the digits and the slashes
// are already there; the box is as wide as a date.
void campoData(QLineEdit* campo);
DataDigitada lerCampoData(const QLineEdit* campo);
// Shows the date, or the empty mask for none.
void mostrarData(QLineEdit* campo, const QDate& data);

// At least as wide as `maisLongo` in the box's font ("99.999.999/9999-99").
void larguraPara(QLineEdit* campo, const QString& maisLongo);

// The "SELECIONAR" entry of a report's filter list: choosing it runs `localizar`;
// the row it gives (code and name) is added to the list and chosen, and none
// puts the list back on its first entry.
void filtroSelecionar(QComboBox* lista, std::function<std::optional<QString>()> localizar);

// A search dialog's choice as a filter list shows it: code and name from the
// data module's result slots, none when it closed without a choice.
template <class Dialogo>
std::optional<QString> escolhaDaPesquisa(QWidget* pai, const std::function<void(Dialogo&)>& preparar = {}) {
    Tfrmmodulo& m = frmmodulo();
    m.vretorno1.clear();
    m.vretorno2.clear();
    Dialogo d(pai);
    if (preparar)
        preparar(d);
    d.exec();
    if (m.vretorno1.isEmpty())
        return std::nullopt;
    return m.vretorno1 + QLatin1Char(' ') + m.vretorno2;
}

// A list picker's choice as a filter list shows it: CODIGO and the named
// column of the row under its cursor when it closed (a list has no cancel),
// none on an empty list.
template <class Lista>
std::optional<QString> escolhaDaLista(QWidget* pai, const QString& colunaNome) {
    Lista d(pai);
    d.exec();
    const auto linha = d.escolhido();
    if (!linha)
        return std::nullopt;
    return linha->value(QStringLiteral("CODIGO")).toString() + QLatin1Char(' ') + linha->value(colunaNome).toString();
}

// Tab (and Enter, which moves as Tab does) follows the inputs under `janela`
// in reading order: block by block (a group box, the pages of a tab widget
// in their order), and inside a block row by row, left to right. Tab bars take
// no Tab: their pages are reached by the screen's keys and Ctrl+Tab.
void tabulacaoEmOrdemDeLeitura(QWidget* janela);

// A grid's cell editor is open: the keys go to the editor, and the grid
// commits it with a queued call after the Enter that closes it.
bool editandoCelula(const QAbstractItemView* grade);
// Runs `f` once the event now being handled has returned: a message, a
// rebuilt grid or a move of the current cell during a cell's commit would
// close its editor a second time from inside the first close.
void depoisDaEdicao(QObject* dono, std::function<void()> f);

// A refused save's field: brought into view (the page and sub-page that hold
// it become current, a scroll area scrolls to it) and given the focus.
void mostrarCampo(QWidget* campo);

}  // namespace core
