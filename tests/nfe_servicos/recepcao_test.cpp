/*
 * Tests the services below the component: sending a batch, asking for its receipt, querying a note
 * by key and recovering when an answer is lost. An Ambiente scripts the test server and records
 * the waits, and its ws object does the sending; the checks then compare request bodies, note XML,
 * saved files and the list of pending notes. A note counts as pending from a send whose answer was
 * lost until a later answer settles it. That record outlives the note list and is seen by both ws
 * and the component's own services. Scripted answers are used in order and the last one repeats,
 * which lets a single 105 stand for an endless wait.
 */
#include "nfe_servicos/componente.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_recepcao.h"
#include "nfe/chave.h"
#include "nfe/configuracoes.h"
#include "nfe/fuso_horario.h"
#include "nfe/notas.h"
#include "../nfe/nota_exemplo.h"
#include "support/servidor_sefaz.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zlib.h>

using namespace nfe;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The constants that follow are built from this one while the program starts, so it has to be
// defined before them.
const QString kRaiz = u("http://www.portalfiscal.inf.br/nfe/wsdl/");
const QString kAcaoLote = kRaiz + u("NFeAutorizacao4/nfeAutorizacaoLote");
const QString kAcaoRecibo = kRaiz + u("NFeRetAutorizacao4/nfeRetAutorizacaoLote");
const QString kRecibo = u("351000000000001");
const QString kAcaoConsulta = kRaiz + u("NFeConsultaProtocolo4/nfeConsultaNF");

// One set of certificates serves all tests in this file, created when first needed.
const teste::CertificadosSefaz& certificados() {
    static teste::CertificadosSefaz c;
    return c;
}

// An unreadable file yields a marker with its path instead of empty text, so a failed comparison
// names the missing file.
QString ler(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return u("(ausente) ") + arquivo;
    return QString::fromUtf8(f.readAll());
}

// Returns the marker when the call succeeds, so success and failure can be checked with the same
// comparison. Exceptions of other types are not caught.
QString erroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return u("(nenhum erro)");
}

// Unpacks a gzip body in one step. The buffer is 20 times the input plus 1024 bytes, so 1000 bytes
// get room for 21024. Data that needs more, or is damaged or cut short, gives an empty array.
QByteArray gunzip(const QByteArray& dados) {
    z_stream z{};
    // 15 is the largest window and the added 16 makes zlib expect a gzip header instead of its own
    // format.
    inflateInit2(&z, 15 + 16);
    QByteArray saida(static_cast<qsizetype>(dados.size()) * 20 + 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    // Z_FINISH asks for everything in a single call, so only Z_STREAM_END means that the whole
    // stream was read.
    const int r = inflate(&z, Z_FINISH);
    // The buffer was filled with zeros to its full size; cutting it to total_out leaves just the
    // unpacked bytes.
    saida.truncate(static_cast<qsizetype>(z.total_out));
    inflateEnd(&z);
    return r == Z_STREAM_END ? saida : QByteArray();
}

// The component pointed at the test authority, with signed notes of the certificate's company, saving under
// <dir>/nfe and <dir>/salvar; the waits are recorded, not slept.
struct Ambiente {
    QTemporaryDir dir;
    teste::ServidorSefaz servidor;
    TDUVoNFe nfe;
    // A second set of services on the same component, separate from the one nfe.WebServices()
    // returns. It is declared after nfe because it uses it, and is therefore destroyed first.
    TWebServices ws{&nfe};
    // The requested waits in milliseconds, in order, so the pacing of the receipt queries can be
    // checked without spending the time.
    std::vector<unsigned> esperas;

    Ambiente() : servidor(certificados()) {
        // Shared by the whole process, so the destructor has to undo it.
        ObterTimeZoneConf().setModoDeteccao(tzPCN);
        QFile t(dir.filePath(u("servicos.ini")));
        t.open(QIODevice::WriteOnly);
        t.write((u("[NFe_SP_H]\r\nNfeAutorizacao_4.00=") + servidor.url(u("/ws/autorizacao")) +
                 u("\r\nNfeRetAutorizacao_4.00=") + servidor.url(u("/ws/retautorizacao")) +
                 u("\r\nNfeConsultaProtocolo_4.00=") + servidor.url(u("/ws/consulta")) + u("\r\n"))
                    .toUtf8());
        t.close();
        auto& c = nfe.Configuracoes();
        c.Arquivos.IniServicos = t.fileName();
        c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
        c.Arquivos.PathSalvarConfig = dir.filePath(u("salvar"));
        c.Arquivos.PathNFe = dir.filePath(u("nfe"));
        // This and the two settings below give the folder that pastaNFe expects: a month taken
        // from the issue date, then the literal "NFe".
        c.Arquivos.setSepararPorMes(true);
        c.Arquivos.AdicionarLiteral = true;
        c.Arquivos.EmissaoPathNFe = true;
        c.Arquivos.Salvar = true;
        c.WebServices.setUF(u("SP"));
        c.WebServices.Ambiente = taHomologacao;
        c.WebServices.setTimeOut(30000);  // only a hung test waits this long
        // The wait before the first receipt query. The interval of 1500 set below applies between
        // repeats, and the different values let the tests tell them apart.
        c.WebServices.AguardarConsultaRet = 2500;
        // Five repeats follow the first query, so a receipt that stays in processing is asked for
        // 1 + 5 = 6 times.
        c.WebServices.setTentativas(5);
        c.WebServices.setIntervaloTentativas(1500);
        // The tests also look for the saved requests and answers, which depend on this switch.
        c.Geral.Salvar = true;
        c.Certificados.setArquivoPFX(certificados().pfxCliente());
        c.Certificados.setSenha(teste::kSenhaPfxSefaz);
        nfe.SSL.ArquivoCAs = certificados().caPem();
        // The callback keeps a pointer to this object, so an Ambiente must stay where it was
        // created.
        ws.Retorno().Aguardar = [this](unsigned ms) { esperas.push_back(ms); };
    }
    ~Ambiente() { ObterTimeZoneConf().setModoDeteccao(tzSistema); }

    // The code is derived from the number, 10 giving 10000010, so one number gives the same key in
    // every test. The issue date is fixed as well, since the key and the folder name depend on it.
    NotaFiscal& nota(int numero) {
        NotaFiscal& n = nfe.NotasFiscais().Add();
        teste::notaCompleta(n.NFe());
        n.NFe().Emit.CNPJCPF = teste::kCnpjCertificadoSefaz;
        n.NFe().Ide.nNF = numero;
        n.NFe().Ide.cNF = 10000000 + numero;
        n.NFe().Ide.dEmi = DataHora(2026, 11, 30, 10, 0, 0);
        n.GerarXML();
        n.Assinar();
        return n;
    }
    // Uses the digest of the current signature. A test that signs the note again has to build the
    // protocol first if it means the earlier XML.
    QString protocolo(NotaFiscal& n, int cStat, const QString& xMotivo, const QString& nProt) {
        return teste::protocoloSefaz(n.NumID(), cStat, xMotivo, nProt, n.NFe().signature.DigestValue);
    }
    // Adds each comparison as 0 or 1, counting the requests to one path.
    int pedidos(const QString& caminho) {
        int k = 0;
        for (const auto& r : servidor.requisicoes())
            k += QString::fromUtf8(r.caminho) == caminho;
        return k;
    }
    // The index runs over all requests, whatever their path: after one batch, 0 is the batch and 1
    // the first receipt query. An index out of range throws.
    QString corpo(std::size_t i) { return QString::fromUtf8(servidor.requisicoes().at(i).corpo); }
    // 202611 comes from the issue date that nota sets. The slash at the end lets callers append a
    // file name directly.
    QString pastaNFe() { return dir.filePath(u("nfe/202611/NFe/")); }
};

}  // namespace

