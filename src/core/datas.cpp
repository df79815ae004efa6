/*
 * Converts between dates and the text of a date field, and finds the end of a month.
 * lerDataDigitada keeps an empty field apart from a wrong one, so callers should look at estado
 * before using data.
 */
#include "core/datas.h"

namespace core {

QDateTime UltimoDiaMes(const QDateTime& Mdt) {
    const QDate d = Mdt.date();
    QDateTime r = Mdt;
    // Only the date part changes: 15/02/2024 10:30 becomes 29/02/2024 10:30.
    r.setDate(QDate(d.year(), d.month(), d.daysInMonth()));
    return r;
}

DataDigitada lerDataDigitada(const QString& texto) {
    const QString t = texto.trimmed();
    bool soMascara = true;
    for (QChar c : t)
        if (c != QLatin1Char('/') && c != QLatin1Char(' '))
            soMascara = false;
    if (soMascara)
        return {};
    // Stays invalid unless a format matches, so "1/2/2024" and "31/02/2024" both end as Invalida.
    QDate d;
    if (t.size() == 10 && t.at(2) == QLatin1Char('/') && t.at(5) == QLatin1Char('/'))
        d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    else if (t.size() == 8)
        d = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
    // fromString takes a sign or blanks inside a number; only digits make a date here
    for (QChar c : t)
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('/'))
            d = QDate();
    if (!d.isValid())
        return {DataDigitada::Invalida, {}};
    return {DataDigitada::Valida, d};
}

QString textoDataCampo(const QDate& data) {
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

}  // namespace core
