/*
 * Drives the component's public operations end to end: sending batches, cancelling, correction
 * letters, generic events, queries by key and e-mail. Each test builds an Ambiente, which writes a
 * services file pointing at a test server, then queues answers per SOAP action and calls the
 * component. The checks look at the error text, the state left in notes and events, the files on
 * disk and the request bodies the server recorded. Answers have to be queued before the call that
 * uses them, and notes have to be signed before a protocol can be built for them. The time zone
 * mode is shared by the whole process, so Ambiente sets it and puts it back.
 */
#include "nfe_servicos/componente.h"
#include "nfe_servicos/correio.h"
#include "nfe_servicos/evento_servico.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_recepcao.h"
#include "nfe/eventos.h"
#include "nfe/chave.h"
#include "nfe/configuracoes.h"
#include "nfe/danfe.h"
#include "nfe/fuso_horario.h"
#include "nfe/notas.h"
#include "../nfe/nota_exemplo.h"
#include "support/servidor_sefaz.h"
#include "support/servidor_smtp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Literals with accents have to be decoded as UTF-8, or the comparisons with the component's
// Portuguese messages would fail.
QString u(const char* s) { return QString::fromUtf8(s); }

// The action constants below are built from this one at start-up. Objects of one source file are
// initialised from top to bottom, so it has to stay above them.
const QString kRaiz = u("http://www.portalfiscal.inf.br/nfe/wsdl/");
const QString kAcaoLote = kRaiz + u("NFeAutorizacao4/nfeAutorizacaoLote");
const QString kAcaoRecibo = kRaiz + u("NFeRetAutorizacao4/nfeRetAutorizacaoLote");
const QString kAcaoConsulta = kRaiz + u("NFeConsultaProtocolo4/nfeConsultaNF");
// The batch answer hands out this receipt number and the receipt answer repeats it, so both
// scripts have to use the same constant.
const QString kRecibo = u("351000000000001");

// Built on first use and then shared by the tests in this file. The server's certificate, the
// client's PFX and the CA file all come from this one object, so they belong together.
const teste::CertificadosSefaz& certificados() {
    static teste::CertificadosSefaz c;
    return c;
}

// Turns the outcome of a call into text that can be compared: the message of an Erro, or a marker
// when nothing was thrown. An exception that is not an Erro passes through and fails the test.
QString erroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return u("(nenhum erro)");
}

// Records what the component asks of its DANFE.
class DanfeEspiao : public TDUVoDFeDANFeReport {
public:
    // Entries are kept in call order, so a comparison with a list checks which notes were printed,
    // how often and in what sequence.
    QStringList impressas;
    // Runs at the moment the event PDF is requested, which lets a test create the file a real
    // report would have written.
    std::function<void()> aoImprimirEventoPDF;
    // A null note is recorded as "todas", so one call for the whole list can be told apart from a
    // call per note.
    void ImprimirDANFE(const TNFe* NFe) override { impressas << (NFe ? NFe->infNFe.ID : u("todas")); }
    void ImprimirEVENTO(const TNFe*) override { impressas << u("evento"); }
    void ImprimirEVENTOPDF(const TNFe*) override {
        impressas << u("evento-pdf");
        // Calling an empty std::function throws, and tests that do not need the hook leave it
        // unset.
        if (aoImprimirEventoPDF)
            aoImprimirEventoPDF();
    }
};

// The component pointed at the test authority, saving under <dir>; the receipt waits are not slept.
struct Ambiente {
    // Members are destroyed in reverse order, so the folder goes last, after the component and the
    // server that may still have files in it.
    QTemporaryDir dir;
    teste::ServidorSefaz servidor;
    DanfeEspiao danfe;
    TDUVoNFe nfe;

