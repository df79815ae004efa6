// An independent check of a typeable line against its barcode by the public FEBRABAN rules.
#pragma once

#include <QString>

namespace teste {

// Module 10 over a field, weights 2, 1, 2, … from the right, products above 9 summed by digit.
inline int febrabanModulo10(const QString& s) {
    int soma = 0, peso = 2;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const int p = (s[i].unicode() - u'0') * peso;
        soma += p / 10 + p % 10;
        peso = 3 - peso;
    }
    return (10 - soma % 10) % 10;
}

// Module 11 over the 43 digits without the general digit, weights 2 to 9 from the right; 0, 1 and 10 give 1.
inline int febrabanModulo11(const QString& s) {
    int soma = 0, peso = 2;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        soma += (s[i].unicode() - u'0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int d = 11 - soma % 11;
    return (d == 0 || d == 1 || d >= 10) ? 1 : d;
}

// Empty when the line is sound and matches the barcode; otherwise what is wrong.
inline QString conferirLinhaDigitavel(const QString& linha, const QString& codigoBarras) {
    if (codigoBarras.size() != 44)
        return QStringLiteral("barcode has %1 digits").arg(codigoBarras.size());
    const QString l = QString(linha).remove(u'.').remove(u' ');
    if (l.size() != 47)
        return QStringLiteral("line has %1 digits").arg(l.size());
    const QString campos[3] = {l.mid(0, 10), l.mid(10, 11), l.mid(21, 11)};
    for (int i = 0; i < 3; ++i)
        if (febrabanModulo10(campos[i].chopped(1)) != campos[i].back().unicode() - u'0')
            return QStringLiteral("field %1 check digit").arg(i + 1);
    const QString cb = l.mid(0, 4) + l.mid(32, 1) + l.mid(33, 14) + l.mid(4, 5) + l.mid(10, 10) + l.mid(21, 10);
    if (cb != codigoBarras)
        return QStringLiteral("line gives barcode ") + cb;
    if (febrabanModulo11(cb.left(4) + cb.mid(5)) != cb[4].unicode() - u'0')
        return QStringLiteral("general check digit");
    return {};
}

}  // namespace teste
