/*
 * Runs the invoice list window end to end: its commands go through the component to a local test
 * authority, and the tests compare the database row, the dialogs, the printed output, the requests
 * received and the answer panel. The fixture stores one invoice in state 3, opens the window on it
 * and gathers the evidence through linha, mensagens and saidas. Authority answers are scripted
 * before the click that needs them, since a command runs to its end inside the click. The last
 * test covers the status window by itself, without the fixture.
 */
#include "core/acesso.h"
#include "core/configuracao_local.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "fiscal/ui/nfe_emissao.h"
#include "fiscal/ui/nfe_resposta.h"
#include "fiscal/ui/nfe_status.h"
#include "fiscal/ui/notafiscal_menu.h"
#include "platform/caminhos.h"
#include "platform/relatorio.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/servidor_smtp.h"
#include "support/nfe_emissao_teste.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using fiscal::Tfrmnotafiscal_menu;
using namespace teste_nfe;

// Holds a window over one stored note, with the module, the output handler and the program folder
// replaced process-wide. Because these are globals, TearDown has to undo them or the next test
// would inherit them.
class EmissaoNaLista : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;
    QString diretorioAnterior;
    teste::ServidorSefaz servidor{certificados()};
    QString codigo;
    // Options of each document sent to output, in order; the size tells how often something was
    // printed or previewed.
    std::vector<platform::OpcoesSaida> saidas;
    std::unique_ptr<Tfrmnotafiscal_menu> t;

    // The order matters: the folder and key file are set before the window is built, the module is
    // installed before the note is written through its connections, and the note exists before the
    // list is opened, which is why one row is expected at the end.
    void SetUp() override {
        core::adotarFormatosBrasileiros();
        diretorioAnterior = platform::sDiretorioAplicacao();
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(u("ombrisa.chave")));
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->config.vusa_nfe = u("1");
        core::definirModulo(std::move(m));
        core::Tfrmmodulo& md = core::frmmodulo();
        prepararBanco(md.Conexao);
        codigo = gravarNota(md.Conexao, md.econexao2, QDate::currentDate());
        platform::definirSaida([this](const platform::Documento&, const platform::OpcoesSaida& o) { saidas.push_back(o); });
        t = std::make_unique<Tfrmnotafiscal_menu>(nullptr, pasta.filePath(u("ombrisa.ini")));
        t->show();
        QApplication::setActiveWindow(t.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(t.get()));
        apontar(t->componentes.DUVoNFe1, t->componentes.DUVoNFeDANFEFR1, servidor, pasta.path());
        ASSERT_EQ(t->grid->rowCount(), 1);
    }
    // The window goes before the module whose connections it works with. The status window may
    // still exist after that, so it is deleted by hand, and the output handler is cleared because
    // it captures this.
    void TearDown() override {
        t.reset();
        if (fiscal::janelaStatusNFe())
            delete fiscal::janelaStatusNFe();
        platform::definirSaida({});
        nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzSistema);
        core::definirModulo(nullptr);
        core::definirArquivoChaveInstalacao(QString());
        platform::definirDiretorioAplicacao(diretorioAnterior);
    }

    void sql(const QString& s) {
        db::Consulta(core::frmmodulo().econexao2, s).executar();
        t->Filtrar();
    }
    // NFE_SITUACAO|NFE_XML|CHAVE as stored
    QString linha() {
        db::Consulta q(core::frmmodulo().Conexao, u("select NFE_SITUACAO, NFE_XML, CHAVE from c000061 where CODIGO = :C"));
        q.param(u("C"), codigo);
        q.proxima();
        const QString r = q.texto(u("NFE_SITUACAO")) + u'|' + q.texto(u("NFE_XML")) + u'|' + q.texto(u("CHAVE"));
        q.fechar();
        core::frmmodulo().Conexao.desfazer();
        return r;
    }
    // Returns the dialogs recorded since the previous call and empties the record, so a second
    // call right away gives an empty list. Checks on the icon or the default button must therefore
    // look at chamadas first.
    QStringList mensagens() {
        QStringList r;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas)
            r << c.titulo + u(": ") + c.texto;
        dialogos->chamadas.clear();
        return r;
    }
    QStringList xmlsNaPasta() {
        QStringList r;
        for (QDirIterator it(pasta.filePath(u("nfe")), {u("*-nfe.xml")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            r << it.next();
        return r;
    }
    // "Enviar" on the invoice in state 3, the authority authorising it; returns the note's file.
    QString autorizar() {
        // The path is passed as a callable because the row has no XML name yet at this point; it
        // can be read later, when the send has stored it. Sections count from zero, so section 1
        // of 6|/x/K-nfe.xml|K is /x/K-nfe.xml.
        autorizarProximoLote(servidor, t.get(), [this] { return linha().section(u'|', 1, 1); });
        t->benviar->click();
        return linha().section(u'|', 1, 1);
    }
};

// "Enviar" asks before acting again on a rejected note (No preselected, No changes nothing) and refuses a
// cancelled one; a send keeps the list's controls off while it talks to the authority (a second click starts
// nothing, the window keeps running its events, the status window says what is going on), then stores 6, prints
// the DANFE, and the answer lies in the panel. "Consultar" then shows the authority's reason.
TEST_F(EmissaoNaLista, EnviarPerguntaBloqueiaEnquantoEnviaEConsulta) {
    sql(u("update c000061 set NFE_SITUACAO = 7 where CODIGO = '") + codigo + u("'"));
    t->benviar->click();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_FALSE(dialogos->chamadas[0].padraoSim);
    EXPECT_EQ(dialogos->chamadas[0].icone, core::IconePergunta::Aviso);
    EXPECT_EQ(mensagens(), QStringList{u("Atenção: Esta nota já foi validada e rejeitada! Deseja prosseguir?")});
    EXPECT_EQ(linha(), u("7||"));
    sql(u("update c000061 set NFE_SITUACAO = 8 where CODIGO = '") + codigo + u("'"));
    t->emissao->Enviar();
    EXPECT_EQ(mensagens(), QStringList{u("Erro: Esta nota já foi cancelada!")});
    EXPECT_TRUE(servidor.requisicoes().empty());

    sql(u("update c000061 set NFE_SITUACAO = 3 where CODIGO = '") + codigo + u("'"));
    servidor.definirModo(teste::ServidorSefaz::Modo::Responder, 300);
    bool durante = false;
    // Queued now, it fires from the event processing inside the click below, while the send is in
    // progress. The second click, the direct call and reject must have no effect then, and the
    // window must stay open.
    QTimer::singleShot(0, t.get(), [&] {
        durante = true;
        EXPECT_TRUE(t->emissao->ocupado());
        EXPECT_FALSE(t->paginas->isEnabled());
        t->benviar->click();
        t->emissao->Enviar();
        t->reject();
        EXPECT_TRUE(t->isVisible());
    });
    QStringList status;
    QTimer espia;
    // Samples the status window every 5 ms and keeps each text once, since its message can change
    // while the click has not yet returned.
    QObject::connect(&espia, &QTimer::timeout, [&] {
        if (auto* j = fiscal::janelaStatusNFe(); j && j->isVisible() && !status.contains(j->lblStatus->text()))
            status << j->lblStatus->text();
    });
    espia.start(5);
    const QString arquivo = autorizar();
    espia.stop();
    // Without this, the expectations inside the timer could be skipped unnoticed if events were
    // not processed during the send.
    EXPECT_TRUE(durante);
    EXPECT_TRUE(status.contains(u("Enviando dados da NFe, Aguarde..."))) << status.join(u(" / ")).toStdString();
    EXPECT_TRUE(t->paginas->isEnabled());
    EXPECT_EQ(mensagens(), QStringList{});
    // Adds one per request to the authorisation path; a total of 1 shows that the repeated
    // attempts sent nothing.
    int lotes = 0;
    for (const auto& r : servidor.requisicoes())
        lotes += r.caminho == "/ws/autorizacao";
    EXPECT_EQ(lotes, 1);
    // The file is named after the 44-character access key followed by -nfe.xml, so the first 44
    // characters give the key expected in CHAVE.
    const QString chave = QFileInfo(arquivo).fileName().left(44);
    EXPECT_EQ(linha(), u("6|") + arquivo + u("|") + chave);
    ASSERT_EQ(saidas.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath(u("pdf/") + chave + u("-nfe.pdf"))));
    EXPECT_TRUE(t->pn_nfe_log->MemoResp->toPlainText().contains(u("<cStat>104</cStat>")));
    EXPECT_TRUE(t->pn_nfe_log->WBResposta->toPlainText().contains(u("\n  ")));
    EXPECT_TRUE(t->pn_nfe_log->MemoNFe->toPlainText().contains(u("Id=\"NFe") + chave));
    EXPECT_FALSE(t->benviar->isEnabled());
    EXPECT_TRUE(t->bemail->isEnabled());

    servidor.responder(kAcaoConsulta, {teste::respostaSituacaoSefaz(
                                          100, u("Autorizado o uso da NF-e"), chave,
                                          protocolo(arquivo, chave, 100, u("Autorizado o uso da NF-e")))});
    t->bconsultar->click();
    EXPECT_EQ(mensagens(), QStringList{u("Varlento: Autorizado o uso da NF-e")});
    EXPECT_EQ(linha().left(2), u("6|"));
}

// "DANFE" of an invoice without XML: the notice, a preview, no XML left, the row as it was; and a file the row
// names that is gone: "Arquivo XML não econtraddo!" from every command that reads it, the state unchanged.
TEST_F(EmissaoNaLista, DanfeSemXmlEArquivoAusente) {
    t->bdanfe->click();
    EXPECT_EQ(mensagens(), QStringList{u("Varlento: Sem XML, nota não enviada, será gerada uma prévia.")});
    ASSERT_EQ(saidas.size(), 1u);
    EXPECT_TRUE(saidas[0].visualizar);
    EXPECT_EQ(xmlsNaPasta(), QStringList{});
    EXPECT_EQ(linha(), u("3||"));

    const QString ausente = pasta.filePath(u("nfe/35260312345678000195550010000001001000000010-nfe.xml"));
    // State 4 with a path to a file that was never created; CHAVE is not set, so the row must read
    // 4|path| after each command.
    sql(u("update c000061 set NFE_SITUACAO = 4, NFE_XML = '") + ausente + u("' where CODIGO = '") + codigo + u("'"));
    // Pointers to members let one loop run the three commands that need the XML; each must stop
    // before contacting the authority or printing, as the two counts after the loop confirm.
    for (const auto& comando : {&fiscal::ComandosEmissaoNFe::Transmitir, &fiscal::ComandosEmissaoNFe::Consultar,
                                &fiscal::ComandosEmissaoNFe::DANFE}) {
        (t->emissao->*comando)();
        EXPECT_EQ(mensagens(), QStringList{u("Erro: Arquivo XML não econtraddo!")});
        EXPECT_EQ(linha(), u("4|") + ausente + u("|"));
    }
    EXPECT_TRUE(servidor.requisicoes().empty());
    EXPECT_EQ(saidas.size(), 1u);
}

// "Email": a cancelled box sends nothing, an empty or invalid address is refused, and a good one gets the note's
// PDF (made again when it is missing) with the number in the subject; the user is told it went.
TEST_F(EmissaoNaLista, EmailDaNotaAutorizada) {
    const QString usuario = u("loja@exemplo.com.br"), senha = u("s3nha-da-conta");
    teste::ServidorSmtp smtp(usuario, senha);
    ASSERT_TRUE(smtp.ativo()) << smtp.erro().toStdString();
    QFile ini(core::arquivoIniPrograma());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // %1 is filled first, then the three-argument form replaces %2, %3 and %4 in one pass, so a
    // percent sequence inside one of those values is not taken for a placeholder. %2 serves both
    // Usuario and Remetente.
    ini.write(u("[EmailAutomatico]\r\nServidor=127.0.0.1\r\nPorta=%1\r\nUsuario=%2\r\nSenha=%3\r\nRemetente=%2\r\n"
                "Autoridades=%4\r\n")
                  .arg(smtp.porta())
                  .arg(usuario, core::proteger(senha), smtp.arquivoAutoridade())
                  .toUtf8());
    ini.close();
    const QString arquivo = autorizar();
    ASSERT_EQ(linha().left(2), u("6|"));
    const QString chave = QFileInfo(arquivo).fileName().left(44);
    const QString pdf = pasta.filePath(u("pdf/") + chave + u("-nfe.pdf"));
    // Removing the PDF, which must exist after the authorisation, forces the mail command to make
    // it again.
    ASSERT_TRUE(QFile::remove(pdf));
    mensagens();

    // The input box is itself recorded as a dialog, so each expected list starts with it; a
    // cancelled box leaves just this entry.
    const QStringList kCaixa{u("Por favor, diga o e-mail.: E-mail")};
    // The last address carries a line break and a second header line; it must be refused whole,
    // not cut at the break and sent.
    struct Caso {
        std::optional<QString> endereco;
        QStringList avisos;
    } casos[] = {
        {std::nullopt, {}},
        {u("  "), {u("Email: Informe o e-mail do destinatário.")}},
        {u("cliente@"), {u("Email: E-mail inválido: cliente@")}},
        {u("cliente@exemplo.com\r\nBcc: x@y.com"), {u("Email: E-mail inválido: cliente@exemplo.com\r\nBcc: x@y.com")}},
    };
    for (const Caso& c : casos) {
        dialogos->textos.push_back(c.endereco);
        t->bemail->click();
        EXPECT_EQ(mensagens(), kCaixa + c.avisos);
    }
    EXPECT_TRUE(smtp.mensagens().empty());

    dialogos->textos.push_back(u("cliente@exemplo.com"));
    t->bemail->click();
    EXPECT_EQ(mensagens(), kCaixa + QStringList{u("Email: E-mail enviado com sucesso!")});
    const auto msgs = smtp.mensagens();
    ASSERT_EQ(msgs.size(), 1u);
    const QJsonObject& m = msgs[0];
    const QString numero = t->grid->item(0, 1)->text();
    EXPECT_EQ(m[u("assunto")].toString(), u("Ombri - Nota Fiscal Eletrônica - ") + numero);
    EXPECT_EQ(m[u("para")].toArray().first().toString(), u("cliente@exemplo.com"));
    // Two parts are expected, with the PDF second; its decoded bytes must begin with the %PDF
    // signature, so a matching file name alone is not enough.
    const QJsonArray partes = m[u("partes")].toArray();
    ASSERT_EQ(partes.size(), 2);
    EXPECT_EQ(partes[1].toObject()[u("arquivo")].toString(), chave + u("-nfe.pdf"));
    EXPECT_TRUE(QByteArray::fromBase64(partes[1].toObject()[u("base64")].toString().toLatin1()).startsWith("%PDF"));
    QFile::remove(core::arquivoIniPrograma());
}

}  // namespace

