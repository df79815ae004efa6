/*
 * Exercises TProcNFe::GerarXML, which joins an invoice and its authorisation protocol into one
 * nfeProc document. The invoice arrives as a file path or as text, and the protocol as separate
 * fields, ready XML, or a saved receipt or status reply. The tests compare the resulting text,
 * XML_prot and the alert list, covering refusals as well as successes. They share a fixture that
 * pins the global time zone setting, fills a valid object and writes input files to a temporary
 * folder.
 */
#include "nfe/fuso_horario.h"
#include "nfe/protocolo.h"
#include "apoio.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kChave = QStringLiteral("35190311222333000181550010000001231876543212");
// Has no XML declaration, so expected outputs can contain it verbatim; its Id is "NFe" followed by
// kChave, the key that protocols must match.
const QString kNota = u("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe") + kChave +
                      u("\"><ide/></infNFe></NFe>");

class Protocolo : public ::testing::Test {
protected:
    void SetUp() override {
        // ObterTimeZoneConf() is state shared by the whole process, so the old value is saved
        // before the mode changes and TearDown puts it back. The -03:00 expected below depends on
        // this mode.
        anterior.Assign(ObterTimeZoneConf());
        ObterTimeZoneConf().setModoDeteccao(tzPCN);
    }
    void TearDown() override { ObterTimeZoneConf().Assign(anterior); }

    // The QFile closes and flushes when it goes out of scope, so the content is on disk before a
    // caller uses the returned path.
    QString gravar(const char* nome, const QString& texto) {
        const QString caminho = pasta.filePath(u(nome));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        return caminho;
    }

    // Sets no access key: the chNFe expected in the output has to come from the invoice file.
    void preencher(TProcNFe& p) {
        p.PathNFe = gravar("nota.xml", u("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kNota);
        p.tpAmb = taHomologacao;
        p.verAplic = u("SP_NFE_PL_008i2");
        p.dhRecbto = DataHora(2019, 11, 5, 10, 20, 30);
        p.nProt = u("135190000000001");
        p.digVal = u("abc=");
        p.cStat = 100;
        p.xMotivo = u("Autorizado o uso da NF-e");
        p.Versao = u("4.00");
    }

    TTimeZoneConf anterior;
    QTemporaryDir pasta;
};

}  // namespace

TEST_F(Protocolo, DosCamposComIdOffsetETextosEscapados) {
    TProcNFe p;
    preencher(p);
    ASSERT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    EXPECT_EQ(p.XML_prot, u("<protNFe versao=\"4.00\"><infProt Id=\"ID135190000000001\"><tpAmb>2</tpAmb>"
                            "<verAplic>SP_NFE_PL_008i2</verAplic><chNFe>") +
                              kChave +
                              u("</chNFe><dhRecbto>2019-11-05T10:20:30-03:00</dhRecbto><nProt>135190000000001</nProt>"
                                "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                                "<cMsg>0</cMsg><xMsg></xMsg></infProt></protNFe>"));
    const QString& x = p.Gerador.ArquivoFormatoXML;
    EXPECT_EQ(x, u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                   "xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
                     kNota + p.XML_prot + u("</nfeProc>"));

    // Version 3.00 writes the time without an offset, and an nProt already starting with "ID" gets
    // no second prefix: "ID135" stays "ID135", whereas "135190000000001" became
    // "ID135190000000001".
    TProcNFe q;
    preencher(q);
    q.Versao = u("3.00");
    q.nProt = u("ID135");
    q.xMsg = u("a<b & \"c\"");
    ASSERT_TRUE(q.GerarXML());
    EXPECT_TRUE(q.XML_prot.contains(u("<infProt Id=\"ID135\">")));
    EXPECT_TRUE(q.XML_prot.contains(u("<dhRecbto>2019-11-05T10:20:30</dhRecbto>")));
    EXPECT_TRUE(q.XML_prot.contains(u("<xMsg>a&lt;b &amp; &quot;c&quot;</xMsg>")));
}

TEST_F(Protocolo, NotaEmbrulhadaDaUmaDeclaracaoEUmNfeProc) {
    TProcNFe p;
    p.Versao = u("4.00");
    // The input is already wrapped and carries its own protNFe; only the inner NFe may survive,
    // otherwise the declaration and nfeProc would appear twice.
    p.XML_NFe = u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\">") + kNota + u("<protNFe/></nfeProc>");
    // The authority's protocol is kept exactly as it came.
    p.XML_prot = u("<protNFe versao=\"4.00\"><infProt><chNFe>") + kChave + u("</chNFe><xMotivo>A&amp;B</xMotivo></infProt></protNFe>");
    ASSERT_TRUE(p.GerarXML());
    const QString& x = p.Gerador.ArquivoFormatoXML;
    EXPECT_EQ(x.count(u("<?xml")), 1);
    EXPECT_EQ(x.count(u("<nfeProc")), 1);
    EXPECT_TRUE(x.contains(kNota + p.XML_prot + u("</nfeProc>")));
}

TEST_F(Protocolo, ProtocoloDeOutraChaveRecusadoSemSaida) {
    TProcNFe p;
    p.Versao = u("4.00");
    p.XML_NFe = kNota;
    // This key differs from kChave in the invoice number (124 against 123) and the last digit.
    p.XML_prot = u("<protNFe><infProt><chNFe>35190311222333000181550010000001241876543210</chNFe></infProt></protNFe>");
    // Stale output from an earlier run must be cleared on refusal, so a caller can't mistake it
    // for a result.
    p.Gerador.ArquivoFormatoXML = u("antigo");
    EXPECT_FALSE(p.GerarXML());
    EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.isEmpty());
}

TEST_F(Protocolo, RespostaDeReciboSoComAChaveDaNota) {
    const QString outro = u("<protNFe versao=\"4.00\"><infProt><chNFe>35190311222333000181550010000009991000000000</chNFe>"
                            "<nProt>999</nProt></infProt></protNFe>");
    const QString meu = u("<protNFe versao=\"4.00\"><infProt><chNFe>") + kChave + u("</chNFe><nProt>135</nProt></infProt></protNFe>");
    {
        TProcNFe p;
        preencher(p);
        // A protocol number already filled in does not rescue a receipt that lacks this invoice's
        // key.
        p.nProt = u("já preenchido");
        p.PathRetConsReciNFe = gravar("recibo1.xml", u("<retConsReciNFe>") + outro + outro + u("</retConsReciNFe>"));
        EXPECT_FALSE(p.GerarXML());
        EXPECT_EQ(p.Gerador.ListaDeAlertas.size(), 2);
        for (const QString& a : p.Gerador.ListaDeAlertas)
            EXPECT_TRUE(a.contains(u("XR01"))) << a.toStdString();
        EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.isEmpty());
    }
    TProcNFe p;
    preencher(p);
    p.nProt.clear();
    // The matching protocol comes second, so the search must go past the first one; it is then
    // kept verbatim and its 135 fills the cleared nProt.
    p.PathRetConsReciNFe = gravar("recibo2.xml", u("<retConsReciNFe>") + outro + meu + u("</retConsReciNFe>"));
    ASSERT_TRUE(p.GerarXML());
    EXPECT_EQ(p.nProt, u("135"));
    EXPECT_EQ(p.XML_prot, meu);
}

