// A registration's CNPJ or CPF checked and laid into its mask.
#pragma once

#include <QString>

namespace cadastros {

// Empty stays empty; an invalid document raises "CNPJ Inválido!" or "CPF Inválido!" naming `campo`. A CNPJ
// holding `marcaCnpj` ("/" or "-", as each registration has always told a laid-out CNPJ) and a CPF holding "-"
// are kept as typed; any other is laid into "99.999.999/9999-99" or "999.999.999-99". A CNPJ is laid out from its
// characters, digits and upper-case letters alike: CNPJs issued since July 2026 may hold letters.
QString documentoFormatado(bool ehCnpj, const QString& documento, const QString& campo, QChar marcaCnpj);

}  // namespace cadastros
