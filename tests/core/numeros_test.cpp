/*
 * Checks how numbers, money and dates turn into text and back: rounding, typed input, display
 * masks and the padded fields of fixed-width files. Most tests walk a table of inputs and expected
 * results. The decimal and thousand separators live in one process-wide object, so a test that
 * changes them keeps a copy and puts it back at the end, or later tests would read numbers
 * differently.
 */
#include "core/datas.h"
#include "core/erro.h"
#include "core/formatos.h"
#include "core/numeros.h"
#include "core/texto.h"
#include "platform/mascara.h"

#include <gtest/gtest.h>

namespace {

// Halves go away from zero as seen in decimal. The double 2.675 is really slightly below that
// value, so rounding its exact binary value would give 2.67 where 2.68 is expected.
TEST(Arredondar, MetadesParaLongeDoZeroSemArtefatoBinario) {
    const struct {
        double valor;
        // Decimal places to keep; a negative count rounds to the left of the point, so 125 with -1
        // becomes 130.
        int casas;
        double esperado;
    } casos[] = {
        {2.675, 2, 2.68}, {-2.675, 2, -2.68}, {2.665, 2, 2.67}, {1.005, 2, 1.01},  {0.5, 0, 1},
        {-0.5, 0, -1},    {2.5, 0, 3},        {1.4999, 0, 1},   {1234.5678, 3, 1234.568}, {-1.44, 1, -1.4},
        {125, -1, 130},   {0, 2, 0},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(core::Arredondar(c.valor, c.casas), c.esperado) << c.valor << " " << c.casas;
}

// Text that is no number gives 0, so a caller can't tell it from a typed zero.
TEST(IsFloat, UsaOSeparadorDoProcesso) {
    // A reference, so the assignments below change the settings the whole process uses.
    core::FormatosProcesso& f = core::formatosProcesso();
    const QChar antes = f.DecimalSeparator;
    f.DecimalSeparator = QLatin1Char(',');
    EXPECT_DOUBLE_EQ(core::isFloat(QStringLiteral("12,5")), 12.5);
    EXPECT_DOUBLE_EQ(core::isFloat(QStringLiteral("-3")), -3);
    // With the comma as separator a point makes the text unreadable, hence 0. The same text gives
    // 1.5 once the separator is switched below.
    EXPECT_DOUBLE_EQ(core::isFloat(QStringLiteral("1.5")), 0);
    EXPECT_DOUBLE_EQ(core::isFloat(QStringLiteral("abc")), 0);
    EXPECT_DOUBLE_EQ(core::isFloat(QString()), 0);
    // Common conversion routines accept nan and inf, and 1e999 overflows to infinity; none of them
    // may get through as a value.
    for (const char* naoFinito : {"nan", "NaN", "inf", "-inf", "1e999"})
        EXPECT_DOUBLE_EQ(core::isFloat(QString::fromLatin1(naoFinito)), 0) << naoFinito;
    f.DecimalSeparator = QLatin1Char('.');
    EXPECT_DOUBLE_EQ(core::isFloat(QStringLiteral("1.5")), 1.5);
    f.DecimalSeparator = antes;
}

// Unlike isFloat, a refusal is an empty optional and so differs from zero. Grouping points are
// accepted where they split off three digits, as in 1.234,500, but 1.5 is refused instead of being
// read as 15 or one and a half. Exponents and a sixteen-digit number are refused too.
TEST(NumeroDigitado, SoOSeparadorDecimalFazCasasDecimais) {
    core::FormatosProcesso& f = core::formatosProcesso();
    // Copies the whole structure, since both separators are changed.
    const core::FormatosProcesso antes = f;
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    const struct {
        const char* texto;
        // Empty braces in the table mean that the text must be refused.
        std::optional<double> esperado;
    } casos[] = {
        {"1,5", 1.5},        {"1.234,500", 1234.5}, {"-2", -2},         {",25", 0.25},
        {"1.5", {}},         {"1500.00", {}},       {"nan", {}},        {"inf", {}},
        {"1e3", {}},         {"", {}},              {"1,2,3", {}},      {"1234567890123456", {}},
    };
    for (const auto& c : casos) {
        const auto v = core::numeroDigitado(QString::fromLatin1(c.texto));
        // Stops on a mismatch, so the value is read below just when both sides have one.
        ASSERT_EQ(v.has_value(), c.esperado.has_value()) << c.texto;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.esperado) << c.texto;
        }
    }
    f = antes;
}

