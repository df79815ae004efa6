// The document checks of a note: CNPJ (alphanumeric too), CPF, GTIN and its GS1 prefix, state registration.
#pragma once

#include <QString>

namespace nfe {

bool CNPJValido(const QString& cnpj);
bool CPFValido(const QString& cpf);
// As CNPJ when the text holds more than 11 CNPJ characters, else as CPF.
bool CNPJouCPFValido(const QString& documento);
// 8, 12, 13 or 14 digits ("." "/" "-" ignored) ending in their GS1 check digit.
bool GTINValido(const QString& gtin);
// A valid GTIN whose GS1 prefix is allowed.
bool PrefixoGTINValido(const QString& gtin);
// "." "-" "/" and blanks ignored; SP rural registrations begin with "P".
bool IEValida(const QString& ie, const QString& uf);

// The GS1 check digit of the digits before it (at most 17).
int DigitoVerificadorGS1(QStringView corpo);

}  // namespace nfe
