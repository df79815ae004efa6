/*
 * Checks the pipe-delimited TXT form of an electronic invoice from the layout tables up to the
 * file on disk. The early tests read the layout text of each version and drive the record builder
 * by hand through a generator. The middle ones fill a whole invoice with one shared helper,
 * generate it through the XML writer and compare the TXT lines that come out of the same pass. The
 * last group covers file naming, encoding, error reporting and lists of notes. Tests that produce
 * date-times with an offset need the fixture, which pins the time zone mode shared by the process.
 */
#include "nfe/chave.h"
#include "nfe/escrita.h"
#include "nfe/formato_txt.h"
#include "nfe/fuso_horario.h"
#include "apoio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace nfe;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }
Moeda m(double v) { return Moeda::deDouble(v); }

// A sale of São Paulo, 15/03/2019 10:00, number 123, code 87654321, in the version given.
void preencher(TNFe& n, double versao) {
    // The version is the one input that differs between the notes built here, so a difference
    // between two generated texts comes from the layout and its rules, not from the data.
    n.infNFe.setVersao(versao);
    auto& i = n.Ide;
    // These values and the issuer's CNPJ make up the 44-digit key expected further down: 35, then
    // 1903 for the year and month, 11222333000181, model 55, series 001, number 000000123,
    // emission type 1, code 87654321 and check digit 2. Changing one of them changes that key, and
    // with it the expected A and B lines.
    i.cUF = 35;
    i.cNF = 87654321;
    i.natOp = u("VENDA");
    i.modelo = 55;
    i.serie = 1;
    i.nNF = 123;
    i.dEmi = DataHora(2019, 3, 15, 10, 0, 0);
    i.tpNF = tnSaida;
    i.idDest = doInterna;
    i.cMunFG = 3550308;
    i.tpImp = tiRetrato;
    i.tpEmis = teNormal;
    // The test environment makes the writer replace the recipient's name with a fixed notice,
    // which is why the expected E lines carry that notice instead of CLIENTE.
    i.tpAmb = taHomologacao;
    i.finNFe = fnNormal;
    i.indFinal = cfConsumidorFinal;
    i.indPres = pcPresencial;
    i.procEmi = peAplicativoContribuinte;
    i.verProc = u("DUVoNFe");

    auto& e = n.Emit;
    e.CNPJCPF = u("11222333000181");
    // The cedilla and the ampersand tell the two outputs apart: the TXT keeps the name as it is,
    // while the XML of the same run holds Acougue &amp;amp; Cia Ltda.
    e.xNome = u("Açougue & Cia Ltda");
    e.EnderEmit.xLgr = u("RUA DAS FLORES");
    // A one-digit street number shows the padding: the expected C05 line has 005.
    e.EnderEmit.nro = u("5");
    e.EnderEmit.xBairro = u("CENTRO");
    e.EnderEmit.cMun = 3550308;
    e.EnderEmit.xMun = u("SAO PAULO");
    e.EnderEmit.UF = u("SP");
    e.EnderEmit.CEP = 1001000;
    e.IE = u("ISENTO");
    e.CRT = crtRegimeNormal;

    auto& d = n.Dest;
    d.CNPJCPF = u("11444777000161");
    d.xNome = u("CLIENTE");
    d.EnderDest.xLgr = u("AV BRASIL");
    d.EnderDest.nro = u("100");
    d.EnderDest.xBairro = u("JARDIM");
    d.EnderDest.cMun = 3304557;
    d.EnderDest.xMun = u("RIO DE JANEIRO");
    d.EnderDest.UF = u("RJ");
    d.EnderDest.CEP = 20000000;
    d.indIEDest = inNaoContribuinte;
    d.Email = u("cliente@exemplo.com.br");

    for (int k = 1; k <= 2; ++k) {
        // New appends an item and hands back a reference to it, so the rest of the loop body fills
        // the item in place. Item numbers start at 1 while Det is indexed from 0.
        auto& det = n.Det.New();
        auto& p = det.Prod;
        p.nItem = k;
        p.cProd = QString::number(k);
        p.cEAN = u("SEM GTIN");
        p.xProd = u("PRODUTO");
        p.NCM = u("84713012");
        p.CFOP = u("5102");
        p.uCom = u("UN");
        p.qCom = m(1);
        // The unit price shows the decimals of each version: 10.0000000000 in the expected 3.10
        // line, 10.0000 in the 1.10 one.
        p.vUnCom = 10;
        p.vProd = m(10);
        p.cEANTrib = u("SEM GTIN");
        p.uTrib = u("UN");
        p.qTrib = m(1);
        p.vUnTrib = 10;
        p.IndTot = itSomaTotalNFe;
        det.Imposto.ICMS.CST = cst00;
        // A base of 10 at 18 per cent gives 1.80 for each item. The totals after the loop are
        // typed in by hand as twice the item values, 20 and 3.60, so they must be updated together
        // with these.
        det.Imposto.ICMS.vBC = m(10);
        det.Imposto.ICMS.pICMS = m(18);
        det.Imposto.ICMS.vICMS = m(1.8);
        det.Imposto.PIS.CST = pis07;
        det.Imposto.COFINS.CST = cof07;
        det.Imposto.IPI.CST = ipi53;
    }
    // Just the second item gets additional text, so the H lines must differ: H|1| with an empty
    // last field and H|2|Lote 7.
    n.Det[1].infAdProd = u("Lote 7");
    n.Total.ICMSTot.vBC = m(20);
    n.Total.ICMSTot.vICMS = m(3.6);
    n.Total.ICMSTot.vProd = m(20);
    n.Total.ICMSTot.vNF = m(20);
    // The payment is filled so that the writer opens its group, whose level has no record in the
    // layouts; the version test checks that no line comes from it.
    auto& pg = n.pag.New();
    pg.tPag = fpDinheiro;
    pg.vPag = m(20);
}

