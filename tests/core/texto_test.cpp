/*
 * Pins down the helpers that fit text to a width, replace accents, raise letters to capitals,
 * convert between code pages and filter digits. The justification also replaces accents, and
 * tiraacento answers with characters whose Windows-1252 bytes are the printer's codes, so those
 * results are compared as bytes instead of readable text. The tests share no state and can run in
 * any order.
 */
#include "core/codigo_pagina.h"
#include "core/texto.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A character without a Windows-1252 byte comes out as "?", so a wrong conversion shows up in the
// comparison.
QByteArray bytes(const QString& t) { return core::paraWindows1252(t); }

// With "E" the filling goes before the text, with "D" after it, with "C" on both sides; another
// kind gives the text back neither filled nor cut, as the "X" and "e" rows show. esperado holds
// bytes after accent replacement: "AÇÃO" gives 41 80 41 4F, since Ç has a printer code and Ã falls
// back to A.
struct CasoJustifica {
    const char* texto;
    int largura;
    const char* caracter;
    const char* tipo;
    QByteArray esperado;
};

// A cut keeps the beginning of the text even when the filling goes on the left: "12345678" at 6
// with "E" gives "123456". Centring adds one filling on each side per round: "AB" at 41 is taken
// as 40 and needs 19 rounds.
TEST(TextoJustifica, TabelaDeCasos) {
    const CasoJustifica casos[] = {
        {"AB", 5, " ", "E", "   AB"},
        {"AB", 5, " ", "D", "AB   "},
        {"AB", 5, " ", "C", " AB "},   // odd width lowered to 4
        {"ABC", 6, " ", "C", "  ABC "},  // overshoot to 7, the last padding cut
        {"AB", 41, "-", "C", QByteArray(19, '-') + "AB" + QByteArray(19, '-')},
        {"AÇÃO", 4, " ", "D", QByteArray("\x41\x80\x41\x4F")},
        {"AÇÚCAR", 60, " ", "D", QByteArray("\x41\x80\x55\x43\x41\x52") + QByteArray(54, ' ')},
        {"7", 6, "0", "E", "000007"},
        {"12345678", 6, "0", "E", "123456"},
        {"ABCDEFG", 4, " ", "D", "ABCD"},
        {"ABCDEFG", 4, " ", "C", "ABCD"},
        {"ABCDEFG", 4, " ", "X", "ABCDEFG"},
        {"AB", 5, " ", "e", "AB"},  // the kind is compared exactly
        {"AB", 0, " ", "E", ""},
        {"AB", -3, " ", "D", ""},
        {"€ñ", 3, " ", "D", QByteArray("\x80\xA4 ")},  // a letter past Latin-1 kept, a Latin-1 one converted
    };
    for (const auto& c : casos)
        EXPECT_EQ(bytes(core::texto_justifica(QString::fromUtf8(c.texto), c.largura, QString::fromUtf8(c.caracter),
                                              QString::fromUtf8(c.tipo))),
                  c.esperado)
            << c.texto << " " << c.largura << " " << c.tipo;
}

// An empty filling could never reach the width, so it is refused, but just when filling is needed:
// "AB" at 5 throws, while "ABCDEF" at 5 needs a cut alone and succeeds.
TEST(TextoJustifica, RecusaPreencherComTextoVazio) {
    EXPECT_THROW(core::texto_justifica(QStringLiteral("AB"), 5, QString(), QStringLiteral("E")), std::invalid_argument);
    EXPECT_EQ(core::texto_justifica(QStringLiteral("ABCDEF"), 5, QString(), QStringLiteral("D")), QStringLiteral("ABCDE"));
}

TEST(Tiraacento, LetrasComCodigoDaImpressoraEViramSimples) {
    const struct {
        const char* letra;
        unsigned char byte;
    } tabela[] = {
        {"ª", 0xA6}, {"º", 0xA7}, {"Â", 0x8F}, {"Ç", 0x80}, {"É", 0x90}, {"Ñ", 0xA5}, {"Ü", 0x9A},
        {"à", 0x85}, {"á", 0xA0}, {"â", 0x83}, {"ã", 0x86}, {"ä", 0x84}, {"ç", 0x87}, {"é", 0x82},
        {"ê", 0x88}, {"ë", 0x89}, {"í", 0xA1}, {"ï", 0x8B}, {"ñ", 0xA4}, {"ò", 0x95}, {"ó", 0xA2},
        {"ô", 0x93}, {"ö", 0x94}, {"ú", 0xA3}, {"ü", 0x81},
    };
    for (const auto& t : tabela) {
        const QString letra = QString::fromUtf8(t.letra);
        // The replaced letter is an odd character when read as text: ç becomes the one at byte
        // 0x87, a double dagger. Writing it as Windows-1252 yields the printer's byte.
        EXPECT_EQ(bytes(core::tiraacento(letra)), QByteArray(1, static_cast<char>(t.byte))) << t.letra;
        EXPECT_EQ(core::paraPaginaImpressora(letra), QByteArray(1, static_cast<char>(t.byte))) << t.letra;
        EXPECT_EQ(core::dePaginaImpressora(QByteArray(1, static_cast<char>(t.byte))), letra) << t.letra;
    }
    // Accented letters without a code in the table lose the accent; characters that are neither,
    // such as ß or €, pass unchanged.
    EXPECT_EQ(core::tiraacento(QStringLiteral("ÀÁÃÄÈÊËÌÍÎÏÒÓÔÕÖÙÚÛèìîõùû")),
              QStringLiteral("AAAAEEEIIIIOOOOOUUUeiiouu"));
    EXPECT_EQ(core::tiraacento(QStringLiteral("ß€xÿ")), QStringLiteral("ß€xÿ"));
}

