// Money in memory: conversions, checked arithmetic, roundings and splits.
#include "moeda/moeda.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace core {

namespace {

using i128 = __int128;

constexpr std::int64_t kEscala = 10000;

[[noreturn]] void estourou() { throw std::overflow_error("valor além do alcance de Moeda"); }

// The way back from 128-bit intermediates to the stored 64 bits: a result out of range throws
// instead of wrapping.
std::int64_t caber(i128 v) {
    if (v > INT64_MAX || v < INT64_MIN)
        estourou();
    return static_cast<std::int64_t>(v);
}

// 10^38 is the largest power that fits, so callers bound the exponent before asking for it.
i128 potencia10(int e) {
    i128 r = 1;
    for (int i = 0; i < e; ++i)
        r *= 10;
    return r;
}

// How many ten-thousandths make one unit of the last place kept: 2 places give 100, 0 places give
// 10000.
std::int64_t divisorDeCasas(int casas) {
    if (casas < 0 || casas > 4)
        throw std::invalid_argument("casas decimais de Moeda: de 0 a 4");
    return static_cast<std::int64_t>(potencia10(4 - casas));
}

// n / d, a half away from zero (d != 0).
i128 dividirMeioLonge(i128 n, i128 d) {
    // The sign moves to the numerator so that the remainder is compared with a positive divisor.
    // -25 / 10 gives -2 with remainder -5; twice 5 reaches 10, so the result is -3.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    i128 q = n / d;
    const i128 r = n % d;
    const i128 resto = r < 0 ? -r : r;
    if (2 * resto >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

// A finite double as its shortest decimal form: mantissa × 10^expoente.
struct Decimal {
    i128 mantissa = 0;
    int expoente = 0;
};

// Uses the shortest text that reads back as the same double, so 1.005 counts as 1005 × 10^-3 and
// not as its slightly different binary value. 12.5 is written 1.25e+01 and gives mantissa 125 and
// exponent 1 - 2 = -1.
Decimal decimalCurto(double f) {
    if (!std::isfinite(f))
        throw std::out_of_range("valor não finito");
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
    Decimal d;
    bool negativo = false;
    int casasDepoisDoPonto = 0;
    bool depoisDoPonto = false;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p == '-')
            negativo = true;
        else if (*p == '.')
            depoisDoPonto = true;
        else {
            d.mantissa = d.mantissa * 10 + (*p - '0');
            if (depoisDoPonto)
                ++casasDepoisDoPonto;
        }
    }
    int e = 0;
    // from_chars does not accept a plus sign, so it is stepped over.
    if (p < r.ptr)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, e);
    d.expoente = e - casasDepoisDoPonto;
    if (negativo)
        d.mantissa = -d.mantissa;
    return d;
}

}  // namespace

Moeda Moeda::deCentavos(std::int64_t centavos) { return deDecimilesimos(caber(i128(centavos) * 100)); }

Moeda Moeda::deDouble(double v) {
    // Beyond this the ten-thousandths no longer fit 64 bits.
    if (!std::isfinite(v) || std::fabs(v) >= 922337203685477.0)
        throw std::out_of_range("valor fora do intervalo de Moeda");
    const Decimal d = decimalCurto(v);
    if (d.mantissa == 0)
        return {};
    // Four more powers of ten turn units into ten-thousandths. 1.00005 is 100005 × 10^-5, so e is
    // -1 and 10000.5 rounds to 10001, that is 1.0001.
    const int e = d.expoente + 4;
    if (e >= 0)
        return deDecimilesimos(caber(d.mantissa * potencia10(e)));
    if (e < -36)  // far below a ten-thousandth: 17 digits at most
        return {};
    return deDecimilesimos(caber(dividirMeioLonge(d.mantissa, potencia10(-e))));
}

// Point and comma both serve as the decimal separator, but just one may appear, so "1.234,56" is
// refused. A fifth decimal is refused too, not rounded, and overflow gives nothing instead of
// throwing.
std::optional<Moeda> Moeda::deTexto(QStringView texto) {
    QStringView t = texto.trimmed();
    bool negativo = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negativo = t.front() == u'-';
        t = t.mid(1);
    }
    std::int64_t n = 0;
    // -1 until a separator is seen, then the number of decimals read.
    int casas = -1;
    bool algumDigito = false;
    for (QChar c : t) {
        if (c == u'.' || c == u',') {
            if (casas >= 0)
                return std::nullopt;
            casas = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || casas >= 4)
            return std::nullopt;
        if (__builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, c.unicode() - u'0', &n))
            return std::nullopt;
        algumDigito = true;
        if (casas >= 0)
            ++casas;
    }
    if (!algumDigito)
        return std::nullopt;
    // Fills up to four decimals: "12,5" arrives as 125 with one decimal and becomes 125000.
    for (int i = casas < 0 ? 0 : casas; i < 4; ++i)
        if (__builtin_mul_overflow(n, 10, &n))
            return std::nullopt;
    return deDecimilesimos(negativo ? -n : n);
}

Moeda::operator QVariant() const { return QVariant::fromValue(*this); }

Moeda Moeda::operator-() const {
    // The lowest 64-bit value has no positive counterpart.
    if (dm == INT64_MIN)
        estourou();
    return deDecimilesimos(-dm);
}

Moeda& Moeda::operator+=(Moeda o) {
    if (__builtin_add_overflow(dm, o.dm, &dm))
        estourou();
    return *this;
}

Moeda& Moeda::operator-=(Moeda o) {
    if (__builtin_sub_overflow(dm, o.dm, &dm))
        estourou();
    return *this;
}

Moeda Moeda::vezes(std::int64_t n) const { return deDecimilesimos(caber(i128(dm) * n)); }

