/*
 * Exercises the tag reader TLeitor and the signature block TSignature on small hand-written texts.
 * The reader works in two steps: rExtrai cuts a group out of Arquivo, or out of the level above,
 * into Grupo, and rCampo and rAtributo then search Grupo and convert what they find. Tests of a
 * single conversion skip the first step and set Grupo directly. The signature tests compare the
 * written XML, the result of GerarXML and its list of alerts.
 */
#include "nfe/assinatura.h"
#include "nfe/erro.h"
#include "nfe/leitor.h"
#include "nfe/valores.h"
#include "core/erro.h"
#include "apoio.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Puts the content raw between the tags, so a caller that wants a markup character as text has to
// pass it already escaped.
QVariant campo(TpcnTipoCampo tipo, const char* conteudo) {
    TLeitor l;
    l.Grupo = u("<g><c>") + u(conteudo) + u("</c></g>");
    return l.rCampo(tipo, u("c"));
}

// QXmlStreamReader also reports atEnd after an error, so the loop ends on broken XML and hasError
// tells the two endings apart.
bool xmlBemFormado(const QString& xml) {
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    return !r.hasError();
}

}  // namespace

TEST(Leitor, DatasEHorasNasDuasFormas) {
    const DataHora esperado(2019, 11, 5, 10, 20, 30);
    // The offset is not applied: 10:20:30-03:00 is kept as the local time 10:20:30.
    EXPECT_EQ(campo(tcDatHor, "2019-11-05T10:20:30-03:00").value<DataHora>(), esperado);
    EXPECT_EQ(campo(tcDatHor, "05/11/2019 10:20:30").value<DataHora>(), esperado);
    EXPECT_EQ(campo(tcDat, "2019-11-05").value<DataHora>(), DataHora(2019, 11, 5));
    EXPECT_EQ(campo(tcDatVcto, "05/11/2019").value<DataHora>(), DataHora(2019, 11, 5));
    EXPECT_EQ(campo(tcDatHorCFe, "20191105102030").value<DataHora>(), esperado);
    EXPECT_EQ(campo(tcHor, "10:20:30").value<DataHora>().hora(), QTime(10, 20, 30));
    EXPECT_EQ(campo(tcDatHor, "").value<DataHora>(), DataHora());
    // The day-first form is taken by tcDatHor and tcDatVcto but not by tcDat. An impossible date
    // such as 30 February also throws, where an empty field just gives a blank DataHora.
    EXPECT_THROW(campo(tcDat, "05/11/2019"), core::ErroConversao);
    EXPECT_THROW(campo(tcDat, "2019-02-30"), core::ErroConversao);
}

TEST(Leitor, NumerosInteirosGuardamOSinalEParamNoPontoDecimal) {
    const struct {
        const char* texto;
        // Text that is no number gives 0, and so does 99999999999, which exceeds a 32-bit int; it
        // is neither wrapped nor clamped.
        int esperado;
    } casos[] = {{"-5", -5}, {"1.5", 1}, {"abc", 0}, {"", 0}, {"0042", 42}, {"99999999999", 0}};
    for (const auto& c : casos)
        EXPECT_EQ(campo(tcInt, c.texto).toInt(), c.esperado) << c.texto;
}

