/*
 * Checks how the start-up settings from an ini file reach the component and its report: the
 * defaults for missing keys, the values the file cannot change, and unreadable values, which must
 * leave the component as it was. The fixture points the application folder, the C: root and the
 * key file into a temporary folder. It then gives the component values that differ from the
 * expected ones, so a setting that was skipped is noticed.
 */
#include "nfe_servicos/inicia_nfe.h"

#include "core/configuracao_local.h"
#include "core/segredo.h"
#include "nfe_servicos/componente.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Prints nothing; the tests only look at the TipoDANFE and Logo it inherits.
class Danfe : public nfe::TDUVoDFeDANFeReport {
public:
    void ImprimirDANFE(const nfe::TNFe*) override {}
    void ImprimirDANFECancelado(const nfe::TNFe*) override {}
    void ImprimirDANFEResumido(const nfe::TNFe*) override {}
    void ImprimirDANFEPDF(const nfe::TNFe*) override {}
    void ImprimirDANFEResumidoPDF(const nfe::TNFe*) override {}
};

class IniciaNFe : public testing::Test {
protected:
    QTemporaryDir pasta;
    QString ini;
    nfe::TDUVoNFe componente;
    Danfe danfe;

    void SetUp() override {
        // The redirections come first so that the paths ConfigurarComoNoSistema maps, such as the
        // schema folder, fall under the temporary root.
        platform::definirDiretorioAplicacao(pasta.path());
        platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        ini = pasta.filePath(QStringLiteral("ombrisa.ini"));
        // the component as the data module holds it before the start-up
        nfe::ConfigurarComoNoSistema(componente.Configuracoes());
        componente.Configuracoes().WebServices.Ambiente = nfe::taHomologacao;
        componente.Configuracoes().Geral.FormaEmissao = nfe::teContingencia;
        componente.Configuracoes().Certificados.setSenha(QStringLiteral("anterior"));
        componente.DANFE = &danfe;
        danfe.TipoDANFE = nfe::tiSemGeracao;
        danfe.Logo = QStringLiteral("/anterior.bmp");
    }
    // Both settings outlive the fixture while its temporary folder is deleted, so they must not
    // keep pointing there.
    void TearDown() override {
        core::definirArquivoChaveInstalacao(QString());
        platform::definirRaizC(QString());
    }

    // Replaces any earlier content. The file is closed when f goes out of scope, so the text is on
    // disk before Inicia_NFe reads it.
    void gravar(const QByteArray& texto) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
};

TEST_F(IniciaNFe, ValoresDoArquivoEFixosDoSistema) {
    struct Caso {
        const char* nome;
        QByteArray ini;  // empty: no file
        QString senha, serie, pathSalvar, uf, logo;
        bool salvar, visualizar;
    };
    const QString raiz = pasta.filePath(QStringLiteral("C"));
    // Protected with the key file chosen in SetUp, which Inicia_NFe needs to read it back; the
    // expected password is the plain text.
    const QByteArray protegida = core::proteger(QStringLiteral("pfx-123")).toUtf8();
    // The third case shows that Ambiente and FormaEmissao in the file are ignored: production and
    // normal emission are set regardless. The last shows the clean-up of values: "4A 0b 12"
    // becomes 4A0B12, "sp" becomes SP, and the save path moves under the test root, keeping its
    // comma and losing its final backslash.
    const Caso casos[] = {
        {"sem arquivo", {}, {}, {}, {}, QStringLiteral("AL"), {}, true, false},
        {"sem as chaves", "[Geral]\r\nDANFE=0\r\n", {}, {}, {}, QStringLiteral("AL"), {}, true, false},
        {"homologação no arquivo continua produção",
         "[WebService]\r\nAmbiente=1\r\nUF=PE\r\n[Geral]\r\nFormaEmissao=5\r\n", {}, {},
         {}, QStringLiteral("PE"), {}, true, false},
        {"todas as chaves",
         "[Certificado]\r\nSenha=" + protegida + "\r\nNumSerie=4A 0b 12\r\nCaminho=C:\\cert.pfx\r\n"
         "[Geral]\r\nSalvar=0\r\nPathSalvar=C:\\Ombrisa\\NFe, Salvas\\\r\nLogoMarca=C:\\Ombrisa\\logo.bmp\r\n"
         "[WebService]\r\nUF=sp\r\nVisualizar=1\r\n",
         QStringLiteral("pfx-123"), QStringLiteral("4A0B12"), raiz + QStringLiteral("/Ombrisa/NFe, Salvas"),
         QStringLiteral("SP"), raiz + QStringLiteral("/Ombrisa/logo.bmp"), false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Drops the previous case's file, since a case with empty text must run with none at all.
        QFile::remove(ini);
        if (!c.ini.isEmpty())
            gravar(c.ini);
        // Puts the earlier values back, so each result comes from this run and not from the case
        // before.
        SetUp();
        nfe::Inicia_NFe(componente, ini);
        const nfe::TConfiguracoesNFe& k = componente.Configuracoes();
        EXPECT_EQ(k.Certificados.Senha(), c.senha);
        EXPECT_EQ(k.Certificados.NumeroSerie(), c.serie);
        EXPECT_EQ(k.Geral.FormaEmissao, nfe::teNormal);
        EXPECT_EQ(k.Geral.Salvar, c.salvar);
        EXPECT_EQ(k.Arquivos.PathSalvarConfig, c.pathSalvar);
        EXPECT_EQ(k.Geral.ModeloDF, nfe::moNFe);
        EXPECT_EQ(k.Geral.VersaoDF, nfe::ve400);
        EXPECT_EQ(k.WebServices.UF(), c.uf);
        EXPECT_EQ(k.WebServices.Ambiente, nfe::taProducao);
        EXPECT_EQ(k.WebServices.Visualizar, c.visualizar);
        EXPECT_EQ(danfe.TipoDANFE, nfe::tiRetrato);
        EXPECT_EQ(danfe.Logo, c.logo);
        // what the start-up does not set keeps the system's value
        EXPECT_EQ(k.Arquivos.PathSchemas, platform::mapearCaminho(QStringLiteral("C:\\Ombrisa\\Server\\Schemas\\")));
    }
}

// Loading is all or nothing: one value that cannot be read raises ErroConfiguracao and no setting
// changes.
TEST_F(IniciaNFe, ValorIlegivelNaoMudaNada) {
    QTemporaryDir outra;
    // The order matters: the secret is protected under another key file, then the fixture's own is
    // restored, so the text is well formed but unreadable here.
    core::definirArquivoChaveInstalacao(outra.filePath(QStringLiteral("outra.chave")));
    const QByteArray deOutra = core::proteger(QStringLiteral("pfx")).toUtf8();
    core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
    for (const QByteArray& texto : {QByteArray("[Certificado]\r\nSenha=") + deOutra + "\r\n",
                                    QByteArray("[WebService]\r\nUF=XX\r\n")}) {
        gravar(texto);
        EXPECT_THROW(nfe::Inicia_NFe(componente, ini), core::ErroConfiguracao);
        // The second file has no password, which on a successful load would have emptied this
        // field; the old value shows that nothing was applied before the state was rejected.
        EXPECT_EQ(componente.Configuracoes().Certificados.Senha(), QStringLiteral("anterior"));
        EXPECT_EQ(componente.Configuracoes().WebServices.Ambiente, nfe::taHomologacao);
        EXPECT_EQ(danfe.Logo, QStringLiteral("/anterior.bmp"));
    }
}

}  // namespace