TEST_F(Protocolo, RespostaDeSituacaoCanceladaUsaInfCanc) {
    TProcNFe p;
    preencher(p);
    // With status 101 the date and number come from infCanc (B, 222), not infProt (A, 111). Values
    // from the reply also replace those set by preencher: cStat 100 becomes 101, and digVal ends
    // up empty because the reply has none.
    p.PathRetConsSitNFe = gravar(
        "sit.xml", u("<retConsSitNFe><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>101</cStat><xMotivo>Cancelada</xMotivo>"
                     "<chNFe>") + kChave +
                       u("</chNFe><protNFe><infProt><dhRecbto>A</dhRecbto><nProt>111</nProt></infProt></protNFe>"
                         "<retCancNFe><infCanc><dhRecbto>B</dhRecbto><nProt>222</nProt></infCanc></retCancNFe></retConsSitNFe>"));
    ASSERT_TRUE(p.GerarXML());
    EXPECT_TRUE(p.XML_prot.startsWith(u("<protNFe versao=\"4.00\"><infProt Id=\"ID222\"><tpAmb>2</tpAmb>")));
    EXPECT_TRUE(p.XML_prot.contains(u("<dhRecbto>B</dhRecbto><nProt>222</nProt><digVal></digVal><cStat>101</cStat>")));
}

TEST_F(Protocolo, ArquivosAusentesViramAlertas) {
    // One call must report all three codes, so generation can't stop at the first problem.
    TProcNFe p;
    p.PathNFe = pasta.filePath(u("nada.xml"));
    EXPECT_FALSE(p.GerarXML());
    const QString todos = p.Gerador.ListaDeAlertas.join(u'\n');
    EXPECT_TRUE(todos.contains(u("XR04")));
    EXPECT_TRUE(todos.contains(u("XR01")));
    EXPECT_TRUE(todos.contains(u("XR06")));

    TProcNFe q;
    preencher(q);
    // The invoice and fields are valid here, yet an unreadable status reply still fails the call
    // instead of falling back to those fields.
    q.PathRetConsSitNFe = pasta.filePath(u("nada.xml"));
    EXPECT_FALSE(q.GerarXML());
    EXPECT_TRUE(q.Gerador.ListaDeAlertas.join(u'\n').contains(u("SITUAÇÃO")));
}
