// Small helpers the bank and payables screens share: money as shown, the user
// log, the supervisor release, typed amounts and buttons.
#pragma once

#include "moeda/moeda.h"

#include <QString>

#include <optional>
#include <vector>

class QBoxLayout;
class QDate;
class QDateEdit;
class QDialog;
class QFormLayout;
class QHBoxLayout;
class QWidget;
class QLineEdit;
class QPushButton;
class QTableWidgetItem;

namespace caixa {

// The settings' value mask, or two decimals outside the program.
QString textoValor(core::Moeda v);
// One user-log line for the logged user; a failure never stops the work it records.
void registrarUsuario(const QString& texto, int nivel);
// The supervisor release the main window installed; none installed refuses.
bool liberarSupervisor(const QString& operacao, int nivel);
// An amount typed in a box: empty is 0; anything that is no number is nullopt.
std::optional<core::Moeda> valorDoCampo(const QLineEdit* e);
QPushButton* botaoTela(const QString& texto, QBoxLayout* l, const char* nome = nullptr);
// The "..." button beside a code box that opens its lookup.
QPushButton* botaoLookup();
// A text box of at most `max` characters (0: any) and `largura` pixels (0: any).
QLineEdit* campo(int max = 0, int largura = 0);
// A list cell, one the user cannot edit unless `editavel`.
QTableWidgetItem* celula(const QString& t, bool direita = false, bool editavel = false);
// The list reports' "Início:" and "Fim:" dates, both at `data`, as rows of `f`.
void camposPeriodo(QFormLayout* f, const QDate& data, QDateEdit*& inicio, QDateEdit*& fim);
// The list reports' foot: "Visualizar" and "ESC | Fechar" to the right.
void rodapeVisualizar(QBoxLayout* raiz, QPushButton*& visualizar, QPushButton*& fechar);
// A date with its calendar, shown "dd/MM/yyyy", named `nome`.
QDateEdit* campoData(const QDate& data, const char* nome);
// The list reports' period on one row: the two dates with `entre` between them.
QHBoxLayout* linhaPeriodo(QDateEdit* inicio, QDateEdit* fim, const QString& entre);
// The report windows' foot: "Visualizar", "Editar" and "ESC | Fechar" to the right, named as each window names
// them; the last, and the window's own "Fechar" (its context menu), close `tela`.
struct RodapeRelatorio {
    QPushButton *visualizar, *editar, *fechar;
};
RodapeRelatorio rodapeRelatorio(QDialog& tela, QBoxLayout* raiz, const char* nomeVisualizar, const char* nomeEditar);
// Enter in a field of `campos` takes the focus to the next one, and from the last to `depois`; nothing else sees it.
void enterAvanca(QDialog& tela, const std::vector<QWidget*>& campos, QWidget* depois);
// The text of the exception a screen shows.
QString textoDaFalha(const std::exception& e);

}  // namespace caixa