    Ambiente() : servidor(certificados()) {
        // This setting outlives the object; the destructor puts the system mode back so that later
        // tests do not inherit it.
        ObterTimeZoneConf().setModoDeteccao(tzPCN);
        QFile t(dir.filePath(u("servicos.ini")));
        t.open(QIODevice::WriteOnly);
        // Every service the tests call gets a path of its own on the server, and corpos later
        // tells the requests apart by that path. The SoapAction entry names the section that holds
        // the action for events.
        t.write((u("[NFe_SP_H]\r\nNfeAutorizacao_4.00=") + servidor.url(u("/ws/autorizacao")) +
                 u("\r\nNfeRetAutorizacao_4.00=") + servidor.url(u("/ws/retautorizacao")) +
                 u("\r\nNfeConsultaProtocolo_4.00=") + servidor.url(u("/ws/consulta")) +
                 u("\r\nRecepcaoEvento_4.00=") + servidor.url(u("/ws/evento")) +
                 u("\r\nSoapAction=ACOES\r\n[ACOES]\r\nRecepcaoEvento_4.00=*\r\n"))
                    .toUtf8());
        // Closing flushes the buffered text; without it the component could read an incomplete
        // services file.
        t.close();
        auto& c = nfe.Configuracoes();
        c.Arquivos.IniServicos = t.fileName();
        // The schemas are found through the OMBRISA_FONTES environment variable. If it is unset
        // the path becomes relative to the working directory, and validation depends on where the
        // tests are started.
        c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
        c.Arquivos.PathSalvarConfig = dir.filePath(u("salvar"));
        c.Arquivos.PathNFe = dir.filePath(u("nfe"));
        c.Arquivos.PathEvento = dir.filePath(u("eventos"));
        c.Arquivos.Salvar = true;
        c.WebServices.setUF(u("SP"));
        c.WebServices.Ambiente = taHomologacao;
        c.WebServices.setTimeOut(30000);  // only a hung test waits this long
        c.WebServices.AguardarConsultaRet = 0;
        // The tests here read note and event documents from disk, which Arquivos.Salvar covers,
        // and do not look at saved requests and answers.
        c.Geral.Salvar = false;
        c.Certificados.setArquivoPFX(certificados().pfxCliente());
        c.Certificados.setSenha(teste::kSenhaPfxSefaz);
        // The server presents a certificate from the test set, so the client is given the CA file
        // of that same set to verify it with.
        nfe.SSL.ArquivoCAs = certificados().caPem();
        nfe.WebServices().Retorno().Aguardar = [](unsigned) {};
        danfe.SetPathPDF(dir.filePath(u("pdf")));
    }
    ~Ambiente() {
        // The component holds a plain pointer to the spy. It is dropped here, while all members
        // are still alive, so nothing in the teardown can reach the spy through it.
        nfe.DANFE = nullptr;
        ObterTimeZoneConf().setModoDeteccao(tzSistema);
    }
    // Adds a signed note that differs from the others by number and code: 10 gives cNF 10000010
    // and 11 gives 10000011, hence different keys. The issuer is changed to the certificate's
    // company. Tests keep the returned reference while adding more notes, so the list has to keep
    // its notes in place.
    NotaFiscal& nota(int numero) {
        NotaFiscal& n = nfe.NotasFiscais().Add();
        teste::notaCompleta(n.NFe());
        n.NFe().Emit.CNPJCPF = teste::kCnpjCertificadoSefaz;
        n.NFe().Ide.nNF = numero;
        n.NFe().Ide.cNF = 10000000 + numero;
        n.NFe().Ide.dEmi = DataHora(2026, 11, 30, 10, 0, 0);
        // The signature covers the generated XML, so any change to the fields has to come before
        // this line, and signing has to follow it.
        n.GerarXML();
        n.Assinar();
        return n;
    }
    // The protocol repeats the digest of the note's signature, so the note must already be signed,
    // and signing it again makes an earlier protocol stale.
    QString protocolo(NotaFiscal& n, int cStat, const QString& xMotivo, const QString& nProt) {
        return teste::protocoloSefaz(n.NumID(), cStat, xMotivo, nProt, n.NFe().signature.DigestValue);
    }
    // Fills both the justification of a cancellation and the text of a correction, so one helper
    // serves both types. Sequence, issuer and environment are left for the component or the test
    // to set.
    TInfEvento& evento(TpcnTpEvento tipo, const QString& ch) {
        TInfEvento& ev = nfe.EventoNFe().Evento.New().InfEvento;
        ev.tpEvento = tipo;
        ev.chNFe = ch;
        ev.dhEvento = DataHora(2026, 12, 16, 10, 30, 0);
        ev.detEvento.xJust = u("Pedido digitado em duplicidade");
        ev.detEvento.xCorrecao = u("Endereco de entrega: Rua Sete, 70");
        return ev;
    }
    // Bodies come back in order of arrival, so value(1) is the second request sent to that path,
    // whatever went to other paths in between.
    QStringList corpos(const QString& caminho) {
        QStringList lista;
        for (const auto& r : servidor.requisicoes())
            if (QString::fromUtf8(r.caminho) == caminho)
                lista << QString::fromUtf8(r.corpo);
        return lista;
    }
};

