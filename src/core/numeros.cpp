/*
 * Rounds numbers and turns them to and from text, taking the separators from formatosProcesso at
 * the call. On input, numeroDigitado relies on separarNumeroDigitado and can report a refusal,
 * while isFloat parses by itself and answers 0. On output, FloatToStr places the digits itself and
 * textoMascara rounds before it applies the mask. Both FormataValorProsoft overloads reduce the
 * value to whole cents and share prosoftDeCentavos for the layout.
 */
#include "core/numeros.h"

#include "core/erro.h"
#include "core/formatos.h"
#include "platform/mascara.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace core {

double Arredondar(double Value, int Decimals) {
    const double fator = std::pow(10.0, Decimals);
    // 15 significant digits, as the value was always printed, remove the
    // binary artefact of the product (267.49999999999997 becomes 267.5)
    char buf[64];
    // snprintf and strtod follow the same C locale, so the text is read back with the decimal
    // point it was written with.
    std::snprintf(buf, sizeof buf, "%.15g", Value * fator);
    const double produto = std::strtod(buf, nullptr);
    // trunc and the remainder keep the sign: -2.675 to two decimals gives -267.5, then -267 and
    // -0.5, then -268, and so -2.68.
    double inteiro = std::trunc(produto);
    const double fracao = produto - inteiro;
    if (fracao >= 0.5)
        inteiro += 1;
    else if (fracao <= -0.5)
        inteiro -= 1;
    return inteiro / fator;
}

double isFloat(const QString& Str) {
    const QChar sep = formatosProcesso().DecimalSeparator;
    QString t = Str.trimmed();
    if (sep != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            return 0;
        t.replace(sep, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

std::optional<double> numeroDigitado(QStringView texto) {
    const std::optional<NumeroDigitado> n = separarNumeroDigitado(texto);
    if (!n)
        return std::nullopt;
    // Zeros before the first other digit do not count, later ones do: "0,0012" counts 2 and "1,50"
    // counts 3.
    int significativos = 0;
    for (const QString* parte : {&n->inteiro, &n->fracao})
        for (QChar c : *parte)
            if (c != u'0' || significativos > 0)
                ++significativos;
    if (significativos > 15)
        return std::nullopt;
    QString neutro = n->negativo ? QStringLiteral("-") : QString();
    neutro += n->inteiro.isEmpty() ? QStringLiteral("0") : n->inteiro;
    if (!n->fracao.isEmpty())
        neutro += u'.' + n->fracao;
    bool ok = false;
    const double v = neutro.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString PreencherNumero(long long numero, int largura) {
    const QString t = QString::number(numero);
    // The minus sign takes a place too. A negative width gives an empty text.
    if (t.size() > largura)
        return QString(std::max(largura, 0), QLatin1Char('*'));
    return t.rightJustified(largura, QLatin1Char('0'));
}

QString FloatToStr(double valor) {
    if (std::isnan(valor))
        return QStringLiteral("NAN");
    if (std::isinf(valor))
        return valor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Also catches negative zero, which gets no sign.
    if (valor == 0)
        return QStringLiteral("0");
    // the 15 significant digits, rounded once; built in place, as a file of many numbers calls this per field
    char buf[40];
    // 14 decimals and the leading digit make 15: 1234.5 becomes "1.23450000000000e+03".
    const char* fim = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific, 14).ptr;
    const char* e = std::find(static_cast<const char*>(buf), fim, 'e');
    int expoente = 0;
    // from_chars accepts a minus but no plus, so the plus is stepped over.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), fim, expoente);
    char digitos[20];
    int nd = 0;
    for (const char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9')
            digitos[nd++] = *p;
    // One digit is kept at least, since the layouts below need a first digit.
    while (nd > 1 && digitos[nd - 1] == '0')
        --nd;
    const QChar separador = formatosProcesso().DecimalSeparator;
    QString r;
    r.reserve(32);
    if (valor < 0)
        r += QLatin1Char('-');
    const auto anexar = [&](int de, int ate) { r += QLatin1String(digitos + de, ate - de); };
    if (expoente < -4 || expoente > 14) {
        anexar(0, 1);
        if (nd > 1) {
            r += separador;
            anexar(1, nd);
        }
        return r + QLatin1Char('E') + QString::number(expoente);
    }
    // 0.0012 has exponent -3 and digits "12": two zeros go between the separator and the digits.
    if (expoente < 0) {
        r += QLatin1Char('0');
        r += separador;
        r += QString(-expoente - 1, u'0');
        anexar(0, nd);
        return r;
    }
    // A whole number: 1200 has digits "12" and exponent 3, so two zeros are added.
    if (nd <= expoente + 1) {
        anexar(0, nd);
        return r + QString(expoente + 1 - nd, u'0');
    }
    // 1234.5 has digits "12345" and exponent 3: four go before the separator.
    anexar(0, expoente + 1);
    r += separador;
    anexar(expoente + 1, nd);
    return r;
}

namespace {

// 1250 cents in 10 positions is filled to "000001250" and split into "0000012", "." and "50".
// valor serves only the error text.
QString prosoftDeCentavos(long long centavos, int fQtde, double valor) {
    const QString digitos = QString::number(centavos).rightJustified(fQtde - 1, QLatin1Char('0'));
    if (fQtde < 3 || digitos.size() > fQtde - 1)
        throw ErroConversao(QStringLiteral("O valor %1 não cabe em %2 posições.").arg(valor, 0, 'f', 2).arg(fQtde));
    return digitos.left(fQtde - 3) + QLatin1Char('.') + digitos.right(2);
}

}  // namespace

QString FormataValorProsoft(double fValor, int fQtde) {
    // llround absorbs the binary residue that multiplying by 100 can leave.
    return prosoftDeCentavos(std::llround(std::fabs(Arredondar(fValor, 2)) * 100), fQtde, fValor);
}

QString FormataValorProsoft(const Moeda& fValor, int fQtde) {
    const std::int64_t dm = fValor.arredondar(2).dm;
    // dm counts ten-thousandths, so 12.5 is 125000 and gives 1250 cents.
    return prosoftDeCentavos((dm < 0 ? -dm : dm) / 100, fQtde, fValor.toDouble());
}

// Decimals are the "0" and "#" right after the first dot: two in "###,##0.00", none without a dot.
QString textoMascara(const Moeda& valor, const QString& mascara) {
    int casas = 0;
    if (const qsizetype ponto = mascara.indexOf(QLatin1Char('.')); ponto >= 0)
        for (qsizetype i = ponto + 1; i < mascara.size() && (mascara[i] == QLatin1Char('0') || mascara[i] == QLatin1Char('#'));
             ++i)
            ++casas;
    const FormatosProcesso& f = formatosProcesso();
    // Rounding stops at four decimals, the most a Moeda holds, even under a longer mask.
    return platform::formatarMascara(valor.arredondar(std::min(casas, 4)).toDouble(), mascara, f.ThousandSeparator,
                                     f.DecimalSeparator);
}

}  // namespace core
