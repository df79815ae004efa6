/*
 * Builds notes in memory with small helper functions, runs the writer over them and compares
 * fragments of the XML and the list of alerts. Problems in the data are expected as alerts beside
 * a complete document, not as exceptions. The writer also changes the note it is given, filling in
 * the key, the check digit and a drawn code, so a note written twice is not quite the same note. A
 * set of whole notes is finally validated against the XML schema with libxml2.
 */
#include "nfe/chave.h"
#include "nfe/escrita.h"
#include "nfe/fuso_horario.h"
#include "apoio.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <QDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }
// A key from its first 43 digits and the check digit they give.
QString comDigito(const char* corpo) {
    int dv = 0;
    GerarDigitoChave(u(corpo), dv);
    return u(corpo) + QString::number(dv);
}
Moeda m(double v) { return Moeda::deDouble(v); }

// Schema errors of a document, one per line; empty when it validates.
QString errosDoSchema(const QString& xml) {
    // Static because the error callback below is a lambda without captures, the only kind that
    // converts to the C function pointer libxml2 takes; it can still name a static variable. The
    // text is cleared on entry, so errors of one document do not reach the next.
    static QString erros;
    erros.clear();
    // The schema is found through the OMBRISA_FONTES environment variable, which must point at the
    // directory holding schemas.
    const QByteArray caminho =
        QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(QStringLiteral("schemas/nfe_v4.00.xsd")).toLocal8Bit();
    // Parsed on the first call and kept until the process ends, since the same schema serves every
    // document. A failed parse is remembered too: the pointer stays null and each call returns a
    // text, which makes the comparison with an empty result fail instead of passing.
    static xmlSchemaPtr schema = [&] {
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(caminho.constData());
        xmlSchemaPtr s = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        return s;
    }();
    if (!schema)
        return QStringLiteral("schema not loaded");
    const QByteArray dados = xml.toUtf8();
    // A document that does not parse has nothing to validate, so it is reported separately.
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    xmlDocPtr doc = xmlReadMemory(dados.constData(), static_cast<int>(dados.size()), "nota.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc)
        return QStringLiteral("not well-formed");
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(
        vc, [](void*, xmlError* e) { erros += QString::fromUtf8(e->message); }, nullptr);
    xmlSchemaValidateDoc(vc, doc);
    // The context and the document belong to this call and are freed here; the schema is shared
    // and must not be.
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    return erros;
}

// The time zone configuration is shared by the whole process, so the fixture saves it before each
// test and puts it back afterwards.
class Escrita : public ::testing::Test {
protected:
    void SetUp() override {
        anterior.Assign(ObterTimeZoneConf());
        // With tzPCN the offset in the written dates follows the state of the note instead of the
        // machine's clock settings: SP gives -03:00 and AM gives -04:00. Without it the expected
        // texts would depend on where the tests run.
        ObterTimeZoneConf().setModoDeteccao(tzPCN);
    }
    // Google Test calls this even after a failed ASSERT, so the changed setting does not leak into
    // other tests.
    void TearDown() override { ObterTimeZoneConf().Assign(anterior); }
    TTimeZoneConf anterior;
};

// The note of the identification example: SP, 15/03/2019 10:00, number 123, code 87654321.
void cabecalho(TNFe& n, int modelo = 55) {
    n.infNFe.setVersao(4.0);
    auto& i = n.Ide;
    i.cUF = 35;
    // A nonzero code keeps the writer from drawing one, which makes the access key, and every text
    // compared with it, the same on each run.
    i.cNF = 87654321;
    i.natOp = u("VENDA");
    i.modelo = modelo;
    i.serie = 1;
    i.nNF = 123;
    i.dEmi = DataHora(2019, 3, 15, 10, 0, 0);
    i.tpNF = tnSaida;
    i.idDest = doInterna;
    i.cMunFG = 3550308;
    i.tpImp = modelo == 65 ? tiNFCe : tiRetrato;
    i.tpEmis = teNormal;
    // This environment makes the writer replace the recipient's name with a fixed notice, so
    // CLIENTE does not appear in the XML of these notes.
    i.tpAmb = taHomologacao;
    i.finNFe = fnNormal;
    i.indFinal = cfConsumidorFinal;
    i.indPres = pcPresencial;
    i.procEmi = peAplicativoContribuinte;
    i.verProc = u("DUVoNFe");
}

// Several values are given in a form the writer has to change: the phone loses its punctuation and
// becomes 1133334444, and the number 5 is padded to 005. The postal code is an integer, so the
// leading zero of 01001000 is not in it.
void emitente(TNFe& n) {
    auto& e = n.Emit;
    e.CNPJCPF = u("11222333000181");
    e.xNome = u("EMPRESA TESTE LTDA");
    e.EnderEmit.xLgr = u("RUA DAS FLORES");
    e.EnderEmit.nro = u("5");
    e.EnderEmit.xBairro = u("CENTRO");
    e.EnderEmit.cMun = 3550308;
    e.EnderEmit.xMun = u("SAO PAULO");
    e.EnderEmit.UF = u("SP");
    e.EnderEmit.CEP = 1001000;
    e.EnderEmit.fone = u("(11) 3333-4444");
    e.IE = u("123.456.789.110");
    e.CRT = crtRegimeNormal;
}

void destinatario(TNFe& n) {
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
}

// Appends an item and returns a reference into the note, so a change made through it reaches the
// next writing. The defaults keep the taxes small, with codes that a test overrides one at a time.
TDetCollectionItem& item(TNFe& n, double valor = 10) {
    auto& d = n.Det.New();
    auto& p = d.Prod;
    // Count already includes the item just added, so numbering starts at 1, while the collection
    // is indexed from 0: the second item has nItem 2 and is Det[1].
    p.nItem = n.Det.Count();
    p.cProd = QString::number(p.nItem);
    p.cEAN = u("SEM GTIN");
    p.xProd = u("PRODUTO");
    p.NCM = u("84713012");
    // The dot is not part of the code in the XML, where it must come out as 5102.
    p.CFOP = u("5.102");
    p.uCom = u("UN");
    p.qCom = m(1);
    // The unit price is a plain double because it is written with ten decimals, against two for
    // the Moeda total in vProd.
    p.vUnCom = valor;
    p.vProd = m(valor);
    p.cEANTrib = u("SEM GTIN");
    p.uTrib = u("UN");
    p.qTrib = m(1);
    p.vUnTrib = valor;
    p.IndTot = itSomaTotalNFe;
    d.Imposto.ICMS.CST = cst00;
    d.Imposto.PIS.CST = pis07;
    d.Imposto.COFINS.CST = cof07;
    d.Imposto.IPI.CST = ipi53;
    return d;
}

// Sums the items present at the time of the call, so it has to come after the last item is added.
// It also appends a cash payment for the same amount, and a second call would add another.
void totais(TNFe& n) {
    Moeda soma;
    for (int i = 0; i < n.Det.Count(); ++i)
        soma += n.Det[i].Prod.vProd;
    n.Total.ICMSTot.vProd = soma;
    // The note total is the sum of the products alone; no ST, freight or discount is added. For
    // one item of 10 that is 10.00, and setting 10.01 later is enough to raise the total alert.
    n.Total.ICMSTot.vNF = soma;
    auto& p = n.pag.New();
    p.tPag = fpDinheiro;
    p.vPag = soma;
}

// The signature texts have to be set before writing, since the schema demands a signature element.
// Schema validation looks at their form only and does not compare the digest with the document.
void assinar(TNFe& n) {
    n.signature.DigestValue = u("AAECAwQFBgcICQoLDA0ODxAREhM=");
    n.signature.SignatureValue = u("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=");
    n.signature.X509Certificate = u("MIIBszCCAVmgAwIBAgIUQUJD");
}

// Creates a fresh writer, runs it and returns the XML; with the second argument the caller also
// gets the writer, to read its alerts and its key.
QString gerar(TNFe& n, TNFeW** fora = nullptr) {
    // The last writer stays alive so the caller can inspect it, but the next call deletes it. A
    // pointer taken earlier is then dangling, even if that next call did not ask for a writer, so
    // tests pass the pointer again before reading alerts.
    static TNFeW* w = nullptr;
    delete w;
    w = new TNFeW(n);
    w->GerarXml();
    if (fora)
        *fora = w;
    return w->Gerador.ArquivoFormatoXML;
}

TEST_F(Escrita, IdentificacaoAbreComAChaveInteira) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    n.Ide.tpAmb = taHomologacao;
    const QString xml = gerar(n);
    // The key is 35 (state), 1903 (year and month), the CNPJ, 55 (model), 001 (series), 000000123
    // (number), 1 (emission type), 87654321 (code) and the check digit 2: 44 digits after the NFe
    // prefix. Writing stores it in the note along with cDV.
    EXPECT_EQ(n.infNFe.ID, u("NFe35190311222333000181550010000001231876543212"));
    EXPECT_EQ(n.Ide.cDV, 2);
    // The whole opening is compared as one text because the order of the elements is fixed by the
    // schema; a correct value in another position would be just as wrong.
    const QString esperado = u(
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" "
        "Id=\"NFe35190311222333000181550010000001231876543212\"><ide><cUF>35</cUF><cNF>87654321</cNF><natOp>VENDA</"
        "natOp><mod>55</mod><serie>1</serie><nNF>123</nNF><dhEmi>2019-03-15T10:00:00-03:00</dhEmi><tpNF>1</"
        "tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>2</cDV><tpAmb>2</"
        "tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi><verProc>DUVoNFe</"
        "verProc></ide>");
    EXPECT_TRUE(xml.startsWith(esperado)) << xml.left(esperado.size() + 40).toStdString();
}

