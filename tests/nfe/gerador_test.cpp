/*
 * Checks the generator that writes XML one group and one field at a time, while collecting alerts
 * and passing the same content to an optional TXT recorder. Most tests write into a fresh
 * generator and compare the accumulated XML with the list of alerts. The output, the alerts and
 * the path of open groups build up across calls, so tests with several cases clear the first two
 * between them. An invalid value is generally still written and reported beside it, which is why
 * the two are compared together.
 */
#include "nfe/gerador.h"
#include "nfe/valores.h"
#include "apoio.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Repeats the default alert template, including the final full stop, so messages are passed
// without one. All values go into a single arg call, which keeps a percent sign in one value from
// being replaced by the next.
QString alerta(const char* tagNivel, const char* id, const char* tag, const char* descricao, const char* msg) {
    return u("TAG:%1 ID:%2/%3(%4) - %5.").arg(u(tagNivel), u(id), u(tag), u(descricao), u(msg));
}

// The first members follow the parameter order of wCampo; the last two are what must come out.
struct Campo {
    TpcnTipoCampo tipo;
    int min, max, ocorrencias;
    QVariant valor;
    const char* xml;
    const char* alerta;  // the message, or empty when none
};

class Gerador : public ::testing::Test {
protected:
    TGerador g;

    // Writes one field "v" (ID "X01") and compares the XML and the one alert message expected.
    void conferir(const Campo& c, int linha) {
        // Output and alerts accumulate in the generator, so each case starts by emptying both. The
        // options are kept, which lets a test set them once for several cases.
        g.ArquivoFormatoXML.clear();
        g.ListaDeAlertas.clear();
        g.wCampo(c.tipo, u("X01"), u("v"), c.min, c.max, c.ocorrencias, c.valor, u("Valor"));
        EXPECT_EQ(g.ArquivoFormatoXML, u(c.xml)) << "caso da linha " << linha;
        // No group is open in these cases, so the path in the expected alert is empty.
        const QStringList esperado =
            *c.alerta ? QStringList{alerta("", "X01", "v", "Valor", c.alerta)} : QStringList{};
        EXPECT_EQ(g.ListaDeAlertas, esperado) << "caso da linha " << linha;
    }
};

// Pairs a case with its own source line, so a failure in a table points to the entry and not to
// the loop. It takes variable arguments because the commas between the members would otherwise
// split them.
#define CASO(...) std::pair{Campo{__VA_ARGS__}, __LINE__}

}  // namespace

TEST_F(Gerador, CampoMaiorQueOMaximoDentroDoGrupo) {
    g.wGrupo(u("ide"), u("B01"));
    // Ten digits against a maximum of nine: the value is written whole, not cut, and the alert
    // names the open group.
    g.wCampo(tcInt, u("B08"), u("nNF"), 1, 9, 1, 1234567890, u("Número do Documento Fiscal"));
    EXPECT_EQ(g.ArquivoFormatoXML, u("<ide><nNF>1234567890</nNF>"));
    EXPECT_EQ(g.ListaDeAlertas, QStringList{u("TAG:<ide> ID:B08/nNF(Número do Documento Fiscal) - Tamanho maior que o "
                                              "máximo permitido [1234567890].")});
}

