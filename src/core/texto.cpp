/*
 * Converts and lays out text for printers, fixed-width files and searches. The fixed-width path
 * runs from texto_justifica to anexarJustificado, which pads, cuts and converts in one pass;
 * centring and longer fill texts go through tiraacento and a loop instead. Printer conversion
 * swaps characters one for one, so widths can be counted before or after it. The remaining
 * functions are independent filters that return a new text.
 */
#include "core/texto.h"

#include "core/codigo_pagina.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace core {

namespace {

// tiraacento's change of one character
QChar semAcentoImpressora(QChar c) {
    const int b = byteImpressora(c.unicode());
    // The printer's byte is kept as the Windows-1252 character of that code, so that writing the
    // text as Windows-1252 puts out that very byte.
    if (b >= 0)
        return deWindows1252(QByteArray(1, static_cast<char>(b))).at(0);
    if (const char16_t s = letraSimples(c.unicode()))
        return QChar(s);
    return c;
}

// The same, by table for the Latin-1 letters, which hold nearly every accent a text carries: a field fitted
// row after row does not go through the two lists for each letter.
QChar letraImpressora(QChar c) {
    if (c.unicode() < 0x80)
        return c;
    // Filled once, on the first character that needs it; the language makes this initialisation
    // safe between threads.
    static const std::array<char16_t, 256> latin1 = [] {
        std::array<char16_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = semAcentoImpressora(QChar(i)).unicode();
        return t;
    }();
    return c.unicode() < 0x100 ? QChar(latin1[c.unicode()]) : semAcentoImpressora(c);
}

}  // namespace

QString tiraacento(const QString& Str) {
    // plain ASCII has nothing to replace: the text is shared, not copied
    if (std::all_of(Str.cbegin(), Str.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return Str;
    QString r = Str;
    for (QChar& c : r)
        c = letraImpressora(c);
    return r;
}

// Width 5 with fill "0" turns "12" into "00012" (esquerda) or "12000"; "123456" is cut to "12345"
// either way. A negative width appends nothing. texto must not be a view into destino, since the
// resize may move its buffer.
void anexarJustificado(QString& destino, QStringView texto, int largura, QChar caracter, bool esquerda) {
    const qsizetype n = std::max(largura, 0);
    const qsizetype usados = std::min(texto.size(), n);
    const qsizetype inicio = destino.size();
    destino.resize(inicio + n);
    QChar* d = destino.data() + inicio;
    if (esquerda)
        d = std::fill_n(d, n - usados, caracter);
    for (qsizetype i = 0; i < usados; ++i)
        *d++ = letraImpressora(texto[i]);
    if (!esquerda)
        std::fill_n(d, n - usados, caracter);
}

QString texto_justifica(const QString& Texto, int qtde_caracteres, const QString& caracter, const QString& tipo) {
    const bool esquerda = tipo == QLatin1String("E");
    const bool direita = tipo == QLatin1String("D");
    const bool centro = tipo == QLatin1String("C");
    if (caracter.size() == 1 && (esquerda || direita)) {
        // one fill character: the same text as the loop below, in one step
        QString r;
        anexarJustificado(r, Texto, qtde_caracteres, caracter.front(), esquerda);
        return r;
    }
    QString t = tiraacento(Texto);
    if (!esquerda && !direita && !centro)
        return t;
    int n = qtde_caracteres;
    // Centring adds one fill on each side per round. For "abc" in width 7, n becomes 6, the text
    // grows to 5 and then 7 characters, and the final cut leaves two spaces, "abc" and one space.
    if (centro && n % 2 != 0)
        --n;
    if (caracter.isEmpty() && t.size() < n)
        throw std::invalid_argument("texto_justifica: empty padding character");
    while (t.size() < n) {
        if (esquerda)
            t.prepend(caracter);
        else if (direita)
            t.append(caracter);
        else
            t = caracter + t + caracter;  // an odd text overshoots: the cut below takes the extra from the right
    }
    return t.left(std::max(n, 0));
}

QString RemoveAcentos(const QString& Str) {
    static const QString com = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    static const QString sem = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");
    QString r = Str;
    for (QChar& c : r) {
        // com and sem are matched by position, so a letter added to one needs its partner at the
        // same index in the other.
        const qsizetype i = com.indexOf(c);
        if (i >= 0)
            c = sem.at(i);
    }
    return r;
}

QString maiusculas(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        // A surrogate pair is one letter in two units: it is converted whole and the second unit
        // skipped.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            r.append(QChar::fromUcs4(QChar::toUpper(QChar::surrogateToUcs4(c, texto.at(i + 1)))));
            ++i;
            continue;
        }
        // ß and µ have no single-byte capital; ÿ's capital Ÿ is in Windows-1252.
        if (c == u'\u00DF' || c == u'\u00B5') {
            r.append(c);
            continue;
        }
        const char32_t u = QChar::toUpper(c.unicode());
        r.append(u <= 0xFFFF ? QChar(static_cast<char16_t>(u)) : c);
    }
    return r;
}

QString semAcentos(const QString& texto) {
    // Form D splits "ã" into "a" and a combining tilde, and the loop drops the mark. Letters
    // without such a decomposition, like "ø", stay.
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(decomposto.size());
    for (QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing)
            r.append(c);
    return r;
}

QString Space(int Len) { return tbReplChar(QLatin1Char(' '), Len); }

QString tbReplChar(QChar Ch, int Len) { return Len > 0 ? QString(Len, Ch) : QString(); }

QString somenteNumero(const QString& sNum) {
    QString r;
    for (QChar c : sNum)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r.append(c);
    return r;
}

QString tira_ponto(const QString& Texto) {
    QString r = Texto;
    r.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    return r;
}

QString tira_aspa(const QString& Texto) {
    QString r = Texto;
    return r.remove(QLatin1Char('\''));
}

// "01310100" gives "01310-100"; digits past the eighth are dropped, and "123" gives "123-".
QString FormataCEP(const QString& CEP) {
    const QString d = somenteNumero(CEP);
    if (d.isEmpty())
        return {};
    return d.left(5) + QLatin1Char('-') + d.mid(5, 3);
}

}  // namespace core
