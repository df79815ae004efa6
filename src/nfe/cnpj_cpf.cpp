// CNPJ and CPF check digits (stand-in until the shared checks are in core).
#include "nfe/cnpj_cpf.h"

namespace nfe {

namespace {

// Strips punctuation, then recomputes both modulo-11 check digits and compares them with the last
// two characters, the second calculation including the first digit.
QString semPontuacao(const QString& t) {
    QString r = t;
    return r.remove(u'.').remove(u'/').remove(u'-');
}

// Weights fall from left to right to 2, then restart at pesoMaximo. Subtracting 48 makes a letter
// count too: A is 17.
int dvModulo11(const QString& s, int pesoInicial, int pesoMaximo) {
    int soma = 0;
    int peso = pesoInicial;
    for (QChar c : s) {
        soma += (c.unicode() - 48) * peso;
        peso = peso == 2 ? pesoMaximo : peso - 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

bool digito(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

QString CaracteresCNPJ(const QString& cnpj) {
    QString r;
    for (QChar c : cnpj)
        if (digito(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            r += c.toUpper();
    return r;
}

// Letters must be uppercase here; CaracteresCNPJ converts them.
bool CnpjComDigitosCorretos(const QString& cnpj) {
    const QString s = semPontuacao(cnpj);
    if (s.size() != 14 || !digito(s[12]) || !digito(s[13]))
        return false;
    for (QChar c : QStringView(s).left(12))
        if (!digito(c) && !(c >= u'A' && c <= u'Z'))
            return false;
    // Start weights 5 and 6 make the last character weigh 2.
    const int d1 = dvModulo11(s.left(12), 5, 9);
    const int d2 = dvModulo11(s.left(13), 6, 9);
    return s[12].unicode() - u'0' == d1 && s[13].unicode() - u'0' == d2;
}

bool CpfComDigitosCorretos(const QString& cpf) {
    const QString s = semPontuacao(cpf);
    if (s.size() != 11)
        return false;
    for (QChar c : s)
        if (!digito(c))
            return false;
    // Weights 10 and 11 reach 2 exactly at the last digit, so they never restart.
    const int d1 = dvModulo11(s.left(9), 10, 10);
    const int d2 = dvModulo11(s.left(10), 11, 11);
    return s[9].unicode() - u'0' == d1 && s[10].unicode() - u'0' == d2;
}

}  // namespace nfe
