/*
 * Checks the document distribution service, the CSC administration service and the generic web
 * service sender. The message tests build requests and parse replies directly, without a network.
 * The others go through the full component against a local test server, which is loaded with
 * replies per SOAP action and keeps the requests it received. Ambiente wires component, server and
 * temporary folders together, so a test sets its replies, makes the call and then inspects the
 * parsed reply, the request body, the log or the files written.
 */
#include "nfe_servicos/componente.h"
#include "nfe_servicos/mensagens_csc.h"
#include "nfe_servicos/mensagens_distribuicao.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_distribuicao.h"
#include "nfe/chave.h"
#include "nfe/configuracoes.h"
#include "support/distribuicao_teste.h"
#include "support/servidor_sefaz.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;
using teste::compactar;
using teste::docZip;
using teste::procEvento;
using teste::procNFe;
using teste::resEvento;
using teste::resNFe;
using teste::retDist;
using teste::zip;

namespace {

// Decodes as UTF-8 so that accented names and messages compare correctly.
QString u(const char* s) { return QString::fromUtf8(s); }

const QString kRaiz = u("http://www.portalfiscal.inf.br/nfe/wsdl/");
// Used both to register the reply on the test server and to check the action that the client sent.
const QString kAcaoDist = kRaiz + u("NFeDistribuicaoDFe/nfeDistDFeInteresse");
const QString kAcaoCsc = kRaiz + u("CscNFCe/admCscNFCe");
const QString kCsc = u("A1B2C3D4E5F6G7H8");

// Built on first use and then shared, so server and client work with the same set of certificates
// throughout the run.
const teste::CertificadosSefaz& certificados() {
    static teste::CertificadosSefaz c;
    return c;
}

// Apart from number and month the inputs are fixed, so equal arguments give the same key and a
// test can rebuild it for its expectations. The month goes into the key, and a test below uses
// October against November to tell folders apart.
QString chave(int numero, int mes = 11) {
    return GerarChaveAcesso(35, DataHora(2026, mes, 10), u("11222333000181"), 1, numero, 1, 87654321, 55);
}

// Lists files in subfolders too, relative to the given folder. The directory iterator promises no
// order, so the list is sorted before tests compare it.
QStringList arquivos(const QString& pasta) {
    QStringList lista;
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        lista << QDir(pasta).relativeFilePath(it.next());
    lista.sort();
    return lista;
}

// The component pointed at the test national environment and the test CSC service.
struct Ambiente {
    // Declared first and therefore destroyed last: the folder is removed after the server and the
    // component are gone.
    QTemporaryDir dir;
    teste::ServidorSefaz servidor;
    TDUVoNFe nfe;
    QStringList logs;

    Ambiente() : servidor(certificados()) {
        QFile t(dir.filePath(u("servicos.ini")));
        t.open(QIODevice::WriteOnly);
        // Points both services at the local server. Distribution is looked up in the national
        // section and CSC in the São Paulo one, so these names must agree with the UF and
        // environment configured below.
        t.write((u("[NFe_AN_H]\r\nNFeDistribuicaoDFe_1.00=") + servidor.url(u("/ws/dist")) +
                 u("\r\n[NFCe_SP_H]\r\nAdministrarCSCNFCe_4.00=") + servidor.url(u("/ws/csc")) + u("\r\n"))
                    .toUtf8());
        // Closing flushes the text to disk before the component gets the file name.
        t.close();
        auto& c = nfe.Configuracoes();
        c.Arquivos.IniServicos = t.fileName();
        // The schemas come from the source tree, so the variable OMBRISA_FONTES must be set when
        // the tests run.
        c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
        // Saved messages and downloaded documents get separate folders, which lets a test look at
        // one kind without the other.
        c.Arquivos.PathSalvarConfig = dir.filePath(u("salvar"));
        c.Arquivos.DownloadDFe.PathDownload = dir.filePath(u("down"));
        c.Arquivos.setSepararPorMes(true);
        c.Arquivos.AdicionarLiteral = true;
        c.Arquivos.Salvar = true;
        c.Arquivos.EmissaoPathNFe = true;
        c.WebServices.setUF(u("SP"));
        c.WebServices.Ambiente = taHomologacao;
        c.WebServices.setTimeOut(30000);  // only a hung test waits this long
        // Off by default here; the CSC test turns it on to look at what gets saved.
        c.Geral.Salvar = false;
        c.Certificados.setArquivoPFX(certificados().pfxCliente());
        c.Certificados.setSenha(teste::kSenhaPfxSefaz);
        nfe.SSL.ArquivoCAs = certificados().caPem();
        // The lambda keeps a pointer to this object, so an Ambiente must stay where it was built.
        nfe.OnGerarLog = [this](const QString& texto, bool&) { logs << texto; };
    }
    // Requests are numbered from 0 in order of arrival.
    QString corpo(std::size_t i) { return QString::fromUtf8(servidor.requisicoes().at(i).corpo); }
};

// Turns a thrown Erro into its message so that a test can compare the text. A call that succeeds
// yields a marker text instead, which makes a missing error show up as a mismatch; other exception
// types pass through.
QString erroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return u("(nenhum erro)");
}

}  // namespace

