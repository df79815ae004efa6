/*
 * Drives the disabling of invoice number ranges and the taxpayer registry query at two levels. The
 * message tests work without a network: they fill a request and compare the XML it writes, or hand
 * XML to a reader and compare the fields it gets. The service tests build an Ambiente, whose ini
 * file sends the component's service addresses to a local test server. They queue answers there
 * before making the call, then look at the service's fields, the requests the server received and
 * the files left on disk.
 */
#include "nfe_servicos/componente.h"
#include "nfe_servicos/mensagens_cadastro.h"
#include "nfe_servicos/mensagens_inutilizacao.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_inutilizacao.h"
#include "nfe/certificado.h"
#include "nfe/configuracoes.h"
#include "support/servidor_sefaz.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Decodes as UTF-8 explicitly, because the expected messages hold accented letters and are
// compared character by character with the component's text.
QString u(const char* s) { return QString::fromUtf8(s); }

const QString kCnpj = teste::kCnpjCertificadoSefaz;  // 12345678000195
// At 37 characters this clears the 15-character minimum for a reason, so a case that uses it and
// fails does so for its own defect.
const QString kJust = u("Numeracao pulada por falha no sistema");
// Answers are queued on the test server under these SOAP actions, not under a URL path. That is
// why the single kAcaoCad serves both /ws/cad and /ws/cadmt.
const QString kAcaoInut = u("http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4/nfeInutilizacaoNF");
const QString kAcaoCad = u("http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4/consultaCadastro");

// Built on first use and then shared by the tests in this process. The server, the client's PFX
// and the CA file given to the component must come from this same set, or the two ends would not
// accept each other's certificates.
const teste::CertificadosSefaz& certificados() {
    static teste::CertificadosSefaz c;
    return c;
}

// A file that cannot be opened gives a marker text with its path instead of an empty string, so a
// failed comparison shows which file was missing.
QString ler(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return u("(ausente) ") + arquivo;
    return QString::fromUtf8(f.readAll());
}

// Turns success and failure into one comparable string: the message of an Erro, or "(nenhum erro)"
// when nothing was thrown. Other exception types pass through and fail the test in the usual way.
QString erroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return u("(nenhum erro)");
}

// The year, series and range in this answer are fixed at 26, 1 and 10 to 20, whatever the request
// asked. Tests that send another range still get these values back.
QString retInut(int cStat, const QString& xMotivo, const QString& nProt = u("135260000000001")) {
    // The code is filled in first and the two texts together in a single arg() call, so a percent
    // sign inside the reason could not be taken for the marker of the protocol number.
    return teste::respostaSefaz(
        u("NFeInutilizacao4"),
        u("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut Id=\"ID135260000000001\">"
          "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
          "<ano>26</ano><CNPJ>12345678000195</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10</nNFIni>"
          "<nNFFin>20</nNFFin><dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto><nProt>%3</nProt></infInut>"
          "</retInutNFe>")
            .arg(cStat)
            .arg(xMotivo, nProt));
}

// A component as the system configures it, pointed at the test authority.
struct Ambiente {
    // Declared first so that it is destroyed last: the folder is removed after the server and the
    // component that use it are gone.
    QTemporaryDir dir;
    teste::ServidorSefaz servidor;
    TDUVoNFe nfe;
    // Takes the address of nfe, so it must stay declared after it. Members are built in
    // declaration order and destroyed in reverse, which keeps nfe alive for as long as ws exists.
    TWebServices ws{&nfe};

    // The server has to exist before the body runs, because the ini file is written from the
    // addresses it reports.
    Ambiente() : servidor(certificados()) {
        QFile t(dir.filePath(u("servicos.ini")));
        t.open(QIODevice::WriteOnly);
        // SP gets both services, while MT gets just the registry query, which is the one service a
        // test moves to that state. A test that uses another state or service needs its address
        // added here.
        t.write((u("[NFe_SP_H]\r\nNfeInutilizacao_4.00=") + servidor.url(u("/ws/inut")) +
                 u("\r\nNfeConsultaCadastro_4.00=") + servidor.url(u("/ws/cad")) +
                 u("\r\n[NFe_MT_H]\r\nNfeConsultaCadastro_4.00=") + servidor.url(u("/ws/cadmt")) + u("\r\n"))
                    .toUtf8());
        // Closing flushes the text to disk before the component is told where the file is.
        t.close();
        auto& c = nfe.Configuracoes();
        c.Arquivos.IniServicos = t.fileName();
        // The schemas come from the source tree named by this environment variable. When it is
        // unset the path becomes relative to the working directory, and requests can be validated
        // only if the schemas happen to be there.
        c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
        c.Arquivos.PathSalvarConfig = dir.filePath(u("salvar"));
        c.Arquivos.PathInu = dir.filePath(u("nfe"));
        // These two settings shape the folder that pastaInu() rebuilds: splitting by month adds
        // the yyyyMM level and the literal adds "Inu". Change them together with that method.
        c.Arquivos.AdicionarLiteral = true;
        c.Arquivos.setSepararPorMes(true);
        c.WebServices.setUF(u("SP"));
        c.WebServices.Ambiente = taHomologacao;
        c.WebServices.setTimeOut(30000);  // only a hung test waits this long
        // Off by default, and the tests rely on two files being written even so: the processed
        // document and the kept copy of a request whose answer was lost.
        c.Geral.Salvar = false;
        c.Certificados.setArquivoPFX(certificados().pfxCliente());
        c.Certificados.setSenha(teste::kSenhaPfxSefaz);
        nfe.SSL.ArquivoCAs = certificados().caPem();
    }
    // Gives, for example, nfe/202612/Inu under the temporary folder. The month is that of the day
    // the test runs, not the December 2026 date in the canned answers.
    QString pastaInu() const {
        return dir.filePath(u("nfe/") + QDate::currentDate().toString(u("yyyyMM")) + u("/Inu"));
    }
    // Year 2026 and series 1 are fixed, and the default range 10 to 20 matches what retInut()
    // answers. Tests that need another series call ws.Inutiliza directly.
    QString inutiliza(const QString& cnpj, const QString& just, int modelo = 55, int ini = 10, int fim = 20) {
        return erroDe([&] { ws.Inutiliza(cnpj, just, 2026, modelo, 1, ini, fim); });
    }
};