// The lines of a TXT text, without the CR LF that ends each one.
QStringList linhas(const QString& txt) {
    // Splitting a text that ends in CR LF leaves an empty last piece, which is removed:
    // "A|1\r\nB|2\r\n" gives two lines. An empty text gives an empty list. Blank lines in the
    // middle stay and would show up in a comparison.
    QStringList l = txt.split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// A file that can't be opened yields a marker text rather than an empty array, so a comparison
// fails with a readable reason and a missing file isn't mistaken for an empty one.
QByteArray lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sem arquivo)");
}

// Keeps the time zone configuration from leaking between tests: the one in force is copied before
// the change and put back afterwards.
class FormatoTXT : public ::testing::Test {
protected:
    void SetUp() override {
        anterior.Assign(ObterTimeZoneConf());
        // In this mode the offset comes from the state table and not from the computer's zone, so
        // SP on 15/03/2019 gives -03:00 on whatever machine runs the test.
        ObterTimeZoneConf().setModoDeteccao(tzPCN);
    }
    void TearDown() override { ObterTimeZoneConf().Assign(anterior); }
    TTimeZoneConf anterior;
};

}  // namespace

// "~" stands for the end mark of a field, U+00A8, which the layouts carry whatever the source's encoding.
TEST(LayoutTXT, DefinicoesDasQuatroVersoes) {
    struct Caso {
        const char* versao;
        int definicoes;
        std::vector<std::pair<int, const char*>> amostras;  // entry number as published, definition
    };
    // Each definition begins with the group ID in angle brackets, padded to ten columns, followed
    // by the record name and its fields. Names are in capitals here, while the generated lines use
    // the mixed case of the group IDs, as in C02a and N10h. The samples take the first and last
    // entries and some between them, so a lost or shifted entry shows up.
    const Caso casos[] = {
        {"4.00",
         122,
         {{1, "<B>       NOTA FISCAL|1"},
          {2, "<B01>     A|4.00|^ID^"},
          {3, "<B01>     B|CUF~|CNF~|NATOP~|MOD~|SERIE~|NNF~|DHEMI~|DHSAIENT~|TPNF~|IDDEST~|CMUNFG~|TPIMP~|TPEMIS~|"
              "CDV~|TPAMB~|FINNFE~|INDFINAL~|INDPRES~|PROCEMI~|VERPROC~|DHCONT~|XJUST~"},
          {12, "<C01>     C02A|CPF~"},
          {15, "<E01>     E|XNOME~|INDIEDEST~|IE~|ISUF~|IM~|EMAIL~"},
          {41, "<L01>     L|TPARMA~|NSERIE~|NCANO~|DESCR~"},
          {47, "<N01>     N"},
          {64, "<N10H>    N10H|ORIG~|CSOSN~|MODBC~|VBC~|PREDBC~|PICMS~|VICMS~|MODBCST~|PMVAST~|PREDBCST~|VBCST~|"
               "PICMSST~|VICMSST~|VBCFCPST~|PFCPST~|VFCPST~|PCREDSN~|VCREDICMSSN~"},
          {106, "<X26>     X33|NLACRE~"},
          {118, "<ZC>      ZB|SAFRA~|REF~|QTOTMES~|QTOTANT~|QTOTGER~|VFOR~|VTOTDED~|VLIQFOR~"},
          {122, "<ZD07>    ZD07|IDCSRT~|HASHCSRT~"}}},
        {"3.10",
         118,
         {{1, "<B>       NOTA FISCAL|1"},
          {2, "<B01>     A|3.10|^ID^"},
          {39, "<LA>      LA|CPRODANP~|PPMIXGN~|CODIF~|QTEMP~|UFCONS~"},
          {92, "<W04C>    W04C|VFCPUFDEST~"},
          {105, "<X26>     X33|NLACRE~"},
          {116, "<ZC>      ZB|SAFRA~|REF~|QTOTMES~|QTOTANT~|QTOTGER~|VFOR~|VTOTDED~|VLIQFOR~"},
          {118, "<ZC10>    ZC10|XDED~|VDED~"}}},
        {"2.00",
         105,
         {{1, "<B01>     NOTA FISCAL|1"},
          {2, "<B01>     A|2.00|^ID^"},
          {4, "<B12A>    B13|REFNFE~"},
          {32, "<L00>     L|TPARMA~|NSERIE~|NCANO~|DESCR~"},
          {83, "<U01>     U|VBC~|VALIQ~|VISSQN~|CMUNFG~|CLISTSERV~|CSITTRIB~"},
          {96, "<X33>     X33|NLACRE~"},
          {105, "<ZB01>    ZB|XNEMP~|XPED~|XCONT~"}}},
        {"1.10",
         87,
         {{1, "<B01>     NOTA FISCAL|1"},
          {2, "<B01>     A|1.10|^ID^"},
          {21, "<J01>     J|TPOP~|CHASSI~|CCOR~|XCOR~|POT~|CM3~|PESOL~|PESOB~|NSERIE~|TPCOMB~|NMOTOR~|CMKG~|DIST~|"
               "RENAVAM~|ANOMOD~|ANOFAB~|TPPINT~|TPVEIC~|ESPVEIC~|VIN~|CONDVEIC~|CMOD~"},
          {37, "<N08>     N08|ORIG~|CST~|VBCST~|VICMSST~"},
          {87, "<ZB01>    ZB|XNEMP~|XPED~|XCONT~"}}},
    };
    for (const Caso& c : casos) {
        const QString layout = ObterLayoutTXT(u(c.versao));
        // Entries end in LF CR, the reverse of the usual pair. This is a fatal check because the
        // removal of the last piece below relies on it: without the final mark a real definition
        // would be dropped.
        ASSERT_TRUE(layout.endsWith(QStringLiteral("\n\r"))) << c.versao;
        QStringList defs = layout.split(QStringLiteral("\n\r"));
        defs.removeLast();
        EXPECT_EQ(defs.size(), c.definicoes) << c.versao;
        // Besides a terminator in the usual order, this catches an empty entry, since two LF CR
        // marks in a row contain CR LF.
        EXPECT_FALSE(layout.contains(QStringLiteral("\r\n"))) << c.versao;
        for (const auto& [n, def] : c.amostras) {
            QString esperado = u(def);
            esperado.replace(u'~', QChar(0x00A8));
            // Sample numbers count from 1 and the list from 0. value() returns an empty string
            // past the end, so a layout that is too short fails the comparison instead of reading
            // out of range.
            EXPECT_EQ(defs.value(n - 1), esperado) << c.versao << " entry " << n;
        }
    }
    // The version must match to the character: a missing decimal, a leading space or an unknown
    // number gives an empty layout. 3.00 is used again below for a note without TXT.
    for (const char* outra : {"", "3.00", "4.0", " 4.00", "4.01"})
        EXPECT_EQ(ObterLayoutTXT(u(outra)), QString()) << outra;
}

