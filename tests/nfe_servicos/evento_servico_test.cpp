/*
 * Runs the event-sending service against a test authority and checks the request sent, the results
 * handed back and the files written. Each test builds an Ambiente, adds events to the component's
 * list through evento(), queues a reply with responder() where a request is expected, and then
 * calls Executar(). The run writes its results into that same list, so they are read back from
 * EventoNFe() afterwards. Signatures are checked with the external xmlsec1 program, and the XML is
 * compared as exact text.
 */
#include "nfe_servicos/componente.h"
#include "nfe_servicos/evento_servico.h"
#include "nfe_servicos/webservices.h"
#include "nfe/chave.h"
#include "nfe/configuracoes.h"
#include "nfe/fuso_horario.h"
#include "support/servidor_sefaz.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Literals are read as UTF-8, so accented text such as "nº" or "validação" compares correctly.
QString u(const char* s) { return QString::fromUtf8(s); }

// Built on first use and then shared by the tests, so the server, the client's PFX and the CA file
// given to xmlsec1 all come from one set.
const teste::CertificadosSefaz& certificados() {
    static teste::CertificadosSefaz c;
    return c;
}

// Only the number and the state vary, so chave(1) gives the same key wherever it is called. The
// issue date is in November 2026 while the events are in December, so a folder named from the
// key's month would not match the expected 202612.
QString chave(int numero, int uf = 35) {
    return GerarChaveAcesso(uf, DataHora(2026, 11, 30), u("12345678000195"), 1, numero, 1, 87654321, 55);
}

// The component pointed at the test authority: the state's and the national event services, saving processed
// events under <dir>/eventos/<yyyymm>/Evento/<kind>.
struct Ambiente {
    QTemporaryDir dir;
    teste::ServidorSefaz servidor;
    TDUVoNFe nfe;
    // Holds the address of nfe, so it must stay declared after it: members are built in this order
    // and destroyed in reverse.
    TWebServices ws{&nfe};

    Ambiente() : servidor(certificados()) {
        ObterTimeZoneConf().setModoDeteccao(tzPCN);
        QFile t(dir.filePath(u("servicos.ini")));
        t.open(QIODevice::WriteOnly);
        // The state and national sections differ only in the path of their URL, which is how a
        // test tells from the request which service was chosen. SoapAction names the section that
        // holds the action, here ACOES for both.
        t.write((u("[NFe_SP_H]\r\nRecepcaoEvento_4.00=") + servidor.url(u("/ws/evento-sp")) +
                 u("\r\nSoapAction=ACOES\r\n[NFe_AN_H]\r\nRecepcaoEvento_4.00=") + servidor.url(u("/ws/evento-an")) +
                 u("\r\nSoapAction=ACOES\r\n[ACOES]\r\nRecepcaoEvento_4.00=*\r\n"))
                    .toUtf8());
        t.close();
        auto& c = nfe.Configuracoes();
        c.Arquivos.IniServicos = t.fileName();
        // The schemas come from the folder named by the environment variable; if it is unset, the
        // path is relative to the working directory.
        c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
        c.Arquivos.PathSalvarConfig = dir.filePath(u("salvar"));
        c.Arquivos.PathEvento = dir.filePath(u("eventos"));
        c.Arquivos.setSepararPorMes(true);
        c.Arquivos.AdicionarLiteral = true;
        c.Arquivos.Salvar = true;
        c.WebServices.setUF(u("SP"));
        c.WebServices.Ambiente = taHomologacao;
        c.WebServices.setTimeOut(30000);  // only a hung test waits this long
        // Turns off the batch files only; Arquivos.Salvar above is a separate switch that governs
        // the processed event of each registered item.
        c.Geral.Salvar = false;
        c.Certificados.setArquivoPFX(certificados().pfxCliente());
        c.Certificados.setSenha(teste::kSenhaPfxSefaz);
        nfe.SSL.ArquivoCAs = certificados().caPem();
        // A fixed clock keeps the run independent of the real date. It stands one minute after
        // dhEvento and in the same minute as the dhRegEvento of the replies.
        ws.EnvEvento().Agora = [] { return QDateTime(QDate(2026, 12, 16), QTime(10, 31)); };
    }
    // The time zone mode lives outside this object, so without this line it would carry over into
    // later tests in the same process.
    ~Ambiente() { ObterTimeZoneConf().setModoDeteccao(tzSistema); }