// xmlsec1 checks the signature apart from our own code.
void verificarComXmlsec1(const QString& assinado) {
    QTemporaryDir dir;
    QFile f(dir.filePath(u("inut.xml")));
    // A failed ASSERT leaves this helper but not the test that called it, and it compiles here
    // because the function returns void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(assinado.toUtf8());
    // The other process reads this file, so its contents must be on disk before xmlsec1 starts.
    f.close();
    QProcess xmlsec;
    // The signature points at infInut through its Id attribute. With no DTD, xmlsec1 does not know
    // that this attribute is an identifier, so it has to be told the attribute and the namespaced
    // element or the reference would not resolve.
    xmlsec.start(u("xmlsec1"), {u("--verify"), u("--trusted-pem"), certificados().caPem(), u("--id-attr:Id"),
                                u("http://www.portalfiscal.inf.br/nfe:infInut"), f.fileName()});
    // Also false when xmlsec1 is not installed or cannot start, so this check needs the tool on
    // the machine's path.
    ASSERT_TRUE(xmlsec.waitForFinished(20000));
    EXPECT_EQ(xmlsec.exitCode(), 0) << xmlsec.readAllStandardError().toStdString();
}

// The default year is 2019 while retInut() answers with 26, which lets a reading test tell the
// request's year from the answer's.
TinutNFe pedido(const QString& cnpj, int ano = 2019, int ini = 10, int fim = 20, const QString& just = kJust) {
    TinutNFe p;
    p.tpAmb = taHomologacao;
    p.cUF = 35;
    p.ano = ano;
    p.CNPJ = cnpj;
    p.modelo = 55;
    p.serie = 1;
    p.nNFIni = ini;
    p.nNFFin = fim;
    p.xJust = just;
    p.Versao = u("4.00");
    return p;
}

// ---- messages

TEST(MensagensInutilizacao, IdAnoEAlertasDoPedido) {
    // Two characters of "ID" and 41 digits: state 35, year 19, the 14-digit CNPJ, model 55, series
    // 001, then first and last number with nine digits each (000000010 and 000000020). That makes
    // the 43 in the name.
    const QString id43 = u("ID3519123456780001955500100000001000000002" "0");
    // An 11-digit CPF in the CNPJ's place leaves the Id three digits short, 40 characters instead
    // of 43. That case therefore expects an alert for the Id as well as those for the document
    // number.
    struct Caso {
        const char* nome;
        QString cnpj;
        int ano, ini, fim;
        QString just;
        QString id;
        QStringList alertas;  // parts of the alert list, in order
    } casos[] = {
        {"ano com quatro digitos e CNPJ pontuado", u("12.345.678/0001-95"), 2019, 10, 20, kJust, id43, {}},
        {"ano com dois digitos", kCnpj, 19, 10, 20, kJust, id43, {}},
        {"CPF no CNPJ", u("111.444.777-35"), 2019, 10, 20, kJust, u("ID351911144477735550010000000100000000" "20"),
         {u("DP04"), u("ID de inutilização inválido"), u("DP09"), u("DP09")}},
        {"faixa invertida", kCnpj, 2019, 20, 10, kJust, u("ID35191234567800019555001000000020000000010"),
         {u("DP13"), u("O numero final não pode ser menor que o inicial")}},
        {"justificativa de 14", kCnpj, 2019, 10, 20, u("Abcdefghijklmn"), id43,
         {u("CP14"), u("Tamanho menor que o mínimo permitido")}},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TinutNFe p = pedido(c.cnpj, c.ano, c.ini, c.fim, c.just);
        // True exactly when the case expects no alerts. The checks below run in both situations,
        // since a request with alerts still gets its Id and its full XML.
        EXPECT_EQ(p.GerarXML(), c.alertas.isEmpty());
        EXPECT_EQ(p.ID, c.id);
        // GerarXML writes the shortened year back into the object: 2019 becomes 19, and a year
        // given as 19 stays as it is.
        EXPECT_EQ(p.ano, 19);
        const QString xml = p.Gerador.ArquivoFormatoXML;
        EXPECT_TRUE(xml.contains(u("<ano>19</ano>"))) << xml.toStdString();
        EXPECT_TRUE(xml.contains(u("<nNFIni>") + QString::number(c.ini) + u("</nNFIni>")));
        const QString alertas = p.Gerador.ListaDeAlertas.join(u("\n"));
        // The search for a part starts where the previous one was found, which is how the order of
        // the alerts is checked and not just their presence.
        qsizetype pos = 0;
        for (const QString& a : c.alertas) {
            pos = alertas.indexOf(a, pos);
            EXPECT_GE(pos, 0) << a.toStdString() << " em " << alertas.toStdString();
        }
        // The file name is the Id without its two letters, so 35191234... followed by
        // -ped-inu.xml.
        EXPECT_EQ(p.ObterNomeArquivo(), c.id.mid(2) + u("-ped-inu.xml"));
    }
}

