/*
 * Drives the settings dialog Tfrmconfig against a test database and checks what reaches the
 * tables, the FTP file and the data module in memory. The fixture publishes a loaded module, seeds
 * rows through that module's connection and reads results back over a separate one, so a value
 * still pending in the dialog's own transaction is not taken for a stored one. A test seeds first,
 * then opens the dialog, since the controls are filled from what is stored by then. Modal windows
 * are answered by a timer queued before the click, message boxes by the scripted `dialogos`.
 */
#include "core/config_ftp.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/segredo.h"
#include "app/config.h"
#include "nfe/certificado.h"
#include "nfe_servicos/modulo_nfe.h"
#include "support/servidor_sefaz.h"
#include "core/ui/localizar.h"
#include "platform/caminhos.h"
#include "platform/mascara.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Googletest builds a new fixture for each test, so the folder, the database and the dialog script
// are not shared between tests; what SetUp installs globally has to be taken down by hand.
class TelaConfig : public ::testing::Test {
protected:
    // Declared first, hence destroyed last: the folder outlives the database and the script
    // declared after it.
    QTemporaryDir pasta;
    teste::BancoTeste banco;
    // `respostas` holds the answers to questions and `textos` the file paths, both used in order;
    // `chamadas` records the calls, which the tests check by index.
    teste::RoteiroInstalado dialogos;

    // The paths are redirected to the temporary folder before the module exists, so nothing loaded
    // afterwards resolves to the real installation. The module is moved into place last, with its
    // connection open and settings and issuer loaded; code reaching it through frmmodulo() never
    // meets it half prepared.
    void SetUp() override {
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->carregarConfiguracoes();
        m->carregarEmitente();
        core::definirModulo(std::move(m));
    }
    // Runs before the fixture's members are destroyed, so the module is withdrawn while its
    // database still exists.
    void TearDown() override {
        core::definirModulo(nullptr);
        core::definirArquivoChaveInstalacao({});
    }
    // Commits at once; without that, the separate connections used for reading back would miss the
    // seeded rows.
    void executar(const QString& sql) {
        db::Conexao& c = core::frmmodulo().Conexao;
        db::Consulta(c, sql).executar();
        c.confirmar();
    }
    // The column name is spliced into the SQL because an identifier cannot be a bound parameter,
    // so pass fixed names. The result of proxima() is not checked: c000001 must hold its settings
    // row.
    QVariant lido(const QString& coluna) {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, QStringLiteral("select %1 from c000001").arg(coluna));
        q.proxima();
        return q.valor(0);
    }
    // Reads the issuer's stored name apart from the module's `vemp_nome`, so a test can tell a
    // change held in memory from one that was committed.
    QString emitenteGravado() {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, QStringLiteral("select NOME from c999999"));
        q.proxima();
        return q.texto(QStringLiteral("NOME"));
    }
};