TEST_F(Escrita, VersaoDecideIndPagESaida) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    n.Ide.dSaiEnt = DataHora(2019, 3, 16, 8, 0, 0);
    EXPECT_FALSE(gerar(n).contains(u("<indPag>")));
    EXPECT_TRUE(gerar(n).contains(u("<dhSaiEnt>2019-03-16T08:00:00-03:00</dhSaiEnt>")));
    n.infNFe.setVersao(3.10);
    // The payment indicator belongs to ide only in the older layout. It sits between natOp and mod
    // there, and 4.00 leaves it out.
    EXPECT_TRUE(gerar(n).contains(u("<natOp>VENDA</natOp><indPag>0</indPag><mod>55</mod>")));
    n.infNFe.setVersao(4.0);
    // The departure date is still set in the note, so its absence comes from the model alone: an
    // NFC-e does not carry one.
    n.Ide.modelo = 65;
    EXPECT_FALSE(gerar(n).contains(u("dhSaiEnt")));
    n.Ide.cUF = 13;  // AM
    EXPECT_TRUE(gerar(n).contains(u("<dhEmi>2019-03-15T10:00:00-04:00</dhEmi>")));
}

TEST_F(Escrita, ReferenciasEContagem) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    auto& r = n.Ide.NFref.New();
    // One entry carries both a key and the data of a paper invoice, and both are written inside
    // the same NFref.
    r.refNFe = u("35190311222333000181550010000001231876543212");
    r.RefNF.nNF = 5;
    r.RefNF.cUF = 35;
    r.RefNF.AAMM = u("1903");
    r.RefNF.CNPJ = u("11222333000181");
    // Model 2 is accepted as a reference from 4.00 on and not in 3.10, so the same entry raises an
    // alert once the version is lowered.
    r.RefNF.modelo = 2;
    r.RefNF.serie = 1;
    TNFeW* w = nullptr;
    QString xml = gerar(n, &w);
    EXPECT_TRUE(xml.contains(u("<NFref><refNFe>35190311222333000181550010000001231876543212</refNFe><refNF>")));
    EXPECT_FALSE(w->Gerador.ListaDeAlertas.join(u("\n")).contains(u("Modelo de documento inválido")));
    n.infNFe.setVersao(3.10);
    gerar(n, &w);
    EXPECT_TRUE(w->Gerador.ListaDeAlertas.join(u("\n")).contains(u("Modelo de documento inválido")));

    n.infNFe.setVersao(4.0);
    n.Ide.NFref.Clear();
    // One more than the limit of 500, and each key ends in 3 where its check digit is 2. Nothing
    // is cut: all 501 are written, with one alert for the group's size and one per bad key.
    for (int i = 0; i < 501; ++i)
        n.Ide.NFref.New().refNFe = u("35190311222333000181550010000001231876543213");
    xml = gerar(n, &w);
    EXPECT_EQ(xml.count(u("<NFref>")), 501);
    EXPECT_EQ(w->Gerador.ListaDeAlertas.filter(u("Máximo 500")).size(), 1);
    EXPECT_EQ(w->Gerador.ListaDeAlertas.filter(u("ID:B13/refNFe")).size(), 501);  // bad check digit
}

