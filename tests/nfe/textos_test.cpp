/*
 * Pins down the text functions that prepare values for the fiscal XML and read them back. Tables
 * of input and expected output cover escaping, accent removal, line breaks and entity decoding.
 * Random strings then check two rules for whatever mix of characters comes in, and a round trip
 * ties the encoder to the decoder. The last tests cover number padding, digit checks, tag matching
 * and 1-based searching. The tests share no state, so they can run in any order.
 */
#include "nfe/textos.h"
#include "apoio.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Literals are read as UTF-8 bytes, so a table may spell a character by its bytes: \xCC\x81
// becomes the single combining acute accent.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// With accents removed, each Latin-1 letter maps to one ASCII character, so Ø gives the digit 0
// and Þ gives b. With espacos false, runs of spaces stay as typed. The emoji takes two UTF-16
// units but must give a single question mark.
TEST(TratarTextoXML, TabelaDeCasos) {
    const struct {
        bool espacos;
        const char* texto;
        bool acentos;
        const char* esperado;
    } casos[] = {
        {true, "Ação & Cia", true, "Acao &amp; Cia"},
        {true, "Ação & Cia", false, "Ação &amp; Cia"},
        {true, "a\"b'c<d>", true, "a&quot;b&#39;c&lt;d&gt;"},
        {true, "x\r\ny", true, "x;y"},
        {true, "x\ry\nz", false, "x;y;z"},
        {true, "  a    b  ", true, "a b"},
        {false, "a    b", true, "a    b"},
        {true, "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß", true, "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbB"},
        {true, "àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ", true, "aaaaaaaceeeeiiiionooooo/0uuuuyby"},
        {true, "a\tb", true, "a b"},
        {false, "a\x01\x08" "b\tc", false, "a  b c"},  // controls and the tab: the schema's texts have none
        {true, "a\x08" "b", true, "a b"},
        {true, "Nº 5 €", true, "Nº 5"},  // º and ° are no accents and the schema takes them
        {true, "10° C", true, "10° C"},
        {true, "\r\n \r\n", true, ""},
        {true, "日本 😀 x", true, "?? ? x"},
        {true, "日本 😀 x", false, "?? ? x"},
        // Also with accents kept, nothing outside Latin-1 reaches the XML.
        {true, "Œuvre “aspas” fim… 5€", false, "uvre aspas fim 5"},
        {true, "Conceição nº 5", false, "Conceição nº 5"},
        // Combining accents (decomposed text, as some keyboards and pastes give it) are composed first.
        {true, "Jose\xCC\x81 Conceic\xCC\xA7" "a\xCC\x83o", false, "José Conceição"},
        {true, "Jose\xCC\x81 Conceic\xCC\xA7" "a\xCC\x83o", true, "Jose Conceicao"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TratarTextoXML(c.espacos, u(c.texto), c.acentos), u(c.esperado)) << c.texto;
}

// The fourth argument turns break replacement on and the fifth gives the replacement. CR LF counts
// as one break and so does a lone CR, hence two breaks in the second case. With the flag off, both
// characters stay.
TEST(TratarTextoXML, QuebraDeLinhaEscolhida) {
    EXPECT_EQ(TratarTextoXML(true, u("a\r\nb"), true, true, u("|")), u("a|b"));
    EXPECT_EQ(TratarTextoXML(true, u("a\r\nb\rc"), true, true, u("\n")), u("a\nb\nc"));
    EXPECT_EQ(TratarTextoXML(true, u("a\r\nb"), true, false), u("a\r\nb"));
}

TEST(TratarTextoXML, NuncaDeixaMarcacaoSemEscapeNemQuebra) {
    // Picks are made by UTF-16 unit, so the emoji can be split in half and the lone surrogate
    // 0xD800 can land anywhere. Malformed text is thus part of the input.
    const QString pool = u("&<>\"' aZ09çÇ€Œ\t\r\n\x01日") + QString::fromUcs4(U"\U0001F600") + QChar(0xD800);
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 2000; ++i) {
        QString s;
        // The upper bound is exclusive: lengths run from 0 to 29, empty string included.
        const int n = rng->bounded(0, 30);
        for (int k = 0; k < n; ++k)
            s += pool[rng->bounded(pool.size())];
        for (bool acentos : {true, false}) {
            const QString r = TratarTextoXML(true, s, acentos);
            // The global generator gives other strings on the next run, so the message must carry
            // the failing input.
            ASSERT_TRUE(teste::escapadoCorretamente(r)) << s.toStdString() << " -> " << r.toStdString();
            ASSERT_EQ(r, Aparar(r));
        }
    }
}

