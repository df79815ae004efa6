/*
 * Checks how TNFeR turns the XML of a note into a TNFe, and that TNFeW writes the same XML back
 * from it. Most tests build a small body, wrap it with documento, read it with ler and look at the
 * fields of the model; the round trip starts from the full sample note instead. The version
 * attribute steers which fields are read, so several tests give one body under different versions.
 * The reader fills the model it is given without clearing it first, which some tests use by
 * presetting a value. Time zone settings are shared state, so the fixture saves and restores them
 * around each test.
 */
#include "core/erro.h"
#include "nfe/chave.h"
#include "nfe/erro.h"
#include "nfe/escrita.h"
#include "nfe/fuso_horario.h"
#include "nfe/leitura.h"
#include "nota_exemplo.h"
#include "support/impressao_qt.h"

#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// "NFe" followed by the 44-digit key; mid(3) gives the bare key.
const QString kId = QStringLiteral("NFe35190311222333000181550010000001231876543212");

QString documento(const QString& corpo, const QString& versao = QStringLiteral("4.00")) {
    return u("<NFe><infNFe versao=\"") + versao + u("\" Id=\"") + kId + u("\">") + corpo + u("</infNFe></NFe>");
}

// The reader writes straight into n, so after an exception the fields read up to that point remain
// there. Its warnings go away with it; a test that needs Avisos has to create its own TNFeR.
void ler(TNFe& n, const QString& xml) {
    TNFeR r(n);
    r.Leitor.Arquivo = xml;
    r.LerXml();
}

