#include "compras/ui/download_xml.h"
#include "compras/ui/importa_nfe.h"
#include "compras/ui/manifestacao.h"
#include "core/configuracao_local.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "nfe/fuso_horario.h"
#include "nfe_servicos/modulo_nfe.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/distribuicao_teste.h"
#include "support/servidor_sefaz.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Used twice and must stay the same string: servicos.ini names it as the SOAP action of the
// distribution service, and the tests script the server's replies under it.
const QString kAcaoDist = u("http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse");
// the key of tests/compras/xml/nota_fornecedor.xml
const QString kChave = u("35261212345678000195550010000001231123456781");
const QString kAcaoConsulta = u("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF");

// The authority's answer to the query of the fixture's key.
QString situacao(int cStat, const QString& xMotivo) {
    // The protocol inside the answer stays 100 (authorised) whatever cStat is passed. With
    // situacao(101, ...) the outer status alone says that the note was cancelled.
    return teste::respostaSituacaoSefaz(cStat, xMotivo, kChave,
                                        teste::protocoloSefaz(kChave, 100, u("Autorizado o uso da NF-e"),
                                                              u("135260000000123"), u("DOVN8r1PvfCwFqpZejbyHtcskJY=")));
}

// Needs OMBRISA_FONTES to name the source tree. EXPECT does not stop the caller, so a missing file
// records a failure and the test goes on with an empty string.
QString fixture() {
    QFile f(qEnvironmentVariable("OMBRISA_FONTES") + u("/tests/compras/xml/nota_fornecedor.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

// Pads to 15 digits with zeros: nsu(2) is "000000000000002".
QString nsu(int n) { return QStringLiteral("%1").arg(n, 15, 10, QLatin1Char('0')); }

// Polls up to 1200 times at 50 ms, about 60 seconds. qWait runs the event loop between checks, so
// timers and network replies can progress while the test waits. The condition is evaluated once
// more at the end, so it must be harmless to call repeatedly.
bool esperar(const std::function<bool()>& pronto) {
    // generous: a TLS exchange under the sanitizers on a loaded machine takes seconds
    for (int i = 0; i < 1200 && !pronto(); ++i)
        QTest::qWait(50);
    return pronto();
}

// The data module's component, configured from the program's INI file as the screens do, talks to the test
// national environment (production, as the start-up always sets it).
class TelaManifestacao : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;
    teste::CertificadosSefaz certificados;
    // Built from certificados, so it has to be declared after it: members are constructed in
    // declaration order and destroyed in reverse.
    teste::ServidorSefaz servidor{certificados};
    // The application directory found before the test, given back in TearDown.
    QString programa;

    // The folders and the key file are redirected before the module is created and the INI is
    // written, so the set-up works on the temporary folder. The module must be installed before
    // DUVoNFe1 and executar, since both go through core::frmmodulo().
    void SetUp() override {
        core::adotarFormatosBrasileiros();
        programa = platform::sDiretorioAplicacao();
        platform::definirDiretorioAplicacao(pasta.path());
        platform::definirRaizC(pasta.filePath(u("C")));
        core::definirArquivoChaveInstalacao(pasta.filePath(u("ombrisa.chave")));
        nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzPCN);
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        {
            // The inner scope closes the file, which flushes it to disk before the component is
            // configured. The password goes in through core::proteger, and PathSalvar is the "nfe"
            // folder where the tests later look for downloaded notes.
            QFile ini(core::arquivoIniPrograma());
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write((u("[Certificado]\r\nSenha=") + core::proteger(teste::kSenhaPfxSefaz) +
                       u("\r\n[Geral]\r\nPathSalvar=") + pasta.filePath(u("nfe")) + u("\r\n[WebService]\r\nUF=SP\r\n"))
                          .toUtf8());
        }
        QFile t(pasta.filePath(u("servicos.ini")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // Sends three services to paths of the local server: distribution and events under the
        // national section, the query by key under São Paulo's, matching UF=SP in the program's
        // INI. The separate paths let a test tell from a request which service was called.
        t.write((u("[NFe_AN_P]\r\nNFeDistribuicaoDFe_1.00=") + servidor.url(u("/ws/dist")) +
                 u("\r\nRecepcaoEvento_4.00=") + servidor.url(u("/ws/evento")) +
                 u("\r\nSoapAction=ACOES\r\n[ACOES]\r\nRecepcaoEvento_4.00=*\r\nNFeDistribuicaoDFe_1.00=") + kAcaoDist +
                 u("\r\n[NFe_SP_P]\r\nNfeConsultaProtocolo_4.00=") + servidor.url(u("/ws/consulta")) + u("\r\n"))
                    .toUtf8());
        // Closed by hand because t lives until the end of SetUp, and the text must be on disk
        // before its name is given to the component.
        t.close();
        // the import asks the note's key at the authority: authorised unless a test says otherwise
        servidor.responder(kAcaoConsulta, {situacao(100, u("Autorizado o uso da NF-e"))});
        nfe::TDUVoNFe& nfe = nfe::DUVoNFe1(core::frmmodulo());
        auto& c = nfe.Configuracoes();
        c.Arquivos.IniServicos = t.fileName();
        c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
        c.WebServices.setTimeOut(30000);  // only a hung test waits this long
        // The client's PFX and the CA file come from the same object the server was built with, so
        // both ends of the TLS exchange use one set of certificates.
        c.Certificados.setArquivoPFX(certificados.pfxCliente());
        nfe.SSL.ArquivoCAs = certificados.caPem();
        // Stored with punctuation on purpose: the first test expects the module to hold the digits
        // alone, 11222333000181.
        executar(u("update c000004 set CNPJ = '11.222.333/0001-81' where CODIGO = '000001'"));
    }
    // The module goes first, while the database and the folders it was opened on still exist;
    // banco and pasta are members and outlive TearDown. GoogleTest also runs this after a failed
    // ASSERT in SetUp.
    void TearDown() override {
        core::definirModulo(nullptr);
        nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzSistema);
        core::definirArquivoChaveInstalacao(QString());
        platform::definirRaizC(QString());
        platform::definirDiretorioAplicacao(programa);
    }
    // Commits at once, so rows prepared by a test are visible to other connections and are not
    // left in the module's open transaction.
    static void executar(const QString& sql) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(sql);
        c.confirmar();
    }
    // Reads through a new connection, which sees committed data only. A screen that writes and
    // forgets to commit fails here, though its own connection would show the change. Columns of a
    // row come back joined by "|".
    QString comprometido(const QString& sql) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        return teste::linhasConsulta(outra, sql);
    }
    // The range covers the whole of 2026, and with it the December notes used here. The click on
    // OK is what fills the grid.
    static void periodo(compras::TfrmManifestacao& t) {
        t.EdtDataIni->setDate(QDate(2026, 1, 1));
        t.EdtDataFin->setDate(QDate(2026, 12, 31));
        t.BtnOk->click();
    }
};