// Groups and fields as the writer hands them over: the enclosing level applies again after a nested group, only
// the instance being written receives values, records no field reached are dropped.
TEST(RegistroTXT, NiveisInstanciasEValores) {
    // The generator is declared first so that it outlives the record builder constructed on it.
    TGerador g;
    RegistroTXT r(g);
    r.Carregar(u("4.00"));
    ASSERT_EQ(g.Registrador, &r);
    g.wGrupo(u("emit"), u("C01"));
    // Eleven digits are taken as a CPF, so the value goes to record C02a, and C02 has no line in
    // the expected text.
    g.wCampoCNPJCPF(u("C02"), u("C02a"), u("12345678909"));
    // Three characters that need care in one value: the separator turns into a space and raises an
    // alert, the line break turns into a semicolon without one, and the ampersand stays unescaped
    // in the TXT.
    g.wCampo(tcStr, u("C03"), u("xNome"), 2, 60, 1, u("Zé & Cia|Filial\r\nCentro"));
    g.wGrupo(u("/emit"));
    g.wGrupo(u("dest"), u("E01"));
    g.wCampo(tcStr, u("E03a"), u("idEstrangeiro"), 0, 20, 1, u("AB123"));
    g.wGrupo(u("enderDest"), u("E05"));
    g.wCampo(tcStr, u("E06"), u("xLgr"), 2, 60, 1, u("Rua A"));
    g.wGrupo(u("/enderDest"));
    g.wCampo(tcInt, u("E16a"), u("indIEDest"), 1, 1, 1, 9);
    g.wCampo(tcStr, u("E19"), u("email"), 1, 60, 0, u("a@b.com"));
    g.wGrupo(u("/dest"));
    // Two items, the first without CEST and the second with it. The first must keep its CEST
    // position empty, which proves that a value reaches the item being written and not an earlier
    // one of the same record.
    for (const char* cest : {"", "0100100"}) {
        g.wGrupo(u(*cest ? "det nItem=\"2\"" : "det nItem=\"1\""), u("H01"));
        g.wGrupo(u("prod"), u("I01"));
        g.wCampo(tcStr, u("I02"), u("cProd"), 1, 60, 1, u(*cest ? "B" : "A"));
        if (*cest)
            g.wCampo(tcStr, u("I05c"), u("CEST"), 7, 7, 1, u(cest));
        g.wGrupo(u("/prod"));
        g.wGrupo(u("imposto"), u("M01"));
        g.wGrupo(u("ICMS"), u("N01"));
        g.wGrupo(u("ICMSSN900"), u("N10h"));
        // The N record has no fields in the layout and is still expected before N10h, whereas
        // level M01, opened above it without receiving a value, leaves no line.
        g.wCampo(tcInt, u("N11"), u("orig"), 1, 1, 1, 0);
        g.wGrupo(u("/ICMSSN900"));
        g.wGrupo(u("/ICMS"));
        g.wGrupo(u("/imposto"));
        if (*cest)
            g.wCampo(tcStr, u("V01"), u("infAdProd"), 1, 500, 0, u("Lote 7"));
        g.wGrupo(u("/det"));
    }
    // The attribute arrives escaped as it will stand in the XML, and the TXT must show it decoded:
    // Z04|A&amp;B|T.
    g.wGrupo(u("obsCont xCampo=\"A&amp;B\""), u("Z04"));
    g.wCampo(tcStr, u("Z06"), u("xTexto"), 1, 60, 1, u("T"));
    g.wGrupo(u("/obsCont"));
    // The text is assembled here, so this call has to follow the last group and come before
    // ArquivoFormatoTXT is read.
    r.gtAjustarRegistros(u("NFe123"));

    const QString i1 = u("I|A") + QString(25, u'|');
    const QString i2 = u("I|B||||0100100") + QString(21, u'|');
    const QString n10h = u("N10h|0") + QString(17, u'|');
    EXPECT_EQ(linhas(g.ArquivoFormatoTXT),
              (QStringList{u("C|Zé & Cia Filial;Centro||||||"), u("C02a|12345678909"), u("E||9||||a@b.com"),
                           u("E03a|AB123"), u("E05|Rua A||||||||||"), u("H|1|"), i1, u("N"), n10h, u("H|2|Lote 7"), i2,
                           u("N"), n10h, u("Z04|A&B|T")}));
    EXPECT_TRUE(g.ArquivoFormatoTXT.endsWith(QStringLiteral("|T\r\n")));
    // Exactly one alert is expected, for the replaced separator, and it carries the path of the
    // group that was open at the time.
    EXPECT_EQ(g.ListaDeAlertas,
              QStringList{u("TAG:<emit> ID:C01/xNome(Formato TXT) - Caractere \"|\" trocado por espaço.")});
}

