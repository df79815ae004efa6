// Money in memory: a 64-bit count of ten-thousandths (the four decimals the money columns hold),
// so sums, comparisons and splits are exact; a double appears only at a DOUBLE column or a mask.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace core {

struct Moeda {
    // Ten-thousandths. Public because the slip layouts add totals through it; arithmetic
    // through the operators below is checked, a direct write is not.
    std::int64_t dm = 0;

    constexpr Moeda() = default;
    static constexpr Moeda deDecimilesimos(std::int64_t v) {
        Moeda m;
        m.dm = v;
        return m;
    }
    static Moeda deCentavos(std::int64_t centavos);
    // The nearest ten-thousandth of the value's shortest decimal form, a half away from
    // zero (1.00005 gives 1.0001); std::out_of_range for NaN, infinities and values past
    // ±922337203685477.
    static Moeda deDouble(double v);
    static Moeda de(double v) { return deDouble(v); }
    // Neutral text: digits with one optional "." or "," and at most four decimals.
    static std::optional<Moeda> deTexto(QStringView texto);
    // Text as a user types it, under the process formats (decimal separator, thousands
    // in groups of three): "1.500,25". Anything else, more than four decimals included
    // (zeros past the fourth excepted), is no value (never read as 0).
    static std::optional<Moeda> deDigitado(QStringView texto);

    constexpr std::int64_t decimilesimos() const { return dm; }
    double toDouble() const { return static_cast<double>(dm) / 10000.0; }
    double real() const { return toDouble(); }
    constexpr bool ehZero() const { return dm == 0; }
    constexpr bool zero() const { return dm == 0; }

    // The roundings a caller names: `casas` from 0 to 4.
    Moeda arredondar(int casas) const;     // a half away from zero (the system's Arredondar)
    Moeda arredondarPar(int casas) const;  // a half to the even neighbour (the slips' interest)
    Moeda truncar(int casas) const;        // toward zero
    // The value times 10^casas as a whole number, a half to the even neighbour.
    long long escalado(int casas) const;
    long long centavos() const { return escalado(2); }

    // Rounded to `casas` decimals (a half away from zero); never "-0.00".
    QString texto(int casas, QChar separador = u'.') const;

    Moeda operator-() const;
    Moeda& operator+=(Moeda o);
    Moeda& operator-=(Moeda o);
    friend Moeda operator+(Moeda a, Moeda b) { return a += b; }
    friend Moeda operator-(Moeda a, Moeda b) { return a -= b; }

    // Products and quotients come back to four decimals, a half away from zero; a
    // floating factor counts as its shortest decimal form (a quantity 0.1 is 1/10).
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    friend Moeda operator*(Moeda a, I n) {
        return a.vezes(static_cast<std::int64_t>(n));
    }
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    friend Moeda operator*(I n, Moeda a) {
        return a.vezes(static_cast<std::int64_t>(n));
    }
    friend Moeda operator*(Moeda a, double f) { return a.vezesReal(f); }
    friend Moeda operator*(double f, Moeda a) { return a.vezesReal(f); }
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    friend Moeda operator/(Moeda a, I n) {
        return a.divididoPor(static_cast<std::int64_t>(n));
    }
    friend Moeda operator/(Moeda a, double f) { return a.divididoPorReal(f); }

    friend constexpr auto operator<=>(Moeda, Moeda) = default;
    friend constexpr bool operator==(Moeda, Moeda) = default;

    // So a value can be given to a statement's parameter as it is.
    operator QVariant() const;

private:
    Moeda vezes(std::int64_t n) const;
    Moeda vezesReal(double f) const;
    Moeda divididoPor(std::int64_t n) const;
    Moeda divididoPorReal(double f) const;
};

// `total` in `partes` shares of `casas` decimals (each the quotient rounded, a half away
// from zero); the last share takes what is left, so the shares add up to the total.
std::vector<Moeda> repartir(Moeda total, int partes, int casas = 2);

// `total` apportioned by the weights (an item's value for freight or discount), each
// share rounded to `casas` decimals; the last share takes what is left. Weights that add
// up to zero give the whole to the last share.
std::vector<Moeda> ratear(Moeda total, const std::vector<Moeda>& pesos, int casas = 2);

}  // namespace core

Q_DECLARE_METATYPE(core::Moeda)