TEST_F(Escrita, ProtocoloEnvolveEEscapaSeusTextos) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    TNFeW* w = nullptr;
    EXPECT_TRUE(gerar(n, &w).startsWith(u("<NFe ")));
    // The file name is the key without the NFe prefix that the Id attribute carries.
    EXPECT_EQ(w->ObterNomeArquivo(), u("35190311222333000181550010000001231876543212-nfe.xml"));
    // Once the protocol is filled in, the root becomes nfeProc and the NFe element moves inside
    // it. Code that expects NFe at the start of the text has to allow for both.
    n.procNFe.nProt = u("135190000000001");
    n.procNFe.chNFe = u("35190311222333000181550010000001231876543212");
    n.procNFe.xMotivo = u("Autorizado <o> uso & \"ok\"");
    n.procNFe.cStat = 100;
    n.procNFe.dhRecbto = DataHora(2019, 3, 15, 10, 1, 0);
    const QString xml = gerar(n);
    EXPECT_TRUE(xml.startsWith(u("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe ")));
    // The protocol's environment is written as 1 although the note itself is in environment 2, so
    // it does not come from the note.
    EXPECT_TRUE(xml.contains(u("</NFe><protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb>")));
    EXPECT_TRUE(xml.contains(u("<dhRecbto>2019-03-15T10:01:00-03:00</dhRecbto>")));
    EXPECT_TRUE(xml.contains(u("<xMotivo>Autorizado &lt;o&gt; uso &amp; &quot;ok&quot;</xMotivo>")));
    EXPECT_TRUE(xml.endsWith(u("</infProt></protNFe></nfeProc>")));
}

TEST_F(Escrita, CnpjComLetrasViraAlertaENaoExcecao) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    // This number passes the CNPJ check in the documents test, letters included. Writing it must
    // still end in a closed document with alerts, so a caller learns of the problem from the list
    // and not from an exception.
    n.Emit.CNPJCPF = u("12ABC34501DE35");
    TNFeW* w = nullptr;
    EXPECT_NO_THROW(gerar(n, &w));
    EXPECT_FALSE(w->Gerador.ListaDeAlertas.isEmpty());
    EXPECT_TRUE(w->Gerador.ArquivoFormatoXML.contains(u("</infNFe></NFe>")));
}

TEST_F(Escrita, PartesELugares) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    destinatario(n);
    // A country left at 0 is written as 1058, Brazil.
    n.Emit.EnderEmit.cPais = 0;
    n.Emit.IE = u("ISENTO");
    QString xml = gerar(n);
    EXPECT_TRUE(xml.contains(u("<nro>005</nro>")));
    EXPECT_TRUE(xml.contains(u("<cPais>1058</cPais>")));
    EXPECT_TRUE(xml.contains(u("<fone>1133334444</fone>")));
    EXPECT_TRUE(xml.contains(u("<IE>ISENTO</IE>")));
    EXPECT_TRUE(xml.contains(u("<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>")));

    // A foreign recipient.
    n.Dest.CNPJCPF.clear();
    n.Dest.EnderDest.cPais = 5860;
    n.Dest.EnderDest.xPais = u("PARAGUAI");
    xml = gerar(n);
    EXPECT_TRUE(xml.contains(u("<dest><idEstrangeiro/>")));
    EXPECT_TRUE(xml.contains(u("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>")));

    // An anonymous NFC-e consumer has no dest; with only a CPF and no street, no enderDest.
    TNFe c;
    cabecalho(c, 65);
    emitente(c);
    c.Ide.tpAmb = taProducao;
    EXPECT_FALSE(gerar(c).contains(u("<dest>")));
    c.Dest.CNPJCPF = u("52998224725");
    EXPECT_TRUE(gerar(c).contains(u("<dest><CPF>52998224725</CPF><indIEDest>")));

    TNFeW* w = nullptr;
    // One above the limit of 10: as with references, the extra entry is written and a single alert
    // reports the excess.
    for (int i = 0; i < 11; ++i)
        n.autXML.New().CNPJCPF = u("11222333000181");
    n.Entrega.xLgr = u("RUA X");
    // 123 is no municipality code, and the alert has to name the field of the delivery address,
    // G07, since other addresses have a cMun too.
    n.Entrega.cMun = 123;
    xml = gerar(n, &w);
    EXPECT_EQ(xml.count(u("<autXML>")), 11);
    EXPECT_EQ(w->Gerador.ListaDeAlertas.filter(u("Máximo 10")).size(), 1);
    EXPECT_EQ(w->Gerador.ListaDeAlertas.filter(u("ID:G07/cMun")).size(), 1);
}

