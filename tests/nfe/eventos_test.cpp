/*
 * Checks, with GoogleTest, how NF-e event batches are built, written as XML, read back and loaded
 * from INI text, and how the authority's returns are parsed. The writing tests add events to a
 * TEventoNFe, fill them through the returned reference, call GerarXML, then inspect the text and
 * alert list in Gerador. The reading tests feed literal or freshly generated XML to the loaders
 * and compare fields. The time zone mode is state shared by the whole process, so tests that
 * expect exact offsets first create a FusoDosEstados.
 */
#include "nfe/chave.h"
#include "nfe/eventos.h"
#include "nfe/fuso_horario.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Decodes the literal as UTF-8 explicitly, so accented text such as "Conteúdo inválido" compares
// correctly whatever the locale.
QString u(const char* s) { return QString::fromUtf8(s); }

// Sits inside the default access key. Several tests leave ev.CNPJ empty and expect this number in
// the author element, so changing it breaks their literals.
const QString kEmitente = u("12345678000195");
// A CPF issuer's key (series 920) carries "000" + the CPF in the CNPJ's place.
const QString kCpf = u("12345678909");

// Date, number and the remaining arguments are fixed, so equal arguments give the same key and a
// test may call this again instead of storing the result. The uf default of 35 is also what
// appears as cOrgao when a test sets none.
QString chave(int serie = 1, int modelo = 55, const QString& doc = kEmitente, int uf = 35) {
    return GerarChaveAcesso(uf, DataHora(2026, 11, 30), doc, serie, 123, 1, 87654321, modelo);
}

// Scope guard for the global time zone mode: the destructor runs even when a failed ASSERT leaves
// the test early, so the mode does not leak into later tests. It sets tzSistema rather than the
// mode found on entry, so guards should not be nested.
struct FusoDosEstados {
    FusoDosEstados() { ObterTimeZoneConf().setModoDeteccao(tzPCN); }
    ~FusoDosEstados() { ObterTimeZoneConf().setModoDeteccao(tzSistema); }
};

// Appends an event to the batch and returns a reference into it, so what a test assigns afterwards
// is what GerarXML writes. The batch must outlive the reference. The fixed dhEvento is the source
// of the 2026-12-16T10:30:05 seen in the expected XML.
TInfEvento& novo(TEventoNFe& e, TpcnTpEvento tipo, const QString& ch, int seq = 1) {
    TInfEvento& ev = e.Evento.New().InfEvento;
    ev.tpEvento = tipo;
    ev.chNFe = ch;
    ev.nSeqEvento = seq;
    ev.dhEvento = DataHora(2026, 12, 16, 10, 30, 5);
    return ev;
}

// Joins all alerts into one string. Two contains() calls on it can therefore be satisfied by two
// different alerts, not necessarily by the same one.
QString alertas(const TEventoNFe& e) { return e.Gerador.ListaDeAlertas.join(u"\n"); }