// Sets values a control can't represent beside ones it can, and pins which of them a save
// overwrites. A list writes its position even when nothing is selected (7 becomes -1), while a
// button group with nothing checked leaves the column alone (9 stays 9).
TEST_F(TelaConfig, ListasGuardamPosicoesEColunasGuardadasSobrevivem) {
    executar(QStringLiteral("update c000001 set RAMO_ATIVIDADE = 4, VENDA_TIPONOTA = 7, ENTREGA_IMPRESSAO = 0, "
                            "DESCONTO_AVISTA = 1.23456, CASAS_DECIMAIS_QTDE = 0, VS_CLIENTE_VISTA = '000123', "
                            "ULTNSU = '000000000000042', EMAIL_MENSAGEM = 'corpo', NF_TIPO = 9"));
    {
        core::Tfrmconfig tela;
        EXPECT_EQ(tela.windowTitle(), QStringLiteral("CONFIGURAÇÕES | Painel"));
        QComboBox* venda = tela.lista(QStringLiteral("VENDA_TIPONOTA"));
        ASSERT_NE(venda, nullptr);
        EXPECT_EQ(venda->count(), 5);
        // Five entries take positions 0 to 4, so the stored 7 selects nothing.
        EXPECT_EQ(venda->currentIndex(), -1);
        EXPECT_EQ(tela.grupo(QStringLiteral("RAMO_ATIVIDADE"))->checkedId(), 4);
        EXPECT_EQ(tela.grupo(QStringLiteral("NF_TIPO"))->checkedId(), -1);
        // The 4 in the caption is part of the text, not the position: this entry is stored as 2,
        // as checked below.
        tela.lista(QStringLiteral("ENTREGA_IMPRESSAO"))->setCurrentText(QStringLiteral("4 - CARTA MATRICIAL"));
        ASSERT_TRUE(tela.gravar());
    }
    EXPECT_EQ(lido(QStringLiteral("VENDA_TIPONOTA")).toInt(), -1);
    EXPECT_EQ(lido(QStringLiteral("ENTREGA_IMPRESSAO")).toInt(), 2);
    EXPECT_EQ(lido(QStringLiteral("RAMO_ATIVIDADE")).toInt(), 4);
    // none of the invoice kinds checked: the value stays
    EXPECT_EQ(lido(QStringLiteral("NF_TIPO")).toInt(), 9);
    // untouched values the controls round or stored-only columns are kept
    EXPECT_DOUBLE_EQ(lido(QStringLiteral("DESCONTO_AVISTA")).toDouble(), 1.23456);
    EXPECT_EQ(lido(QStringLiteral("CASAS_DECIMAIS_QTDE")).toInt(), 0);
    EXPECT_EQ(lido(QStringLiteral("VS_CLIENTE_VISTA")).toString(), QStringLiteral("000123"));
    EXPECT_EQ(lido(QStringLiteral("ULTNSU")).toString(), QStringLiteral("000000000000042"));
    EXPECT_EQ(lido(QStringLiteral("EMAIL_MENSAGEM")).toString(), QStringLiteral("corpo"));
}

TEST_F(TelaConfig, FormaDoBoletoEscolhidaEntreAsFormasDePagamento) {
    executar(QStringLiteral("insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000001', 'CARTEIRA', 4)"));
    executar(QStringLiteral("insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000002', 'BOLETO BANCARIO', 10)"));
    executar(QStringLiteral("update c000001 set BOLETO_FORMAPGTO = 'ANTIGA'"));
    {
        core::Tfrmconfig tela;
        QComboBox* forma = tela.lista(QStringLiteral("BOLETO_FORMAPGTO"));
        ASSERT_NE(forma, nullptr);
        EXPECT_FALSE(forma->isEditable());
        // a stored name no longer among the forms is kept
        EXPECT_EQ(forma->currentText(), QStringLiteral("ANTIGA"));
        // Position 1, because one entry stands ahead of the forms read from the table.
        EXPECT_EQ(forma->findText(QStringLiteral("CARTEIRA")), 1);
        forma->setCurrentIndex(forma->findText(QStringLiteral("BOLETO BANCARIO")));
        ASSERT_TRUE(tela.gravar());
    }
    EXPECT_EQ(lido(QStringLiteral("BOLETO_FORMAPGTO")).toString(), QStringLiteral("BOLETO BANCARIO"));
}

