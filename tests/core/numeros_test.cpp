#include "core/datas.h"
#include "core/erro.h"
#include "core/formatos.h"
#include "core/numeros.h"

#include <gtest/gtest.h>

namespace {

TEST(Arredondar, MetadesParaLongeDoZeroSemArtefatoBinario) {
    const struct {
        double valor;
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

TEST(IsFloat, UsaOSeparadorDoProcesso) {
    core::FormatosProcesso& f = core::formatosProcesso();
    const QChar antes = f.DecimalSeparator;
    f.DecimalSeparator = QLatin1Char(',');
    EXPECT_DOUBLE_EQ(core::isFloat(QStringLiteral("12,5")), 12.5);
    EXPECT_DOUBLE_EQ(core::isFloat(QStringLiteral("-3")), -3);
    EXPECT_DOUBLE_EQ(core::isFloat(QStringLiteral("1.5")), 0);
    EXPECT_DOUBLE_EQ(core::isFloat(QStringLiteral("abc")), 0);
    EXPECT_DOUBLE_EQ(core::isFloat(QString()), 0);
    for (const char* naoFinito : {"nan", "NaN", "inf", "-inf", "1e999"})
        EXPECT_DOUBLE_EQ(core::isFloat(QString::fromLatin1(naoFinito)), 0) << naoFinito;
    f.DecimalSeparator = QLatin1Char('.');
    EXPECT_DOUBLE_EQ(core::isFloat(QStringLiteral("1.5")), 1.5);
    f.DecimalSeparator = antes;
}

TEST(NumeroDigitado, SoOSeparadorDecimalFazCasasDecimais) {
    core::FormatosProcesso& f = core::formatosProcesso();
    const core::FormatosProcesso antes = f;
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    const struct {
        const char* texto;
        std::optional<double> esperado;
    } casos[] = {
        {"1,5", 1.5},        {"1.234,500", 1234.5}, {"-2", -2},         {",25", 0.25},
        {"1.5", {}},         {"1500.00", {}},       {"nan", {}},        {"inf", {}},
        {"1e3", {}},         {"", {}},              {"1,2,3", {}},      {"1234567890123456", {}},
    };
    for (const auto& c : casos) {
        const auto v = core::numeroDigitado(QString::fromLatin1(c.texto));
        ASSERT_EQ(v.has_value(), c.esperado.has_value()) << c.texto;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.esperado) << c.texto;
        }
    }
    f = antes;
}

TEST(PreencherNumero, ZerosOuAsteriscos) {
    EXPECT_EQ(core::PreencherNumero(42, 5), QStringLiteral("00042"));
    EXPECT_EQ(core::PreencherNumero(12345, 5), QStringLiteral("12345"));
    EXPECT_EQ(core::PreencherNumero(123456, 5), QStringLiteral("*****"));
}

TEST(FormataValorProsoft, CentavosComPontoESemSinal) {
    EXPECT_EQ(core::FormataValorProsoft(12.5, 10), QStringLiteral("0000012.50"));
    EXPECT_EQ(core::FormataValorProsoft(123.45, 14), QStringLiteral("00000000123.45"));
    EXPECT_EQ(core::FormataValorProsoft(0, 5), QStringLiteral("00.00"));
    EXPECT_EQ(core::FormataValorProsoft(-10, 14), QStringLiteral("00000000010.00"));
    EXPECT_EQ(core::FormataValorProsoft(18, 7), QStringLiteral("0018.00"));
    EXPECT_EQ(core::FormataValorProsoft(2.675, 7), QStringLiteral("0002.68"));
    EXPECT_EQ(core::FormataValorProsoft(9999.99, 7), QStringLiteral("9999.99"));
    EXPECT_THROW(core::FormataValorProsoft(10000, 7), core::ErroConversao);  // would lose a digit
}

TEST(UltimoDiaMes, UltimoDiaComAMesmaHora) {
    const QTime hora(13, 45, 10);
    for (int dia : {1, 15, 29})
        EXPECT_EQ(core::UltimoDiaMes(QDateTime(QDate(2024, 2, dia), hora)), QDateTime(QDate(2024, 2, 29), hora));
    EXPECT_EQ(core::UltimoDiaMes(QDateTime(QDate(2023, 2, 10), hora)), QDateTime(QDate(2023, 2, 28), hora));
    EXPECT_EQ(core::UltimoDiaMes(QDateTime(QDate(2023, 12, 15), hora)), QDateTime(QDate(2023, 12, 31), hora));
    EXPECT_EQ(core::UltimoDiaMes(QDateTime(QDate(2023, 4, 30), QTime())), QDateTime(QDate(2023, 4, 30), QTime()));
}

}  // namespace
