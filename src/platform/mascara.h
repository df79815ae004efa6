// Number masks as the settings store them ("###,###,##0.00"), with the
// separators of the process (point for thousands, comma for decimals).
#pragma once

#include <QChar>
#include <QString>

namespace platform {

// '0' forces a digit, '#' shows one only when needed, ',' in the integer part
// groups thousands, '.' places the decimal separator; text before and after
// the digits is kept as it is. An empty mask gives the plain number.
// "positive;negative;zero" sections: the negative section prints the value
// without its minus sign ("#,##0.00;(#,##0.00)").
QString formatarMascara(double valor, const QString& mascara, QChar milhar = QLatin1Char('.'),
                        QChar decimal = QLatin1Char(','));

}  // namespace platform
