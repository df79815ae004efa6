/*
 * Checks how the electronic invoice settings travel between the ini file, the settings structure
 * and the NFe component. Writing must keep foreign sections and protect passwords, reading must
 * report bad keys while still returning the rest, and applying must either set the whole component
 * or throw and leave it as it was. The fixture moves the application directory, the root of C: and
 * the installation key into a temporary folder, so the tests share no files. Later tests follow
 * the contingency data into new notes and compare two ways of starting a component from the same
 * file.
 */
#include "fiscal/nfe_configuracao.h"

#include "core/configuracao_local.h"
#include "core/segredo.h"
#include "nfe_servicos/inicia_nfe.h"
#include "nfe_servicos/modulo_nfe.h"
#include "platform/caminhos.h"
#include "support/servidor_sefaz.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using fiscal::ConfiguracaoNFe;

// The paths and key file redirected here are settings of the whole process. The first two are
// remembered and restored, and the key file is reset with an empty path.
class ArquivoConfiguracaoNFe : public testing::Test {
protected:
    QTemporaryDir pasta;
    QString ini;
    QString diretorioAnterior, raizAnterior;

    void SetUp() override {
        diretorioAnterior = platform::sDiretorioAplicacao();
        raizAnterior = platform::raizC();
        platform::definirDiretorioAplicacao(pasta.path());
        // Windows paths in the settings are resolved below this folder: C:\Ombrisa\logo.bmp
        // becomes C/Ombrisa/logo.bmp inside the temporary folder, the same path that raiz()
        // builds.
        platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
        // Protected passwords can be read only with the key they were written with. A new folder
        // for each test means that no key is carried over from another one.
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        ini = pasta.filePath(QStringLiteral("ombrisa.ini"));
    }
    void TearDown() override {
        core::definirArquivoChaveInstalacao(QString());
        platform::definirRaizC(raizAnterior);
        platform::definirDiretorioAplicacao(diretorioAnterior);
    }