QString escrever(TNFe& n) {
    TNFeW w(n);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

// Runs each test under the tzPCN mode. The previous settings are copied into anterior and put back
// in TearDown, which GoogleTest also calls after a failed assertion, so no test leaves its mode to
// the next one.
class Leitura : public ::testing::Test {
protected:
    void SetUp() override {
        anterior.Assign(ObterTimeZoneConf());
        ObterTimeZoneConf().setModoDeteccao(tzPCN);
    }
    void TearDown() override { ObterTimeZoneConf().Assign(anterior); }
    TTimeZoneConf anterior;
};

// Writes a full note, reads it into an empty one and writes that again; the two texts must be
// equal, which catches a field that is written but not read back, or read into the wrong place.
TEST_F(Leitura, NotaEscritaLidaEEscritaDeNovoDaOMesmoXml) {
    for (double versao : {4.0, 3.1}) {
        SCOPED_TRACE(versao);
        TNFe a;
        teste::notaRica(a, versao);
        a.signature.DigestValue = u("AAECAwQFBgcICQoLDA0ODxAREhM=");
        a.signature.SignatureValue = u("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=");
        a.signature.X509Certificate = u("MIIBszCCAVmgAwIBAgIUQUJD");
        a.procNFe.nProt = u("135190000000001");
        a.procNFe.cStat = 100;
        a.procNFe.xMotivo = u("Autorizado o uso da NF-e");
        a.procNFe.chNFe = kId.mid(3);
        a.procNFe.dhRecbto = DataHora(2019, 3, 15, 10, 5, 0);
        const QString primeiro = escrever(a);
        // A group missing from the first text would also be missing from the second, and the
        // comparison would still pass. This list makes sure the groups are really there. It binds
        // for 4.0 alone; under 3.1 the condition is true for any group. Names without ">" match
        // start tags that carry attributes.
        for (const char* grupo : {"<NFref>", "<retirada>", "<entrega>", "<autXML>", "<NVE>", "<DI>", "<adi>",
                                  "<detExport>", "<rastro>", "<med>", "<arma>", "<comb>", "<encerrante>", "<II>",
                                  "<ICMSUFDest>", "<ISSQN>", "<impostoDevol>", "<ISSQNtot>", "<retTrib>",
                                  "<retTransp>", "<reboque>", "<lacres>", "<dup>", "<obsFisco", "<procRef>",
                                  "<exporta>", "<compra>", "<cana>", "<forDia", "<deduc>", "<infRespTec>",
                                  "<Signature", "<protNFe"})
            EXPECT_TRUE(primeiro.contains(u(grupo)) || versao < 4) << grupo;
        TNFe b;
        ler(b, primeiro);
        EXPECT_EQ(escrever(b), primeiro);
        EXPECT_EQ(b.Emit.xNome, u("EMPRESA ACAO LTDA"));
        EXPECT_EQ(b.Det[0].infAdProd, u("LOTE 1 <A> & \"B\""));
        EXPECT_EQ(b.procNFe.cStat, 100);
        // The URI is not set above, yet after the round trip it points at the Id of the note.
        EXPECT_EQ(b.signature.URI, u("#") + kId);
    }
}

TEST_F(Leitura, VersaoDecideOsCamposDaIdentificacao) {
    // Holds the date fields of both layouts at once, so the version alone decides which of them
    // count.
    const QString ide = u("<ide><cUF>35</cUF><cNF>00000000</cNF><mod>55</mod><dhEmi>2019-11-05T23:30:00-02:00</dhEmi>"
                          "<dEmi>2018-01-02</dEmi><hSaiEnt>08:09:10</hSaiEnt><idDest>2</idDest>"
                          "<indFinal>1</indFinal><indPres>1</indPres></ide>"
                          "<dest><CPF>12345678909</CPF><idEstrangeiro>X</idEstrangeiro><IM>9</IM>"
                          "<indIEDest>1</indIEDest></dest>");
    TNFe v4;
    ler(v4, documento(ide, u("3.10")));
    // From 3.10 on dhEmi is used and dEmi ignored. The offset -02:00 does not shift the time:
    // 23:30 stays on 5 November.
    EXPECT_EQ(v4.Ide.dEmi, DataHora(2019, 11, 5, 23, 30, 0));
    EXPECT_EQ(v4.Ide.hSaiEnt, DataHora());
    EXPECT_EQ(v4.Ide.idDest, doInterestadual);
    // A code made of zeros is stored as -2, which keeps it apart from the plain 0.
    EXPECT_EQ(v4.Ide.cNF, -2);
    EXPECT_EQ(v4.Dest.IM, u("9"));
    EXPECT_EQ(v4.Dest.indIEDest, inContribuinte);

    TNFe v2;
    // Preset to a value other than the one in the XML, to show that reading a 2.00 note leaves the
    // field alone.
    v2.Dest.indIEDest = inIsento;
    ler(v2, documento(ide, u("2.00")));
    EXPECT_EQ(v2.Ide.dEmi, DataHora(2018, 1, 2));
    EXPECT_EQ(v2.Ide.hSaiEnt.hora(), QTime(8, 9, 10));
    EXPECT_EQ(v2.Ide.idDest, TpcnDestinoOperacao{});
    EXPECT_TRUE(v2.Dest.IM.isEmpty());
    EXPECT_TRUE(v2.Dest.idEstrangeiro.isEmpty());
    EXPECT_EQ(v2.Dest.indIEDest, inIsento);
    EXPECT_EQ(v2.Dest.CNPJCPF, u("12345678909"));
}

// A note issued with its code equal to its number (the authority once accepted it) is written back with the key
// and the code it was read with; only a drawn code must differ from the number.
TEST_F(Leitura, NotaLidaComCodigoIgualAoNumeroGuardaChaveECodigo) {
    TNFe a;
    teste::notaRica(a, 4.0);
    QString xml = escrever(a);
    const QString antiga = a.infNFe.ID.mid(3);
    // The code starts at offset 35 of the key, after 2+4+14+2+3+9+1 digits, and takes 8; the last
    // of the 44 digits is the check digit.
    ASSERT_EQ(antiga.mid(35, 8), u("87654321"));
    // The first 35 digits and the new code make 43, and Modulo11 over them supplies the 44th.
    const QString corpo = antiga.left(35) + u("00000123");
    const QString chave = corpo + QString::number(Modulo11(corpo));
    // QString::replace changes all occurrences, so other places that quote the key follow the Id.
    // The cDV field must change as well, to agree with the new last digit.
    xml.replace(antiga, chave).replace(u("<cNF>87654321</cNF>"), u("<cNF>00000123</cNF>"));
    xml.replace(u("<cDV>") + antiga.right(1) + u("</cDV>"), u("<cDV>") + chave.right(1) + u("</cDV>"));
    TNFe b;
    ler(b, xml);
    const QString escrito = escrever(b);
    EXPECT_TRUE(escrito.contains(u("Id=\"NFe") + chave + u("\""))) << escrito.left(300).toStdString();
    EXPECT_TRUE(escrito.contains(u("<cNF>00000123</cNF>")));
    EXPECT_EQ(b.Ide.cNF, 123);
    // changing the number makes it a new key: the read code still stands, as it now differs from the number
    b.Ide.nNF = 124;
    EXPECT_TRUE(escrever(b).contains(u("<cNF>00000123</cNF>")));
}

// The writer tells a CPF from a CNPJ by its length: a CPF of another length read from a file is refused, naming
// where it is, instead of being written back as a CNPJ.
TEST_F(Leitura, CpfSemOnzeDigitosRecusadoNomeandoOCampo) {
    // A null campo marks the body that must be read without error. "1234567890A" has the right
    // length, 11, but is refused because its last character is not a digit.
    const struct {
        const char* corpo;
        const char* campo;
    } casos[] = {
        {"<emit><CPF>123456789012</CPF></emit>", "emit/CPF"},
        {"<dest><CPF>123456789012</CPF></dest>", "dest/CPF"},
        {"<entrega><CPF>1234567890</CPF></entrega>", "entrega/CPF"},
        {"<autXML><CPF>1234567890A</CPF></autXML>", "autXML/CPF"},
        {"<transp><modFrete>0</modFrete><transporta><CPF>123456789012</CPF></transporta></transp>", "transporta/CPF"},
        {"<dest><CPF>12345678909</CPF></dest>", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.corpo);
        TNFe n;
        try {
            ler(n, documento(u("<ide><cNF>12345678</cNF></ide>") + u(c.corpo)));
            // Reached when nothing was thrown, so a body that should have been refused fails here.
            EXPECT_EQ(c.campo, nullptr);
        } catch (const Erro& e) {
            // Stops before the null name is turned into an empty string, which any message
            // contains; the check below would then pass for the wrong reason.
            ASSERT_NE(c.campo, nullptr) << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(u(c.campo))) << e.mensagem().toStdString();
        }
    }
}