// aplicar() writes the database and the FTP file and refreshes the module's masks while the dialog
// stays open; a later cancelar() must find nothing left to undo.
TEST_F(TelaConfig, AplicarValeNaHoraECancelarDepoisNadaDesfaz) {
    core::Tfrmmodulo& m = core::frmmodulo();
    EXPECT_EQ(platform::formatarMascara(1234.5, m.vmascara_valor), QStringLiteral("1.234,50"));
    const QString arquivo = core::arquivoConfigFtp();
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    {
        // The inner scope closes the file, flushing its contents before the dialog reads it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[CONEXAO]\r\nFTP=127.0.0.1\r\nUSUARIO=loja\r\n");
    }
    core::Tfrmconfig tela;
    // The file written above has neither port nor proxy type, so these two are the defaults.
    EXPECT_EQ(tela.eporta->text(), QStringLiteral("21"));
    EXPECT_EQ(tela.cproxyTipo->currentText(), QStringLiteral("fpcmNone"));
    EXPECT_EQ(tela.esenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(tela.eproxySenha->echoMode(), QLineEdit::Password);
    tela.esenha->setText(QStringLiteral("senha-do-ftp"));
    tela.eproxySenha->setText(QStringLiteral("senha-do-proxy"));
    // Three decimals turn the mask's ending from two zeros into three: 1234.5 goes from 1.234,50
    // to 1.234,500.
    static_cast<QSpinBox*>(tela.campo(QStringLiteral("CASAS_DECIMAIS_VALOR")))->setValue(3);
    ASSERT_TRUE(tela.aplicar());
    EXPECT_EQ(m.vmascara_valor, QStringLiteral("###,###,##0.000"));
    EXPECT_EQ(platform::formatarMascara(1234.5, m.vmascara_valor), QStringLiteral("1.234,500"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes are searched because lerConfigFtp gives the password back readable; only the
    // file itself shows that neither password was written in clear.
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("Port=21"));
    EXPECT_FALSE(bytes.contains("senha-do-ftp"));
    EXPECT_FALSE(bytes.contains("senha-do-proxy"));
    EXPECT_EQ(core::lerConfigFtp(arquivo).senha, QStringLiteral("senha-do-ftp"));

    tela.cancelar();
    EXPECT_EQ(lido(QStringLiteral("CASAS_DECIMAIS_VALOR")).toInt(), 3);
    EXPECT_EQ(m.vmascara_valor, QStringLiteral("###,###,##0.000"));
}

TEST_F(TelaConfig, PadraoDaNotaEConsultasQueAindaNaoExistem) {
    core::Tfrmconfig tela;
    tela.bpadrao->click();
    const auto valor = [&](const char* c) { return static_cast<QSpinBox*>(tela.campo(QString::fromLatin1(c)))->value(); };
    EXPECT_EQ(valor("NF_ITENS_PAGINA"), 16);
    EXPECT_EQ(valor("NF_LINHA_TRANSPORTE"), 19);
    EXPECT_EQ(valor("NF_SALTO_PAGINA"), 41);
    // the chart-of-accounts lookup: closed without a choice, the account stays
    QString titulo;
    // click() blocks inside the lookup's modal loop, so the closing has to be queued beforehand;
    // the zero timer fires within that loop. If no window opens, `titulo` is never filled and the
    // comparison fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* j = QApplication::activeModalWidget()) {
            titulo = j->windowTitle();
            j->close();
        }
    });
    tela.findChild<QPushButton*>(QStringLiteral("bloc_PLANO_VENDA_AV"))->click();
    EXPECT_EQ(titulo, QStringLiteral("PLANO DE CONTAS | Localizar"));
    // the CFOP lookup: closed without a choice, the CFOP stays
    for (const char* b : {"bloc_IND_CFOP_VENDA_DENTRO", "bloc_IND_CFOP_PERDA"}) {
        // Declared inside the loop so the title from the first button can't satisfy the check for
        // the second.
        QString cfop;
        QTimer::singleShot(0, [&] {
            if (QWidget* j = QApplication::activeModalWidget()) {
                cfop = j->windowTitle();
                j->close();
            }
        });
        tela.findChild<QPushButton*>(QString::fromLatin1(b))->click();
        EXPECT_EQ(cfop, QStringLiteral("CFOP | Localizar")) << b;
    }
    EXPECT_TRUE(static_cast<QLineEdit*>(tela.campo(QStringLiteral("PLANO_VENDA_AV")))->isReadOnly());
    ASSERT_TRUE(tela.gravar());
    EXPECT_EQ(lido(QStringLiteral("NF_SALTO_PAGINA")).toInt(), 41);
}

