// The process-wide formats every routine that shows dates and numbers reads.
#pragma once

#include <QChar>
#include <QString>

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

}  // namespace core