TEST(DistribuicaoMensagens, PedidoEscreveUmSoSeletorComNSUDeQuinzeDigitos) {
    struct Caso {
        QString ultNSU, NSU, chave, cnpj;
        int cUF;
        QString contem, naoContem;
    };
    const QString ch = chave(7);
    // NSU wins over ultNSU when both are given, and "123" is padded to 15 digits. Empty or
    // non-numeric input becomes 15 zeros, and a cUF of 0 leaves out cUFAutor. A CNPJ of 13 digits
    // gets its leading zero back instead of being taken for a CPF.
    const Caso casos[] = {
        {u("55"), u("123"), {}, u("11222333000181"), 35, u("<consNSU><NSU>000000000000123</NSU></consNSU>"),
         u("distNSU")},
        {{}, {}, {}, u("11222333000181"), 35, u("<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"), u("consNSU")},
        {u("abc"), {}, {}, u("11222333000181"), 0, u("<ultNSU>000000000000000</ultNSU>"), u("cUFAutor")},
        {{}, {}, ch, u("1222333000181"), 35, u("<consChNFe><chNFe>") + ch + u("</chNFe></consChNFe>"), u("distNSU")},
        {{}, {}, {}, u("1222333000181"), 35, u("<cUFAutor>35</cUFAutor><CNPJ>01222333000181</CNPJ>"), u("<CPF>")},
    };
    for (const Caso& c : casos) {
        TDistDFeInt p(u("1.01"), u("xmlns=\"http://www.portalfiscal.inf.br/nfe\""), u("nfeDadosMsg"), u("consChNFe"),
                      u("chNFe"), true);
        p.tpAmb = taHomologacao;
        p.cUFAutor = c.cUF;
        p.CNPJCPF = c.cnpj;
        p.ultNSU = c.ultNSU;
        p.NSU = c.NSU;
        p.Chave = c.chave;
        p.GerarXML();
        const QString xml = p.Gerador.ArquivoFormatoXML;
        EXPECT_TRUE(xml.startsWith(u("<nfeDadosMsg><distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                     "versao=\"1.01\"><tpAmb>2</tpAmb>")))
            << xml.toStdString();
        EXPECT_TRUE(xml.contains(c.contem)) << xml.toStdString();
        EXPECT_FALSE(xml.contains(c.naoContem)) << xml.toStdString();
    }

    TDistDFeInt p(u("1.01"), {}, {}, u("consChNFe"), u("chNFe"), true);
    p.CNPJCPF = u("11222333000181");
    // Swaps the last digit, the check digit, for one that is sure to differ: 0 becomes 1 and
    // anything else becomes 0. The bad key makes GerarXML return false and is reported in the
    // alert list, not by an exception.
    p.Chave = ch.left(43) + (ch.right(1) == u("0") ? u("1") : u("0"));
    EXPECT_FALSE(p.GerarXML());
    EXPECT_TRUE(p.Gerador.ListaDeAlertas.join(u("|")).contains(u("Chave do DFe inválida")));
}

TEST(DistribuicaoMensagens, DescompactaPelosPrimeirosBytesEAteUmLimite) {
    const QByteArray doc = QString(u("<resNFe><xNome>Açúcar União</xNome></resNFe>")).toUtf8();
    // The window bits 16 + 15, 15 and -15 ask zlib for gzip, zlib and raw deflate. Together with a
    // zip archive these are four wrappings of one document, and the reader has to tell them apart
    // from the data alone.
    for (const QByteArray& forma : {compactar(doc, 16 + 15), compactar(doc, 15), compactar(doc, -15), zip(doc)})
        EXPECT_EQ(DescompactarDocumento(forma, 1000), doc) << forma.toHex().toStdString();

    const QByteArray grande(100000, 'a');
    // The limit applies to the size after expansion, however small the compressed data is. Exactly
    // 100000 bytes pass under a limit of 100000, and a limit one byte lower throws.
    EXPECT_EQ(DescompactarDocumento(compactar(grande, 16 + 15), 100000).size(), 100000);
    EXPECT_THROW(DescompactarDocumento(compactar(grande, 16 + 15), 99999), Erro);
    EXPECT_THROW(DescompactarDocumento(QByteArray("isto nao e deflate"), 1000), Erro);
}