TEST_F(FormatoTXT, NotaDeCadaVersao) {
    struct Caso {
        double versao;
        const char* inicio;                // the first lines, byte for byte
        std::vector<const char*> contidas;  // whole lines further on
    };
    // The starts show what changes from one version to another. Versions 2.00 and 1.10 open with
    // the NOTA FISCAL|1 header and give a plain date, while 3.10 and 4.00 have no header and give
    // date, time and offset. The B line of 4.00 lacks the 0 that the others have before model 55.
    // The ICMS rate has four decimals from 3.10 on and two before that.
    const Caso casos[] = {
        {4.0,
         "A|4.00|NFe35190311222333000181550010000001231876543212\r\n"
         "B|35|87654321|VENDA|55|1|123|2019-03-15T10:00:00-03:00||1|1|3550308|1|1|2|2|1|1|1|0|DUVoNFe||\r\n"
         "C|Açougue & Cia Ltda||ISENTO||||3\r\nC02|11222333000181\r\nC05|RUA DAS FLORES|005||CENTRO|",
         {"E|NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL|9||||cliente@exemplo.com.br",
          "E02|11444777000161", "H|1|", "H|2|Lote 7", "N02|0|00|0|10.00|18.0000|1.80||", "Q04|07",
          "W02|20.00|3.60|0.00|0.00||||0.00|0.00|0.00|0.00|20.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|20.00|",
          "X|9"}},
        {3.10,
         "A|3.10|NFe35190311222333000181550010000001231876543212\r\n"
         "B|35|87654321|VENDA|0|55|1|123|2019-03-15T10:00:00-03:00||1|1|3550308|1|1|2|2|1|1|1|0|DUVoNFe||\r\n"
         "C|Açougue & Cia Ltda||ISENTO||||3\r\nC02|11222333000181\r\n",
         {"E|NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL|9||||cliente@exemplo.com.br",
          "I|1|SEM GTIN|PRODUTO|84713012||5102|UN|1.0000|10.0000000000|10.00|SEM GTIN|UN|1.0000|10.0000000000|||||1|||",
          "N02|0|00|0|10.00|18.0000|1.80", "O|||||999",
          "W02|20.00|3.60|0.00|0.00|0.00|20.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|20.00|"}},
        {2.0,
         "NOTA FISCAL|1\r\nA|2.00|NFe35190311222333000181550010000001231876543212\r\n"
         "B|35|87654321|VENDA|0|55|1|123|2019-03-15|||1|3550308|1|1|2|2|1|0|DUVoNFe||\r\n",
         {"E|NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL|||cliente@exemplo.com.br",
          "N02|0|00|0|10.00|18.00|1.80"}},
        {1.10,
         "NOTA FISCAL|1\r\nA|1.10|NFe35190311222333000181550010000001231876543212\r\n"
         "B|35|87654321|VENDA|0|55|1|123|2019-03-15||1|3550308|1|1|2|2|1|0|DUVoNFe\r\n"
         "C|Açougue & Cia Ltda||ISENTO|||\r\nC02|11222333000181\r\n",
         {"E|NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL||",
          "I|1|SEM GTIN|PRODUTO|84713012|||5102|UN|1.0000|10.0000|10.00|SEM GTIN|UN|1.0000|10.0000|||",
          "N02|0|00|0|10.00|18.00|1.80", "S04|07",
          "W02|20.00|3.60|0.00|0.00|20.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|20.00|"}},
    };
    for (const Caso& c : casos) {
        TNFe n;
        preencher(n, c.versao);
        TNFeW w(n);
        const QString txt = GerarTXT(w);
        EXPECT_TRUE(txt.startsWith(u(c.inicio))) << c.versao << "\n" << txt.left(400).toStdString();
        EXPECT_TRUE(txt.endsWith(QStringLiteral("X|9\r\n"))) << c.versao;  // unset freight: none
        const QStringList l = linhas(txt);
        for (const char* linha : c.contidas)
            EXPECT_TRUE(l.contains(u(linha))) << c.versao << ": " << linha;
        // C02a holds only the CPF, and the payment's level YA is no group's ID: neither yields a record.
        for (const QString& linha : l)
            EXPECT_FALSE(linha.startsWith(u("C02a")) || linha.startsWith(u("YA")))
                << c.versao << ": " << linha.toStdString();
        // The header is counted over the whole text, so a second one further down would also fail.
        EXPECT_EQ(txt.count(u("NOTA FISCAL")), c.versao < 3 ? 1 : 0) << c.versao;
        EXPECT_TRUE(w.Gerador.ListaDeAlertas.isEmpty()) << w.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        // XML and TXT come from the same run, and this shows that removing accents from the XML
        // didn't touch the TXT checked above.
        EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(u("<xNome>Acougue &amp; Cia Ltda</xNome>")));
    }
}

