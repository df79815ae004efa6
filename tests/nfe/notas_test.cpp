/*
 * Drives the component the way a program would: notes are added to its list, turned into XML,
 * signed, validated, saved, printed, mailed and loaded back. The Notas fixture gives each test a
 * fresh component, a temporary folder and a test certificate, while the certificates themselves
 * are made once for the suite. Printing and mail go to recording fakes, so no printer or server is
 * needed. Most tests start from nova(), change one thing, and compare either the resulting text or
 * the exact error message, so changing a message in the component means changing it here as well.
 */
#include "certificados_teste.h"
#include "core/codigo_pagina.h"
#include "core/segredo.h"
#include "nfe/erro.h"
#include "nfe/fuso_horario.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "nota_exemplo.h"
#include "platform/caminhos.h"
#include "support/impressao_qt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace nfe;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// A file that cannot be opened reads as empty, so a comparison with the expected bytes fails
// instead of stopping the test.
QByteArray lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void gravarArquivo(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    // ASSERT_TRUE needs a void function and leaves only this helper, so the calling test goes on
    // after a failure. Closing f at the end of the scope is what puts the data on disk before the
    // test reads it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// Records each call as text, so a test can compare what was printed and in which order. A null
// note is recorded as "todas"; otherwise the ID shows which note was passed.
class DanfeFalso : public TDUVoDFeDANFeReport {
public:
    QStringList chamadas;
    void ImprimirDANFE(const TNFe* n) override { chamadas << u("DANFE ") + (n ? n->infNFe.ID : u("todas")); }
    void ImprimirDANFECancelado(const TNFe*) override { chamadas << u("cancelado"); }
    void ImprimirDANFEResumido(const TNFe*) override { chamadas << u("resumido"); }
    void ImprimirDANFEPDF(const TNFe* n) override { chamadas << u("PDF ") + (n ? n->infNFe.ID : u("todas")); }
    void ImprimirDANFEResumidoPDF(const TNFe*) override { chamadas << u("resumido PDF"); }
};

// Keeps a copy of each message, which stays readable after the send has returned.
class CorreioFalso : public TDUVoMail {
public:
    std::vector<TMensagemEmail> enviadas;
    void Enviar(const TMensagemEmail& m) override { enviadas.push_back(m); }
};

// Holds the component and its surroundings. A QTemporaryDir is deleted with the fixture, so files
// written below dir do not reach the next test.
class Notas : public ::testing::Test {
protected:
    // Built once for all tests of the suite and released after the last one; the tests only read
    // from it.
    static void SetUpTestSuite() { certificados = std::make_unique<teste::Certificados>(); }
    static void TearDownTestSuite() { certificados.reset(); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The time zone settings live outside the component, so they are copied before the test
        // changes any setting and put back in TearDown. Without that, one test's zone would carry
        // over into the next.
        anterior.Assign(ObterTimeZoneConf());
        core::definirArquivoChaveInstalacao(dir.filePath(u("chave")));
        auto& c = nfe.Configuracoes();
        c.WebServices.TimeZoneConf.setModoDeteccao(tzPCN);
        // Off by default, so that signing leaves no files; tests about saving turn it on
        // themselves.
        c.Arquivos.Salvar = false;
        c.Arquivos.PathNFe = dir.filePath(u("nfe"));
        // The schemas come from the source tree named by OMBRISA_FONTES. With that variable unset
        // the path becomes relative to the working directory, and the validation tests fail for
        // want of schemas.
        c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
        usarCertificado(u("cnpj"));
        nfe.SSL.OnAviso = [this](const QString& a) { avisos << a; };
    }
    void TearDown() override { ObterTimeZoneConf().Assign(anterior); }

    void usarCertificado(const QString& nome) {
        // The certificate already loaded is dropped first; otherwise the component could go on
        // signing with the old one after the path has changed.
        nfe.SSL.DescarregarCertificado();
        nfe.SSL.ArquivoPFX = certificados->pfx(nome);
        nfe.SSL.DefinirSenha(teste::kSenhaCertificado);
    }
    // Adds a complete note to the component's list and returns a reference owned by that list, so
    // it ends with Clear(). Each call uses number 123 and the same key data; a test that needs
    // different keys or file names must change nNF itself.
    NotaFiscal& nova(int itens = 2, int modelo = 55) {
        NotaFiscal& n = nfe.NotasFiscais().Add();
        teste::notaCompleta(n.NFe(), itens, modelo);
        return n;
    }

    static std::unique_ptr<teste::Certificados> certificados;
    QTemporaryDir dir;
    TTimeZoneConf anterior;
    TDUVoNFe nfe;
    QStringList avisos;
};
std::unique_ptr<teste::Certificados> Notas::certificados;

TEST_F(Notas, NovaNotaTomaOsPadroesDoComponente) {
    DanfeFalso danfe;
    danfe.TipoDANFE = tiPaisagem;
    nfe.DANFE = &danfe;
    // The settings are made before Add(), because a new note takes its defaults at that moment:
    // model 65, version 3.10 and the print format of the attached DANFE.
    nfe.Configuracoes().Geral.ModeloDF = moNFCe;
    nfe.Configuracoes().Geral.VersaoDF = ve310;
    auto& n = nfe.NotasFiscais().Add().NFe();
    EXPECT_EQ(n.Ide.modelo, 65);
    EXPECT_EQ(n.infNFe.VersaoCentesimos(), 310);
    EXPECT_EQ(n.Ide.tpNF, tnSaida);
    EXPECT_EQ(n.Ide.indPag, ipVista);
    EXPECT_EQ(n.Ide.verProc, u("DUVoNFe"));
    EXPECT_EQ(n.Ide.tpAmb, taHomologacao);
    EXPECT_EQ(n.Ide.tpImp, tiPaisagem);
    EXPECT_EQ(n.Emit.EnderEmit.nro, u("SEM NUMERO"));
    EXPECT_EQ(n.Dest.EnderDest.cPais, 1058);
    // A list cannot exist without its component, which is where it gets its settings.
    EXPECT_THROW(TNotasFiscais(nullptr), EDUVoNFeException);
    // Putting one of the list's own notes back into the list is refused, with the component's
    // exception and not out_of_range.
    EXPECT_THROW(nfe.NotasFiscais().SetItem(0, nfe.NotasFiscais()[0]), EDUVoNFeException);
    EXPECT_THROW(nfe.NotasFiscais()[5], std::out_of_range);
}

// Follows the link between key and file name: GerarXML computes the key, the default name is built
// from it, and a changed number shows up in both.
TEST_F(Notas, GeraGravaENomeiaOsArquivos) {
    auto& n = nova();
    const QString xml = n.GerarXML();
    EXPECT_TRUE(xml.startsWith(u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=")));
    EXPECT_TRUE(n.Alertas().isEmpty()) << n.Alertas().toStdString();

    const QString chave = n.NumID();
    ASSERT_EQ(chave.size(), 44);
    const QString pastaPadrao = nfe.Configuracoes().Arquivos.PathNFe;
    // A name that has a folder wins over the folder argument; a bare name is joined to the folder
    // after its spaces are trimmed; with both empty, the default folder and the key make the name.
    struct Caso {
        QString nome, pasta, esperado;
    } casos[] = {{u("/x/a.xml"), u("/y"), u("/x/a.xml")},
                 {u("a.xml"), u(" /y "), u("/y/a.xml")},
                 {{}, {}, pastaPadrao + u("/") + chave + u("-nfe.xml")}};
    for (const auto& c : casos)
        EXPECT_EQ(n.CalcularNomeArquivoCompleto(c.nome, c.pasta), c.esperado);

    ASSERT_TRUE(n.GravarXML());
    EXPECT_EQ(lerArquivo(n.NomeArq), xml.toUtf8());
    // The key changes with the number: the name follows it in the same folder.
    n.NFe().Ide.nNF = 124;
    // The note still holds the key made for number 123, which no longer agrees with its fields.
    // GerarXML makes the key anew, and the check passes again.
    EXPECT_FALSE(n.ValidarConcatChave());
    n.GerarXML();
    EXPECT_TRUE(n.ValidarConcatChave());
    EXPECT_EQ(n.NomeArq, pastaPadrao + u("/") + n.NumID() + u("-nfe.xml"));

    // No XML was generated for this note, so it has no key to be named after; the call must throw
    // and not return a name without one.
    auto& vazia = nfe.NotasFiscais().Add();
    try {
        vazia.CalcularNomeArquivoCompleto();
        FAIL();
    } catch (const EDUVoNFeException& e) {
        EXPECT_EQ(e.mensagem(), u("ID Inválido. Impossível Salvar XML"));
    }
}

TEST_F(Notas, TxtDaNotaEDaListaPeloComponente) {
    auto& n = nova();
    // The text file is named by the key as well, so before GerarXML the save fails with the same
    // message as the XML.
    try {
        n.GravarTXT();
        FAIL();
    } catch (const EDUVoNFeException& e) {
        EXPECT_EQ(e.mensagem(), u("ID Inválido. Impossível Salvar XML"));
    }

    n.GerarXML();
    const QString chave = n.NumID();
    ASSERT_TRUE(n.GravarTXT());
    const QString arquivo = nfe.Configuracoes().Arquivos.PathNFe + u("/") + chave + u("-nfe.txt");
    // The file is compared as Latin-1, one byte per character, unlike the XML files, which are
    // UTF-8.
    EXPECT_EQ(QString::fromLatin1(lerArquivo(arquivo)), n.GerarTXT());
    EXPECT_TRUE(n.GerarTXT().startsWith(u("A|4.00|NFe") + chave));
    // Producing the text form must not disturb the note: its XML is still what a new generation
    // gives.
    EXPECT_EQ(n.XMLOriginal(), n.GerarXML());

    nfe.Configuracoes().Arquivos.PathSalvarConfig = dir.filePath(u("salvar"));
    nova().GerarXML();
    ASSERT_TRUE(nfe.NotasFiscais().GravarTXT());
    const QByteArray lista = lerArquivo(dir.filePath(u("salvar/NFe.TXT")));
    // The first line carries the number of notes in the list, here the two made with nova().
    EXPECT_TRUE(lista.startsWith("NOTA FISCAL|2\r\n")) << lista.left(40).toStdString();

    // A save that fails goes through the component's error path; a handled error answers false.
    gravarArquivo(dir.filePath(u("bloqueio")), "x");
    QStringList log;
    nfe.OnGerarLog = [&log](const QString& texto, bool& tratado) {
        log << texto;
        // Marking the error as handled is what turns the exception into a false return; the
        // message still reaches the log once.
        tratado = true;
    };
    // bloqueio is a plain file, so the folder below it cannot be created. The empty name makes the
    // component build the default one.
    EXPECT_FALSE(n.GravarTXT({}, dir.filePath(u("bloqueio/sub"))));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(u("ERRO: Erro ao salvar.\r\n"))) << log[0].toStdString();
}

// The stored text must end up with exactly one declaration, saying UTF-8.
TEST_F(Notas, TextoGuardadoComUmaSoDeclaracao) {
    auto& n = nfe.NotasFiscais().Add();
    // Already declares UTF-8, in lower case, and is kept to the letter rather than rewritten.
    const QString utf8 = u("<?xml version=\"1.0\" encoding=\"utf-8\"?><NFe/>");
    n.setXMLOriginal(utf8);
    EXPECT_EQ(n.XMLOriginal(), utf8);
    // The text is held as Unicode and saved as UTF-8, so a declaration naming another encoding
    // would be untrue and is replaced.
    n.setXMLOriginal(u("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><NFe/>"));
    EXPECT_EQ(n.XMLOriginal(), u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe/>"));
    // There is no declaration here, so one is put in front. With a Signature element in it, the
    // text also counts as the signed XML.
    n.setXMLOriginal(u("<NFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"></Signature></NFe>"));
    EXPECT_TRUE(n.XMLOriginal().startsWith(u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe>")));
    EXPECT_EQ(n.XMLAssinado(), n.XMLOriginal());
}

TEST_F(Notas, DanfeECorreioPorInterface) {
    auto& n = nova();
    n.GerarXML();
    // Runs the call and gives back the message of its exception. If nothing is thrown the result
    // is empty, so an unexpected success fails the comparison.
    const auto mensagem = [](auto&& f) {
        try {
            f();
        } catch (const EDUVoDFeException& e) {
            return e.mensagem();
        }
        return QString();
    };
    EXPECT_EQ(mensagem([&] { n.Imprimir(); }), u("Componente DANFe não associado."));
    nfe.Configuracoes().Geral.ModeloDF = moNFCe;
    EXPECT_EQ(mensagem([&] { n.ImprimirPDF(); }), u("Componente DANFCe não associado."));
    // The list has a message of its own, which does not follow the model as the note's messages
    // do.
    EXPECT_EQ(mensagem([&] { nfe.NotasFiscais().Imprimir(); }), u("Componente DANFE não associado."));
    // Neither printer nor mail is attached here, and the complaint is about the mail: that is
    // checked before the PDF is asked for.
    EXPECT_EQ(mensagem([&] { n.EnviarEmail(u("a@b.c"), u("NF-e"), {}, true); }),
              u("Componente DUVoMail não associado"));

    DanfeFalso danfe;
    danfe.PathPDFConfig = u("/pdfs");
    CorreioFalso correio;
    nfe.DANFE = &danfe;
    nfe.MAIL = &correio;
    n.EnviarEmail(u("a@b.c"), u("NF-e"), {u("Segue")}, true, {u("cc@b.c")});
    ASSERT_EQ(correio.enviadas.size(), 1u);
    const auto& m = correio.enviadas[0];
    EXPECT_EQ(m.NomeDocumento, n.NumID() + u("-nfe.xml"));
    EXPECT_EQ(m.Documento, n.XMLOriginal().toUtf8());
    // The attachment is named from PathPDFConfig and the key. The fake writes no PDF, so only the
    // path is compared.
    EXPECT_EQ(m.Anexos, QStringList{u("/pdfs/") + n.NumID() + u("-nfe.pdf")});
    nfe.NotasFiscais().ImprimirResumido();
    // Sending with a PDF first asks the DANFE for this one note, whose ID is "NFe" plus the key;
    // the summary print of the list comes after it.
    EXPECT_EQ(danfe.chamadas, (QStringList{u("PDF NFe") + n.NumID(), u("resumido")}));
}

TEST_F(Notas, GravarTrocaOArquivoInteiroENuncaUmaNotaAutorizada) {
    // Neither a nor b exists yet, so Gravar has to create the folders on the way.
    const QString alvo = dir.filePath(u("a/b/nota.xml"));
    // The trailing markers are cut off and the missing declaration is added before the text is
    // written.
    ASSERT_TRUE(nfe.Gravar(alvo, u("<NFe/><-><->")));
    EXPECT_EQ(lerArquivo(alvo), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe/>"));

    // The protocol with cStat 100 is what makes the file on disk an authorised note.
    const QByteArray autorizada = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc><NFe/><protNFe><infProt>"
                                  "<cStat>100</cStat></infProt></protNFe></nfeProc>";
    gravarArquivo(alvo, autorizada);
    // Other content must not replace it and the bytes stay as they were; saving the identical text
    // again is accepted.
    EXPECT_THROW(nfe.Gravar(alvo, u("<NFe>outra</NFe>")), EDUVoDFeException);
    EXPECT_EQ(lerArquivo(alvo), autorizada);
    EXPECT_TRUE(nfe.Gravar(alvo, QString::fromUtf8(autorizada)));

    // A folder that cannot be made: a plain file stands in its place.
    gravarArquivo(dir.filePath(u("arquivo")), "x");
    try {
        // No handler is set yet, so the failure comes out as an exception. The same kind of
        // failure is answered with false once OnGerarLog marks it as handled.
        nfe.Gravar(dir.filePath(u("arquivo/nota.xml")), u("<NFe/>"));
        FAIL();
    } catch (const EDUVoDFeException& e) {
        EXPECT_TRUE(e.mensagem().startsWith(u("Erro ao salvar.\r\n"))) << e.mensagem().toStdString();
    }
    QStringList log;
    nfe.OnGerarLog = [&](const QString& t, bool& tratado) {
        log << t;
        tratado = true;
    };
    EXPECT_FALSE(nfe.Gravar(u(""), u("<NFe/>")));
    EXPECT_EQ(log, QStringList{u("ERRO: Erro ao salvar.\r\nNome de arquivo não informado")});
    // The failed saves must not leave a temporary file behind in the folder.
    EXPECT_FALSE(QDir(dir.path()).entryList().join(u(" ")).contains(u(".tmp")));
}

// The whole circle: sign, save, load in a second component and generate again. A field that the
// reader drops or the writer formats differently would change the text.
TEST_F(Notas, AssinadaSalvaELidaGeraOMesmoXml) {
    nfe.Configuracoes().Arquivos.Salvar = true;
    auto& n = nova(3);
    n.Assinar();
    const QString assinado = n.XMLAssinado();
    const QString gerado = assinado;
    EXPECT_TRUE(n.VerificarAssinatura()) << n.ErroValidacao().toStdString();
    // The reference in the signature points at the Id of the signed element, "NFe" followed by the
    // key.
    EXPECT_EQ(n.NFe().signature.URI, u("#NFe") + n.NumID());
    EXPECT_FALSE(n.NFe().signature.X509Certificate.isEmpty());
    EXPECT_NO_THROW(n.Validar());

    // Saved by the settings under the default name; loaded back, it is written again byte for byte.
    const QString arquivo = n.CalcularNomeArquivoCompleto();
    EXPECT_EQ(lerArquivo(arquivo), assinado.toUtf8());
    TDUVoNFe outro;
    outro.Configuracoes().WebServices.TimeZoneConf.setModoDeteccao(tzPCN);
    ASSERT_TRUE(outro.NotasFiscais().LoadFromFile(arquivo));
    auto& lida = outro.NotasFiscais()[0];
    EXPECT_EQ(lida.XMLAssinado(), assinado);
    // Generated from the fields that were read and not from the stored text, so equality shows
    // that the model holds all of this note, signature included.
    EXPECT_EQ(lida.GerarXML(), gerado);
    EXPECT_TRUE(lida.VerificarAssinatura());
}

TEST_F(Notas, AssinaturaGravaSoQuandoAsOpcoesPedem) {
    struct Caso {
        // Signing writes the file when saving is on and is not limited to processed notes; a note
        // that was just signed has no protocol, so the third case writes nothing.
        bool salvar, apenasProcessadas, grava;
    } casos[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& c : casos) {
        nfe.Configuracoes().Arquivos.Salvar = c.salvar;
        nfe.Configuracoes().Arquivos.SalvarApenasNFeProcessadas = c.apenasProcessadas;
        auto& n = nova(1);
        // The count already includes the new note, so the numbers are 301, 302 and 303. Each case
        // has its own file name, and a file from one cannot answer for another.
        n.NFe().Ide.nNF = 300 + nfe.NotasFiscais().Count();
        n.NomeArq = dir.filePath(u("assinada-%1.xml").arg(n.NFe().Ide.nNF));
        n.Assinar();
        EXPECT_EQ(QFile::exists(n.NomeArq), c.grava) << n.NomeArq.toStdString();
    }
}

TEST_F(Notas, UmByteAlteradoNaNotaDerrubaAAssinatura) {
    auto& n = nova();
    // A note without a signature is a failed check with a message, not an exception.
    EXPECT_FALSE(n.VerificarAssinatura());
    EXPECT_TRUE(n.ErroValidacao().startsWith(u("Falha na validação da assinatura da nota: 123\r\n")));
    n.Assinar();
    const QString assinado = n.XMLAssinado();
    // Each pair changes one thing in the signed text: a product name, the total (10 + 11 = 21.00),
    // the signature value itself, or the number of infNFe elements.
    for (const auto& [de, para] : {std::pair{u("<xProd>PRODUTO"), u("<xProd>PRODUTX")},
                                   std::pair{u("<vNF>21.00</vNF>"), u("<vNF>21.01</vNF>")},
                                   std::pair{u("<SignatureValue>"), u("<SignatureValue>AB")},
                                   // Another infNFe put before the signed one: readers would take it.
                                   std::pair{u("<infNFe "), u("<infNFe versao=\"4.00\"><x/></infNFe><infNFe ")}}) {
        SCOPED_TRACE(de.toStdString());
        ASSERT_TRUE(assinado.contains(de));
        QString alterado = assinado;
        // Changes the first occurrence only, on a new copy of the signed text, so the changes of
        // earlier cases do not add up.
        alterado.replace(alterado.indexOf(de), de.size(), para);
        n.setXMLAssinado(alterado);
        EXPECT_FALSE(n.VerificarAssinatura());
        // The heading alone has 47 characters, so a text longer than 50 must also give the reason.
        EXPECT_TRUE(n.ErroValidacao().startsWith(u("Falha na validação da assinatura da nota: 123\r\n")) &&
                    n.ErroValidacao().size() > 50)
            << n.ErroValidacao().toStdString();
    }
}

TEST_F(Notas, EmitenteConfereComOTitularDoCertificado) {
    // erro is null where the note must be signed; otherwise it is the exact message. The first row
    // shows that punctuation is ignored and that another branch of the company, 0002 with the same
    // first eight digits, may use the certificate.
    struct Caso {
        const char* certificado;
        const char* emitente;
        const char* erro;
    } casos[] = {
        {"cnpj", "11.222.333/0002-62", nullptr},
        {"cn", "11222333000181", nullptr},
        {"cnpj", "11444777000161", "O CNPJ do Documento é diferente do CNPJ do Certificado Digital"},
        {"cnpj", "11222333000182", "Erro CNPJ Documento: CNPJ 11222333000182 inválido"},
        {"cpf", "123.456.789-09", nullptr},
        {"cpf", "11222333000181", "O CNPJ do Documento é diferente do CNPJ do Certificado Digital"},
        {"cnpj", "12345678909", "O CPF do Documento é diferente do CPF do Certificado Digital"},
        {"nenhum", "11222333000181",
         "O Certificado Digital não identifica o CNPJ nem o CPF do titular; assinatura recusada"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.certificado) + " " + c.emitente);
        usarCertificado(u(c.certificado));
        // Each case starts with an empty list, so the new note is unsigned and a digest found
        // later can only come from this case.
        nfe.NotasFiscais().Clear();
        auto& n = nova(1);
        n.NFe().Emit.CNPJCPF = u(c.emitente);
        if (!c.erro) {
            EXPECT_NO_THROW(n.Assinar());
            continue;
        }
        try {
            n.Assinar();
            ADD_FAILURE();
        } catch (const EDUVoDFeException& e) {
            EXPECT_EQ(e.mensagem(), u(c.erro));
        }
        // A refused signing must leave the note unsigned in the model too.
        EXPECT_TRUE(n.NFe().signature.DigestValue.isEmpty());
    }
    usarCertificado(u("cnpj"));
    EXPECT_EQ(nfe.SSL.CertCNPJ(), u("11222333000181"));
    // A signing handler of the caller's: the certificate in its result must still be the issuer's.
    nfe.OnAntesDeAssinar = [this](const QString& xml, const QString& doc, const QString& inf) {
        // The handler does the signing itself, here with the same component and certificate, so
        // the result is a valid signature.
        return nfe.SSL.Assinar(xml, doc, inf);
    };
    auto& deFora = nova(1);
    EXPECT_NO_THROW(deFora.Assinar());
    EXPECT_TRUE(deFora.VerificarAssinatura());
    // Only the issuer changes. The handler would sign this note as well, so the exception shows
    // that the holder is compared even when the signature comes from the handler.
    deFora.NFe().Emit.CNPJCPF = u("11444777000161");
    EXPECT_THROW(deFora.Assinar(), EDUVoDFeException);
    // Removed so that what follows uses the component's own signing.
    nfe.OnAntesDeAssinar = nullptr;
    usarCertificado(u("cpf"));
    EXPECT_EQ(nfe.SSL.CertCPF(), u("12345678909"));
}

TEST_F(Notas, ValidadeDoCertificado) {
    nfe.SSL.CarregarCertificado();
    // The dates below are counted from the certificate's own expiry, so the test does not depend
    // on the day it runs.
    const QDateTime vence = nfe.SSL.CertDataVenc();
    auto& n = nova(1);
    // DataReferencia stands in for the current date: one day past the expiry the signing is
    // refused.
    nfe.SSL.DataReferencia = vence.addDays(1);
    try {
        n.Assinar();
        FAIL();
    } catch (const EDUVoDFeException& e) {
        EXPECT_EQ(e.mensagem(), u("Certificado Digital vencido em ") +
                                    vence.toLocalTime().toString(u("dd/MM/yyyy")));
    }
    EXPECT_TRUE(n.NFe().signature.DigestValue.isEmpty());
    // Twenty days before the expiry the note is signed, but a warning is given.
    nfe.SSL.DataReferencia = vence.addDays(-20);
    n.Assinar();
    EXPECT_FALSE(n.NFe().signature.DigestValue.isEmpty());
    // One entry in all: the refused attempt before it raised an error and no warning.
    EXPECT_EQ(avisos, QStringList{u("O Certificado Digital vence em ") +
                                  vence.toLocalTime().toString(u("dd/MM/yyyy"))});
}

// Goes through four certificates that cannot be used: wrong password, no private key, missing
// file, and a PEM where a PFX is expected.
TEST_F(Notas, CertificadoRuimNaoAssinaNemGravaENuncaMostraASenha) {
    // Saving is on, so a file written in spite of the failed signing would be found at the end.
    nfe.Configuracoes().Arquivos.Salvar = true;
    const QString errada = u("Errada-Senha-5521");
    struct Caso {
        QString arquivo;
        QString senha;
        QString inicio;
    } casos[] = {
        {certificados->pfx(u("cnpj")), errada, u("Senha do certificado digital incorreta")},
        {certificados->pfx(u("semchave")), teste::kSenhaCertificado, u("O certificado não contém a chave privada")},
        {dir.filePath(u("nao-existe.pfx")), teste::kSenhaCertificado, u("Arquivo do certificado não encontrado")},
        {certificados->pasta() + u("/cnpj.pem"), teste::kSenhaCertificado, u("O arquivo não é um certificado")},
    };
    QStringList log;
    // The flag is left alone, so errors are still thrown and the log merely collects their text.
    nfe.OnGerarLog = [&](const QString& t, bool&) { log << t; };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        nfe.SSL.DescarregarCertificado();
        nfe.SSL.ArquivoPFX = c.arquivo;
        nfe.SSL.DefinirSenha(c.senha);
        // The password is held in protected form as soon as it is set, before the file is even
        // opened.
        EXPECT_TRUE(core::estaProtegido(nfe.SSL.Senha));
        nfe.NotasFiscais().Clear();
        auto& n = nova(1);
        try {
            n.Assinar();
            ADD_FAILURE();
        } catch (const EDUVoDFeException& e) {
            EXPECT_TRUE(e.mensagem().startsWith(c.inicio)) << e.mensagem().toStdString();
            // A message may end up on screen or in a log, so the password that was tried must not
            // be in it.
            EXPECT_FALSE(e.mensagem().contains(c.senha));
        }
        EXPECT_TRUE(n.NFe().signature.DigestValue.isEmpty());
    }
    // Either the folder was not created or it holds no files; both mean that nothing was saved.
    EXPECT_FALSE(QDir(nfe.Configuracoes().Arquivos.PathNFe).exists() &&
                 !QDir(nfe.Configuracoes().Arquivos.PathNFe).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(log.join(u("\n")).contains(errada));

    nfe.Configuracoes().RespTec.DefinirCSRT(u("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"));
    // The CSRT gets the same treatment as the password: what the settings hold is the protected
    // form.
    EXPECT_TRUE(core::estaProtegido(nfe.Configuracoes().RespTec.CSRT));
}

TEST_F(Notas, CertificadoLegadoEEscolhaPorNumeroDeSerie) {
    nfe.SSL.ArquivoPFX = certificados->pfx(u("legado"));
    // Unloading keeps the path and the password given in SetUp, so the next question about the
    // certificate loads the new file without setting the password again.
    nfe.SSL.DescarregarCertificado();
    EXPECT_EQ(nfe.SSL.CertCNPJ(), u("11222333000181"));
    nova(1).Assinar();

    // With no file named, the certificate is looked up by serial number in the folder.
    nfe.SSL.ArquivoPFX.clear();
    nfe.SSL.PastaCertificados = certificados->pasta();
    // The number is matched as hexadecimal, whatever its case and separators: 03EA is 3 x 256 +
    // 234.
    nfe.SSL.NumeroSerie = u("03:ea");  // 1002, the common-name certificate
    nfe.SSL.DescarregarCertificado();
    EXPECT_EQ(nfe.SSL.CertSubjectName(), u("/CN=EMPRESA TESTE LTDA:11222333000181"));
    // A serial number that no certificate in the folder has must raise an error and not fall back
    // to another one.
    nfe.SSL.NumeroSerie = u("FFFF");
    EXPECT_THROW(nfe.SSL.CarregarCertificado(), EDUVoDFeException);
}

TEST_F(Notas, ValidacaoPeloSchemaDaNota) {
    auto& n = nova();
    n.Assinar();
    EXPECT_NO_THROW(n.Validar());
    QString semNatureza = n.XMLAssinado();
    // The text is changed after signing, so the fault is in the content and not in the way it was
    // generated.
    semNatureza.replace(u("<natOp>VENDA</natOp>"), u("<natOp></natOp>"));
    n.setXMLAssinado(semNatureza);
    // The option decides how much the exception says: with true it names the element, with false
    // it gives the heading alone.
    for (bool completo : {true, false}) {
        nfe.Configuracoes().Geral.ExibirErroSchema = completo;
        try {
            n.Validar();
            ADD_FAILURE();
        } catch (const EDUVoNFeException& e) {
            EXPECT_TRUE(e.mensagem().startsWith(u("Falha na validação dos dados da nota: 123\r\n")));
            EXPECT_EQ(e.mensagem().contains(u("natOp")), completo) << e.mensagem().toStdString();
        }
    }
    // Read after the pass with the option off, so the full explanation is kept whatever the
    // exception showed.
    EXPECT_TRUE(n.ErroValidacaoCompleto().contains(u("Linha 1: Elemento /NFe/infNFe/ide/natOp (Descrição da Natureza da Operação): o valor \"\" tem 0 "
                                                 "caracteres, menos que o mínimo de 1")))
        << n.ErroValidacaoCompleto().toStdString();

    QString erro;
    try {
        // Without a schema there is nothing to check against, so this is an exception and not a
        // result of false.
        nfe.SSL.Validar(n.XMLOriginal(), u(""), erro);
        ADD_FAILURE();
    } catch (const EDUVoDFeException& e) {
        EXPECT_EQ(e.mensagem(), u("Arquivo de Schema não especificado"));
    }
    // This folder is not created, and the message names it with a closing slash.
    nfe.Configuracoes().Arquivos.PathSchemas = dir.filePath(u("vazia"));
    try {
        n.Validar();
        ADD_FAILURE();
    } catch (const EDUVoDFeException& e) {
        EXPECT_EQ(e.mensagem(), u("Nenhum arquivo de Schema encontrado na pasta: \r\n") + dir.filePath(u("vazia/")));
    }
    // No DTD, entity or outside file reaches the validator.
    EXPECT_FALSE(nfe.SSL.Validar(u("<!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><NFe>&x;</NFe>"),
                                 QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas/nfe_v4.00.xsd")),
                                 erro));
    // A document that is refused gives false and the reason in erro, where a missing schema
    // throws.
    EXPECT_EQ(erro, u("O XML não pode conter DTD"));
}

TEST_F(Notas, NfceRecebeOQrCodeForaDoElementoAssinado) {
    nfe.Configuracoes().Geral.ModeloDF = moNFCe;
    // Counts the requests for the address, to show that each signing asks for it anew.
    int chamadas = 0;
    nfe.GetURLQRCode = [&](int cUF, TpcnTipoAmbiente, const QString& chave, const QString&, const DataHora&, Moeda,
                           Moeda, const QString& digest, double) {
        ++chamadas;
        // The first arg() fills %1; the second takes both texts at once and fills %2 and %3 in one
        // pass, so a percent sign in the key would not be taken for a place marker.
        return QStringLiteral("https://qr.exemplo/%1?p=%2|2|%3").arg(cUF).arg(chave, digest);
    };
    nfe.GetURLConsultaNFCe = [](int, TpcnTipoAmbiente, double) { return u("https://consulta.exemplo/nfce"); };
    auto& n = nova(1, 65);
    // Signs the same note twice with different numbers. The second signing must replace the first
    // QR code and not add another.
    for (int vez = 0; vez < 2; ++vez) {
        n.NFe().Ide.nNF = 123 + vez;
        n.Assinar();
    }
    const QString x = n.XMLAssinado();
    EXPECT_EQ(chamadas, 2);
    EXPECT_EQ(x.count(u("<infNFeSupl>")), 1);
    // The address ends with the digest, which exists only after signing. It can be added then
    // because infNFeSupl lies outside the signed element, so the signature still holds.
    EXPECT_TRUE(x.contains(n.NFe().signature.DigestValue + u("]]></qrCode><urlChave>https://consulta.exemplo/nfce")));
    EXPECT_TRUE(n.VerificarAssinatura()) << n.ErroValidacao().toStdString();
    // The supplement is part of the model as well: generating again gives the same text, with the
    // QR code and the consultation address.
    EXPECT_EQ(n.GerarXML(), x);
}

// ---- the list

QString notaSoltaAssinada(Notas*, NotaFiscal& n) {
    n.Assinar();
    // Drops the declaration, so that the note can be joined to others or placed inside a wrapper.
    return n.XMLAssinado().mid(n.XMLAssinado().indexOf(u("<NFe")));
}

TEST_F(Notas, ListaSeparaNotasDeUmTexto) {
    auto& a = nova(1);
    const QString um = notaSoltaAssinada(this, a);
    // um is already a copy of the first text, so the same note can be renumbered and signed again
    // for the second.
    a.NFe().Ide.nNF = 200;
    const QString dois = notaSoltaAssinada(this, a);
    nfe.NotasFiscais().Clear();
    // The notes have to be told apart both with nothing between them and with a line break.
    for (const QString& entre : {u(""), u("\r\n")}) {
        auto& lista = nfe.NotasFiscais();
        lista.Clear();
        ASSERT_TRUE(lista.LoadFromString(um + entre + dois));
        ASSERT_EQ(lista.Count(), 2);
        EXPECT_TRUE(lista[0].XMLOriginal().endsWith(u("</NFe>")));
        EXPECT_EQ(lista[1].NFe().Ide.nNF, 200);
        QString erros;
        EXPECT_TRUE(lista.VerificarAssinatura(erros)) << erros.toStdString();
    }
    // An XML without a note gives false and leaves the two notes already in the list untouched.
    EXPECT_FALSE(nfe.NotasFiscais().LoadFromString(u("<retConsStatServ><cStat>107</cStat></retConsStatServ>")));
    EXPECT_EQ(nfe.NotasFiscais().Count(), 2);
    try {
        // A single file name cannot hold two notes, so the call is refused before anything is
        // written.
        nfe.NotasFiscais().GravarXML(dir.filePath(u("uma.xml")));
        FAIL();
    } catch (const EDUVoNFeException& e) {
        EXPECT_TRUE(e.mensagem().startsWith(u("Há 2 notas na lista")));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(u("uma.xml"))));
    // The closing slash makes this a folder: each note gets its own file, and the two names differ
    // because the keys were built from numbers 123 and 200.
    EXPECT_TRUE(nfe.NotasFiscais().GravarXML(dir.filePath(u("lote/"))));
    EXPECT_EQ(QDir(dir.filePath(u("lote"))).entryList(QDir::Files).size(), 2);
}

TEST_F(Notas, ListaLeNotaProcessadaComProtocolo) {
    auto& a = nova(1);
    const QString nota = notaSoltaAssinada(this, a);
    // The wrapper and protocol are put together by hand with the note's own key. This must happen
    // before the list is cleared, since a belongs to it.
    const QString proc = u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                           "xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
                         nota +
                         u("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chNFe>") + a.NumID() +
                         u("</chNFe><dhRecbto>2019-03-15T10:05:00-03:00</dhRecbto><nProt>135190000000001</nProt>"
                           "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
                           "</nfeProc>");
    const QString arquivo = dir.filePath(u("proc.xml"));
    gravarArquivo(arquivo, proc.toUtf8());
    auto& lista = nfe.NotasFiscais();
    lista.Clear();
    // One note is already there, to show that loading appends to the list and gives the file name
    // to the loaded note alone.
    lista.Add();
    ASSERT_TRUE(lista.LoadFromFile(arquivo));
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_TRUE(lista[0].NomeArq.isEmpty());
    auto& n = lista[1];
    EXPECT_EQ(n.NomeArq, arquivo);
    // The status comes from the protocol in the file; 100 is what makes the note count as
    // confirmed.
    EXPECT_EQ(n.cStat(), 100);
    EXPECT_TRUE(n.Confirmada());
    EXPECT_EQ(n.NFe().procNFe.nProt, u("135190000000001"));
    // The signed text is the whole processed document, wrapper and protocol included, not just the
    // inner note.
    EXPECT_EQ(n.XMLAssinado(), proc);
    EXPECT_TRUE(n.VerificarAssinatura()) << n.ErroValidacao().toStdString();
    EXPECT_NO_THROW(n.Validar());
    // An authorised note is neither signed again nor saved over its file.
    nfe.Configuracoes().Arquivos.Salvar = true;
    n.Assinar();
    EXPECT_EQ(n.XMLAssinado(), proc);
    // The bare note would take the protocol away from the file, so Gravar refuses and the bytes
    // stay the same.
    EXPECT_THROW(nfe.Gravar(arquivo, nota), EDUVoDFeException);
    EXPECT_EQ(lerArquivo(arquivo), proc.toUtf8());

    // A missing file is an exception, and the list must keep its two notes.
    EXPECT_THROW(lista.LoadFromFile(dir.filePath(u("nao-existe.xml"))), Erro);
    EXPECT_EQ(lista.Count(), 2);
}

TEST_F(Notas, ListaLeAcentosEmUtf8EEmWindows1252) {
    const QString corpo = u("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" "
                            "Id=\"NFe35190311222333000181550010000001231876543212\"><emit><xNome>AÇÃO É</xNome>"
                            "</emit></infNFe></NFe>");
    // The same note in UTF-8 and in Windows-1252, each with and without a declaration. In
    // Windows-1252 the letters ÇÃ are the bytes C7 C3, which is not valid UTF-8, so the undeclared
    // variants can be told apart by their bytes.
    const QByteArray variantes[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + corpo.toUtf8(),
        core::paraWindows1252(corpo),
        corpo.toUtf8(),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + core::paraWindows1252(corpo),
    };
    for (const QByteArray& v : variantes) {
        SCOPED_TRACE(v.left(60).toStdString());
        nfe.NotasFiscais().Clear();
        QBuffer b;
        // The data is set before the buffer is opened, because QBuffer does not accept setData
        // while it is open.
        b.setData(v);
        b.open(QIODevice::ReadOnly);
        ASSERT_TRUE(nfe.NotasFiscais().LoadFromStream(b));
        EXPECT_EQ(nfe.NotasFiscais()[0].NFe().Emit.xNome, u("AÇÃO É"));
        // Whatever the file carried, the stored text has one declaration.
        EXPECT_EQ(nfe.NotasFiscais()[0].XMLOriginal().count(u("<?xml")), 1);
    }
}

TEST_F(Notas, ListaVaziaEValidacaoQueParaNaPrimeiraFalha) {
    nfe.Configuracoes().Geral.ModeloDF = moNFCe;
    QString erros;
    // An empty list does not count as verified; the message names the document by the model in the
    // settings.
    EXPECT_FALSE(nfe.NotasFiscais().VerificarAssinatura(erros));
    EXPECT_EQ(erros, u("Nenhuma NFCe carregada"));
    nfe.Configuracoes().Geral.ModeloDF = moNFe;

    auto& boa = nova(1);
    boa.Assinar();
    auto& ruim = nova(1);
    // Cleared before signing: the signature covers the text as it is, so the missing value comes
    // to light only in the validation.
    ruim.NFe().Ide.natOp.clear();
    ruim.NFe().Ide.nNF = 777;
    ruim.Assinar();
    nova(1);
    try {
        nfe.NotasFiscais().Validar();
        FAIL();
    } catch (const EDUVoNFeException& e) {
        EXPECT_TRUE(e.mensagem().startsWith(u("Falha na validação dos dados da nota: 777")));
    }
    // The third note was not signed and would have had an error of its own. Its empty message
    // shows that the list stopped at note 777.
    EXPECT_TRUE(nfe.NotasFiscais()[2].ErroValidacao().isEmpty());
}

}  // namespace

// Processed notes as other programs write them: the inner NFe inheriting the wrapper's namespace, or the whole
// file written with the "nfe:" prefix. Each is read and checked against the schema as the note it holds.
TEST_F(Notas, NotaDeOutroProgramaComNamespaceHerdadoOuPrefixo) {
    auto& a = nova(1);
    const QString nota = notaSoltaAssinada(this, a);
    const QString ns = u("http://www.portalfiscal.inf.br/nfe");
    QString herdada = nota;
    // The note loses its own declaration and takes the same namespace from the wrapper, so its
    // names keep their meaning.
    herdada.replace(u("<NFe xmlns=\"") + ns + u("\">"), u("<NFe>"));
    // The text is split at the signature, because that part has a namespace of its own and must
    // not get the prefix.
    const qsizetype assinatura = nota.indexOf(u("<Signature"));
    QString prefixada = nota.left(assinatura);
    prefixada.replace(u(" xmlns=\"") + ns + u("\""), QString());
    // Puts the prefix into opening and closing tags alike: <ide> becomes <nfe:ide> and </ide>
    // becomes </nfe:ide>.
    prefixada.replace(QRegularExpression(u("<(/?)([A-Za-z])")), u("<\\1nfe:\\2"));
    // In the second half only the closing tag of the note belongs to the prefixed namespace.
    prefixada += nota.mid(assinatura).replace(u("</NFe>"), u("</nfe:NFe>"));
    const struct {
        const char* caso;
        QString arquivo;
        bool assinaturaValida;
    } casos[] = {
        {"NFe sem namespace próprio", u("<nfeProc versao=\"4.00\" xmlns=\"") + ns + u("\">") + herdada + u("</nfeProc>"),
         true},
        // indented as most programs write it, with its protocol after the note
        {"nfeProc recuado", u("<nfeProc versao=\"4.00\" xmlns=\"") + ns + u("\">\n  ") + nota +
                                u("\n  <protNFe versao=\"4.00\">\n    <infProt>\n      <tpAmb>2</tpAmb><chNFe>") +
                                a.NFe().infNFe.ID.mid(3) +
                                u("</chNFe><nProt>135260000000001</nProt><cStat>100</cStat>\n    </infProt>\n"
                                  "  </protNFe>\n</nfeProc>\n"),
         true},
        // The prefix changes the signed text's canonical form, so this copy's signature cannot hold.
        {"prefixo nfe:", u("<nfe:nfeProc versao=\"4.00\" xmlns:nfe=\"") + ns + u("\">") + prefixada + u("</nfe:nfeProc>"),
         false},
    };
    // the note made above belongs to the list cleared below: keep what is compared, as the file carries it
    const auto numero = a.NFe().Ide.nNF;
    // The name is taken from the XML text rather than from the model, and must not be empty, or
    // the comparison below would prove nothing.
    const QString emitente = QRegularExpression(u("<emit>.*?<xNome>([^<]*)</xNome>")).match(nota).captured(1);
    ASSERT_FALSE(emitente.isEmpty());
    for (const auto& c : casos) {
        auto& lista = nfe.NotasFiscais();
        lista.Clear();
        ASSERT_TRUE(lista.LoadFromString(u("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + c.arquivo)) << c.caso;
        ASSERT_EQ(lista.Count(), 1) << c.caso;
        auto& n = lista[0];
        EXPECT_EQ(n.NFe().Ide.nNF, numero) << c.caso;
        EXPECT_EQ(n.NFe().Emit.xNome, emitente) << c.caso;
        EXPECT_EQ(n.NFe().Det.Count(), 1) << c.caso;
        // Schema and signature are separate checks: the prefixed copy passes this one although its
        // signature does not hold.
        EXPECT_NO_THROW(n.Validar()) << c.caso << "\n" << n.ErroValidacaoCompleto().toStdString();
        EXPECT_EQ(n.VerificarAssinatura(), c.assinaturaValida) << c.caso << "\n" << n.ErroValidacao().toStdString();
    }
}

// A value out of its field's format is told in words: the field by its path
// and description, and the digits, decimals or text it takes, never the
// schema's expression.
TEST_F(Notas, FormatoRecusadoDitoEmPalavras) {
    auto& n = nova();
    n.Assinar();
    const QString assinado = n.XMLAssinado();
    const struct {
        const char* tag;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"CEP", "0100000", "o valor \"0100000\" não atende ao formato esperado: 8 dígitos"},
        {"vProd", "10,50",
         "o valor \"10,50\" não atende ao formato esperado: um número de até 13 dígitos inteiros e 2 casas decimais "
         "após o ponto (como 10.50)"},
        {"xNome", "LOJA ",
         "o valor \"LOJA \" não atende ao formato esperado: um texto sem espaços no início ou no fim e sem quebras de "
         "linha"},
        {"cNF", "1234567A", "o valor \"1234567A\" não atende ao formato esperado: 8 dígitos"},
    };
    for (const auto& c : casos) {
        // Starts again from the signed text, so each case has a single wrong value. The broken
        // signature does not matter, as Validar checks against the schema.
        QString texto = assinado;
        const QString tag = u(c.tag);
        // Finds the first element of that name, whatever it holds; for xNome that is the issuer's.
        const auto m = QRegularExpression(QStringLiteral("<%1>[^<]*</%1>").arg(tag)).match(texto);
        ASSERT_TRUE(m.hasMatch()) << c.tag;
        texto.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("<%1>%2</%1>").arg(tag, u(c.valor)));
        n.setXMLAssinado(texto);
        EXPECT_THROW(n.Validar(), EDUVoNFeException) << c.tag;
        const QString mensagem = n.ErroValidacaoCompleto();
        // The path has to end in the element that was changed, with its description in brackets
        // after it.
        EXPECT_TRUE(mensagem.contains(QStringLiteral("/%1 (").arg(tag))) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(u(c.esperado))) << mensagem.toStdString();
        EXPECT_FALSE(mensagem.contains(QStringLiteral("[0-9]"))) << mensagem.toStdString();
    }
}

// A date keeps the offset it was written with: a note from another state, read on a computer set to another
// offset, is written again as the same document.
TEST_F(Notas, NotaLidaReescritaComOFusoQueTrazia) {
    auto& a = nova(1);
    a.Assinar();
    QString original = a.XMLAssinado();
    const qsizetype dh = original.indexOf(u("</dhEmi>"));
    ASSERT_GT(dh, 0);
    // The offset is the last six characters of the date, as in "-03:00", so only the offset
    // changes and the hour stays.
    original.replace(dh - 6, 6, u("-05:00"));
    TDUVoNFe outro;
    // This reader works at +01:00. If the offset were taken from the settings, the rewritten date
    // would show that and not the -05:00 of the document.
    outro.Configuracoes().WebServices.TimeZoneConf.setModoDeteccao(tzManual);
    outro.Configuracoes().WebServices.TimeZoneConf.setTimeZoneStr(u("+01:00"));
    ASSERT_TRUE(outro.NotasFiscais().LoadFromString(original));
    auto& lida = outro.NotasFiscais()[0];
    EXPECT_EQ(lida.GerarXML(), original);
}

// The schema's messages name the value that broke the rule, also where libxml2 leaves it out (lengths of an
// element) and where it spans lines.
TEST_F(Notas, MensagensDoSchemaMostramOValor) {
    auto& n = nova();
    n.Assinar();
    // One character more than the 60 that natOp may have.
    const QString longo = QString(61, u'X');
    const struct {
        const char* caso;
        QString de;
        QString para;
        QString mensagem;
    } casos[] = {
        {"nome longo", u("<natOp>VENDA</natOp>"), u("<natOp>") + longo + u("</natOp>"),
         u("Elemento /NFe/infNFe/ide/natOp (Descrição da Natureza da Operação): o valor \"") + longo +
             u("\" tem 61 caracteres, mais que o máximo de 60")},
        {"valor em duas linhas", u("<natOp>VENDA</natOp>"), u("<natOp>VENDA\nA PRAZO</natOp>"),
         u("Elemento /NFe/infNFe/ide/natOp (Descrição da Natureza da Operação): o valor \"VENDA\nA PRAZO\" não atende "
           "ao formato")},
    };
    const QString assinado = n.XMLAssinado();
    for (const auto& c : casos) {
        QString texto = assinado;
        // Both cases start from the same signed text and change the same field, once in length and
        // once by a line break.
        texto.replace(c.de, c.para);
        n.setXMLAssinado(texto);
        EXPECT_THROW(n.Validar(), EDUVoNFeException) << c.caso;
        // The value is looked for whole, including its line break, so a message that cut it at the
        // end of the first line would fail.
        EXPECT_TRUE(n.ErroValidacaoCompleto().contains(c.mensagem))
            << c.caso << "\n" << n.ErroValidacaoCompleto().toStdString();
    }
}