TEST(EventoNFe, CancelamentoIgualAoModeloByteAByte) {
    FusoDosEstados fuso;
    TEventoNFe e;
    e.idLote = 4000000123;  // ten digits from the sales subsystem, beyond 32 bits
    const QString K = chave();
    TInfEvento& ev = novo(e, teCancelamento, K);
    ev.detEvento.nProt = u("135260000000001");
    ev.detEvento.xJust = u("Erro na digitacao do pedido");
    // Must run before ev.id is checked, because generating the XML is what fills the Id.
    ASSERT_TRUE(e.GerarXML()) << alertas(e).toStdString();
    // The Id is "ID", the event code, the key and the sequence padded to two digits: 2 + 6 + 44 +
    // 2 = 54 characters.
    const QString Id = u("ID110111") + K + u("01");
    EXPECT_EQ(Id.size(), 54);
    EXPECT_EQ(ev.id, Id);
    // The whole text is compared, so element order, attribute order and number formatting all
    // count. cOrgao and CNPJ were not set on the event: both come from the key. The -03:00 offset
    // depends on the guard created at the top of the test.
    EXPECT_EQ(e.Gerador.ArquivoFormatoXML,
              u("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>4000000123</idLote>"
                "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><infEvento Id=\"") +
                  Id +
                  u("\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>") + K +
                  u("</chNFe><dhEvento>2026-12-16T10:30:05-03:00</dhEvento><tpEvento>110111</tpEvento>"
                    "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                    "<descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt>"
                    "<xJust>Erro na digitacao do pedido</xJust></detEvento></infEvento></evento></envEvento>"));

    // A sequence of 100 makes a longer Id; a file name by kind.
    ev.nSeqEvento = 100;
    // The Id is only rebuilt on generation, so the new sequence needs a second call. Two digits
    // are a minimum width, not a cut: 8 + 44 + 3 = 55.
    e.GerarXML();
    EXPECT_EQ(ev.id.size(), 55);
    EXPECT_EQ(e.ObterNomeArquivo(teCancelamento), u("4000000123-can-eve.xml"));
}

