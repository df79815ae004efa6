/*
 * Checks the document number routines: the EAN-13 check digit, CNPJ and CPF validation, and the
 * lookup of state codes. CalculaDigEAN13 throws on input it cannot use, while the validators
 * answer false. Text typed by hand goes through caracteresCnpj before TestaCnpj, because the
 * validator itself accepts neither lower case letters nor spaces.
 */
#include "core/documentos.h"
#include "core/erro.h"

#include <gtest/gtest.h>

namespace {

TEST(CalculaDigEAN13, DigitoDeControle) {
    EXPECT_EQ(core::CalculaDigEAN13(QStringLiteral("000000000000")), QStringLiteral("0"));
    EXPECT_EQ(core::CalculaDigEAN13(QStringLiteral("010000000000")), QStringLiteral("7"));  // weight 3: 0 - 3 mod 10
    // Weights alternate 1 and 3 from the left: 36 + 3 * 33 = 135, and 5 more reach 140.
    EXPECT_EQ(core::CalculaDigEAN13(QStringLiteral("789123456789")), QStringLiteral("5"));
    EXPECT_EQ(core::CalculaDigEAN13(QStringLiteral("4006381333931")), QStringLiteral("1"));  // thirteenth ignored
    EXPECT_THROW(core::CalculaDigEAN13(QStringLiteral("78912345678A")), core::ErroConversao);
    EXPECT_THROW(core::CalculaDigEAN13(QStringLiteral("12345")), core::ErroConversao);
}

// A letter counts as its ASCII code less 48, so A is 17. For twelve As the first sum is 17 * 58 =
// 986, remainder 7 mod 11, digit 4; the second is 17 * 62 + 2 * 4 = 1062, remainder 6, digit 5.
TEST(TestaCnpj, NumericoEAlfanumerico) {
    const struct {
        const char* cnpj;
        bool valido;
    } casos[] = {
        {"11.222.333/0001-81", true},
        {"11222333000181", true},
        {"11.222.333/0001-82", false},
        {"11.222.333/0001-91", false},
        {"12.ABC.345/01DE-35", true},  // the published example of the alphanumeric CNPJ
        {"12ABC34501DE35", true},
        {"12.ABC.345/01DE-36", false},
        {"12.abc.345/01de-35", false},  // letters are upper case
        {"AAAAAAAAAAAA45", true},
        {"", false},
        {"00", false},
        {"0000", false},
        {"1122233300018", false},
        {"112223330001810", false},
        {"11 222 333 0001 81", false},
        {"11.222.333/0001-8A", false},
        {"00000000000000", false},  // check digits fit, but no such CNPJ is issued
        {"00.000.000/0000-00", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(core::TestaCnpj(QString::fromUtf8(c.cnpj)), c.valido) << c.cnpj;
}

TEST(CaracteresCnpj, DigitosELetrasMaiusculas) {
    EXPECT_EQ(core::caracteresCnpj(QStringLiteral("12.abc.345/01de-35")), QStringLiteral("12ABC34501DE35"));
    EXPECT_EQ(core::caracteresCnpj(QStringLiteral(" 11.222.333/0001-81 ")), QStringLiteral("11222333000181"));
    EXPECT_TRUE(core::TestaCnpj(core::caracteresCnpj(QStringLiteral("12.abc.345/01de-35"))));
}

TEST(ValidarCpf, DigitosDeControle) {
    // The weighted sums are 295 and 347, remainders 9 and 6 mod 11, so the digits are 11 - 9 = 2
    // and 11 - 6 = 5.
    EXPECT_TRUE(core::validarCpf(QStringLiteral("529.982.247-25")));
    EXPECT_TRUE(core::validarCpf(QStringLiteral("52998224725")));
    EXPECT_FALSE(core::validarCpf(QStringLiteral("529.982.247-26")));
    EXPECT_FALSE(core::validarCpf(QStringLiteral("529.982.247-35")));
    EXPECT_FALSE(core::validarCpf(QStringLiteral("5299822472")));
    EXPECT_FALSE(core::validarCpf(QStringLiteral("529.982.247-2X")));
    EXPECT_FALSE(core::validarCpf(QString()));
}

TEST(ValidarCpf, OnzeDigitosIguaisNaoSaoCpf) {
    // Every one of them has matching check digits.
    for (char d = '0'; d <= '9'; ++d) {
        const QString cpf = QString(3, QLatin1Char(d)) + u'.' + QString(3, QLatin1Char(d)) + u'.' +
                            QString(3, QLatin1Char(d)) + u'-' + QString(2, QLatin1Char(d));
        EXPECT_FALSE(core::validarCpf(cpf)) << cpf.toStdString();
    }
}

// An empty state passes, so a caller that requires one has to check for that itself.
TEST(ChecaEstado, SiglasEmPosicaoImpar) {
    EXPECT_TRUE(core::ChecaEstado(QStringLiteral("rj")));
    EXPECT_TRUE(core::ChecaEstado(QStringLiteral("EX")));
    EXPECT_TRUE(core::ChecaEstado(QStringLiteral("AL")));
    EXPECT_TRUE(core::ChecaEstado(QString()));
    EXPECT_FALSE(core::ChecaEstado(QStringLiteral("SS")));  // first found at an even position
    EXPECT_FALSE(core::ChecaEstado(QStringLiteral("XX")));
}

}  // namespace