// An empty value is left out when the occurrence is 0 and written as an empty element with an
// alert when it is 1. Blank text, a null date and, for tcHor, midnight count as empty. Zero counts
// as empty for numbers only when the field is optional, and false is written even then.
TEST_F(Gerador, FormatosEVaziosPorTipo) {
    const auto dia = DataHora(2019, 1, 5, 7, 8, 9);
    // Decimal lengths count digits without the point: 1234567890123.45 has 15 and passes a maximum
    // of 15, and 1.5 padded to 6 becomes 001.500. Emptiness is judged before rounding, so an
    // optional 0.001 is written as 0.00. Halves round up, 12.345 to 12.35, and 1.005 gives 1.01
    // although the double lies slightly below it. Text that isn't a number becomes zero without an
    // alert.
    const std::pair<Campo, int> casos[] = {
        CASO(tcStr, 0, 60, 0, u("   "), "", ""),
        CASO(tcStr, 1, 60, 1, u("   "), "<v/>", "Nenhum valor informado"),
        CASO(tcStr, 3, 60, 1, u("  ab  "), "<v>ab</v>", "Tamanho menor que o mínimo permitido [  ab  ]"),
        CASO(tcStr, 0, 60, 0, u(" a  b "), "<v>a b</v>", ""),
        CASO(tcInt, 2, 2, 1, 0, "<v>00</v>", ""),
        CASO(tcInt, 2, 2, 0, 0, "", ""),
        CASO(tcInt, 1, 9, 1, u("12x"), "<v>0</v>", ""),
        CASO(tcInt, 3, 9, 0, 7, "<v>007</v>", ""),
        CASO(tcDe2, 1, 15, 1, 12, "<v>12.00</v>", ""),
        CASO(tcDe2, 1, 15, 1, 12.5, "<v>12.50</v>", ""),
        CASO(tcDe2, 1, 15, 0, 0, "", ""),
        CASO(tcDe2, 1, 15, 1, 0, "<v>0.00</v>", ""),
        CASO(tcDe2, 1, 15, 0, 0.001, "<v>0.00</v>", ""),
        CASO(tcDe2, 1, 15, 1, 1.005, "<v>1.01</v>", ""),
        CASO(tcDe2, 1, 15, 1, Moeda::deDecimilesimos(123450), "<v>12.35</v>", ""),
        CASO(tcDe2, 1, 15, 1, 1234567890123.45, "<v>1234567890123.45</v>", ""),
        CASO(tcDe2, 1, 15, 1, 12345678901234.56, "<v>12345678901234.56</v>",
             "Tamanho maior que o máximo permitido [12345678901234,6]"),
        CASO(tcDe2, 1, 4, 1, 123.45, "<v>123.45</v>", "Tamanho maior que o máximo permitido [123,45]"),
        CASO(tcDe2, 1, 15, 1, u("abc"), "<v>0.00</v>", ""),
        CASO(tcDe4, 1, 15, 1, 2.5, "<v>2.5000</v>", ""),
        CASO(tcDe10, 1, 21, 1, 0.1, "<v>0.1000000000</v>", ""),
        CASO(tcDe3, 6, 15, 1, 1.5, "<v>001.500</v>", ""),
        CASO(tcDat, 10, 10, 1, DataHora(), "<v/>", "Nenhum valor informado"),
        CASO(tcDat, 10, 10, 0, QDate(), "", ""),
        CASO(tcDat, 10, 10, 1, dia, "<v>2019-01-05</v>", ""),
        CASO(tcDat, 10, 10, 1, QDate(2019, 1, 5), "<v>2019-01-05</v>", ""),
        CASO(tcDatHor, 19, 19, 1, dia, "<v>2019-01-05T07:08:09</v>", ""),
        CASO(tcHor, 8, 8, 1, dia, "<v>07:08:09</v>", ""),
        CASO(tcHor, 8, 8, 0, DataHora(2019, 1, 5), "", ""),
        CASO(tcDatCFe, 8, 8, 1, dia, "<v>20190105</v>", ""),
        CASO(tcHorCFe, 6, 6, 1, dia, "<v>070809</v>", ""),
        CASO(tcDatVcto, 10, 10, 1, dia, "<v>05/01/2019</v>", ""),
        CASO(tcEsp, 1, 14, 1, u("0123"), "<v>0123</v>", ""),
        CASO(tcBoolStr, 4, 5, 1, true, "<v>true</v>", ""),
        CASO(tcBoolStr, 4, 5, 0, false, "<v>false</v>", ""),
        CASO(tcNumStr, 4, 4, 1, u("12"), "<v>0012</v>", ""),
        CASO(tcNumStr, 4, 4, 0, u(" "), "", ""),
        CASO(tcStrOrig, 3, 3, 1, u(" a "), "<v>a</v>", ""),
        CASO(tcDatHorCFe, 0, 14, 0, dia, "<v></v>", ""),
    };
    for (const auto& [c, linha] : casos)
        conferir(c, linha);
}