TEST(MensagensInutilizacao, TextoDoPedidoEscapadoUmaVezECnpjComLetrasInteiro) {
    TinutNFe p = pedido(kCnpj, 2019, 10, 20, u("Falha A & B no sistema"));
    // Must run before the comparison below, because generating the XML is what fills p.ID, and the
    // expected text is built from it.
    ASSERT_TRUE(p.GerarXML());
    // Compares the whole document, so the order of the elements counts too. A second escaping
    // would show up as &amp;amp; in the reason.
    EXPECT_EQ(p.Gerador.ArquivoFormatoXML,
              u("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut Id=\"") + p.ID +
                  u("\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>19</ano>"
                    "<CNPJ>12345678000195</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>20</nNFFin>"
                    "<xJust>Falha A &amp; B no sistema</xJust></infInut></inutNFe>"));

    // An alphanumeric CNPJ (valid check digits) is kept whole and alerted: the layout's field is numeric.
    TinutNFe a = pedido(u("12.ABC.345/01DE-35"));
    EXPECT_FALSE(a.GerarXML());
    EXPECT_TRUE(a.Gerador.ArquivoFormatoXML.contains(u("<CNPJ>12ABC34501DE35</CNPJ>")));
    EXPECT_TRUE(a.Gerador.ListaDeAlertas.join(u("\n")).contains(u("DP09")));
}

TEST(MensagensInutilizacao, LeituraDoArquivoProcessado) {
    TinutNFe p = pedido(kCnpj);
    p.GerarXML();
    QString resposta = retInut(102, u("Inutilização de número homologado"));
    // These two cuts strip the SOAP envelope and keep what lies from the opening retInutNFe tag up
    // to the end of the result element, the form in which the answer sits in a processed file.
    resposta = resposta.mid(resposta.indexOf(u("<retInutNFe")));
    resposta = resposta.left(resposta.indexOf(u("</nfeResultMsg>")));
    // Plants a different reason inside the answer, so the last check on xJust can tell which of
    // the two the reader took.
    resposta.replace(u("<cStat>"), u("<xJust>outra</xJust><cStat>"));
    const QString proc = u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"4.00\" "
                           "xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
                         p.Gerador.ArquivoFormatoXML + resposta + u("</ProcInutNFe>");
    TinutNFe l;
    // One call fills both the request's fields and the nested RetInutNFe from the same text.
    ASSERT_TRUE(l.LerXMLFromString(proc));
    EXPECT_EQ(l.ID, p.ID);
    EXPECT_EQ(l.Versao, u("4.00"));
    EXPECT_EQ(l.CNPJ, kCnpj);
    EXPECT_EQ(l.nNFFin, 20);
    EXPECT_EQ(l.xJust, kJust);
    // Id and reason are the request's, although the answer carries its own Id and the planted
    // "outra". The year further down is the answer's: 26, against 19 in the request.
    EXPECT_EQ(l.RetInutNFe.Id, p.ID);
    EXPECT_EQ(l.RetInutNFe.cStat, 102);
    EXPECT_EQ(l.RetInutNFe.nProt, u("135260000000001"));
    EXPECT_EQ(l.RetInutNFe.ano, 26);
    EXPECT_EQ(l.RetInutNFe.dhRecbto, DataHora(2026, 12, 16, 10, 0, 0));
    EXPECT_EQ(l.RetInutNFe.xJust, kJust);

    TRetInutNFe vazio;
    vazio.Leitor.Arquivo = u("<outro/>");
    // Text without a retInutNFe element is reported by the return value, not by an exception.
    EXPECT_FALSE(vazio.LerXml());
}