// alterarEmitente() is a toggle: the first call unlocks the panel, the second stores the fields
// and locks it again. The module shows the new issuer right away, but the row is kept only if
// gravar() follows; cancelar() brings both the row and the module back to EMPRESA.
TEST_F(TelaConfig, EmitenteGravadoNaAbaSoFicaComAGravacaoDaTela) {
    {
        core::Tfrmconfig tela;
        EXPECT_FALSE(tela.painelEmitente->isEnabled());
        tela.alterarEmitente();
        EXPECT_TRUE(tela.painelEmitente->isEnabled());
        EXPECT_EQ(tela.balterarEmitente->text(), QStringLiteral("Gravar"));
        tela.emitente.value(QStringLiteral("NOME"))->setText(QStringLiteral("NOVA RAZAO"));
        tela.emitente.value(QStringLiteral("ENDERECO"))->setText(QStringLiteral("RUA B"));
        tela.emitente.value(QStringLiteral("BAIRRO"))->setText(QStringLiteral("CENTRO"));
        tela.alterarEmitente();
        EXPECT_EQ(tela.balterarEmitente->text(), QStringLiteral("Alterar"));
        EXPECT_EQ(core::frmmodulo().vemp_nome, QStringLiteral("NOVA RAZAO"));
        // Address and district are joined with a dash: RUA B and CENTRO give one line.
        EXPECT_EQ(core::frmmodulo().vemp_endereco, QStringLiteral("RUA B - CENTRO"));
        tela.cancelar();
    }
    EXPECT_EQ(emitenteGravado(), QStringLiteral("EMPRESA"));
    EXPECT_EQ(core::frmmodulo().vemp_nome, QStringLiteral("EMPRESA"));

    core::Tfrmconfig tela;
    tela.alterarEmitente();
    tela.emitente.value(QStringLiteral("NOME"))->setText(QStringLiteral("NOVA RAZAO"));
    tela.alterarEmitente();
    ASSERT_TRUE(tela.gravar());
    EXPECT_EQ(emitenteGravado(), QStringLiteral("NOVA RAZAO"));
}

// Answers the next search dialog with the first row found for `texto`.
void escolherNaBusca(const QString& texto) {
    // Must be queued before the click that opens the search. `texto` is captured by value because
    // this function has returned by the time the timer fires, and a failed ASSERT leaves just the
    // callback, not the test.
    QTimer::singleShot(0, [texto] {
        auto* d = qobject_cast<core::DialogoLocalizar*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->epesquisa->setText(texto);
        d->Pesquisar();
        d->Escolher();
    });
}

TEST_F(TelaConfig, BuscasDeCidadeEDeClientePreenchemOsCampos) {
    executar(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000042', 'JOAQUIM DA SILVA')"));
    core::Tfrmconfig tela;
    escolherNaBusca(QStringLiteral("JOAQUIM"));
    tela.findChild<QPushButton*>(QStringLiteral("bloc_IND_CLIE_SAIDA"))->click();
    EXPECT_EQ(static_cast<QLineEdit*>(tela.campo(QStringLiteral("IND_CLIE_SAIDA")))->text(), QStringLiteral("000042"));
    EXPECT_EQ(static_cast<QLineEdit*>(tela.campo(QStringLiteral("IND_CLIE_SAIDA_DESC")))->text(),
              QStringLiteral("JOAQUIM DA SILVA"));

    tela.alterarEmitente();
    escolherNaBusca(QStringLiteral("MACEIÓ"));
    tela.bcidade->click();
    EXPECT_EQ(tela.emitente.value(QStringLiteral("CIDADE"))->text(), QStringLiteral("MACEIÓ"));
    EXPECT_EQ(tela.emitente.value(QStringLiteral("COD_MUNICIPIO_IBGE"))->text(), QStringLiteral("2704302"));
    // The municipality code without its first two digits: 2704302 gives 04302.
    EXPECT_EQ(tela.emitente.value(QStringLiteral("IBGE"))->text(), QStringLiteral("04302"));
    EXPECT_EQ(tela.emitenteUf->currentText(), QStringLiteral("AL"));
    // Second call of the toggle: it closes the issuer's edit so that gravar() commits it with the
    // rest.
    tela.alterarEmitente();
    ASSERT_TRUE(tela.gravar());
    EXPECT_EQ(lido(QStringLiteral("IND_CLIE_SAIDA_DESC")).toString(), QStringLiteral("JOAQUIM DA SILVA"));
    EXPECT_EQ(core::frmmodulo().vemp_cidade, QStringLiteral("MACEIÓ/AL"));
}

TEST_F(TelaConfig, SairDoTipoDeProxyAplica) {
    core::Tfrmconfig tela;
    tela.show();
    QApplication::setActiveWindow(&tela);
    // Keyboard focus needs an active window; without it the Tab below would not move the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    // The page is found by its caption and brought to the front, since a control on a hidden page
    // can't take the focus.
    for (int i = 0; i < tela.paginas->count(); ++i)
        if (tela.paginas->tabText(i) == QLatin1String("FTP"))
            tela.paginas->setCurrentIndex(i);
    tela.eproxySenha->setText(QStringLiteral("senha-do-proxy"));
    tela.cproxyTipo->setCurrentText(QStringLiteral("fpcmUserPass"));
    tela.cproxyTipo->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(tela.cproxyTipo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tela.bgravar);
    // Read before cancelar() and with no call to gravar() or aplicar(), so leaving the field is
    // what wrote the file.
    const core::ConfigFtp c = core::lerConfigFtp(core::arquivoConfigFtp());
    EXPECT_EQ(c.proxyTipo, QStringLiteral("fpcmUserPass"));
    EXPECT_EQ(c.proxyPassword, QStringLiteral("senha-do-proxy"));
    tela.cancelar();
}

}  // namespace