TEST_F(Leitura, PartesRecebemOsPadroesDoPais) {
    TNFe n;
    ler(n, documento(u("<ide><cNF>12345678</cNF></ide><emit><enderEmit><xLgr>R</xLgr></enderEmit></emit>"
                       "<entrega><xLgr>R</xLgr></entrega><autXML><CNPJ>11444777000161</CNPJ></autXML>"
                       "<autXML><CPF>12345678909</CPF></autXML>")));
    EXPECT_EQ(n.Ide.cNF, 12345678);
    // The emitter's address has no country in the XML and gets 1058 and BRASIL. The delivery
    // address gets no such default and stays at 0 and empty.
    EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(n.Emit.EnderEmit.xPais, u("BRASIL"));
    EXPECT_EQ(n.Entrega.cPais, 0);
    EXPECT_TRUE(n.Entrega.xPais.isEmpty());
    // There is no dest group in this 4.00 note, and the field still receives a value, unlike in
    // the 2.00 note above.
    EXPECT_EQ(n.Dest.indIEDest, inNaoContribuinte);
    ASSERT_EQ(n.autXML.Count(), 2);
    EXPECT_EQ(n.autXML[1].CNPJCPF, u("12345678909"));
}

TEST_F(Leitura, AtributosDoQuadroEErros) {
    TNFe apostrofos;
    ler(apostrofos, u("<NFe><infNFe versao='4,00' Id='") + kId + u("'><ide><nNF>7</nNF></ide></infNFe></NFe>"));
    // The version is kept in hundredths and may be written with a comma: '4,00' gives 400.
    EXPECT_EQ(apostrofos.infNFe.VersaoCentesimos(), 400);
    EXPECT_EQ(apostrofos.infNFe.ID, kId);
    EXPECT_EQ(apostrofos.Ide.nNF, 7);

    TNFe n;
    try {
        ler(n, u("<NFe><infNFe versao=\"4.00\"></infNFe></NFe>"));
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), u("Não encontrei o atributo: Id"));
    }
    try {
        ler(n, u("<NFe><infNFe Id=\"") + kId + u("\"></infNFe></NFe>"));
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), u("Não encontrei o atributo: versao"));
        // The Id is stored before the missing versao raises the error, so the model is already
        // changed when the exception arrives.
        EXPECT_EQ(n.infNFe.ID, kId);
    }
    EXPECT_THROW(ler(n, documento(u("<ide><dhEmi>2019/11/05 10:20:30</dhEmi></ide>"))), core::ErroConversao);
}