// The fuel group shares the weapon group's level: the weapon record receives nothing and is dropped, and the
// fuel's fields have no record of their own to go to.
TEST_F(FormatoTXT, ItemDeCombustivelNaoGeraRegistroDeArma) {
    TNFe n;
    preencher(n, 4.0);
    // Only the first item becomes fuel; the second stays an ordinary product.
    auto& c = n.Det[0].Prod.comb;
    c.cProdANP = 320102001;
    c.descANP = u("GASOLINA C COMUM");
    c.UFcons = u("SP");
    TNFeW w(n);
    const QStringList l = linhas(GerarTXT(w));
    // Proves that the fuel data was written to the XML; otherwise its absence from the TXT below
    // would prove nothing.
    ASSERT_TRUE(w.Gerador.ArquivoFormatoXML.contains(u("<cProdANP>320102001</cProdANP>")));
    for (const QString& linha : l)
        EXPECT_FALSE(linha.startsWith(u("L")) || linha.contains(u("320102001"))) << linha.toStdString();
}

TEST_F(FormatoTXT, VersaoSemLayoutESemGravacaoSimultanea) {
    TNFe n;
    // 3.0 has no TXT layout: the text and the loaded layout stay empty, but the XML of the same
    // run is still produced.
    preencher(n, 3.0);
    TNFeW w(n);
    EXPECT_EQ(GerarTXT(w), QString());
    EXPECT_TRUE(w.Gerador.LayoutArquivoTXT.isEmpty());
    EXPECT_FALSE(w.Gerador.ArquivoFormatoXML.isEmpty());

    // The writer works on the note itself and not on a copy, so the new version takes effect
    // without building another writer.
    n.infNFe.setVersao(4.0);
    EXPECT_FALSE(GerarTXT(w).isEmpty());
    w.Opcoes.GerarTXTSimultaneamente = false;
    // With the option off, a plain XML run must also undo what the previous run left behind: the
    // text, the layout and the link from the generator to the record builder.
    w.GerarXml();
    EXPECT_EQ(w.Gerador.ArquivoFormatoTXT, QString());
    EXPECT_TRUE(w.Gerador.LayoutArquivoTXT.isEmpty());
    EXPECT_EQ(w.Gerador.Registrador, nullptr);
}