TEST(Leitor, DecimaisAceitamPontoOuVirgula) {
    EXPECT_DOUBLE_EQ(campo(tcDe2, "1.50").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(campo(tcDe2, "1,50").toDouble(), 1.5);
    // With a thousands point and a decimal comma together the text is not a readable number, and
    // the result is 0 rather than 1.234 or 1234.56.
    EXPECT_DOUBLE_EQ(campo(tcDe2, "1.234,56").toDouble(), 0);
    EXPECT_DOUBLE_EQ(campo(tcDe4, "").toDouble(), 0);
}

// Entities are restored once, so an escaped entity in a supplier's text stays text.
TEST(Leitor, TextoRestauraEntidadesUmaVezEspecialNao) {
    EXPECT_EQ(campo(tcStr, " A &amp; B &lt;x&gt; ").toString(), u("A & B <x>"));
    // A second pass would turn this into "<". With tcEsp not even the first pass is made.
    EXPECT_EQ(campo(tcStr, "&amp;lt;").toString(), u("&lt;"));
    EXPECT_EQ(campo(tcEsp, "&amp;lt;").toString(), u("&amp;lt;"));
}

TEST(Leitor, TiposIlegiveisLevantamErroComOConteudo) {
    try {
        campo(tcBoolStr, "x");
        FAIL();
    } catch (const Erro& e) {
        // The message shows the tag in capitals although it was asked for as "c", and ends with
        // the content that could not be read.
        EXPECT_EQ(e.mensagem(), u("Tag <C> com conteúdo inválido. x"));
    }
    EXPECT_THROW(campo(tcNumStr, ""), Erro);
}

TEST(Leitor, CampoPorNomeSemDiferencaDeCaixaEParada) {
    TLeitor l;
    l.Arquivo = u("<NFe><emit><xNome>Loja</xNome></emit><dest><xNome>Cliente</xNome><vBC/><x a=\"1\">v</x></dest></NFe>");
    ASSERT_FALSE(l.rExtrai(1, u("NFe")).isEmpty());
    EXPECT_EQ(l.rCampo(tcStr, u("XNOME")).toString(), u("Loja"));
    // The third argument limits the search: with "emit" there, the name inside emit is no longer
    // found.
    EXPECT_EQ(l.rCampo(tcStr, u("xNome"), u("emit")).toString(), u(""));
    EXPECT_EQ(l.rCampo(tcDe2, u("vBC")).toDouble(), 0);
    // A start tag that carries an attribute is not matched by rCampo, so x reads as empty although
    // it contains "v".
    EXPECT_EQ(l.rCampo(tcStr, u("x")).toString(), u(""));
    // Group names are case-sensitive, unlike field names. The failed extraction also empties
    // Grupo, so a later rCampo cannot pick up the previous group.
    EXPECT_TRUE(l.rExtrai(1, u("nfe")).isEmpty());
    EXPECT_TRUE(l.Grupo.isEmpty());
}

TEST(Leitor, GruposPorNivelEItem) {
    TLeitor l;
    l.Arquivo = u("<cobr><fat><nFat>1</nFat></fat><dup><nDup>A</nDup></dup><dup><nDup>B</nDup></dup></cobr>");
    ASSERT_EQ(l.rExtrai(1, u("cobr")), l.Arquivo);
    // Items count from 1, and level 2 is searched inside the text that level 1 extracted.
    EXPECT_EQ(l.rExtrai(2, u("dup"), {}, 2), u("<dup><nDup>B</nDup></dup>"));
    EXPECT_EQ(l.rCampo(tcStr, u("nDup")).toString(), u("B"));
    EXPECT_TRUE(l.rExtrai(2, u("dup"), {}, 3).isEmpty());
    // The failed search keeps the level's previous text.
    EXPECT_EQ(l.Nivel(2), u("<dup><nDup>B</nDup></dup>"));
    l.Arquivo.replace(u("</cobr>"), u("<dup><nDup>C</nDup></dup></cobr>"));
    // Level 1 is extracted again after Arquivo changes, so that the third dup is part of the text
    // level 2 searches.
    l.rExtrai(1, u("cobr"));
    EXPECT_EQ(l.rExtrai(2, u("dup"), {}, 3), u("<dup><nDup>C</nDup></dup>"));
    int n = 0;
    // The usual way to walk a repeated group: ask for the next item until the result is empty.
    while (!l.rExtrai(2, u("dup"), {}, n + 1).isEmpty())
        ++n;
    EXPECT_EQ(n, 3);
}

TEST(Leitor, AtributosDoGrupoCerto) {
    TLeitor l;
    l.Grupo = u("<nfeProc versao='4.00'><NFe><infNFe versao='3.10' Id=\"NFe1&amp;2\"><x Id=\"\"/></infNFe></NFe></nfeProc>");
    EXPECT_EQ(l.rAtributo(u("versao"), u("infNFe")), u("3.10"));
    // Without an element name the first match in the group wins, here the one on nfeProc. Single
    // and double quotes both delimit a value.
    EXPECT_EQ(l.rAtributo(u("versao")), u("4.00"));
    EXPECT_EQ(l.rAtributo(u("Id=")), u("NFe1&2"));
    l.Grupo = u("<x Id=\"\"/>");
    EXPECT_EQ(l.rAtributo(u("Id")), u(""));
    EXPECT_EQ(l.rAtributo(u("")), u(""));
    // Positions count from 1 and matches may overlap: "aa" occurs in "aaa" at 1 and 2, and the
    // last is returned. 0 means not found.
    EXPECT_EQ(TLeitor::PosLast(u("aa"), u("aaa")), 2);
    EXPECT_EQ(TLeitor::PosLast(u("b"), u("aaa")), 0);
}

TEST(Leitor, CampoCNPJouCPF) {
    TLeitor l;
    // A CNPJ holding just a blank counts as absent, so the CPF is used.
    l.Grupo = u("<emit><CNPJ> </CNPJ><CPF>12345678909</CPF></emit>");
    EXPECT_EQ(l.rCampoCNPJCPF(), u("12345678909"));
}

TEST(Assinatura, BlocoLimpoCompletoEValido) {
    TSignature s;
    ASSERT_TRUE(s.GerarXML());
    const QString& x = s.Gerador.ArquivoFormatoXML;
    // The whole text is compared, which fixes the order of the elements, the space before "/>" and
    // the open and close pair kept for the empty values.
    EXPECT_EQ(x, u("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                   "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                   "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
                   "<Reference URI=\"\"><Transforms>"
                   "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
                   "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
                   "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
                   "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
                   "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>"));
}

TEST(Assinatura, CertificadoLongoEscritoInteiroComAlerta) {
    TSignature s;
    s.URI = u("#NFe35190311222333000181550010000001231876543212");
    s.DigestValue = u("abc+/=");
    s.X509Certificate = QString(1500, u'A');
    // The overlong certificate makes the result false and adds the single alert, yet it is not
    // cut. The digest "abc+/=" passes without an alert of its own.
    EXPECT_FALSE(s.GerarXML());
    EXPECT_TRUE(s.Gerador.ArquivoFormatoXML.contains(QString(1500, u'A')));
    EXPECT_TRUE(s.Gerador.ArquivoFormatoXML.contains(u("URI=\"#NFe3519")));
    EXPECT_EQ(s.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(xmlBemFormado(s.Gerador.ArquivoFormatoXML));
}

// Values read back from outside files are Base64 or nothing: markup never reaches the note.
TEST(Assinatura, ValorQueNaoEBase64EDescartado) {
    TSignature s;
    // The quote would close the URI attribute early if it were written as it stands, which the
    // check for well-formed XML would catch.
    s.URI = u("#a\"b");
    s.SignatureValue = u("</SignatureValue><x>");
    EXPECT_FALSE(s.GerarXML());
    EXPECT_TRUE(xmlBemFormado(s.Gerador.ArquivoFormatoXML));
    EXPECT_TRUE(s.Gerador.ArquivoFormatoXML.contains(u("<SignatureValue></SignatureValue>")));
}

TEST(Assinatura, AssignCopiaOsTextosSemTocarNaSaida) {
    TSignature a, b;
    a.URI = u("#x");
    a.DigestValue = u("d");
    a.SignatureValue = u("s");
    a.X509Certificate = u("c");
    b.Gerador.ArquivoFormatoXML = u("antes");
    b.Assign(a);
    // Joined in a fixed order, the four texts reveal a swapped field as well as a missing one.
    EXPECT_EQ(b.URI + b.DigestValue + b.SignatureValue + b.X509Certificate, u("#xdsc"));
    EXPECT_EQ(b.Gerador.ArquivoFormatoXML, u("antes"));
    a.Clear();
    EXPECT_TRUE(a.URI.isEmpty() && a.DigestValue.isEmpty() && a.SignatureValue.isEmpty() && a.X509Certificate.isEmpty());
}