// A disablement by CPF as another program wrote it: the CPF is kept by the request's and the answer's readers.
TEST(MensagensInutilizacao, InutilizacaoPorCpfLida) {
    // The same identification goes into the request and the answer, so both readers meet a CPF
    // element where a CNPJ would normally stand.
    const QString dados = u("<cUF>35</cUF><ano>26</ano><CPF>12345678909</CPF><mod>55</mod><serie>1</serie>"
                            "<nNFIni>10</nNFIni><nNFFin>20</nNFFin>");
    const QString proc =
        u("<ProcInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><inutNFe versao=\"4.00\">"
          "<infInut Id=\"ID352600012345678909550010000000100000000020\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ>") +
        dados +
        u("<xJust>Numeracao pulada pelo sistema</xJust></infInut></inutNFe><retInutNFe versao=\"4.00\"><infInut>"
          "<tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><cStat>102</cStat>"
          "<xMotivo>Inutilizacao de numero homologado</xMotivo>") +
        dados + u("<dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto><nProt>135260000000001</nProt></infInut>"
                  "</retInutNFe></ProcInutNFe>");
    TinutNFe l;
    ASSERT_TRUE(l.LerXMLFromString(proc));
    // The 11 digits arrive in the field named CNPJ on both sides. Code that uses the field after
    // reading must accept a CPF there.
    EXPECT_EQ(l.CNPJ, u("12345678909"));
    EXPECT_EQ(l.RetInutNFe.CNPJ, u("12345678909"));
    EXPECT_EQ(l.RetInutNFe.cStat, 102);
}

// Pins the precedence and the padding of the identification. With both an IE and a CNPJ just the
// IE is written, and a CNPJ of 13 digits gains a leading zero: 1234567000195 becomes
// 01234567000195.
TEST(MensagensCadastro, IdentificacaoEscrita) {
    struct Caso {
        const char* nome;
        QString ie, cnpj, cpf;
        QString ident;
    } casos[] = {
        {"IE e CNPJ", u("110042490114"), kCnpj, {}, u("<IE>110042490114</IE>")},
        {"CNPJ", {}, kCnpj, {}, u("<CNPJ>12345678000195</CNPJ>")},
        {"CNPJ de 13 digitos", {}, u("1234567000195"), {}, u("<CNPJ>01234567000195</CNPJ>")},
        {"CPF", {}, {}, u("11144477735"), u("<CPF>11144477735</CPF>")},
        {"nada", {}, {}, {}, {}},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TConsCad p;
        p.UF = u("SP");
        p.IE = c.ie;
        p.CNPJ = c.cnpj;
        p.CPF = c.cpf;
        p.Versao = u("2.00");
        // Holds for the empty case too: a query with no identification is written without that
        // element and raises no failure here. The message object does not demand one from its
        // caller.
        EXPECT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(u("\n")).toStdString();
        EXPECT_EQ(p.Gerador.ArquivoFormatoXML,
                  u("<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons>"
                    "<xServ>CONS-CAD</xServ><UF>SP</UF>") +
                      c.ident + u("</infCons></ConsCad>"));
    }
}

TEST(MensagensCadastro, RespostaComEntradasOuSemNenhuma) {
    TRetConsCad duas;
    // The entries differ on purpose. The first has a 13-digit CNPJ, an empty CPF and an escaped
    // name, while the second leaves out most elements and must still be read.
    duas.Leitor.Arquivo = u(
        "<retConsCad versao=\"2.00\"><infCons><verAplic>SP</verAplic><cStat>111</cStat><xMotivo>Consulta "
        "cadastro com uma ocorrência</xMotivo><UF>SP</UF><IE>110042490114</IE><dhCons>2026-12-16T10:00:00-03:00"
        "</dhCons><cUF>35</cUF><infCad><IE>110042490114</IE><CNPJ>1234567000106</CNPJ><CPF></CPF><UF>SP</UF>"
        "<cSit>1</cSit><indCredNFe>1</indCredNFe><xNome>Loja A &amp; B</xNome><CNAE>4711302</CNAE>"
        "<dIniAtiv>2001-05-10</dIniAtiv><ender><xLgr>Rua Um</xLgr><nro>10</nro><cMun>3550308</cMun>"
        "<xMun>SAO PAULO</xMun><CEP>1001000</CEP></ender></infCad><infCad><IE>110042490115</IE>"
        "<CNPJ>12345678000195</CNPJ><UF>SP</UF><cSit>0</cSit></infCad></infCons></retConsCad>");
    ASSERT_TRUE(duas.LerXML());
    EXPECT_EQ(duas.versao, u("2.00"));
    EXPECT_EQ(duas.cStat, 111);
    EXPECT_EQ(duas.cUF, 35);
    // infCons itself names no CNPJ: the entries' are not taken for it.
    EXPECT_EQ(duas.CNPJ, QString());
    EXPECT_EQ(duas.IE, u("110042490114"));
    ASSERT_EQ(duas.InfCad.Count(), 2);
    const auto& a = duas.InfCad.Items(0);
    // The missing zero is restored on reading as well, yet the empty CPF checked next stays empty
    // instead of turning into a row of zeros.
    EXPECT_EQ(a.CNPJ, u("01234567000106"));
    EXPECT_EQ(a.CPF, QString());
    EXPECT_EQ(a.xNome, u("Loja A & B"));
    EXPECT_EQ(a.CNAE, 4711302);
    EXPECT_EQ(a.dIniAtiv, DataHora(2001, 5, 10));
    EXPECT_EQ(a.cMun, 3550308);
    EXPECT_EQ(a.CEP, 1001000);
    EXPECT_EQ(duas.InfCad.Items(1).IE, u("110042490115"));
    EXPECT_EQ(duas.InfCad.Items(1).cSit, 0);

    TRetConsCad nenhuma;
    nenhuma.Leitor.Arquivo = u("<retConsCad versao=\"2.00\"><infCons><cStat>259</cStat><xMotivo>Rejeição: CNPJ da "
                               "consulta não cadastrado como contribuinte na UF</xMotivo><UF>SP</UF>"
                               "<CNPJ>1234567000106</CNPJ></infCons></retConsCad>");
    ASSERT_TRUE(nenhuma.LerXML());
    EXPECT_EQ(nenhuma.CNPJ, u("01234567000106"));
    // With no infCad in the answer the list still holds one blank entry. A count of 1 therefore
    // does not prove that a taxpayer was found; look at cStat or at the entry's fields.
    ASSERT_EQ(nenhuma.InfCad.Count(), 1);
    EXPECT_EQ(nenhuma.InfCad.Items(0).IE, QString());

    TRetConsCad sem;
    // A root element with nothing inside does not count as an answer.
    sem.Leitor.Arquivo = u("<retConsCad/>");
    EXPECT_FALSE(sem.LerXML());
}

