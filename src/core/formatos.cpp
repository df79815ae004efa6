/*
 * Keeps one set of date and number formats for the whole process and takes typed numbers apart by
 * it. The set is filled from the system locale on first use and handed out by reference, so a
 * change made through it is seen by later readers. Parsing reads the separators at each call, so
 * the formats have to be settled before input is interpreted.
 */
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

std::optional<NumeroDigitado> separarNumeroDigitado(QStringView texto) {
    const FormatosProcesso& f = formatosProcesso();
    const QChar decimal = f.DecimalSeparator;
    // With equal separators the decimal one wins and no thousands grouping is recognised.
    const QChar milhar = f.ThousandSeparator == decimal ? QChar() : f.ThousandSeparator;
    QStringView t = texto.trimmed();
    NumeroDigitado n;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        n.negativo = t.front() == u'-';
        t = t.mid(1);
    }
    // Cuts at the first decimal separator; a second one lands in the fraction and fails the digit
    // check below.
    const qsizetype ponto = t.indexOf(decimal);
    const QStringView inteiro = ponto < 0 ? t : t.left(ponto);
    n.fracao = ponto < 0 ? QString() : t.mid(ponto + 1).toString();
    if (!milhar.isNull() && inteiro.contains(milhar)) {
        const auto grupos = inteiro.split(milhar);
        for (qsizetype i = 0; i < grupos.size(); ++i) {
            const auto tamanho = grupos[i].size();
            // The first group may have one to three digits, the later ones exactly three. With "."
            // and ",", "-1.234,5" gives negative, "1234" and "5", while "12.34" is refused.
            if ((i == 0 && (tamanho < 1 || tamanho > 3)) || (i > 0 && tamanho != 3))
                return std::nullopt;
            n.inteiro += grupos[i];
        }
    } else {
        n.inteiro = inteiro.toString();
    }
    // One side may be empty, so ",5" and "5," are accepted, but a lone sign or separator is not.
    if (n.inteiro.isEmpty() && n.fracao.isEmpty())
        return std::nullopt;
    for (const QString* parte : {&n.inteiro, &n.fracao})
        for (QChar c : *parte)
            if (c < u'0' || c > u'9')
                return std::nullopt;
    return n;
}

}  // namespace core
