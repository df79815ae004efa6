/*
 * Drives the invoice settings panel through its widgets and checks what reaches the component, the
 * ini file and the user. The fixture redirects the program folder, the C root, the installation
 * key and the ini into one temporary folder, and replaces the permission check and the dialogs
 * with recorders that a test can script. A test builds the panel over the fixture's component, may
 * load it with AplicarConfiguracaoNFe, edits or clicks, then compares fields, component and file
 * bytes. The globals changed at the start are put back at the end.
 */
#include "core/relatorios.h"
#include "core/segredo.h"
#include "fiscal/ui/nfe_configuracao.h"
#include "platform/caminhos.h"
#include "support/dialogos_roteiro.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using fiscal::PainelConfiguracaoNFe;

class PainelNFe : public testing::Test {
protected:
    QTemporaryDir pasta;
    QString ini;
    QString diretorioAnterior, raizAnterior;
    teste::RoteiroInstalado dialogos;
    // Answer given to the permission request; false until a test changes it, so a save is refused
    // by default.
    bool liberar = false;
    QStringList pedidos;
    fiscal::ComponentesNFe k;

    void SetUp() override {
        diretorioAnterior = platform::sDiretorioAplicacao();
        raizAnterior = platform::raizC();
        platform::definirDiretorioAplicacao(pasta.path());
        platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        ini = pasta.filePath(QStringLiteral("ombrisa.ini"));
        // The callback reads liberar when it is called, so a test can flip it between two clicks.
        // It captures this, hence TearDown must clear it before the fixture goes away.
        core::definirAutentica([this](const QString& operacao, int nivel) {
            pedidos << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
            return liberar;
        });
    }
    void TearDown() override {
        core::definirAutentica({});
        core::definirArquivoChaveInstalacao(QString());
        platform::definirRaizC(raizAnterior);
        platform::definirDiretorioAplicacao(diretorioAnterior);
    }
    // Keeps the calls of type erro as "title: text" and does not clear the record, so the count
    // grows over a test; an unchanged size after a step means that the step raised no new error.
    QStringList erros() {
        QStringList e;
        for (const auto& c : dialogos->chamadas)
            if (c.tipo == QLatin1String("erro"))
                e << c.titulo + QStringLiteral(": ") + c.texto;
        return e;
    }
};

TEST_F(PainelNFe, PrimeiroInicioMostraOsPadroesComAIntegracaoEscondida) {
    PainelConfiguracaoNFe p(k.DUVoNFe1, ini);
    p.show();
    ASSERT_TRUE(p.AplicarConfiguracaoNFe());
    EXPECT_EQ(p.cbUF->currentText(), QStringLiteral("AL"));
    EXPECT_EQ(p.rgTipoAmb->checkedId(), 0);
    EXPECT_EQ(p.rgFormaEmissao->checkedId(), 0);
    EXPECT_EQ(p.rgTipoDanfe->checkedId(), 0);
    EXPECT_TRUE(p.ckSalvar->isChecked());
    EXPECT_FALSE(p.ckHabIntegracao->isChecked());
    EXPECT_FALSE(p.gbIntegracao->isVisible());
    EXPECT_FALSE(p.rgTipoIntegracao->isVisible());
    EXPECT_EQ(k.DUVoNFe1.Configuracoes().WebServices.UF(), QStringLiteral("AL"));
    EXPECT_EQ(erros(), QStringList());
}

