// The Brazilian document formats printed on fiscal documents: CNPJ/CPF,
// postal code and telephone.
#pragma once

#include <QString>

namespace platform {

// Digits only; 14 digits give 99.999.999/9999-99, any other count is
// zero-filled to 11 and given 999.999.999-99. No digits give empty text.
QString formatarCnpjCpf(const QString& documento);
// Always the 14-digit pattern; no digits give 00.000.000/0000-00.
QString formatarCnpj(const QString& documento);
// Up to 4 digits are zero-filled on the left to 5; exactly 5 are a prefix
// and zero-filled on the right; otherwise the last 8 digits: 99999-999.
QString formatarCep(qint64 cep);
// Leading zeros removed; the mask chosen by the digit count, filled from the
// right. An empty or all-zero number gives empty text.
QString formatarFone(const QString& fone);

}  // namespace platform
