// Field kinds of the remittance records and the checks numeric fields need.
#pragma once

#include "boleto/dinheiro.h"
#include "boleto/rotinas.h"

#include <QDate>
#include <QString>

namespace boleto {

inline QString campoN(const QString& v, int largura) { return CompletarEsquerda(v, largura, u'0'); }
inline QString campoA(const QString& v, int largura) { return CompletarDireita(v, largura, u' '); }
inline QString centavos(Dinheiro v, int largura) { return InteiroZeros(v.centavos(), largura); }
// A date with the pattern ("ddMMyy", "ddMMyyyy"); no date gives zeros.
inline QString campoData(const QDate& d, const QString& padrao) {
    return d.isValid() ? d.toString(padrao) : QString(padrao.size(), u'0');
}
inline long long diasEntre(const QDate& a, const QDate& b) { return std::llabs(a.daysTo(b)); }

// The digits of a tax number for a numeric field; a CNPJ with letters cannot be written there without
// losing them, so it is refused, naming the field.
QString digitosInscricao(const QString& cnpjcpf, const QString& campo);

}  // namespace boleto
