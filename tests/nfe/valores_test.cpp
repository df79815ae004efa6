/*
 * Checks the money type, the decimal formatter and the date type on which the fiscal values rest.
 * Money is held as a 64-bit count of ten-thousandths, so the tests compare exact integers and look
 * for trouble where doubles or text come in or go out. The date tests centre on the zero day, 30
 * December 1899, and on dates before it.
 */
#include "nfe/valores.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using nfe::DataHora;
using nfe::Moeda;

TEST(Moeda, SomasDeCentavosSaoExatas) {
    // Each 0.1 becomes exactly 1000 units before it is added, so a thousand of them make 1000000,
    // which is 100.0. Adding the doubles themselves would gather binary error.
    Moeda total;
    for (int i = 0; i < 1000; ++i)
        total += Moeda::deDouble(0.1);
    EXPECT_EQ(total, Moeda::deDouble(100.0));
    EXPECT_EQ(Moeda::deDouble(0.1) + Moeda::deDouble(0.2), Moeda::deDouble(0.3));
    EXPECT_EQ((Moeda::deDouble(2.5) * 3).texto(2), u"7.50");
    EXPECT_LT(-Moeda::deDouble(1), Moeda());
}

// The last row scales to 1234567891234.5 units, so the half goes up to 1234567891235; negative
// halves go down.
TEST(Moeda, ArredondaMeioParaLongeDoZero) {
    const struct {
        double valor;
        std::int64_t decimilesimos;
    } casos[] = {{1.00005, 10001}, {-1.00005, -10001}, {1.00004, 10000}, {0.00005, 1}, {123456789.12345, 1234567891235}};
    for (const auto& c : casos)
        EXPECT_EQ(Moeda::deDouble(c.valor).decimilesimos(), c.decimilesimos) << c.valor;
    // 12.345 is rounded once, straight to one place. Going through 12.35 first would give 12.4.
    EXPECT_EQ(Moeda::deDecimilesimos(123450).texto(1), u"12.3");
    EXPECT_EQ(Moeda::deDecimilesimos(123450).texto(2), u"12.35");
    EXPECT_EQ(Moeda::deDecimilesimos(-123450).texto(2, u','), u"-12,35");
    // A negative amount that rounds to zero must lose its minus sign.
    EXPECT_EQ(Moeda::deDecimilesimos(-4).texto(2), u"0.00");
    EXPECT_EQ(Moeda::deDecimilesimos(99995).texto(2), u"10.00");
    // The lowest int64 has no positive counterpart, so formatting cannot simply negate the value.
    EXPECT_EQ(Moeda::deDecimilesimos(std::numeric_limits<std::int64_t>::min()).texto(4),
              u"-922337203685477.5808");
}

TEST(Moeda, ForaDoIntervaloRecusa) {
    // 1e15 needs 1e19 units, above the int64 limit of about 9.22e18. NaN compares false with every
    // bound, so it needs its own case.
    EXPECT_THROW(Moeda::deDouble(1e15), std::out_of_range);
    EXPECT_THROW(Moeda::deDouble(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
    EXPECT_THROW(Moeda::deDouble(std::numeric_limits<double>::infinity()), std::out_of_range);
}

TEST(Moeda, LeTexto) {
    EXPECT_EQ(Moeda::deTexto(u"1234.5")->decimilesimos(), 12345000);
    EXPECT_EQ(Moeda::deTexto(u"-0,25")->decimilesimos(), -2500);
    EXPECT_EQ(Moeda::deTexto(u" 7 ")->decimilesimos(), 70000);
    EXPECT_EQ(Moeda::deTexto(u".5")->decimilesimos(), 5000);
    // Five decimals are refused rather than rounded, and a sign or a separator without digits is
    // no number.
    for (const char16_t* ruim : {u"", u"-", u"1.2.3", u"1,23456", u"12a", u"99999999999999999999", u"."})
        EXPECT_FALSE(Moeda::deTexto(ruim).has_value()) << QString::fromUtf16(ruim).toStdString();
}

TEST(TextoDecimal, ArredondaSemArtefatosBinarios) {
    // The double nearest 1.005 lies slightly below it, yet 1.01 is expected: rounding follows the
    // decimal value as written. 1e20 shows that the range of Moeda does not apply here.
    const struct {
        double valor;
        int casas;
        const char16_t* texto;
    } casos[] = {{1.005, 2, u"1.01"},   {12, 2, u"12.00"},   {0.125, 2, u"0.13"},
                 {-0.001, 2, u"0.00"},  {2.5, 0, u"3"},      {-2.5, 0, u"-3"},
                 {0.1, 10, u"0.1000000000"}, {1e20, 2, u"100000000000000000000.00"},
                 {9.995, 2, u"10.00"},  {0.30000000000000004, 4, u"0.3000"}};
    for (const auto& c : casos)
        EXPECT_EQ(nfe::TextoDecimal(c.valor, c.casas), QString::fromUtf16(c.texto)) << c.valor;
    EXPECT_EQ(nfe::TextoDecimal(123.456, 2, u','), u"123,46");
    // NaN formats as zero here, while Moeda::deDouble throws on it.
    EXPECT_EQ(nfe::TextoDecimal(std::numeric_limits<double>::quiet_NaN(), 2), u"0.00");
}

TEST(DataHora, ZeroEhTrintaDeDezembroDe1899) {
    EXPECT_TRUE(DataHora().dataZero());
    EXPECT_EQ(DataHora().data(), QDate(1899, 12, 30));
    // Only the date decides: a time on the zero day still counts as zero, but 23:00 on the day
    // before does not, though it is just one hour away.
    EXPECT_TRUE(DataHora(1899, 12, 30, 10, 30).dataZero());
    EXPECT_FALSE(DataHora(1899, 12, 31).dataZero());
    EXPECT_FALSE(DataHora(1899, 12, 29, 23, 0).dataZero());
    EXPECT_TRUE(DataHora::de(QDate()).dataZero());
}

TEST(DataHora, IdaEVoltaPorQDateTime) {
    const QDateTime m(QDate(2019, 2, 17), QTime(23, 59, 58, 7));
    EXPECT_EQ(DataHora::de(m).momento(), m);
    // A date before the zero day must keep its time of day running forwards.
    EXPECT_EQ(DataHora(1800, 1, 2, 3, 4, 5).momento(), QDateTime(QDate(1800, 1, 2), QTime(3, 4, 5)));
    EXPECT_LT(DataHora(2018, 11, 3, 23, 59, 59), DataHora(2018, 11, 4));
}
