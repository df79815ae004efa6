/*
 * Exercises certificates from a PFX file, from memory and from a PKCS#11 token, through loading,
 * signing and a TLS call to a local test server. Signatures are made by the component and verified
 * by the external xmlsec1 program. Loading happens on use: signing or reading a certificate field
 * opens the certificate, so the tests set the source and the password or PIN first and then look
 * at the result or the error text. Some tests change process-wide settings, the installation key
 * file and SOFTHSM2_CONF, and set them again at their end.
 */
#include "core/segredo.h"
#include "nfe/ini.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/webservices.h"
#include "nfe/certificado.h"
#include "support/servidor_sefaz.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

const QString kPin = u("4321");
// Unsigned request shared by the signing tests. The Id on infInut is what the signature refers to,
// and its namespace must match the one given to xmlsec1.
const QString kInut = u("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut "
                        "Id=\"ID35261234567800019555001000000001000000010\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ>"
                        "</infInut></inutNFe>");

// Runs the action and returns its error text, so that a test can compare the whole message. If
// nothing is thrown, the fixed text makes the comparison fail readably. Exceptions of types other
// than Erro pass through and fail the test.
QString erroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return u("(nenhum erro)");
}

// xmlsec1 checks the signature and the certificate's chain up to the test CA, apart from our own code.
void verificarComXmlsec1(const QString& assinado, const QString& ca) {
    QTemporaryDir dir;
    QFile f(dir.filePath(u("inut.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(assinado.toUtf8());
    // Closing writes the buffered data out before the other process opens the file.
    f.close();
    QProcess xmlsec;
    // No DTD declares Id as an ID attribute, so xmlsec1 has to be told, or it could not resolve
    // the signature's reference to infInut.
    xmlsec.start(u("xmlsec1"), {u("--verify"), u("--trusted-pem"), ca, u("--id-attr:Id"),
                                u("http://www.portalfiscal.inf.br/nfe:infInut"), f.fileName()});
    // False also when xmlsec1 cannot be started, so the program must be installed. The assertion
    // leaves only this helper; the calling test goes on.
    ASSERT_TRUE(xmlsec.waitForFinished(20000));
    EXPECT_EQ(xmlsec.exitCode(), 0) << xmlsec.readAllStandardError().toStdString();
}

TEST(CertificadoA1, AssinaturaConferidaPeloXmlsec1) {
    teste::CertificadosSefaz certificados;
    TDFeSSL ssl;
    ssl.ArquivoPFX = certificados.pfxCliente();
    ssl.DefinirSenha(teste::kSenhaPfxSefaz);
    verificarComXmlsec1(ssl.Assinar(kInut, u("inutNFe"), u("infInut")), certificados.caPem());
}

// A PFX held in memory loads as its file does, and reaches the INI file only in protected form.
TEST(CertificadoA1, DadosPFXEmMemoriaCarregamComoArquivo) {
    QTemporaryDir dir;
    // Keeps the key that protects stored secrets inside the temporary directory, away from the one
    // of a real installation.
    core::definirArquivoChaveInstalacao(dir.filePath(u("chave")));
    teste::CertificadosSefaz certificados;
    QFile arquivo(certificados.pfxCliente());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray pfx = arquivo.readAll();

    TDUVoNFe nfe;
    auto& c = nfe.Configuracoes();
    c.Certificados.setDadosPFX(pfx);
    c.Certificados.setSenha(teste::kSenhaPfxSefaz);
    // No explicit load came before: asking for the CNPJ opens the certificate from the bytes in
    // the configuration.
    EXPECT_EQ(nfe.SSL.CertCNPJ(), teste::kCnpjCertificadoSefaz);
    EXPECT_TRUE(nfe.SSL.Carregado());
    const QString serie = nfe.SSL.CertNumeroSerie();
    verificarComXmlsec1(nfe.SSL.Assinar(kInut, u("inutNFe"), u("infInut")), certificados.caPem());

    ArquivoIni ini;
    c.GravarIni(ini);
    const QString gravado = ini.ReadString(u("DFe"), u("DadosPFX"), {});
    EXPECT_TRUE(core::estaProtegido(gravado));
    // Forty base64 characters stand for the first 30 bytes of the PFX, enough to show that its
    // content was not written as plain base64.
    EXPECT_FALSE(ini.Texto().contains(QString::fromLatin1(pfx.toBase64().left(40))));
    // This second component is given nothing but the INI. Reading the same serial number from it
    // shows that what is needed to open the PFX, password included, survived the round trip.
    TDUVoNFe lido;
    lido.Configuracoes().LerIni(ini);
    EXPECT_EQ(lido.Configuracoes().Certificados.DadosPFX(), pfx);
    EXPECT_EQ(lido.SSL.CertNumeroSerie(), serie);

    // A wrong password: the component's message, nothing loaded, the password never shown.
    const QString errada = u("Errada-9911");
    struct Caso {
        const char* nome;
        QByteArray dados;
        QString senha;
        QString erro;
    } casos[] = {
        {"senha errada", pfx, errada, u("Senha do certificado digital incorreta")},
        {"nao e PKCS#12", "nao sou um certificado", teste::kSenhaPfxSefaz,
         u("Os dados não são um certificado PKCS#12 (.pfx)")},
    };
    // Each case gets a new component, so no certificate or password carries over from the one
    // before.
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        TDUVoNFe outro;
        outro.Configuracoes().Certificados.setDadosPFX(k.dados);
        outro.Configuracoes().Certificados.setSenha(k.senha);
        EXPECT_EQ(erroDe([&] { outro.SSL.CarregarCertificado(); }), k.erro);
        EXPECT_FALSE(outro.SSL.Carregado());
    }
    // Replacing the content unloads the certificate read from the former one.
    c.Certificados.setSenha(errada);
    // The extra byte makes the content differ from what was loaded. The check comes before any
    // further use, as a use would try to load again.
    c.Certificados.setDadosPFX(pfx + "x");
    EXPECT_FALSE(nfe.SSL.Carregado());
    // The directory is removed when the test ends, so the key path must not go on pointing into it
    // for later tests.
    core::definirArquivoChaveInstalacao(QString());
}

// The certificate opened on the worker thread signs as one opened on use; settings changed after the start
// are the ones used, and a failure there is reported on use as it would be without the worker.
TEST(CertificadoA1, PreparadoEmSegundoPlano) {
    QTemporaryDir dir;
    core::definirArquivoChaveInstalacao(dir.filePath(u("chave")));
    teste::CertificadosSefaz certificados;
    {
        // Each block has its own component, destroyed before the key path is set again and the
        // directory is removed.
        TDUVoNFe nfe;
        nfe.SSL.ArquivoPFX = certificados.pfxCliente();
        nfe.SSL.DefinirSenha(teste::kSenhaPfxSefaz);
        nfe.Preparar();
        // Signing straight after Preparar, with no wait in between, must work whether or not the
        // worker has finished.
        verificarComXmlsec1(nfe.SSL.Assinar(kInut, u("inutNFe"), u("infInut")), certificados.caPem());
        EXPECT_TRUE(nfe.SSL.Carregado());
    }
    {
        TDUVoNFe nfe;
        nfe.SSL.ArquivoPFX = certificados.pfxCliente();
        nfe.SSL.DefinirSenha(teste::kSenhaPfxSefaz);
        nfe.Preparar();
        // The worker was started with the right password. The wrong one set afterwards must win,
        // so a certificate opened with the former settings may not be used.
        nfe.SSL.DefinirSenha(u("Errada-9911"));
        EXPECT_EQ(erroDe([&] { nfe.SSL.Assinar(kInut, u("inutNFe"), u("infInut")); }),
                  u("Senha do certificado digital incorreta: ") + certificados.pfxCliente());
        EXPECT_FALSE(nfe.SSL.Carregado());
    }
    {
        TDUVoNFe nfe;
        nfe.SSL.ArquivoPFX = certificados.pfxCliente();
        nfe.SSL.DefinirSenha(u("Errada-9911"));
        nfe.Preparar();
        // Preparar itself reports nothing; the worker's failure appears at the first use. The
        // message ends with the path because the PFX comes from a file; for bytes in memory there
        // is none.
        EXPECT_EQ(erroDe([&] { nfe.SSL.CertCNPJ(); }),
                  u("Senha do certificado digital incorreta: ") + certificados.pfxCliente());
        // A failed preparation must not stick: a corrected password lets the same component load.
        nfe.SSL.DefinirSenha(teste::kSenhaPfxSefaz);
        EXPECT_EQ(nfe.SSL.CertCNPJ(), teste::kCnpjCertificadoSefaz);
    }
    core::definirArquivoChaveInstalacao(QString());
}

TEST(CertificadoA3, TokenEscolhidoPeloNumeroDeSerieAssinaEApresentaNoTls) {
    teste::CertificadosSefaz certificados;
    teste::TokenTeste token(certificados, u("A3TESTE"), kPin);
    TDUVoNFe nfe;
    auto& c = nfe.Configuracoes();
    c.WebServices.setUF(u("SP"));
    c.Geral.Salvar = false;
    nfe.SSL.ModulosPKCS11 = {teste::TokenTeste::modulo()};
    nfe.SSL.ArquivoCAs = certificados.caPem();
    QStringList pedidos;
    bool errarPrimeiro = true;
    // Records the token label of each request and answers wrongly the first time only, so the test
    // can count the requests and see the recovery from a refused PIN.
    nfe.SSL.OnPedirPIN = [&](const QString& rotulo) {
        pedidos << rotulo;
        const bool errar = errarPrimeiro;
        errarPrimeiro = false;
        return errar ? u("0000") : kPin;
    };

    // Listing needs no PIN: certificates are public objects of the token.
    const auto lista = nfe.SSL.ListarCertificados();
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].NumeroSerie, token.numeroSerie());
    EXPECT_EQ(lista[0].CNPJ, teste::kCnpjCertificadoSefaz);
    EXPECT_EQ(lista[0].Origem, u("Token A3TESTE"));
    EXPECT_TRUE(pedidos.isEmpty());

    c.Certificados.setNumeroSerie(token.numeroSerie());
    // This load uses up the wrong answer. The error names the token by its label and leaves the
    // component usable.
    EXPECT_EQ(erroDe([&] { nfe.SSL.CarregarCertificado(); }),
              u("PIN incorreto para o token A3TESTE (ou o token está bloqueado)"));

    // The same component asks for the PIN again, gets the right one and signs with the key in the
    // token.
    verificarComXmlsec1(nfe.SSL.Assinar(kInut, u("inutNFe"), u("infInut")), certificados.caPem());

    QTemporaryDir dir;
    teste::ServidorSefaz servidor(certificados);
    servidor.responder({}, {teste::respostaStatusSefaz(107, u("Serviço em Operação"))});
    QFile t(dir.filePath(u("servicos.ini")));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // Points the status service for SP at the local server, so the call below does not go to a
    // real service.
    t.write((u("[NFe_SP_H]\r\nNfeStatusServico_4.00=") + servidor.url() + u("\r\nSoapAction=A\r\n[A]\r\n"
                                                                               "NfeStatusServico_4.00=*\r\n"))
                .toUtf8());
    t.close();
    c.Arquivos.IniServicos = t.fileName();
    // OMBRISA_FONTES must name the source tree, where the schemas directory is looked up.
    c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
    TWebServices ws(&nfe);
    // Uses the component that has just signed. The TLS connection must work with the token already
    // open, without a third PIN request, which the comparison of pedidos below would show.
    EXPECT_TRUE(ws.StatusServico().Executar());
    // The call succeeding is not enough on its own: the server must not have turned down a single
    // handshake on the way.
    EXPECT_EQ(servidor.handshakesRecusados(), 0);
    // Asked again only after the token refused the first PIN.
    EXPECT_EQ(pedidos, (QStringList{u("A3TESTE"), u("A3TESTE")}));
}

