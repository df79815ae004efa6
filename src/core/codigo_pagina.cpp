#include "core/codigo_pagina.h"

#include <QList>
#include <algorithm>
#include <array>

namespace core {

namespace {

// Windows-1252 bytes 80..9F; the undefined ones map to themselves.
constexpr std::array<char16_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

struct LetraByte {
    char16_t letra;
    unsigned char byte;
};

// The printers' codes of the accented letters (PC code page; Â and ã differ
// from code page 850 and are kept as the printers expect them).
constexpr LetraByte kImpressora[] = {
    {u'ª', 0xA6}, {u'º', 0xA7}, {u'Â', 0x8F}, {u'Ç', 0x80}, {u'É', 0x90}, {u'Ñ', 0xA5}, {u'Ü', 0x9A},
    {u'à', 0x85}, {u'á', 0xA0}, {u'â', 0x83}, {u'ã', 0x86}, {u'ä', 0x84}, {u'ç', 0x87}, {u'é', 0x82},
    {u'ê', 0x88}, {u'ë', 0x89}, {u'í', 0xA1}, {u'ï', 0x8B}, {u'ñ', 0xA4}, {u'ò', 0x95}, {u'ó', 0xA2},
    {u'ô', 0x93}, {u'ö', 0x94}, {u'ú', 0xA3}, {u'ü', 0x81},
};

struct LetraSimples {
    char16_t letra;
    char16_t simples;
};

constexpr LetraSimples kSimples[] = {
    {u'À', u'A'}, {u'Á', u'A'}, {u'Ã', u'A'}, {u'Ä', u'A'}, {u'È', u'E'}, {u'Ê', u'E'}, {u'Ë', u'E'},
    {u'Ì', u'I'}, {u'Í', u'I'}, {u'Î', u'I'}, {u'Ï', u'I'}, {u'Ò', u'O'}, {u'Ó', u'O'}, {u'Ô', u'O'},
    {u'Õ', u'O'}, {u'Ö', u'O'}, {u'Ù', u'U'}, {u'Ú', u'U'}, {u'Û', u'U'}, {u'è', u'e'}, {u'ì', u'i'},
    {u'î', u'i'}, {u'õ', u'o'}, {u'ù', u'u'}, {u'û', u'u'},
};

int byteWindows1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kFaixa80[i] == c)
            return 0x80 + i;
    return -1;
}

// Walks the text by code point, so a character outside the BMP becomes one "?"; ASCII, nearly all of what
// the program writes, takes no lookup.
template <typename F>
qsizetype anexarCodificado(QByteArray& r, QStringView texto, F byteDe) {
    const qsizetype antes = r.size();
    const qsizetype n = texto.size();
    const QChar* p = texto.data();
    // grows by doubling: an exact reserve on every call would copy a file built record by record over and over
    if (r.capacity() < antes + n)
        r.reserve(std::max(antes + n, 2 * r.capacity()));
    // never more bytes than characters: written in place, then cut to what was written
    r.resize(antes + n);
    char* d = r.data() + antes;
    char* const inicio = d;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u < 0x80) {
            *d++ = static_cast<char>(u);
            continue;
        }
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n && p[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(u, p[++i].unicode());
        const int b = byteDe(c);
        *d++ = b < 0 ? '?' : static_cast<char>(b);
    }
    const qsizetype escritos = d - inicio;
    r.truncate(antes + escritos);
    return escritos;
}

}  // namespace

int byteImpressora(char16_t letra) {
    for (const auto& p : kImpressora)
        if (p.letra == letra)
            return p.byte;
    return -1;
}

char16_t letraSimples(char16_t letra) {
    for (const auto& p : kSimples)
        if (p.letra == letra)
            return p.simples;
    return 0;
}

qsizetype anexarWindows1252(QByteArray& destino, QStringView texto) {
    return anexarCodificado(destino, texto, byteWindows1252);
}

QByteArray paraWindows1252(QStringView texto) {
    QByteArray r;
    anexarWindows1252(r, texto);
    return r;
}

QString deWindows1252(const QByteArray& bytes) {
    QString r(bytes.size(), Qt::Uninitialized);
    QChar* d = r.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *d++ = QChar(b >= 0x80 && b < 0xA0 ? kFaixa80[b - 0x80] : char16_t(b));
    }
    return r;
}

QByteArray paraPaginaImpressora(QStringView texto) {
    QByteArray r;
    anexarCodificado(r, texto, [](char32_t c) -> int {
        if (c < 0x80)
            return static_cast<int>(c);
        if (c > 0xFFFF)
            return -1;
        const int b = byteImpressora(static_cast<char16_t>(c));
        if (b >= 0)
            return b;
        const char16_t s = letraSimples(static_cast<char16_t>(c));
        return s ? static_cast<int>(s) : -1;
    });
    return r;
}

QString dePaginaImpressora(const QByteArray& bytes) {
    QString r;
    r.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        QChar c = QLatin1Char('?');
        if (b < 0x80)
            c = QChar(b);
        else
            for (const auto& p : kImpressora)
                if (p.byte == b)
                    c = QChar(p.letra);
        r.append(c);
    }
    return r;
}

}  // namespace core
