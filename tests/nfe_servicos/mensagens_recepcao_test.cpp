/*
 * Checks how the batch, receipt and status-query messages are written and read, with no service or
 * network involved. Requests are filled, generated and compared as whole XML text along with their
 * alerts. Answers are assembled by small helpers, where protocol and event fragments are placed
 * inside an outer answer, handed to a reader through Leitor.Arquivo and checked field by field.
 * The status code of the outer answer decides which inner parts the reader takes, so the same
 * fragments are reused under different codes.
 */
#include "nfe_servicos/mensagens_recepcao.h"

#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Has 44 digits, the full length of an access key. The tests below cut it to 43 to get a short
// one, or change one character to get a bad one.
const QString kChave = u("35261212345678000195550010000000101000000105");

// Chained arg() calls fill the lowest-numbered marker still left, so their order must be key,
// status, protocol, even though %3 appears first in the text. The protocol number lands in both
// the Id and nProt.
QString prot(const QString& chave, int cStat, const QString& nProt) {
    return u("<protNFe versao=\"4.00\"><infProt Id=\"ID%3\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
             "<chNFe>%1</chNFe><dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto><nProt>%3</nProt>"
             "<digVal>abc=</digVal><cStat>%2</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
        .arg(chave)
        .arg(cStat)
        .arg(nProt);
}

// The protocols are inserted last and are finished XML by then, with no markers of their own to be
// filled.
QString retConsReci(int cStat, const QString& protocolos) {
    return u("<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
             "<verAplic>SP</verAplic><nRec>351000000000001</nRec><cStat>%1</cStat><xMotivo>Lote processado</xMotivo>"
             "<cUF>35</cUF><cMsg>7</cMsg><xMsg>aviso</xMsg>%2</retConsReciNFe>")
        .arg(cStat)
        .arg(protocolos);
}

// The number passed in goes only into retEvento. The event's detEvento holds another,
// 135260000000001, so a test can see which of the two was read.
QString procEvento(const QString& nProt) {
    return u("<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID1101113526\"><cOrgao>35</cOrgao>"
             "<tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>%1</chNFe><dhEvento>2026-12-16T11:00:00-03:00"
             "</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
             "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt>"
             "<xJust>Cancelada por erro de digitacao</xJust></detEvento></infEvento></evento>"
             "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao>"
             "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>%1</chNFe><tpEvento>110111</tpEvento>"
             "<nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-16T11:00:05-03:00</dhRegEvento><nProt>%2</nProt>"
             "</infEvento></retEvento></procEventoNFe>")
        .arg(kChave, nProt);
}

// The outer code and the inner fragments are independent here, which lets a test pair a protocol
// with a code that forbids reading it.
QString retConsSit(int cStat, const QString& corpo) {
    return u("<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
             "<verAplic>SP</verAplic><cStat>%1</cStat><xMotivo>motivo</xMotivo><cUF>35</cUF>"
             "<dhRecbto>2026-12-16T12:00:00-03:00</dhRecbto><chNFe>%2</chNFe>%3</retConsSitNFe>")
        .arg(cStat)
        .arg(kChave, corpo);
}

}  // namespace

TEST(MensagensRecepcao, RespostaDoLoteTrazReciboESemTempoMedioZero) {
    TretEnvNFe r;
    r.Leitor.Arquivo = u("<retEnviNFe versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>103</cStat>"
                         "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF><infRec><nRec>351000000000001"
                         "</nRec></infRec></retEnviNFe>");
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 103);
    EXPECT_EQ(r.tpAmb, taHomologacao);
    EXPECT_EQ(r.infRec.nRec, u("351000000000001"));
    // The answer has no tMed element. The field must read as zero and the reading still succeed.
    EXPECT_EQ(r.infRec.tMed, 0);

    TretEnvNFe vazio;
    vazio.Leitor.Arquivo = u("<outra/>");
    EXPECT_FALSE(vazio.LerXml());
}

