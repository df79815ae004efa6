/*
 * Types key sequences into core::Calculadora and checks the display, the paper tape, the beeps and
 * the messages. Execucao translates a line of text into calculator calls and collects what the
 * calculator reports through its two callbacks. Each table row gets a fresh one, so no state
 * passes between rows.
 */
#include "core/calculadora.h"

#include <QStringList>
#include <gtest/gtest.h>

using core::Calculadora;
using Op = Calculadora::Operacao;

namespace {

struct Execucao {
    Calculadora calc;
    int bipes = 0;
    QStringList mensagens;

    Execucao()
    {
        // Both callbacks hold this, so an Execucao must stay where it was built and not be copied
        // or moved.
        calc.bipe = [this] { ++bipes; };
        calc.mensagem = [this](const QString& m) { mensagens << m; };
    }

    // Keys separated by spaces; a number is typed digit by digit.
    void teclar(const QString& sequencia)
    {
        // Whatever is not a listed key is taken as a number, with the comma as decimal separator.
        // Use only digits and commas there: digitValue() gives -1 for any other character.
        for (const QString& t : sequencia.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (t == QLatin1String("+")) calc.operador(Op::BtnAdic);
            else if (t == QLatin1String("-")) calc.operador(Op::BtnSub);
            else if (t == QLatin1String("*")) calc.operador(Op::BtnMult);
            else if (t == QLatin1String("/")) calc.operador(Op::BtnDiv);
            else if (t == QLatin1String("=")) calc.operador(Op::BtnIgual);
            else if (t == QLatin1String("sqrt")) calc.raiz();
            else if (t == QLatin1String("1/X")) calc.reciproca();
            else if (t == QLatin1String("%")) calc.porcento();
            else if (t == QLatin1String("+/-")) calc.trocarSinal();
            else if (t == QLatin1String("BS")) calc.apagar();
            else if (t == QLatin1String("CE")) calc.limparEntrada();
            else if (t == QLatin1String("C")) calc.limpar();
            else
                for (QChar c : t) {
                    if (c == QLatin1Char(',')) calc.virgula();
                    else calc.digito(c.digitValue());
                }
        }
    }

    QString fita() const
    {
        QStringList r;
        for (const auto& e : calc.fita()) r << e.valor + QLatin1Char(' ') + e.simbolo;
        return r.join(QLatin1Char('|'));
    }
};

}  // namespace

TEST(Calculadora, SequenciasDaFitaEDoVisor)
{
    // Some rows are surprising. After 16 sqrt, typing 7 extends the shown 4 to 47, yet a following
    // + 1 = gives 5, because the calculation goes on from the root. The percent key shows 10 % of
    // 200 as 20 after + just as after *. CE drops only the entry, so 10 + 5 CE 2 = gives 12, while
    // C drops the sum as well.
    const struct {
        const char* teclas;
        const char* visor;
        const char* fita;  // nullptr: not checked
        int bipes;
    } casos[] = {
        {"5 + 3 =", "8", "5 +|3 +", 0},
        {"5 + 3 = * 2 =", "16", "5 +|3 +|2 x", 0},
        {"5 + + 3 =", "8", nullptr, 0},
        {"9 + 16 sqrt =", "4", nullptr, 0},
        {"16 sqrt + 1 =", "5", "16 R|1 +", 0},
        {"16 sqrt 7", "47", nullptr, 0},
        {"16 sqrt 7 + 1 =", "5", nullptr, 0},
        {"+", "0", "", 1},
        {"* 2 =", "2", nullptr, 1},
        {"200 * 10 %", "20", nullptr, 0},
        {"200 + 10 %", "20", nullptr, 0},
        {"1 / 4 =", "0,25", nullptr, 0},
        {"2 , 5 + 1 , 25 =", "3,75", nullptr, 0},
        {"1 , ,", "1,", nullptr, 1},
        {"5 + 3 = , 5", "0,5", nullptr, 0},
        {"12 BS", "1", nullptr, 0},
        {"1 BS", "0", nullptr, 1},
        {"+/-", "-0", nullptr, 1},
        {"5 +/- +/-", "5", nullptr, 0},
        {"5 +/- + 8 =", "3", nullptr, 0},
        {"10 + 5 CE 2 =", "12", nullptr, 0},
        {"10 + 5 C 2 + 1 =", "3", nullptr, 0},
    };
    for (const auto& c : casos) {
        Execucao e;
        e.teclar(QString::fromUtf8(c.teclas));
        EXPECT_EQ(e.calc.visor(), QString::fromUtf8(c.visor)) << c.teclas;
        if (c.fita) {
            EXPECT_EQ(e.fita(), QString::fromUtf8(c.fita)) << c.teclas;
        }
        EXPECT_EQ(e.bipes, c.bipes) << c.teclas;
    }
}

TEST(Calculadora, DivisaoPorZeroERaizNegativa)
{
    // Both ways of dividing by zero must end alike: one message, one beep, and display and
    // accumulator back at 0.
    for (const char* teclas : {"0 1/X", "5 / 0 ="}) {
        Execucao e;
        e.teclar(QString::fromUtf8(teclas));
        EXPECT_EQ(e.calc.visor(), QStringLiteral("0")) << teclas;
        EXPECT_EQ(e.calc.acumulador(), 0) << teclas;
        EXPECT_EQ(e.mensagens, QStringList{QStringLiteral("Divisão por Zero !")}) << teclas;
        EXPECT_EQ(e.bipes, 1) << teclas;
    }
    Execucao e;
    // The root of -4 is reported once, and the keys that follow must not report it again.
    e.teclar(QStringLiteral("4 +/- sqrt"));
    EXPECT_EQ(e.mensagens.size(), 1);
    e.teclar(QStringLiteral("+ 9 ="));  // the calculator goes on
    EXPECT_EQ(e.mensagens.size(), 1);
}

TEST(Calculadora, DecimaSextaEntradaRecomecaAFita)
{
    Execucao e;
    for (int i = 1; i <= 15; ++i) e.teclar(QStringLiteral("1 +"));
    ASSERT_EQ(e.calc.fita().size(), 15u);
    e.teclar(QStringLiteral("7 ="));
    ASSERT_EQ(e.calc.fita().size(), 1u);
    // The tape holds 15 entries and the next one starts it over. The 7 is listed with the pending
    // +, not with =, and the total is unaffected: fifteen ones plus 7 make 22.
    EXPECT_EQ(e.fita(), QStringLiteral("7 +"));
    EXPECT_EQ(e.calc.visor(), QStringLiteral("22"));
    e.calc.limparFita();
    EXPECT_TRUE(e.calc.fita().empty());
}