TEST_F(Gerador, SuprimirDecimaisEOutroSeparador) {
    // Decimals disappear only when they are all zero: 12.00 becomes 12, while 12.50 stays. The
    // last of these cases raises a length alert for a value that passes the same maximum with the
    // option off.
    g.Opcoes.SuprimirDecimais = true;
    conferir({tcDe2, 1, 15, 1, 12, "<v>12</v>", ""}, __LINE__);
    conferir({tcDe2, 1, 15, 1, 12.5, "<v>12.50</v>", ""}, __LINE__);
    conferir({tcDe2, 1, 15, 1, 123456789012345.0, "<v>123456789012345</v>", ""}, __LINE__);
    conferir({tcDe2, 1, 15, 1, 1234567890123.45, "<v>1234567890123.45</v>",
              "Tamanho maior que o máximo permitido [1234567890123,45]"},
             __LINE__);
    g.Opcoes.SuprimirDecimais = false;
    // The separator changes in the XML itself; in alert messages the comma is used regardless.
    g.Opcoes.DecimalChar = u',';
    conferir({tcDe2, 1, 15, 1, 12.5, "<v>12,50</v>", ""}, __LINE__);
}

TEST_F(Gerador, ConteudoEspecialInvalidoAlertaNaHora) {
    // The content check comes before the check for emptiness, so an empty required value gives two
    // alerts in that order. A letter among the digits gives only the first.
    g.wCampo(tcEsp, u("X01"), u("v"), 14, 14, 1, u(""), u("Valor"));
    EXPECT_EQ(g.ArquivoFormatoXML, u("<v/>"));
    EXPECT_EQ(g.ListaDeAlertas, (QStringList{alerta("", "X01", "v", "Valor", "Conteúdo inválido"),
                                             alerta("", "X01", "v", "Valor", "Nenhum valor informado")}));
    g.ListaDeAlertas.clear();
    g.wCampo(tcEsp, u("X01"), u("v"), 1, 14, 1, u("12a"), u("Valor"));
    EXPECT_EQ(g.ListaDeAlertas, QStringList{alerta("", "X01", "v", "Valor", "Conteúdo inválido")});
}

TEST_F(Gerador, TextoEscapadoEQuebrasDeLinha) {
    // Accents are removed, the line break becomes a semicolon, and the five characters special to
    // XML are escaped, both kinds of quote included.
    g.wCampo(tcStr, u("X01"), u("v"), 0, 60, 1, u("Peças & \"Cia\"\r\n<Ltda> 'ME'"));
    EXPECT_EQ(g.ArquivoFormatoXML, u("<v>Pecas &amp; &quot;Cia&quot;;&lt;Ltda&gt; &#39;ME&#39;</v>"));
    g.ArquivoFormatoXML.clear();
    g.Opcoes.RetirarAcentos = false;
    g.Opcoes.RetirarEspacos = false;
    // With both options off, accents and the double space stay. The emoji takes two UTF-16 units
    // but is replaced by a single question mark.
    g.wCampo(tcStr, u("X01"), u("v"), 0, 60, 1, u("Ação  😀"), {}, true, u("id=\"1\""));
    EXPECT_EQ(g.ArquivoFormatoXML, u("<v id=\"1\">Ação  ?</v>"));
}