TEST_F(Escrita, ProdutoEGtin) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    item(n);
    const QString xml = gerar(n);
    // Quantities take four decimals, unit prices ten and totals two. The text pins these widths
    // and the order of the elements together.
    EXPECT_TRUE(xml.contains(
        u("<det nItem=\"1\"><prod><cProd>1</cProd><cEAN>SEM GTIN</cEAN><xProd>PRODUTO</xProd><NCM>84713012</NCM>"
          "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>10.0000000000</vUnCom><vProd>10.00</vProd>"
          "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>10.0000000000</vUnTrib>"
          "<indTot>1</indTot></prod>")))
        << xml.toStdString();

    // For 7891234567895 the odd positions add up to 36 and the even ones to 33, and 36 + 3 x 33 =
    // 135, so 5 completes 140 and the 4 of the first case is refused. Blanks are reported as
    // empty, whereas a truly empty value raises nothing.
    const struct {
        const char* gtin;
        const char* alerta;
    } casos[] = {
        {"7891234567894", "Código GTIN inválido."},
        {"78912", "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres."},
        {"78912A4567895", "Código GTIN inválido, o código GTIN deve conter somente números."},
        {"   ", "GTIN não pode ser vazio."},
        {"7891234567895", nullptr},
        {"", nullptr},
    };
    for (const auto& c : casos) {
        n.Det[0].Prod.cEAN = u(c.gtin);
        TNFeW* w = nullptr;
        gerar(n, &w);
        const QStringList a = w->Gerador.ListaDeAlertas.filter(u("ID:I03/cEAN"));
        if (c.alerta) {
            // Stops the test here when the count is wrong, because the next line indexes the list.
            ASSERT_EQ(a.size(), 1) << c.gtin;
            EXPECT_TRUE(a[0].contains(u(c.alerta))) << a[0].toStdString();
        } else {
            EXPECT_TRUE(a.isEmpty()) << c.gtin;
        }
    }
}

TEST_F(Escrita, FormasDeIcms) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    // The reference points into the note, so the changes below take effect at the next call of
    // gerar without fetching the item again.
    auto& icms = item(n).Imposto.ICMS;
    icms.pICMS = m(18);
    icms.pFCP = m(2);
    QString xml = gerar(n);
    // Under CST 00 the poverty fund is written as rate and value without a base of its own, unlike
    // the groups that carry vBCFCP.
    EXPECT_TRUE(xml.contains(u("<pICMS>18.0000</pICMS><vICMS>0.00</vICMS><pFCP>2.0000</pFCP><vFCP>0.00</vFCP>")));
    EXPECT_FALSE(xml.contains(u("vBCFCP")));
    // Rates have four decimals in 4.00 and two in 3.0.
    n.infNFe.setVersao(3.0);
    EXPECT_TRUE(gerar(n).contains(u("<pICMS>18.00</pICMS>")));
    n.infNFe.setVersao(4.0);

    // The group name does not follow from the CST alone: 41 goes into ICMS40, the ST transfer of
    // 60 is ICMS60 in 3.1 and ICMSST in 4.00, and 45 has no group id, which leaves a bare ICMS
    // inside ICMS. The shared-tax case writes an empty UFST because the state was not given.
    const struct {
        TpcnCSTIcms cst;
        double versao;
        const char* trecho;
    } casos[] = {
        {cst41, 4.0, "<ICMS><ICMS40><orig>0</orig><CST>41</CST></ICMS40></ICMS>"},
        {cstRep60, 3.1, "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>"},
        {cstRep60, 4.0, "<ICMSST><orig>0</orig><CST>60</CST><vBCSTRet>"},
        {cst45, 4.0, "<ICMS><ICMS><orig>0</orig><CST>45</CST></ICMS></ICMS>"},
        {cstPart10, 4.0, "<pBCOp>0.0000</pBCOp><UFST/></ICMSPart>"},
    };
    for (const auto& c : casos) {
        icms.CST = c.cst;
        n.infNFe.setVersao(c.versao);
        EXPECT_TRUE(gerar(n).contains(u(c.trecho))) << c.trecho;
    }
    n.infNFe.setVersao(4.0);
    icms.CST = cst60;
    n.Ide.indFinal = cfNao;
    EXPECT_FALSE(gerar(n).contains(u("vICMSSubstituto")));
    // Options must be set between construction and GerarXml, and gerar runs both at once, so this
    // needs its own writer. Forcing the option brings out the zero field that was missing just
    // above.
    TNFeW w(n);
    w.Opcoes.ForcarGerarTagRejeicao938 = fgtSempre;
    w.GerarXml();
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(u("<vICMSSubstituto>0.00</vICMSSubstituto>")));
}

TEST_F(Escrita, SimplesNacional) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    // The tax regime decides which code is used: from here on the writer looks at CSOSN, although
    // the item still has a CST.
    n.Emit.CRT = crtSimplesNacional;
    auto& icms = item(n).Imposto.ICMS;
    const struct {
        TpcnCSOSNIcms csosn;
        const char* trecho;
    } casos[] = {
        {csosn102, "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"},
        {csosn400, "<ICMSSN102><orig>0</orig><CSOSN>400</CSOSN></ICMSSN102>"},
        {csosn101, "<CSOSN>101</CSOSN><pCredSN>1.2500</pCredSN><vCredICMSSN>0.00</vCredICMSSN>"},
        {csosn900, "<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN></ICMSSN900>"},
    };
    for (const auto& c : casos) {
        icms.CSOSN = c.csosn;
        // The credit is set back to zero for the codes other than 101; otherwise the value would
        // carry over and 900 would write a credit as well.
        icms.pCredSN = c.csosn == csosn101 ? m(1.25) : Moeda();
        EXPECT_TRUE(gerar(n).contains(u(c.trecho))) << c.trecho;
    }
    // With no code there is no group suffix, and the text 0 is shorter than the field allows. The
    // element is still written and the alert quotes its content.
    icms.CSOSN = csosnVazio;
    TNFeW* w = nullptr;
    EXPECT_TRUE(gerar(n, &w).contains(u("<ICMSSN><orig>0</orig><CSOSN>0</CSOSN></ICMSSN>")));
    EXPECT_EQ(w->Gerador.ListaDeAlertas.filter(u("Tamanho menor que o mínimo permitido [0]")).size(), 1);
}

