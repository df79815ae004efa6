/*
 * Tests the conversion of fiscal notes to INI text and back, from single values up to whole notes.
 * The first tests call the value converters and TextoIni directly, with no component. The rest use
 * a fixture that owns a component: one helper fills a note and generates its XML so that it can be
 * written as INI, another loads INI text and hands back the note it added. Written text is
 * compared by section names and key lines, which two small parsers extract without using the
 * reader under test. Notes accumulate in the component's list during a test, so positions in that
 * list depend on the order of the calls.
 */
#include "core/codigo_pagina.h"
#include "nfe/erro.h"
#include "nfe/formato_ini.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "nota_exemplo.h"
#include "support/impressao_qt.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Literals with accents, such as the expected error messages, are decoded as UTF-8, so this source
// has to stay saved in that encoding.
QString u(const char* s) { return QString::fromUtf8(s); }

// The section headers of an INI text, in order.
QStringList secoes(const QString& ini) {
    QStringList r;
    // In multiline mode $ matches just before the LF, so the CR has to be matched explicitly. A
    // header ended by a bare LF is therefore not listed, and a comparison of section names also
    // checks the line ending.
    static const QRegularExpression cab(QStringLiteral("^\\[(.*)\\]\r$"), QRegularExpression::MultilineOption);
    for (auto it = cab.globalMatch(ini); it.hasNext();)
        r << it.next().captured(1);
    return r;
}

// The key lines of one section, without the CR LF.
QStringList chaves(const QString& ini, const QString& secao) {
    const qsizetype i = ini.indexOf(u'[' + secao + u("]\r\n"));
    // A missing section gives an empty list, the same as no keys. A check that some key is absent
    // proves little unless another check shows that the section exists.
    if (i < 0)
        return {};
    // The 4 counts the opening bracket plus the closing bracket, CR and LF, so the rest starts at
    // the first key line.
    QString resto = ini.mid(i + secao.size() + 4);
    const qsizetype fim = resto.indexOf(u("\r\n["));
    // Keeping the CR LF that ends the last key makes a section in the middle look like one at the
    // end of the text. In both cases the split leaves one empty string after the last CR LF, and
    // removeLast drops it.
    if (fim >= 0)
        resto = resto.left(fim + 2);
    QStringList linhas = resto.split(u("\r\n"));
    linhas.removeLast();
    return linhas;
}