TEST(Recepcao, LoteAssincronoEsperaOReciboEAnexaOProtocolo) {
    Ambiente a;
    NotaFiscal& n = a.nota(10);
    // Copied before sending, because a protocol later replaces the note's XML with the nfeProc.
    const QString assinado = n.XMLAssinado();
    const QString prot = a.protocolo(n, 100, u("Autorizado o uso da NF-e"), u("135260000000101"));
    a.servidor.responder(kAcaoLote, {teste::respostaLoteSefaz(103, u("Lote recebido com sucesso"), kRecibo)});
    // Two answers "in processing", then the result, so three queries and two repeat intervals are
    // expected.
    a.servidor.responder(kAcaoRecibo, {teste::respostaReciboSefaz(105, u("Lote em processamento"), kRecibo),
                                       teste::respostaReciboSefaz(105, u("Lote em processamento"), kRecibo),
                                       teste::respostaReciboSefaz(104, u("Lote processado"), kRecibo, prot)});

    ASSERT_TRUE(a.ws.Envia(42));

    // The batch: namespace, version, asynchronous, the note as signed without its declaration, one line.
    const QString lote = a.corpo(0);
    // Starts at the NFe element, which drops the XML declaration that may not appear inside the
    // batch.
    const QString nfe = assinado.mid(assinado.indexOf(u("<NFe")));
    // Compared as one unbroken string, so any reformatting of the signed note, which would spoil
    // its signature, is noticed.
    EXPECT_TRUE(lote.contains(u("<nfeDadosMsg xmlns=\"") + kRaiz + u("NFeAutorizacao4\"><enviNFe xmlns=\"http://"
                                                                      "www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                                                      "<idLote>42</idLote><indSinc>0</indSinc>") +
                              nfe + u("</enviNFe></nfeDadosMsg>")))
        << lote.toStdString();
    EXPECT_EQ(a.pedidos(u("/ws/retautorizacao")), 3);
    // The first receipt query, right after the batch at index 0.
    EXPECT_TRUE(a.corpo(1).contains(u("<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                      "<tpAmb>2</tpAmb><nRec>351000000000001</nRec></consReciNFe>")));
    // The initial wait comes once, then the interval before each of the two repeats.
    EXPECT_EQ(a.esperas, (std::vector<unsigned>{2500, 1500, 1500}));

    EXPECT_EQ(n.cStat(), 100);
    EXPECT_EQ(n.NFe().procNFe.nProt, u("135260000000101"));
    EXPECT_EQ(a.ws.Retorno().Protocolo, u("135260000000101"));
    const QString proc = u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://"
                           "www.portalfiscal.inf.br/nfe\">") +
                         nfe + prot + u("</nfeProc>");
    // The signed note and the protocol both have to be carried over unchanged. The saved file is
    // held to the same text below.
    EXPECT_EQ(n.XMLOriginal(), proc);
    EXPECT_EQ(ler(a.pastaNFe() + n.NumID() + u("-nfe.xml")), proc);
    const QString salvar = a.nfe.Configuracoes().Arquivos.PathSalvar();
    // The first two files are named after the batch and the other two after the receipt, so a
    // batch can be followed by either number.
    for (const char* arquivo : {"42-env-lot.xml", "42-rec.xml", "351000000000001-ped-rec.xml",
                                "351000000000001-pro-rec.xml"})
        EXPECT_TRUE(QFile::exists(salvar + u(arquivo))) << arquivo;
    // The last answer, 104, has to be the one left on disk, not one of the earlier 105 answers.
    EXPECT_TRUE(ler(salvar + u("351000000000001-pro-rec.xml")).contains(u("<cStat>104</cStat>")));

    // The one-off receipt query only reports: the note keeps what it has.
    const int antes = a.pedidos(u("/ws/retautorizacao"));
    a.ws.Recibo().Recibo = kRecibo;
    // The server repeats its last answer, so this query sees the processed batch again, protocol
    // included.
    EXPECT_TRUE(a.ws.Recibo().Executar());
    EXPECT_EQ(a.pedidos(u("/ws/retautorizacao")), antes + 1);
    EXPECT_EQ(a.ws.Recibo().NFeRetorno->ProtDFe.Count(), 1);
    EXPECT_EQ(n.XMLOriginal(), proc);
}

TEST(Recepcao, ReciboSemFimERecusasDoLote) {
    struct Caso {
        const char* nome;
        QStringList lote;
        QStringList recibo;
        // How many receipt queries are expected: six when the answer stays 105, none when the
        // batch itself is refused, and one when the first answer is final.
        int consultas;
        const char* erro;
        // Tells a batch whose fate is unknown from one that was clearly refused. A batch with a
        // receipt but no result counts as lost, so its note has to stay pending.
        bool perdida;
    } casos[] = {
        {"sempre 105", {teste::respostaLoteSefaz(103, u("Lote recebido"), kRecibo)},
         {teste::respostaReciboSefaz(105, u("Lote em processamento"), kRecibo)}, 6, "Lote em processamento", true},
        {"lote recusado", {teste::respostaLoteSefaz(225, u("Rejeição: Falha no Schema XML do lote"))}, {}, 0,
         "Rejeição: Falha no Schema XML do lote", false},
        {"recibo final sem 104", {teste::respostaLoteSefaz(103, u("Lote recebido"), kRecibo)},
         {teste::respostaReciboSefaz(106, u("Lote não localizado"), kRecibo)}, 1, "Lote não localizado", true},
    };
    for (const auto& c : casos) {
        Ambiente a;
        NotaFiscal& n = a.nota(11);
        a.servidor.responder(kAcaoLote, c.lote);
        // The refused batch brings no receipt, so nothing is scripted for a query that must not
        // happen.
        if (!c.recibo.isEmpty())
            a.servidor.responder(kAcaoRecibo, c.recibo);
        const QString erro = erroDe([&] { a.ws.Envia(1); });
        if (c.perdida)
            EXPECT_TRUE(erro.startsWith(u("A resposta da SEFAZ ao lote 1 se perdeu (") + u(c.erro) + u(")")))
                << c.nome << erro.toStdString();
        else
            EXPECT_EQ(erro, u(c.erro)) << c.nome;
        EXPECT_EQ(a.pedidos(u("/ws/retautorizacao")), c.consultas) << c.nome;
        // Zero means that no result reached the note. In all three cases the answer concerned the
        // batch or the receipt, not the note itself.
        EXPECT_EQ(n.cStat(), 0) << c.nome;
        // After a refused batch the note is free to be sent again, so nothing may be pending.
        EXPECT_EQ(a.ws.NotasPendentes().size(), c.perdida ? 1 : 0) << c.nome;
    }
}

TEST(Recepcao, NotaRejeitadaNoLoteDeDuasEArquivosSoDasProcessadas) {
    Ambiente a;
    // With this set, a note reaches the folder only once it has been processed, which the last two
    // checks compare for the good and the bad note.
    a.nfe.Configuracoes().Arquivos.SalvarApenasNFeProcessadas = true;
    NotaFiscal& boa = a.nota(20);
    NotaFiscal& ruim = a.nota(21);
    // Kept to show that a rejection does not touch the note's XML.
    const QString xmlRuim = ruim.XMLOriginal();
    a.servidor.responder(kAcaoLote, {teste::respostaLoteSefaz(103, u("Lote recebido"), kRecibo)});
    a.servidor.responder(kAcaoRecibo, {teste::respostaReciboSefaz(
                                          104, u("Lote processado"), kRecibo,
                                          a.protocolo(boa, 100, u("Autorizado"), u("135260000000120")) +
                                              a.protocolo(ruim, 539, u("Rejeição: Duplicidade de NF-e"), {}))});
    // The authorised note is issued; the batch is no success while another was refused.
    EXPECT_EQ(erroDe([&] { a.ws.Envia(2); }), u("Nota(s) não confirmadas:\r\n21->539-Rejeição: Duplicidade de NF-e\r\n"));
    EXPECT_EQ(boa.cStat(), 100);
    EXPECT_EQ(ruim.cStat(), 539);
    EXPECT_EQ(ruim.XMLOriginal(), xmlRuim);
    EXPECT_TRUE(boa.XMLOriginal().contains(u("<nfeProc")));
    EXPECT_TRUE(QFile::exists(a.pastaNFe() + boa.NumID() + u("-nfe.xml")));
    // The rejected note has no protocol, so under the setting above no file may exist for it.
    EXPECT_FALSE(QFile::exists(a.pastaNFe() + ruim.NumID() + u("-nfe.xml")));
}

TEST(Recepcao, SincronoEZipado) {
    {
        Ambiente a;
        NotaFiscal& n = a.nota(30);
        // In synchronous mode the answer to the batch already carries the protocol, and no receipt
        // is given.
        a.servidor.responder(kAcaoLote, {teste::respostaLoteSefaz(
                                            104, u("Lote processado"), {},
                                            a.protocolo(n, 100, u("Autorizado"), u("135260000000130")))});
        ASSERT_TRUE(a.ws.Envia(3, true));
        EXPECT_TRUE(a.corpo(0).contains(u("<indSinc>1</indSinc>")));
        // With the result in hand, asking for a receipt would be pointless.
        EXPECT_EQ(a.pedidos(u("/ws/retautorizacao")), 0);
        EXPECT_EQ(n.NFe().procNFe.nProt, u("135260000000130"));
        EXPECT_TRUE(n.XMLOriginal().contains(u("<nfeProc")));
        // A synchronous result is saved under the batch number, since there is no receipt to name
        // it after.
        EXPECT_TRUE(QFile::exists(a.nfe.Configuracoes().Arquivos.PathSalvar() + u("3-pro-lot.xml")));
    }
    {
        // Taken for later processing: the receipt is queried as in asynchronous mode.
        Ambiente a;
        NotaFiscal& n = a.nota(31);
        // A zipped batch goes to an action of its own, the plain name with "ZIP" added. An answer
        // scripted for the plain action would not be found.
        a.servidor.responder(kAcaoLote + u("ZIP"), {teste::respostaLoteSefaz(103, u("Lote recebido"), kRecibo)});
        a.servidor.responder(kAcaoRecibo, {teste::respostaReciboSefaz(
                                              104, u("Lote processado"), kRecibo,
                                              a.protocolo(n, 100, u("Autorizado"), u("135260000000131")))});
        ASSERT_TRUE(a.ws.Envia(4, true, true));
        EXPECT_EQ(a.pedidos(u("/ws/retautorizacao")), 1);
        EXPECT_EQ(n.cStat(), 100);
        const auto req = a.servidor.requisicoes().at(0);
        // The action travels in the content type of the request, so that is where it is checked.
        EXPECT_TRUE(QString::fromUtf8(req.tipo).contains(kAcaoLote + u("ZIP"))) << req.tipo.toStdString();
        const QString corpo = QString::fromUtf8(req.corpo);
        // Finds the end of the opening tag after "<nfeDadosMsgZip" and skips its two characters,
        // so i is the first character of the base64 text.
        const qsizetype i = corpo.indexOf(u("\">"), corpo.indexOf(u("<nfeDadosMsgZip"))) + 2;
        const QString b64 = corpo.mid(i, corpo.indexOf(u("</nfeDadosMsgZip>")) - i);
        // If the text cannot be decoded or unpacked, lote is empty and the check on its beginning
        // fails.
        const QString lote = QString::fromUtf8(gunzip(QByteArray::fromBase64(b64.toLatin1())));
        EXPECT_TRUE(lote.startsWith(u("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                      "<idLote>4</idLote><indSinc>1</indSinc><NFe")))
            << lote.left(200).toStdString();
    }
}

TEST(Recepcao, FalhasAntesEDepoisDeEnviar) {
    {
        Ambiente a;
        a.nota(40);
        // The note was generated and signed while the configuration said homologation. Changing it
        // afterwards creates the mismatch, which has to be found before anything is sent.
        a.nfe.Configuracoes().WebServices.Ambiente = taProducao;
        EXPECT_EQ(erroDe([&] { a.ws.Envia(1); }),
                  u("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                    "(Configuracoes.WebServices.Ambiente)"));
        EXPECT_TRUE(a.servidor.requisicoes().empty());
    }
    {
        Ambiente a;
        NotaFiscal& n = a.nota(44);
        // The operation's description is left empty, and the XML is then generated and signed
        // again, so the signature fits and the data alone is at fault.
        n.NFe().Ide.natOp.clear();
        n.GerarXML();
        n.Assinar();
        EXPECT_TRUE(erroDe([&] { a.ws.Envia(1); }).startsWith(u("Falha na validação dos dados da nota: 44")));
        EXPECT_TRUE(a.servidor.requisicoes().empty());
        // Validation failed before the batch left, so the authority cannot have the note and it
        // must not be recorded as sent.
        EXPECT_TRUE(a.ws.NotasPendentes().isEmpty());
    }
    {
        Ambiente a;
        a.nota(41);
        // A batch number of 520000 characters alone puts the data over the limit.
        const QString erro = erroDe([&] { a.ws.Envia(QString(520000, u'9')); });
        EXPECT_TRUE(erro.startsWith(u("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ")));
        EXPECT_TRUE(erro.endsWith(u(" Kbytes")));
        EXPECT_TRUE(a.servidor.requisicoes().empty());
    }
    {
        Ambiente a;
        NotaFiscal& n = a.nota(42);
        const QString antes = n.XMLOriginal();
        a.servidor.responder(kAcaoLote, {teste::respostaLoteSefaz(103, u("Lote recebido"), kRecibo)});
        // The authorisation names the right key but a digest that is not the note's, so it belongs
        // to another XML under that key.
        a.servidor.responder(kAcaoRecibo, {teste::respostaReciboSefaz(
                                              104, u("Lote processado"), kRecibo,
                                              teste::protocoloSefaz(n.NumID(), 100, u("Autorizado"),
                                                                    u("135260000000142"), u("outroDigest=")))});
        EXPECT_EQ(erroDe([&] { a.ws.Envia(1); }), u("DigestValue do documento ") + n.NumID() + u(" não confere."));
        // An authorisation that does not fit this XML must leave no trace on the note: neither the
        // wrapper nor the protocol number.
        EXPECT_EQ(n.XMLOriginal(), antes);
        EXPECT_TRUE(n.NFe().procNFe.nProt.isEmpty());
    }
    {
        Ambiente a;
        a.nota(43);
        // The server reads the whole request and then closes. The batch has arrived as far as
        // anyone can tell, so the error has to speak of a lost answer and not of a failed send.
        a.servidor.definirModo(teste::ServidorSefaz::Modo::FecharAposLer);
        // The transport's own text (after a line break) is kept in the report of the lost answer.
        const QString erro = erroDe([&] { a.ws.Envia(1); });
        EXPECT_TRUE(erro.startsWith(u("A resposta da SEFAZ ao lote 1 se perdeu ("))) << erro.toStdString();
    }
}

namespace {



// Builds a registered cancellation. The key goes into the chNFe of the event and of its answer,
// and nProt is the number of the registration, not of the note's authorisation. The event took
// place at 11:00:00 and was registered at 11:00:05, so a test can tell which time was read.
QString eventoCancelamento(const QString& chave, const QString& nProt) {
    return u("<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111%101\"><cOrgao>35"
             "</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>%1</chNFe><dhEvento>2026-12-16T11:00:00-03:00"
             "</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
             "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt><xJust>"
             "Cancelada a pedido do cliente</xJust></detEvento></infEvento></evento><retEvento versao=\"1.00\">"
             "<infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>"
             "Evento registrado e vinculado a NF-e</xMotivo><chNFe>%1</chNFe><tpEvento>110111</tpEvento>"
             "<nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-16T11:00:05-03:00</dhRegEvento><nProt>%2</nProt>"
             "</infEvento></retEvento></procEventoNFe>")
        .arg(chave, nProt);
}

}  // namespace

TEST(Consulta, NotaCarregadaRecebeProtocoloEArquivos) {
    Ambiente a;
    NotaFiscal& n = a.nota(50);
    // Taken before the query, which replaces the note's XML when the protocol is attached.
    const QString assinado = n.XMLAssinado();
    const QString prot = a.protocolo(n, 100, u("Autorizado o uso da NF-e"), u("135260000000150"));
    a.servidor.responder(kAcaoConsulta, {teste::respostaSituacaoSefaz(100, u("Autorizado o uso da NF-e"),
                                                                      n.NumID(), prot)});
    auto& c = a.ws.Consulta();
    // The key has to be set before Executar, and it also selects the loaded note that receives the
    // result.
    c.setNFeChave(n.NumID());
    ASSERT_TRUE(c.Executar());
    EXPECT_TRUE(a.corpo(0).contains(u("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                      "<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>") +
                                    n.NumID() + u("</chNFe></consSitNFe>")));
    EXPECT_EQ(c.Protocolo, u("135260000000150"));
    EXPECT_EQ(n.cStat(), 100);
    EXPECT_EQ(n.NFe().procNFe.nProt, u("135260000000150"));
    // The query has to produce the same document as a normal send: the signed note from its NFe
    // element on, then the protocol, both unchanged.
    const QString proc = u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://"
                           "www.portalfiscal.inf.br/nfe\">") +
                         assinado.mid(assinado.indexOf(u("<NFe"))) + prot + u("</nfeProc>");
    EXPECT_EQ(n.XMLOriginal(), proc);
    EXPECT_EQ(ler(a.pastaNFe() + n.NumID() + u("-nfe.xml")), proc);
    const QString salvar = a.nfe.Configuracoes().Arquivos.PathSalvar();
    // Request and answer are named after the key, since a query has neither batch nor receipt.
    EXPECT_TRUE(QFile::exists(salvar + n.NumID() + u("-ped-sit.xml")));
    EXPECT_TRUE(QFile::exists(salvar + n.NumID() + u("-sit.xml")));
    // The combined document is for notes with events, and this answer has none.
    EXPECT_FALSE(QFile::exists(a.pastaNFe() + n.NumID() + u("-NFeDFe.xml")));
}

// Run with and without the option to update cancelled notes. The option changes what the note
// itself receives; what the query reports and the combined file have to be the same in both runs.
TEST(Consulta, CanceladaPorEventoGeraDocumentoComEventos) {
    for (bool atualizarCancelado : {false, true}) {
        Ambiente a;
        a.nfe.Configuracoes().Geral.AtualizarXMLCancelado = atualizarCancelado;
        NotaFiscal& n = a.nota(51);
        // Ends in 151 and the cancellation in 999, so each check can tell which protocol was used.
        const QString prot = a.protocolo(n, 100, u("Autorizado o uso da NF-e"), u("135260000000151"));
        const QString evento = eventoCancelamento(n.NumID(), u("135260000000999"));
        a.servidor.responder(kAcaoConsulta, {teste::respostaSituacaoSefaz(101, u("Cancelamento de NF-e homologado"),
                                                                          n.NumID(), prot + evento)});
        auto& c = a.ws.Consulta();
        c.setNFeChave(n.NumID());
        ASSERT_TRUE(c.Executar()) << atualizarCancelado;
        // The service reports the cancellation's protocol in both modes, as the latest fact about
        // the note.
        EXPECT_EQ(c.Protocolo, u("135260000000999"));
        // The text is the event's own reason, not the reason given with the 101.
        EXPECT_EQ(c.Msg, u("Evento registrado e vinculado a NF-e"));
        // The time of registration, five seconds after the event's own time.
        EXPECT_EQ(c.DhRecbto, DataHora(2026, 12, 16, 11, 0, 5));
        ASSERT_EQ(c.procEventoNFe.Count(), 1);
        if (!atualizarCancelado) {
            // The authorisation is attached: the note's nfeProc carries protocol 100.
            EXPECT_EQ(n.NFe().procNFe.nProt, u("135260000000151"));
            EXPECT_TRUE(n.XMLOriginal().contains(prot));
        } else {
            // With the option on, the note takes the cancellation's protocol and the status 101
            // instead of keeping its authorisation.
            EXPECT_EQ(n.NFe().procNFe.nProt, u("135260000000999"));
            EXPECT_EQ(n.cStat(), 101);
        }
        const QString dfe = ler(a.pastaNFe() + n.NumID() + u("-NFeDFe.xml"));
        EXPECT_TRUE(dfe.startsWith(u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"4.00\">")))
            << dfe.left(120).toStdString();
        // The event has to appear exactly as the authority sent it, inside a wrapper that has its
        // own version.
        EXPECT_TRUE(dfe.endsWith(u("</procNFe><procEventoNFe versao=\"4.00\">") + evento +
                                 u("</procEventoNFe></NFeDFe>")));
    }
}

TEST(Consulta, ChaveInvalidaNaoEncontradaEDigestDiferente) {
    Ambiente a;
    // The key is checked when it is set, so no request is needed to refuse it.
    EXPECT_EQ(erroDe([&] { a.ws.Consulta().setNFeChave(u("123")); }), u("Chave \"123\" inválida."));

    NotaFiscal& n = a.nota(52);
    // Two answers for two queries: first the note is unknown, then it is authorised with a digest
    // that is not this note's.
    a.servidor.responder(kAcaoConsulta,
                         {teste::respostaSituacaoSefaz(217, u("Rejeição: NF-e não consta na base de dados da SEFAZ"),
                                                       n.NumID()),
                          teste::respostaSituacaoSefaz(
                              100, u("Autorizado"), n.NumID(),
                              teste::protocoloSefaz(n.NumID(), 100, u("Autorizado"), u("1352600000001"),
                                                    u("outroDigest=")))});
    auto& c = a.ws.Consulta();
    c.setNFeChave(n.NumID());
    // A note the authority does not know is an ordinary answer: the call returns false instead of
    // throwing, and the code reaches the note.
    EXPECT_FALSE(c.Executar());
    EXPECT_EQ(c.cStat, 217);
    EXPECT_EQ(n.cStat(), 217);
    EXPECT_TRUE(n.NFe().procNFe.nProt.isEmpty());

    const QString antes = n.XMLOriginal();
    // Raised while the answer is read, so it comes as the service's failure: a line break, then the text.
    EXPECT_EQ(erroDe([&] { c.Executar(); }), u("\r\nDigestValue do documento ") + n.NumID() + u(" não confere."));
    // The service had already read the protocol when the digest check failed, so the number stays
    // here even though the note refused it.
    EXPECT_EQ(c.Protocolo, u("1352600000001"));
    EXPECT_EQ(n.XMLOriginal(), antes);
    // Still the result of the first query, because the second one was rejected before it could
    // change the note.
    EXPECT_EQ(n.cStat(), 217);
}

namespace {

// Counts how often a note was actually sent: requests to the authorisation path that contain its
// key. Queries go to another path and are left out. The search needs the key as plain text, so it
// does not work for zipped batches.
int pedidosDaChave(Ambiente& a, const QString& chave) {
    int k = 0;
    for (const auto& r : a.servidor.requisicoes())
        k += QString::fromUtf8(r.caminho) == u("/ws/autorizacao") && QString::fromUtf8(r.corpo).contains(chave);
    return k;
}

}  // namespace

// The answers the users lose most money on: a batch that may have arrived must never be sent under a new number.
TEST(RespostaPerdida, CadaCasoTerminaComProtocoloOuPendente) {
    using Modo = teste::ServidorSefaz::Modo;
    struct Caso {
        const char* nome;
        // Prepares the server and, where the case needs history, makes a first send itself. The
        // loop then makes the send that is being judged.
        std::function<void(Ambiente&, NotaFiscal&)> roteiro;
        const char* erroComeca;  // empty: Envia succeeds
        int cStat;
        // True when an nfeProc is expected on disk; a file with just the signed note does not
        // count.
        bool arquivo;
        bool pendente;
        // Batches sent with the note's key in total, including any sent by roteiro. A second one
        // is acceptable only after the authority has said that it does not know the note.
        int pedidos;
    };
    const auto lote = [](Ambiente& a) {
        a.servidor.responder(kAcaoLote, {teste::respostaLoteSefaz(103, u("Lote recebido"), kRecibo)});
    };
    const auto recibo = [](Ambiente& a, const QString& protocolos) {
        a.servidor.responder(kAcaoRecibo, {teste::respostaReciboSefaz(104, u("Lote processado"), kRecibo, protocolos)});
    };
    // A query answer whose protocol carries the note's current digest, so the component can attach
    // it.
    const auto autorizada = [](Ambiente& a, NotaFiscal& n) {
        return teste::respostaSituacaoSefaz(100, u("Autorizado o uso da NF-e"), n.NumID(),
                                            a.protocolo(n, 100, u("Autorizado o uso da NF-e"), u("135260000000700")));
    };
    const Caso casos[] = {
        {"aceito sem resposta",
         [](Ambiente& a, NotaFiscal&) { a.servidor.definirModo(Modo::FecharAposLer); }, "A resposta da SEFAZ ao lote",
         0, false, true, 1},
        {"204",
         [&](Ambiente& a, NotaFiscal& n) {
             // The duplicate has the same key, so the authority already holds this very note. The
             // query brings its protocol, and the send succeeds although the batch answered 204.
             lote(a);
             recibo(a, a.protocolo(n, 204, u("Rejeição: Duplicidade de NF-e"), {}));
             a.servidor.responder(kAcaoConsulta, {autorizada(a, n)});
         },
         "", 100, true, false, 1},
        {"539",
         [&](Ambiente& a, NotaFiscal& n) {
             // The same number 50 with code 87654321 instead of 10000050, so the authority holds
             // that number under a different key.
             const QString outra = GerarChaveAcesso(35, DataHora(2026, 11, 30), teste::kCnpjCertificadoSefaz, 1, 50,
                                                    1, 87654321, 55);
             lote(a);
             recibo(a, a.protocolo(n, 539,
                                   u("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso [chNFe: ") +
                                       outra + u("]"),
                                   {}));
             // The authorisation found belongs to the other key and must not be attached here. The
             // note stays refused with 539, and since that answer is final it is not pending.
             a.servidor.responder(kAcaoConsulta, {teste::respostaSituacaoSefaz(100, u("Autorizado o uso da NF-e"),
                                                                               outra)});
         },
         "50->539-Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso", 539, false, false, 1},
        {"217 e depois 100",
         [&](Ambiente& a, NotaFiscal& n) {
             // A first try whose answer was lost leaves the note pending.
             a.servidor.definirModo(Modo::FecharAposLer);
             EXPECT_TRUE(erroDe([&] { a.ws.Envia(1); }).startsWith(u("A resposta da SEFAZ")));
             // Built before the note is edited, so it carries the digest of the first XML.
             // Attaching it succeeds only if the component sends and keeps that XML and not the
             // newer one.
             const QString enviado = a.protocolo(n, 100, u("Autorizado o uso da NF-e"), u("135260000000700"));
             // Edited and signed again under the same key: what goes is still what went.
             n.NFe().Ide.natOp = u("VENDA DE MERCADORIA");
             n.GerarXML();
             n.Assinar();
             // The server starts answering again. Until this line the scripted replies would not
             // have been sent.
             a.servidor.definirModo(Modo::Responder);
             // The authority does not know the key, so the first try did not count and the note
             // may go out again.
             a.servidor.responder(kAcaoConsulta, {teste::respostaSituacaoSefaz(
                                                     217, u("Rejeição: NF-e não consta na base de dados da SEFAZ"),
                                                     n.NumID())});
             lote(a);
             recibo(a, enviado);
         },
         "", 100, true, false, 2},
        {"105 seis vezes e depois sem conexão",
         [&](Ambiente& a, NotaFiscal&) {
             lote(a);
             // A single 105 is repeated for all six queries, after which the batch is given up as
             // lost.
             a.servidor.responder(kAcaoRecibo, {teste::respostaReciboSefaz(105, u("Lote em processamento"), kRecibo)});
             EXPECT_TRUE(erroDe([&] { a.ws.Envia(1); }).startsWith(u("A resposta da SEFAZ ao lote 1 se perdeu")));
             // The next send first asks about the key; with the line down nothing else goes.
             a.servidor.definirModo(Modo::FecharAposLer);
         },
         "\r\n", 0, false, true, 1},
    };
    for (const auto& c : casos) {
        Ambiente a;
        NotaFiscal& n = a.nota(50);
        // Both sends use batch number 1, so a repeated request can match the first one completely.
        c.roteiro(a, n);
        const QString erro = erroDe([&] { a.ws.Envia(1); });
        // Some messages have other text in front, as the 539 line follows the heading of
        // unconfirmed notes, so finding the text anywhere is enough.
        if (*c.erroComeca)
            EXPECT_TRUE(erro.startsWith(u(c.erroComeca)) || erro.contains(u(c.erroComeca)))
                << c.nome << ": " << erro.toStdString();
        else
            EXPECT_EQ(erro, u("(nenhum erro)")) << c.nome;
        EXPECT_EQ(n.cStat(), c.cStat) << c.nome;
        // The file is read only if it exists, and it has to hold the protocol wrapper to count.
        EXPECT_EQ(QFile::exists(a.pastaNFe() + n.NumID() + u("-nfe.xml")) &&
                      ler(a.pastaNFe() + n.NumID() + u("-nfe.xml")).contains(u("<nfeProc")),
                  c.arquivo)
            << c.nome;
        EXPECT_EQ(a.ws.NotasPendentes().size(), c.pendente ? 1 : 0) << c.nome;
        EXPECT_EQ(pedidosDaChave(a, n.NumID()), c.pedidos) << c.nome;
        if (c.pedidos == 2) {
            // After 217 the very bytes of the first try went again.
            QStringList corpos;
            for (const auto& r : a.servidor.requisicoes())
                if (r.caminho == "/ws/autorizacao")
                    corpos << QString::fromUtf8(r.corpo);
            ASSERT_EQ(corpos.size(), 2);
            // The whole requests are equal, so the edited and newly signed XML was not used.
            EXPECT_EQ(corpos[0], corpos[1]) << c.nome;
        }
        if (c.pendente) {
            // What is kept about a pending note has to be enough to find it again and to notice
            // the same number under another key: key, number, code and batch.
            const NotaPendente p = a.ws.NotasPendentes().value(0);
            EXPECT_EQ(p.chave, n.NumID()) << c.nome;
            EXPECT_EQ(p.numero, 50);
            EXPECT_EQ(p.cNF, n.NFe().Ide.cNF);
            EXPECT_EQ(p.lote, u("1"));
        }
    }
}

TEST(RespostaPerdida, NumeroPendenteNaoGanhaOutraChave) {
    Ambiente a;
    NotaFiscal& n = a.nota(60);
    // Copied because the note list is cleared below, after which n must not be used.
    const QString chave = n.NumID();
    a.servidor.definirModo(teste::ServidorSefaz::Modo::FecharAposLer);
    EXPECT_TRUE(erroDe([&] { a.ws.Envia(1); }).startsWith(u("A resposta da SEFAZ")));
    // The signed XML that went out is kept in a folder of its own under the saving path, so it
    // does not depend on the loaded notes.
    EXPECT_TRUE(QFile::exists(a.nfe.Configuracoes().Arquivos.PathSalvar() + u("Pendentes/") + chave + u("-nfe.xml")));

    // The same number with a new code gives a new key: refused, naming the key already sent.
    a.nfe.NotasFiscais().Clear();
    NotaFiscal& nova = a.nfe.NotasFiscais().Add();
    teste::notaCompleta(nova.NFe());
    // Filled by hand because nota would give the number 60 the code 10000060 again, and with it
    // the same key.
    nova.NFe().Emit.CNPJCPF = teste::kCnpjCertificadoSefaz;
    nova.NFe().Ide.nNF = 60;
    nova.NFe().Ide.cNF = 55555556;
    nova.NFe().Ide.dEmi = DataHora(2026, 11, 30, 10, 0, 0);
    nova.GerarXML();
    nova.Assinar();
    // Guards the premise of the test: with equal keys the send would be a repeat and not a
    // conflict.
    ASSERT_NE(nova.NumID(), chave);
    const int antes = static_cast<int>(a.servidor.requisicoes().size());
    EXPECT_EQ(erroDe([&] { a.ws.Envia(2); }),
              u("A nota modelo 55 série 1 número 60 já foi enviada com a chave ") + chave +
                  u(": consulte essa chave; a nota não pode ser enviada com outra chave."));
    // The conflict is found from the local record, so neither a batch nor a query went out.
    EXPECT_EQ(static_cast<int>(a.servidor.requisicoes().size()), antes);
}

// A batch's answer is lost; a query by key settles the note without sending it again: the protocol goes onto
// the signed XML kept when it was sent, the nfeProc is written and nothing stays pending.
TEST(RespostaPerdida, ConsultaPelaChaveAnexaOProtocoloEEncerraOPendente) {
    struct Caso {
        const char* nome;
        int cStat;
        // Authorised and denied are both final answers that settle the note. With 217 its fate is
        // still open, so it has to stay pending.
        bool encerra;
    } casos[] = {{"autorizada", 100, true}, {"denegada", 302, true}, {"nao encontrada", 217, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        NotaFiscal& n = a.nota(70);
        const QString chave = n.NumID();
        // Saved now because the query empties the list, and the stored document is later compared
        // with this text.
        const QString assinado = n.XMLAssinado();
        const QString prot = a.protocolo(n, c.cStat, u("Resultado"), c.cStat == 217 ? QString() : u("135260000000170"));
        a.servidor.definirModo(teste::ServidorSefaz::Modo::FecharAposLer);
        EXPECT_TRUE(erroDe([&] { a.ws.Envia(1); }).startsWith(u("A resposta da SEFAZ")));
        // The batch went out through ws, but this asks the component's own services, so the
        // pending note is not held in the memory of one object.
        ASSERT_EQ(a.nfe.WebServices().NotasPendentes().size(), 1);

        a.servidor.definirModo(teste::ServidorSefaz::Modo::Responder);
        a.servidor.responder(kAcaoConsulta,
                             {teste::respostaSituacaoSefaz(c.cStat, u("Resultado"), chave,
                                                           c.cStat == 217 ? QString() : prot)});
        EXPECT_TRUE(a.nfe.Consultar(chave));
        EXPECT_EQ(a.nfe.WebServices().NotasPendentes().size(), c.encerra ? 0 : 1);
        // A query by key empties the list first, so the one note found here was loaded from the
        // XML kept at sending. The reference n is no longer valid.
        ASSERT_EQ(a.nfe.NotasFiscais().Count(), 1);
        NotaFiscal& consultada = a.nfe.NotasFiscais().Items(0);
        EXPECT_EQ(consultada.NumID(), chave);
        const QString arquivo = ler(a.pastaNFe() + chave + u("-nfe.xml"));
        if (c.encerra) {
            EXPECT_EQ(consultada.cStat(), c.cStat);
            EXPECT_TRUE(arquivo.contains(u("<nfeProc"))) << arquivo.toStdString();
            // The signed note has to be inside the stored document without any change, or the
            // protocol's digest would not match it.
            EXPECT_TRUE(arquivo.contains(assinado.mid(assinado.indexOf(u("<NFe")))));
            EXPECT_TRUE(arquivo.contains(u("<nProt>135260000000170</nProt>")));
        } else {
            // Passes whether the file is missing or holds the bare note, since neither contains
            // the wrapper.
            EXPECT_FALSE(arquivo.contains(u("<nfeProc")));
        }
        // The query alone settled the matter: the only batch with this key is still the first one.
        EXPECT_EQ(pedidosDaChave(a, chave), 1);
    }
}

// A receipt query that drops is asked again before the batch is given up as lost; two in a row are not.
TEST(RespostaPerdida, ConsultaDeReciboCaidaERepetidaUmaVez) {
    struct Caso {
        const char* nome;
        // "104" and "105" are short names that the loop expands, since a full 104 answer needs the
        // protocol of a note that does not exist yet. The lost-answer marker is passed on as it
        // is.
        QStringList recibos;
        bool autorizada;
        // Dropped queries count too: a drop and a 104 make 2, and a 105, a drop and a 104 make 3.
        // With two drops in a row it ends at 2, and the waiting 104 is not asked for.
        int consultas;
    };
    const Caso casos[] = {
        {"uma caida", {teste::kRespostaPerdida, u("104")}, true, 2},
        {"caida depois de 105", {u("105"), teste::kRespostaPerdida, u("104")}, true, 3},
        {"duas caidas seguidas", {teste::kRespostaPerdida, teste::kRespostaPerdida, u("104")}, false, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        NotaFiscal& n = a.nota(80);
        const QString prot = a.protocolo(n, 100, u("Autorizado o uso da NF-e"), u("135260000000180"));
        QStringList respostas;
        for (const QString& r : c.recibos)
            respostas << (r == u("104")   ? teste::respostaReciboSefaz(104, u("Lote processado"), kRecibo, prot)
                          : r == u("105") ? teste::respostaReciboSefaz(105, u("Lote em processamento"), kRecibo)
                                          : r);
        a.servidor.responder(kAcaoLote, {teste::respostaLoteSefaz(103, u("Lote recebido"), kRecibo)});
        // All answers are queued at once, because the queries happen inside the single call to
        // Envia.
        a.servidor.responder(kAcaoRecibo, respostas);
        const QString erro = erroDe([&] { a.ws.Envia(1); });
        if (c.autorizada) {
            EXPECT_EQ(erro, u("(nenhum erro)"));
            EXPECT_EQ(n.cStat(), 100);
            EXPECT_TRUE(a.ws.NotasPendentes().isEmpty());
        } else {
            EXPECT_TRUE(erro.startsWith(u("A resposta da SEFAZ ao lote 1 se perdeu"))) << erro.toStdString();
            // Giving up on the receipt does not mean that the note was refused, so it has to stay
            // pending for a later query.
            EXPECT_EQ(a.ws.NotasPendentes().size(), 1);
        }
        EXPECT_EQ(a.pedidos(u("/ws/retautorizacao")), c.consultas);
        // The service's own counter has to agree with what the server saw, so a query without an
        // answer is counted as well.
        EXPECT_EQ(a.ws.Retorno().Consultas, c.consultas);
    }
}
