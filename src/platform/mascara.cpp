// Number masks of the settings.
#include "platform/mascara.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace platform {

namespace {

// Rounds the number a value stands for, not its binary approximation: 12.345
// is stored as 12.3449999..., yet the user typed 12,345 and expects 12,35.
// The shortest decimal text that reads back as the same double is that typed
// number (and a money value's four decimals); it is rounded half away from
// zero on its digits.
void arredondarDecimal(double valor, int casas, QString& inteira, QString& decimais)
{
    if (!std::isfinite(valor)) {
        inteira = QString::number(valor, 'f', casas);
        decimais.clear();
        return;
    }
    const QString curto = QString::number(valor, 'f', QLocale::FloatingPointShortest);
    const qsizetype ponto = curto.indexOf(QLatin1Char('.'));
    inteira = ponto < 0 ? curto : curto.left(ponto);
    decimais = ponto < 0 ? QString() : curto.mid(ponto + 1);
    if (decimais.size() <= casas) {
        decimais = decimais.leftJustified(casas, QLatin1Char('0'));
        return;
    }
    const bool sobe = decimais[casas] >= QLatin1Char('5');
    QString digitos = inteira + decimais.left(casas);
    if (sobe) {
        qsizetype i = digitos.size() - 1;
        for (; i >= 0 && digitos[i] == QLatin1Char('9'); --i)
            digitos[i] = QLatin1Char('0');
        if (i < 0)
            digitos.prepend(QLatin1Char('1'));
        else
            digitos[i] = QChar(digitos[i].unicode() + 1);
    }
    inteira = digitos.left(digitos.size() - casas);
    decimais = digitos.right(casas);
}

QString formatarSecao(double valor, const QString& mascara, QChar milhar, QChar decimal, bool comSinal)
{
    if (mascara.isEmpty()) {
        QString s = QString::number(valor, 'g', 15);
        return s.replace(QLatin1Char('.'), decimal);
    }
    auto ehDigito = [](QChar c) { return c == QLatin1Char('#') || c == QLatin1Char('0'); };
    int ini = -1, fim = -1;
    for (int i = 0; i < mascara.size(); ++i) {
        QChar c = mascara[i];
        if (ehDigito(c) || ((c == QLatin1Char(',') || c == QLatin1Char('.')) && ini >= 0)) {
            if (ini < 0) ini = i;
            fim = i;
        }
    }
    if (ini < 0) return mascara;
    // A comma right before the first digit (",0.00") turns grouping on as any other comma does.
    while (ini > 0 && mascara[ini - 1] == QLatin1Char(',')) --ini;
    const QString prefixo = mascara.left(ini);
    const QString sufixo = mascara.mid(fim + 1);
    const QString nucleo = mascara.mid(ini, fim - ini + 1);
    const int ponto = nucleo.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? nucleo : nucleo.left(ponto);
    const QString fracao = ponto < 0 ? QString() : nucleo.mid(ponto + 1);
    const bool agrupa = inteira.contains(QLatin1Char(','));
    const int minInteiros = int(inteira.count(QLatin1Char('0')));
    const int maxDecimais = int(fracao.count(QLatin1Char('0')) + fracao.count(QLatin1Char('#')));
    const int minDecimais = int(fracao.count(QLatin1Char('0')));

    QString parteInt, parteDec;
    arredondarDecimal(std::fabs(valor), maxDecimais, parteInt, parteDec);
    while (parteDec.size() > minDecimais && parteDec.endsWith(QLatin1Char('0'))) parteDec.chop(1);
    if (parteInt == QLatin1String("0") && minInteiros == 0) parteInt.clear();
    while (parteInt.size() < minInteiros) parteInt.prepend(QLatin1Char('0'));
    if (agrupa) {
        for (int i = int(parteInt.size()) - 3; i > 0; i -= 3) parteInt.insert(i, milhar);
    }
    const bool negativo = comSinal && valor < 0 && (parteInt.contains(QRegularExpression(QStringLiteral("[1-9]"))) ||
                                        parteDec.contains(QRegularExpression(QStringLiteral("[1-9]"))));
    QString r = parteInt;
    if (!parteDec.isEmpty()) r += decimal + parteDec;
    return prefixo + (negativo ? QStringLiteral("-") : QString()) + r + sufixo;
}

}  // namespace

QString formatarMascara(double valor, const QString& mascara, QChar milhar, QChar decimal)
{
    const QStringList secoes = mascara.split(QLatin1Char(';'));
    if (secoes.size() == 1) return formatarSecao(valor, mascara, milhar, decimal, true);
    // Sections "positive;negative;zero": the negative one shows the value without its sign, an empty one
    // falls back to the first.
    if (valor == 0 && secoes.size() > 2 && !secoes[2].isEmpty())
        return formatarSecao(0, secoes[2], milhar, decimal, false);
    if (valor < 0 && !secoes[1].isEmpty()) return formatarSecao(-valor, secoes[1], milhar, decimal, false);
    return formatarSecao(valor, secoes[0], milhar, decimal, true);
}

}  // namespace platform
