#include "core/formatos.h"

#include <QLocale>

namespace core {

FormatosProcesso& formatosProcesso() {
    static FormatosProcesso f = [] {
        const QLocale sistema = QLocale::system();
        return FormatosProcesso{sistema.dateFormat(QLocale::ShortFormat), sistema.groupSeparator().at(0),
                                sistema.decimalPoint().at(0)};
    }();
    return f;
}

void ajustarFormatosProcesso(FormatosProcesso& f) {
    if (f.ShortDateFormat == QLatin1String("dd/MM/yyyy"))
        return;
    f.ThousandSeparator = QLatin1Char('.');
    f.DecimalSeparator = QLatin1Char(',');
    f.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
}

void adotarFormatosBrasileiros() {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    formatosProcesso() = FormatosProcesso{QStringLiteral("dd/MM/yyyy"), QLatin1Char('.'), QLatin1Char(',')};
}

}  // namespace core