TEST(RemoveAcentos, SoOsVinteEOitoListados) {
    EXPECT_EQ(core::RemoveAcentos(QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ")),
              QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU"));
    const QString listados = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    // The rest of the upper Latin-1 range must come back untouched, so ñ and Ä keep their marks
    // here although tiraacento changes both.
    for (char16_t c = 0x00A0; c <= 0x00FF; ++c) {
        if (!listados.contains(QChar(c))) {
            EXPECT_EQ(core::RemoveAcentos(QString(QChar(c))), QString(QChar(c))) << int(c);
        }
    }
}

TEST(Maiusculas, LetraALetraComAcentos) {
    const struct {
        const char* de;
        const char* para;
    } casos[] = {
        {"josé conceição", "JOSÉ CONCEIÇÃO"},
        {"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿ", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞŸ"},
        {"straße", "STRAßE"},  // no single-byte capital: the column keeps one character
        {"µg", "µG"},
        {"rua 7, nº 12-a/b", "RUA 7, Nº 12-A/B"},
        {"JÁ MAIÚSCULO 0123", "JÁ MAIÚSCULO 0123"},
        {"", ""},
    };
    for (const auto& c : casos) {
        const QString de = QString::fromUtf8(c.de);
        const QString r = core::maiusculas(de);
        EXPECT_EQ(r, QString::fromUtf8(c.para)) << c.de;
        // Full Unicode capitals would turn "straße" (6) into "STRASSE" (7) and shift whatever
        // follows in a fixed-width column.
        EXPECT_EQ(r.size(), de.size()) << c.de;
    }
}

// Windows-1252 leaves a few byte values unassigned; they too must decode to something that encodes
// back to the same byte, because printer codes such as 0x90 for É travel through this conversion.
TEST(CodigoPagina, Windows1252IdaEVoltaDeTodosOsBytes) {
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(static_cast<char>(b));
    const QString texto = core::deWindows1252(todos);
    EXPECT_EQ(texto.size(), 256);
    EXPECT_EQ(core::paraWindows1252(texto), todos);
    EXPECT_EQ(texto.at(0x80), QChar(0x20AC));
    EXPECT_EQ(texto.at(0x9F), QChar(0x0178));
    EXPECT_EQ(texto.at(0xE7), QChar(u'ç'));
}

TEST(CodigoPagina, CaractereSemByteViraInterrogacao) {
    EXPECT_EQ(core::paraWindows1252(QStringLiteral("a中b")), QByteArray("a?b"));
    // The emoji takes two UTF-16 units, so a conversion going unit by unit would write two marks.
    EXPECT_EQ(core::paraWindows1252(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));  // one per character
    EXPECT_EQ(core::paraWindows1252(QString(QChar(0x0080))), QByteArray("?"));  // a C1 control with no byte
    EXPECT_EQ(core::paraPaginaImpressora(QStringLiteral("€ß中")), QByteArray("???"));
    EXPECT_EQ(core::paraPaginaImpressora(QStringLiteral("ÃO É")), QByteArray("AO \x90"));
    EXPECT_EQ(core::dePaginaImpressora(QByteArray("\xB6")), QStringLiteral("?"));
}

// The two routes to the printer agree for this text, not for any text: ß stays ß in tiraacento and
// is written as 0xDF, while paraPaginaImpressora gives "?".
TEST(CodigoPagina, TiraacentoGravadoEmWindows1252SaoOsBytesDaImpressora) {
    const QString texto = QStringLiteral("Ação É Ü ñ º Õ ì 123 abc");
    EXPECT_EQ(core::paraWindows1252(core::tiraacento(texto)), core::paraPaginaImpressora(texto));
}

TEST(TextosSimples, DigitosMarcasEEspacos) {
    EXPECT_EQ(core::somenteNumero(QStringLiteral("a1.2-3/4 b5")), QStringLiteral("12345"));
    EXPECT_EQ(core::somenteNumero(QStringLiteral("١٢")), QString());  // only "0" to "9"
    EXPECT_EQ(core::tira_ponto(QStringLiteral("1.234,56")), QStringLiteral("123456"));
    EXPECT_EQ(core::tira_aspa(QStringLiteral("D'Ávila's")), QStringLiteral("DÁvilas"));
    EXPECT_EQ(core::Space(3), QStringLiteral("   "));
    EXPECT_EQ(core::tbReplChar(QLatin1Char('*'), 4), QStringLiteral("****"));
    EXPECT_EQ(core::tbReplChar(QLatin1Char('*'), 0), QString());
    EXPECT_EQ(core::tbReplChar(QLatin1Char('*'), -2), QString());
}

// Non-digits are dropped first, then at most eight digits are kept with the hyphen after the
// fifth. A short input still gets its hyphen ("123-"), but one without digits gives an empty text.
TEST(TextosSimples, FormataCEP) {
    EXPECT_EQ(core::FormataCEP(QStringLiteral("12.345-678")), QStringLiteral("12345-678"));
    EXPECT_EQ(core::FormataCEP(QStringLiteral("01310100")), QStringLiteral("01310-100"));
    EXPECT_EQ(core::FormataCEP(QStringLiteral("123")), QStringLiteral("123-"));
    EXPECT_EQ(core::FormataCEP(QStringLiteral("1234567890")), QStringLiteral("12345-678"));
    EXPECT_EQ(core::FormataCEP(QStringLiteral("abc")), QString());
}

}  // namespace