namespace {

TEST_F(TelaConfig, CertificadoEscolhidoGravaONumeroDeSerie) {
    teste::CertificadosSefaz certificados;
    // Maps the program's C: paths into the temporary folder, so the certificate folder below is
    // created there.
    platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
    const QString loja = platform::mapearCaminho(nfe::kPastaCertificados);
    ASSERT_TRUE(QDir().mkpath(loja));
    ASSERT_TRUE(QFile::copy(certificados.pfxCliente(), QDir(loja).filePath(QStringLiteral("empresa.pfx"))));
    ASSERT_TRUE(QFile::copy(certificados.pfxOutraAc(), QDir(loja).filePath(QStringLiteral("outra.pfx"))));
    {
        QFile ini(core::arquivoIniPrograma());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[Certificado]\r\nSenha=" + core::proteger(teste::kSenhaPfxSefaz) + "\r\n").toUtf8());
    }
    nfe::TDFeSSL empresa;
    empresa.ArquivoPFX = certificados.pfxCliente();
    empresa.DefinirSenha(teste::kSenhaPfxSefaz);
    // The expected serial is read straight from the client's file, independently of the dialog.
    const QString esperada = empresa.CertNumeroSerie();
    core::Tfrmconfig tela;
    tela.resize(1366, 768);
    tela.show();
    tela.paginas->setCurrentIndex(3);
    // The page may contain the inner tab widget or be one itself; both layouts are accepted.
    auto* sub = tela.paginas->currentWidget()->findChild<QTabWidget*>() ? tela.paginas->currentWidget()->findChild<QTabWidget*>()
                                                                        : qobject_cast<QTabWidget*>(tela.paginas->currentWidget());
    ASSERT_TRUE(sub);
    sub->setCurrentIndex(sub->count() - 1);
    // Starts at -1 so that a selection window that never opens fails the count of 2, one row for
    // each file copied.
    int linhas = -1;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Selecione o Certificado Digital"));
        auto* grade = d->findChild<QTableWidget*>(QStringLiteral("gridCertificados"));
        linhas = grade->rowCount();
        if (!qEnvironmentVariableIsEmpty("OMBRISA_CAPTURAS"))
            d->grab().save(qEnvironmentVariable("OMBRISA_CAPTURAS") + QStringLiteral("/certificados.png"));
        // Accepted without touching the selection, so the row chosen by default has to be the one
        // for empresa.pfx.
        d->accept();
    });
    tela.bcertificado->click();
    EXPECT_EQ(linhas, 2);
    const QString serie = static_cast<QLineEdit*>(tela.campo(QStringLiteral("NFE_CERTIFICADO")))->text();
    EXPECT_EQ(serie, esperada);
    if (!qEnvironmentVariableIsEmpty("OMBRISA_CAPTURAS"))
        tela.grab().save(qEnvironmentVariable("OMBRISA_CAPTURAS") + QStringLiteral("/config_certificado.png"));
    ASSERT_TRUE(tela.gravar());
    EXPECT_EQ(lido(QStringLiteral("NFE_CERTIFICADO")).toString(), serie);
}

}  // namespace