// The road of a supplier's note: the sync lists it, "Ciência da Operação" is registered and kept, "Download XML"
// fetches the full note and "Importar como Nota de Entrada" posts it as a purchase.
TEST_F(TelaManifestacao, DaSincronizacaoANotaDeEntrada) {
    // a cancelled note is refused by the import: this one is listed as authorised
    QString autorizada = teste::resNFe(kChave);
    // Matches the tag's literal text; if the helper's summary no longer held a 3, replace would
    // change nothing and the note would not be listed as authorised.
    autorizada.replace(u("<cSitNFe>3</cSitNFe>"), u("<cSitNFe>1</cSitNFe>"));
    executar(u("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('01', 'NFE', 'NFE', '55')"));
    executar(u("update c000001 set PLANO_PAGTO_FORN = '000030'"));
    executar(u("insert into c000025 (CODIGO, PRODUTO, CODBARRA, PRECOVENDA, QTDE_EMBALAGEM) values "
               "('000900', 'REFRIGERANTE COLA 2 L', '7891000100103', 5.5, 12)"));
    // Two replies under one action, taken in order: the sync gets the summary with NSU 1, and the
    // later download gets the full note with NSU 2. A sync that asked twice would use up the
    // download's reply.
    servidor.responder(kAcaoDist,
                       {teste::respostaDistribuicaoSefaz(
                            138, u("Documento(s) localizado(s)"),
                            teste::docZip(nsu(1), u("resNFe_v1.01.xsd"), autorizada), nsu(1), nsu(1)),
                        teste::respostaDistribuicaoSefaz(
                            138, u("Documento(s) localizado(s)"),
                            teste::docZip(nsu(2), u("procNFe_v4.00.xsd"), fixture()), nsu(2), nsu(2))});

    compras::TfrmManifestacao t;
    EXPECT_EQ(t.windowTitle(), u("Download NFe de entrada"));
    EXPECT_EQ(core::frmmodulo().sCNPJEmpresa, u("11222333000181"));
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    EXPECT_EQ(t.opMani->currentText(), u("Ciência da Operação"));

    t.bsincronizar->click();
    EXPECT_TRUE(esperar([&] {
        return t.status->currentMessage().startsWith(u("Sincronização Finalizada!"));
    })) << t.status->currentMessage().toStdString();
    EXPECT_EQ(t.status->currentMessage(), u("Sincronização Finalizada! (1) Consultas Realizadas e ( 1 ) Notas Encontradas"));
    EXPECT_TRUE(t.pnlBotoes->isEnabled());
    EXPECT_EQ(t.grade->rowCount(), 0);  // the list is read again by "OK"
    periodo(t);
    ASSERT_EQ(t.grade->rowCount(), 1);
    EXPECT_EQ(t.grade->item(0, 5)->text(), kChave);
    EXPECT_EQ(t.grade->item(0, 4)->text(), u("Sem Manifestação"));  // the summary's situation

    // Without the registered event the download is refused on the screen. The request count stays
    // at 1, the sync's own, which proves that nothing was sent.
    t.bdownload->click();
    EXPECT_EQ(t.status->currentMessage(), u("Você precisa primeiro Manifestar ciência de operação!"));
    EXPECT_EQ(servidor.requisicoes().size(), 1u);

    // Two levels of status: 128 for the batch and 135 for the event in it. The key and event type
    // 210210 are those of the note and the option sent by the button.
    servidor.responder(u(""), {teste::respostaEventoSefaz(
                                  128, u("Lote processado"),
                                  {u("<tpAmb>1</tpAmb><verAplic>AN_1.0</verAplic><cOrgao>91</cOrgao><cStat>135</cStat>"
                                     "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>") +
                                   kChave +
                                   u("</chNFe><tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>"
                                     "2026-12-16T10:31:00-03:00</dhRegEvento><nProt>891260000000001</nProt>")})});
    // No waiting here: the next lines check the result straight away, so the click has to return
    // with the exchange finished. On failure the last dialog's text is printed, as it may carry
    // the reason.
    t.benviar->click();
    EXPECT_EQ(t.status->currentMessage(), u("Evento associado a nota com sucesso..."))
        << (dialogos->chamadas.empty() ? std::string() : dialogos->chamadas.back().texto.toStdString());
    EXPECT_EQ(comprometido(u("select SIT_CONF from NOTAS_MANIFESTACAO")), u("4"));
    ASSERT_EQ(t.grade->rowCount(), 1);
    EXPECT_EQ(t.grade->item(0, 4)->text(), u("Ciência de Operação"));
    EXPECT_TRUE(QString::fromUtf8(servidor.requisicoes().back().corpo).contains(u("<tpEvento>210210</tpEvento>")));

    auto& conf = nfe::DUVoNFe1(core::frmmodulo()).Configuracoes();
    // The flag is remembered because the download must leave the shared configuration as it found
    // it, whatever it sets while saving the file.
    const bool salvar = conf.Geral.Salvar;
    t.bdownload->click();
    EXPECT_EQ(t.status->currentMessage(), u("Documento(s) localizado(s)"));
    EXPECT_TRUE(QFile::exists(pasta.filePath(u("nfe/") + kChave + u("-nfe.xml"))));
    // A second copy under year and month, in "Down". The next test puts its XML at this same path
    // before it clicks the import button.
    EXPECT_TRUE(QFile::exists(pasta.filePath(u("nfe/202612/Down/") + kChave + u("-nfe.xml"))));
    EXPECT_EQ(conf.Geral.Salvar, salvar);

    // bimportar->click() blocks while the import dialog is open, so the timer is queued first and
    // fires inside the dialog's event loop. ASSERT in a lambda leaves just the lambda; viu shows
    // that it ran to its end.
    bool viu = false;
    QTimer::singleShot(0, [&] {
        auto* imp = qobject_cast<compras::Tfrmimporta_nfe*>(QApplication::activeModalWidget());
        ASSERT_NE(imp, nullptr);
        ASSERT_TRUE(esperar([&] { return imp->enota->text() == u("000123"); }));
        EXPECT_EQ(imp->eid->text(), kChave);
        imp->grade->setFocus();
        QTest::keyClick(imp->grade, Qt::Key_Down);
        QTest::keyClick(imp, Qt::Key_F2);
        viu = true;
    });
    t.bimportar->click();
    ASSERT_TRUE(viu);
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(dialogos->chamadas.back().texto, u("Importação Concluida Com Sucesso!"));
    EXPECT_EQ(comprometido(u("select NUMERO, CHAVE from c000087")), u("000123|") + kChave);
    EXPECT_EQ(comprometido(u("select count(*) from c000046 where CODNOTA = (select CODIGO from c000087)")), u("2"));
}

