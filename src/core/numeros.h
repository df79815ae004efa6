// Number routines: rounding, number texts of fixed width.
#pragma once

#include "moeda/moeda.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace core {

// Halves away from zero, after the product with 10^Decimals is taken back
// through its 15-digit text (2.675 rounds to 2.68, not 2.67).
double Arredondar(double Value, int Decimals);

// Str read with the process's decimal separator; 0 when it is no number
// (NaN and infinities, in any spelling, are no number).
double isFloat(const QString& Str);

// A number as a user types it under the process formats: digits, the decimal
// separator, thousands only in whole groups of three ("1.234,5"; "1.5" is no
// number under Brazilian formats), an optional sign; nothing else (no
// exponent, NaN or infinity) and at most 15 significant digits, what a DOUBLE
// column keeps. nullopt when it is no such number, never 0.
std::optional<double> numeroDigitado(QStringView texto);

// Money under a settings mask ("###,###,##0.00") with the process's
// separators, rounded half away from zero to the mask's decimals first, so
// the shown cents are the value's own and never a binary fraction's.
QString textoMascara(const Moeda& valor, const QString& mascara);

// A number as Delphi's FloatToStr writes it: at most 15 significant digits,
// the process's decimal separator, no thousands; a decimal exponent below -4
// or above 14 gives the exponent form ("1E-5", "1,5E15").
QString FloatToStr(double valor);

// The integer zero-filled on the left to the width; a longer number gives
// the width's count of "*".
QString PreencherNumero(long long numero, int largura);

// fQtde characters for the accounting export: the value rounded to two
// decimals, sign dropped, zero-filled, with "." before the cents (12.5 in 10
// gives "0000012.50"). A value too large for the field raises ErroConversao.
QString FormataValorProsoft(double fValor, int fQtde);
// The same from money, which is rounded to cents as Arredondar rounds (exactly, with no text in between).
QString FormataValorProsoft(const Moeda& fValor, int fQtde);

}  // namespace core