TEST_F(Escrita, OutrosImpostos) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    auto& d = item(n);
    d.Imposto.IPI.CST = ipi50;
    // CFOPs starting with 3 are imports, and the import tax group then appears even though its
    // values are all zero.
    d.Prod.CFOP = u("3102");
    d.Imposto.PIS.CST = pis01;
    // The base by value and the base by quantity are alternatives. With both filled in, each form
    // writes its own PISST and a single alert reports the conflict.
    d.Imposto.PISST.vBc = m(10);
    d.Imposto.PISST.qBCProd = m(1);
    TNFeW* w = nullptr;
    const QString xml = gerar(n, &w);
    EXPECT_TRUE(xml.contains(u("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>0.00</vBC><pIPI>0.0000</pIPI>"
                               "<vIPI>0.00</vIPI></IPITrib></IPI>")));
    // The default enquadramento code 999 is stored back in the note, not only in the XML.
    EXPECT_EQ(n.Det[0].Imposto.IPI.cEnq, u("999"));
    EXPECT_TRUE(xml.contains(u("<II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII><vIOF>0.00</vIOF></II>")));
    EXPECT_TRUE(xml.contains(u("<PIS><PISAliq><CST>01</CST><vBC>0.00</vBC>")));
    EXPECT_EQ(xml.count(u("<PISST>")), 2);
    EXPECT_EQ(w->Gerador.ListaDeAlertas.filter(u("ID:R01/PISST")).size(), 1);

    // An NFC-e: no IPI; a zero PIS 01 is left out; PIS 07 is written as PISNT.
    n.Ide.modelo = 65;
    // A default PISST clears both bases, so that no ST group is left from the first half.
    d.Imposto.PISST = TPISST();
    d.Imposto.IPI.CST = ipi50;
    QString c = gerar(n);
    EXPECT_FALSE(c.contains(u("<IPI>")));
    EXPECT_FALSE(c.contains(u("<PIS>")));
    d.Imposto.PIS.CST = pis07;
    EXPECT_TRUE(gerar(n).contains(u("<PIS><PISNT><CST>07</CST></PISNT></PIS>")));
}

TEST_F(Escrita, TotaisTransporteCobrancaPagamento) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    item(n);
    totais(n);
    // Only the net amount of the invoice is given. In 4.00 the other fields are written around it,
    // empty or zero, while 3.10 keeps just vLiq.
    n.Cobr.Fat.vLiq = m(10);
    n.pag.vTroco = m(5);
    TNFeW* w = nullptr;
    QString xml = gerar(n, &w);
    EXPECT_TRUE(xml.contains(u("<vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>")));
    EXPECT_TRUE(xml.contains(u("<vIPIDevol>0.00</vIPIDevol>")));
    EXPECT_FALSE(xml.contains(u("<vTotTrib>")));
    // Unset freight declares none.
    EXPECT_TRUE(xml.contains(u("<transp><modFrete>9</modFrete></transp>")));
    EXPECT_TRUE(xml.contains(u("<fat><nFat/><vOrig>0.00</vOrig><vDesc>0.00</vDesc><vLiq>10.00</vLiq></fat>")));
    EXPECT_TRUE(xml.contains(u("<pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag><vTroco>5.00</vTroco></pag>")));

    n.infNFe.setVersao(3.10);
    xml = gerar(n);
    EXPECT_TRUE(xml.contains(u("<fat><vLiq>10.00</vLiq></fat>")));
    EXPECT_FALSE(xml.contains(u("<pag>")));
    n.Ide.modelo = 65;
    // In 3.10 the pag element appears for model 65 and not for 55, and it is repeated per payment,
    // hence two. In 4.00 a single pag holds a detPag for each payment plus the change.
    n.pag.New().tPag = fpCartaoCredito;
    EXPECT_EQ(gerar(n).count(u("<pag>")), 2);
}

TEST_F(Escrita, ObservacoesEResponsavelTecnico) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    auto& o = n.InfAdic.obsCont.New();
    // The name of an observation becomes an XML attribute, so quotes and angle brackets must be
    // escaped there too, and the leading space is trimmed.
    o.xCampo = u(" a\"<b>&");
    o.xTexto = u("T");
    auto& f = n.InfAdic.obsFisco.New();
    f.xCampo = u(" X\t€ ");  // filtered and trimmed like every field text
    f.xTexto = u("Y");
    n.infRespTec.CNPJ = u("11222333000181");
    n.infRespTec.xContato = u("FULANO");
    n.infRespTec.email = u("a@b.com");
    n.infRespTec.fone = u("1133334444");
    // The CSRT data are read during GerarXml, so they are set on a writer created here instead of
    // through gerar.
    TNFeW w(n);
    w.IdCSRT = 1;
    w.CSRT = u("SEGREDO-CSRT-123");
    w.GerarXml();
    const QString xml = w.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(xml.contains(u("<obsCont xCampo=\"a&quot;&lt;b&gt;&amp;\"><xTexto>T</xTexto></obsCont>")));
    EXPECT_TRUE(xml.contains(u("<obsFisco xCampo=\"X\"><xTexto>Y</xTexto></obsFisco>")));
    // The hash mixes the CSRT with the access key, so the expected value can be computed only
    // after writing has produced the key. The identifier 1 is padded to 01.
    EXPECT_TRUE(xml.contains(u("<idCSRT>01</idCSRT><hashCSRT>") + CalcularHashCSRT(w.CSRT, w.ChaveNFe) +
                             u("</hashCSRT>")));
    // The CSRT is a shared secret: only its identifier and its hash may leave the program, and an
    // alert that quotes field contents must not reveal it either.
    EXPECT_FALSE(xml.contains(w.CSRT));
    EXPECT_FALSE(w.Gerador.ListaDeAlertas.join(u("")).contains(w.CSRT));
}