// The processed events saved under the component's event folder.
QStringList eventosProcessados(Ambiente& a) {
    QStringList r;
    // Searches subfolders too, so the tests do not depend on how the component arranges its event
    // folder.
    QDirIterator it(a.dir.filePath(u("eventos")), {u("*-procEventoNFe.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        r << it.next();
    // The iterator promises no order, so callers check that there is exactly one file before they
    // use the first.
    return r;
}

// A file that cannot be opened reads as empty text, so a check for some content simply fails and a
// check for its absence passes.
QString lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Builds the inside of an event's answer. The code also goes into the reason, so 501 reads
// "Resultado 501" and the component's error becomes "501-Resultado 501". The three strings are put
// in by one arg call, which does not look for markers inside the text it has just inserted.
QString registro(int cStat, const QString& ch, const char* tipo, const char* nProt) {
    return QStringLiteral("<tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>35</cOrgao><cStat>%1</cStat>"
                          "<xMotivo>Resultado %1</xMotivo><chNFe>%2</chNFe><tpEvento>%3</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-16T10:31:00-03:00</dhRegEvento>"
                          "<nProt>%4</nProt>")
        .arg(cStat)
        .arg(ch, QString::fromLatin1(tipo), QString::fromLatin1(nProt));
}

}  // namespace

// These refusals come from the component's own checks, so no answer is scripted on the server. The
// full texts are compared, since they are what the user sees.
TEST(Operacoes, RecusasComOsTextosDoComponente) {
    Ambiente a;
    // A well-formed key for number 99, which no note loaded in this test has.
    const QString chaveAvulsa = GerarChaveAcesso(35, DataHora(2026, 11, 30), teste::kCnpjCertificadoSefaz, 1, 99, 1,
                                                 87654321, 55);
    auto& notas = a.nfe.NotasFiscais();
    auto& eventos = a.nfe.EventoNFe().Evento;
    // Both lists are still empty, so each operation stops at its own first check, and each words
    // the lack of notes or events differently.
    EXPECT_EQ(erroDe([&] { a.nfe.Enviar(0); }), u("ERRO: Nenhuma NF-e adicionada ao Lote"));
    EXPECT_EQ(erroDe([&] { a.nfe.Consultar(); }), u("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"));
    EXPECT_EQ(erroDe([&] { a.nfe.Cancelamento(u("Venda desfeita pelo cliente")); }),
              u("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!"));
    EXPECT_EQ(erroDe([&] { a.nfe.EnviarEvento(1); }), u("ERRO: Nenhum Evento adicionado ao Lote"));

    // The limits are inclusive: 50 notes and 20 events go on (and stop further on, at signing or sending).
    for (int i = 0; i < 50; ++i)
        notas.Add();
    EXPECT_FALSE(erroDe([&] { a.nfe.Enviar(0); }).contains(u("excedido")));
    // The refused send has left the list as it was, so one more note makes 51, the count the next
    // message has to show.
    notas.Add();
    EXPECT_EQ(erroDe([&] { a.nfe.Enviar(0); }),
              u("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51"));
    notas.Clear();
    for (int i = 0; i < 20; ++i)
        a.evento(teCCe, chaveAvulsa);
    EXPECT_FALSE(erroDe([&] { a.nfe.EnviarEvento(1); }).contains(u("excedido")));
    // As with the notes, the failed send keeps the 20 events, and this one brings the count to 21.
    a.evento(teCCe, chaveAvulsa);
    EXPECT_EQ(erroDe([&] { a.nfe.EnviarEvento(1); }),
              u("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"));

    eventos.Clear();
    a.nota(10);
    // The key is given with its "NFe" prefix, but the message has to show it without. Note 10 is
    // loaded so that there is a list in which the key can be missing.
    a.evento(teCCe, u("NFe") + chaveAvulsa);
    EXPECT_EQ(erroDe([&] { a.nfe.EnviarEvento(1); }),
              u("Não existe NFe com a chave [") + chaveAvulsa + u("] carregada"));

    // Ambiente leaves both the report and the mailer unset, so these calls reach the check for the
    // missing component.
    EXPECT_EQ(erroDe([&] { a.nfe.ImprimirEvento(); }), u("Componente DANFE não associado."));
    EXPECT_EQ(erroDe([&] { a.nfe.ImprimirInutilizacaoPDF(); }), u("Componente DANFE não associado."));
    EXPECT_EQ(erroDe([&] { a.nfe.EnviarEmail(u("a@b.com"), u("x"), {u("y")}); }),
              u("Componente DUVoMail não associado"));
    // None of the refusals above may leave the component in a busy state.
    EXPECT_EQ(a.nfe.Status(), stIdle);
}

// Six answers for the second note, each tried with and without a report, make twelve separate
// runs. The first note is authorised in all of them, so every refusal is a partial one.
TEST(Operacoes, EnviarSoTemSucessoComTodasAutorizadasEImprimeSoAsAutorizadas) {
    struct Caso {
        const char* nome;
        int segunda;  // the second note's answer; the first is always authorised
        const char* motivo;
        bool sucesso;
    } casos[] = {
        {"duas autorizadas", 100, "Autorizado o uso da NF-e", true},
        {"autorizada fora de prazo", 150, "Autorizado o uso da NF-e, concedido fora de prazo", true},
        {"denegada por irregularidade do emitente", 301, "Uso Denegado: Irregularidade fiscal do emitente", false},
        {"denegada por irregularidade do destinatario", 302, "Uso Denegado: Irregularidade fiscal do destinatário",
         false},
        {"denegada", 110, "Uso Denegado", false},
        {"rejeitada", 225, "Rejeição: Falha no Schema XML da NF-e", false},
    };
    for (const auto& c : casos) {
        for (const bool comDanfe : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (comDanfe ? " com DANFE" : " sem DANFE"));
            Ambiente a;
            if (comDanfe)
                a.nfe.DANFE = &a.danfe;
            NotaFiscal& n1 = a.nota(10);
            NotaFiscal& n2 = a.nota(11);
            // Just the rejection, 225, comes without a protocol number. The denials 110, 301 and
            // 302 have one, and that difference decides below what is stored.
            const bool comProtocolo = c.segunda != 225;
            const QString prots =
                a.protocolo(n1, 100, u("Autorizado o uso da NF-e"), u("135260000000101")) +
                a.protocolo(n2, c.segunda, u(c.motivo), comProtocolo ? u("135260000000102") : QString());
            // The batch is taken with 103 and a receipt; the results of both notes then come with
            // the 104 of the receipt query.
            a.servidor.responder(kAcaoLote, {teste::respostaLoteSefaz(103, u("Lote recebido com sucesso"), kRecibo)});
            a.servidor.responder(kAcaoRecibo, {teste::respostaReciboSefaz(104, u("Lote processado"), kRecibo, prots)});

            QStringList recusadas;
            QString erro;
            // Caught by its own type because the refused keys are part of the contract. Any other
            // exception escapes and fails the test.
            try {
                EXPECT_TRUE(a.nfe.Enviar(0));
            } catch (const ENotasNaoAutorizadas& e) {
                erro = e.mensagem();
                recusadas = e.Chaves;
            }
            EXPECT_EQ(erro.isEmpty(), c.sucesso) << erro.toStdString();
            if (!c.sucesso) {
                // Only the second note is listed, as number, arrow, code and reason. With 301 the
                // line reads "11->301-Uso Denegado: Irregularidade fiscal do emitente".
                EXPECT_EQ(erro, u("Nota(s) não confirmadas:\r\n11->%1-%2\r\n").arg(c.segunda).arg(u(c.motivo)));
                EXPECT_EQ(recusadas, QStringList{n2.NumID()});
            }
            // Each note keeps its own result even when the call as a whole throws, so the first
            // stays authorised beside a refused one.
            EXPECT_EQ(n1.cStat(), 100);
            EXPECT_EQ(n2.cStat(), c.segunda);
            // A denied note keeps its protocol and is stored with it (its number is spent), but only the
            // authorised ones are printed.
            EXPECT_EQ(n2.NFe().procNFe.nProt, comProtocolo ? u("135260000000102") : QString());
            const QString arquivo = lerArquivo(n2.CalcularNomeArquivoCompleto());
            // The wrapper with the protocol is expected for a denial as well as for an
            // authorisation. After a 225 the file may be missing or hold the bare note; both pass
            // here.
            EXPECT_EQ(arquivo.contains(u("<nfeProc")), comProtocolo);
            if (comProtocolo) {
                EXPECT_TRUE(arquivo.contains(u("<cStat>%1</cStat>").arg(c.segunda)));
            }
            // The report sees the note's ID, which has the "NFe" prefix that NumID leaves out.
            QStringList impressas{u("NFe") + n1.NumID()};
            if (c.sucesso)
                impressas << u("NFe") + n2.NumID();
            EXPECT_EQ(a.danfe.impressas, comDanfe ? impressas : QStringList{});
            // Every note got a final answer, a rejection included, so none may be left waiting for
            // one.
            EXPECT_TRUE(a.nfe.WebServices().NotasPendentes().isEmpty());
            EXPECT_EQ(a.nfe.Status(), stIdle);
        }
    }
}

// Cancelamento, EnviarCartaCorrecao and EnviarEvento: a processed batch (128) is not a registered event; the
// event's own answer decides, and only a registration leaves a processed event on disk.
TEST(Operacoes, EventoSoTerminaComOProprioRegistro) {
    // One entry per public way to send an event. The type is what the scripted answer has to
    // carry, and enviar hides the differences in preparing the event.
    struct Verbo {
        const char* nome;
        const char* tipo;
        std::function<bool(Ambiente&, const QString&)> enviar;
    };
    const Verbo verbos[] = {
        {"Cancelamento", "110111",
         [](Ambiente& a, const QString&) { return a.nfe.Cancelamento(u("Venda desfeita pelo cliente"), 9); }},
        {"EnviarCartaCorrecao", "110110",
         [](Ambiente& a, const QString& ch) {
             // The correction letter has a list of its own and is filled in completely here. The
             // checks below read the result from EventoNFe, so the call has to carry both the
             // event and its answer over to that list.
             TInfEvento& cce = a.nfe.CartaCorrecao().CCe.Evento.New().InfEvento;
             cce.chNFe = ch;
             cce.CNPJ = teste::kCnpjCertificadoSefaz;
             cce.setcOrgao(35);
             cce.tpAmb = taHomologacao;
             cce.dhEvento = DataHora(2026, 12, 16, 10, 30, 0);
             cce.nSeqEvento = 1;
             cce.detEvento.xCorrecao = u("Endereco de entrega: Rua Sete, 70");
             return a.nfe.EnviarCartaCorrecao(9);
         }},
        {"EnviarEvento", "110110",
         [](Ambiente& a, const QString& ch) {
             a.evento(teCCe, ch);
             return a.nfe.EnviarEvento(9);
         }},
    };
    // Three refusals and three registrations, run through the three operations, make eighteen
    // runs. The batch code is 128 in all of them, so it cannot be what decides.
    struct Resposta {
        int cStat;
        const char* erro;  // empty: done
    } respostas[] = {{501, "501-Resultado 501"}, {573, "573-Resultado 573"}, {494, "494-Resultado 494"},
                     {135, ""}, {136, ""}, {155, ""}};
    for (const auto& v : verbos) {
        for (const auto& r : respostas) {
            SCOPED_TRACE(std::string(v.nome) + " " + std::to_string(r.cStat));
            Ambiente a;
            NotaFiscal& n = a.nota(10);
            const QString ch = n.NumID();
            // The note is signed but has no protocol, and a cancellation needs one, which this
            // query supplies. The answer shows no event, so nothing in it could back a 573.
            a.servidor.responder(kAcaoConsulta,
                                 {teste::respostaSituacaoSefaz(
                                     100, u("Autorizado o uso da NF-e"), ch,
                                     a.protocolo(n, 100, u("Autorizado o uso da NF-e"), u("135260000000777")))});
            a.servidor.responder(u(""), {teste::respostaEventoSefaz(128, u("Lote de evento processado"),
                                                                    {registro(r.cStat, ch, v.tipo, "135260000000901")})});
            const QString erro = erroDe([&] { v.enviar(a, ch); });
            EXPECT_EQ(erro, *r.erro ? u(r.erro) : u("(nenhum erro)"));
            const QStringList arquivos = eventosProcessados(a);
            const TRetInfEvento& ret = a.nfe.EventoNFe().Evento.Items(0).RetInfEvento;
            // The result stored on the event is its own code, not the 128 of the batch.
            EXPECT_EQ(ret.cStat, r.cStat);
            if (*r.erro) {
                EXPECT_TRUE(arquivos.isEmpty()) << arquivos.join(u(" ")).toStdString();
                // With no registration there is no processed document, either in memory or on
                // disk.
                EXPECT_TRUE(ret.XML.isEmpty());
            } else {
                // An ASSERT, because the lines that follow read the first file.
                ASSERT_EQ(arquivos.size(), 1);
                EXPECT_EQ(arquivos[0], ret.NomeArquivo);
                EXPECT_TRUE(lerArquivo(arquivos[0]).contains(u("<cStat>%1</cStat>").arg(r.cStat)));
            }
            EXPECT_EQ(a.nfe.Status(), stIdle);
        }
    }
}

// The answer to a cancellation is lost; sent again, the authority says 573 (already registered): the note is
// queried and the processed event is the one the authority keeps.
TEST(Operacoes, CancelamentoComRespostaPerdidaTerminaComOProcessadoDaSefaz) {
    Ambiente a;
    NotaFiscal& n = a.nota(10);
    const QString ch = n.NumID();
    const QString protNota = a.protocolo(n, 100, u("Autorizado o uso da NF-e"), u("135260000000777"));
    a.servidor.responder(kAcaoConsulta,
                         {teste::respostaSituacaoSefaz(100, u("Autorizado o uso da NF-e"), ch, protNota)});
    // The server receives and records this request, but the client gets no usable answer, so the
    // component cannot know whether the event was registered.
    a.servidor.responder(u(""), {teste::kRespostaPerdida});
    EXPECT_NE(erroDe([&] { a.nfe.Cancelamento(u("Venda desfeita pelo cliente"), 9); }), u("(nenhum erro)"));
    // Nothing confirmed the event, so no file may claim that it was registered.
    EXPECT_TRUE(eventosProcessados(a).isEmpty());

    // The authority registered the event it received: its record is that signed event with its registration.
    const QStringList pedidos = a.corpos(u("/ws/evento"));
    ASSERT_EQ(pedidos.size(), 1);
    const qsizetype ini = pedidos[0].indexOf(u("<evento "));
    // The 9 is the length of "</evento>", so fim lies just past the closing tag and the slice
    // holds the whole signed event.
    const qsizetype fim = pedidos[0].indexOf(u("</evento>")) + 9;
    ASSERT_GT(ini, 0);
    const QString eventoRecebido = pedidos[0].mid(ini, fim - ini);
    const QString reg = registro(135, ch, "110111", "135260000000901");
    const QString procSefaz = u("<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
                              eventoRecebido + u("<retEvento versao=\"1.00\"><infEvento>") + reg +
                              u("</infEvento></retEvento></procEventoNFe>");
    // The query now reports the note as cancelled and returns both the note's protocol and the
    // event record, which is what the component needs to settle the 573.
    a.servidor.responder(kAcaoConsulta, {teste::respostaSituacaoSefaz(101, u("Cancelamento de NF-e homologado"), ch,
                                                                      protNota + procSefaz)});
    a.servidor.responder(u(""), {teste::respostaEventoSefaz(128, u("Lote de evento processado"),
                                                            {registro(573, ch, "110111", "")})});

    EXPECT_TRUE(a.nfe.Cancelamento(u("Venda desfeita pelo cliente"), 10));
    // Sent again with the note's authorisation protocol, not the cancellation's the first query showed.
    const QStringList depois = a.corpos(u("/ws/evento"));
    ASSERT_EQ(depois.size(), 2);
    EXPECT_TRUE(depois[1].contains(u("<nProt>135260000000777</nProt>"))) << depois[1].toStdString();
    const QStringList arquivos = eventosProcessados(a);
    ASSERT_EQ(arquivos.size(), 1);
    const TRetInfEvento& ret = a.nfe.EventoNFe().Evento.Items(0).RetInfEvento;
    // The 573 of the second try has been replaced by the stored registration: code 135 and the
    // protocol ending in 901.
    EXPECT_EQ(ret.cStat, 135);
    EXPECT_EQ(ret.nProt, u("135260000000901"));
    EXPECT_EQ(arquivos[0], ret.NomeArquivo);
    // The name is made of the event type, the key and the sequence in two digits, so sequence 1
    // gives "01".
    EXPECT_TRUE(arquivos[0].endsWith(u("110111") + ch + u("01-procEventoNFe.xml"))) << arquivos[0].toStdString();
    // The authority's record, less the event's repeated declaration of the namespace its root already gives.
    const QString semRepeticao =
        QString(procSefaz).replace(u("<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "), u("<evento "));
    // The XML declaration is cut off before comparing, because the record built above has none.
    // The rest has to match character for character, as it contains the signed event.
    EXPECT_EQ(lerArquivo(arquivos[0]).trimmed().remove(QRegularExpression(u("^<\\?xml[^>]*>"))), semRepeticao);
    // The proof reads back as the registered cancellation.
    TEventoNFe lido;
    ASSERT_TRUE(lido.LerXML(arquivos[0]));
    EXPECT_EQ(lido.Evento.Items(0).RetInfEvento.cStat, 135);
    EXPECT_EQ(lido.Evento.Items(0).InfEvento.tpEvento, teCancelamento);

    // A 573 the query cannot back (no such registration) stays a refusal with the authority's code and text.
    a.servidor.responder(kAcaoConsulta,
                         {teste::respostaSituacaoSefaz(100, u("Autorizado o uso da NF-e"), ch, protNota)});
    // The server goes on repeating its last event answer, so this third send gets 573 again, while
    // the query has gone back to a plain authorisation.
    EXPECT_EQ(erroDe([&] { a.nfe.Cancelamento(u("Venda desfeita pelo cliente"), 11); }), u("573-Resultado 573"));
}

// Checks what the component fills in by itself before sending. The three sources of the
// authorisation protocol use different numbers, so the request shows which one was taken.
TEST(Operacoes, EventosCompletamSequenciaAmbienteEProtocolo) {
    Ambiente a;
    NotaFiscal& n = a.nota(10);
    const QString ch = n.NumID();
    a.servidor.responder(kAcaoConsulta, {teste::respostaSituacaoSefaz(
                                            100, u("Autorizado o uso da NF-e"), ch,
                                            a.protocolo(n, 100, u("Autorizado o uso da NF-e"), u("135260000000777")))});
    const QString ok = teste::respostaEventoSefaz(128, u("Lote de evento processado"),
                                                  {registro(135, ch, "110111", "135260000000901")});
    // Used in order by the four sends below: three registrations, then the rejection for the last
    // cancellation.
    a.servidor.responder(u(""), {ok, ok, ok, teste::respostaEventoSefaz(215, u("Rejeição: Falha no schema XML"))});

    // Without a protocol anywhere: the note is queried.
    TInfEvento& ev = a.evento(teCancelamento, ch);
    // Both values are unsuitable on purpose. Sequence 0 has to go out as 1, and the production
    // environment as 2, the one configured in Ambiente.
    ev.nSeqEvento = 0;
    ev.tpAmb = taProducao;
    EXPECT_TRUE(a.nfe.EnviarEvento(7));
    ASSERT_EQ(a.corpos(u("/ws/consulta")).size(), 1);
    // Taking the body with value gives an empty string when no request arrived, so the checks
    // below fail instead of reading out of range.
    QString pedido = a.corpos(u("/ws/evento")).value(0);
    EXPECT_TRUE(pedido.contains(u("<nSeqEvento>1</nSeqEvento>"))) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(u("<tpAmb>2</tpAmb>")));
    EXPECT_TRUE(pedido.contains(u("<CNPJ>") + teste::kCnpjCertificadoSefaz + u("</CNPJ>")));
    EXPECT_TRUE(pedido.contains(u("<nProt>135260000000777</nProt>")));

    // The note's own protocol is taken without a query; an event without a key takes the note's.
    a.nfe.EventoNFe().Evento.Clear();
    // Ending in 888 while the query answers 777, the number shows in the request which of the two
    // was used.
    n.NFe().procNFe.nProt = u("135260000000888");
    TInfEvento& semChave = a.evento(teCancelamento, {});
    EXPECT_TRUE(a.nfe.EnviarEvento(8));
    EXPECT_EQ(a.corpos(u("/ws/consulta")).size(), 1);
    EXPECT_EQ(semChave.chNFe, ch);
    EXPECT_TRUE(a.corpos(u("/ws/evento")).value(1).contains(u("<nProt>135260000000888</nProt>")));

    // Cancelamento queries the note and sends one cancellation with the protocol the query gave.
    EXPECT_TRUE(a.nfe.Cancelamento(u("Venda desfeita pelo cliente"), 9));
    // The note still has the protocol set above, yet cancelling asks again, and the request has to
    // carry the 777 from the answer.
    EXPECT_EQ(a.corpos(u("/ws/consulta")).size(), 2);
    pedido = a.corpos(u("/ws/evento")).value(2);
    EXPECT_TRUE(pedido.contains(u("<tpEvento>110111</tpEvento>")));
    EXPECT_TRUE(pedido.contains(u("<nProt>135260000000777</nProt><xJust>Venda desfeita pelo cliente</xJust>")))
        << pedido.toStdString();
    EXPECT_EQ(erroDe([&] { a.nfe.Cancelamento(u("Venda desfeita pelo cliente"), 10); }),
              u("215-Rejeição: Falha no schema XML"));

    // A key given empties the list before the query.
    EXPECT_TRUE(a.nfe.Consultar(ch));
    // The reference n no longer points to a note once the list has been emptied; only the copied
    // key may be used from here on.
    EXPECT_EQ(a.nfe.NotasFiscais().Count(), 0);
    EXPECT_EQ(a.nfe.WebServices().Consulta().cStat, 100);
    EXPECT_EQ(a.nfe.Status(), stIdle);
}

TEST(Operacoes, EmailLevaCorposAnexosCopiasEResposta) {
    const QString usuario = u("loja@exemplo.com.br"), senha = u("Senha-Smtp-9911");
    // The server knows this single account, so a wrong password can be told apart from a
    // connection problem.
    teste::ServidorSmtp smtp(usuario, senha);
    ASSERT_TRUE(smtp.ativo()) << smtp.erro().toStdString();
    Ambiente a;
    TDUVoMailSmtp correio;
    correio.Servidor.host = u("127.0.0.1");
    correio.Servidor.porta = smtp.porta();
    // Encryption starts with the connection itself, so the server's own authority file has to be
    // given below for its certificate to be accepted.
    correio.Servidor.seguranca = platform::SegurancaSmtp::Implicita;
    correio.Servidor.usuario = usuario;
    correio.Servidor.senha = senha;
    correio.Servidor.arquivoAutoridades = smtp.arquivoAutoridade();
    correio.Remetente = usuario;
    correio.NomeRemetente = u("Loja Exemplo");
    a.nfe.MAIL = &correio;
    a.nfe.DANFE = &a.danfe;
    std::vector<TStatusDUVoNFe> estados;
    // Stores the state at each change. The whole sequence is compared later, so an extra or
    // repeated change would show.
    a.nfe.OnStatusChange = [&] { estados.push_back(a.nfe.Status()); };

    QFile anexo(a.dir.filePath(u("boleto.pdf")));
    ASSERT_TRUE(anexo.open(QIODevice::WriteOnly));
    anexo.write("%PDF-1.4 boleto");
    anexo.close();
    const QByteArray xml = "<nfeProc>nota</nfeProc>";
    // After the address, the subject and the body lines come the copies, the files to attach, the
    // XML with the name it gets in the mail, and the reply address.
    a.nfe.EnviarEmail(u("cliente@exemplo.com.br"), u("NF-e número 10"), {u("<p>Segue a <b>nota</b></p>"), u("Obrigado")},
                      {u("copia@exemplo.com.br")}, {anexo.fileName()}, &xml, u("35261112345678000195-nfe.xml"),
                      {u("vendas@exemplo.com.br")});
    EXPECT_EQ(estados, (std::vector<TStatusDUVoNFe>{stNFeEmail, stIdle}));

    auto msgs = smtp.mensagens();
    ASSERT_EQ(msgs.size(), 1u);
    const QJsonObject m = msgs[0];
    EXPECT_EQ(m[u("assunto")].toString(), u("NF-e número 10"));
    // The server lists every recipient here, the copy included, while cc holds the copy alone.
    // Both are needed to show that the copy is delivered and also visible.
    EXPECT_EQ(m[u("para")].toArray().toVariantList(),
              (QVariantList{u("cliente@exemplo.com.br"), u("copia@exemplo.com.br")}));
    EXPECT_EQ(m[u("cc")].toArray().toVariantList(), QVariantList{u("copia@exemplo.com.br")});
    EXPECT_EQ(m[u("responder")].toString(), u("vendas@exemplo.com.br"));
    // The body travels as HTML and as plain text. The plain form is derived by dropping the tags,
    // so "<p>Segue a <b>nota</b></p>" starts as "Segue a nota".
    QMap<QString, QString> textos;
    for (const auto& t : m[u("textos")].toArray())
        textos[t.toObject()[u("tipo")].toString()] = t.toObject()[u("texto")].toString();
    EXPECT_TRUE(textos[u("text/html")].contains(u("<p>Segue a <b>nota</b></p>")));
    EXPECT_TRUE(textos[u("text/plain")].startsWith(u("Segue a nota"))) << textos[u("text/plain")].toStdString();
    EXPECT_TRUE(textos[u("text/plain")].contains(u("Obrigado")));
    QMap<QString, QByteArray> arquivos;
    // Parts without a file name are the bodies and are skipped. The rest are decoded from base64
    // so that their exact bytes can be compared.
    for (const auto& p : m[u("partes")].toArray())
        if (!p.toObject()[u("arquivo")].toString().isEmpty())
            arquivos[p.toObject()[u("arquivo")].toString()] =
                QByteArray::fromBase64(p.toObject()[u("base64")].toString().toLatin1());
    EXPECT_EQ(arquivos.value(u("35261112345678000195-nfe.xml")), xml);
    EXPECT_EQ(arquivos.value(u("boleto.pdf")), QByteArray("%PDF-1.4 boleto"));

    // The event mail prints the event's PDF first and attaches it.
    TInfEvento& ev = a.evento(teCCe, {});
    // The PDF is looked up under this id without its leading "ID", so the file name written by the
    // hook has to match it.
    ev.id = u("ID1101103526111234567800019555001000000010112345678401");
    // The file does not exist until the component asks for the print, so it can be attached only
    // if printing comes first. The folder is created too, because nothing has written there yet.
    a.danfe.aoImprimirEventoPDF = [&] {
        QDir().mkpath(a.danfe.PathPDF());
        QFile pdf(QDir(a.danfe.PathPDF()).filePath(u("1101103526111234567800019555001000000010112345678401"
                                                     "-procEventoNFe.pdf")));
        pdf.open(QIODevice::WriteOnly);
        pdf.write("%PDF evento");
    };
    a.nfe.EnviarEmailEvento(u("cliente@exemplo.com.br"), u("Carta de correção"), {u("Segue a carta")});
    msgs = smtp.mensagens();
    ASSERT_EQ(msgs.size(), 2u);
    QStringList nomes;
    for (const auto& p : msgs[1][u("partes")].toArray())
        nomes << p.toObject()[u("arquivo")].toString();
    // The body parts have no file name and show up as empty entries, so the list is searched
    // rather than compared.
    EXPECT_TRUE(nomes.contains(u("1101103526111234567800019555001000000010112345678401-procEventoNFe.pdf")));

    // An address that would open another header is refused before anything is sent; a refused login leaves
    // the component idle.
    estados.clear();
    // Each of the two line-break characters appears as a space in the message, so the quoted
    // address stays on one line.
    EXPECT_EQ(erroDe([&] { a.nfe.EnviarEmail(u("x@exemplo.com.br\r\nBcc: y@exemplo.com.br"), u("a"), {u("b")}); }),
              u("Endereço de e-mail inválido: \"x@exemplo.com.br  Bcc: y@exemplo.com.br\"."));
    correio.Servidor.senha = u("errada");
    EXPECT_THROW(a.nfe.EnviarEmail(u("cliente@exemplo.com.br"), u("a"), {u("b")}), platform::ErroSmtp);
    EXPECT_EQ(a.nfe.Status(), stIdle);
    // Still the two messages from before: neither the refused address nor the failed login
    // delivered anything.
    EXPECT_EQ(smtp.mensagens().size(), 2u);
}

// A note the writer could not give a valid key never leaves: the authority is not called.
TEST(Operacoes, EnviarRecusaNotaComChaveInvalida) {
    // Built by hand instead of with nota, because the code 12345678 is the point of the test and
    // nota would set one of its own.
    Ambiente a;
    NotaFiscal& n = a.nfe.NotasFiscais().Add();
    teste::notaCompleta(n.NFe());
    n.NFe().Emit.CNPJCPF = teste::kCnpjCertificadoSefaz;
    n.NFe().Ide.dEmi = DataHora(2026, 11, 30, 10, 0, 0);
    n.NFe().Ide.cNF = 12345678;
    const QString erro = erroDe([&] { a.nfe.Enviar(0); });
    // Number 123 comes from the example note, as no number is set here. The next check finds the
    // field at fault, the code, named in the same message.
    EXPECT_TRUE(erro.startsWith(u("Chave de acesso inválida na nota: 123\r\n"))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(u("ID:B03/cNF"))) << erro.toStdString();
    EXPECT_TRUE(a.servidor.requisicoes().empty());
}
