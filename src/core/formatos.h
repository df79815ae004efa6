// The process-wide formats every routine that shows dates and numbers reads.
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace core {

struct FormatosProcesso {
    QString ShortDateFormat;
    QChar ThousandSeparator;
    QChar DecimalSeparator;
};

// Starts from the system's locale.
FormatosProcesso& formatosProcesso();

// A short date format other than "dd/MM/yyyy" is replaced by it, and the
// separators become "." and ","; when it already is, the separators stay.
void ajustarFormatosProcesso(FormatosProcesso& f);

// The program's own formats, whatever locale the system runs under (Debian's
// default is C.UTF-8): Brazilian Portuguese for Qt's dates, numbers and
// parsing, and the process formats dd/MM/yyyy with "." and ",".
void adotarFormatosBrasileiros();

// A number typed under the process formats, taken apart: its sign, the whole part's digits with the thousands
// separators taken out, and the decimals as typed. Thousands only in whole groups of three ("1.500", never
// "1500.00" or "1.5"), so a separator of the other convention is refused instead of read as something else.
// Nothing when the text holds no digit, a separator is misplaced or a character is no digit.
struct NumeroDigitado {
    bool negativo = false;
    QString inteiro;
    QString fracao;
};
std::optional<NumeroDigitado> separarNumeroDigitado(QStringView texto);

}  // namespace core