TEST_F(Escrita, DetalhesDoProduto) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    auto& p = item(n).Prod;
    // Nine entries pass the limit of eight, and the ninth is also one character short, so it
    // collects alerts for its size and for its content while still being written.
    for (int i = 0; i < 9; ++i)
        p.NVE.New().NVE = u("AB1234");
    p.NVE[8].NVE = u("AB123");
    p.med.New().cProdANVISA = u("123456");
    p.med.New().cProdANVISA = u("ISENTO");
    p.comb.cProdANP = 210203001;
    p.comb.pGLP = m(100);
    p.comb.encerrante.nBico = 3;
    // Sixteen characters, one short of a chassis number. The vehicle group is written anyway and
    // the alert names the field.
    p.veicProd.chassi = u("9BWZZZ377VT00425");
    TNFeW* w = nullptr;
    const QString xml = gerar(n, &w);
    const QString alertas = w->Gerador.ListaDeAlertas.join(u("\n"));
    EXPECT_EQ(xml.count(u("<NVE>")), 9);
    EXPECT_TRUE(alertas.contains(u("Máximo 8")));
    EXPECT_TRUE(alertas.contains(u("Tamanho menor que o mínimo permitido [AB123]")));
    EXPECT_TRUE(alertas.contains(u("ID:I05a/NVE(Nomenclatura de Valor Aduaneiro e Estatística) - Conteúdo inválido")));
    EXPECT_EQ(w->Gerador.ListaDeAlertas.filter(u("Valor inválido.")).size(), 1);
    EXPECT_TRUE(alertas.contains(u("ID:K01/med(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 1")));
    EXPECT_TRUE(xml.contains(u("<cProdANP>210203001</cProdANP><descANP/><pGLP>100.00</pGLP><pGNn>0.0000</pGNn>"
                               "<pGNi>0.0000</pGNi><UFCons/>")));
    EXPECT_TRUE(xml.contains(u("<encerrante><nBico>3</nBico><nTanque>")));
    EXPECT_TRUE(alertas.contains(u("ID:L120/UFcons")));
    EXPECT_TRUE(xml.contains(u("<veicProd>")));
    EXPECT_TRUE(alertas.contains(u("ID:J03/chassi")));
    // A chassis of blanks counts as no vehicle, which drops the whole group instead of writing an
    // empty one.
    p.veicProd.chassi = u(" ");
    EXPECT_FALSE(gerar(n).contains(u("<veicProd>")));
}

// Every kind of note the program issues passes the official 4.00 schema once signed.
TEST_F(Escrita, NotasValidamNoSchema) {
    // An NFC-e may have no recipient, so only model 55 gets one.
    auto base = [](TNFe& n, int modelo) {
        cabecalho(n, modelo);
        emitente(n);
        if (modelo == 55)
            destinatario(n);
    };
    // Each entry is a function that fills an empty note, not a finished note, because every
    // writing below needs a fresh one.
    std::vector<std::pair<const char*, std::function<void(TNFe&)>>> notas;
    notas.push_back({"normal com ST", [&](TNFe& n) {
                         base(n, 55);
                         auto& i1 = item(n);
                         i1.Imposto.ICMS.vBC = m(10);
                         i1.Imposto.ICMS.pICMS = m(18);
                         i1.Imposto.ICMS.vICMS = m(1.8);
                         auto& i2 = item(n);
                         i2.Imposto.ICMS.CST = cst10;
                         i2.Imposto.ICMS.modBCST = dbisMargemValorAgregado;
                         i2.Imposto.ICMS.vBCST = m(15);
                         i2.Imposto.ICMS.pICMSST = m(18);
                         i2.Imposto.ICMS.vICMSST = m(0.9);
                         i2.Imposto.PIS.CST = pis01;
                         i2.Imposto.COFINS.CST = cof01;
                         totais(n);
                     }});
    notas.push_back({"simples", [&](TNFe& n) {
                         base(n, 55);
                         n.Emit.CRT = crtSimplesNacional;
                         item(n).Imposto.ICMS.CSOSN = csosn102;
                         totais(n);
                     }});
    notas.push_back({"devolucao", [&](TNFe& n) {
                         base(n, 55);
                         n.Ide.finNFe = fnDevolucao;
                         n.Ide.tpNF = tnEntrada;
                         n.Ide.NFref.New().refNFe = u("35190311222333000181550010000001231876543212");
                         auto& i = item(n);
                         i.Prod.CFOP = u("1202");
                         i.pDevol = m(100);
                         totais(n);
                         // A return has nothing to pay, so the cash payment that totais added is
                         // turned into the no-payment code with a zero amount.
                         n.pag[0].tPag = fpSemPagamento;
                         n.pag[0].vPag = Moeda();
                     }});
    notas.push_back({"nfce com troco", [&](TNFe& n) {
                         base(n, 65);
                         item(n);
                         totais(n);
                         // 20 paid minus 10 of change equals the note's total of 10.
                         n.pag[0].vPag = m(20);
                         n.pag.vTroco = m(10);
                         // The QR code and the lookup address are supplied by the caller; the
                         // writer does not build them here.
                         n.infNFeSupl.qrCode = u("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
                                                 "35190311222333000181650010000001231876543215|2|2|1|"
                                                 "0123456789ABCDEF0123456789ABCDEF01234567");
                         n.infNFeSupl.urlChave = u("http://www.fazenda.sp.gov.br/nfce/consulta");
                     }});
    notas.push_back({"estrangeiro", [&](TNFe& n) {
                         base(n, 55);
                         n.Ide.idDest = doExterior;
                         n.Dest.CNPJCPF.clear();
                         n.Dest.idEstrangeiro = u("AB123");
                         n.Dest.EnderDest.cPais = 5860;
                         n.Dest.EnderDest.xPais = u("PARAGUAI");
                         item(n).Prod.CFOP = u("7102");
                         totais(n);
                         n.exporta.UFSaidaPais = u("PR");
                         n.exporta.xLocExporta = u("FOZ DO IGUACU");
                     }});
    notas.push_back({"veiculo, medicamento e combustivel", [&](TNFe& n) {
                         base(n, 55);
                         auto& v = item(n).Prod.veicProd;
                         v.tpOP = toVendaConcessionaria;
                         v.chassi = u("9BWZZZ377VT004251");
                         v.cCor = u("0001");
                         v.xCor = u("BRANCO");
                         v.pot = u("100");
                         v.Cilin = u("1600");
                         v.pesoL = u("1000");
                         v.pesoB = u("1100");
                         v.nSerie = u("123");
                         v.tpComb = u("16");
                         v.nMotor = u("ABC123");
                         v.CMT = u("1500.0000");
                         v.dist = u("2500");
                         v.anoMod = 2019;
                         v.anoFab = 2018;
                         v.tpPint = u("S");
                         v.tpVeic = 6;
                         v.espVeic = 1;
                         v.VIN = u("N");
                         v.condVeic = cvAcabado;
                         v.cMod = u("123456");
                         v.cCorDENATRAN = u("01");
                         v.lota = 5;
                         v.tpRest = 0;
                         auto& md = item(n).Prod.med.New();
                         md.cProdANVISA = u("1234567890123");
                         md.vPMC = m(50);
                         // Item 1 is the vehicle, item 2 the medicine and item 3 the fuel. The
                         // indexes start at 0, so Det[1] is the medicine and Det[2], created on
                         // the next line, the fuel.
                         n.Det[1].Prod.rastro.New().nLote = u("L1");
                         item(n);
                         n.Det[1].Prod.rastro[0].dFab = DataHora(2019, 1, 1);
                         n.Det[1].Prod.rastro[0].dVal = DataHora(2021, 1, 1);
                         n.Det[1].Prod.rastro[0].qLote = m(10);
                         auto& c = n.Det[2].Prod.comb;
                         c.cProdANP = 210203001;
                         c.descANP = u("GLP");
                         c.pGLP = m(100);
                         c.UFcons = u("SP");
                         c.encerrante.nBico = 3;
                         c.encerrante.nTanque = 1;
                         c.encerrante.vEncIni = m(100);
                         c.encerrante.vEncFin = m(110);
                         totais(n);
                     }});
    notas.push_back({"ICMS 90 de partilha sem ST", [&](TNFe& n) {
                         base(n, 55);
                         auto& icms = item(n).Imposto.ICMS;
                         icms.CST = cstPart90;
                         icms.pBCOp = m(100);
                         icms.UFST = u("SP");
                         totais(n);
                     }});
    notas.push_back({"FCP e FCP-ST com so o percentual", [&](TNFe& n) {
                         base(n, 55);
                         auto& a = item(n).Imposto.ICMS;
                         a.CST = cst90;
                         // Only the percentages are set. Bases and values have to be written as
                         // zeros beside them, since the schema accepts these groups whole and not
                         // in part.
                         a.pFCP = m(2);
                         a.pFCPST = m(2);
                         auto& b = item(n).Imposto.ICMS;
                         b.CST = cstPart90;
                         b.UFST = u("SP");
                         b.pFCPST = m(2);
                         totais(n);
                     }});
    notas.push_back({"simples 201 e 900 com FCP-ST so o percentual", [&](TNFe& n) {
                         base(n, 55);
                         n.Emit.CRT = crtSimplesNacional;
                         auto& a = item(n).Imposto.ICMS;
                         a.CSOSN = csosn201;
                         a.pFCPST = m(2);
                         auto& b = item(n).Imposto.ICMS;
                         b.CSOSN = csosn900;
                         b.pFCPST = m(2);
                         totais(n);
                     }});
    notas.push_back({"textos com tab, controles e caracteres fora do Latin-1", [&](TNFe& n) {
                         base(n, 55);
                         n.Emit.xFant = u("€“”…");
                         auto& i = item(n);
                         i.Prod.xProd = u("CAFÉ\tMOÍDO “EXTRA”… 500 g nº 2 10° €");
                         // The literal is split after each escape because a hexadecimal escape
                         // takes as many hex digits as follow: without the split, the d of dois
                         // would become part of \\x7F.
                         i.infAdProd = u("linha\x01" "um\x7F" "dois");
                         totais(n);
                         n.InfAdic.infCpl = u("Obs.:\tnão tributado — ver “anexo”");
                         auto& o = n.InfAdic.obsCont.New();
                         o.xCampo = u("\tCampo€ ");
                         o.xTexto = u("Texto");
                     }});
    // Every note is written with and without accents, because removing them changes the texts and
    // each form has to satisfy the schema by itself.
    for (bool retirarAcentos : {true, false})
        for (auto& [nome, montar] : notas) {
            // A new note for each pass: the writer stores values in the note, and reusing it would
            // let the first pass influence the second.
            TNFe n;
            montar(n);
            assinar(n);
            TNFeW w(n);
            w.Gerador.Opcoes.RetirarAcentos = retirarAcentos;
            w.GerarXml();
            const QString xml = w.Gerador.ArquivoFormatoXML;
            // An empty result means no schema error. The XML is added to the message because
            // libxml2's text alone does not show the note.
            EXPECT_EQ(errosDoSchema(xml), QString()) << nome << " " << retirarAcentos << "\n" << xml.toStdString();
        }
}