TEST(CertificadoA3, ModuloOuTokenAusentes) {
    TDFeSSL ssl;
    // The serial number selects a certificate by number, as in the token test. Its value is not
    // what fails here, since both loads stop before there is a certificate to compare.
    ssl.NumeroSerie = u("01AB");
    ssl.ModulosPKCS11 = {u("/nao/existe/libtoken.so")};
    EXPECT_EQ(erroDe([&] { ssl.CarregarCertificado(); }),
              u("Módulo PKCS#11 do token não encontrado: /nao/existe/libtoken.so"));

    // A reader with no token in it: SoftHSM over an empty store shows only its free slot.
    QTemporaryDir dir;
    // SoftHSM needs the store directory to exist; left empty, it holds no initialised token.
    QDir().mkpath(dir.filePath(u("tokens")));
    QFile conf(dir.filePath(u("softhsm2.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("directories.tokendir = " + QFile::encodeName(dir.filePath(u("tokens"))) + "\n");
    conf.close();
    // The variable belongs to the whole process, so the former value is kept and put back at the
    // end for tests that use a token later.
    const QByteArray antes = qgetenv("SOFTHSM2_CONF");
    qputenv("SOFTHSM2_CONF", QFile::encodeName(conf.fileName()));
    // The same object is used after the failed load, so the new module list must take effect and
    // give a different error: the module is found, but no token is.
    ssl.ModulosPKCS11 = {teste::TokenTeste::modulo()};
    EXPECT_EQ(erroDe([&] { ssl.CarregarCertificado(); }),
              u("Nenhum token conectado ao módulo PKCS#11 ") + teste::TokenTeste::modulo());
    qputenv("SOFTHSM2_CONF", antes);
}

}  // namespace
