/*
 * Pins down the text, rounding and check digit helpers with literal inputs and results, without
 * building a boleto or a file. The text helpers work to fixed widths, so the cases cover values
 * that are too long as well as too short. The check digit test keeps one calculator through all
 * its steps, so the settings of one step carry into the next until CalculoPadrao resets them.
 */
#include "boleto/rotinas.h"
#include "support/impressao_qt.h"

#include <gtest/gtest.h>

using namespace boleto;

TEST(RotinasBoleto, CompletarCortaPelaEsquerdaEPreenche) {
    EXPECT_EQ(CompletarEsquerda(QStringLiteral("12345"), 3, u'0'), QStringLiteral("123"));
    EXPECT_EQ(CompletarEsquerda(QStringLiteral("7"), 3, u'0'), QStringLiteral("007"));
    EXPECT_EQ(CompletarDireita(QStringLiteral("AB"), 4, u' '), QStringLiteral("AB  "));
    EXPECT_EQ(CompletarDireita(QStringLiteral("ABCDE"), 4, u' '), QStringLiteral("ABCD"));
    EXPECT_EQ(ZerosEsquerda(QStringLiteral(" 42 "), 5), QStringLiteral("00042"));
    // The number is padded as text, so the minus sign takes a position and the zeros go before it.
    EXPECT_EQ(InteiroZeros(-5, 4), QStringLiteral("00-5"));
    EXPECT_EQ(InteiroZeros(123456, 4), QStringLiteral("1234"));
    EXPECT_EQ(ApenasDigitos(QStringLiteral("12.345.678/0001-95")), QStringLiteral("12345678000195"));
    // A text of zeros alone keeps one of them instead of becoming empty.
    EXPECT_EQ(SemZerosEsquerda(QStringLiteral("000")), QStringLiteral("0"));
    EXPECT_EQ(SemZerosEsquerda(QStringLiteral("00120")), QStringLiteral("120"));
    EXPECT_EQ(Espacos(3), QStringLiteral("   "));
    EXPECT_EQ(MaiusculasAZ(QStringLiteral("pagável ç")), QStringLiteral("PAGáVEL ç"));
}

TEST(RotinasBoleto, RemoverDiacriticosPelaTabelaDeBytes) {
    const struct {
        const char* de;
        const char* para;
    } casos[] = {
        {"Ação", "Acao"},       {"ÀÁÂÃÄÅÆ", "AAAAAAA"}, {"Ç×Øø÷ßÞþ", "Cx00/Bbb"}, {"ÐðÑñÝýÿ", "DoNnYyy"},
        {"ÈÉÊËÌÍÎÏ", "EEEEIIII"}, {"ÒÓÔÕÖÙÚÛÜ", "OOOOOUUUU"}, {"nº 5", "n  5"},    {"a\tb\r\n", "a b\r\n"},
        {"Zé € ☃", "Ze   ?"},  // € is a Windows-1252 byte outside the printable range; ☃ has none
    };
    // Each character gives exactly one, even Æ, so removing accents never changes a field's width.
    // Line breaks pass through, while a tab becomes a space.
    for (const auto& c : casos)
        EXPECT_EQ(RemoverDiacriticos(QString::fromUtf8(c.de)), QString::fromUtf8(c.para)) << c.de;
}

TEST(RotinasBoleto, ArredondarABNTMeioParaOParETruncar) {
    EXPECT_DOUBLE_EQ(ArredondarABNT(10.125, 2), 10.12);
    EXPECT_DOUBLE_EQ(ArredondarABNT(10.135, 2), 10.14);
    EXPECT_DOUBLE_EQ(ArredondarABNT(10.1251, 2), 10.13);
    EXPECT_DOUBLE_EQ(ArredondarABNT(10.1249, 2), 10.12);
    EXPECT_DOUBLE_EQ(TruncarCasas(2.999, 2), 2.99);
    // 2.3 × 100 is 229.99999999999997 in a double, so cutting the bare product would give 2.29.
    EXPECT_DOUBLE_EQ(TruncarCasas(2.3, 2), 2.3);
}

TEST(RotinasBoleto, CalculadoraDeDigito) {
    TDUVoCalcDigito m;
    m.CalculoPadrao();
    m.MultiplicadorFinal = 7;
    m.Documento = QStringLiteral("0900000000002");
    m.Calcular();
    // From the right the weights run 2 to 7 and start over: 2×2 + 9×7 = 67, and 67 mod 11 = 1.
    EXPECT_EQ(m.ModuloFinal, 1);
    EXPECT_EQ(m.DigitoFinal, 0);  // remainder 0 or 1 gives 0

    // Modulus 10, weights 2,1 from the right: 9×2 = 18 counts 1 + 8.
    m.FormulaDigito = TDUVoFormulaDigito::frModulo10;
    m.MultiplicadorInicial = 1;
    m.MultiplicadorFinal = 2;
    m.MultiplicadorAtual = 2;
    m.Documento = QStringLiteral("19");
    m.Calcular();
    EXPECT_EQ(m.SomaDigitos, 10);
    EXPECT_EQ(m.DigitoFinal, 0);
    m.Documento = QStringLiteral("1x9");  // a non-digit counts 0
    m.Calcular();
    EXPECT_EQ(m.SomaDigitos, 9 + 0 + 2);  // weights 2, 1, 2 from the right

    // The current weight is used only inside the range; 0 starts from the initial weight.
    m.CalculoPadrao();
    m.Documento = QStringLiteral("11");
    m.Calcular();
    // CalculoPadrao has put the range back to 2 to 9; with the 1 to 2 left from above the sum
    // would be 2 + 1.
    EXPECT_EQ(m.SomaDigitos, 2 + 3);
    m.MultiplicadorAtual = 9;
    m.Calcular();
    EXPECT_EQ(m.SomaDigitos, 9 + 2);  // after 9 the weight restarts at 2
}
