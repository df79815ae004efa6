// CNPJ and CPF check digits (stand-in until the shared checks are in core).
#pragma once

#include <QString>

namespace nfe {

// A CNPJ's characters: its digits and letters, letters in upper case.
QString CaracteresCNPJ(const QString& cnpj);
// Twelve digits or upper-case letters (valued as their code minus 48) and two check digits; "." "/" "-" ignored.
bool CnpjComDigitosCorretos(const QString& cnpj);
// Eleven digits with their check digits; "." "/" "-" ignored.
bool CpfComDigitosCorretos(const QString& cpf);

}  // namespace nfe
