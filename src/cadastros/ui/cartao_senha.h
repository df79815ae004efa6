// The point-of-sale card: a 95 × 50 mm page with one centred Code 128 of
// the digits and no text under it.
#pragma once

#include "platform/relatorio.h"

#include <QString>

class QWidget;

namespace cadastros {

platform::Documento cartaoSenha(const QString& digitos);

// Prints the card on the default printer without asking; false when no
// printer could take it.
bool imprimirCartao(const platform::Documento& cartao);

}  // namespace cadastros