// ---- services

TEST(Inutilizacao, PedidoAssinadoValidadoEArquivoProcessado) {
    Ambiente a;
    // Turned on here so that the separate copies of request and answer are written and can be
    // compared below.
    a.nfe.Configuracoes().Geral.Salvar = true;
    a.servidor.responder(kAcaoInut, {retInut(102, u("Inutilização de número homologado"))});
    // The punctuated CNPJ and the padded reason must reach the service's fields cleaned: digits
    // alone, and no spaces at either end.
    ASSERT_EQ(a.inutiliza(u("12.345.678/0001-95"), u("  ") + kJust + u("  ")), u("(nenhum erro)"));
    auto& I = a.ws.Inutilizacao();
    const QString id = u("ID35261234567800019555001000000010000000020");
    EXPECT_EQ(I.ID, id);
    EXPECT_EQ(I.CNPJ, kCnpj);
    EXPECT_EQ(I.Justificativa(), kJust);
    EXPECT_EQ(I.cStat, 102);
    EXPECT_EQ(I.Protocolo, u("135260000000001"));
    EXPECT_EQ(I.xMotivo, u("Inutilização de número homologado"));
    EXPECT_EQ(I.dhRecbto, DataHora(2026, 12, 16, 10, 0, 0));

    const auto reqs = a.servidor.requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    // Shows that the address came from the NFe_SP_H section of the ini file.
    EXPECT_EQ(reqs[0].caminho, "/ws/inut");
    const QString corpo = QString::fromUtf8(reqs[0].corpo);
    EXPECT_TRUE(corpo.contains(u("<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                 "NFeInutilizacao4\"><inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                 "versao=\"4.00\"><infInut Id=\"") + id + u("\">")))
        << corpo.toStdString();
    // Checks the very text that goes into the processed file, taken out of the SOAP envelope, so
    // the signature has to hold on its own.
    verificarComXmlsec1(I.DadosMsg);

    const QString digitos = id.mid(2);
    // The processed document is the declaration, the wrapper, the signed request and the answer
    // joined as text. Writing the request anew could change bytes the signature covers.
    const QString esperado = u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"4.00\" "
                               "xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
                             I.DadosMsg + I.RetWS + u("</ProcInutNFe>");
    // retInut() puts an xmlns on this tag, but in RetWS it is gone. Inside the processed file the
    // namespace comes from ProcInutNFe.
    EXPECT_TRUE(I.RetWS.startsWith(u("<retInutNFe versao=\"4.00\">"))) << I.RetWS.toStdString();
    EXPECT_EQ(I.XML_ProcInutNFe, esperado);
    EXPECT_EQ(I.NomeArquivo, a.pastaInu() + u("/") + digitos + u("-procInutNFe.xml"));
    EXPECT_EQ(ler(I.NomeArquivo), esperado);
    // The request twice (the save folder and the disablement folder), and the answer likewise.
    const QString salvar = a.nfe.Configuracoes().Arquivos.PathSalvar();
    // The name is added straight to PathSalvar(), which therefore has to end in a separator
    // although the folder was configured without one.
    EXPECT_EQ(ler(salvar + digitos + u("-ped-inu.xml")), I.DadosMsg);
    EXPECT_EQ(ler(a.pastaInu() + u("/") + digitos + u("-ped-inu.xml")), I.DadosMsg);
    EXPECT_EQ(ler(a.pastaInu() + u("/") + digitos + u("-inu.xml")), I.RetWS);

    // Read back from the saved file.
    TinutNFe l;
    // Takes a file path, unlike LerXMLFromString used above, and must recover the signature as
    // well as the data.
    ASSERT_TRUE(l.LerXML(I.NomeArquivo));
    EXPECT_EQ(l.ID, id);
    EXPECT_EQ(l.RetInutNFe.nProt, u("135260000000001"));
    EXPECT_FALSE(l.signature.SignatureValue.isEmpty());
}