TEST(GravacaoTXT, NomeDoArquivoDaNota) {
    // A path with a folder keeps it, and a bare name goes to the given folder, whose surrounding
    // spaces and final slash make no difference. The last case has a dot in the folder name, which
    // must not be taken for the start of an extension.
    const struct {
        const char *xml, *pasta, *txt;
    } casos[] = {
        {"/notas/35190311222333000181550010000001231876543212-nfe.xml", "/salvar",
         "/notas/35190311222333000181550010000001231876543212-nfe.txt"},
        {"123-nfe.xml", "/salvar", "/salvar/123-nfe.txt"},
        {"123-nfe.xml", " /salvar/ ", "/salvar/123-nfe.txt"},
        {"/notas.2019/nota", "/salvar", "/notas.2019/nota.txt"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NomeArquivoTXT(u(c.xml), u(c.pasta)), u(c.txt)) << c.xml;
}

TEST(GravacaoTXT, GravaEmWindows1252CriandoAPasta) {
    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(u("a/b/123-nfe.txt"));
    // The first write creates both missing folders, and the second must replace the old content
    // completely.
    ASSERT_TRUE(GravarTXT(u("velho"), arquivo));
    ASSERT_TRUE(GravarTXT(u("C|Açougue € Cia\r\n"), arquivo));
    // In Windows-1252 the cedilla is E7 and the euro sign is 80. The euro sign is what tells this
    // encoding from Latin-1, which doesn't have it.
    EXPECT_EQ(lerArquivo(arquivo), QByteArray("C|A\xE7ougue \x80 Cia\r\n"));
    // The final file stands alone in the folder, so nothing temporary remains after a successful
    // write.
    EXPECT_EQ(QDir(tmp.filePath(u("a/b"))).entryList(QDir::Files), QStringList{u("123-nfe.txt")});
}

TEST(GravacaoTXT, FalhaPassaPeloTratamentoDeErro) {
    QTemporaryDir tmp;
    // An ordinary file takes the place where a folder would be needed, so the path below it can't
    // be created, whatever the permissions of the user running the test.
    QFile bloqueio(tmp.filePath(u("arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    const QString impossivel = tmp.filePath(u("arquivo/sub/nota.txt"));

    QString mensagem, causa;
    const ErroAoSalvar tratado = [&](const QString& m, const QString& c) {
        mensagem = m;
        causa = c;
    };
    // With a handler the failure is reported through it and the function returns false; the cause
    // comes from the system, so the test only requires that it isn't empty. The list function
    // passes its failures through the same handler.
    EXPECT_FALSE(GravarTXT(u("x"), impossivel, tratado));
    EXPECT_EQ(mensagem, u("Erro ao salvar."));
    EXPECT_FALSE(causa.isEmpty());
    EXPECT_FALSE(GravarTXTDaLista({u("A|1\r\n")}, impossivel, {}, tratado));

    try {
        // Without a handler the same failure is thrown, with the general message on the first line
        // and the cause after it.
        GravarTXT(u("x"), impossivel);
        ADD_FAILURE() << "no exception";
    } catch (const EDUVoDFeException& e) {
        EXPECT_TRUE(e.mensagem().startsWith(u("Erro ao salvar.\n"))) << e.what();
    }
}

// A write that fails halfway (here past the process's file-size limit) leaves the earlier file whole.
TEST(GravacaoTXT, FalhaNoMeioPreservaOArquivoAnterior) {
    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(u("NFe.TXT"));
    ASSERT_TRUE(GravarTXT(u("anterior\r\n"), arquivo));

    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    // Crossing the file-size limit raises SIGXFSZ, which ends the process by default. Once
    // ignored, the write itself fails and the code under test can react to it.
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    // Only the soft limit is lowered, since an unprivileged process can raise it again up to the
    // hard one. The write below needs 100000 bytes against 1024 allowed.
    limite.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    bool gravou = true;
    QString mensagem;
    gravou = GravarTXT(QString(100000, u'x'), arquivo, [&](const QString& m, const QString&) { mensagem = m; });
    // The limit holds for the whole process, test output included, so it is lifted before any
    // expectation can report. No fatal assertion may stand between setting and restoring it,
    // because it would leave the test with the limit in force.
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);

    EXPECT_FALSE(gravou);
    EXPECT_EQ(mensagem, u("Erro ao salvar."));
    EXPECT_EQ(lerArquivo(arquivo), QByteArray("anterior\r\n"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{u("NFe.TXT")});
}

TEST(GravacaoTXT, ListaContaSoAsNotasGravadas) {
    QTemporaryDir tmp;
    const QString pasta = tmp.filePath(u("salvar"));
    const QString padrao = pasta + u("/NFe.TXT");

    // An empty list and a list of empty texts both return false and create no file.
    EXPECT_FALSE(GravarTXTDaLista({}, {}, pasta));
    EXPECT_FALSE(GravarTXTDaLista({QString(), QString()}, {}, pasta));
    EXPECT_FALSE(QFile::exists(padrao));

    // The header counts the notes actually written: three texts with one empty give NOTA FISCAL|2.
    // Each note is followed by a blank line.
    ASSERT_TRUE(GravarTXTDaLista({u("A|4.00|NFe1\r\nB|1\r\n"), QString(), u("A|4.00|NFe2\r\nB|ç\r\n")}, {}, pasta));
    EXPECT_EQ(lerArquivo(padrao),
              QByteArray("NOTA FISCAL|2\r\nA|4.00|NFe1\r\nB|1\r\n\r\nA|4.00|NFe2\r\nB|\xE7\r\n\r\n"));

    const QString dado = tmp.filePath(u("lista.txt"));
    // An explicit file path wins over the folder, which otherwise receives the default name
    // NFe.TXT.
    ASSERT_TRUE(GravarTXTDaLista({u("A|4.00|NFe1\r\n")}, dado, pasta));
    EXPECT_EQ(lerArquivo(dado), QByteArray("NOTA FISCAL|1\r\nA|4.00|NFe1\r\n\r\n"));
}