TEST_F(Gerador, ConteudoProntoSoComoUmaSecaoCDATA) {
    // Passing false for the escaping argument is honoured only when the value is one complete
    // CDATA section. Text after the end mark, or a second section, makes the whole value be
    // escaped like any other, so it can't close the element.
    const struct {
        const char* valor;
        const char* xml;
    } casos[] = {
        {"<![CDATA[http://x.br/q?p=1&b=2]]>", "<v><![CDATA[http://x.br/q?p=1&b=2]]></v>"},
        {"http://x.br/q?p=1&b=2", "<v>http://x.br/q?p=1&amp;b=2</v>"},
        {"<![CDATA[a]]></v><x>", "<v>&lt;![CDATA[a]]&gt;&lt;/v&gt;&lt;x&gt;</v>"},
        {"<![CDATA[a]]><![CDATA[b]]>", "<v>&lt;![CDATA[a]]&gt;&lt;![CDATA[b]]&gt;</v>"},
    };
    for (const auto& c : casos) {
        g.ArquivoFormatoXML.clear();
        g.wCampo(tcStr, u("X01"), u("v"), 0, 600, 1, u(c.valor), {}, false);
        EXPECT_EQ(g.ArquivoFormatoXML, u(c.xml)) << c.valor;
    }
}

TEST_F(Gerador, NenhumTextoProduzMarcacaoOuXMLMalFormado) {
    // The pool mixes markup, quotes, line breaks, a control character, letters inside and outside
    // Latin alphabets, and the opening of a CDATA section.
    const QString pool = u("&<>\"' aZ09çÇ€]\t\r\n\x01日") + QString::fromUcs4(U"\U0001F600") + u("<![CDATA[");
    auto* rng = QRandomGenerator::global();
    g.wGrupo(u("r"));
    for (int i = 0; i < 3000; ++i) {
        QString s;
        // Characters are drawn by UTF-16 unit, so half of the emoji's surrogate pair can turn up
        // alone.
        for (int k = rng->bounded(0, 12); k > 0; --k)
            s += pool[rng->bounded(pool.size())];
        const TpcnTipoCampo tipo = i % 2 ? tcStr : tcStrOrig;
        g.Opcoes.RetirarAcentos = i % 3 == 0;
        // Output keeps growing across the loop for the final parse, so the start position is noted
        // to cut out just the field written in this round.
        const qsizetype inicio = g.ArquivoFormatoXML.size();
        g.wCampo(tipo, u("X01"), u("v"), 0, 100, 1, s, {}, i % 4 != 0);
        const QString escrito = g.ArquivoFormatoXML.mid(inicio);
        if (escrito != u"<v/>") {
            // Drops the 3 characters of the opening tag and the 4 of the closing one; this holds
            // because the field has no attributes and the short empty form was excluded above.
            const QString conteudo = escrito.mid(3, escrito.size() - 7);
            ASSERT_TRUE(teste::escapadoCorretamente(conteudo) || conteudo.startsWith(u"<![CDATA["))
                << s.toStdString() << " -> " << escrito.toStdString();
        }
    }
    g.wGrupo(u("/r"));
    // An independent parser reads the whole text. The group opened before the loop supplies the
    // single root element that a well-formed document needs.
    QXmlStreamReader leitor(g.ArquivoFormatoXML);
    while (!leitor.atEnd())
        leitor.readNext();
    EXPECT_FALSE(leitor.hasError()) << leitor.errorString().toStdString() ;
}