TEST(Inutilizacao, Resposta563GravaOArquivoELevantaOMotivoEFalhaPosteriorMantemIdENome) {
    Ambiente a;
    a.servidor.responder(kAcaoInut, {retInut(563, u("Rejeição: Já existe pedido de Inutilização com a mesma faixa"))});
    // A 563 is raised as an error, yet the processed file has already been written by then. The
    // caller finds it through NomeArquivo even though the call threw.
    EXPECT_EQ(a.inutiliza(kCnpj, kJust), u("Rejeição: Já existe pedido de Inutilização com a mesma faixa"));
    auto& I = a.ws.Inutilizacao();
    EXPECT_EQ(I.cStat, 563);
    const QString nome = I.NomeArquivo, id = I.ID;
    ASSERT_FALSE(nome.isEmpty());
    EXPECT_EQ(ler(nome), I.XML_ProcInutNFe);

    // The model is refused before the service's state is touched, so Id and file name still belong
    // to the previous call.
    EXPECT_EQ(a.inutiliza(kCnpj, kJust, 59), u("Modelo Inválido: 59"));
    EXPECT_EQ(I.ID, id);
    EXPECT_EQ(I.NomeArquivo, nome);
    a.servidor.responder(kAcaoInut, {retInut(241, u("Rejeição: Um número da faixa já foi utilizado"))});
    EXPECT_EQ(a.inutiliza(kCnpj, kJust, 55, 30, 40), u("Rejeição: Um número da faixa já foi utilizado"));
    // This request was built and sent, so the Id moves on to the range 30 to 40. A 241 produces no
    // processed file, and NomeArquivo keeps pointing at the one from the 563.
    EXPECT_EQ(I.ID, u("ID35261234567800019555001000000030000000040"));
    EXPECT_EQ(I.NomeArquivo, nome);
    // The 563 and the 241 calls were sent; the one with model 59 was not.
    EXPECT_EQ(a.servidor.requisicoes().size(), 2u);
    EXPECT_EQ(a.nfe.Status(), stIdle);
}