    // Appends an event to the component's list and returns a reference to it, so a test can still
    // change fields before the run. The correction text, the protocol and the justification are
    // all filled in, which lets one helper serve both corrections and cancellations.
    TInfEvento& evento(TpcnTpEvento tipo, const QString& ch, int seq = 1) {
        TInfEvento& ev = nfe.EventoNFe().Evento.New().InfEvento;
        ev.tpEvento = tipo;
        ev.chNFe = ch;
        ev.nSeqEvento = seq;
        ev.tpAmb = taHomologacao;
        ev.dhEvento = DataHora(2026, 12, 16, 10, 30, 0);
        ev.detEvento.xCorrecao = u("Endereco de entrega: Rua Sete, 70");
        ev.detEvento.nProt = u("135260000000001");
        ev.detEvento.xJust = u("Pedido digitado em duplicidade");
        return ev;
    }
    QString corpo(std::size_t i) { return QString::fromUtf8(servidor.requisicoes().at(i).corpo); }
};

// Builds the content of one answered infEvento without its enclosing tags, so the same string can
// go into the reply and into the expected processed XML. The status is used twice: 573 gives cStat
// 573 and the reason "Resultado 573".
QString registro(int cStat, const QString& ch, const char* tipo, int seq, const char* nProt) {
    return QStringLiteral("<tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>35</cOrgao><cStat>%1</cStat>"
                          "<xMotivo>Resultado %1</xMotivo><chNFe>%2</chNFe><tpEvento>%3</tpEvento>"
                          "<nSeqEvento>%4</nSeqEvento><dhRegEvento>2026-12-16T10:31:00-03:00</dhRegEvento>"
                          "<nProt>%5</nProt>")
        .arg(cStat)
        .arg(ch, QString::fromLatin1(tipo))
        .arg(seq)
        .arg(QString::fromLatin1(nProt));
}

// Returns each matching element with its tags, in document order. The character required after the
// name keeps "evento" from matching a longer name that starts the same way. The match ends at the
// first closing tag, so it does not suit an element nested inside another of the same name.
QStringList elementos(const QString& texto, const QString& nome) {
    QStringList r;
    auto it = QRegularExpression(u'<' + nome + QStringLiteral("[\\s>].*?</") + nome + u'>',
                                 QRegularExpression::DotMatchesEverythingOption)
                  .globalMatch(texto);
    while (it.hasNext())
        r << it.next().captured(0);
    return r;
}

