// The slip model's money: a fixed-point value with four decimals.
#pragma once

#include <cmath>
#include <compare>

namespace boleto {

struct Dinheiro {
    long long dm = 0;  // ten-thousandths

    // The nearest ten-thousandth, a tie going to the even one.
    static Dinheiro de(double valor) { return {static_cast<long long>(std::nearbyint(valor * 10000.0))}; }
    double real() const { return static_cast<double>(dm) / 10000.0; }
    bool zero() const { return dm == 0; }

    // The value times 10^casas (casas 0 to 4) as a whole number, halves to the even neighbour.
    long long escalado(int casas) const {
        long long divisor = 1;
        for (int i = casas; i < 4; ++i)
            divisor *= 10;
        long long q = dm / divisor, r = dm % divisor;
        if (r < 0) {
            r += divisor;
            --q;
        }
        if (2 * r > divisor || (2 * r == divisor && (q % 2 != 0)))
            ++q;
        return q;
    }
    long long centavos() const { return escalado(2); }

    auto operator<=>(const Dinheiro&) const = default;
};

}  // namespace boleto