// Opening with WriteOnly truncates, so a second call on the same path replaces the content. The
// file is closed and flushed when f goes out of scope, before the caller reads it. A failed ASSERT
// leaves this function but not the test that called it.
void gravar(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// GoogleTest builds a new fixture object for each test, so the configuration and notes of one test
// don't reach the next.
class Ini : public ::testing::Test {
protected:
    void SetUp() override { nfe.Configuracoes().Arquivos.Salvar = false; }

    // GerarXML has to run after the note is filled, because writing the INI is refused while the
    // note has no valid key. The returned reference points into the component's list, and callers
    // go on using it after more notes are loaded.
    NotaFiscal& gerada(void (*montar)(TNFe&)) {
        NotaFiscal& n = nfe.NotasFiscais().Add();
        montar(n.NFe());
        n.GerarXML();
        return n;
    }
    // A new note of the list read from INI content.
    TNFe& lida(const QString& conteudo) {
        // An ASSERT can't be used in a function that returns a value, so a failed load is recorded
        // and execution goes on to take the last note in the list.
        EXPECT_TRUE(nfe.NotasFiscais().LoadFromIni(conteudo));
        return nfe.NotasFiscais()[nfe.NotasFiscais().Count() - 1].NFe();
    }
    TDUVoNFe nfe;
};

// Fixes the second argument, so that the function fits the one-parameter pointer that gerada
// takes.
void notaSimples(TNFe& n) { teste::notaCompleta(n, 1); }

TEST(FormatoIni, ValoresNosFormatosFixosDoProcesso) {
    // At most 15 significant digits are written, with a comma, no trailing zeros and no exponent.
    // For example 123456789012.3456 has 12 digits before the comma, which leaves three after it:
    // 123456789012,346.
    struct {
        double valor;
        const char* texto;
    } decimais[] = {{1234.5, "1234,5"}, {4.00, "4"},          {3.10, "3,1"},       {0, "0"},
                    {-0.25, "-0,25"},   {0.0001, "0,0001"},   {10, "10"},          {1e15, "1000000000000000"},
                    {123456789012.3456, "123456789012,346"}, {1.0 / 3, "0,333333333333333"}};
    for (const auto& c : decimais)
        EXPECT_EQ(DecimalIni(c.valor), u(c.texto)) << c.valor;
    EXPECT_EQ(DecimalIni(Moeda::deDecimilesimos(12345)), u("1,2345"));

    // An unset date is written as 30/12/1899 rather than left blank. A time of midnight is
    // dropped, so midnight and no time look the same in the text.
    EXPECT_EQ(DataIni(DataHora()), u("30/12/1899"));
    EXPECT_EQ(DataHoraIni(DataHora(2019, 3, 15)), u("15/03/2019"));
    EXPECT_EQ(DataHoraIni(DataHora(2019, 3, 15, 10, 5, 7)), u("15/03/2019 10:05:07"));

    // The default of -1 shows which texts are refused. Either separator is accepted and outer
    // spaces are ignored, but a thousands separator makes the whole number unreadable.
    struct {
        const char* texto;
        double esperado;
    } numeros[] = {{"1.5", 1.5}, {"1,5", 1.5}, {" 1234,56 ", 1234.56}, {"1234.56", 1234.56},
                   {"1.234,56", -1}, {"", -1}, {"abc", -1}, {"1,2,3", -1}};
    for (const auto& c : numeros)
        EXPECT_EQ(LerDoubleIni(u(c.texto), -1), c.esperado) << c.texto;
    // Money keeps four decimals, so the fifth is rounded: 1,23456 becomes 12346 ten-thousandths,
    // that is 1,2346.
    EXPECT_EQ(LerMoedaIni(u("1,23456")), Moeda::deDecimilesimos(12346));

    EXPECT_EQ(LerInteiroIni(u("0x1F")), 31);
    EXPECT_EQ(LerInteiroIni(u("-5")), -5);
    // One bad character rejects the whole text, so the result is the default 7 and not the leading
    // 12. ConverterInteiroIni throws in such a case instead of falling back.
    EXPECT_EQ(LerInteiroIni(u("12a"), 7), 7);
    EXPECT_EQ(LerInteiroIni(u("1.5"), 7), 7);
    EXPECT_THROW(ConverterInteiroIni(u("x")), Erro);

    EXPECT_EQ(LerDataIni(u("0")), DataHora());
    EXPECT_EQ(LerDataIni(u("")), DataHora());
    EXPECT_EQ(LerDataIni(u("15/03/2019")), DataHora(2019, 3, 15));
    EXPECT_EQ(LerDataIni(u("2019-03-15")), DataHora(2019, 3, 15));
    EXPECT_EQ(LerDataIni(u("15-03-2019 10:05:07")), DataHora(2019, 3, 15, 10, 5, 7));
    // Unlike the number readers with a default, a date that can't be read throws. Both the
    // calendar and the clock are checked: 31 February and hour 25 are refused.
    for (const char* ruim : {"31/02/2019", "15/03/2019T10:00:00", "amanhã", "15/03/2019 25:00"})
        EXPECT_THROW(LerDataIni(u(ruim)), Erro) << ruim;
}

TEST(FormatoIni, LinhaQuebradaNumValorNaoCriaChaveNemSecao) {
    TextoIni ini;
    // Holds real line breaks followed by what would be a header and a key, and also backslashes.
    // Line breaks are written as \x0D and \x0A. A backslash is written as \x5C where \x and two
    // hex digits would otherwise be read as an escape, so \x41 comes back as four characters and
    // not as A, while C:\temp\x stays as it is.
    const QString perigoso = u("A\r\n[Emitente]\nCNPJCPF=1\\x41 C:\\temp\\x");
    ini.Gravar(u("Produto001"), u("xProd"), perigoso);
    ini.Gravar(u("Produto001"), u("cProd"), u("1"));
    const QString texto = ini.Texto();
    EXPECT_EQ(texto, u("[Produto001]\r\nxProd=A\\x0D\\x0A[Emitente]\\x0ACNPJCPF=1\\x5Cx41 C:\\temp\\x\r\n"
                       "cProd=1\r\n"));
    const TextoIni lido = TextoIni::Ler(texto);
    EXPECT_FALSE(lido.TemSecao(u("Emitente")));
    // Section and key are asked for in a different case from the one written, since lookup ignores
    // case.
    EXPECT_EQ(lido.Ler(u("produto001"), u("XPROD")), perigoso);
}

TEST(FormatoIni, LeituraDasLinhas) {
    // Covers a key before any header, a comment, a blank line, spaces around names and values, a
    // line without an equals sign and a repeated key. The line is cut at its first equals sign,
    // giving "1 = 2", and the first of the two a keys wins.
    const TextoIni ini = TextoIni::Ler(u("antes=1\n; nota\n\n  [ Sec ]  \n a = 1 = 2 \nvazio=\nsemigual\n"
                                         "a=outro\n[x]\n"));
    EXPECT_FALSE(ini.TemChave(u("Sec"), u("antes")));
    EXPECT_EQ(ini.Ler(u("sec"), u("A")), u("1 = 2"));
    EXPECT_TRUE(ini.TemChave(u("Sec"), u("vazio")));
    // The default stands in for a missing key, not for an empty one. With several names the first
    // key present decides, so vazio gives an empty text although a has a value.
    EXPECT_EQ(ini.Ler(u("Sec"), u("vazio"), u("padrão")), QString());
    EXPECT_EQ(ini.Ler(u("Sec"), u("falta"), u("padrão")), u("padrão"));
    EXPECT_EQ(ini.Ler(u("Sec"), {"falta", "vazio", "a"}, u("d")), QString());
    EXPECT_TRUE(ini.TemSecao(u("X")));
}

TEST_F(Ini, NotaSemChaveValidaERecusada) {
    auto& n = nfe.NotasFiscais().Add();
    teste::notaCompleta(n.NFe(), 1);
    try {
        n.GerarNFeIni();
        FAIL() << "sem chave";
    } catch (const EDUVoNFeException& e) {
        EXPECT_EQ(e.mensagem(), u("NFe Inconsistente para gerar INI. Chave Inválida."));
    }
    // With the configured model changed between the two attempts, the message starts with NFCe
    // instead of NFe.
    nfe.Configuracoes().Geral.ModeloDF = moNFCe;
    try {
        nfe.NotasFiscais().GerarIni();
        FAIL() << "sem chave";
    } catch (const EDUVoNFeException& e) {
        EXPECT_EQ(e.mensagem(), u("NFCe Inconsistente para gerar INI. Chave Inválida."));
    }
    // Generating the XML gives the note its key, after which the same list call succeeds. The ID
    // starts with state 35 and year 19.
    n.GerarXML();
    EXPECT_TRUE(nfe.NotasFiscais().GerarIni().startsWith(u("[infNFe]\r\nID=NFe3519")));
    nfe.NotasFiscais().Clear();
    EXPECT_EQ(nfe.NotasFiscais().GerarIni(), QString());
}

TEST_F(Ini, CabecalhoByteAByte) {
    auto& n = gerada(notaSimples);
    // The time is set on purpose: dhCont is written as a date alone, 14/03/2019, while dEmi keeps
    // its time.
    n.NFe().Ide.dhCont = DataHora(2019, 3, 14, 9, 30, 0);
    const QString ini = n.GerarNFeIni();
    EXPECT_TRUE(ini.startsWith(u("[infNFe]\r\nID=") + n.NFe().infNFe.ID +
                               u("\r\nVersao=4\r\n[Identificacao]\r\ncUF=35\r\nCodigo=87654321\r\nnatOp=VENDA\r\n"
                                 "indPag=0\r\nModelo=55\r\nSerie=1\r\nnNF=123\r\ndEmi=15/03/2019 10:00:00\r\n"
                                 "dSaiEnt=30/12/1899\r\ntpNF=1\r\nidDest=1\r\ncMunFG=3550308\r\ntpAmb=2\r\n"
                                 "tpImp=1\r\ntpemis=1\r\nfinNFe=1\r\nindFinal=1\r\nindPres=1\r\nprocEmi=0\r\n"
                                 "verProc=DUVoNFe\r\ndhCont=14/03/2019\r\nxJust=\r\n[Emitente]\r\n")));
    EXPECT_TRUE(ini.endsWith(u("cStat=0\r\nxMotivo=\r\n")));
    // No blank line separates sections and no LF stands without its CR. Writing twice must also
    // give the same text, so writing may not alter the note.
    EXPECT_FALSE(ini.contains(u("\r\n\r\n")));
    EXPECT_EQ(ini.count(QChar(u'\n')), ini.count(u("\r\n")));
    EXPECT_EQ(n.GerarNFeIni(), ini);

    // A version of zero is written as 2, and 3.10 loses its last zero like any other decimal. An
    // emission date at midnight loses its time.
    n.NFe().infNFe.setVersao(0);
    n.NFe().Ide.dEmi = DataHora(2019, 3, 15);
    EXPECT_EQ(chaves(n.GerarNFeIni(), u("infNFe")).last(), u("Versao=2"));
    EXPECT_TRUE(chaves(n.GerarNFeIni(), u("Identificacao")).contains(u("dEmi=15/03/2019")));
    n.NFe().infNFe.setVersao(3.10);
    EXPECT_EQ(chaves(n.GerarNFeIni(), u("infNFe")).last(), u("Versao=3,1"));
}

TEST_F(Ini, ReferenciasEPartes) {
    auto& n = gerada(notaSimples);
    auto& refs = n.NFe().Ide.NFref;
    // A blank reference gets no section but still uses up its number, so the CTe in second place
    // is NFRef002.
    refs.New().refNFe = u("   ");
    refs.New().refCTe = u("35190311222333000181570010000001231876543212");
    auto& ecf = refs.New().RefECF;
    ecf.modelo = ECFModRef2D;
    ecf.nECF = u("001");
    ecf.nCOO = u("000123");
    n.NFe().Dest.idEstrangeiro.clear();
    // An agency name alone doesn't bring in the Avulsa section, nor does a street alone bring in
    // Retirada.
    n.NFe().Avulsa.xOrgao = u("ORGAO");
    n.NFe().Retirada.xLgr = u("RUA");
    const QString ini = n.GerarNFeIni();
    const QStringList s = secoes(ini);
    EXPECT_FALSE(s.contains(u("NFRef001")));
    EXPECT_EQ(chaves(ini, u("NFRef002")), QStringList({u("Tipo=CTe"), u("refCTe=") + refs[1].refCTe}));
    EXPECT_EQ(chaves(ini, u("NFRef003")), QStringList({u("Tipo=ECF"), u("modelo=2D"), u("nECF=001"),
                                                       u("nCOO=000123")}));
    EXPECT_FALSE(s.contains(u("Avulsa")));
    EXPECT_FALSE(s.contains(u("Retirada")));
    const QStringList dest = chaves(ini, u("Destinatario"));
    EXPECT_EQ(dest.first(), u("CNPJCPF=11444777000161"));
    EXPECT_TRUE(dest.contains(u("IE=")));
}

// Gives the first item nested lists with blank entries, and two imports that differ in transport
// and intermediation. The second item gets fuel, vehicle and tax data that decide which of its
// sections appear.
void notaDeItens(TNFe& n) {
    teste::notaCompleta(n, 2);
    auto& p = n.Det[0].Prod;
    for (const char* nve : {"AA0001", "AA0002", "", "AA0004"})
        p.NVE.New().NVE = u(nve);
    for (int d = 0; d < 2; ++d) {
        auto& di = p.DI.New();
        di.nDi = QString::number(d + 1);
        di.tpViaTransp = d == 0 ? tvAerea : tvMaritima;
        di.vAFRMM = Moeda::deDouble(5);
        di.tpIntermedio = d == 0 ? tiContaPropria : tiEncomenda;
        di.CNPJ = u("11444777000161");
        for (int a = 0; a < 2; ++a)
            di.adi.New().nAdicao = a + 1;
    }
    p.detExport.New().nDraw = u("D1");
    p.detExport.New();
    p.detExport.New().nRE = u("R3");
    auto& i2 = n.Det[1];
    i2.Prod.comb.cProdANP = 320102001;
    i2.Imposto.IPI.cEnq = u("301");
    i2.Imposto.PIS.CST = pis99;
    i2.Imposto.ICMS.CST = cstPart10;
    i2.Prod.veicProd.chassi = u("9BWZZZ377VT004251");
}

TEST_F(Ini, SecoesDosItensEmOrdem) {
    auto& n = gerada(notaDeItens);
    const QString ini = n.GerarNFeIni();
    const QStringList s = secoes(ini);
    // Cuts out the sections from the first product up to the second. Each index takes three
    // digits: LADI001002001 is item 1, DI 2, addition 1.
    const QStringList item1 = s.mid(s.indexOf(u("Produto001")), s.indexOf(u("Produto002")) - s.indexOf(u("Produto001")));
    EXPECT_EQ(item1, QStringList({u("Produto001"), u("NVE001001"), u("NVE001002"), u("NVE001003"), u("DI001001"),
                                  u("LADI001001001"), u("LADI001001002"), u("DI001002"), u("LADI001002001"),
                                  u("LADI001002002"), u("detExport001001"), u("detExport001002"), u("ICMS001"),
                                  u("ICMSUFDEST001"), u("IPI001"), u("PIS001"), u("COFINS001")}));
    // Here a blank entry uses no number, unlike in NFRef: the fourth NVE becomes NVE001003.
    EXPECT_EQ(chaves(ini, u("NVE001003")), QStringList({u("NVE=AA0004")}));
    const QStringList di1 = chaves(ini, u("DI001001"));
    EXPECT_TRUE(di1.contains(u("tpViaTransp=4")));
    // vAFRMM and CNPJ are set on both imports, yet the first, by air and on own account, is
    // written without them. The second, by sea and to order, has both.
    EXPECT_FALSE(di1.join(QChar(u'|')).contains(u("vAFRMM")));
    EXPECT_FALSE(di1.join(QChar(u'|')).contains(u("CNPJ")));
    const QStringList di2 = chaves(ini, u("DI001002"));
    EXPECT_TRUE(di2.contains(u("vAFRMM=5")));
    EXPECT_TRUE(di2.contains(u("CNPJ=11444777000161")));
    EXPECT_TRUE(di2.contains(u("UFTerceiro=")));
    EXPECT_EQ(chaves(ini, u("detExport001002")).first(), u("nDraw="));

    // The enquadramento code alone is not enough to write a tax: cEnq is set on this item, but
    // there is no IPI002.
    EXPECT_EQ(s.mid(s.indexOf(u("Produto002"))).mid(0, 10),
              QStringList({u("Produto002"), u("Veiculo002"), u("Combustivel002"), u("CIDE002"), u("encerrante002"),
                           u("ICMSComb002"), u("ICMS002"), u("ICMSUFDEST002"), u("PIS002"), u("COFINS002")}));
    // The CST decides how much of PIS is written: six keys for 99, and the CST alone for 07.
    EXPECT_EQ(chaves(ini, u("PIS002")).size(), 6);
    EXPECT_EQ(chaves(ini, u("PIS001")), QStringList({u("CST=07")}));
    EXPECT_TRUE(chaves(ini, u("ICMS002")).contains(u("CST=10part")));
}

TEST_F(Ini, SecoesDoFecho) {
    auto& n = gerada(notaSimples);
    auto& t = n.NFe().Transp;
    t.Vol.New().Lacres.New().nLacre = u("L1");
    t.Vol[0].Lacres.New().nLacre = u("L2");
    // An empty volume still gets its section, Volume002, in contrast to the blank NVE.
    t.Vol.New();
    n.NFe().pag.New().tPag = fpCartaoCredito;
    n.NFe().pag.vTroco = Moeda::deDouble(1.5);
    const QString ini = n.GerarNFeIni();
    const QStringList s = secoes(ini);
    EXPECT_EQ(s.mid(s.indexOf(u("Transportador"))),
              QStringList({u("Transportador"), u("Volume001"), u("Lacre001001"), u("Lacre001002"), u("Volume002"),
                           u("Fatura"), u("pag001"), u("pag002"), u("DadosAdicionais"), u("cana"), u("procNFe")}));
    // The change belongs to the list of payments, not to one payment, so it is written once, as
    // the last key of the last pag section. Without payments it has no place in the text.
    EXPECT_EQ(ini.count(u("vTroco=")), 1);
    EXPECT_EQ(chaves(ini, u("pag002")).last(), u("vTroco=1,5"));
    EXPECT_TRUE(chaves(ini, u("procNFe")).contains(u("tpAmb=1")));

    n.NFe().pag.Clear();
    EXPECT_FALSE(n.GerarNFeIni().contains(u("vTroco")));
}

TEST_F(Ini, ListaAlemDoQueONumeroComportaERecusada) {
    auto& n = gerada(notaSimples);
    // Section numbers have three digits, so 999 is the last that fits. The 1000 entries added here
    // must raise an error that names the list, rather than be cut short.
    for (int i = 0; i < 1000; ++i)
        n.NFe().Cobr.Dup.New().nDup = QString::number(i);
    try {
        n.GerarNFeIni();
        FAIL() << "1000 duplicatas";
    } catch (const EDUVoNFeException& e) {
        EXPECT_TRUE(e.mensagem().contains(u("Dup"))) << e.mensagem().toStdString();
    }
}

// The note written and read back gives the same INI and the same XML; what the INI form does not carry
// (authorised parties, technical contact, the places' names and countries) is left as the import reads it.
TEST_F(Ini, IdaEVoltaDevolveAMesmaNota) {
    auto montar = [](TNFe& n) {
        teste::notaRica(n);
        n.autXML.Clear();
        n.infRespTec = {};
        n.Entrega.xNome.clear();
        // Import fills the country with 1058 and BRASIL, so the original needs the same values for
        // the XML to match. The casts give the braced list a single pointer type.
        for (TLocal* l : {static_cast<TLocal*>(&n.Retirada), static_cast<TLocal*>(&n.Entrega)}) {
            l->cPais = 1058;
            l->xPais = u("BRASIL");
        }
        auto& p = n.Det[2].Prod;
        p.NVE.New().NVE = u("CD5678");
        p.rastro.New().nLote = u("L9");
        p.DI[0].adi.New().nAdicao = 2;
        p.DI[0].tpIntermedio = tiContaOrdem;
        p.DI[0].CNPJ = u("11444777000161");
        p.DI[0].UFTerceiro = u("RJ");
        p.detExport.New().nRE = u("999");
        p.veicProd.chassi = u("9BWZZZ377VT004251");
        p.veicProd.anoMod = 2019;
        p.comb.ICMSInter.vBCICMSSTDest = teste::m(5);
        p.comb.ICMSCons.vBCICMSSTCons = teste::m(6);
        p.comb.ICMSCons.UFcons = u("RJ");
        n.Det[1].Imposto.ICMS.CST = cstPart10;
        n.Det[1].Imposto.ICMS.UFST = u("RJ");
        n.Det[1].Imposto.ICMS.pBCOp = teste::m(100);
        n.Det[0].Imposto.PISST.vBc = teste::m(1);
        n.Det[0].Imposto.COFINSST.vBC = teste::m(1);
        // A line break and a literal \x41 inside a value make the round trip cover escaping as
        // well.
        n.Det[0].infAdProd = u("LINHA 1\r\nLINHA 2 \\x41");
        n.Ide.NFref.New().RefNF.CNPJ = u("11444777000161");
        n.Ide.NFref[1].RefNF.AAMM = u("1903");
        n.Ide.NFref[1].RefNF.modelo = 1;
        n.Avulsa.CNPJ = u("11444777000161");
        n.Avulsa.dEmi = DataHora(2019, 3, 1);
        n.InfAdic.procRef.New().nProc = u("PROC2");
        n.pag.New().tPag = fpCartaoCredito;
        n.pag[1].tBand = bcVisa;
        n.pag.vTroco = teste::m(0.5);
        n.Transp.Vol.New().qVol = 1;
    };
    auto& original = gerada(montar);
    const QString ini = original.GerarNFeIni();
    TNFe& copia = lida(ini);
    // The original is at position 0 and the note read from text at 1. The load from file further
    // down adds position 2.
    auto& nota = nfe.NotasFiscais()[1];
    EXPECT_EQ(nota.GerarNFeIni(), ini);
    // Equal INI text can't reveal a field that the writer leaves out, because it would be absent
    // from both. Comparing the XML does.
    EXPECT_EQ(nota.XML(), original.XML());
    EXPECT_EQ(copia.Det[0].infAdProd, original.NFe().Det[0].infAdProd);
    EXPECT_EQ(copia.Det[1].Imposto.ICMS.CST, cstPart10);
    EXPECT_EQ(copia.Det[2].Prod.med.Count(), 1);

    // Saved to a file as UTF-8, the text reads back the same way.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(u("nota.ini"));
    gravar(arquivo, ini.toUtf8());
    ASSERT_TRUE(nfe.NotasFiscais().LoadFromIni(arquivo));
    EXPECT_EQ(nfe.NotasFiscais()[2].XML(), original.XML());
}

TEST_F(Ini, ImportacaoComPadroesESegundosNomes) {
    // The text gives neither emission type nor environment, so both must come from these settings.
    nfe.Configuracoes().Geral.FormaEmissao = teContingencia;
    nfe.Configuracoes().WebServices.Ambiente = taProducao;
    // Mixes section and key names with their alternatives, such as ide, emit, det003, Numero and
    // Razao. An empty cProd still counts as an item, but Produto004 has no cProd at all and ends
    // the list, so Produto005 is not read.
    const TNFe& n = lida(u("[ide]\r\ncUF=35\r\nNumero=7\r\n[emit]\r\nCNPJ=11222333000181\r\nRazao=EMPRESA\r\n"
                           "UF=RJ\r\nCidadeCod=3304557\r\n[Produto001]\r\nCodigo=A\r\nUnidade=CX\r\n"
                           "Quantidade=2,5\r\nValorUnitario=1.5\r\n[Produto002]\r\ncProd=\r\nqCom=1.234,56\r\n"
                           "[det003]\r\ncProd=C\r\n[Produto004]\r\nxProd=SEM CODIGO\r\n"
                           "[Produto005]\r\ncProd=NAO LIDO\r\n"));
    EXPECT_EQ(n.Ide.modelo, 65);
    EXPECT_EQ(n.Ide.serie, 1);
    EXPECT_EQ(n.Ide.nNF, 7);
    EXPECT_EQ(n.Ide.verProc, u("DUVoNFe"));
    EXPECT_EQ(n.Ide.tpEmis, teContingencia);
    EXPECT_EQ(n.Ide.tpAmb, taProducao);
    // The issuer's address overrides the header: cUF=35 in the text becomes 33 because the issuer
    // is in RJ, and cMunFG takes the issuer's city.
    EXPECT_EQ(n.Ide.cUF, 33);
    EXPECT_EQ(n.Ide.cMunFG, 3304557);
    EXPECT_EQ(n.Emit.xNome, u("EMPRESA"));
    EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(n.Emit.EnderEmit.xPais, u("BRASIL"));
    EXPECT_EQ(n.infNFe.VersaoCentesimos(), 400);
    ASSERT_EQ(n.Det.Count(), 3);
    const TProd& p = n.Det[0].Prod;
    EXPECT_EQ(p.cProd, u("A"));
    // The taxable unit, quantity and price are absent from the text and take the commercial ones.
    EXPECT_EQ(p.uTrib, u("CX"));
    EXPECT_EQ(p.qTrib, Moeda::deDouble(2.5));
    EXPECT_EQ(p.vUnTrib, 1.5);
    EXPECT_EQ(p.cEAN, QString());
    EXPECT_EQ(n.Det[1].Prod.cProd, QString());
    // 1.234,56 can't be read as a number, and for this field that gives zero instead of an error.
    EXPECT_EQ(n.Det[1].Prod.qCom, Moeda());
    EXPECT_EQ(n.Det[2].Prod.cProd, u("C"));
    EXPECT_EQ(n.Det[2].Prod.nItem, 3);
    EXPECT_FALSE(nfe.NotasFiscais()[0].XML().isEmpty());
}

TEST_F(Ini, ListasTerminamNaPrimeiraFalta) {
    // Lists are read by number until one is missing: without NFref003, NFref004 is ignored. For
    // NVE an empty value also ends the list, so the fourth is lost. The references have no Tipo,
    // yet CNPJ with Modelo lands in RefNF, and IE with CPF in RefNFP.
    const TNFe& n = lida(u("[Emitente]\r\nUF=SP\r\n"
                           "[NFref001]\r\nCNPJ=11444777000161\r\nModelo=1\r\n[NFref002]\r\nIE=123\r\nCPF=12345678909\r\n"
                           "[NFref004]\r\nrefNFe=X\r\n"
                           "[Produto001]\r\ncProd=1\r\n[NVE001001]\r\nNVE=A\r\n[NVE001002]\r\nNVE=B\r\n"
                           "[NVE001003]\r\nNVE=\r\n[NVE001004]\r\nNVE=D\r\n"
                           "[Medicamento001001]\r\nnLote=L\r\n"
                           "[IPI001]\r\nCST=77\r\nvIPI=5\r\n[PISST001]\r\nvBC=3\r\n"
                           "[ISSQN001]\r\nvBC=0\r\ncMunFG=1\r\n[ICMS001]\r\nCST=10part\r\n"
                           "[pag001]\r\ntpag=03\r\nvPag=10\r\nvTroco=1,5\r\n[pag002]\r\ntPag=01\r\n"
                           "[Volume001]\r\nqVol=2\r\n[Lacre001001]\r\nnLacre=X\r\n[lacres001001]\r\nnLacre=Y\r\n"
                           "[Duplicata001]\r\nNumero=FIM\r\n"));
    ASSERT_EQ(n.Ide.NFref.Count(), 2);
    EXPECT_EQ(n.Ide.NFref[0].RefNF.CNPJ, u("11444777000161"));
    EXPECT_EQ(n.Ide.NFref[0].RefNF.modelo, 1);
    EXPECT_EQ(n.Ide.NFref[1].RefNFP.CNPJCPF, u("12345678909"));
    const TDetCollectionItem& d = n.Det[0];
    EXPECT_EQ(d.Prod.NVE.Count(), 2);
    EXPECT_EQ(d.Prod.med.Count(), 0);
    // An unknown CST falls back to ipi00, and the vIPI of 5 is not taken.
    EXPECT_EQ(d.Imposto.IPI.CST, ipi00);
    EXPECT_EQ(d.Imposto.IPI.vIPI, Moeda());
    EXPECT_EQ(d.Imposto.PISST.vBc, Moeda::deDouble(3));
    // With a vBC of zero the ISSQN section is not taken, so its cMunFG of 1 stays out.
    EXPECT_EQ(d.Imposto.ISSQN.cMunFG, 0);
    EXPECT_EQ(d.Imposto.ICMS.CST, cstPart10);
    ASSERT_EQ(n.pag.Count(), 2);
    EXPECT_EQ(n.pag[0].tPag, fpCartaoCredito);
    // vTroco stands in pag001 here, while pag002 follows without it, and the result is zero.
    EXPECT_EQ(n.pag.vTroco, Moeda());
    ASSERT_EQ(n.Transp.Vol.Count(), 1);
    // When both names exist for the same number, lacres wins over Lacre.
    EXPECT_EQ(n.Transp.Vol[0].Lacres[0].nLacre, u("Y"));
    // A duplicate numbered FIM marks the end of the list and is not itself added.
    EXPECT_EQ(n.Cobr.Dup.Count(), 0);
}

TEST_F(Ini, FalhaDeConversaoParaALeituraEMantemANota) {
    struct {
        const char* texto;
        const char* mensagem;
    } casos[] = {
        {"[Produto001]\r\ncProd=1\r\nxProd=LIDO\r\n[ISSQN001]\r\nvBC=10\r\n", "'' não é um número inteiro válido."},
        {"[Identificacao]\r\ndEmi=32/01/2019\r\n", "'32/01/2019' não é uma data válida."},
        {"[Volume001]\r\nqVol=dois\r\n", "'dois' não é um número inteiro válido."},
    };
    for (const auto& c : casos) {
        // Clearing first makes the count of 1 below mean that this failed load left its own note
        // in the list.
        nfe.NotasFiscais().Clear();
        try {
            nfe.NotasFiscais().LoadFromIni(u(c.texto));
            // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test.
            ADD_FAILURE() << c.texto;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), u(c.mensagem));
        }
        EXPECT_EQ(nfe.NotasFiscais().Count(), 1);
    }
    nfe.NotasFiscais().Clear();
    EXPECT_THROW(nfe.NotasFiscais().LoadFromIni(u("[Produto001]\r\ncProd=1\r\nxProd=LIDO\r\n[ISSQN001]\r\nvBC=10\r\n")),
                 Erro);
    // What was read before the error stays in the note, so a caller that catches it finds a partly
    // filled note.
    EXPECT_EQ(nfe.NotasFiscais()[0].NFe().Det[0].Prod.xProd, u("LIDO"));
}