// A supplier's text is decoded once, inside its own value: escaped markup never becomes elements.
TEST_F(Leitura, TextoDoFornecedorNuncaViraMarcacao) {
    TNFe n;
    ler(n, documento(u("<det nItem=\"1\"><prod><xProd>A&lt;/xProd&gt;&lt;vProd&gt;999&lt;/vProd&gt;</xProd>"
                       "<vProd>1.00</vProd></prod><imposto/></det><total/>"
                       "<infAdic><infCpl>&amp;lt;b&amp;gt; &aacute;gua &#233; &#xC7;</infCpl></infAdic>")));
    ASSERT_EQ(n.Det.Count(), 1);
    EXPECT_EQ(n.Det[0].Prod.xProd, u("A</xProd><vProd>999</vProd>"));
    // Were the text decoded before the fields are searched, the vProd inside the product name
    // would come first and give 999.
    EXPECT_EQ(n.Det[0].Prod.vProd, teste::m(1));
    // One pass restores named, decimal and hexadecimal references: &aacute;, &#233; and &#xC7;
    // become letters, while &amp;lt; stops at &lt;.
    EXPECT_EQ(n.InfAdic.infCpl, u("&lt;b&gt; água é Ç"));

    // Declared entities are never expanded: the reference stays as text.
    TNFe x;
    ler(x, u("<!DOCTYPE NFe [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>") +
               documento(u("<emit><xNome>&e;</xNome></emit>")));
    EXPECT_EQ(x.Emit.xNome, u("&e;"));
}

TEST_F(Leitura, GruposFinaisEReferencias) {
    TNFe n;
    // The cobr group below has no fat, so this value must survive the reading.
    n.Cobr.Fat.nFat = u("MANTIDA");
    ler(n, documento(u("<ide><NFref><refNFP><cUF>35</cUF><AAMM>1903</AAMM><CPF>12345678909</CPF><IE>ISENTO</IE>"
                       "<mod>04</mod><serie>1</serie><nNF>9</nNF></refNFP></NFref><NFref><refNFe>351</refNFe>"
                       "</NFref></ide><total/><cobr><dup><nDup>1</nDup><dVenc>2019-04-15</dVenc><vDup>5.00</vDup>"
                       "</dup><dup><nDup>2</nDup><vDup>6.00</vDup></dup></cobr>"
                       "<infAdic><obsCont xCampo='PEDIDO'><xTexto>42</xTexto></obsCont></infAdic>"
                       "<exporta><UFSaidaPais>PR</UFSaidaPais><xLocExporta>FOZ</xLocExporta></exporta>")));
    ASSERT_EQ(n.Ide.NFref.Count(), 2);
    // The leading zero of "04" is lost: the model keeps "4".
    EXPECT_EQ(n.Ide.NFref[0].RefNFP.modelo, u("4"));
    EXPECT_EQ(n.Ide.NFref[0].RefNFP.CNPJCPF, u("12345678909"));
    EXPECT_EQ(n.Ide.NFref[0].RefECF.modelo, ECFModRefVazio);
    EXPECT_EQ(n.Ide.NFref[1].refNFe, u("351"));
    // The second reference starts from empty fields; it does not take over the number 9 of the
    // first.
    EXPECT_EQ(n.Ide.NFref[1].RefNFP.nNF, 0);
    EXPECT_EQ(n.Cobr.Fat.nFat, u("MANTIDA"));
    ASSERT_EQ(n.Cobr.Dup.Count(), 2);
    EXPECT_EQ(n.Cobr.Dup[0].dVenc, DataHora(2019, 4, 15));
    ASSERT_EQ(n.InfAdic.obsCont.Count(), 1);
    EXPECT_EQ(n.InfAdic.obsCont[0].xCampo, u("PEDIDO"));
    EXPECT_TRUE(n.exporta.UFembarq.isEmpty());
    EXPECT_EQ(n.exporta.UFSaidaPais, u("PR"));
}