    // Writes the bytes as given, with no conversion, so a test can choose the file's encoding and
    // line ends itself. An existing file is replaced, and a failed assert leaves only this helper.
    void gravar(const QByteArray& texto) const {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    // A file that cannot be opened gives an empty result, the same as an empty file.
    QByteArray bytes() const {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString raiz(const QString& resto) const { return pasta.filePath(QStringLiteral("C/") + resto); }

    // Settings with values that are easily damaged on the way: a comma and a trailing backslash in
    // a path, accents, a line break in the message and a serial number with blanks. Each password
    // is different, so a mix-up between sections would show.
    static ConfiguracaoNFe completa() {
        ConfiguracaoNFe c;
        c.caminho = QStringLiteral("C:\\Ombrisa\\Server\\Certificados\\empresa.pfx");
        c.senha = QStringLiteral("pfx-Secreta");
        c.numSerie = QStringLiteral("ab 12 cd");
        c.danfe = 1;
        c.formaEmissao = 2;
        c.justificativaContingencia = QStringLiteral("Falha de comunicação com a SEFAZ");
        // The moment has whole seconds because the file stores no finer part; the structure must
        // compare equal after being read back.
        c.entradaContingencia = QDateTime(QDate(2026, 3, 5), QTime(14, 0, 0));
        c.logoMarca = QStringLiteral("C:\\Ombrisa\\logo.bmp");
        c.salvar = false;
        c.pathSalvar = QStringLiteral("C:\\Ombrisa\\NFe, Salvas\\");
        c.uf = QStringLiteral("PE");
        c.ambiente = 1;
        c.visualizar = true;
        // Must be on for the database fields below to be written and read at all.
        c.habIntegracao = true;
        c.dbname = QStringLiteral("emporium");
        c.hostname = QStringLiteral("10.0.0.5");
        c.port = QStringLiteral("3306");
        c.username = QStringLiteral("leitor");
        c.password = QStringLiteral("my-Secreta");
        c.proxyHost = QStringLiteral("proxy.loja");
        c.proxyPorta = QStringLiteral("8080");
        c.proxyUser = QStringLiteral("pedro");
        c.proxyPass = QStringLiteral("px-Secreta");
        c.emailHost = QStringLiteral("smtp.loja");
        c.emailPort = QStringLiteral("587");
        c.emailUser = QStringLiteral("nfe@loja");
        c.emailPass = QStringLiteral("em-Secreta");
        c.emailAssunto = QStringLiteral("Nota fiscal");
        c.emailSSL = true;
        c.emailPadraoNFe = QStringLiteral("copia@loja");
        c.emailMensagem = QStringLiteral("Olá,\nsegue a nota.");
        return c;
    }
};

// The file's text with each protected password checked and put as <protegida>.
QString semSenhas(const QByteArray& arquivo, const QStringList& senhasEsperadas) {
    QString texto = QString::fromUtf8(arquivo);
    // The file ends its lines with CRLF, and in multiline mode $ matches before the line feed, so
    // the carriage return is part of the pattern. An empty password does not match and stays
    // visible in the text.
    const QRegularExpression senha(QStringLiteral("^(Senha|password|Pass)=(.+)\r$"),
                                   QRegularExpression::MultilineOption);
    QStringList achadas;
    // Collects the passwords from top to bottom, so the expected list has to follow the sections:
    // certificate, integration, proxy, e-mail.
    for (auto it = senha.globalMatch(texto); it.hasNext();) {
        const QString valor = it.next().captured(2);
        EXPECT_TRUE(core::estaProtegido(valor)) << valor.toStdString();
        achadas << core::desproteger(valor);
    }
    EXPECT_EQ(achadas, senhasEsperadas);
    // Puts back the key name and the carriage return that the pattern took in, so the rest of the
    // text can be compared exactly.
    return texto.replace(senha, QStringLiteral("\\1=<protegida>\r"));
}

TEST_F(ArquivoConfiguracaoNFe, GravaAsChavesNaOrdemSemSenhaEmClaroEGuardaAsOutrasSessoesEComentarios) {
    // Starts from a file with comments, a section foreign to these settings and a foreign key
    // inside [Certificado]. The expected text keeps them where they were and adds the new keys
    // after that foreign key.
    gravar("; feito na instalacao\r\n[Caminhos]\r\n; copias diarias\r\nBackup=C:\\Backup\r\n"
           "[Certificado]\r\nModulosPKCS11=/usr/lib/p11.so\r\n");
    const ConfiguracaoNFe c = completa();
    fiscal::GravarConfiguracaoNFe(c, ini);
    const QByteArray arquivo = bytes();
    // Searched in the raw bytes, before semSenhas replaces the protected values.
    for (const char* clara : {"pfx-Secreta", "my-Secreta", "px-Secreta", "em-Secreta"})
        EXPECT_FALSE(arquivo.contains(clara)) << clara;
    EXPECT_EQ(semSenhas(arquivo, {c.senha, c.password, c.proxyPass, c.emailPass}),
              QStringLiteral("; feito na instalacao\r\n[Caminhos]\r\n; copias diarias\r\nBackup=C:\\Backup\r\n\r\n"
                             "[Certificado]\r\nModulosPKCS11=/usr/lib/p11.so\r\n"
                             "Caminho=C:\\Ombrisa\\Server\\Certificados\\empresa.pfx\r\nSenha=<protegida>\r\n"
                             "NumSerie=ab 12 cd\r\n\r\n"
                             "[Geral]\r\nDANFE=1\r\nFormaEmissao=2\r\n"
                             "JustificativaContingencia=Falha de comunicação com a SEFAZ\r\n"
                             "EntradaContingencia=2026-03-05T14:00:00\r\nLogoMarca=C:\\Ombrisa\\logo.bmp\r\nSalvar=0\r\n"
                             "PathSalvar=C:\\Ombrisa\\NFe, Salvas\\\r\n\r\n"
                             "[WebService]\r\nUF=PE\r\nAmbiente=1\r\nVisualizar=1\r\n\r\n"
                             "[IntegracaoNFE]\r\nhabintegracao=1\r\ntipo=0\r\ndbname=emporium\r\nhostname=10.0.0.5\r\n"
                             "port=3306\r\nusername=leitor\r\npassword=<protegida>\r\n\r\n"
                             "[Proxy]\r\nHost=proxy.loja\r\nPorta=8080\r\nUser=pedro\r\nPass=<protegida>\r\n\r\n"
                             "[Email]\r\nHost=smtp.loja\r\nPort=587\r\nUser=nfe@loja\r\nPass=<protegida>\r\n"
                             "Assunto=Nota fiscal\r\nSSL=1\r\nPadraoNFe=copia@loja\r\n"
                             "Mensagem=4F6CE12C0D0A73656775652061206E6F74612E0D0A\r\n\r\n"));
    const fiscal::LeituraConfiguracaoNFe lida = fiscal::lerConfiguracaoNFe(ini);
    EXPECT_EQ(lida.problemas, QStringList());
    // The serial number comes back with its blanks and small letters: plain reading leaves it as
    // typed, and only applying it to the component normalises it.
    EXPECT_TRUE(lida.valores == c);
    // the data module's reader takes the same password
    EXPECT_EQ(core::lerConfigExe(ini).certificadoSenha, c.senha);
}

TEST_F(ArquivoConfiguracaoNFe, IntegracaoDesmarcadaGuardaOsDadosAnterioresDoBanco) {
    ConfiguracaoNFe c = completa();
    fiscal::GravarConfiguracaoNFe(c, ini);
    // Only habintegracao may change in this second save. The new database name and password are
    // ignored and the earlier ones stay in the file, ready for the integration to be switched on
    // again.
    c.habIntegracao = false;
    c.dbname = QStringLiteral("outro");
    c.password = QStringLiteral("outra-Secreta");
    fiscal::GravarConfiguracaoNFe(c, ini);
    const QString texto = QString::fromUtf8(bytes());
    EXPECT_TRUE(texto.contains(QStringLiteral("[IntegracaoNFE]\r\nhabintegracao=0\r\ntipo=0\r\ndbname=emporium\r\n")));
    EXPECT_FALSE(texto.contains(QStringLiteral("outro")));
    const ConfiguracaoNFe lida = fiscal::lerConfiguracaoNFe(ini).valores;
    EXPECT_FALSE(lida.habIntegracao);
    EXPECT_EQ(lida.dbname, QString());  // not read while the integration is off
}

TEST_F(ArquivoConfiguracaoNFe, SenhaEmClaroDeVersaoAnteriorELidaEProtegidaNaGravacao) {
    // Four passwords in clear, each different, so a value read from the wrong section would be
    // noticed.
    gravar("[Certificado]\r\nSenha=antiga-1\r\n[IntegracaoNFE]\r\nhabintegracao=1\r\npassword=antiga-2\r\n"
           "[Proxy]\r\nPass=antiga-3\r\n[Email]\r\nPass=antiga-4\r\n");
    const fiscal::LeituraConfiguracaoNFe lida = fiscal::lerConfiguracaoNFe(ini);
    EXPECT_EQ(lida.problemas, QStringList());
    const ConfiguracaoNFe& v = lida.valores;
    EXPECT_EQ(QStringList({v.senha, v.password, v.proxyPass, v.emailPass}),
              QStringList({"antiga-1", "antiga-2", "antiga-3", "antiga-4"}));
    fiscal::GravarConfiguracaoNFe(v, ini);
    EXPECT_FALSE(bytes().contains("antiga-"));
    // Called only for its checks: each password must now be protected and still give the old text.
    // The returned text is not needed.
    semSenhas(bytes(), {"antiga-1", "antiga-2", "antiga-3", "antiga-4"});
    EXPECT_TRUE(fiscal::lerConfiguracaoNFe(ini).valores == v);
}

TEST_F(ArquivoConfiguracaoNFe, MensagemEmHexadecimalDosBytesWindows1252) {
    // Text typed, its form in the file, and the text read back, which is not the same in each
    // case.
    struct Caso {
        QString memo, hexa, lida;
    };
    // Each line is closed with 0D0A, even the last: "Olá" gives 4F6CE1 and then 0D0A. In the
    // second case € becomes the single byte 80, and the empty line shows as two line ends in a
    // row. An empty text gets no line end at all.
    const Caso casos[] = {
        {QStringLiteral("Olá"), QStringLiteral("4F6CE10D0A"), QStringLiteral("Olá")},
        {QStringLiteral("Ação €\n\nfim"), QStringLiteral("41E7E36F20800D0A0D0A66696D0D0A"),
         QStringLiteral("Ação €\n\nfim")},
        // the memo's last line break starts no line; a letter Windows-1252 lacks is "?"
        {QStringLiteral("a\n"), QStringLiteral("610D0A"), QStringLiteral("a")},
        {QStringLiteral("Ω"), QStringLiteral("3F0D0A"), QStringLiteral("?")},
        {QString(), QString(), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.memo.toStdString());
        EXPECT_EQ(fiscal::mensagemParaIni(c.memo), c.hexa);
        EXPECT_EQ(fiscal::mensagemDoIni(c.hexa), c.lida);
    }
    // lower-case digits read; anything else is no message
    EXPECT_EQ(fiscal::mensagemDoIni(QStringLiteral("4f6ce1")), QStringLiteral("Olá"));
    // An odd number of digits, a blank between pairs and letters that are not hex digits each make
    // the whole value unreadable, so no partial text is returned.
    for (const char* ilegivel : {"4F6", "4F 6C", "ZZ", "Olá"})
        EXPECT_EQ(fiscal::mensagemDoIni(QString::fromUtf8(ilegivel)), QString()) << ilegivel;
}

TEST_F(ArquivoConfiguracaoNFe, ArquivoDoProgramaWindows1252NaoPerdeAcentosDasOutrasSessoes) {
    // E7 and E3 followed by plain letters are not valid UTF-8, so the file has to be taken as
    // Windows-1252 and comes out as UTF-8. The literal is split after E7 because the following
    // "ad" would be read as more hex digits.
    gravar(QByteArray("[Principal]\r\nTitulo=Cal\xE7" "ados Jo\xE3o\r\n"));
    fiscal::GravarConfiguracaoNFe(ConfiguracaoNFe{}, ini);
    EXPECT_TRUE(QString::fromUtf8(bytes()).startsWith(QStringLiteral("[Principal]\r\nTitulo=Calçados João\r\n")));
}

TEST_F(ArquivoConfiguracaoNFe, PrimeiroInicioSemArquivoDaOsPadroes) {
    fiscal::ComponentesNFe k;
    // The component starts with SP by itself. Seeing AL afterwards proves that the defaults were
    // really applied and not merely left alone.
    ASSERT_EQ(k.DUVoNFe1.Configuracoes().WebServices.UF(), QStringLiteral("SP"));
    const ConfiguracaoNFe v = fiscal::AplicarConfiguracaoNFe(k.DUVoNFe1, ini);
    EXPECT_TRUE(v == ConfiguracaoNFe{});
    EXPECT_EQ(v.uf, QStringLiteral("AL"));
    const nfe::TConfiguracoesNFe& c = k.DUVoNFe1.Configuracoes();
    EXPECT_EQ(c.WebServices.UF(), QStringLiteral("AL"));
    EXPECT_EQ(c.WebServices.Ambiente, nfe::taProducao);
    EXPECT_EQ(c.Geral.FormaEmissao, nfe::teNormal);
    EXPECT_TRUE(c.Geral.Salvar);
    EXPECT_EQ(k.DUVoNFeDANFEFR1.TipoDANFE, nfe::tiRetrato);
    // Applying the settings only reads: a missing file must not be created by it.
    EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(ArquivoConfiguracaoNFe, AplicaOArquivoNoComponenteENoDANFE) {
    fiscal::ComponentesNFe k;
    // The component and its DANFE printer refer to each other, which is how settings applied
    // through the component also reach the printer.
    EXPECT_EQ(k.DUVoNFe1.DANFE, &k.DUVoNFeDANFEFR1);
    EXPECT_EQ(k.DUVoNFeDANFEFR1.DUVoNFe(), &k.DUVoNFe1);
    ConfiguracaoNFe c = completa();
    // Blanks around and inside the serial number and its small letters must disappear on applying:
    // " ab 12 cd " becomes AB12CD, both in the returned settings and in the component.
    c.numSerie = QStringLiteral(" ab 12 cd ");
    fiscal::GravarConfiguracaoNFe(c, ini);
    const ConfiguracaoNFe v = fiscal::AplicarConfiguracaoNFe(k.DUVoNFe1, ini);
    EXPECT_EQ(v.numSerie, QStringLiteral("AB12CD"));
    // A reference to the component's own settings, so it also shows the values applied later in
    // the loop.
    const nfe::TConfiguracoesNFe& n = k.DUVoNFe1.Configuracoes();
    EXPECT_EQ(n.Certificados.ArquivoPFX(), raiz(QStringLiteral("Ombrisa/Server/Certificados/empresa.pfx")));
    EXPECT_EQ(n.Certificados.Senha(), QStringLiteral("pfx-Secreta"));
    EXPECT_EQ(n.Certificados.NumeroSerie(), QStringLiteral("AB12CD"));
    EXPECT_EQ(n.Geral.FormaEmissao, nfe::teSCAN);
    EXPECT_FALSE(n.Geral.Salvar);
    // The comma in the folder name is kept, while the closing backslash is dropped in the mapped
    // path.
    EXPECT_EQ(n.Arquivos.PathSalvarConfig, raiz(QStringLiteral("Ombrisa/NFe, Salvas")));
    EXPECT_EQ(n.Geral.ModeloDF, nfe::moNFe);
    EXPECT_EQ(n.Geral.VersaoDF, nfe::ve400);
    EXPECT_EQ(n.WebServices.UF(), QStringLiteral("PE"));
    EXPECT_EQ(n.WebServices.Ambiente, nfe::taHomologacao);
    EXPECT_TRUE(n.WebServices.Visualizar);
    EXPECT_EQ(QStringList({n.WebServices.ProxyHost(), n.WebServices.ProxyPort(), n.WebServices.ProxyUser(),
                           n.WebServices.ProxyPass()}),
              QStringList({"proxy.loja", "8080", "pedro", "px-Secreta"}));
    EXPECT_EQ(k.DUVoNFeDANFEFR1.TipoDANFE, nfe::tiPaisagem);
    EXPECT_EQ(k.DUVoNFeDANFEFR1.Logo, raiz(QStringLiteral("Ombrisa/logo.bmp")));
    // what the file does not set keeps the system's values
    EXPECT_EQ(n.Arquivos.PathSchemas, platform::mapearCaminho(QStringLiteral("C:\\Ombrisa\\Server\\Schemas\\")));
    // This report path is kept in its Windows form, whereas the schema folder above is already
    // mapped.
    EXPECT_EQ(k.DUVoNFeDANFEFR1.FastFileEvento, QStringLiteral("C:\\Ombrisa\\Server\\NFE\\DANFE\\EVENTOS.fr3"));
    // each emission form is the code after its radio's index
    for (int i = 0; i < 5; ++i) {
        // Index 0 gives code 1 and index 4 gives code 5. The settings already hold a justification
        // and a moment, so the contingency forms among them are accepted too.
        c.formaEmissao = i;
        fiscal::GravarConfiguracaoNFe(c, ini);
        fiscal::AplicarConfiguracaoNFe(k.DUVoNFe1, ini);
        EXPECT_EQ(n.Geral.FormaEmissaoCodigo(), i + 1);
    }
}

// A contingency form is entered with a justification of 15 to 256 characters and its moment, and every note the
// component then starts carries both; a file in contingency without them names the key instead of letting each
// note be refused.
TEST_F(ArquivoConfiguracaoNFe, ContingenciaComJustificativaEMomentoNasNotas) {
    // The 250 milliseconds are there to be dropped: the moment kept is 14:07:31 exactly.
    const QDateTime agora(QDate(2026, 3, 5), QTime(14, 7, 31, 250));
    const QString curta = QStringLiteral("sem internet");
    const QString boa = QStringLiteral("Sem acesso à internet na loja");
    struct Caso {
        int forma;
        QString justificativa;
        const char* recusa;
    } casos[] = {
        {1, curta, "A emissão em contingência exige uma justificativa de 15 a 256 caracteres."},
        {3, QString(257, u'x'), "A emissão em contingência exige uma justificativa de 15 a 256 caracteres."},
        {4, QStringLiteral("  ") + boa + QStringLiteral("  "), nullptr},
        {0, curta, nullptr},
    };
    // "sem internet" has 12 characters and falls short of 15, and 257 is one too many. The third
    // text is accepted and kept without its outer blanks. Form 0 is normal emission, so the short
    // text passes there but is not stored.
    for (const Caso& k : casos) {
        ConfiguracaoNFe c;
        c.formaEmissao = k.forma;
        const auto r = fiscal::entrarEmContingencia(c, ConfiguracaoNFe{}, k.justificativa, agora);
        // An empty result means accepted; otherwise it holds the text of the refusal.
        EXPECT_EQ(r.value_or(QString()), QString::fromUtf8(k.recusa ? k.recusa : "")) << k.forma;
        if (!r && k.forma != 0) {
            EXPECT_EQ(c.justificativaContingencia, boa);
            EXPECT_EQ(c.entradaContingencia, QDateTime(QDate(2026, 3, 5), QTime(14, 7, 31)));
        }
        if (k.forma == 0) {
            EXPECT_TRUE(c.justificativaContingencia.isEmpty() && !c.entradaContingencia.isValid());
        }
    }
    // saved again in the same form and text, the moment it was entered stays
    ConfiguracaoNFe antes;
    antes.formaEmissao = 1;
    ASSERT_FALSE(fiscal::entrarEmContingencia(antes, ConfiguracaoNFe{}, boa, agora));
    ConfiguracaoNFe depois = antes;
    // One hour later with the same form and justification, the earlier moment must win over the
    // new one.
    ASSERT_FALSE(fiscal::entrarEmContingencia(depois, antes, boa, agora.addSecs(3600)));
    EXPECT_EQ(depois.entradaContingencia, antes.entradaContingencia);

    fiscal::GravarConfiguracaoNFe(antes, ini);
    fiscal::ComponentesNFe k;
    fiscal::AplicarConfiguracaoNFe(k.DUVoNFe1, ini);
    // The note is added after the settings were applied, since the contingency data is handed over
    // when a note is started.
    nfe::NotaFiscal& n = k.DUVoNFe1.NotasFiscais().Add();
    EXPECT_EQ(n.NFe().Ide.tpEmis, nfe::teContingencia);
    EXPECT_EQ(n.NFe().Ide.xJust, boa);
    EXPECT_EQ(n.NFe().Ide.dhCont.momento(), QDateTime(QDate(2026, 3, 5), QTime(14, 7, 31)));
    // back to normal: no justification is kept or carried
    antes.formaEmissao = 0;
    // The same object serves as new and previous settings, with the form already set to 0. The
    // call must clear the justification that it still holds.
    ASSERT_FALSE(fiscal::entrarEmContingencia(antes, antes, QString(), agora));
    fiscal::GravarConfiguracaoNFe(antes, ini);
    fiscal::AplicarConfiguracaoNFe(k.DUVoNFe1, ini);
    EXPECT_TRUE(k.DUVoNFe1.NotasFiscais().Add().NFe().Ide.xJust.isEmpty());

    gravar("[Geral]\r\nFormaEmissao=1\r\n");
    const auto lida = fiscal::lerConfiguracaoNFe(ini);
    // The moment is missing from this file as well, yet a single problem is expected, and it names
    // the justification.
    ASSERT_EQ(lida.problemas.size(), 1);
    EXPECT_TRUE(lida.problemas[0].contains(QStringLiteral("Geral/JustificativaContingencia")));
}

TEST_F(ArquivoConfiguracaoNFe, ValorInvalidoNomeiaAChaveENaoMudaOComponente) {
    QTemporaryDir outra;
    // Switches to another key file just long enough to protect one password, then returns to the
    // test's own. The result is well formed but cannot be read with this installation's key.
    core::definirArquivoChaveInstalacao(outra.filePath(QStringLiteral("outra.chave")));
    const QByteArray deOutraInstalacao = core::proteger(QStringLiteral("pfx")).toUtf8();
    core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
    struct Caso {
        QByteArray texto;
        const char* chave;
    };
    // Each case breaks one key: an unknown or empty state, a password that cannot be recovered, an
    // index just past the last form (4), text in place of a number, and a negative number.
    const Caso casos[] = {
        {"[WebService]\r\nUF=XX\r\n", "WebService/UF"},
        {"[WebService]\r\nUF=\r\n", "WebService/UF"},
        {"[Certificado]\r\nSenha=" + deOutraInstalacao + "\r\n", "Certificado/Senha"},
        {"[Proxy]\r\nPass=ENC1:estragada\r\n", "Proxy/Pass"},
        {"[Email]\r\nPass=ENC1:estragada\r\n", "Email/Pass"},
        {"[IntegracaoNFE]\r\nhabintegracao=1\r\npassword=ENC1:estragada\r\n", "IntegracaoNFE/password"},
        {"[Geral]\r\nFormaEmissao=5\r\n", "Geral/FormaEmissao"},
        {"[Geral]\r\nDANFE=x\r\n", "Geral/DANFE"},
        {"[WebService]\r\nAmbiente=-1\r\n", "WebService/Ambiente"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        // Valid settings come before the broken key, so a component changed step by step would
        // already have taken them. Some cases open [Geral] or [Proxy] a second time, and both
        // parts must be read.
        gravar("[Geral]\r\nPathSalvar=C:\\Outra\r\n[Proxy]\r\nHost=proxy.loja\r\n" + c.texto);
        fiscal::ComponentesNFe k;
        try {
            fiscal::AplicarConfiguracaoNFe(k.DUVoNFe1, ini);
            // Reached only if the broken value was accepted; applying has to throw.
            ADD_FAILURE() << "aceito";
        } catch (const core::ErroConfiguracao& e) {
            EXPECT_TRUE(e.texto().contains(QLatin1String(c.chave))) << e.texto().toStdString();
            EXPECT_TRUE(e.texto().contains(ini));
        }
        const nfe::TConfiguracoesNFe& n = k.DUVoNFe1.Configuracoes();
        // These are the component's own starting values. Neither the valid proxy host nor C:\Outra
        // may have reached it, since the settings are checked before the first one is set.
        EXPECT_EQ(n.WebServices.UF(), QStringLiteral("SP"));
        EXPECT_EQ(n.WebServices.ProxyHost(), QString());
        EXPECT_EQ(n.Arquivos.PathSalvarConfig,
                  platform::mapearCaminho(QStringLiteral("C:\\Ombrisa\\server\\nfe\\NFe\\")));
        EXPECT_EQ(k.DUVoNFeDANFEFR1.TipoDANFE, nfe::tiSemGeracao);
        // the rest is read, so the panel shows it for the user to put the key right
        EXPECT_EQ(fiscal::lerConfiguracaoNFe(ini).valores.proxyHost, QStringLiteral("proxy.loja"));
    }
    // a damaged password of a disabled integration is not read, so it stops nothing
    gravar("[IntegracaoNFE]\r\nhabintegracao=0\r\npassword=ENC1:estragada\r\n");
    EXPECT_EQ(fiscal::lerConfiguracaoNFe(ini).problemas, QStringList());
}

TEST_F(ArquivoConfiguracaoNFe, IniciaNFeSobreOArquivoGravadoDaOMesmoCertificadoPastaEUF) {
    const teste::CertificadosSefaz certificados;
    const QString loja = raiz(QStringLiteral("Ombrisa/Server/Certificados"));
    // QFile::copy does not create folders, so the mapped certificate folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(loja));
    ASSERT_TRUE(QFile::copy(certificados.pfxCliente(), loja + QStringLiteral("/empresa.pfx")));
    // Reads the serial number straight from the certificate, independent of the settings file, as
    // the reference for both components below.
    nfe::TDFeSSL leitura;
    leitura.ArquivoPFX = certificados.pfxCliente();
    leitura.DefinirSenha(teste::kSenhaPfxSefaz);
    leitura.CarregarCertificado();
    const QString serie = leitura.CertNumeroSerie();

    ConfiguracaoNFe c = completa();
    // The sample password would not open this certificate, so the real test password replaces it.
    // The serial number is given in small letters and must still match.
    c.senha = teste::kSenhaPfxSefaz;
    c.numSerie = serie.toLower();
    fiscal::GravarConfiguracaoNFe(c, ini);
    fiscal::ComponentesNFe lista;
    fiscal::AplicarConfiguracaoNFe(lista.DUVoNFe1, ini);
    lista.DUVoNFe1.SSL.CarregarCertificado();

    // the data module's component, as it is made and started
    nfe::TDUVoNFe modulo;
    // The system's settings and certificate setup come first and the file's values last, so the
    // file has the final word where both set the same thing.
    nfe::ConfigurarComoNoSistema(modulo.Configuracoes());
    nfe::ConfigurarCertificadosDoSistema(modulo.SSL);
    nfe::Inicia_NFe(modulo, ini);
    modulo.SSL.CarregarCertificado();

    EXPECT_EQ(lista.DUVoNFe1.SSL.CertNumeroSerie(), serie);
    EXPECT_EQ(modulo.SSL.CertNumeroSerie(), serie);
    const nfe::TConfiguracoesNFe& a = lista.DUVoNFe1.Configuracoes();
    const nfe::TConfiguracoesNFe& b = modulo.Configuracoes();
    // Two separate readers handle the same file. Comparing their results, besides the fixed "PE",
    // shows a difference in how either one decodes the password, maps the folder or reads a flag.
    EXPECT_EQ(b.Certificados.Senha(), a.Certificados.Senha());
    EXPECT_EQ(b.Arquivos.PathSalvarConfig, a.Arquivos.PathSalvarConfig);
    EXPECT_EQ(b.Geral.Salvar, a.Geral.Salvar);
    EXPECT_EQ(b.WebServices.UF(), QStringLiteral("PE"));
    EXPECT_EQ(b.WebServices.Visualizar, a.WebServices.Visualizar);
}

}  // namespace