namespace {

// Zeroing the stock asks the supervisor, then its question with No
// preselected; only Yes writes, and says so.
TEST_F(TelaConfig, ZerarEstoquePedeLiberacaoEConfirmacao) {
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOCUSTO, ESTOQUE) values ('000001', 'P', 2.5, 5)"));
    bool liberar = false;
    // The callback reads `liberar` by reference, which lets the same dialog be refused first and
    // released later.
    core::definirAutentica([&](const QString& operacao, int nivel) {
        EXPECT_EQ(operacao, QStringLiteral("Zerar estoque"));
        EXPECT_EQ(nivel, 4);
        return liberar;
    });
    const auto movimentos = [&] {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, QStringLiteral("select count(*) from c000032"));
        q.proxima();
        return q.valor(0).toInt();
    };
    core::Tfrmconfig tela;
    auto* zerar = tela.findChild<QPushButton*>(QStringLiteral("bzerarEstoque"));
    ASSERT_NE(zerar, nullptr);
    zerar->click();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Acesso não permitido!"));

    liberar = true;
    // One answer for each of the next two clicks: No leaves c000032 empty, Yes adds one movement
    // for the product with stock 5.
    dialogos->respostas = {false, true};
    zerar->click();
    EXPECT_EQ(movimentos(), 0);
    zerar->click();
    EXPECT_EQ(movimentos(), 1);
    // One refusal, two questions and one closing message; answering No shows nothing further.
    ASSERT_EQ(dialogos->chamadas.size(), 4u);
    for (int i : {1, 2}) {
        EXPECT_EQ(dialogos->chamadas[i].texto, QStringLiteral("Tem certeza que deseja zerar o estoque?"));
        EXPECT_FALSE(dialogos->chamadas[i].padraoSim);
        EXPECT_EQ(dialogos->chamadas[i].icone, core::IconePergunta::Aviso);
    }
    EXPECT_EQ(dialogos->chamadas[3].texto, QStringLiteral("Processamento concluído!"));
    // The callback refers to this test's local variables, so it is removed before they go out of
    // scope.
    core::definirAutentica({});
}

// A tax file that fails shows "Erro: " with the reason and the table keeps
// its rows; the catalogue import counts its bad lines in the closing text.
TEST_F(TelaConfig, ImportacoesDizemOResultado) {
    executar(QStringLiteral("delete from c000030"));
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA) values ('9999', 'ANTIGA')"));
    const QString cfop = pasta.filePath(QStringLiteral("cfop.txt"));
    {
        QFile f(cfop);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The second line has two fields where the first has five. The import fails as a whole:
        // not even 1102 from the first line is kept.
        f.write("1102;Compra;x;y;Entrada\n5102;Venda\n");
    }
    const QString catalogo = pasta.filePath(QStringLiteral("cadastro.ombri"));
    {
        QFile f(catalogo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1;curta;\n");
    }
    core::Tfrmconfig tela;
    // Consumed in the order of the clicks, the CFOP file first and the catalogue second.
    dialogos->textos = {cfop, catalogo};
    tela.findChild<QPushButton*>(QStringLiteral("bimportarCfop"))->click();
    tela.findChild<QPushButton*>(QStringLiteral("bimportarCadastro"))->click();
    // Two calls for each import, the outcome in the second, hence indexes 1 and 3.
    ASSERT_EQ(dialogos->chamadas.size(), 4u);
    EXPECT_TRUE(dialogos->chamadas[1].texto.startsWith(QStringLiteral("Erro: "))) << dialogos->chamadas[1].texto.toStdString();
    EXPECT_EQ(dialogos->chamadas[3].texto, QStringLiteral("Processo concluído. Com 1 Erros."));
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // list() joins the column over all rows into one value, so a single comparison proves that
    // 9999 is the only row left.
    db::Consulta q(outra, QStringLiteral("select list(cfop) from c000030"));
    q.proxima();
    EXPECT_EQ(q.valor(0).toString(), QStringLiteral("9999"));
}

}  // namespace