// A disablement whose answer was lost ends with its proof: the kept request, byte for byte, is what the authority
// registered; sent again it is answered 563 with the registration, whatever reason the new try was typed with.
TEST(Inutilizacao, RespostaPerdidaTerminaComOArquivoProcessado) {
    const QString outraJust = u("Numeracao pulada: retomada depois da queda");
    const QString ja = u("Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização");
    const QString inutilizada = u("Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ");
    struct Caso {
        const char* nome;
        bool perdida;  // the first try's answer is lost
        QString justificativa;
        QStringList respostas;
        QString erro;  // empty: done
        // Counts the first try as well. With another reason typed, 3 stands for the lost request,
        // the new try refused with 256 or 206, and one more sending.
        int pedidos;
        bool semComprovante = false;  // an authority that answers "already disabled" rather than 563
    } casos[] = {
        {"mesmo pedido de novo", true, kJust, {retInut(563, ja)}, {}, 2},
        {"outra justificativa", true, outraJust, {retInut(256, inutilizada), retInut(563, ja)}, {}, 3},
        {"faixa ja inutilizada com resposta lida", false, outraJust, {retInut(256, inutilizada)}, inutilizada, 2},
        {"mesmo pedido, ja inutilizada", true, kJust, {retInut(256, inutilizada)}, {}, 2, true},
        {"outra justificativa, ja inutilizada duas vezes", true, outraJust,
         {retInut(256, inutilizada), retInut(206, u("Rejeição: NF-e já está inutilizada na Base de dados da SEFAZ"))},
         {}, 3, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new environment for each case, so that a request kept on disk by one case cannot be
        // picked up by the next.
        Ambiente a;
        auto& I = a.ws.Inutilizacao();
        if (c.perdida) {
            // The server does record the request, as primeiro below shows, but the caller gets an
            // error. From the client's side it is unknown whether the range was disabled.
            a.servidor.responder(kAcaoInut, {teste::kRespostaPerdida});
            EXPECT_NE(a.inutiliza(kCnpj, kJust), u("(nenhum erro)"));
        } else {
            // Disabled with its answer read: nothing of it stays kept to be sent again.
            a.servidor.responder(kAcaoInut, {retInut(102, u("Inutilização de número homologado"))});
            EXPECT_EQ(a.inutiliza(kCnpj, kJust), u("(nenhum erro)"));
        }
        // Copied before the second try, as the reference for what the authority has registered.
        const QString primeiro = QString::fromUtf8(a.servidor.requisicoes().at(0).corpo);
        a.servidor.responder(kAcaoInut, c.respostas);
        EXPECT_EQ(a.inutiliza(kCnpj, c.justificativa), c.erro.isEmpty() ? u("(nenhum erro)") : c.erro);
        const auto reqs = a.servidor.requisicoes();
        EXPECT_EQ(static_cast<int>(reqs.size()), c.pedidos);
        // The Id is built without the reason, so both tries share it and the path leads to the
        // first request even when the second was typed differently.
        const QString pendente = a.nfe.Configuracoes().Arquivos.PathSalvar() + u("Pendentes/") + I.ID.mid(2) +
                                 u("-ped-inu.xml");
        // The remaining checks describe a finished disablement. In the refused case the first
        // answer had been read, so no kept request exists to send again and the 256 reaches the
        // caller as an error.
        if (!c.erro.isEmpty())
            continue;
        EXPECT_EQ(I.InutilizadaSemComprovante, c.semComprovante);
        if (c.semComprovante) {
            // disabled there, said so, never a plain refusal; the request stays for a later query
            EXPECT_TRUE(I.Msg.startsWith(u("Faixa inutilizada na SEFAZ (%1 - ").arg(I.cStat))) << I.Msg.toStdString();
            EXPECT_TRUE(I.Msg.contains(u("o comprovante não foi recebido")));
            EXPECT_TRUE(QFile::exists(pendente));
            // The kept file still has the first reason, not the one typed on the second try,
            // because the first is what was sent when the answer was lost.
            EXPECT_TRUE(ler(pendente).contains(u("<xJust>") + kJust + u("</xJust>")));
            continue;
        }
        // The proof holds the request the authority registered, the first one.
        EXPECT_TRUE(primeiro.contains(I.DadosMsg));
        // Compares the whole body, envelope included: the last thing sent is the first request
        // again, not a newly signed one.
        EXPECT_EQ(QString::fromUtf8(reqs.back().corpo), primeiro);
        EXPECT_TRUE(I.DadosMsg.contains(u("<xJust>") + kJust + u("</xJust>")));
        EXPECT_EQ(ler(I.NomeArquivo), I.XML_ProcInutNFe);
        EXPECT_TRUE(I.XML_ProcInutNFe.contains(I.DadosMsg + u("<retInutNFe")));
        verificarComXmlsec1(I.DadosMsg);
        // Once the proof is saved the kept request must go, and the flag checked next must be
        // down, or a later call could send the old request again.
        EXPECT_FALSE(QFile::exists(pendente));
        EXPECT_FALSE(I.ReenviarPedidoPendente);
    }
}

TEST(Inutilizacao, EntradasRecusadasNadaEnviado) {
    // Fourteen characters once trimmed but 17 as typed, so the case is refused only if the spaces
    // are removed before counting.
    const QString catorze = u("  Abcdefghijklmn ");
    struct Caso {
        const char* nome;
        QString cnpj, just;
        int modelo, serie;
        QString erro;  // start of the message
    } casos[] = {
        {"CNPJ com digito errado", u("12.345.678/0001-96"), kJust, 55, 1, u("CNPJ: 12345678000196, inválido.")},
        {"CPF invalido", u("111.444.777-36"), kJust, 55, 1, u("CNPJ: 11144477736, inválido.")},
        {"CNPJ com letras", u("12.ABC.345/01DE-35"), kJust, 55, 1, u("CNPJ: 12ABC34501DE35, inválido")},
        {"sem justificativa", kCnpj, u("   "), 55, 1,
         u("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica")},
        {"justificativa de 14", kCnpj, catorze, 55, 1,
         u("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 "
           "caracteres")},
        {"modelo 59", kCnpj, kJust, 59, 1, u("Modelo Inválido: 59")},
        {"serie fora do schema", kCnpj, kJust, 55, 1000,
         u("Falha na validação dos dados da inutilização:\r\nLinha 1: Elemento ")},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        // A success is queued although nothing should be sent. A request that slipped through
        // would then be accepted, and the missing error would give it away.
        a.servidor.responder(kAcaoInut, {retInut(102, u("Inutilização de número homologado"))});
        const QString erro = erroDe([&] { a.ws.Inutiliza(c.cnpj, c.just, 2026, c.modelo, c.serie, 10, 20); });
        EXPECT_TRUE(erro.startsWith(c.erro)) << erro.toStdString();
        EXPECT_TRUE(a.servidor.requisicoes().empty());
        // Series 1000 gets past the service's own checks and is stopped by the schema validation,
        // whose message adds a readable name for the field.
        if (c.serie == 1000) {
            EXPECT_TRUE(erro.contains(u("(Série do Documento Fiscal)"))) << erro.toStdString();
        }
    }

    // Fifteen characters after trimming are enough.
    Ambiente a;
    a.servidor.responder(kAcaoInut, {retInut(102, u("Inutilização de número homologado"))});
    EXPECT_EQ(a.inutiliza(kCnpj, u(" Abcdefghijklmno ")), u("(nenhum erro)"));
    EXPECT_EQ(a.ws.Inutilizacao().Justificativa(), u("Abcdefghijklmno"));
}

TEST(Inutilizacao, FalhaAoAssinarNadaEnviado) {
    Ambiente a;
    // Replaces the working certificate set by Ambiente with a path that does not exist, so the
    // failure comes at signing, after the input checks.
    a.nfe.Configuracoes().Certificados.setArquivoPFX(a.dir.filePath(u("nao-existe.pfx")));
    a.servidor.responder(kAcaoInut, {retInut(102, u("Inutilização de número homologado"))});
    const QString erro = a.inutiliza(kCnpj, kJust);
    EXPECT_TRUE(erro.startsWith(u("Falha ao assinar Inutilização Nota Fiscal Eletrônica \r\n"))) << erro.toStdString();
    // The fixed opening is 55 characters long, line break included, so this asks for a cause after
    // it and not just the heading.
    EXPECT_GT(erro.size(), 56);
    EXPECT_TRUE(a.servidor.requisicoes().empty());
    // The component must be back to idle after a failure too, not just after a completed call.
    EXPECT_EQ(a.nfe.Status(), stIdle);
}

TEST(ConsultaCadastro, CorpoPorEstadoERespostas) {
    const QString ret111 = teste::respostaSefaz(
        u("CadConsultaCadastro4"),
        u("<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><verAplic>SP</verAplic>"
          "<cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrência</xMotivo><UF>SP</UF>"
          "<CNPJ>12345678000195</CNPJ><dhCons>2026-12-16T10:00:00-03:00</dhCons><cUF>35</cUF><infCad>"
          "<IE>110042490114</IE><CNPJ>12345678000195</CNPJ><UF>SP</UF><cSit>1</cSit></infCad></infCons>"
          "</retConsCad>"));
    Ambiente a;
    a.servidor.responder(kAcaoCad, {ret111});
    // The same service object is used for the three queries below, so what one leaves behind, such
    // as the IE, is still there for the next.
    auto& C = a.ws.ConsultaCadastro();
    C.setCNPJ(kCnpj);
    C.setCPF(u("11144477735"));
    // Setting the CPF drops the CNPJ set just before, and emptying the CPF afterwards does not
    // bring it back. The CNPJ has to be set again before the query.
    EXPECT_EQ(C.CNPJ(), QString());
    C.setCPF({});
    EXPECT_EQ(C.CPF() + C.CNPJ() + C.IE(), QString());
    C.setCNPJ(kCnpj);
    ASSERT_TRUE(C.Executar());
    // The test has not set UF, yet the request below says SP, the state given in the
    // configuration.
    EXPECT_EQ(C.UF, u("SP"));
    EXPECT_EQ(C.cStat, 111);
    EXPECT_EQ(C.DhCons, DataHora(2026, 12, 16, 10, 0, 0));
    ASSERT_EQ(C.RetConsCad().InfCad.Count(), 1);
    EXPECT_EQ(C.RetConsCad().InfCad.Items(0).IE, u("110042490114"));
    QString corpo = QString::fromUtf8(a.servidor.requisicoes().at(0).corpo);
    // For SP the message sits inside an extra consultaCadastro element that carries the namespace,
    // so nfeDadosMsg has none of its own. Compare the MT body further down.
    EXPECT_TRUE(corpo.contains(u("<soap12:Body><consultaCadastro xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                 "CadConsultaCadastro4\"><nfeDadosMsg><ConsCad xmlns=\"http://www.portalfiscal.inf.br/"
                                 "nfe\" versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ><UF>SP</UF><CNPJ>"
                                 "12345678000195</CNPJ></infCons></ConsCad></nfeDadosMsg></consultaCadastro>"
                                 "</soap12:Body>")))
        << corpo.toStdString();
    EXPECT_EQ(C.BodyElement, u("nfeDadosMsg"));

    // MT: the plain body, the service's version, no wrapping.
    C.UF = u("mt");
    // The CNPJ from the previous query is not sent along; the expected body identifies the
    // taxpayer by IE alone.
    C.setIE(u("131234567"));
    a.servidor.responder(kAcaoCad, {ret111});
    ASSERT_TRUE(C.Executar());
    // The service's version is the one its schema files carry (2.00 for the registry).
    EXPECT_EQ(C.VersaoServico, u("2.00"));
    // The server's list grows across calls, so the second query is at index 1.
    corpo = QString::fromUtf8(a.servidor.requisicoes().at(1).corpo);
    EXPECT_EQ(a.servidor.requisicoes().at(1).caminho, "/ws/cadmt");
    EXPECT_TRUE(corpo.contains(u("<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                 "CadConsultaCadastro4\"><ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                 "versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ><UF>mt</UF><IE>131234567</IE>"
                                 "</infCons></ConsCad></nfeDadosMsg></soap12:Body>")))
        << corpo.toStdString();

    // Any other code: false, with the reason in Msg.
    C.UF = u("SP");
    a.servidor.responder(kAcaoCad, {teste::respostaSefaz(
                                       u("CadConsultaCadastro4"),
                                       u("<retConsCad versao=\"2.00\"><infCons><cStat>259</cStat><xMotivo>Rejeição: "
                                         "CNPJ da consulta não cadastrado como contribuinte na UF</xMotivo>"
                                         "</infCons></retConsCad>"))});
    // The refusal comes back as false and is not thrown, unlike a refused disablement.
    EXPECT_FALSE(C.Executar());
    EXPECT_EQ(C.Msg, u("Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF"));
    // The single entry is the blank one the reader leaves when the answer has no infCad.
    EXPECT_EQ(C.RetConsCad().InfCad.Count(), 1);
}

}  // namespace