namespace {

// A send whose answer is lost keeps the note in 5 with the message to query by key; the list settles it later
// with one query by key (the note authorised meanwhile: 6). "Status do Servidor" shows the panel and the answer.
TEST_F(EmissaoNaLista, RespostaPerdidaAcertadaPelaListaEStatusDoServidor) {
    // Scripts a lost answer to the batch: the program cannot tell from it whether the note was
    // authorised.
    servidor.responder(kAcaoLote, {teste::kRespostaPerdida});
    t->benviar->click();
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(
        u("Erro: Erro ao criar/imprimir NFe!\rMensagem: Resposta perdida: A resposta da SEFAZ ao lote 0 se perdeu")))
        << m[0].toStdString();
    const QString arquivo = linha().section(u'|', 1, 1);
    const QString chave = QFileInfo(arquivo).fileName().left(44);
    // File and key are stored even though the send ended in an error: the later query needs the
    // key to find the note.
    EXPECT_EQ(linha(), u("5|") + arquivo + u("|") + chave);
    // Sending is off and querying on in state 5, so the same note is not sent twice while its
    // outcome is unknown.
    EXPECT_FALSE(t->benviar->isEnabled());
    EXPECT_TRUE(t->bconsultar->isEnabled());

    servidor.responder(kAcaoConsulta, {teste::respostaSituacaoSefaz(
                                          100, u("Autorizado o uso da NF-e"), chave,
                                          protocolo(arquivo, chave, 100, u("Autorizado o uso da NF-e")))});
    // Called directly rather than waiting for the list to start it. It settles the note quietly:
    // the result goes to the log, with no dialog.
    t->emissao->acertarPendentes();
    EXPECT_EQ(linha(), u("6|") + arquivo + u("|") + chave);
    EXPECT_TRUE(t->componentes.DUVoNFe1.WebServices().NotasPendentes().isEmpty());
    EXPECT_TRUE(t->pn_nfe_log->MemoLog->toPlainText().contains(chave + u(": 100 - Autorizado o uso da NF-e")));
    EXPECT_EQ(mensagens(), QStringList{});

