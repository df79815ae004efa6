/*
 * Pins down the arithmetic of Moeda, which holds an amount as a 64-bit count of ten-thousandths.
 * Tables of cases cover conversion from double, products and quotients, overflow, rounding,
 * splitting into shares and typed text, mostly comparing the raw integer so that no formatting
 * hides an error. The typed-text test changes the separators of the whole process and puts them
 * back at its end.
 */
#include "core/formatos.h"
#include "moeda/moeda.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <stdexcept>

namespace {

using core::Moeda;

// Builds an amount from its raw count: dm(10000) is 1.0000 and dm(100) is one cent.
Moeda dm(std::int64_t v) { return Moeda::deDecimilesimos(v); }

// The double is read through its shortest decimal form and then rounded to four places, half away
// from zero: 1.00005 is 10000.5 ten-thousandths and gives 10001. Rounding the exact binary value
// could fall on the other side of the half.
TEST(Moeda, DeUmRealPelaFormaDecimalMaisCurta) {
    const struct {
        double valor;
        std::int64_t esperado;
    } casos[] = {
        {0.1, 1000},     {1.00005, 10001}, {-1.00005, -10001}, {2.67499999, 26750},
        {0.00004, 0},    {1e-30, 0},       {922337203685476.0, 9223372036854760000},
        {1.15, 11500},  // 1.15 is 1.149999... in binary; its shortest form is 1.15
    };
    for (const auto& c : casos)
        EXPECT_EQ(Moeda::deDouble(c.valor).dm, c.esperado) << c.valor;
    // Ten times 1000 is exactly 10000, whereas adding 0.1 ten times in double does not reach 1.0.
    Moeda soma;
    for (int i = 0; i < 10; ++i)
        soma += Moeda::deDouble(0.1);
    EXPECT_EQ(soma, Moeda::deDouble(1.0));
}

TEST(Moeda, ProdutosEQuocientesVoltamAQuatroCasasMeioLongeDoZero) {
    const struct {
        Moeda valor;
        double fator;
        std::int64_t produto;
    } produtos[] = {
        {dm(10000), 0.1, 1000},      // 1 × 0.1 without the binary 0.1000000000000000055
        {dm(33333), 3, 99999},       {dm(15), 0.5, 8},    {dm(-15), 0.5, -8},
        {dm(12345), 1.005, 12407},   {dm(199900), 2.5, 499750}, {dm(1), 1e-20, 0},
    };
    for (const auto& c : produtos)
        EXPECT_EQ((c.valor * c.fator).dm, c.produto) << c.valor.dm << " x " << c.fator;
    EXPECT_EQ((dm(2500) * 3).dm, 7500);
    EXPECT_EQ((dm(100000) / 3).dm, 33333);
    EXPECT_EQ((dm(200000) / 3).dm, 66667);
    EXPECT_EQ((dm(-200000) / 3).dm, -66667);
    EXPECT_EQ((dm(10000) / 0.3).dm, 33333);
    // A zero divisor and a factor that is not a number raise different exception types, which
    // callers can tell apart.
    EXPECT_THROW(dm(1) / 0, std::domain_error);
    EXPECT_THROW(dm(1) * std::numeric_limits<double>::quiet_NaN(), std::out_of_range);
}

TEST(Moeda, EstouroLevantaErro) {
    const Moeda maior = dm(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(maior + dm(1), std::overflow_error);
    // Subtracting 1 would still fit, as the smallest 64-bit value is one further from zero than
    // the largest; 2 is the first to overflow.
    EXPECT_THROW(-maior - dm(2), std::overflow_error);
    EXPECT_THROW(maior * 2, std::overflow_error);
    EXPECT_THROW(maior * 1.5, std::overflow_error);
    // The smallest value has no positive counterpart, so both multiplying by -1 and negating it
    // must throw.
    EXPECT_THROW(dm(std::numeric_limits<std::int64_t>::min()) * -1, std::overflow_error);
    EXPECT_THROW(-dm(std::numeric_limits<std::int64_t>::min()), std::overflow_error);
    EXPECT_THROW(dm(10000) / 1e-19, std::overflow_error);
}

// The three expected columns are half away from zero, half to even, and cut toward zero. At two
// places 12250 is 122.5 cents and gives 123, 122 and 122; 12251 is past the half, so half to even
// goes up too.
TEST(Moeda, ArredondamentosNomeados) {
    const struct {
        std::int64_t valor;
        int casas;
        std::int64_t longe, par, truncado;
    } casos[] = {
        {12350, 2, 12400, 12400, 12300},  {12250, 2, 12300, 12200, 12200},
        {-12250, 2, -12300, -12200, -12200}, {12251, 2, 12300, 12300, 12200},
        {5000, 0, 10000, 0, 0},           {15000, 0, 20000, 20000, 10000},
        {-5000, 0, -10000, 0, 0},         {12345, 4, 12345, 12345, 12345},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(dm(c.valor).arredondar(c.casas).dm, c.longe) << c.valor << "/" << c.casas;
        EXPECT_EQ(dm(c.valor).arredondarPar(c.casas).dm, c.par) << c.valor << "/" << c.casas;
        EXPECT_EQ(dm(c.valor).truncar(c.casas).dm, c.truncado) << c.valor << "/" << c.casas;
    }
    // 122.5 cents gives 122, so centavos() does not round half away from zero as arredondar does.
    EXPECT_EQ(dm(12250).centavos(), 122);
    EXPECT_THROW(dm(1).arredondar(5), std::invalid_argument);
}

TEST(Moeda, RepartirERatearSomamOTodoComASobraNaUltima) {
    // Shares are whole cents: 100.00 in three gives 33.33 twice, and the last takes the leftover
    // cent, 33.34.
    const auto tres = core::repartir(dm(1000000), 3);
    ASSERT_EQ(tres.size(), 3u);
    EXPECT_EQ(tres[0].dm, 333300);
    EXPECT_EQ(tres[1].dm, 333300);
    EXPECT_EQ(tres[2].dm, 333400);
    const auto centavos = core::repartir(dm(100), 3);  // 0,01 in three
    EXPECT_EQ(std::accumulate(centavos.begin(), centavos.end(), Moeda()).dm, 100);

    const auto frete = core::ratear(dm(100000), {dm(10000), dm(10000), dm(10000)});
    EXPECT_EQ(frete[0].dm, 33300);
    EXPECT_EQ(frete[2].dm, 33400);
    // With all weights zero there is no proportion to follow, and the whole amount goes to the
    // last share.
    const auto semPeso = core::ratear(dm(5000), {Moeda(), Moeda()});
    EXPECT_EQ(semPeso[0].dm, 0);
    EXPECT_EQ(semPeso[1].dm, 5000);
    EXPECT_THROW(core::repartir(dm(1), 0), std::invalid_argument);
}

TEST(Moeda, TextoDigitadoPelosFormatosDoProcesso) {
    core::FormatosProcesso& f = core::formatosProcesso();
    const core::FormatosProcesso antes = f;
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    // Zeros past the fourth decimal are accepted because nothing is lost, so 1,2345000 gives 12345
    // while 1,2345001 is refused. A point must separate groups of three digits, which is why 1.5
    // is refused.
    const struct {
        const char16_t* texto;
        std::optional<std::int64_t> esperado;
    } casos[] = {
        {u"1500,00", 15000000}, {u"1.500,25", 15002500}, {u" -0,5 ", -5000}, {u"12.345.678", 123456780000},
        {u",75", 7500},         {u"7", 70000},          {u"1,2345000", 12345}, {u"2,0000000", 20000},
        // refused, never read as 0: the other convention, bad groups, more than four decimals
        {u"1500.00", std::nullopt}, {u"1.5", std::nullopt},  {u"1,23456", std::nullopt}, {u"1,2345001", std::nullopt},
        {u"12,3,4", std::nullopt},  {u"abc", std::nullopt},  {u"", std::nullopt},
        {u"nan", std::nullopt},     {u"1e3", std::nullopt},  {u"99999999999999999999", std::nullopt},
    };
    for (const auto& c : casos) {
        const auto m = Moeda::deDigitado(c.texto);
        // Stops the test when only one side has a value, so that *c.esperado below is never read
        // from an empty optional.
        ASSERT_EQ(m.has_value(), c.esperado.has_value()) << QString::fromUtf16(c.texto).toStdString();
        if (m) {
            EXPECT_EQ(m->dm, *c.esperado) << QString::fromUtf16(c.texto).toStdString();
        }
    }
    // a C-locale process reads the point as decimals and refuses the comma's form
    f.DecimalSeparator = u'.';
    f.ThousandSeparator = u',';
    EXPECT_EQ(Moeda::deDigitado(u"1500.00")->dm, 15000000);
    EXPECT_FALSE(Moeda::deDigitado(u"1500,00").has_value());
    // The separator is passed in, so the comma appears although the process now uses the point; no
    // thousands separator is written.
    EXPECT_EQ(dm(15000000).texto(2, u','), QStringLiteral("1500,00"));
    // f refers to the process's own formats, so this assignment restores them for the tests that
    // run afterwards.
    f = antes;
}

}  // namespace