// What a money field shows reads back as the same value.
TEST(TextoMascara, MoedaArredondadaAsCasasDaMascaraEDeVolta) {
    core::FormatosProcesso& f = core::formatosProcesso();
    const core::FormatosProcesso antes = f;
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    const struct {
        // Money as a whole number of ten-thousandths: 15005000 is 1500.50, and 10050 is exactly
        // 1.005, which rounds to 1,01.
        std::int64_t decimilesimos;
        const char* mascara;
        const char* texto;
    } casos[] = {
        {15005000, "###,###,##0.00", "1.500,50"},
        {0, "###,###,##0.00", "0,00"},
        {10050, "###,###,##0.00", "1,01"},  // 1,005: a double would show 1,00
        {-12345678912, "###,###,##0.000", "-1.234.567,891"},
        {12345, "###,###,##0.0000000", "1,2345000"},
        {99999, "###,###,##0", "10"},
    };
    for (const auto& c : casos) {
        const core::Moeda m = core::Moeda::deDecimilesimos(c.decimilesimos);
        const QString t = core::textoMascara(m, QString::fromLatin1(c.mascara));
        EXPECT_EQ(t, QString::fromLatin1(c.texto)) << c.texto;
        const auto lido = core::Moeda::deDigitado(t);
        ASSERT_TRUE(lido) << c.texto;
        // The text can give back no more than the mask showed, so the original is rounded to the
        // mask's decimals first. These are counted after its point: ###,###,##0.00 leaves 00, so
        // two; a mask with no point gives zero, so 9.9999 returns as 10. The limit of 4 is what
        // the ten-thousandths can hold, for the mask with seven decimals.
        EXPECT_EQ(*lido, m.arredondar(std::min(4, static_cast<int>(QString::fromLatin1(c.mascara).section(u'.', 1).size()))))
            << c.texto;
    }
    f = antes;
}

// The number texts the fixed-width files are built from, as the old program
// wrote them: its general form, its masks, fitted to a field.
TEST(TextosDeNumero, FormaGeralEMascarasDosArquivos) {
    core::FormatosProcesso& f = core::formatosProcesso();
    const core::FormatosProcesso antes = f;
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    // The general form keeps up to fifteen significant digits and drops trailing zeros. It turns
    // to an exponent below 0.0001 (0.00001 gives 1E-5) and at 1E15, while the fifteen digits of
    // 123456789012345 are written out. The decimal separator applies, but thousands are not
    // grouped.
    const struct {
        double valor;
        const char* texto;
    } gerais[] = {
        {12.5, "12,5"},     {1.0 / 3, "0,333333333333333"}, {0.00001, "1E-5"},   {0.0001, "0,0001"},
        {-3, "-3"},         {0, "0"},                       {1e15, "1E15"},      {123456789012345.0, "123456789012345"},
        {-0.1, "-0,1"},     {2.675, "2,675"},               {1.5e-7, "1,5E-7"},  {1234.5, "1234,5"},
        // three-digit exponents, a rounding that carries into a new digit, the fifteenth digit rounded
        {-1.5e-7, "-1,5E-7"}, {1e100, "1E100"}, {5e-324, "4,94065645841247E-324"}, {9.9999999999999995, "10"},
        {1.23456789012345678e20, "1,23456789012346E20"}, {0.1 + 0.2, "0,3"},
    };
    for (const auto& c : gerais)
        EXPECT_EQ(core::FloatToStr(c.valor), QString::fromLatin1(c.texto)) << c.texto;
    // Padding treats the text as plain characters, so the zeros go in front of the minus sign:
    // sixteen zeros and then -3 fill the 18 places.
    EXPECT_EQ(core::texto_justifica(core::FloatToStr(-3), 18, QStringLiteral("0"), QStringLiteral("E")),
              QStringLiteral("0000000000000000-3"));

    // In a mask the point and comma are fixed symbols, and the output uses the process separators.
    // Each 0 forces a digit, so 7 with 00.00 gives 07,00, while # adds none. Thousands are grouped
    // just where the mask has commas.
    const struct {
        double valor;
        const char* mascara;
        const char* texto;
    } mascaras[] = {
        {1234.5, "0.00", "1234,50"}, {1234.5, "###,###,##0.00", "1.234,50"}, {1.5, "0.000", "1,500"},
        {123.5, "#########0.0000", "123,5000"}, {7, "00.00", "07,00"}, {42, "0000", "0042"},
    };
    for (const auto& c : mascaras)
        EXPECT_EQ(platform::formatarMascara(c.valor, QString::fromLatin1(c.mascara)), QString::fromLatin1(c.texto))
            << c.mascara;
    // The masked number takes 8 characters, so four spaces are added on the left to reach 12.
    EXPECT_EQ(core::texto_justifica(platform::formatarMascara(123.5, QStringLiteral("#########0.0000")), 12,
                                    QStringLiteral(" "), QStringLiteral("E")),
              QStringLiteral("    123,5000"));
    f = antes;
}