    servidor.responder(kAcaoStatus, {teste::respostaStatusSefaz(107, u("Serviço em Operação"))});
    t->bstatus->click();
    EXPECT_EQ(mensagens(), QStringList{u("Status do Servidor: Serviço em Operação")});
    EXPECT_EQ(t->paginas->currentWidget(), t->pn_nfe_log);
    EXPECT_TRUE(t->pn_nfe_log->MemoResp->toPlainText().contains(u("<cStat>107</cStat>")));
    // the answer file lies in the user's temporary folder, not in the program's
    QFile resposta(fiscal::arquivoRespostaXml());
    ASSERT_TRUE(resposta.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(resposta.readAll()), t->pn_nfe_log->MemoResp->toPlainText());
    EXPECT_FALSE(fiscal::arquivoRespostaXml().startsWith(pasta.path()));
    // The line logged by the settling above is gone, so the log does not mix the status query with
    // the earlier operation.
    EXPECT_TRUE(t->pn_nfe_log->MemoLog->toPlainText().isEmpty());
    t->pn_nfe_log->bfechar->click();
    EXPECT_FALSE(t->paginas->isTabVisible(t->paginas->indexOf(t->pn_nfe_log)));
}

}  // namespace

namespace {

// The status window: the component's statuses with their texts, idle hides it, the others leave it as it is,
// and closing it during an operation only means the next status makes a new one.
TEST(StatusNFe, TextosEJanelaFechadaNoMeio) {
    using namespace nfe;
    // The order matters at the end: stNFeEmail comes last, and the check after the loop expects
    // its text to survive a status that has no entry here.
    const std::pair<TStatusDUVoNFe, const char*> textos[] = {
        {stNFeStatusServico, "Verificando Status do Servico, Aguarde..."},
        {stNFeRecepcao, "Enviando dados da NFe, Aguarde..."},
        {stNFeRetRecepcao, "Recebendo Dados da NFe, Aguarde..."},
        {stNFeConsulta, "Consultando NFe, Aguarde..."},
        {stNFeCancelamento, "Enviando Cancelamento de NFe, Aguarde..."},
        {stNFeInutilizacao, "Enviando Pedido de Inutilização, Aguarde..."},
        {stNFeRecibo, "Consultando Recibo de Lote, Aguarde..."},
        {stNFeCadastro, "Consultando Cadastro, Aguarde..."},
        {stNFeEmail, "Enviando Email, Aguarde..."},
    };
    for (const auto& [status, texto] : textos) {
        fiscal::mostrarStatusNFe(status);
        ASSERT_TRUE(fiscal::janelaStatusNFe());
        EXPECT_TRUE(fiscal::janelaStatusNFe()->isVisible());
        EXPECT_EQ(fiscal::janelaStatusNFe()->lblStatus->text(), QString::fromUtf8(texto));
    }
    EXPECT_EQ(fiscal::janelaStatusNFe()->windowTitle(), QStringLiteral("NFe"));
    fiscal::mostrarStatusNFe(stNFeCCe);
    EXPECT_EQ(fiscal::janelaStatusNFe()->lblStatus->text(), QStringLiteral("Enviando Email, Aguarde..."));
    fiscal::mostrarStatusNFe(stIdle);
    EXPECT_FALSE(fiscal::janelaStatusNFe()->isVisible());
    fiscal::mostrarStatusNFe(stNFeConsulta);
    fiscal::janelaStatusNFe()->close();
    // Deferred deletions are normally handled by the event loop, which this test does not run, so
    // they are delivered by hand before the pointer is checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fiscal::janelaStatusNFe(), nullptr);
    fiscal::mostrarStatusNFe(stNFeRecepcao);
    ASSERT_TRUE(fiscal::janelaStatusNFe());
    EXPECT_EQ(fiscal::janelaStatusNFe()->lblStatus->text(), QStringLiteral("Enviando dados da NFe, Aguarde..."));
    // No fixture cleans up here, so the test deletes the window that the last status created.
    delete fiscal::janelaStatusNFe();
}

}  // namespace