TEST(MensagensRecepcao, PedidoDoReciboEAlertasDoNumero) {
    // The last argument completes the tag name: "NFe" gives consReciNFe.
    TConsReciDFe c(u("4.00"), u("xmlns=\"http://www.portalfiscal.inf.br/nfe\""), u("NFe"));
    c.tpAmb = taHomologacao;
    c.nRec = u("351000000000001");
    EXPECT_TRUE(c.GerarXML());
    EXPECT_EQ(c.Gerador.ArquivoFormatoXML,
              u("<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                "<nRec>351000000000001</nRec></consReciNFe>"));
    EXPECT_EQ(c.ObterNomeArquivo(), u("351000000000001-ped-rec.xml"));

    // The first number is one digit short of 15. The second has the right length but ends in a
    // letter, and the empty one is reported as bad content, not as too short.
    const struct {
        const char* nRec;
        const char* alerta;
    } casos[] = {{"35100000000000", "Tamanho menor que o mínimo permitido"},
                 {"35100000000000A", "Conteúdo inválido"},
                 {"", "Conteúdo inválido"}};
    for (const auto& caso : casos) {
        c.nRec = u(caso.nRec);
        EXPECT_FALSE(c.GerarXML()) << caso.nRec;
        EXPECT_TRUE(c.Gerador.ListaDeAlertas.join(u("|")).contains(u(caso.alerta))) << caso.nRec;
        // Alerts do not cut the document short: the XML is written to its closing tag even when
        // GerarXML returns false.
        EXPECT_TRUE(c.Gerador.ArquivoFormatoXML.contains(u("</consReciNFe>")));
    }
}

TEST(MensagensRecepcao, ProtocolosDoReciboSoQuandoLoteProcessado) {
    const QString semInfProt = u("<protNFe versao=\"4.00\"><outro>1</outro></protNFe>");
    TRetConsReciDFe r;
    // Three protocols: the main key, the same key with its last digit changed to 9 and status 302,
    // and one without infProt.
    r.Leitor.Arquivo = retConsReci(104, prot(kChave, 100, u("135260000000001")) +
                                            prot(kChave.left(43) + u("9"), 302, u("135260000000002")) + semInfProt);
    ASSERT_TRUE(r.LerXML());
    EXPECT_EQ(r.cMsg, 7);
    EXPECT_EQ(r.xMsg, u("aviso"));
    ASSERT_EQ(r.ProtDFe.Count(), 3);
    EXPECT_EQ(r.ProtDFe.Items(0).chDFe, kChave);
    EXPECT_EQ(r.ProtDFe.Items(0).Id, u("ID135260000000001"));
    // The protocol is kept exactly as it stood in the answer, not rebuilt from the fields.
    EXPECT_EQ(r.ProtDFe.Items(0).XMLprotDFe, prot(kChave, 100, u("135260000000001")));
    EXPECT_EQ(r.ProtDFe.Items(1).cStat, 302);
    EXPECT_EQ(r.ProtDFe.Items(1).nProt, u("135260000000002"));
    // The protocol without infProt still takes a place in the list, with its text kept and its
    // fields at their defaults. Code that walks the list must expect such entries.
    EXPECT_EQ(r.ProtDFe.Items(2).XMLprotDFe, semInfProt);
    EXPECT_EQ(r.ProtDFe.Items(2).cStat, 0);
    EXPECT_TRUE(r.ProtDFe.Items(2).chDFe.isEmpty());

    // A second reading appends.
    r.Leitor.Arquivo = retConsReci(104, prot(kChave, 100, u("135260000000009")));
    ASSERT_TRUE(r.LerXML());
    // Three from before plus one. A caller that wants just the latest answer needs a new object.
    EXPECT_EQ(r.ProtDFe.Count(), 4);

    TRetConsReciDFe emProcessamento;
    emProcessamento.Leitor.Arquivo = retConsReci(105, prot(kChave, 100, u("135260000000001")));
    // Code 105 is a valid answer, so reading succeeds, but the protocol inside it is ignored.
    ASSERT_TRUE(emProcessamento.LerXML());
    EXPECT_EQ(emProcessamento.ProtDFe.Count(), 0);

    TRetConsReciDFe ilegivel;
    ilegivel.Leitor.Arquivo = u("<html>erro</html>");
    EXPECT_FALSE(ilegivel.LerXML());
}

TEST(MensagensRecepcao, PedidoDeSituacao) {
    TConsSitNFe c;
    c.tpAmb = taHomologacao;
    c.chNFe = kChave;
    c.Versao = u("4.00");
    EXPECT_TRUE(c.GerarXML());
    EXPECT_EQ(c.Gerador.ArquivoFormatoXML,
              u("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                "<xServ>CONSULTAR</xServ><chNFe>") +
                  kChave + u("</chNFe></consSitNFe>"));
    EXPECT_EQ(c.ObterNomeArquivo(), kChave + u("-ped-sit.xml"));

    c.chNFe = kChave.left(43);
    EXPECT_FALSE(c.GerarXML());
    EXPECT_TRUE(c.Gerador.ListaDeAlertas.join(u("|")).contains(u("Tamanho menor que o mínimo permitido")));
    // Swaps the digit at index 20 for a dot and keeps 44 characters, so the length check passes
    // and the content check has to catch it.
    c.chNFe = kChave.left(20) + u(".") + kChave.mid(21);
    EXPECT_FALSE(c.GerarXML());
    EXPECT_TRUE(c.Gerador.ListaDeAlertas.join(u("|")).contains(u("Conteúdo inválido")));
}

TEST(MensagensRecepcao, RespostaDeSituacaoLeOQueOCodigoPermite) {
    const QString infCanc =
        u("<retCancNFe versao=\"2.00\"><infCanc><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>101</cStat>"
          "<xMotivo>Cancelamento homologado</xMotivo><cUF>35</cUF><chNFe>%1</chNFe>"
          "<dhRecbto>2026-12-16T13:00:00-03:00</dhRecbto><nProt>135260000000077</nProt></infCanc></retCancNFe>")
            .arg(kChave);

    TRetConsSitNFe cancelada;
    // Under 101 both parts are read, and three codes stay apart: 101 for the query, 100 in the
    // protocol and 101 in the cancellation.
    cancelada.Leitor.Arquivo = retConsSit(101, prot(kChave, 100, u("135260000000001")) + infCanc);
    ASSERT_TRUE(cancelada.LerXml());
    EXPECT_EQ(cancelada.chNfe, kChave);
    EXPECT_EQ(cancelada.protNFe.nProt, u("135260000000001"));
    EXPECT_EQ(cancelada.protNFe.cStat, 100);
    EXPECT_EQ(cancelada.XMLprotNFe, prot(kChave, 100, u("135260000000001")));
    EXPECT_EQ(cancelada.retCancNFe.cStat, 101);
    EXPECT_EQ(cancelada.retCancNFe.nProt, u("135260000000077"));
    EXPECT_EQ(cancelada.retCancNFe.chNFE, kChave);

    // 135 is no protocol status: the protocol is left alone, the events are read.
    TRetConsSitNFe porEvento;
    porEvento.Leitor.Arquivo =
        retConsSit(135, prot(kChave, 100, u("135260000000001")) + procEvento(u("135260000000050")));
    ASSERT_TRUE(porEvento.LerXml());
    EXPECT_TRUE(porEvento.protNFe.nProt.isEmpty());
    EXPECT_TRUE(porEvento.XMLprotNFe.isEmpty());
    ASSERT_EQ(porEvento.procEventoNFe->Count(), 1);
    const TRetEventoNFe& ev = porEvento.procEventoNFe->Items(0).RetEventoNFe;
    // XML holds the whole procEventoNFe element, from which the event can be stored as it was
    // received.
    EXPECT_EQ(ev.XML, procEvento(u("135260000000050")));
    ASSERT_EQ(ev.retEvento.Count(), 1);
    // This is the number of the event's own registration, not the invoice's protocol quoted inside
    // detEvento.
    EXPECT_EQ(ev.retEvento.Items(0).RetInfEvento.nProt, u("135260000000050"));
    EXPECT_EQ(ev.retEvento.Items(0).RetInfEvento.tpEvento, teCancelamento);

    // A second answer replaces the events of the first and clears the old cancellation's code.
    porEvento.Leitor.Arquivo = retConsSit(217, {});
    ASSERT_TRUE(porEvento.LerXml());
    // Unlike the receipt's protocols above, events do not pile up when the object is used again.
    EXPECT_EQ(porEvento.procEventoNFe->Count(), 0);
    EXPECT_EQ(porEvento.retCancNFe.cStat, 0);

    TRetConsSitNFe naoEncontrada;
    naoEncontrada.Leitor.Arquivo = retConsSit(217, {});
    // True means the answer could be read, not that the invoice exists. With 217 the protocol
    // fields stay empty, so callers must look at cStat.
    ASSERT_TRUE(naoEncontrada.LerXml());
    EXPECT_TRUE(naoEncontrada.protNFe.nProt.isEmpty());
    EXPECT_EQ(naoEncontrada.protNFe.cStat, 0);

    TRetConsSitNFe ilegivel;
    // Plain text that is not XML gives false and does not throw.
    ilegivel.Leitor.Arquivo = u("timeout");
    EXPECT_FALSE(ilegivel.LerXml());
}