TEST_F(Gerador, IndentacaoECaminhoDosGrupos) {
    g.Opcoes.IdentarXML = true;
    // Names between bars are kept out of the path shown in alerts, so the path begins at det
    // although two groups are open around it.
    g.IgnorarTagNivel = u("|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|");
    g.wGrupo(u("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\""));
    g.wGrupo(u("infNFe versao=\"4.00\" Id=\"NFe1\""));
    g.wGrupo(u("det nItem=\"1\""));
    g.wGrupo(u("prod"));
    // The empty field is written in the short form, and its attribute is dropped with it.
    g.wCampo(tcStr, u("I04"), u("xProd"), 1, 120, 1, u(""), u("Descrição do produto"), true, u("a=\"1\""));
    EXPECT_EQ(g.TagNivel, u("<det nItem=\"1\"><prod>"));
    g.wGrupo(u("/prod"));
    EXPECT_EQ(g.TagNivel, u("<det nItem=\"1\">"));
    g.wGrupo(u("imposto"));
    g.wGrupo(u("ICMS"));
    g.wCampo(tcInt, u("N11"), u("orig"), 1, 1, 1, 0, u("Origem"));
    g.wGrupo(u("/ICMS"));
    g.wGrupo(u("/imposto"));
    g.wGrupo(u("/det"));
    EXPECT_EQ(g.TagNivel, u(""));
    g.wGrupo(u("/infNFe"));
    g.wGrupo(u("/NFe"));
    // Every group has been closed, so the indentation must be back where it started; an unbalanced
    // count would shift whatever is written next.
    EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
    EXPECT_EQ(g.ArquivoFormatoXML, u("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">\r\n"
                                     "   <infNFe versao=\"4.00\" Id=\"NFe1\">\r\n"
                                     "      <det nItem=\"1\">\r\n"
                                     "         <prod>\r\n"
                                     "            <xProd/>\r\n"
                                     "         </prod>\r\n"
                                     "         <imposto>\r\n"
                                     "            <ICMS>\r\n"
                                     "               <orig>0</orig>\r\n"
                                     "            </ICMS>\r\n"
                                     "         </imposto>\r\n"
                                     "      </det>\r\n"
                                     "   </infNFe>\r\n"
                                     "</NFe>\r\n"));
    EXPECT_EQ(g.ListaDeAlertas, QStringList{alerta("<det nItem=\"1\"><prod>", "I04", "xProd", "Descrição do produto",
                                                   "Nenhum valor informado")});
}

TEST_F(Gerador, GrupoQueVoltaUmNivelEFormatoResumidoDesligado) {
    g.Opcoes.IdentarXML = true;
    g.Opcoes.TagVaziaNoFormatoResumido = false;
    // A group listed here doesn't add a level: Reference stands in the same column as its parent
    // Signature, and its field is indented by one step only.
    g.IgnorarTagIdentacao = u("|Reference URI|");
    g.wGrupo(u("Signature"));
    g.wGrupo(u("Reference URI=\"#NFe1\""));
    g.wCampo(tcStr, u("X"), u("DigestValue"), 0, 100, 1, u(""));
    EXPECT_EQ(g.ArquivoFormatoXML, u("<Signature>\r\n<Reference URI=\"#NFe1\">\r\n   <DigestValue></DigestValue>\r\n"));
    g.Opcoes.IdentarXML = false;
    g.ArquivoFormatoXML.clear();
    // In the long empty form the attribute is kept, unlike in the short one.
    g.wCampo(tcStr, u("X"), u("xNome"), 0, 100, 1, u(""), {}, true, u("a=\"1\""));
    EXPECT_EQ(g.ArquivoFormatoXML, u("<xNome a=\"1\"></xNome>"));
}

TEST_F(Gerador, ModeloDoAlerta) {
    // A blank message adds no alert at all.
    g.wAlerta(u("A"), u("t"), u("d"), u("  "));
    EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
    g.wAlerta(u("A"), u("t"), u("  d  "), u("m %DESCRICAO%"));  // %MSG% is replaced before %DESCRICAO%
    g.Opcoes.FormatoAlerta = u("%MSG%|%ID%|%TAG%");
    g.wAlerta(u("A"), u("t"), u("d"), u("m"));
    EXPECT_EQ(g.ListaDeAlertas, (QStringList{u("TAG: ID:A/t(d) - m d."), u("m|A|t")}));
}

