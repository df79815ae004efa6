// Check digits of EAN-13 codes, CNPJ and CPF, and the state-code check.
#pragma once

#include <QString>

namespace core {

// The EAN-13 check digit of the first twelve characters of Cod. A non-digit
// among them, or fewer than twelve, raises ErroConversao.
QString CalculaDigEAN13(const QString& Cod);

// A CNPJ's characters wherever one is stored, compared or named in a file:
// its digits and letters, letters in upper case.
QString caracteresCnpj(const QString& cnpj);

// True when xCNPJ ("." "/" "-" ignored) holds twelve digits or upper-case
// letters followed by the two check digits they give. Letters count as the
// alphanumeric CNPJ counts them (code minus 48).
bool TestaCnpj(const QString& xCNPJ);

// The standard CPF check: eleven digits once "." "/" "-" are left out.
bool validarCpf(const QString& cpf);

// True for an empty text or one of the state codes ("EX" for abroad).
bool ChecaEstado(const QString& Dado);

}  // namespace core