// A number too long for the field becomes asterisks over the full width, so 123456 in 5 places is
// never cut to a wrong number and the columns after it keep their position.
TEST(PreencherNumero, ZerosOuAsteriscos) {
    EXPECT_EQ(core::PreencherNumero(42, 5), QStringLiteral("00042"));
    EXPECT_EQ(core::PreencherNumero(12345, 5), QStringLiteral("12345"));
    EXPECT_EQ(core::PreencherNumero(123456, 5), QStringLiteral("*****"));
}

// The double and the money forms give the same text: cents rounded a half away from zero, no sign.
TEST(FormataValorProsoft, CentavosComPontoESemSinal) {
    const struct {
        double valor;
        // Counts the point and both decimals: 12.5 in width 10 leaves seven places for the whole
        // part, 0000012.50.
        int largura;
        const char* esperado;
    } casos[] = {{12.5, 10, "0000012.50"}, {123.45, 14, "00000000123.45"}, {0, 5, "00.00"},
                 {-10, 14, "00000000010.00"}, {18, 7, "0018.00"}, {2.675, 7, "0002.68"}, {-2.675, 7, "0002.68"},
                 {0.005, 5, "00.01"}, {9999.99, 7, "9999.99"}, {10000, 7, nullptr}};  // null: would lose a digit
    for (const auto& c : casos) {
        // Names the failing value, since the checks below carry no message of their own.
        SCOPED_TRACE(c.valor);
        const core::Moeda m = core::Moeda::deDouble(c.valor);
        if (!c.esperado) {
            // 10000.00 needs eight characters and the field has seven. Both forms must throw
            // rather than return a shortened amount.
            EXPECT_THROW(core::FormataValorProsoft(c.valor, c.largura), core::ErroConversao);
            EXPECT_THROW(core::FormataValorProsoft(m, c.largura), core::ErroConversao);
            continue;
        }
        EXPECT_EQ(core::FormataValorProsoft(c.valor, c.largura), QString::fromLatin1(c.esperado));
        EXPECT_EQ(core::FormataValorProsoft(m, c.largura), QString::fromLatin1(c.esperado));
    }
}

// The day moves to the end of its own month and the time of day is kept. February 2024 ends on the
// 29th and February 2023 on the 28th, and a date already on the last day stays put.
TEST(UltimoDiaMes, UltimoDiaComAMesmaHora) {
    const QTime hora(13, 45, 10);
    for (int dia : {1, 15, 29})
        EXPECT_EQ(core::UltimoDiaMes(QDateTime(QDate(2024, 2, dia), hora)), QDateTime(QDate(2024, 2, 29), hora));
    EXPECT_EQ(core::UltimoDiaMes(QDateTime(QDate(2023, 2, 10), hora)), QDateTime(QDate(2023, 2, 28), hora));
    EXPECT_EQ(core::UltimoDiaMes(QDateTime(QDate(2023, 12, 15), hora)), QDateTime(QDate(2023, 12, 31), hora));
    // QDateTime takes midnight when the time is not valid, so this is the last day at midnight and
    // must come back unchanged.
    EXPECT_EQ(core::UltimoDiaMes(QDateTime(QDate(2023, 4, 30), QTime())), QDateTime(QDate(2023, 4, 30), QTime()));
}

// Three outcomes are kept apart: a field left blank, a real date and anything else. Blanks and
// slashes alone count as blank, as an untouched input mask would. Day and month need two digits
// and the year four; +1022024 has the right length but its sign is not a digit.
TEST(DataDigitada, ComOuSemBarrasVaziaOuImpossivel) {
    using core::DataDigitada;
    const struct {
        const char* texto;
        DataDigitada::Estado estado;
        // Stays a null date unless the state is Valida, and the loop compares it in all cases.
        QDate data;
    } casos[] = {
        {"", DataDigitada::Vazia, {}},
        {"  /  /    ", DataDigitada::Vazia, {}},
        {"//", DataDigitada::Vazia, {}},
        {"29/02/2024", DataDigitada::Valida, QDate(2024, 2, 29)},
        {"29022024", DataDigitada::Valida, QDate(2024, 2, 29)},
        {" 01/12/1999 ", DataDigitada::Valida, QDate(1999, 12, 1)},
        {"29/02/2023", DataDigitada::Invalida, {}},
        {"31042024", DataDigitada::Invalida, {}},
        {"01/1 /2024", DataDigitada::Invalida, {}},
        {"1/2/2024", DataDigitada::Invalida, {}},
        {"01/02/24", DataDigitada::Invalida, {}},
        {"+1022024", DataDigitada::Invalida, {}},
        {"ab/cd/efgh", DataDigitada::Invalida, {}},
    };
    for (const auto& c : casos) {
        const DataDigitada d = core::lerDataDigitada(QString::fromLatin1(c.texto));
        EXPECT_EQ(d.estado, c.estado) << c.texto;
        EXPECT_EQ(d.data, c.data) << c.texto;
    }
}

}  // namespace