TEST_F(Leitura, ItensNumeradosPelaPosicaoETextoEm8Bits) {
    TNFe n;
    ler(n, documento(u("<det nItem=\"1\"><prod><xProd>A\xe2\x82\xac\xe2\x98\x83</xProd></prod><imposto/></det>"
                       "<det nItem=\"2\"><infAdProd>L1\r\nL2</infAdProd><prod><cProd>2</cProd></prod><imposto/></det>"
                       "<det nItem=\"5\"><prod><indTot>1</indTot></prod><imposto/></det>"
                       "<total/><infAdic><infCpl>X\r\nY</infCpl></infAdic>")));
    ASSERT_EQ(n.Det.Count(), 3);
    // The item number comes from the position, so the third det is item 3 although its attribute
    // says 5.
    EXPECT_EQ(n.Det[2].Prod.nItem, 3);
    // Characters must fit an 8-bit set that includes the euro sign; the snowman does not and
    // becomes "?".
    EXPECT_EQ(n.Det[0].Prod.xProd, u("A€?"));
    // Line breaks are removed from the item's additional text, without a space in their place, but
    // kept in infCpl below.
    EXPECT_EQ(n.Det[1].infAdProd, u("L1L2"));
    EXPECT_EQ(n.Det[2].Prod.IndTot, itSomaTotalNFe);
    // Without an indTot field the item does not count towards the total.
    EXPECT_EQ(n.Det[1].Prod.IndTot, itNaoSomaTotalNFe);
    EXPECT_EQ(n.InfAdic.infCpl, u("X\r\nY"));
}

// A malformed item reads empty and is named; it never takes the item before it.
TEST_F(Leitura, ItemMalFormadoNaoHerdaDoAnterior) {
    // A failed rExtrai keeps the old text of its level, so an item that lacks a group could easily
    // show the data of the one before. Item 1 is therefore filled, item 2 has no prod and item 3
    // has nItem="03", which does not match its position text "3".
    TNFe n;
    TNFeR r(n);
    r.Leitor.Arquivo = documento(
        u("<det nItem=\"1\"><prod><cProd>A</cProd><vProd>5.00</vProd></prod><imposto><ICMS><ICMS00><CST>00</CST>"
          "<vBC>5.00</vBC></ICMS00></ICMS><PIS><PISAliq><CST>01</CST></PISAliq></PIS></imposto></det>"
          "<det nItem=\"2\"><imposto><vTotTrib>1.00</vTotTrib></imposto></det>"
          "<det nItem=\"03\"><prod><cProd>C</cProd></prod><imposto/></det><total/>"));
    r.LerXml();
    ASSERT_EQ(n.Det.Count(), 3);
    EXPECT_TRUE(n.Det[1].Prod.cProd.isEmpty());
    EXPECT_EQ(n.Det[1].Prod.vProd, Moeda());
    // Losing prod does not lose the rest: the taxes of item 2 are still read.
    EXPECT_EQ(n.Det[1].Imposto.vTotTrib, teste::m(1));
    EXPECT_EQ(n.Det[2].Imposto.ICMS.vBC, Moeda());
    // The unreadable det keeps its place in the list, so the count stays at 3, but even its valid
    // cProd is not taken.
    EXPECT_TRUE(n.Det[2].Prod.cProd.isEmpty());
    EXPECT_EQ(r.Avisos, (QStringList{u("Item 2: grupo prod ausente"),
                                     u("Item 3: grupo det ilegível; o item foi lido vazio")}));
}

TEST_F(Leitura, SituacoesDoIcmsEPresetDoIpi) {
    // The group name takes part in the choice of CST: 60 gives cstRep60 inside ICMSST and cst60
    // inside ICMS60. With a CSOSN the CST stays at cst00. The IPI group has no CST, so its value
    // follows tpNF: ipi03 for "1", ipi53 for "0".
    struct Caso {
        const char* grupo;
        const char* tpNF;
        TpcnCSTIcms cst;
        TpcnCSOSNIcms csosn;
        TpcnCstIpi ipi;
    } casos[] = {
        {"<ICMSPart><CST>10</CST></ICMSPart>", "1", cstPart10, csosnVazio, ipi03},
        {"<ICMSST><CST>60</CST></ICMSST>", "1", cstRep60, csosnVazio, ipi03},
        {"<ICMS60><CST>60</CST></ICMS60>", "0", cst60, csosnVazio, ipi53},
        {"<ICMSSN102><CSOSN>102</CSOSN></ICMSSN102>", "0", cst00, csosn102, ipi53},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.grupo);
        TNFe n;
        ler(n, documento(u("<ide><tpNF>") + u(c.tpNF) + u("</tpNF></ide><det nItem=\"1\"><prod/><imposto><ICMS>") +
                         u(c.grupo) + u("</ICMS><IPI><cEnq>999</cEnq></IPI></imposto></det><total/>")));
        ASSERT_EQ(n.Det.Count(), 1);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, c.cst);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, c.csosn);
        EXPECT_EQ(n.Det[0].Imposto.IPI.CST, c.ipi);
    }
}