// "Importar como Nota de Entrada" on a note listed as authorised that the issuer has cancelled since: the query of
// its key refuses it, the list shows it cancelled, and nothing is posted.
TEST_F(TelaManifestacao, ImportarNotaCanceladaDepoisDeListadaRecusadoPelaConsulta) {
    // Starts where the first test stands after the event: SIT_CONF 4 is what it saw committed
    // then. SIT_NF 0 must turn into 2 once the query reports the cancellation.
    executar(u("insert into NOTAS_MANIFESTACAO (CHAVE_NOTA, DATA_ENTRADA, SIT_NF, SIT_CONF) values ('") + kChave +
             u("', '2026-12-10', '0', '4')"));
    const QString arquivo = pasta.filePath(u("nfe/202612/Down/") + kChave + u("-nfe.xml"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(arquivo).absolutePath()));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fixture().toUtf8());
    f.close();
    // Scripted after SetUp's answer 100 for the same action. The expected dialog quotes 101, so
    // this is the reply the import has to receive.
    servidor.responder(kAcaoConsulta, {situacao(101, u("Cancelamento de NF-e homologado"))});

    compras::TfrmManifestacao t;
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    periodo(t);
    ASSERT_EQ(t.grade->rowCount(), 1);
    bool viu = false;
    QTimer::singleShot(0, [&] {
        auto* imp = qobject_cast<compras::Tfrmimporta_nfe*>(QApplication::activeModalWidget());
        ASSERT_NE(imp, nullptr);
        // Waits for the refusal, then checks that no note number was loaded. reject() is needed
        // because the dialog stays open after the error, and the click below returns only when it
        // closes.
        EXPECT_TRUE(esperar([&] { return !dialogos->chamadas.empty(); }));
        EXPECT_TRUE(imp->enota->text().isEmpty());
        imp->reject();
        viu = true;
    });
    t.bimportar->click();
    ASSERT_TRUE(viu);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, u("erro"));
    EXPECT_EQ(dialogos->chamadas[0].texto,
              u("Esta nota foi cancelada pelo emitente (consulta à SEFAZ: 101 - Cancelamento de NF-e homologado) e não "
                "pode ser importada."));
    const auto pedidos = servidor.requisicoes();
    ASSERT_FALSE(pedidos.empty());
    EXPECT_EQ(pedidos.back().caminho, QByteArray("/ws/consulta"));
    EXPECT_EQ(comprometido(u("select SIT_NF from NOTAS_MANIFESTACAO")), u("2"));
    EXPECT_EQ(comprometido(u("select count(*) from c000087")), u("0"));
}

