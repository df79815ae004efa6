// Money typed by a user, read under the process formats.
#include "core/formatos.h"
#include "core/moeda.h"

#include <QList>

namespace core {

std::optional<Moeda> Moeda::deDigitado(QStringView texto) {
    const FormatosProcesso& f = formatosProcesso();
    const QChar decimal = f.DecimalSeparator;
    const QChar milhar = f.ThousandSeparator == decimal ? QChar() : f.ThousandSeparator;
    QStringView t = texto.trimmed();
    bool negativo = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negativo = t.front() == u'-';
        t = t.mid(1);
    }
    const qsizetype ponto = t.indexOf(decimal);
    const QStringView inteiro = ponto < 0 ? t : t.left(ponto);
    QStringView fracao = ponto < 0 ? QStringView() : t.mid(ponto + 1);
    // a value mask of five to seven decimals shows zeros past the fourth;
    // they lose nothing, any other digit there would be lost and is refused
    while (fracao.size() > 4 && fracao.back() == u'0')
        fracao.chop(1);
    if (inteiro.isEmpty() && fracao.isEmpty())
        return std::nullopt;
    // Thousands only in whole groups of three ("1.500", never "1500.00" or "1.5"), so a
    // separator of the other convention is refused instead of read as something else.
    QString digitos;
    if (!milhar.isNull() && inteiro.contains(milhar)) {
        const auto grupos = inteiro.split(milhar);
        for (qsizetype i = 0; i < grupos.size(); ++i) {
            const auto tamanho = grupos[i].size();
            if ((i == 0 && (tamanho < 1 || tamanho > 3)) || (i > 0 && tamanho != 3))
                return std::nullopt;
            digitos += grupos[i];
        }
    } else {
        digitos = inteiro.toString();
    }
    if (fracao.size() > 4 || (ponto >= 0 && fracao.isEmpty() && digitos.isEmpty()))
        return std::nullopt;
    for (QChar c : fracao)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    for (QChar c : digitos)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    QString neutro = digitos;
    if (!fracao.isEmpty())
        neutro += u'.' + fracao.toString();
    if (negativo)
        neutro.prepend(u'-');
    return deTexto(neutro);
}

}  // namespace core