TEST_F(Leitura, PagamentosPorVersao) {
    const QString pag4 = u("<pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag><detPag><tPag>03</tPag>"
                           "<vPag>5.00</vPag><card><tBand>01</tBand></card></detPag><vTroco>5.00</vTroco></pag>");
    TNFe v4;
    ler(v4, documento(pag4));
    // In 4.00 one pag holds several detPag, which become the entries of the list, and the change
    // (vTroco) belongs to the list itself.
    ASSERT_EQ(v4.pag.Count(), 2);
    EXPECT_EQ(v4.pag.vTroco, teste::m(5));
    EXPECT_EQ(v4.pag[1].tBand, bcVisa);

    const QString pag3 = u("<pag><tPag>01</tPag><vPag>1.00</vPag></pag><pag><tPag>01</tPag><vPag>2.00</vPag></pag>");
    TNFe v3;
    ler(v3, documento(pag3, u("3.10")));
    // In 3.10 the pag element itself repeats, once per payment.
    ASSERT_EQ(v3.pag.Count(), 2);
    EXPECT_EQ(v3.pag[1].vPag, teste::m(2));

    TNFe v2;
    // A 2.00 note has its pag elements ignored, so the entry added here is neither replaced nor
    // joined by others.
    v2.pag.New().vPag = teste::m(7);
    ler(v2, documento(pag3, u("2.00")));
    ASSERT_EQ(v2.pag.Count(), 1);
    EXPECT_EQ(v2.pag[0].vPag, teste::m(7));
}

TEST_F(Leitura, SuplementoProtocoloEConversoesQueParam) {
    TNFe n;
    ler(n, u("<nfeProc versao=\"4.00\"><NFe>") + documento({}).mid(5) +
               u("<infNFeSupl><qrCode><![CDATA[abc]]></qrCode></infNFeSupl></NFe>"
                 "<protNFe versao=\"4.00\"><infProt><cStat>100</cStat><nProt>135</nProt>"
                 "<dhRecbto>2019-03-15T10:05:00-03:00</dhRecbto></infProt></protNFe></nfeProc>"));
    // The CDATA wrapper is removed and its content kept.
    EXPECT_EQ(n.infNFeSupl.qrCode, u("abc"));
    EXPECT_EQ(n.procNFe.cStat, 100);
    EXPECT_EQ(n.procNFe.nProt, u("135"));
    EXPECT_EQ(n.procNFe.dhRecbto, DataHora(2019, 3, 15, 10, 5, 0));

    TNFe t;
    // A retTransp holding nothing but vServ stops the reading with a conversion error.
    EXPECT_THROW(ler(t, documento(u("<transp><retTransp><vServ>1</vServ></retTransp></transp>"))),
                 core::ErroConversao);
    TNFe c;
    EXPECT_THROW(ler(c, documento(u("<cana><safra>2019</safra><forDia dia=\"x\"><qtde>1</qtde></forDia></cana>"))),
                 core::ErroConversao);
    // safra was read before the bad day threw, so a caller that catches the error holds a partly
    // filled note.
    EXPECT_EQ(c.cana.safra, u("2019"));
}

TEST_F(Leitura, SetXMLStringLeNoProprioModelo) {
    TNFe n;
    // Reads into the note it is called on, without a separate TNFeR in the calling code.
    n.SetXMLString(documento(u("<ide><nNF>42</nNF></ide>")));
    EXPECT_EQ(n.Ide.nNF, 42);
}

}  // namespace