TEST_F(Escrita, IcmsDePartilhaEGruposDeFcpInteiros) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    auto& icms = item(n).Imposto.ICMS;
    icms.CST = cstPart90;
    icms.UFST = u("SP");
    // Only the ST percentage of the fund is given, and the group must still come out whole, with
    // zero base and value around 2.0000, in the position between the ST fields and pBCOp.
    icms.pFCPST = m(2);
    TNFeW* w = nullptr;
    QString xml = gerar(n, &w);
    EXPECT_TRUE(xml.contains(u("<vICMS>0.00</vICMS><modBCST>0</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST>"
                               "<vICMSST>0.00</vICMSST><vBCFCPST>0.00</vBCFCPST><pFCPST>2.0000</pFCPST>"
                               "<vFCPST>0.00</vFCPST><pBCOp>0.0000</pBCOp><UFST>SP</UFST>")))
        << xml.toStdString();
    // ICMSPart has no FCP of its own: a value there is not written and the writer says so.
    icms.pFCP = m(2);
    xml = gerar(n, &w);
    // The closing bracket in the search text matters: pFCPST is present in this XML and must not
    // count as pFCP.
    EXPECT_FALSE(xml.contains(u("pFCP>")));
    EXPECT_EQ(w->Gerador.ListaDeAlertas.filter(u("ID:N17a/vBCFCP")).size(), 1);
}

