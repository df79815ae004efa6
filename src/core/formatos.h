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

}  // namespace core