TEST(DistribuicaoMensagens, RespostaLeResumosEPulaOQueNaoSabeLer) {
    const QString ch = chave(1);
    TRetDistDFeInt r;
    // Four documents: a readable summary, an unknown schema, one whose content is not base64 and a
    // full note. The two bad ones must not stop the reading of the others.
    r.Leitor.Arquivo =
        retDist(138, u("Documento(s) localizado(s)"),
                docZip(u("000000000000001"), u("resNFe_v1.01.xsd"), resNFe(ch)) +
                    docZip(u("000000000000002"), u("resFoo_v1.00.xsd"), resNFe(ch)) +
                    u("<docZip NSU=\"000000000000003\" schema=\"procNFe_v4.00.xsd\">!!nao base64!!</docZip>") +
                    docZip(u("000000000000004"), u("procNFe_v4.00.xsd"), procNFe(chave(2, 10))));
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 138);
    EXPECT_EQ(r.maxNSU, u("000000000000009"));
    // The one that does not decode stays listed, without a document; the unknown schema is not listed.
    ASSERT_EQ(r.docZip.Count(), 3);
    EXPECT_TRUE(r.docZip.Items(1).XML.isEmpty());
    // One warning for the unknown schema and one for the content that cannot be decoded.
    EXPECT_EQ(r.Avisos.size(), 2);
    EXPECT_TRUE(r.Avisos.join(u("|")).contains(u("\"schresFoo\" não é um valor TSchemaDFe válido.")));

    auto& resumo = r.docZip.Items(0);
    EXPECT_EQ(resumo.schema, schresNFe);
    EXPECT_TRUE(resumo.XML.startsWith(u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><resNFe")));
    EXPECT_EQ(resumo.resDFe.chDFe, ch);
    EXPECT_EQ(resumo.resDFe.xNome, u("Distribuidora São João Ltda"));
    // The value is given in cents, so 15025 stands for 150.25.
    EXPECT_EQ(resumo.resDFe.vNF, Moeda::deCentavos(15025));
    EXPECT_EQ(resumo.resDFe.cSitDFe, snCancelado);
    EXPECT_TRUE(resumo.resEvento.chDFe.isEmpty());

    // Index 2 is the fourth document sent, because the unknown schema took no place in the list. A
    // full note fills the same summary fields as a resNFe, so callers can read either kind in one
    // way.
    auto& nota = r.docZip.Items(2);
    EXPECT_EQ(nota.NSU, u("000000000000004"));
    EXPECT_EQ(nota.resDFe.chDFe, chave(2, 10));
    EXPECT_EQ(nota.resDFe.xNome, u("Ótica Ação & Cia"));
    EXPECT_EQ(nota.resDFe.cSitDFe, snAutorizado);  // 150 leaves it as it was
    EXPECT_EQ(nota.resDFe.vNF, Moeda::deCentavos(9990));

    TRetDistDFeInt vazio;
    // A reply without documents is still a valid reply and gives an empty list.
    vazio.Leitor.Arquivo = retDist(137, u("Nenhum documento localizado"));
    ASSERT_TRUE(vazio.LerXml());
    EXPECT_EQ(vazio.docZip.Count(), 0);
}

TEST(Distribuicao, NomeiaListaESalvaOsDocumentosNaOrdemDaResposta) {
    Ambiente a;
    const QString ch = chave(1), ch2 = chave(2, 10);
    // The fourth document has text in place of its access key that is no key. It must be skipped
    // with a log entry, while the fifth, coming after it, is still handled.
    a.servidor.responder(
        kAcaoDist,
        {teste::respostaSefaz(
            u("NFeDistribuicaoDFe"),
            retDist(138, u("Documento(s) localizado(s)"),
                    docZip(u("1"), u("resNFe_v1.01.xsd"), resNFe(ch)) +
                        docZip(u("2"), u("resEvento_v1.01.xsd"), resEvento(ch)) +
                        docZip(u("3"), u("procNFe_v4.00.xsd"), procNFe(ch2)) +
                        docZip(u("4"), u("resNFe_v1.01.xsd"), resNFe(u("../../../tmp/") + ch.left(30))) +
                        docZip(u("5"), u("procEventoNFe_v1.00.xsd"), procEvento(ch))))});

    // The CNPJ is passed with punctuation and must reach the request as bare digits, as the body
    // check below shows.
    ASSERT_TRUE(a.nfe.DistribuicaoDFePorUltNSU(35, u("11.222.333/0001-81"), u("0")));

    auto& d = a.nfe.WebServices().DistribuicaoDFe();
    // Event names are made of event type, key and a two-digit sequence number. Document 4 has no
    // name here, although it still counts among the five parsed documents.
    EXPECT_EQ(d.ListaArqs, (QStringList{ch + u("-resNFe.xml"), u("110111") + ch + u("01-resEventoNFe.xml"),
                                        ch2 + u("-nfe.xml"), u("110111") + ch + u("02-procEventoNFe.xml")}));
    EXPECT_EQ(d.retDistDFeInt().docZip.Count(), 5);
    EXPECT_TRUE(a.logs.join(u("|")).contains(u("NSU 4 ignorado")));
    // Events are not saved while event saving is off; the note issued in October goes to October's folder.
    EXPECT_EQ(arquivos(a.dir.filePath(u("down"))),
              (QStringList{u("202610/Down/") + ch2 + u("-nfe.xml"), u("202611/Down/") + ch + u("-resNFe.xml")}));
    QFile f(a.dir.filePath(u("down/202611/Down/") + ch + u("-resNFe.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(u("Distribuidora São João Ltda")));

    const auto req = a.servidor.requisicoes();
    ASSERT_EQ(req.size(), 1u);
    const QString env = a.corpo(0);
    // This service is called without a SOAP header, and the request sits directly inside the body
    // element.
    EXPECT_FALSE(env.contains(u("Header")));
    EXPECT_TRUE(env.contains(u("<soap12:Body><nfeDistDFeInteresse xmlns=\"") + kRaiz +
                             u("NFeDistribuicaoDFe\"><nfeDadosMsg><distDFeInt xmlns=\"http://www.portalfiscal.inf.br/"
                               "nfe\" versao=\"1.01\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CNPJ>11222333000181"
                               "</CNPJ><distNSU><ultNSU>000000000000000</ultNSU></distNSU></distDFeInt>")))
        << env.toStdString();
    // In SOAP 1.2 the action travels as a parameter of the content type, so it is looked for
    // there.
    EXPECT_TRUE(QString::fromUtf8(req[0].tipo).contains(kAcaoDist));
    EXPECT_EQ(a.nfe.Status(), stIdle);

    // With event saving on, the same reply now writes the event files too. The server was given
    // one reply, which also answers this second request.
    a.nfe.Configuracoes().Arquivos.SalvarEvento = true;
    ASSERT_TRUE(a.nfe.DistribuicaoDFePorNSU(35, u("11222333000181"), u("5")));
    const QStringList eventos = arquivos(a.dir.filePath(u("down"))).filter(u("110111") + ch + u("02-procEventoNFe.xml"));
    ASSERT_EQ(eventos.size(), 1);
    // Events go under the month and then an "Evento" folder. Just the start of the path is
    // compared, so deeper subfolders are left open.
    EXPECT_TRUE(eventos[0].startsWith(u("202611/Evento/"))) << eventos[0].toStdString();
}

TEST(Distribuicao, SoAsRespostas137E138SaoSucesso) {
    Ambiente a;
    // The replies are used in order: the first call gets 137 and the second 656.
    a.servidor.responder(kAcaoDist,
                         {teste::respostaSefaz(u("NFeDistribuicaoDFe"), retDist(137, u("Nenhum documento localizado"))),
                          teste::respostaSefaz(u("NFeDistribuicaoDFe"), retDist(656, u("Rejeição: Consumo Indevido")))});
    // Finding no document counts as success with an empty file list, so a caller should check the
    // list as well as the result.
    EXPECT_TRUE(a.nfe.DistribuicaoDFePorChaveNFe(35, u("11222333000181"), chave(3)));
    EXPECT_TRUE(a.nfe.WebServices().DistribuicaoDFe().ListaArqs.isEmpty());
    EXPECT_TRUE(a.corpo(0).contains(u("<consChNFe><chNFe>") + chave(3) + u("</chNFe></consChNFe>")));

    // Any other status becomes an exception carrying the reason sent by the server, and the
    // component must be idle again afterwards.
    EXPECT_EQ(erroDe([&] { a.nfe.DistribuicaoDFePorUltNSU(35, u("11222333000181"), u("9")); }),
              u("Rejeição: Consumo Indevido"));
    EXPECT_EQ(a.nfe.Status(), stIdle);
}

TEST(CscMensagens, PedidoEResposta) {
    struct Caso {
        TpcnIndOperacao op;
        QString raiz, codigo, esperado, alerta;
    };
    // The code is passed in the query and new-code cases too, but must be written just for a
    // revocation, where idCsc 1 becomes 000001. In the last two cases the faulty value is still
    // written to the XML and an alert is recorded.
    const Caso casos[] = {
        {ioConsultaCSC, u("11222333"), kCsc, u("<indOp>1</indOp><raizCNPJ>11222333</raizCNPJ></admCscNFCe>"), {}},
        {ioNovoCSC, u("11222333"), kCsc, u("<indOp>2</indOp><raizCNPJ>11222333</raizCNPJ></admCscNFCe>"), {}},
        {ioRevogaCSC, u("11222333"), kCsc,
         u("<indOp>3</indOp><raizCNPJ>11222333</raizCNPJ><dadosCsc><idCsc>000001</idCsc><codigoCsc>") + kCsc +
             u("</codigoCsc></dadosCsc>"),
         {}},
        {ioRevogaCSC, u("11222333"), {}, u("<codigoCsc/>"), u("Nenhum valor informado")},
        {ioConsultaCSC, u("11222333000181"), {}, u("<raizCNPJ>11222333000181</raizCNPJ>"),
         u("Tamanho maior que o máximo permitido")},
    };
    for (const Caso& c : casos) {
        TAdmCSCNFCe p;
        p.Versao = u("1.00");
        p.indOP = c.op;
        p.raizCNPJ = c.raiz;
        p.idCsc = 1;
        p.codigoCsc = c.codigo;
        // The result is false exactly in the cases that expect an alert.
        EXPECT_EQ(p.GerarXML(), c.alerta.isEmpty());
        const QString xml = p.Gerador.ArquivoFormatoXML;
        EXPECT_TRUE(xml.startsWith(u("<admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                                     "<tpAmb>2</tpAmb>")));
        EXPECT_TRUE(xml.contains(c.esperado)) << xml.toStdString();
        EXPECT_EQ(xml.contains(u("dadosCsc")), c.op == ioRevogaCSC);
        if (!c.alerta.isEmpty()) {
            EXPECT_TRUE(p.Gerador.ListaDeAlertas.join(u("|")).contains(c.alerta));
        }
    }

    TRetAdmCSCNFCe dois;
    dois.Leitor.Arquivo = u("<retAdmCscNFCe versao=\"1.00\"><tpAmb>2</tpAmb><indOp>1</indOp><cStat>150</cStat>"
                            "<xMotivo>Consulta realizada</xMotivo><dadosCsc><idCsc>000001</idCsc><codigoCsc>AAAA"
                            "</codigoCsc></dadosCsc><dadosCsc><idCsc>000002</idCsc><codigoCsc>BBBB</codigoCsc>"
                            "</dadosCsc></retAdmCscNFCe>");
    ASSERT_TRUE(dois.LerXml());
    ASSERT_EQ(dois.dadosCsc.Count(), 2);
    // The padded "000002" is read as the number 2.
    EXPECT_EQ(dois.dadosCsc.Items(1).idCsc, 2);
    EXPECT_EQ(dois.dadosCsc.Items(1).codigoCsc, u("BBBB"));

    TRetAdmCSCNFCe nenhum;
    // An unknown operation code falls back to ioConsultaCSC. A reply without dadosCsc still yields
    // one blank entry, so reading the first item works.
    nenhum.Leitor.Arquivo = u("<retAdmCscNFCe versao=\"1.00\"><indOp>9</indOp><cStat>152</cStat></retAdmCscNFCe>");
    ASSERT_TRUE(nenhum.LerXml());
    EXPECT_EQ(nenhum.indOP, ioConsultaCSC);
    ASSERT_EQ(nenhum.dadosCsc.Count(), 1);
    EXPECT_EQ(nenhum.dadosCsc.Items(0).idCsc, 0);
}

TEST(Csc, OCodigoNuncaVaiParaArquivosNemParaOLog) {
    Ambiente a;
    auto& c = a.nfe.Configuracoes();
    // The CSC address was written to the NFCe section of the services file, so the component has
    // to be set to that model.
    c.Geral.ModeloDF = moNFCe;
    // Both kinds of saving are switched on, so an empty folder at the end shows that the CSC
    // messages were held back and not that saving was off.
    c.Geral.Salvar = true;
    c.WebServices.Salvar = true;
    const QString resposta = u("<retAdmCscNFCe versao=\"1.00\"><tpAmb>2</tpAmb><indOp>3</indOp><cStat>%1</cStat>"
                               "<xMotivo>%2</xMotivo><dadosCsc><idCsc>000002</idCsc><codigoCsc>NOVOCODIGOSECRET1"
                               "</codigoCsc></dadosCsc></retAdmCscNFCe>");
    // The first reply is accepted and the second refused, which covers the log and file checks for
    // both outcomes. Each reply carries a code of its own, different from the one sent.
    a.servidor.responder(kAcaoCsc, {teste::respostaSefaz(u("CscNFCe"), resposta.arg(u("151"), u("Revogado"))),
                                    teste::respostaSefaz(u("CscNFCe"), resposta.arg(u("999"), u("Rejeição: CSC")))});

    EXPECT_TRUE(a.nfe.AdministrarCSC(u("11222333"), ioRevogaCSC, 1, kCsc));
    auto& s = a.nfe.WebServices().AdministrarCSCNFCe();
    // The new code must still reach the caller in memory, and the old one must reach the server;
    // the restriction concerns logs and files.
    EXPECT_EQ(s.retAdmCSCNFCe().dadosCsc.Items(0).codigoCsc, u("NOVOCODIGOSECRET1"));
    EXPECT_TRUE(a.corpo(0).contains(u("<codigoCsc>") + kCsc + u("</codigoCsc>")));
    EXPECT_EQ(erroDe([&] { a.nfe.AdministrarCSC(u("11222333"), ioConsultaCSC, 0, {}); }), u("Rejeição: CSC"));

    // Both directions are checked: the code that was sent and the one that came back.
    EXPECT_FALSE(a.logs.join(u("|")).contains(kCsc));
    EXPECT_FALSE(a.logs.join(u("|")).contains(u("NOVOCODIGOSECRET1")));
    EXPECT_TRUE(arquivos(a.dir.path()).filter(u("salvar/")).isEmpty()) << arquivos(a.dir.path()).join(u(" ")).toStdString();
}

TEST(EnvioWebService, MandaOPedidoComoEstaEDevolveOCorpo) {
    Ambiente a;
    // Set to 3.10 on purpose, to differ from the 4.00 in the request. The version expected below
    // is the one in the XML, so it must be read from there and not from the configuration.
    a.nfe.Configuracoes().Geral.VersaoDF = ve310;
    const QString acao = kRaiz + u("NFeStatusServico4/nfeStatusServicoNF");
    a.servidor.responder(acao, {teste::respostaStatusSefaz(107, u("Servico em Operacao"))});
    auto& g = a.nfe.WebServices().EnvioWebService();
    g.XMLEnvio = u("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                   "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
    g.URLEnvio = a.servidor.url(u("/ws/status"));
    g.SoapActionEnvio = acao;
    ASSERT_TRUE(g.Executar());
    EXPECT_EQ(g.Versao, u("4.00"));
    const QString env = a.corpo(0);
    // The header repeats the state code and the version found in the request.
    EXPECT_TRUE(env.contains(u("<cUF>35</cUF><versaoDados>4.00</versaoDados></nfeCabecMsg>"))) << env.toStdString();
    EXPECT_TRUE(env.contains(g.XMLEnvio));
    // The caller gets the content of the SOAP body, starting at nfeResultMsg, with the envelope
    // already removed.
    EXPECT_TRUE(g.RetWS.startsWith(u("<nfeResultMsg"))) << g.RetWS.toStdString();
    EXPECT_TRUE(g.RetWS.contains(u("<cStat>107</cStat>")));

    // The address and the request are still set from the call above, so the missing action alone
    // causes the error, whose text names the service class.
    g.SoapActionEnvio.clear();
    EXPECT_EQ(erroDe([&] { g.Executar(); }), u("Servico não definido para: TNFeEnvioWebService"));
}