TEST_F(Gerador, CnpjOuCpfPeloNumeroDeCaracteres) {
    // The number of characters left after removing punctuation decides: up to 11 is a CPF, more is
    // a CNPJ, and an empty required value is written as a CNPJ. With filling on, 1234567809 gains
    // a leading zero, and a 16-digit value is cut to 14. With filling off, a wrong length is kept
    // and gives two alerts, one from the document's own check and one for the pair.
    const struct {
        const char* documento;
        bool obrigatorio, preencher;
        const char* xml;
        QStringList alertas;
    } casos[] = {
        {"123", true, false, "<CPF>123</CPF>",
         {alerta("", "E03", "CPF", "CPF", "Conteúdo inválido"),
          alerta("", "E02-E03", "CNPJ-CPF", "CNPJ/CPF", "Conteúdo inválido")}},
        {"123.456.789-09", true, true, "<CPF>12345678909</CPF>", {}},
        {"1234567809", true, true, "<CPF>01234567809</CPF>", {alerta("", "E03", "CPF", "CPF", "Conteúdo inválido")}},
        {"11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
        {"", true, true, "<CNPJ>00000000000000</CNPJ>", {alerta("", "E02", "CNPJ", "CNPJ", "Conteúdo inválido")}},
        {"", false, false, "", {}},
        {"1122233300018199", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
        {"112223330001", true, false, "<CNPJ>112223330001</CNPJ>",
         {alerta("", "E02", "CNPJ", "CNPJ", "Conteúdo inválido"),
          alerta("", "E02-E03", "CNPJ-CPF", "CNPJ/CPF", "Conteúdo inválido")}},
        // The layout's CNPJ is numeric: an alphanumeric one is kept whole and alerted.
        {"12.ABC.345/01DE-35", true, true, "<CNPJ>12ABC34501DE35</CNPJ>",
         {alerta("", "E02", "CNPJ", "CNPJ", "Conteúdo inválido")}},
    };
    for (const auto& c : casos) {
        // A new generator for each case keeps output and alerts from adding up.
        TGerador g2;
        g2.wCampoCNPJCPF(u("E02"), u("E03"), u(c.documento), c.obrigatorio, c.preencher);
        EXPECT_EQ(g2.ArquivoFormatoXML, u(c.xml)) << c.documento;
        EXPECT_EQ(g2.ListaDeAlertas, c.alertas) << c.documento;
    }
}

TEST_F(Gerador, CnpjECpfNoPaisOuNoExterior) {
    // With country 5860 the document isn't written even though it is valid: the element stays
    // empty and no alert is raised. With 1058 the digits are written without punctuation.
    g.wCampoCNPJ(u("C02"), u("11222333000181"), 5860, true);
    g.wCampoCPF(u("C02a"), u("12345678909"), 5860, true);
    EXPECT_EQ(g.ArquivoFormatoXML, u("<CNPJ/><CPF/>"));
    g.wCampoCNPJ(u("C02"), u("11.222.333/0001-81"), 1058, true);
    g.wCampoCPF(u("C02a"), u("123.456.789-09"), 1058, true);
    EXPECT_EQ(g.ArquivoFormatoXML, u("<CNPJ/><CPF/><CNPJ>11222333000181</CNPJ><CPF>12345678909</CPF>"));
    EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
    // The first and third documents differ from the valid ones above only in the last check digit,
    // and the second has letters; each gives one alert.
    g.wCampoCNPJ(u("C02"), u("11222333000182"), 1058, true);
    g.wCampoCNPJ(u("C02"), u("12ABC34501DE35"), 1058, true);
    g.wCampoCPF(u("C02a"), u("12345678908"), 1058, true);
    EXPECT_EQ(g.ListaDeAlertas, (QStringList{alerta("", "C02", "CNPJ", "CNPJ(MF)", "Conteúdo inválido"),
                                             alerta("", "C02", "CNPJ", "CNPJ(MF)", "Conteúdo inválido"),
                                             alerta("", "C02a", "CPF", "CPF", "Conteúdo inválido")}));
}

namespace {

// Notes down each call in order as plain text, so a test can compare the whole conversation
// between generator and recorder.
struct RegistroTXT : RegistradorTXT {
    QStringList chamadas;
    void gtNivel(const QString& ID, bool fechamento) override {
        chamadas << (fechamento ? u("fecha ") : u("nivel ")) + ID;
    }
    void gtCampo(const QString& tag, const QString& conteudo) override { chamadas << tag + u'=' + conteudo; }
};

}  // namespace

TEST_F(Gerador, SomenteValidarERegistroTXT) {
    RegistroTXT txt;
    // The generator keeps a plain pointer to a local object, so the link is good only inside this
    // test.
    g.Registrador = &txt;
    g.wGrupo(u("det nItem=\"1\""), u("H01"));
    g.wCampo(tcStr, u("I02"), u("cProd"), 1, 60, 1, u("A1"));
    // An optional zero isn't written to the XML, but the recorder still hears of the field with
    // empty content, so its position in the record can be settled.
    g.wCampo(tcDe2, u("I11"), u("vProd"), 1, 15, 0, 0);
    g.Prefixo = u("ns2:");
    // The prefix is applied by this variant alone: the two closings give ns2:det and det, and the
    // recorder is told of both.
    g.wGrupoNFSe(u("/det"), u("H01"));
    g.wGrupo(u("/det"), u("H01"));
    EXPECT_EQ(txt.chamadas, (QStringList{u("nivel H01"), u("nItem=1"), u("cProd=A1"), u("vProd="), u("fecha H01"),
                                         u("fecha H01")}));
    EXPECT_EQ(g.ArquivoFormatoXML, u("<det nItem=\"1\"><cProd>A1</cProd></ns2:det></det>"));

    // In validation mode fields are checked but reach neither the XML nor the recorder, while
    // groups and ready text still go to the XML. The group opened without an ID is announced to
    // the recorder with an empty one.
    g.Opcoes.SomenteValidar = true;
    g.ArquivoFormatoXML.clear();
    txt.chamadas.clear();
    g.wGrupo(u("prod"));
    g.wCampoNFSe(tcStr, u("I04"), u("xProd"), 1, 2, 1, u("abc"));
    g.wTexto(u("<pronto/>"));
    EXPECT_EQ(g.ArquivoFormatoXML, u("<prod><pronto/>"));
    EXPECT_EQ(txt.chamadas, QStringList{u("nivel ")});
    EXPECT_EQ(g.ListaDeAlertas,
              QStringList{alerta("<prod>", "I04", "ns2:xProd", "", "Tamanho maior que o máximo permitido [abc]")});
}

TEST_F(Gerador, SalvarArquivo) {
    QTemporaryDir dir;
    g.ArquivoFormatoXML = u("<a>Ação</a>");
    g.ArquivoFormatoTXT = u("A|Ação|");
    const QString xml = dir.filePath(u("n.xml")), txt = dir.filePath(u("n.txt"));
    // The XML is saved in UTF-8, with two bytes for each accented letter here, and the TXT in a
    // one-byte encoding. Both get a final CR LF that the text in memory lacks.
    ASSERT_TRUE(g.SalvarArquivo(xml, fgXML));
    ASSERT_TRUE(g.SalvarArquivo(txt, fgTXT));
    QFile fx(xml), ft(txt);
    ASSERT_TRUE(fx.open(QIODevice::ReadOnly) && ft.open(QIODevice::ReadOnly));
    EXPECT_EQ(fx.readAll(), QByteArray("<a>A\xC3\xA7\xC3\xA3o</a>\r\n"));
    EXPECT_EQ(ft.readAll(), QByteArray("A|A\xE7\xE3o|\r\n"));
    // Saving doesn't create folders here; a missing one makes it return false.
    EXPECT_FALSE(g.SalvarArquivo(dir.filePath(u("nao/existe/n.xml"))));
}