// A sync that meets a refusal keeps the buttons usable and says why; "Sincronizar" during a run does nothing; the
// irrevocable events ask first, and "No" sends nothing.
TEST_F(TelaManifestacao, ErroNaSincronizacaoEConfirmacaoDosEventos) {
    servidor.responder(kAcaoDist, {teste::respostaDistribuicaoSefaz(656, u("Rejeição: Consumo Indevido"))});
    compras::TfrmManifestacao t;
    t.show();
    // Set by hand to imitate a sync in progress. The short wait gives a wrongly started request
    // time to reach the server; the flag is then cleared by hand, as no real run exists to do it.
    core::frmmodulo().EMSincronizacaoMani = true;
    t.bsincronizar->click();
    QTest::qWait(50);
    EXPECT_TRUE(servidor.requisicoes().empty());
    core::frmmodulo().EMSincronizacaoMani = false;
    t.bsincronizar->click();
    EXPECT_TRUE(esperar([&] { return t.status->currentMessage().startsWith(u("Erro na Sincronização... ")); }));
    EXPECT_EQ(t.status->currentMessage(), u("Erro na Sincronização... Rejeição: Consumo Indevido"));
    EXPECT_TRUE(t.pnlBotoes->isEnabled());
    // The flag must be cleared on failure too; left set, it would make later clicks on the sync
    // button do nothing.
    EXPECT_FALSE(core::frmmodulo().EMSincronizacaoMani);

    executar(u("insert into NOTAS_MANIFESTACAO (CHAVE_NOTA, DATA_ENTRADA, SIT_CONF) values ('") + kChave +
             u("', '2026-12-10', '0')"));
    periodo(t);
    ASSERT_EQ(t.grade->rowCount(), 1);
    // Both options must ask, name the chosen event in the question and have "No" as the default
    // answer. The scripted answer is false, so neither round may send anything.
    for (int i : {2, 3}) {
        t.opMani->setCurrentIndex(i);
        dialogos->respostas = {false};
        t.benviar->click();
        ASSERT_FALSE(dialogos->chamadas.empty());
        EXPECT_EQ(dialogos->chamadas.back().tipo, u("pergunta"));
        EXPECT_FALSE(dialogos->chamadas.back().padraoSim);
        EXPECT_TRUE(dialogos->chamadas.back().texto.contains(t.opMani->currentText()));
    }
    // a reason too short is refused before anything is sent
    t.opMani->setCurrentIndex(2);
    dialogos->respostas = {true};
    dialogos->textos = {u("curta")};
    t.benviar->click();
    EXPECT_EQ(dialogos->chamadas.back().tipo, u("aviso"));
    // The single request is still the failed sync's: two refused confirmations and the five-letter
    // reason "curta" added none, and SIT_CONF stays 0.
    EXPECT_EQ(servidor.requisicoes().size(), 1u);
    EXPECT_EQ(comprometido(u("select SIT_CONF from NOTAS_MANIFESTACAO")), u("0"));
}