TEST_F(Ini, ConteudoOuArquivo) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(u("nota.ini"));
    // The same path is written first in Windows-1252 and then in UTF-8 with bare LF, and both must
    // read correctly. The \x41 is an escape in the file and comes back as A.
    gravar(arquivo, core::paraWindows1252(u("[Identificacao]\r\nnatOp=OPERAÇÃO \\x41\r\n")));
    EXPECT_EQ(lida(arquivo).Ide.natOp, u("OPERAÇÃO A"));
    gravar(arquivo, u("[Identificacao]\nnatOp=AÇÃO €\n").toUtf8());
    auto& n = nfe.NotasFiscais().Add();
    EXPECT_TRUE(n.LerIniArquivo(arquivo));
    EXPECT_EQ(n.NFe().Ide.natOp, u("AÇÃO €"));
    // An incomplete escape such as \x4g stays as typed. A character that Windows-1252 lacks
    // becomes a question mark, while the euro sign above survives because that code page has it.
    EXPECT_EQ(lida(u("[Identificacao]\r\nnatOp=\\x41\\x4g \u4e2d")).Ide.natOp, u("A\\x4g ?"));

    struct {
        const char* argumento;
        const char* mensagem;
    } ruins[] = {{"<a>", "String INI informada não é válida."},
                 {"", "String INI informada não é válida."},
                 {"x.ini", "Arquivo: x.ini não encontrado."}};
    for (const auto& c : ruins) {
        try {
            nfe.NotasFiscais().Add().LerArqIni(u(c.argumento));
            ADD_FAILURE() << c.argumento;
        } catch (const EDUVoNFeException& e) {
            EXPECT_EQ(e.mensagem(), u(c.mensagem));
        }
    }
    // A long argument that is neither INI content nor an existing file must also end in the
    // component's own exception.
    EXPECT_THROW(nfe.NotasFiscais().Add().LerArqIni(QString(300, u'a')), EDUVoNFeException);
    // Content given as content is never taken as a file name, and the other way round.
    EXPECT_THROW(nfe.NotasFiscais().Add().LerIniArquivo(u("[a]\r\nb=c")), EDUVoNFeException);
    // The path is parsed as INI text here. Text without any section is accepted, so a true result
    // doesn't mean that note data was found.
    EXPECT_TRUE(nfe.NotasFiscais().Add().LerIniTexto(arquivo));
}

}  // namespace