// Hex digits are read in pairs as bytes, not as one code point: 4142 gives AB, and 414 gives A
// with the odd digit dropped. Byte 80 gives the euro sign, as in Windows-1252. Decoding happens
// once, so &amp;lt; stops at &lt;, and trimming comes after it, which removes the space from
// &#x20;.
TEST(DecodificarTextoXML, TabelaDeCasos) {
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"&#xC7;", "Ç"},
        {"&#x80;", "€"},
        {"a &lt;b&gt; &quot;c&quot; &#39;d&#39; &amp; e", "a <b> \"c\" 'd' & e"},
        {"&amp;lt;", "&lt;"},
        {"&amp;#xC7;", "&#xC7;"},
        {"&#x414;", "A"},
        {"&#x4142;", "AB"},
        {"&#xZZ;x", "ZZx"},
        {"&#x41", "&#x41"},
        {"  &#x20;a  ", "a"},
        {"&copy; &", "&copy; &"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DecodificarTextoXML(u(c.texto)), u(c.esperado)) << c.texto;
}

TEST(DecodificarTextoXML, DesfazOEscapeDoCampo) {
    // The text ends in a literal &amp;, which is escaped to &amp;amp; and must come back with one
    // level removed, not two.
    const QString original = u("Peças & \"Cia\" <Ltda> 'ME' &amp;");
    EXPECT_EQ(DecodificarTextoXML(TratarTextoXML(false, original, false)), original);
}

TEST(TextosFiscais, NumerosComZerosENumeroDoEndereco) {
    EXPECT_EQ(NumeroComZeros(7, 3), u("007"));
    // A number wider than the field keeps its last digits: 12345 in three places gives 345.
    EXPECT_EQ(NumeroComZeros(12345, 3), u("345"));
    EXPECT_EQ(NumeroComZeros(0, 0), u(""));
    EXPECT_EQ(AjustarNro(true, u(" 5 ")), u("005"));
    EXPECT_EQ(AjustarNro(true, u("42")), u("042"));
    EXPECT_EQ(AjustarNro(true, u("123")), u("123"));
    EXPECT_EQ(AjustarNro(true, u("S/N")), u("S/N"));
    EXPECT_EQ(AjustarNro(false, u(" 5 ")), u("5"));
    // Milliseconds are cut, not rounded: 999 ms does not push the second to 10.
    EXPECT_EQ(DataHoraISO(DataHora(2019, 1, 5, 7, 8, 9, 999)), u("2019-01-05T07:08:09"));
    EXPECT_EQ(EscolherValor(true, 1, 2), 1);
    EXPECT_EQ(EscolherValor(false, u("a"), u("b")), u("b"));
}

TEST(TextosFiscais, TestesDeTexto) {
    EXPECT_TRUE(TextoNumerico(u("0123")));
    EXPECT_FALSE(TextoNumerico(u("")));
    EXPECT_FALSE(TextoNumerico(u("12 ")));
    EXPECT_FALSE(TextoNumerico(u("١٢")));  // other scripts' digits are not 0-9

    // Items sit between bars and must match from the first character of the tag, so xNFe fails
    // although it contains an item. The empty item in "||" must not match, though every text
    // starts with an empty one.
    const QString lista = u("|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|");
    EXPECT_TRUE(TagIniciaComItem(u("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\""), lista));
    EXPECT_TRUE(TagIniciaComItem(u("obsCont xCampo=\"a\""), lista));
    EXPECT_FALSE(TagIniciaComItem(u("/NFe"), lista));
    EXPECT_FALSE(TagIniciaComItem(u("xNFe xmlns"), lista));
    EXPECT_FALSE(TagIniciaComItem(u("ide"), u("||")));

    // Positions count from 1 and 0 means not found. Starting at 3 skips the b at 2 and finds the
    // one at 5; a start of 0 finds nothing.
    EXPECT_EQ(PosDesde(u("b"), u("abcabc"), 1), 2);
    EXPECT_EQ(PosDesde(u("b"), u("abcabc"), 3), 5);
    EXPECT_EQ(PosDesde(u("b"), u("abcabc"), 6), 0);
    EXPECT_EQ(PosDesde(u("b"), u("abc"), 0), 0);
}