// xmlsec1 checks one signature apart from our code, up to the test CA.
void verificarComXmlsec1(const QString& xml) {
    // A failed ASSERT here leaves only this helper; the calling test is marked as failed but
    // carries on.
    QTemporaryDir dir;
    QFile f(dir.filePath(u("evento.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml.toUtf8());
    // Closing flushes the text to disk before the other process opens the file.
    f.close();
    QProcess xmlsec;
    // With no DTD, xmlsec1 has to be told that Id on infEvento is an identifier, or the
    // signature's reference to it cannot be resolved.
    xmlsec.start(u("xmlsec1"), {u("--verify"), u("--trusted-pem"), certificados().caPem(), u("--id-attr:Id"),
                                u("http://www.portalfiscal.inf.br/nfe:infEvento"), f.fileName()});
    // Also fails when xmlsec1 is not installed, since the process then never starts.
    ASSERT_TRUE(xmlsec.waitForFinished(20000));
    EXPECT_EQ(xmlsec.exitCode(), 0) << xmlsec.readAllStandardError().toStdString() << xml.toStdString();
}

// Returns the message of the Erro that was thrown, or a marker text when nothing was, so a missing
// error shows up as a plain mismatch. Exceptions of other types pass through and fail the test.
QString erroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return u("(nenhum erro)");
}

// Results have to be matched by key and sequence number, not by position: the reply lists K1's
// second event ahead of its first.
TEST(EnvEvento, LoteAssinadoPorEventoEProcessadosCasadosPorEvento) {
    Ambiente a;
    const QString K1 = chave(1), K2 = chave(2), K3 = chave(3);
    a.evento(teCCe, K1, 1);
    a.evento(teCCe, K1, 2);  // the same note twice in one batch
    a.evento(teCCe, K2, 1);
    a.evento(teCCe, K3, 1);
    // The authority answers in its own order.
    const QStringList regs = {registro(136, K1, "110110", 2, "135260000000202"),
                              registro(135, K1, "110110", 1, "135260000000201"),
                              registro(573, K2, "110110", 1, ""), registro(155, K3, "110110", 1, "135260000000203")};
    a.servidor.responder(u(""), {teste::respostaEventoSefaz(128, u("Lote de evento processado"), regs)});
    auto& env = a.ws.EnvEvento();
    // Larger than 2147483647, so a batch number squeezed into a signed 32-bit integer would show
    // up in the XML and in the list checked below.
    env.idLote = 4000000123;
    // The batch was processed, but one of its events was not registered: the run is no success, and says which.
    EXPECT_FALSE(env.Executar());
    EXPECT_EQ(env.cStat, 128);
    // Only the 573 is named, so 135, 136 and 155 all count as registered.
    EXPECT_EQ(env.Msg, u("Evento 110110 nº 1 da chave ") + K2 + u(": 573-Resultado 573"));
    EXPECT_EQ(env.EventosNaoRegistrados(), env.Msg);

    ASSERT_EQ(a.servidor.requisicoes().size(), 1u);
    EXPECT_EQ(a.servidor.requisicoes()[0].caminho, "/ws/evento-sp");
    const QString dados = env.DadosMsg;
    // Ties DadosMsg to what was really sent, so the checks on it below hold for the request too.
    EXPECT_TRUE(a.corpo(0).contains(dados));
    EXPECT_TRUE(dados.startsWith(u("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                                   "<idLote>4000000123</idLote><evento ")))
        << dados.toStdString();

    // Each event carries its own signature, and the text around the signatures is the generated one.
    const QStringList eventos = elementos(dados, u("evento"));
    // Must stop the test on a wrong count, because eventos is indexed up to 3 further down.
    ASSERT_EQ(eventos.size(), 4);
    for (const QString& ev : eventos) {
        EXPECT_EQ(ev.count(u("<Signature ")), 1);
        verificarComXmlsec1(ev);
    }
    // A second, unsigned batch generated from the same event data. It gives the text and the ids
    // that the sent batch must have once its signatures are taken out.
    TEventoNFe gerado;
    gerado.idLote = 4000000123;
    for (int i = 0; i < 4; ++i) {
        TInfEvento& g = gerado.Evento.New().InfEvento;
        const TInfEvento& o = a.nfe.EventoNFe().Evento.Items(i).InfEvento;
        g.tpEvento = o.tpEvento;
        g.chNFe = o.chNFe;
        g.nSeqEvento = o.nSeqEvento;
        g.dhEvento = o.dhEvento;
        g.detEvento.xCorrecao = o.detEvento.xCorrecao;
    }
    gerado.GerarXML();
    QString semAssinaturas = dados;
    // The lazy match removes each signature on its own; a greedy one would cut from the first
    // signature to the last and take the events between them.
    semAssinaturas.remove(QRegularExpression(u("<Signature .*?</Signature>"),
                                             QRegularExpression::DotMatchesEverythingOption));
    EXPECT_EQ(semAssinaturas, gerado.Gerador.ArquivoFormatoXML);

    auto& lista = a.nfe.EventoNFe();
    EXPECT_EQ(lista.idLote, 4000000123);
    // Entries follow the order in which the events were added, and registro is the index of the
    // matching answer in regs. Event 0, K1 with sequence 1, was answered second, so its index is
    // 1.
    struct Esperado {
        int cStat;
        const char* nProt;
        int registro;  // -1: refused, no processed event
    } esperados[] = {{135, "135260000000201", 1}, {136, "135260000000202", 0}, {573, "", -1}, {155, "135260000000203", 3}};
    const QStringList infEnviados = elementos(dados, u("infEvento"));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& item = lista.Evento.Items(i);
        const TRetInfEvento& r = item.RetInfEvento;
        EXPECT_EQ(r.cStat, esperados[i].cStat);
        EXPECT_EQ(r.nProt, u(esperados[i].nProt));
        EXPECT_EQ(r.dhRegEvento, DataHora(2026, 12, 16, 10, 31, 0));
        EXPECT_EQ(item.InfEvento.id, gerado.Evento.Items(i).InfEvento.id);
        // A refused event still gets its status and registration time, checked above, but neither
        // processed XML nor a file name.
        if (esperados[i].registro < 0) {
            EXPECT_TRUE(r.XML.isEmpty());
            EXPECT_TRUE(r.NomeArquivo.isEmpty());
            continue;
        }
        const QString evento = eventos[i];
        // infEvento and the signature parts must be carried over from the sent event unchanged,
        // because the signature covers infEvento through its digest. A part that is absent becomes
        // an empty string through value(0) and so shows as a mismatch.
        const QString esperado =
            u("<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><evento versao=\"1.00\">") +
            infEnviados[i] + u("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">") +
            elementos(evento, u("SignedInfo")).value(0) + elementos(evento, u("SignatureValue")).value(0) +
            elementos(evento, u("KeyInfo")).value(0) + u("</Signature></evento><retEvento versao=\"1.00\"><infEvento>") +
            regs[esperados[i].registro] + u("</infEvento></retEvento></procEventoNFe>");
        EXPECT_EQ(r.XML, esperado);
        // Skips the first two characters of the id; the file name is made from the rest.
        QString digitos = item.InfEvento.id.mid(2);
        EXPECT_EQ(r.NomeArquivo, a.dir.filePath(u("eventos/202612/Evento/CCe/")) + digitos + u("-procEventoNFe.xml"));
        QFile f(r.NomeArquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString salvo = QString::fromUtf8(f.readAll());
        // Comparing only the end allows for text ahead of the document, such as an XML
        // declaration, and trimming allows for a final line break.
        EXPECT_TRUE(salvo.endsWith(esperado) || salvo.trimmed().endsWith(esperado)) << salvo.toStdString();
        // The saved processed event still verifies, and reads back as the event it was.
        verificarComXmlsec1(salvo);
        TEventoNFe lido;
        ASSERT_TRUE(lido.LerXML(r.NomeArquivo));
        EXPECT_EQ(lido.Evento.Items(0).RetInfEvento.cStat, esperados[i].cStat);
        EXPECT_EQ(lido.Evento.Items(0).InfEvento.nSeqEvento, item.InfEvento.nSeqEvento);
    }
}

// Each case has its own Ambiente, so request 0 and list item 0 belong to that case alone.
TEST(EnvEvento, RotaPorTipoEArquivosDoLote) {
    struct Caso {
        const char* nome;
        TpcnTpEvento tipo;
        const char* caminho;
    } casos[] = {{"carta de correcao no estado da chave", teCCe, "/ws/evento-sp"},
                 {"cancelamento no estado da chave", teCancelamento, "/ws/evento-sp"},
                 {"manifestacao no ambiente nacional", teManifDestConfirmacao, "/ws/evento-an"},
                 {"EPEC no ambiente nacional", teEPECNFe, "/ws/evento-an"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        // The reverse of the fixture's two switches: batch files on, processed event files off.
        a.nfe.Configuracoes().Geral.Salvar = true;
        a.nfe.Configuracoes().Arquivos.Salvar = false;
        TInfEvento& ev = a.evento(c.tipo, chave(9));
        // The same details are filled in for every case, so one test body can serve types that
        // need different fields.
        ev.CNPJ = u("11222333000181");
        ev.detEvento.cOrgaoAutor = 35;
        ev.detEvento.verAplic = u("Ombrisa 1.0");
        ev.detEvento.dhEmi = DataHora(2026, 12, 16, 8, 0, 0);
        ev.detEvento.IE = u("110042490114");
        ev.detEvento.dest.UF = u("RJ");
        ev.detEvento.dest.CNPJCPF = u("11222333000181");
        ev.detEvento.vNF = Moeda::deCentavos(123456);
        // The record takes its type code from the event itself, so the answer names the type that
        // was sent in each case.
        a.servidor.responder(u(""), {teste::respostaEventoSefaz(
                                        128, u("Lote processado"),
                                        {registro(135, chave(9), ev.TipoEvento().toLatin1().constData(), 1,
                                                  "891260000000001")})});
        a.ws.EnvEvento().idLote = 12;
        ASSERT_TRUE(a.ws.EnvEvento().Executar()) << a.ws.EnvEvento().Msg.toStdString();
        EXPECT_EQ(a.servidor.requisicoes().at(0).caminho, c.caminho);
        const TRetInfEvento& r = a.nfe.EventoNFe().Evento.Items(0).RetInfEvento;
        // Files off: no name, but the processed event is handed back.
        EXPECT_TRUE(r.NomeArquivo.isEmpty());
        EXPECT_TRUE(r.XML.startsWith(u("<procEventoNFe ")));
        // Batch files go into the folder of the event's type and start with idLote, here 12, even
        // with Arquivos.Salvar off.
        const QString pasta = a.dir.filePath(u("eventos/202612/Evento/") + TpEventoToNome(c.tipo) + u("/"));
        EXPECT_TRUE(QFile::exists(pasta + u("12-ped-eve.xml")));
        EXPECT_TRUE(QFile::exists(pasta + u("12-eve.xml")));
    }
}

// The first three cases must fail with an Erro before any request leaves; the last is sent and
// refused as a whole. The inner scopes destroy each Ambiente before the next one sets the shared
// time zone mode again.
TEST(EnvEvento, FalhasAntesDeEnviarELoteRecusado) {
    {
        Ambiente a;
        a.evento(teEncerramento, chave(1));
        EXPECT_EQ(erroDe([&] { a.ws.EnvEvento().Executar(); }),
                  u("Falha na validação da Mensagem do Evento: Schema do Evento não foi definido"));
        EXPECT_TRUE(a.servidor.requisicoes().empty());
        // The status has to be back to idle even though the run ended in an exception.
        EXPECT_EQ(a.nfe.Status(), stIdle);
    }
    {
        Ambiente a;
        // Five digits instead of the fixture's fifteen break the schema rule, and the message must
        // name the offending field.
        a.evento(teCancelamento, chave(1)).detEvento.nProt = u("12345");
        const QString erro = erroDe([&] { a.ws.EnvEvento().Executar(); });
        EXPECT_TRUE(erro.startsWith(u("Falha na validação dos dados do Evento: "))) << erro.toStdString();
        EXPECT_TRUE(erro.contains(u("nProt"))) << erro.toStdString();
        EXPECT_TRUE(a.servidor.requisicoes().empty());
    }
    {
        Ambiente a;
        // A wrong password is accepted here and only comes to light when the run tries to sign.
        a.nfe.Configuracoes().Certificados.setSenha(u("senha errada"));
        a.evento(teCCe, chave(1));
        const QString erro = erroDe([&] { a.ws.EnvEvento().Executar(); });
        EXPECT_TRUE(erro.startsWith(u("Falha ao assinar o Envio de Evento \r\n"))) << erro.toStdString();
        // The fixed prefix is 37 characters long, so this requires the underlying cause to follow
        // it.
        EXPECT_GT(erro.size(), 40);
        EXPECT_TRUE(a.servidor.requisicoes().empty());
    }
    Ambiente a;
    a.evento(teCCe, chave(1));
    // The reply carries a registered event inside a refused batch. The batch status decides: the
    // record must be ignored, which leaves the event's cStat at 0 and its XML empty.
    a.servidor.responder(u(""), {teste::respostaEventoSefaz(
                                    215, u("Rejeicao: Falha no schema XML"),
                                    {registro(135, chave(1), "110110", 1, "135260000000201")})});
    EXPECT_FALSE(a.ws.EnvEvento().Executar());
    EXPECT_EQ(a.ws.EnvEvento().cStat, 215);
    EXPECT_EQ(a.ws.EnvEvento().Msg, u("Rejeicao: Falha no schema XML"));
    const TRetInfEvento& r = a.nfe.EventoNFe().Evento.Items(0).RetInfEvento;
    EXPECT_EQ(r.cStat, 0);
    EXPECT_TRUE(r.XML.isEmpty());
}

}  // namespace
