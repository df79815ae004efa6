// Number masks as the settings store them ("###,###,##0.00"), with the
// separators of the process (point for thousands, comma for decimals).
#pragma once

#include <QChar>
#include <QString>

namespace platform {

// '0' forces a digit, '#' shows one only when needed, ',' in the integer part
// groups thousands, '.' places the decimal separator; text before and after
// the digits is kept as it is. An empty mask gives the plain number.
QString formatarMascara(double valor, const QString& mascara, QChar milhar = QLatin1Char('.'),
                        QChar decimal = QLatin1Char(','));

}  // namespace platform