TEST_F(PainelNFe, SalvarPedeALiberacaoDeConfiguracoesGravaEAplica) {
    PainelConfiguracaoNFe p(k.DUVoNFe1, ini);
    p.show();
    p.AplicarConfiguracaoNFe();
    // Attached after the load, so the count of 1 below belongs to the click on the checkbox.
    QSignalSpy integracao(&p, &PainelConfiguracaoNFe::integracaoHabilitada);
    p.edtNumSerie->setFocus();
    // Spaces and lower case go in here; after the save the field must read AB12CD.
    QTest::keyClicks(p.edtNumSerie, QStringLiteral(" ab 12 cd "));
    QTest::keyClicks(p.edtSenha, QStringLiteral("pfx-Secreta"));
    p.cbUF->setCurrentText(QStringLiteral("PE"));
    p.rgTipoAmb->button(1)->click();
    p.ckHabIntegracao->click();
    EXPECT_TRUE(p.gbIntegracao->isVisible());
    ASSERT_EQ(integracao.count(), 1);
    EXPECT_TRUE(integracao.at(0).at(0).toBool());
    QTest::keyClicks(p.edtDbName, QStringLiteral("emporium"));
    p.mmEmailMsg->setPlainText(QStringLiteral("Olá"));

    p.bsalvar->click();
    EXPECT_EQ(pedidos, QStringList({"Configurações/4"}));
    EXPECT_EQ(erros(), QStringList({"Erro!: Acesso não permitido!"}));
    // A refused save must leave no file behind, so permission has to be settled before anything is
    // written.
    EXPECT_FALSE(QFile::exists(ini));

    liberar = true;
    p.bsalvar->click();
    ASSERT_TRUE(QFile::exists(ini));
    EXPECT_EQ(erros().size(), 1);
    // shown back as the component keeps it
    EXPECT_EQ(p.edtNumSerie->text(), QStringLiteral("AB12CD"));
    EXPECT_EQ(p.edtDbName->text(), QStringLiteral("emporium"));
    EXPECT_EQ(p.mmEmailMsg->toPlainText(), QStringLiteral("Olá"));
    const nfe::TConfiguracoesNFe& c = k.DUVoNFe1.Configuracoes();
    EXPECT_EQ(c.WebServices.UF(), QStringLiteral("PE"));
    EXPECT_EQ(c.WebServices.Ambiente, nfe::taHomologacao);
    EXPECT_EQ(c.Certificados.Senha(), QStringLiteral("pfx-Secreta"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The component holds the password as typed, while the file must not contain those bytes.
    EXPECT_FALSE(bytes.contains("pfx-Secreta"));
    EXPECT_TRUE(bytes.contains("Mensagem=4F6CE10D0A\r\n"));
}

TEST_F(PainelNFe, ChaveInvalidaENomeadaEORestoMostrado) {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[WebService]\r\nUF=XX\r\n[Proxy]\r\nHost=proxy.loja\r\n");
    f.close();
    PainelConfiguracaoNFe p(k.DUVoNFe1, ini);
    // One bad value makes the load return false and leaves the component untouched: UF stays SP
    // and the proxy host empty, even though Host was read and is shown in its field.
    EXPECT_FALSE(p.AplicarConfiguracaoNFe());
    ASSERT_EQ(erros().size(), 1);
    EXPECT_TRUE(erros().at(0).contains(QStringLiteral("WebService/UF"))) << erros().at(0).toStdString();
    EXPECT_EQ(p.edtProxyHost->text(), QStringLiteral("proxy.loja"));
    EXPECT_EQ(k.DUVoNFe1.Configuracoes().WebServices.UF(), QStringLiteral("SP"));
    EXPECT_EQ(k.DUVoNFe1.Configuracoes().WebServices.ProxyHost(), QString());
}

TEST_F(PainelNFe, BotoesDeArquivoPoemOEscolhidoNoCampo) {
    PainelConfiguracaoNFe p(k.DUVoNFe1, ini);
    struct Caso {
        QPushButton* botao;
        QLineEdit* campo;
        QString titulo, filtro;
    };
    const Caso casos[] = {
        {p.sbtnCaminhoCert, p.edtCaminho, QStringLiteral("Selecione o Certificado"),
         QStringLiteral("Arquivos PFX (*.pfx);;Todos os Arquivos (*.*)")},
        {p.sbtnLogoMarca, p.edtLogoMarca, QStringLiteral("Selecione o Logo"),
         QStringLiteral("Arquivos BMP (*.bmp);;Todos os Arquivos (*.*)")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo.toStdString());
        c.campo->setText(QStringLiteral("anterior"));
        // Cleared for each button so that its two clicks give two recorded dialogs, the first of
        // which carries this case's title and filter.
        dialogos->chamadas.clear();
        dialogos->textos.push_back(std::nullopt);  // cancelled: the field keeps its text
        c.botao->click();
        EXPECT_EQ(c.campo->text(), QStringLiteral("anterior"));
        dialogos->textos.push_back(QStringLiteral("/loja/escolhido"));
        c.botao->click();
        EXPECT_EQ(c.campo->text(), QStringLiteral("/loja/escolhido"));
        ASSERT_EQ(dialogos->chamadas.size(), 2u);
        EXPECT_EQ(dialogos->chamadas.at(0).titulo, c.titulo);
        EXPECT_EQ(dialogos->chamadas.at(0).texto, c.filtro);
    }
}

}  // namespace