// The writer draws the code when the note has none; a drawn code the note's new number forbids is drawn again,
// while a code the caller gave is refused: no key, the reason kept for sending to refuse the note.
TEST_F(Escrita, CodigoDaChaveSorteadoDeNovoOuRecusado) {
    // The list is consumed from the front and holds exactly two codes, so a draw beyond those
    // expected would find it empty.
    QList<quint32> sorteios{500, 42};
    // This replaces the random source for the whole process and refers to the local list, so it
    // has to be undone before the test ends.
    DefinirFonteCodigoDFe([&](quint32) { return sorteios.takeFirst(); });
    TNFe n;
    cabecalho(n);
    emitente(n);
    // Zero means that no code was given.
    n.Ide.cNF = 0;
    TNFeW* w = nullptr;
    gerar(n, &w);
    EXPECT_EQ(n.Ide.cNF, 500);
    // The note number now equals the code drawn before, and a code may not equal the number. Since
    // the writer drew 500 itself, it may replace it, and the next draw gives 42.
    n.Ide.nNF = 500;
    gerar(n, &w);
    EXPECT_EQ(n.Ide.cNF, 42);
    EXPECT_EQ(CodigoDaChave(w->ChaveNFe), 42);
    EXPECT_TRUE(w->ErroChaveAcesso.isEmpty());
    // Restores the usual source. Nothing after this point may need a draw, since the remaining
    // case gives its code.
    DefinirFonteCodigoDFe({});

    n.Ide.cNF = 500;
    gerar(n, &w);
    EXPECT_TRUE(w->ChaveNFe.isEmpty());
    // With the code refused there is no key, so the Id is reduced to its prefix, and the caller's
    // 500 is left in the note unchanged. The reason is in ErroChaveAcesso.
    EXPECT_EQ(n.infNFe.ID, u("NFe"));
    EXPECT_EQ(n.Ide.cNF, 500);
    EXPECT_TRUE(w->ErroChaveAcesso.contains(u("ID:B03/cNF"))) << w->ErroChaveAcesso.toStdString();
    EXPECT_EQ(w->Gerador.ListaDeAlertas.filter(u("ID:A03")).size(), 0);
}

TEST_F(Escrita, AlertasDeDadosQueOSchemaOuOFiscoRecusam) {
    // Each case breaks one thing in a note that otherwise raises none of these alerts, and expects
    // exactly one alert for that field. The referenced keys get a correct check digit through
    // comDigito, so the alert must come from model 57 or emission type 8 and not from the digit.
    const struct {
        const char* caso;
        std::function<void(TNFe&)> mudar;
        const char* alerta;
    } casos[] = {
        {"país com dígito errado", [](TNFe& n) { n.Dest.EnderDest.cPais = 5861; }, "ID:E14/cPais"},
        {"cNF proibido", [](TNFe& n) { n.Ide.cNF = 12345678; }, "ID:B03/cNF"},
        {"cNF igual ao número", [](TNFe& n) { n.Ide.cNF = 123; }, "ID:B03/cNF"},
        {"cNF negativo", [](TNFe& n) { n.Ide.cNF = -5; }, "ID:B03/cNF"},
        {"nome fantasia vazio depois do filtro", [](TNFe& n) { n.Emit.xFant = u("€ “”"); }, "ID:C04/xFant"},
        {"estrangeiro curto",
         [](TNFe& n) {
             n.Dest.CNPJCPF.clear();
             n.Dest.idEstrangeiro = u("AB");
         },
         "ID:E03a/idEstrangeiro"},
        {"total que não fecha", [](TNFe& n) { n.Total.ICMSTot.vNF = m(10.01); }, "ID:W16/vNF"},
        {"referência a CT-e",
         [](TNFe& n) { n.Ide.NFref.New().refNFe = comDigito("3519031122233300018157001000000123187654321"); },
         "ID:B13/refNFe"},
        {"referência com tpEmis 8",
         [](TNFe& n) { n.Ide.NFref.New().refNFe = comDigito("3519031122233300018155001000000123887654321"); },
         "ID:B13/refNFe"},
        {"incentivo do ISSQN não informado",
         [](TNFe& n) {
             // The service values agree, 5 percent of 10 being 0.50, which leaves the missing
             // incentive indicator as the only subject of the expected alert.
             auto& s = n.Det[0].Imposto.ISSQN;
             s.vBC = m(10);
             s.vAliq = m(5);
             s.vISSQN = m(0.5);
             s.cListServ = u("14.01");
             s.cMunFG = 3550308;
         },
         "ID:U18/indIncentivo"},
    };
    for (const auto& c : casos) {
        TNFe n;
        cabecalho(n);
        emitente(n);
        destinatario(n);
        item(n);
        totais(n);
        c.mudar(n);
        TNFeW* w = nullptr;
        gerar(n, &w);
        EXPECT_EQ(w->Gerador.ListaDeAlertas.filter(u(c.alerta)).size(), 1)
            << c.caso << "\n" << w->Gerador.ListaDeAlertas.join(u("\n")).toStdString();
    }
    // The same note unchanged has none of them.
    TNFe n;
    cabecalho(n);
    emitente(n);
    destinatario(n);
    item(n);
    totais(n);
    // A correct model 55 reference is added, so the clean note also shows that B13 is not raised
    // for every reference.
    n.Ide.NFref.New().refNFe = u("35190311222333000181550010000001231876543212");
    TNFeW* w = nullptr;
    gerar(n, &w);
    for (const auto& c : casos)
        EXPECT_TRUE(w->Gerador.ListaDeAlertas.filter(u(c.alerta)).isEmpty()) << c.caso;
}

TEST_F(Escrita, ValoresNaoInformadosNaoViramDeclaracao) {
    TNFe n;
    cabecalho(n);
    emitente(n);
    destinatario(n);
    item(n);
    totais(n);
    // A service total is enough to bring out the service totals group, and the regime was never
    // given. A guessed regime would be a false declaration to the tax authority, so the field must
    // be absent.
    n.Total.ISSQNtot.vServ = m(10);
    n.pag[0].tPag = fpCartaoCredito;
    n.pag[0].tpIntegra = tiPagNaoIntegrado;
    n.pag[0].CNPJ = u("11222333000181");
    const QString xml = gerar(n);
    EXPECT_FALSE(xml.contains(u("<cRegTrib>")));
    // The same holds for the card brand: no brand is written instead of an assumed one, and CNPJ
    // follows tpIntegra directly.
    EXPECT_FALSE(xml.contains(u("<tBand>")));
    EXPECT_TRUE(xml.contains(u("<card><tpIntegra>2</tpIntegra><CNPJ>11222333000181</CNPJ></card>")));
    // The incentive indicator starts as not given, which is what lets the writer raise its alert
    // instead of declaring yes or no.
    EXPECT_EQ(TISSQN().indIncentivo, iiNenhum);
}

}  // namespace
