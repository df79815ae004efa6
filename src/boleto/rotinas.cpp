/*
 * Shapes text to fixed widths, folds it to plain ASCII, rounds amounts and computes check digits.
 * The padding functions build on one another: InteiroZeros calls ZerosEsquerda, which trims the
 * text and hands it to CompletarEsquerda. The text and number functions keep no state. The
 * calculator does: set its weights, formula and Documento first, call Calcular, then read the
 * digit.
 */
#include "boleto/rotinas.h"

#include "core/codigo_pagina.h"

#include <cmath>

namespace boleto {

// The result has exactly largura characters. Too narrow a width cuts from the right, so 123456 in
// 5 places becomes 12345 and loses its units digit.
QString CompletarEsquerda(const QString& texto, int largura, QChar preencher) {
    if (largura <= 0)
        return {};
    if (texto.size() >= largura)
        return texto.left(largura);
    return QString(largura - texto.size(), preencher) + texto;
}

QString CompletarDireita(const QString& texto, int largura, QChar preencher) {
    if (largura <= 0)
        return {};
    if (texto.size() >= largura)
        return texto.left(largura);
    return texto + QString(largura - texto.size(), preencher);
}

QString SemBrancosNasPontas(const QString& texto) {
    qsizetype i = 0, f = texto.size();
    while (i < f && texto[i].unicode() <= 32)
        ++i;
    while (f > i && texto[f - 1].unicode() <= 32)
        --f;
    return texto.mid(i, f - i);
}

QString ZerosEsquerda(const QString& texto, int largura) {
    return CompletarEsquerda(SemBrancosNasPontas(texto), largura, u'0');
}

QString InteiroZeros(long long numero, int largura) { return ZerosEsquerda(QString::number(numero), largura); }

QString ApenasDigitos(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r.append(c);
    return r;
}

QString SemZerosEsquerda(const QString& texto) {
    qsizetype i = 0;
    // Stops before the last character, so "000" gives "0" and not an empty text.
    while (i + 1 < texto.size() && texto[i] == u'0')
        ++i;
    return texto.mid(i);
}

QString Espacos(int quantidade) { return quantidade > 0 ? QString(quantidade, u' ') : QString(); }

QString MaiusculasAZ(const QString& texto) {
    QString r = texto;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

QString RemoverDiacriticos(const QString& texto) {
    // The bytes of Windows-1252 from C0 on, folded as the layouts expect.
    static const char kDeC0[] =
        "AAAAAAACEEEEIIII"   // C0-CF
        "DNOOOOOx0UUUUYbB"   // D0-DF
        "aaaaaaaceeeeiiii"   // E0-EF
        "onooooo/0uuuuyby";  // F0-FF
    // One byte per character turns the folding into a table lookup by b - 0xC0. Characters below
    // C0 that are not printable ASCII become a space, apart from codes 8, 10 and 13.
    QByteArray bytes = core::paraWindows1252(texto);
    QString r;
    r.reserve(bytes.size());
    for (char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        char s = static_cast<char>(b);
        if (b >= 0xC0)
            s = kDeC0[b - 0xC0];
        const unsigned char f = static_cast<unsigned char>(s);
        if (!(f == 8 || f == 10 || f == 13 || (f >= 32 && f <= 126)))
            s = ' ';
        r.append(QLatin1Char(s));
    }
    return r;
}

double ArredondarABNT(double valor, int casas) {
    const double fator = std::pow(10.0, casas);
    const double escalado = valor * fator;
    const double inteiro = std::floor(escalado);
    const double resto = escalado - inteiro;
    constexpr double kTolerancia = 0.00001;
    double r;
    // An exact half goes to the even neighbour: with 2 places, 0.125 scales to 12.5 and gives
    // 0.12, while 0.135 scales to 13.5 and gives 0.14. The tolerance catches halves that binary
    // fractions miss slightly.
    if (std::fabs(resto - 0.5) < kTolerancia)
        r = std::fmod(inteiro, 2.0) == 0.0 ? inteiro : inteiro + 1;
    else
        r = resto > 0.5 ? inteiro + 1 : inteiro;
    return r / fator;
}

double TruncarCasas(double valor, int casas) {
    const double fator = std::pow(10.0, casas);
    const double inteiro = std::trunc(valor);
    // The fraction is rounded to 9 decimals first, so 2.3 * 100 is not taken as 229.999…
    const double fracao = std::round((valor - inteiro) * fator * 1e9) / 1e9;
    return inteiro + std::trunc(fracao) / fator;
}

// Resets the weights and formula a previous calculation may have changed, but leaves Documento
// alone. MultiplicadorAtual = 0 lies outside 2 to 9, so Calcular starts at MultiplicadorInicial.
void TDUVoCalcDigito::CalculoPadrao() {
    MultiplicadorInicial = 2;
    MultiplicadorFinal = 9;
    MultiplicadorAtual = 0;
    FormulaDigito = TDUVoFormulaDigito::frModulo11;
}

// Weights run from the last character to the first. Modulo 11 with weights 2 to 9 on "123": 3*2 +
// 2*3 + 1*4 = 16, remainder 5, digit 6.
void TDUVoCalcDigito::Calcular() {
    SomaDigitos = 0;
    DigitoFinal = 0;
    ModuloFinal = 0;
    const bool subindo = MultiplicadorFinal >= MultiplicadorInicial;
    const int menor = std::min(MultiplicadorInicial, MultiplicadorFinal);
    const int maior = std::max(MultiplicadorInicial, MultiplicadorFinal);
    int peso = (MultiplicadorAtual >= menor && MultiplicadorAtual <= maior) ? MultiplicadorAtual : MultiplicadorInicial;
    for (qsizetype i = Documento.size() - 1; i >= 0; --i) {
        const QChar c = Documento[i];
        // A character that is not a digit counts as 0 but still uses up a weight, so punctuation
        // shifts the weights of the digits before it.
        const int valor = (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
        int produto = valor * peso;
        if (FormulaDigito == TDUVoFormulaDigito::frModulo10 && produto > 9)
            produto = produto / 10 + produto % 10;
        SomaDigitos += produto;
        peso += subindo ? 1 : -1;
        if (subindo ? peso > MultiplicadorFinal : peso < MultiplicadorFinal)
            peso = MultiplicadorInicial;
    }
    if (FormulaDigito == TDUVoFormulaDigito::frModulo10) {
        ModuloFinal = SomaDigitos % 10;
        DigitoFinal = ModuloFinal == 0 ? 0 : 10 - ModuloFinal;
    } else {
        ModuloFinal = SomaDigitos % 11;
        // Remainders 0 and 1 would give 11 and 10, which do not fit one digit. ModuloFinal still
        // tells the two cases apart.
        DigitoFinal = (ModuloFinal == 0 || ModuloFinal == 1) ? 0 : 11 - ModuloFinal;
    }
}

}  // namespace boleto