// "Importar XML On-Line": the download screen fetches the note by key with the company's certificate, into the
// folder Config.ini names, and the import reads it there; a failed download keeps the screen with the captcha empty.
TEST_F(TelaManifestacao, ImportarXmlOnLine) {
    // Written to the application directory, which SetUp pointed at pasta. It is a different file
    // from the program's INI and names the download folder.
    QFile ini(pasta.filePath(u("Config.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write((u("[Pasta]\r\nPasta=") + pasta.filePath(u("baixados")) + u("\r\n")).toUtf8());
    ini.close();
    servidor.responder(kAcaoDist,
                       {teste::respostaDistribuicaoSefaz(137, u("Nenhum documento localizado")),
                        teste::respostaDistribuicaoSefaz(138, u("Documento(s) localizado(s)"),
                                                         teste::docZip(nsu(2), u("procNFe_v4.00.xsd"), fixture()))});
    // A dot after the tenth digit, "3526121234.5678...", as a user might type or paste it. The
    // saved file is expected under the plain key, so the screen has to drop the dot.
    const QString digitada = kChave.left(10) + u(".") + kChave.mid(10);

    compras::Tfrmimporta_nfe imp;
    // imp is never shown, so isVisible() would be false for its children; isVisibleTo tells
    // whether the button would appear along with its parent.
    EXPECT_TRUE(imp.bimporta_online->isVisibleTo(&imp));
    int passo = 0;
    std::function<void()> naTela = [&] {
        auto* d = qobject_cast<compras::TfrmDownloadXMLNFe*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->carregar();
        EXPECT_EQ(d->EditPasta->text(), pasta.filePath(u("baixados")));
        // without a certificate nothing can be fetched
        d->EditChave->setText(digitada);
        d->EditCaptcha->setText(u("ABC"));
        // This attempt must stop before reaching the server: the next one receives 137, the first
        // scripted reply, so none was used up here.
        d->BtnBaixar->click();
        EXPECT_TRUE(dialogos->chamadas.back().texto.contains(u("certificado"))) << dialogos->chamadas.back().texto.toStdString();
        EXPECT_TRUE(d->EditCaptcha->text().isEmpty());
        EXPECT_TRUE(d->isVisible());
        d->BtnBuscarCertificado->click();
        // The captcha was emptied by the failure above and is not typed again, yet the request
        // goes out and brings back the server's own message.
        d->BtnBaixar->click();  // 137
        EXPECT_EQ(dialogos->chamadas.back().texto, u("Nenhum documento localizado"));
        d->EditCaptcha->setText(u("ABC"));
        QTest::keyClick(d->EditCaptcha, Qt::Key_Return);  // 138: the screen closes
        passo = 1;
    };
    // the certificate: the one the component uses, picked by "Buscar Certificado"
    nfe::DUVoNFe1(core::frmmodulo()).Configuracoes().Certificados.setNumeroSerie({});
    // Queued before importarOnline, which blocks on the modal download screen. passo stays 0 if
    // the lambda stops early, so the check after the call catches it.
    QTimer::singleShot(0, naTela);
    imp.importarOnline();
    ASSERT_EQ(passo, 1);
    // Here the file is named by the key alone, without the "-nfe" suffix used by the other
    // screen's downloads.
    EXPECT_TRUE(QFile::exists(pasta.filePath(u("baixados/") + kChave + u(".xml"))));
    EXPECT_EQ(imp.enota->text(), u("000123"));
    EXPECT_EQ(imp.eid->text(), kChave);

    // a file gone meanwhile is said so
    compras::Tfrmimporta_nfe outra;
    outra.importaXML(pasta.filePath(u("baixados/nao_existe.xml")));
    EXPECT_EQ(dialogos->chamadas.back().tipo, u("Mensagem"));
    EXPECT_EQ(dialogos->chamadas.back().titulo, u("Ombrisa"));
    EXPECT_EQ(dialogos->chamadas.back().texto, u("O arquivo XML para importação esta ausente."));
}

}  // namespace