TEST(EventoNFe, AutorPelaChaveSerieDeCpfECnpjComLetras) {
    // An empty CNPJ means the author has to come from chNFe. The rows probe the edges of the
    // series range that turns the author into a CPF: 920 and 969 do, 919 does not. In the 919 row
    // the same 14 digits are written whole as a CNPJ, zeros included, and raise an alert. The
    // manifestation row shows that a given CNPJ wins over a key of series 920.
    struct Caso {
        const char* nome;
        TpcnTpEvento tipo;
        QString chNFe;
        QString CNPJ;
        QString esperado;  // the author element
        bool alerta;
    } casos[] = {
        {"emitente da chave", teCCe, chave(), {}, u("<CNPJ>12345678000195</CNPJ>"), false},
        {"serie 920 da CPF", teCancelamento, chave(920, 55, kCpf), {}, u("<CPF>12345678909</CPF>"), false},
        {"serie 969 da CPF", teCCe, chave(969, 55, kCpf), {}, u("<CPF>12345678909</CPF>"), false},
        {"serie 919 fica CNPJ", teCCe, chave(919, 55, kCpf), {}, u("<CNPJ>00012345678909</CNPJ>"), true},
        {"manifestacao fica CNPJ", teManifDestCiencia, chave(920, 55, kCpf), u("11.222.333/0001-81"),
         u("<CNPJ>11222333000181</CNPJ>"), false},
        {"CNPJ com letras nao vira digitos", teCCe, chave(), u("12.ABC.345/01DE-35"),
         u("<CNPJ>12ABC34501DE35</CNPJ>"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TEventoNFe e;
        TInfEvento& ev = novo(e, c.tipo, c.chNFe);
        ev.CNPJ = c.CNPJ;
        // Correction, protocol and justification are filled for every row, since the kinds in the
        // table need different ones, and a missing text would add alerts unrelated to the author.
        ev.detEvento.xCorrecao = u("Endereco de entrega errado");
        ev.detEvento.nProt = u("135260000000001");
        ev.detEvento.xJust = u("Erro na digitacao do pedido");
        // The result is ignored on purpose: rows with alerta set still expect the author element
        // in the XML, so the text is written even when content is rejected.
        e.GerarXML();
        EXPECT_TRUE(e.Gerador.ArquivoFormatoXML.contains(c.esperado)) << e.Gerador.ArquivoFormatoXML.toStdString();
        // Looks only for an invalid content alert along with a mention of CNPJ, so alerts of
        // another nature do not decide the row.
        const bool alertou = alertas(e).contains(u("CNPJ")) && alertas(e).contains(u("Conteúdo inválido"));
        EXPECT_EQ(alertou, c.alerta) << alertas(e).toStdString();
    }
}

TEST(EventoNFe, ErrosViramAlertasSemExcecao) {
    {
        TEventoNFe e;
        // An empty key leaves nothing to derive the author from, and ev.CNPJ is unset too, which
        // is why neither author element may appear below.
        novo(e, teCancelamento, {});
        EXPECT_FALSE(e.GerarXML());
        // With no key, only the prefix, the code and the sequence remain: 8 + 0 + 2 = 10.
        EXPECT_EQ(e.Evento.Items(0).InfEvento.id.size(), 10);
        const QString a = alertas(e);
        EXPECT_TRUE(a.contains(u("ID de Evento inválido"))) << a.toStdString();
        EXPECT_TRUE(a.contains(u("chNFe")) && a.contains(u("Nenhum valor informado"))) << a.toStdString();
        EXPECT_TRUE(a.contains(u("Chave de NFe inválida"))) << a.toStdString();
        EXPECT_FALSE(e.Gerador.ArquivoFormatoXML.contains(u("<CNPJ>")));
        EXPECT_FALSE(e.Gerador.ArquivoFormatoXML.contains(u("<CPF>")));
    }
    {
        TEventoNFe e;
        // The text is exactly 14 characters long, counting the space and the full stop, which is
        // under the minimum length. Keep the count when rewording it.
        novo(e, teCCe, chave()).detEvento.xCorrecao = u("14 caracteres.");
        EXPECT_FALSE(e.GerarXML());
        EXPECT_TRUE(alertas(e).contains(u("HP20")) && alertas(e).contains(u("Tamanho menor que o mínimo permitido")))
            << alertas(e).toStdString();
        // The empty conditions become the fixed text the authority requires.
        EXPECT_TRUE(e.Gerador.ArquivoFormatoXML.contains(u("<xCondUso>") + kCondicaoUsoCCe + u("</xCondUso>")));
        EXPECT_TRUE(kCondicaoUsoCCe.startsWith(u("A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o")));
        EXPECT_TRUE(kCondicaoUsoCCe.endsWith(u("III - a data de emissao ou de saida.")));
    }
    TEventoNFe e;
    e.idLote = 7;
    novo(e, teEPECNFe, chave());
    // The kind passed to ObterNomeArquivo picks the pattern, not the kind of the stored event,
    // which stays teEPECNFe throughout. Corrections, cancellations and manifestations are named
    // after idLote, here 7; EPEC and extension requests after the event's key, so those need an
    // event in the batch.
    struct Nome {
        TpcnTpEvento tipo;
        QString nome;
    } nomes[] = {{teCCe, u("7-cce.xml")},
                 {teCancSubst, u("7-can-eve.xml")},
                 {teManifDestOperNaoRealizada, u("7-man-des.xml")},
                 {teEPECNFe, chave() + u("-ped-epec.xml")},
                 {tePedProrrog2, chave() + u("-ped-prorr.xml")},
                 {teCanPedProrrog1, chave() + u("-can-prorr.xml")}};
    for (const auto& n : nomes)
        EXPECT_EQ(e.ObterNomeArquivo(n.tipo), n.nome);
    // A kind with no file name pattern throws instead of returning an empty name. ADD_FAILURE is
    // reached only if nothing was thrown.
    try {
        e.ObterNomeArquivo(teEncerramento);
        ADD_FAILURE();
    } catch (const EventoException& x) {
        EXPECT_EQ(x.mensagem(), u("Obter nome do arquivo de Evento não Implementado!"));
    }
}

TEST(EventoNFe, FusoDoOrgaoEManifestacaoNoAmbienteNacional) {
    FusoDosEstados fuso;
    struct Caso {
        int cOrgao;
        DataHora quando;
        const char* esperado;
    } casos[] = {
        {91, DataHora(2018, 12, 1, 9, 0, 0), "<cOrgao>91</cOrgao>"},
        {13, DataHora(2018, 12, 1, 9, 0, 0), "<cOrgao>13</cOrgao>"},
        {91, DataHora(2026, 12, 1, 9, 0, 0), "<cOrgao>91</cOrgao>"},
    };
    // Paired with casos by index. The offset follows the organ set on the event, not the state in
    // the key: on the same day in 2018 organ 91 gives -02:00 and organ 13 gives -04:00. Organ 91
    // drops to -03:00 in December 2026, since Brazil no longer has summer time, so the date
    // matters as well.
    const char* fusos[] = {"2018-12-01T09:00:00-02:00", "2018-12-01T09:00:00-04:00", "2026-12-01T09:00:00-03:00"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TEventoNFe e;
        TInfEvento& ev = novo(e, teManifDestCiencia, chave());
        // Replaces the organ that would otherwise be taken from the key, which is 35 for every row
        // here.
        ev.setcOrgao(casos[i].cOrgao);
        ev.dhEvento = casos[i].quando;
        ev.CNPJ = u("11222333000181");
        EXPECT_TRUE(e.GerarXML()) << alertas(e).toStdString();
        const QString x = e.Gerador.ArquivoFormatoXML;
        EXPECT_TRUE(x.contains(u(casos[i].esperado)));
        EXPECT_TRUE(x.contains(u("<dhEvento>") + u(fusos[i]) + u("</dhEvento>"))) << x.toStdString();
        // Matching up to the closing tag proves that this kind writes nothing after its
        // description.
        EXPECT_TRUE(x.contains(u("<descEvento>Ciencia da Operacao</descEvento></detEvento>")));
    }
}

TEST(EventoNFe, EpecDoModelo55SempreComDestinatarioDo65Nao) {
    FusoDosEstados fuso;
    // Builds the same event for either model and returns the XML by value, since the batch dies
    // with the call. Only model 55 receives a recipient document; UF and vST are set for both, so
    // their absence from the model 65 text is the writer's doing.
    const auto epec = [](int modelo) {
        TEventoNFe e;
        TInfEvento& ev = novo(e, teEPECNFe, chave(1, modelo));
        ev.setcOrgao(91);
        TDetEvento& d = ev.detEvento;
        d.cOrgaoAutor = 35;
        d.verAplic = u("Ombrisa 1.0");
        d.dhEmi = DataHora(2026, 12, 16, 8, 0, 0);
        d.IE = u("110042490114");
        d.dest.UF = u("RJ");
        if (modelo == 55)
            d.dest.CNPJCPF = u("11.222.333/0001-81");
        // Amounts are given in cents to avoid rounding: 123456 is written as 1234.56.
        d.vNF = Moeda::deCentavos(123456);
        d.vICMS = Moeda::deCentavos(22222);
        d.vST = Moeda::deCentavos(1000);
        e.GerarXML();
        return e.Gerador.ArquivoFormatoXML;
    };
    // For model 55 the totals go inside dest, and the recipient's CNPJ loses its punctuation.
    EXPECT_TRUE(epec(55).contains(
        u("<tpNF>1</tpNF><IE>110042490114</IE><dest><UF>RJ</UF><CNPJ>11222333000181</CNPJ><vNF>1234.56</vNF><vICMS>222.22</vICMS><vST>10.00</vST>"
          "</dest></detEvento>")))
        << epec(55).toStdString();
    // For model 65 there is no dest: vNF and vICMS follow IE directly, and vST is dropped although
    // it was set to 10.00.
    EXPECT_TRUE(epec(65).contains(u("<IE>110042490114</IE><vNF>1234.56</vNF><vICMS>222.22</vICMS></detEvento>")))
        << epec(65).toStdString();
    EXPECT_TRUE(epec(55).contains(u("<dhEmi>2026-12-16T08:00:00-03:00</dhEmi>")));
}

// One batch return with two results of different shape. The first is complete, with a CPF
// recipient and two pending keys; the second is a rejection with few fields and an environment
// code outside the known ones. K1 and K2 let the test tell the two fragments apart.
const QString kRetornoDois = u(
    "<retEnvEvento versao=\"1.00\"><idLote>4000000123</idLote><tpAmb>2</tpAmb><verAplic>AN</verAplic>"
    "<cOrgao>91</cOrgao><cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo>"
    "<retEvento versao=\"1.00\"><infEvento Id=\"ID891\"><tpAmb>2</tpAmb><verAplic>AN</verAplic><cOrgao>91</cOrgao>"
    "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>K1</chNFe>"
    "<tpEvento>210210</tpEvento><xEvento>Ciencia</xEvento><nSeqEvento>1</nSeqEvento><CPFDest>12345678909</CPFDest>"
    "<dhRegEvento>2026-12-16T10:31:00-03:00</dhRegEvento><nProt>891260000000001</nProt>"
    "<chNFePend>P1</chNFePend><chNFePend>P2</chNFePend></infEvento></retEvento>"
    "<retEvento versao=\"1.00\"><infEvento><tpAmb>9</tpAmb><cStat>573</cStat>"
    "<xMotivo>Rejeicao: Duplicidade de evento</xMotivo><chNFe>K2</chNFe></infEvento></retEvento></retEnvEvento>");

TEST(RetEventoNFe, LoteComDoisResultadosEProcEvento) {
    TRetEventoNFe r;
    r.Leitor.Arquivo = kRetornoDois;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.idLote, 4000000123);
    // This is the status of the batch as a whole; each result carries its own, 573 for the second
    // one.
    EXPECT_EQ(r.cStat, 128);
    ASSERT_EQ(r.retEvento.Count(), 2);
    const TRetInfEvento& a = r.retEvento.Items(0).RetInfEvento;
    const TRetInfEvento& b = r.retEvento.Items(1).RetInfEvento;
    EXPECT_EQ(a.Id, u("ID891"));
    EXPECT_EQ(a.tpEvento, teManifDestCiencia);
    // The CPFDest element is read into the same field that holds a CNPJ.
    EXPECT_EQ(a.CNPJDest, kCpf);
    EXPECT_EQ(a.dhRegEvento, DataHora(2026, 12, 16, 10, 31, 0));
    ASSERT_EQ(a.chNFePend.Count(), 2);
    EXPECT_EQ(a.chNFePend.Items(1).ChavePend, u("P2"));
    // Each result keeps its own slice of the XML, so neither may contain the other's key.
    EXPECT_TRUE(a.XML.contains(u("<chNFe>K1</chNFe>")) && !a.XML.contains(u("K2")));
    EXPECT_EQ(b.cStat, 573);
    EXPECT_EQ(b.tpAmb, taProducao);  // an unknown environment code reads as production
    EXPECT_TRUE(b.XML.contains(u("K2")) && !b.XML.contains(u("K1")));

    TRetEventoNFe vazio;
    vazio.Leitor.Arquivo = u("<outro/>");
    EXPECT_FALSE(vazio.LerXml());
    // A date that cannot be parsed makes LerXml return false; no exception reaches the caller.
    TRetEventoNFe ruim;
    ruim.Leitor.Arquivo = u("<retEvento><infEvento><dhRegEvento>ontem</dhRegEvento></infEvento></retEvento>");
    EXPECT_FALSE(ruim.LerXml());
}

TEST(EventoNFe, LeEventoProcessadoDeTextoEDeArquivo) {
    FusoDosEstados fuso;
    TEventoNFe origem;
    TInfEvento& ev = novo(origem, teCCe, chave());
    ev.detEvento.xCorrecao = u("Endereco de entrega & numero");
    origem.GerarXML();
    QString evento = origem.Gerador.ArquivoFormatoXML;
    // Cuts the generated batch down to its single evento: first everything before the opening tag
    // goes, then the closing tag of the batch is chopped off the end.
    evento = evento.mid(evento.indexOf(u("<evento ")));
    evento.chop(QStringLiteral("</envEvento>").size());
    // Places a signature right after infEvento, where the signed layout has it. The Reference URI
    // uses ev.id, which is available only because GerarXML has already run.
    evento.replace(u("</infEvento>"),
                   u("</infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference "
                     "URI=\"#") + ev.id + u("\"><DigestValue>ZGln</DigestValue></Reference></SignedInfo>"
                                            "<SignatureValue>c2ln</SignatureValue><KeyInfo><X509Data><X509Certificate>"
                                            "Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature>"));
    const QString proc = u("<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">") + evento +
                         u("<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat><nProt>135260000000009</nProt>"
                           "</infEvento></retEvento></procEventoNFe>");
    QTemporaryDir dir;
    QFile f(dir.filePath(u("proc.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(proc.toUtf8());
    // Closing flushes the buffered bytes, so LerXML below reads a complete file from the same
    // path.
    f.close();

    TEventoNFe e;
    EXPECT_TRUE(e.LerXMLFromString(proc));
    EXPECT_TRUE(e.LerXML(f.fileName()));
    // The two loads add to the batch instead of replacing it: item 0 came from the string and item
    // 1 from the file. This differs from LerFromIni, which replaces the events.
    ASSERT_EQ(e.Evento.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto& item = e.Evento.Items(i);
        EXPECT_EQ(item.InfEvento.id, ev.id);
        EXPECT_EQ(item.InfEvento.cOrgao(), 35);
        EXPECT_EQ(item.InfEvento.tpEvento, teCCe);
        EXPECT_EQ(item.InfEvento.dhEvento, ev.dhEvento);
        // The version is read back as "1" although the XML says 1.00.
        EXPECT_EQ(item.InfEvento.versaoEvento, u("1"));
        // The ampersand is escaped on writing and restored on reading.
        EXPECT_EQ(item.InfEvento.detEvento.xCorrecao, u("Endereco de entrega & numero"));
        EXPECT_EQ(item.InfEvento.detEvento.xCondUso(), kCondicaoUsoCCe);
        EXPECT_EQ(item.signature.URI, u("#") + ev.id);
        EXPECT_EQ(item.signature.SignatureValue, u("c2ln"));
        EXPECT_EQ(item.RetInfEvento.nProt, u("135260000000009"));
    }
    // Written again, the loaded event carries its signature block after infEvento.
    e.Evento.Items(1).signature.Assign(TSignature());
    e.GerarXML();
    // Two events are written but only one signature: the second event was given an empty
    // signature, and an empty one produces no block.
    EXPECT_EQ(e.Gerador.ArquivoFormatoXML.count(u("<Signature xmlns")), 1);
    EXPECT_TRUE(e.Gerador.ArquivoFormatoXML.contains(u("</infEvento><Signature")));
}

// Event requests as other programs write them (the inner evento inheriting the namespace, another state's
// offset): read and written again, each gives the same infEvento, its own fields and batch number included.
TEST(EventoNFe, EventoDeOutroProgramaLidoEEscritoIgual) {
    FusoDosEstados fuso;
    const QString K = chave();
    // Each detalhe must follow the writer's own element order and number format, such as 2.50,
    // because it is compared as text after the round trip.
    const struct {
        const char* caso;
        const char* codigo;
        QString detalhe;
    } casos[] = {
        {"cancelamento por substituição", "110112",
         u("<descEvento>Cancelamento por substituicao</descEvento><cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor>"
           "<verAplic>PDV-2.1</verAplic><nProt>135260000000001</nProt><xJust>Nota emitida em duplicidade</xJust>"
           "<chNFeRef>") +
             chave(2) + u("</chNFeRef>")},
        {"pedido de prorrogação", "111500",
         u("<descEvento>Pedido de Prorrogacao</descEvento><nProt>135260000000001</nProt>"
           "<itemPedido numItem=\"1\"><qtdeItem>10.00</qtdeItem></itemPedido>"
           "<itemPedido numItem=\"3\"><qtdeItem>2.50</qtdeItem></itemPedido>")},
        {"cancelamento de pedido de prorrogação", "111502",
         u("<descEvento>Cancelamento de Pedido de Prorrogacao</descEvento><idPedidoCancelado>ID111500") + K +
             u("01</idPedidoCancelado><nProt>135260000000002</nProt>")},
    };
    for (const auto& c : casos) {
        // The -02:00 is deliberate: the time zone mode in force would give -03:00 for this state
        // and date, so the comparison passes only if the offset that was read is kept.
        const QString infEvento = u("<infEvento Id=\"ID") + u(c.codigo) + K +
                                  u("01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>") + K +
                                  u("</chNFe><dhEvento>2026-12-16T10:30:05-02:00</dhEvento><tpEvento>") + u(c.codigo) +
                                  u("</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
                                    "<detEvento versao=\"1.00\">") +
                                  c.detalhe + u("</detEvento></infEvento>");
        const QString arquivo = u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento versao=\"1.00\" "
                                  "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>77</idLote>"
                                  "<evento versao=\"1.00\">") +
                                infEvento + u("</evento></envEvento>");
        TEventoNFe e;
        ASSERT_TRUE(e.LerXMLFromString(arquivo)) << c.caso;
        EXPECT_EQ(e.idLote, 77) << c.caso;
        e.GerarXML();
        const QString escrito = e.Gerador.ArquivoFormatoXML;
        // Only infEvento is compared. The wrappers legitimately differ, as the writer puts xmlns
        // before versao and repeats it on evento.
        EXPECT_TRUE(escrito.contains(infEvento)) << c.caso << "\n" << escrito.toStdString();
        EXPECT_TRUE(escrito.contains(u("<idLote>77</idLote>"))) << c.caso;
    }
}

TEST(EventoNFe, TipoDeEventoDesconhecidoRecusado) {
    const QString arquivo = u("<envEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1</idLote>"
                              "<evento versao=\"1.00\"><infEvento Id=\"ID999999") +
                            chave() + u("01\"><cOrgao>35</cOrgao><chNFe>") + chave() +
                            u("</chNFe><tpEvento>999999</tpEvento><nSeqEvento>1</nSeqEvento>"
                              "<detEvento versao=\"1.00\"><descEvento>Outro</descEvento></detEvento></infEvento>"
                              "</evento></envEvento>");
    TEventoNFe e;
    EXPECT_FALSE(e.LerXMLFromString(arquivo));
    // The event with the unknown code is not left behind half read in the batch.
    EXPECT_EQ(e.Evento.Count(), 0);
    TRetEventoNFe r;
    r.Leitor.Arquivo = arquivo;
    EXPECT_FALSE(r.LerXml());
    try {
        // Unlike the XML reader, which returns false, the INI loader throws on an unknown code,
        // and the message quotes it.
        e.LerFromIni(u("[EVENTO001]\r\nchNFe=") + chave() + u("\r\ntpEvento=999999\r\n"));
        ADD_FAILURE();
    } catch (const EventoException& erro) {
        EXPECT_EQ(erro.mensagem(), u("Tipo de evento desconhecido: \"999999\""));
    }
    // A kind without a code is never written as one.
    TEventoNFe nova;
    // This kind can be held in an event, but writing it fails with an alert on tpEvento.
    novo(nova, teNaoMapeado, chave());
    EXPECT_FALSE(nova.GerarXML());
    EXPECT_TRUE(alertas(nova).contains(u("ID:HP14/tpEvento"))) << alertas(nova).toStdString();
}

TEST(EventoNFe, CarregaDoIni) {
    // The doubled backslashes put a literal \x0D\x0A in the INI, which the loader turns into a
    // line break. vNF uses a decimal comma and vICMS a point, and both must parse: 1234,5 becomes
    // 123450 cents and 12.5 becomes 1250. Section 003 is left out so that 004 must not load.
    const QString ini = u("[EVENTO]\r\nidLote=4000000123\r\n"
                          "[EVENTO001]\r\nchNFe=") +
                        chave() +
                        u("\r\ncOrgao=35\r\nCNPJ=12345678000195\r\ndhEvento=16/12/2026 10:30:05\r\ntpEvento=110110\r\n"
                          "nSeqEvento=2\r\nxCorrecao=Linha um\\x0D\\x0Alinha dois\r\n"
                          "[EVENTO002]\r\nchNFe=") +
                        chave(1, 65) +
                        u("\r\ntpEvento=110140\r\ncOrgaoAutor=35\r\nvNF=1234,5\r\nvICMS=12.5\r\n"
                          "[DEST]\r\nDestUF=RJ\r\nDestCNPJCPF=11222333000181\r\n"
                          "[EVENTO004]\r\nchNFe=") +
                        chave() + u("\r\n");
    TEventoNFe e;
    // An event already in the batch, there to prove that loading discards earlier contents.
    novo(e, teCancelamento, chave());
    ASSERT_TRUE(e.LerFromIni(ini));
    EXPECT_EQ(e.idLote, 4000000123);
    ASSERT_EQ(e.Evento.Count(), 2);  // replaced, and stops at the first missing section
    const TInfEvento& a = e.Evento.Items(0).InfEvento;
    EXPECT_EQ(a.tpEvento, teCCe);
    EXPECT_EQ(a.nSeqEvento, 2);
    EXPECT_EQ(a.dhEvento, DataHora(2026, 12, 16, 10, 30, 5));
    EXPECT_EQ(a.detEvento.xCorrecao, u("Linha um\r\nlinha dois"));
    EXPECT_EQ(a.detEvento.xCondUso(), kCondicaoUsoCCe);
    EXPECT_EQ(a.versaoEvento, u("1.00"));
    const TInfEvento& b = e.Evento.Items(1).InfEvento;
    EXPECT_EQ(b.tpEvento, teEPECNFe);
    EXPECT_EQ(b.detEvento.dest.UF, u("RJ"));
    EXPECT_EQ(b.detEvento.vNF, Moeda::deCentavos(123450));
    EXPECT_EQ(b.detEvento.vICMS, Moeda::deCentavos(1250));
    // The INI gives no verAplic, so this is the value the loader falls back to.
    EXPECT_EQ(b.detEvento.verAplic, u("1.0"));

    // Forced to correction letters; sections starting at 2 load nothing.
    EXPECT_TRUE(e.LerFromIni(u("[CCE]\r\nidLote=5\r\n[EVENTO001]\r\nchNFe=") + chave() + u("\r\ntpEvento=110111\r\n"),
                             true));
    EXPECT_EQ(e.idLote, 5);
    // The section says 110111, a cancellation, but the second argument overrides it.
    EXPECT_EQ(e.Evento.Items(0).InfEvento.tpEvento, teCCe);
    // Finding no EVENTO001 is not an error: the call succeeds and leaves the batch empty.
    EXPECT_TRUE(e.LerFromIni(u("[EVENTO002]\r\nchNFe=") + chave() + u("\r\n")));
    EXPECT_EQ(e.Evento.Count(), 0);

    // Turns the exception into its message. The fallback text makes a missing exception show up as
    // a plain mismatch in the comparisons below.
    const auto erro = [&](const QString& entrada) {
        try {
            e.LerFromIni(entrada);
        } catch (const Erro& x) {
            return x.mensagem();
        }
        return u("(nenhum erro)");
    };
    // The argument may be INI text or a file path. Text with a section but a line lacking "=" is
    // refused as invalid INI, while a bare path is looked up as a file and reported as not found.
    EXPECT_EQ(erro(u("[EVENTO001]\nsem igual")), u("String INI informada não é válida."));
    EXPECT_EQ(erro(u("/nao/existe.ini")), u("Arquivo: /nao/existe.ini não encontrado."));
}

}  // namespace
