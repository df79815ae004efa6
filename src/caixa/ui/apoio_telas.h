// Small helpers the bank and payables screens share: money as shown, the user
// log, the supervisor release, typed amounts and buttons.
#pragma once

#include "core/moeda.h"

#include <QString>

#include <optional>

class QBoxLayout;
class QLineEdit;
class QPushButton;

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
// The text of the exception a screen shows.
QString textoDaFalha(const std::exception& e);

}  // namespace caixa
