/*
 * Writes a money amount in Portuguese words. ValorPorExtenso rounds to the cent, splits the digits
 * into thousands, units and cents, has tresDigitos put each group into words, and joins the parts
 * with the currency words. An empty group text means that group is zero, and the joining rules
 * rely on it.
 */
#include "financeiro/extenso.h"

namespace financeiro {

const QString kExtensoForaDoIntervalo =
    QStringLiteral("O valor está fora do intervalo permitido.O número deve ser maior ou igual a zero e menor que "
                   "999.999,99. Se não for corrigido o número não será escrito por extenso.");

namespace {

// The words carry no accents ("Tres") and say "Quatorze": printed documents
// have always read so.
const char* const kUnidades[] = {"", "Um", "Dois", "Tres", "Quatro", "Cinco", "Seis", "Sete", "Oito", "Nove"};
// Indexed by the units digit for 11 to 19. Slot 0 is never used, since 10 comes from kDezenas.
const char* const kDezenas10[] = {"",       "Onze",     "Doze",      "Treze",   "Quatorze",
                                  "Quinze", "Dezesseis", "Dezessete", "Dezoito", "Dezenove"};
const char* const kDezenas[] = {"",          "Dez",      "Vinte",   "Trinta",  "Quarenta",
                                "Cinquenta", "Sessenta", "Setenta", "Oitenta", "Noventa"};
// "Cento" serves 101 to 199; tresDigitos replaces it with "Cem" for exactly 100.
const char* const kCentenas[] = {"",           "Cento",      "Duzentos",  "Trezentos", "Quatrocentos",
                                 "Quinhentos", "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};

// Needs exactly three digit characters. "215" gives "Duzentos e Quinze", and "000" gives an empty
// text.
QString tresDigitos(const QString& s) {
    const int c = s[0].digitValue(), d = s[1].digitValue(), u = s[2].digitValue();
    QString dezena, unidade;
    if (d == 1 && u != 0) {
        unidade = QString::fromLatin1(kDezenas10[u]);
    } else {
        dezena = QString::fromLatin1(kDezenas[d]);
        unidade = QString::fromLatin1(kUnidades[u]);
    }
    QString centena;
    if (c == 1 && dezena.isEmpty() && unidade.isEmpty())
        centena = QStringLiteral("Cem");
    else
        centena = QString::fromLatin1(kCentenas[c]);
    QString r = centena;
    if (!centena.isEmpty() && (!dezena.isEmpty() || !unidade.isEmpty()))
        r += QStringLiteral(" e ");
    r += dezena;
    if (!dezena.isEmpty() && !unidade.isEmpty())
        r += QStringLiteral(" e ");
    r += unidade;
    return r;
}

}  // namespace

QString ValorPorExtenso(core::Moeda valor, QString* erro) {
    if (erro)
        erro->clear();
    const core::Moeda centavos = valor.arredondar(2);
    // The sign is tested before rounding and the upper limit after it, so 999,999.994 is accepted
    // as 999,999.99.
    if (valor.dm < 0 || centavos > core::Moeda::deCentavos(99999999)) {
        if (erro)
            *erro = kExtensoForaDoIntervalo;
        return {};
    }
    if (centavos.ehZero())
        return {};
    // "000000.00": thousands, units and cents groups
    const long long c = centavos.centavos();
    // For 1,234.05, c is 123405: inteiro becomes "001234", split into "001" and "234", and cent
    // becomes "05".
    const QString inteiro = QString::number(c / 100).rightJustified(6, QLatin1Char('0'));
    const QString cent = QString::number(c % 100).rightJustified(2, QLatin1Char('0'));
    const QString grupoMil = inteiro.left(3), grupoUnidade = inteiro.mid(3, 3);
    const QString T = tresDigitos(grupoMil);
    const QString U = tresDigitos(grupoUnidade);
    // The leading zero makes a three digit group, so cents use the same routine.
    const QString C = tresDigitos(QLatin1Char('0') + cent);

    QString r = T;
    // With no units the currency word closes here: 5,000.00 gives "Cinco Mil Reais.".
    if (!T.isEmpty())
        r += grupoUnidade == QLatin1String("000") ? QStringLiteral(" Mil Reais") : QStringLiteral(" Mil, ");
    // The "e" is added for units 001 to 009 or when there are no cents: 1,005.50 and 1,234.00 take
    // it, 1,234.50 does not.
    if (!U.isEmpty() && !T.isEmpty() &&
        ((grupoUnidade.left(2) == QLatin1String("00") && grupoUnidade[2] != QLatin1Char('0')) || C.isEmpty()))
        r += QStringLiteral(" e ");
    r += U;
    // Singular only for exactly one; 1,001.00 still says "Reais".
    if (T.isEmpty() && grupoUnidade == QLatin1String("001"))
        r += QStringLiteral(" Real");
    else if (grupoUnidade != QLatin1String("000"))
        r += QStringLiteral(" Reais");
    if (C.isEmpty())
        return r + QLatin1Char('.');
    if (T.isEmpty() && U.isEmpty())
        r = C;
    else
        r += QStringLiteral(", e ") + C;
    // 0.01 leaves T and U empty, so the result is "Um Centavo.".
    return r + (cent == QLatin1String("01") ? QStringLiteral(" Centavo.") : QStringLiteral(" Centavos."));
}

}  // namespace financeiro