Moeda Moeda::vezesReal(double f) const {
    const Decimal d = decimalCurto(f);
    const i128 produto = i128(dm) * d.mantissa;  // below 10^36: fits
    if (produto == 0)
        return {};
    if (d.expoente >= 0) {
        // The product is at least 1 in size here, and 10^19 already exceeds 64 bits.
        if (d.expoente > 18)
            estourou();
        const i128 p = potencia10(d.expoente);
        // Tested before multiplying, since a product near 10^36 times the power would overflow
        // even 128 bits.
        if (produto > 0 ? produto > INT64_MAX : -produto > i128(INT64_MAX) + 1)
            estourou();
        return deDecimilesimos(caber(produto * p));
    }
    if (d.expoente < -37)
        return {};
    return deDecimilesimos(caber(dividirMeioLonge(produto, potencia10(-d.expoente))));
}

Moeda Moeda::divididoPor(std::int64_t n) const {
    if (n == 0)
        throw std::domain_error("divisão de Moeda por zero");
    return deDecimilesimos(caber(dividirMeioLonge(dm, n)));
}

// Divides by the decimal form of f: 10.00 / 0.25 is 100000 × 10^2 / 25 = 400000, that is 40.00.
Moeda Moeda::divididoPorReal(double f) const {
    const Decimal d = decimalCurto(f);
    if (d.mantissa == 0)
        throw std::domain_error("divisão de Moeda por zero");
    // dm / (m × 10^e) = dm × 10^-e / m
    if (d.expoente <= 0) {
        if (-d.expoente > 19)
            estourou();
        return deDecimilesimos(caber(dividirMeioLonge(i128(dm) * potencia10(-d.expoente), d.mantissa)));
    }
    // Such a divisor is at least 10^21, so the quotient is far below half a ten-thousandth.
    if (d.expoente > 20)
        return {};
    return deDecimilesimos(caber(dividirMeioLonge(dm, d.mantissa * potencia10(d.expoente))));
}

// A half goes away from zero: 1.2350 to 2 places is 123.5 hundredths, so 1.24.
Moeda Moeda::arredondar(int casas) const {
    const std::int64_t div = divisorDeCasas(casas);
    return deDecimilesimos(caber(dividirMeioLonge(dm, div) * div));
}

// A half goes to the even neighbour: 1.2250 gives 1.22, where arredondar gives 1.23.
Moeda Moeda::arredondarPar(int casas) const { return deDecimilesimos(caber(i128(escalado(casas)) * divisorDeCasas(casas))); }

// Integer division drops towards zero, so -1.2390 gives -1.23.
Moeda Moeda::truncar(int casas) const {
    const std::int64_t div = divisorDeCasas(casas);
    return deDecimilesimos(dm / div * div);
}

long long Moeda::escalado(int casas) const {
    const std::int64_t divisor = divisorDeCasas(casas);
    std::int64_t q = dm / divisor, r = dm % divisor;
    // Turns the division into a floor, so one test for the half serves both signs. -1.2350 becomes
    // q = -124 with r = 50; -124 is even and stays.
    if (r < 0) {
        r += divisor;
        --q;
    }
    if (2 * r > divisor || (2 * r == divisor && (q % 2 != 0)))
        ++q;
    return q;
}

QString Moeda::texto(int casas, QChar separador) const {
    const int usadas = casas < 0 ? 0 : (casas > 4 ? 4 : casas);
    const std::int64_t div = divisorDeCasas(usadas);
    // in 128 bits: the lowest value has no positive twin in 64
    const i128 arredondado = dividirMeioLonge(dm, div);
    // The sign is taken after rounding, so -0.0010 with 2 places prints a plain zero without a
    // minus.
    const bool negativo = arredondado < 0;
    unsigned __int128 abs = negativo ? static_cast<unsigned __int128>(-arredondado)
                                     : static_cast<unsigned __int128>(arredondado);
    const auto escala = static_cast<unsigned __int128>(potencia10(usadas));
    const auto inteiro = static_cast<unsigned long long>(abs / escala);
    const auto fracao = static_cast<unsigned long long>(abs % escala);
    QString r = QString::number(inteiro);
    if (casas > 0) {
        r += separador;
        r += QString::number(fracao).rightJustified(usadas, u'0');
        // Places beyond the four stored are padded with zeros.
        r += QString(casas - usadas, u'0');
    }
    if (negativo)
        r.prepend(u'-');
    return r;
}

std::vector<Moeda> repartir(Moeda total, int partes, int casas) {
    if (partes <= 0)
        throw std::invalid_argument("número de partes deve ser positivo");
    std::vector<Moeda> r(static_cast<std::size_t>(partes), (total / partes).arredondar(casas));
    // The last part absorbs the rounding so the parts add up to the total: 100.00 in 3 gives
    // 33.33, 33.33 and 33.34.
    r.back() = total - r.front() * (partes - 1);
    return r;
}

std::vector<Moeda> ratear(Moeda total, const std::vector<Moeda>& pesos, int casas) {
    if (pesos.empty())
        return {};
    i128 soma = 0;
    for (Moeda p : pesos)
        soma += p.dm;
    std::vector<Moeda> r(pesos.size());
    Moeda distribuido;
    for (std::size_t i = 0; i + 1 < pesos.size(); ++i) {
        // Multiplied before dividing to lose nothing: 10.00 over weights 1 and 2 gives 3.33, and
        // the last takes 6.67. When the weights add up to zero, the whole total goes to the last.
        if (soma != 0)
            r[i] = Moeda::deDecimilesimos(caber(dividirMeioLonge(i128(total.dm) * pesos[i].dm, soma))).arredondar(casas);
        distribuido += r[i];
    }
    r.back() = total - distribuido;
    return r;
}

}  // namespace core
