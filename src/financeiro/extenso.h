// A money amount in Portuguese words, as every print of a document writes it.
#pragma once

#include "moeda/moeda.h"

#include <QString>

namespace financeiro {

// The text given back with an empty amount when the value is negative or
// above 999.999,99; the print that asked shows it.
extern const QString kExtensoForaDoIntervalo;

// The amount in words ("Um Real, e Cinquenta Centavos."), rounded to the cent.
// Zero gives an empty text and no error; out of range gives an empty text and
// `erro` (when given) receives kExtensoForaDoIntervalo. Nothing is shown here.
QString ValorPorExtenso(core::Moeda valor, QString* erro = nullptr);

}  // namespace financeiro
