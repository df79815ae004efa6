/*
 * Formats taxpayer numbers, postal codes and telephones into their printed patterns. Text input is
 * first reduced to its digits, so a value that already carries punctuation can be passed again.
 * Fixed-length numbers are padded and then laid into a mask from the left, while telephones pick a
 * mask by length and fill it from the right.
 */
#include "platform/formatos.h"

namespace platform {

namespace {

QString digitos(const QString& s)
{
    QString r;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') r += c;
    return r;
}

// Fills the '*' places of the mask from the right; places left over get "0".
QString preencherDaDireita(const QString& mascara, const QString& numeros)
{
    QString r = mascara;
    qsizetype j = numeros.size() - 1;
    for (qsizetype i = r.size() - 1; i >= 0; --i) {
        if (r[i] != u'*') continue;
        r[i] = j >= 0 ? numeros[j--] : QChar(u'0');
    }
    return r;
}

// The caller must supply at least as many digits as the mask has '9' places, because numeros is
// indexed without a check.
QString padrao(const QString& numeros, const QString& mascara)
{
    QString r;
    qsizetype j = 0;
    for (QChar c : mascara) r += c == u'9' ? numeros[j++] : c;
    return r;
}

}  // namespace

QString formatarCnpjCpf(const QString& documento)
{
    const QString d = digitos(documento);
    if (d.isEmpty()) return {};
    if (d.size() == 14) return padrao(d, QStringLiteral("99.999.999/9999-99"));
    // "123" is filled to "00000000123" and printed as 000.000.001-23; of a longer number the last
    // 11 digits are used.
    return padrao(d.rightJustified(11, u'0').right(11), QStringLiteral("999.999.999-99"));
}

QString formatarCnpj(const QString& documento)
{
    return padrao(digitos(documento).rightJustified(14, u'0').right(14), QStringLiteral("99.999.999/9999-99"));
}

QString formatarCep(qint64 cep)
{
    QString d = QString::number(cep < 0 ? -cep : cep);
    if (d.size() < 5)
        d = d.rightJustified(5, u'0');
    // 1310 was filled to "01310" above and now becomes "01310000", printed 01310-000. Seven digits
    // such as 1310100 take the other branch and give 01310-100.
    if (d.size() == 5)
        d = d.leftJustified(8, u'0');
    else
        d = d.rightJustified(8, u'0').left(8);
    return d.left(5) + u'-' + d.right(3);
}

QString formatarFone(const QString& fone)
{
    QString d = digitos(fone);
    qsizetype zeros = 0;
    while (zeros < d.size() && d[zeros] == u'0') ++zeros;
    d = d.mid(zeros);
    if (d.isEmpty()) return {};
    // Drops trunk zeros after the two-digit country code: "+55 (011) 98765-4321" becomes
    // 5511987654321 and prints as +55(11)98765-4321.
    if (d.size() > 12) {
        qsizetype k = 2;
        while (k < d.size() && d[k] == u'0') ++k;
        d = d.left(2) + d.mid(k);
    }
    const QString original = fone.trimmed();
    QString mascara;
    switch (d.size()) {
    case 9: mascara = QStringLiteral("*****-****"); break;
    // The toll-free mask has 11 places for 10 digits, so the filler puts back the zero removed
    // above: 8001234567 prints as 0800-123-4567.
    case 10:
        // Toll-free numbers ("0800 123 4567") keep their own grouping.
        mascara = original.startsWith(u'0') && d.mid(1, 2) == QStringLiteral("00") ? QStringLiteral("****-***-****")
                                                                                  : QStringLiteral("(**)****-****");
        break;
    case 11: mascara = QStringLiteral("(**)*****-****"); break;
    case 12: mascara = QStringLiteral("+**(**)****-****"); break;
    default: mascara = d.size() < 9 ? QStringLiteral("****-****") : QStringLiteral("+**(**)*****-****"); break;
    }
    return preencherDaDireita(mascara, d);
}

}  // namespace platform
