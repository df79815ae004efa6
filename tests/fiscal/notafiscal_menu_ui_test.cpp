/*
 * Drives the outgoing invoice list screen through real widgets, keys and clicks against a seeded
 * test database, and checks what the user sees, which dialogs are raised and what ends up in the
 * tables. The fixture installs the global pieces the screen reads (module, connections,
 * authorization callback, application directory) before each test and takes them down afterwards.
 * Tests open the screen, choose a row by invoice number, act, then compare the recorded messages,
 * the button states or a fresh query. Screens that open modally block the caller, so whatever
 * closes them has to be scheduled before the action that opens them.
 */
#include "core/acesso.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/segredo.h"
#include "db/conexao.h"
#include "cadastros/ui/cfop.h"
#include "cadastros/ui/grades_fiscais.h"
#include "fiscal/ui/nfe_configuracao.h"
#include "fiscal/ui/lista_notasaida.h"
#include "fiscal/ui/notafiscal.h"
#include "fiscal/ui/notafiscal_impressao.h"
#include "fiscal/ui/memorando_menu.h"
#include "fiscal/ui/notafiscal_menu.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/janela_modal.h"

#include <QApplication>
#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using fiscal::Tfrmnotafiscal_menu;

// Fixture shared by all tests here. The screen under test lives in the test body and is destroyed
// before TearDown, so the module it reads is still in place for its whole life.
class ListaNotas : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last among the members, after TearDown has already
    // let go of the module whose connections were opened on it.
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;
    QString diretorioAnterior;
    // Answer given by the authorization callback. It starts as refused, so a test has to set it to
    // true before a guarded command can go through.
    bool liberar = false;
    // One entry per authorization asked, as operation/level, for example "Excluir NF/4". An empty
    // list proves that a command was refused before any release was requested.
    QStringList pedidos;

    void SetUp() override {
        // The callback captures this fixture and is stored globally, which is why TearDown has to
        // replace it before the fixture is destroyed.
        core::definirAutentica([this](const QString& operacao, int nivel) {
            pedidos << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
            return liberar;
        });
        // The expected texts depend on this: totals are compared as "1.234,50", with a point for
        // thousands and a comma for decimals.
        core::adotarFormatosBrasileiros();
        // Read before it is overwritten, since TearDown puts this value back. The directory and
        // the key file then point into the temporary folder, which is removed with the fixture.
        diretorioAnterior = platform::sDiretorioAplicacao();
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        auto m = std::make_unique<core::Tfrmmodulo>();
        // All four connections open the same test database. The tests use Conexao for invoices and
        // conn for logins and rights.
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        // Has to come after the module is installed, because the seeding writes through the
        // module's own connection.
        semear();
    }
    void TearDown() override {
        // These are process-wide settings, so each one is reset here or the next test would
        // inherit it. The session is a plain pointer to an object local to a test body, and the
        // callback refers to this fixture; neither may stay registered.
        core::definirAutentica({});
        core::definirSessaoAtual(nullptr);
        core::definirModulo(nullptr);
        core::definirArquivoChaveInstalacao(QString());
        platform::definirDiretorioAplicacao(diretorioAnterior);
    }

    // Three invoices of this month (states 3, 6 and a cancelled 8) and one of two years ago.
    void semear() {
        db::Conexao& c = core::frmmodulo().Conexao;
        const QDate hoje = QDate::currentDate();
        // The first day of the current month is used so that the three rows fall inside the
        // opening period on whatever day the tests run.
        const QString dia = QDate(hoje.year(), hoje.month(), 1).toString(Qt::ISODate);
        for (const QString& sql : {
                 // N1 to N3 share the client and differ in what the tests need: states 3, 6 and 8,
                 // and SITUACAO 2 only on the cancelled N3. N4, two years back, is reachable by
                 // number but not by the opening period.
                 QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000012', 'ANA')"),
                 QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, TOTAL_NOTA, SITUACAO, "
                                "NFE_SITUACAO, CODFILIAL) values ('N1', '000101', date '%1', '000012', 1234.5, 1, 3, "
                                "'000001')").arg(dia),
                 QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, TOTAL_NOTA, SITUACAO, "
                                "NFE_SITUACAO, CODFILIAL) values ('N2', '000102', date '%1', '000012', 10, 1, 6, "
                                "'000001')").arg(dia),
                 QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, TOTAL_NOTA, SITUACAO, "
                                "NFE_SITUACAO, CODFILIAL) values ('N3', '000103', date '%1', '000012', 5.25, 2, 8, "
                                "'000001')").arg(dia),
                 QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, TOTAL_NOTA, SITUACAO, "
                                "NFE_SITUACAO) values ('N4', '000050', date '%1', '000012', 99, 1, 4)")
                     .arg(hoje.addYears(-2).toString(Qt::ISODate))})
            db::Consulta(c, sql).executar();
        c.confirmar();
    }

    // Opens the list with NF-e on ("1") or off ("0"). The flag is written before the screen is
    // built. The ini path lies in the temporary folder, where no such file exists yet, so the
    // screen starts with default settings. Waiting for the window to become active matters because
    // several tests check keyboard focus.
    std::unique_ptr<Tfrmnotafiscal_menu> abrir(const char* usaNfe = "1") {
        core::frmmodulo().config.vusa_nfe = QString::fromLatin1(usaNfe);
        auto t = std::make_unique<Tfrmnotafiscal_menu>(nullptr, pasta.filePath(QStringLiteral("ombrisa.ini")));
        t->show();
        QApplication::setActiveWindow(t.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(t.get()));
        return t;
    }
    // Returns the dialogs raised since the last call as "title: text" and empties the record, so
    // each check sees only its own step. Questions and text boxes are recorded too and take up
    // positions in the list. Anything else needed from the record must be read before calling
    // this.
    QStringList mensagens() {
        QStringList r;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas)
            r << c.titulo + QStringLiteral(": ") + c.texto;
        dialogos->chamadas.clear();
        return r;
    }
    // Encodes the eleven NF-e buttons as one digit each, 1 for enabled, in the order of the list
    // below. "10100000111" therefore means benviar, bdanfe, bstatus, bconfiguracoes and
    // binutilizar are on and the rest are off. Changing the order invalidates every expected
    // string.
    static QString ligados(Tfrmnotafiscal_menu& t) {
        QString r;
        for (QPushButton* b : {t.benviar, t.btransmitir, t.bdanfe, t.bconsultar, t.bcancelar_nfe, t.bemail, t.bcce,
                               t.bimprimir_cce, t.bstatus, t.bconfiguracoes, t.binutilizar})
            r += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return r;
    }
    // Makes the row with this number (column 1) current, as a user would by clicking it. Only rows
    // already loaded in the grid are searched, and with no match the current row stays as it was.
    static void linha(Tfrmnotafiscal_menu& t, const QString& numero) {
        for (int r = 0; r < t.grid->rowCount(); ++r)
            if (t.grid->item(r, 1)->text() == numero)
                t.grid->setCurrentCell(r, 1);
    }
};

TEST_F(ListaNotas, AbreNoPeriodoComContagemTotalEIcones) {
    auto t = abrir();
    const auto periodo = fiscal::periodoInicialNotas(QDate::currentDate());
    EXPECT_EQ(t->DateEdit1->date(), periodo.first);
    EXPECT_EQ(t->DateEdit2->date(), periodo.second);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("NFe- NOTAS FISCAIS DE SAÍDA | Relação"));
    ASSERT_EQ(t->grid->rowCount(), 3);
    EXPECT_EQ(t->rqde->text(), QStringLiteral("3"));
    // 1234.50 + 10.00 + 5.25 = 1249.75: the cancelled invoice counts towards the total, while the
    // 99.00 of the old one lies outside the period.
    EXPECT_EQ(t->rtotal->text(), QStringLiteral("1.249,75"));
    EXPECT_EQ(t->grid->item(0, 8)->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(t->grid->item(0, 4)->text(), QStringLiteral("ANA"));
    // one picture per state, its value kept in the cell
    for (int r = 0; r < 3; ++r) {
        EXPECT_FALSE(t->grid->item(r, 13)->icon().isNull());
        EXPECT_FALSE(t->grid->item(r, 0)->icon().isNull());
    }
    // The third row is N3, so its two picture cells carry NFE_SITUACAO 8 and SITUACAO 2.
    EXPECT_EQ(t->grid->item(2, 13)->data(Qt::UserRole).toInt(), 8);
    EXPECT_EQ(t->grid->item(2, 0)->data(Qt::UserRole).toInt(), 2);
    EXPECT_TRUE(t->grid->hasFocus());
    EXPECT_TRUE(t->pn_nfe->isVisible());
    // the settings were applied to the list's own component: no file gives the defaults
    EXPECT_EQ(t->componentes.DUVoNFe1.Configuracoes().WebServices.UF(), QStringLiteral("AL"));
    // a number lists that number across all dates; "000000" lists the period again
    t->ENUMERO->setText(QStringLiteral("000050"));
    t->bfiltrar->click();
    ASSERT_EQ(t->grid->rowCount(), 1);
    EXPECT_EQ(t->rtotal->text(), QStringLiteral("99,00"));
    t->ENUMERO->setText(QStringLiteral("000000"));
    t->bfiltrar->click();
    EXPECT_EQ(t->grid->rowCount(), 3);
    // an empty list
    t->DateEdit1->setDate(QDate(2001, 1, 1));
    // No seeded invoice is dated January 2001, so the grid empties and the count and total must
    // fall to zero rather than keep their previous values.
    t->DateEdit2->setDate(QDate(2001, 1, 31));
    t->bfiltrar->click();
    EXPECT_EQ(t->grid->rowCount(), 0);
    EXPECT_EQ(t->rqde->text(), QStringLiteral("0"));
    EXPECT_EQ(t->rtotal->text(), QStringLiteral("0,00"));
    EXPECT_EQ(t->lempresa->text(), QString());
    // With no current invoice, F3 answers with the same message as for a cancelled one.
    QTest::keyClick(t->grid, Qt::Key_F3);
    EXPECT_EQ(mensagens(), QStringList{"Atenção: Nota fiscal cancelada! Impossível alterar!"});
}

TEST_F(ListaNotas, BotoesSeguemOEstadoSoComNFe) {
    auto t = abrir();
    //                         EnTrDaCoCaEmCCIcStCfIn
    linha(*t, QStringLiteral("000101"));
    // State 3 can be sent but not consulted or cancelled. State 6, next, loses sending and gains
    // the consultation, cancellation, e-mail and letter buttons. The cancelled state 8 keeps only
    // the consultation besides the last three, which are on in all three cases.
    EXPECT_EQ(ligados(*t), QStringLiteral("10100000111"));
    linha(*t, QStringLiteral("000102"));
    EXPECT_EQ(ligados(*t), QStringLiteral("00111111111"));
    linha(*t, QStringLiteral("000103"));
    EXPECT_EQ(ligados(*t), QStringLiteral("00010000111"));
    EXPECT_FALSE(t->lempresa->text().isEmpty());
    // F3 on a cancelled invoice
    QTest::keyClick(t->grid, Qt::Key_F3);
    EXPECT_EQ(mensagens(), QStringList{"Atenção: Nota fiscal cancelada! Impossível alterar!"});
    // an active one opens the invoice screen on it
    linha(*t, QStringLiteral("000101"));
    QString aberta;
    // Queued before the key press because F3 runs the invoice screen modally and returns only when
    // it closes; the timer fires inside that nested event loop. If no modal window is up, the text
    // stays empty and the comparison below fails.
    QTimer::singleShot(0, [&aberta] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            aberta = w->windowTitle() + QLatin1Char(' ') + w->findChild<QLineEdit*>(QStringLiteral("ENUMERO"))->text();
            static_cast<QDialog*>(w)->reject();
        }
    });
    QTest::keyClick(t->grid, Qt::Key_F3);
    EXPECT_EQ(aberta, QStringLiteral("Nota Fiscal de Saída 000101"));
    EXPECT_TRUE(mensagens().isEmpty());

    // without NF-e in the workstation: no strip, no settings, the buttons as they start
    auto s = abrir("0");
    EXPECT_FALSE(s->pn_nfe->isVisible());
    for (const char* n : {"000101", "000102", "000103"}) {
        linha(*s, QString::fromLatin1(n));
        // The same string is expected for all three states: with NF-e off, moving between rows
        // leaves the buttons untouched. The number is streamed so that a failure names its row.
        EXPECT_EQ(ligados(*s), QStringLiteral("00000001111")) << n;
    }
}

TEST_F(ListaNotas, FiltroDeClientePorCodigo) {
    auto t = abrir();
    t->ecliente->setFocus();
    // No client 99 exists. The refusal has to leave the focus in the field so that the user can
    // correct the code.
    QTest::keyClicks(t->ecliente, QStringLiteral("99"));
    QTest::keyClick(t->ecliente, Qt::Key_Return);
    EXPECT_EQ(mensagens(), QStringList{"Atenção: Cliente não encontrado! Favor verificar!"});
    EXPECT_TRUE(t->ecliente->hasFocus());
    // entering the field clears it
    t->grid->setFocus();
    // The focus has to leave and come back, since entering the field is what clears it. Without
    // the clearing, "12" would be typed after the refused "99" and looked up as "9912".
    t->ecliente->setFocus();
    EXPECT_TRUE(t->ecliente->text().isEmpty());
    QTest::keyClicks(t->ecliente, QStringLiteral("12"));
    QTest::keyClick(t->ecliente, Qt::Key_Return);
    // The typed 12 is completed to the six-digit code 000012, the client's name is added, and the
    // focus moves on to the number field.
    EXPECT_EQ(t->ecliente->text(), QStringLiteral("000012 ANA"));
    EXPECT_TRUE(t->ENUMERO->hasFocus());
    // the number is zero-padded when left
    t->ENUMERO->setText(QStringLiteral("102"));
    QTest::keyClick(t->ENUMERO, Qt::Key_Return);
    EXPECT_EQ(t->ENUMERO->text(), QStringLiteral("000102"));
    t->bfiltrar->click();
    ASSERT_EQ(t->grid->rowCount(), 1);
    EXPECT_EQ(t->grid->item(0, 1)->text(), QStringLiteral("000102"));
}

// Opened with Tag 100, the list starts on the invoice named in NUMERO_CUPOM_FISCAL instead of on
// the first row.
TEST_F(ListaNotas, AbertaParaCancelarVendaFicaNaNota) {
    core::frmmodulo().NUMERO_CUPOM_FISCAL = QStringLiteral("000102");
    core::frmmodulo().config.vusa_nfe = QStringLiteral("1");
    Tfrmnotafiscal_menu t(nullptr, pasta.filePath(QStringLiteral("ombrisa.ini")));
    // Both the number and the Tag are in place before show(), which is why this test builds the
    // screen itself instead of using abrir().
    t.Tag = 100;
    t.show();
    ASSERT_NE(t.notaAtual(), nullptr);
    EXPECT_EQ(t.notaAtual()->numero, QStringLiteral("000102"));
    // outside the shown range no row is chosen for it
    core::frmmodulo().NUMERO_CUPOM_FISCAL = QStringLiteral("000050");
    Tfrmnotafiscal_menu u(nullptr, pasta.filePath(QStringLiteral("ombrisa.ini")));
    u.Tag = 100;
    u.show();
    ASSERT_NE(u.notaAtual(), nullptr);
    // 000050 is two years old and so not among the listed rows; the current row is then the first
    // one, 000101.
    EXPECT_EQ(u.notaAtual()->numero, QStringLiteral("000101"));
}

TEST_F(ListaNotas, ComandosAbremTelasOuRespondemIndisponivel) {
    auto t = abrir();
    QString aberta;
    // Arms a one-shot closer for the next modal window and notes its class name, or an empty text
    // if none is open. It has to be called again before each command, as one call serves one
    // window.
    auto fecharProxima = [&] {
        QTimer::singleShot(0, [&] {
            QWidget* j = QApplication::activeModalWidget();
            aberta = j ? QString::fromLatin1(j->metaObject()->className()) : QString();
            if (auto* d = qobject_cast<QDialog*>(j))
                d->reject();
        });
    };
    const std::pair<QAction*, const char*> telas[] = {
        {t->aModelos, "fiscal::Tfrmmodelo_fiscal"}, {t->aCfop, "fiscal::Tfrmcfop"}, {t->aCst, "fiscal::Tfrmcst"}};
    for (const auto& [acao, classe] : telas) {
        fecharProxima();
        acao->trigger();
        EXPECT_EQ(aberta, QString::fromLatin1(classe));
    }
    // the legend, from "Info"
    fecharProxima();
    t->binfo->click();
    EXPECT_EQ(aberta, QStringLiteral("fiscal::TfrmNFE_legenda"));
    fiscal::TfrmNFE_legenda legenda;
    EXPECT_EQ(legenda.windowTitle(), QStringLiteral("NFe | Legenda"));
    QStringList textos;
    // Ties the state numbers to their wording: 3 is "Aguardando validação", 6 is "Aceita" and 8 is
    // "Cancelada", the three states seeded for this month.
    for (int s = 3; s <= 8; ++s)
        textos << legenda.findChild<QLabel*>(QStringLiteral("legenda%1").arg(s))->text();
    EXPECT_EQ(textos, (QStringList{"Aguardando validação", "Validada", "Enviada. Aguardando retorno.", "Aceita",
                                   "Rejeitada", "Cancelada"}));
    // "Configurações" shows the settings panel
    t->bconfiguracoes->click();
    // The settings are a page inside the list screen, not a separate window, so nothing has to be
    // closed; the test returns to page 0 by itself.
    EXPECT_EQ(t->paginas->currentWidget(), t->painelConfiguracao);
    t->paginas->setCurrentIndex(0);
    dialogos->chamadas.clear();
    linha(*t, QStringLiteral("000102"));
    // "Memorando de Exportação" opens the export memoranda
    bool memorandos = false;
    // Registered before the action is triggered, because the memoranda window is modal and
    // trigger() comes back only after reject().
    teste::quandoAbrir<fiscal::Tfrmmemorando_menu>([&](fiscal::Tfrmmemorando_menu* m) {
        memorandos = true;
        m->reject();
    });
    t->aMemorando->trigger();
    EXPECT_TRUE(memorandos);
}

// "F7 | Imprimir" opens the current invoice in print mode, which shows the
// print choice at once; "F8 | Relatórios" opens the list report.
TEST_F(ListaNotas, ImprimirERelatorios) {
    auto t = abrir();
    linha(*t, QStringLiteral("000101"));
    QString impressa;
    // Starts as true, and becomes true again if the parent is not the invoice screen, so the check
    // below passes only when the handler really found the save button disabled.
    bool gravarLigado = true;
    // Two windows are stacked here: the print choice and, as its parent, the invoice screen. The
    // handler closes the choice first and queues the closing of the invoice screen for the next
    // turn of the event loop; without that second step the click on bimprimir would not return.
    teste::quandoAbrir<fiscal::Tfrmnotafiscal_impressao>([&](fiscal::Tfrmnotafiscal_impressao* d) {
        auto* tela = qobject_cast<fiscal::Tfrmnotafiscal*>(d->parentWidget());
        impressa = tela ? tela->ENUMERO->text() : QString();
        gravarLigado = !tela || tela->bgravar->isEnabled();
        d->reject();
        QTimer::singleShot(0, tela, [tela] { tela->reject(); });
    });
    t->bimprimir->click();
    EXPECT_EQ(impressa, QStringLiteral("000101"));
    EXPECT_FALSE(gravarLigado);
    QString relatorio;
    teste::quandoAbrir<fiscal::Tfrmlista_notasaida>([&](fiscal::Tfrmlista_notasaida* r) {
        relatorio = r->windowTitle();
        r->reject();
    });
    t->brelatorio->click();
    EXPECT_EQ(relatorio, QStringLiteral("EMISSÃO DE NOTAS FISCAIS | Relatórios"));
    EXPECT_TRUE(mensagens().isEmpty());
}

// "Nfe - Exportar Nota Fiscal": the question, the store's municipality before
// any name is asked, the name box (a cancelled box keeps "NF" + number +
// ".txt"), the outcome told.
TEST_F(ListaNotas, ExportaNotaParaOEmissorDeTexto) {
    auto t = abrir();
    linha(*t, QStringLiteral("000101"));
    // Answering no ends the command there: the question is the only dialog recorded.
    dialogos->respostas = {false};
    t->aExportar->trigger();
    EXPECT_EQ(mensagens(), QStringList{"Aviso: Confirma a exportação desta nota fiscal para o sistema de Emissão de "
                                       "Nota Fiscal Eletrônica?"});
    dialogos->respostas = {true};
    t->aExportar->trigger();
    // Position 0 is the question and position 1 the refusal. value() gives an empty text if the
    // second message is absent, so the check fails instead of reading past the end.
    EXPECT_EQ(mensagens().value(1), QStringLiteral("Atenção: Código do Município Não Informado para a Empresa, "
                                                   "Verifique!!!"));
    db::Conexao& c = core::frmmodulo().Conexao;
    // Supplies the store's municipality that the previous attempt lacked. It is committed before
    // the next export is triggered.
    db::Consulta(c, QStringLiteral("update c000004 set COD_MUNICIPIO_IBGE = '3550308', UF = 'SP' where CODIGO = "
                                   "'000001'"))
        .executar();
    c.confirmar();
    const QString escolhido = pasta.filePath(QStringLiteral("escolhido.txt"));
    dialogos->respostas = {true};
    dialogos->textos = {escolhido};
    t->aExportar->trigger();
    // Read straight from the record, since mensagens() below empties it. The order is question,
    // name box, outcome, which puts the outcome at position 2.
    EXPECT_EQ(dialogos->chamadas.at(1).tipo, QStringLiteral("texto"));
    EXPECT_EQ(dialogos->chamadas.at(1).texto, QStringLiteral("Nome do Arquivo"));
    EXPECT_EQ(mensagens().value(2), QStringLiteral("Aviso: Arquivo de Nota Fiscal criado com sucesso!"));
    QFile f(escolhido);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text mode so that the CR LF line ends reach the comparison
    // unchanged. 35 is the IBGE code of SP, the state set above.
    EXPECT_TRUE(f.readAll().startsWith("NOTAFISCAL|1\r\nA|1.10|NFe\r\nB|35|"));
    const QString antes = QDir::currentPath();
    // The default name has no folder, so the file lands in the current directory. That is moved to
    // the temporary folder for this export and put back right after it.
    QDir::setCurrent(pasta.path());
    dialogos->respostas = {true};
    dialogos->textos = {std::nullopt};
    t->aExportar->trigger();
    QDir::setCurrent(antes);
    EXPECT_EQ(mensagens().value(2), QStringLiteral("Aviso: Arquivo de Nota Fiscal criado com sucesso!"));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("NF000101.txt"))));
}

TEST_F(ListaNotas, ExcluirEZerarComLiberacao) {
    auto t = abrir();
    // Reads the row straight from the table as count/sum, independently of the grid. A present
    // invoice gives "1/1234.5"; a deleted one gives "0/", because the sum over no rows is null and
    // turns into an empty text. The rollback ends the read on the connection shared through the
    // module.
    auto contar = [](const char* codigo) {
        db::Consulta q(core::frmmodulo().Conexao,
                       QStringLiteral("select count(*), sum(TOTAL_NOTA) from c000061 where CODIGO = '%1'")
                           .arg(QLatin1String(codigo)));
        q.proxima();
        const QString r = q.valor(0).toString() + QLatin1Char('/') + q.valor(1).toString();
        q.fechar();
        core::frmmodulo().Conexao.desfazer();
        return r;
    };
    // an accepted invoice is never deleted; no release is asked
    linha(*t, QStringLiteral("000102"));
    QTest::keyClick(t->grid, Qt::Key_Delete);
    EXPECT_EQ(mensagens(), QStringList{"Varlento: Nota Validada e Transmitida, não é possível realizar o procedimento."});
    EXPECT_TRUE(pedidos.isEmpty());
    // the release refused
    linha(*t, QStringLiteral("000101"));
    t->bexcluir->click();
    // The refusal must leave the row in the table, which the count after it confirms; the recorded
    // request shows that deleting asks for level 4.
    EXPECT_EQ(mensagens(), QStringList{"Erro!: Acesso não permitido!"});
    EXPECT_EQ(pedidos, QStringList{"Excluir NF/4"});
    EXPECT_EQ(contar("N1"), QStringLiteral("1/1234.5"));
    // released: gone from the database and the list
    liberar = true;
    t->bexcluir->click();
    // Once released, the deletion goes through with no question and no closing notice.
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(contar("N1"), QStringLiteral("0/"));
    EXPECT_EQ(t->grid->rowCount(), 2);
    EXPECT_EQ(t->rqde->text(), QStringLiteral("2"));

    // zero: an active invoice is refused before any release
    pedidos.clear();
    linha(*t, QStringLiteral("000102"));
    t->aZerar->trigger();
    EXPECT_EQ(mensagens(), QStringList{"Erro: Esta nota fiscal não está cancelada!"});
    EXPECT_TRUE(pedidos.isEmpty());
    linha(*t, QStringLiteral("000103"));
    liberar = false;
    t->aZerar->trigger();
    EXPECT_EQ(mensagens(), QStringList{"Erro!: Acesso não permitido!"});
    EXPECT_EQ(contar("N3"), QStringLiteral("1/5.25"));
    liberar = true;
    t->aZerar->trigger();
    EXPECT_EQ(pedidos, (QStringList{"Zerar NF/4", "Zerar NF/4"}));
    // Zeroing keeps the invoice and only brings its total to 0, unlike the deletion, which removes
    // the row.
    EXPECT_EQ(contar("N3"), QStringLiteral("1/0"));
    // N1 is deleted and N3 is worth 0, so only the 10.00 of N2 remains.
    EXPECT_EQ(t->rtotal->text(), QStringLiteral("10,00"));
}

// Group rights and invoice state both decide whether a button is on: a state may not enable what
// the group was denied.
TEST_F(ListaNotas, DireitosDoGrupoValemSobreOEstado) {
    db::Conexao& c = core::frmmodulo().conn;
    core::gravarLogin(c, QStringLiteral("ze"), QStringLiteral("55"));
    c.confirmar();
    // Declared before the screen and therefore destroyed after it, so the registered session
    // outlives the screen that consults it.
    core::SessaoAcesso s(c);
    ASSERT_EQ(s.VerificaLogin(QStringLiteral("ze"), QStringLiteral("55")), core::ResultadoLogin::Aceito);
    // granted only "Enviar" and the NF-e strip
    core::gravarDireitos(c, s.usuario()->id, {},
                         {{QStringLiteral("frmnotafiscal_menu"), QStringLiteral("btn464814")},
                          {QStringLiteral("frmnotafiscal_menu"), QStringLiteral("pn_nfe")}});
    // The first login supplied the user id needed to save the rights; logging in again makes the
    // session take up the rights just written.
    ASSERT_EQ(s.VerificaLogin(QStringLiteral("ze"), QStringLiteral("55")), core::ResultadoLogin::Aceito);
    // Registered before the screen opens, so that the rights are already known when its buttons
    // are set up.
    core::definirSessaoAtual(&s);
    auto t = abrir();
    for (QWidget* w : {static_cast<QWidget*>(t->bincluir), static_cast<QWidget*>(t->bitbtn6),
                       static_cast<QWidget*>(t->bimprimir), static_cast<QWidget*>(t->bcancelar),
                       static_cast<QWidget*>(t->btabela)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QAction* a : {t->Incluir2, t->Cancelar1, t->Imprimir1, t->Relatrios2})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(t->pn_nfe->isEnabled());
    // an accepted invoice's state turns on neither the cancellation nor the letter
    linha(*t, QStringLiteral("000102"));
    // Without a session, state 6 turns these on, and binutilizar is on in all three states. Here
    // all three stay off, while bdanfe still follows the state.
    EXPECT_FALSE(t->bcancelar_nfe->isEnabled());
    EXPECT_FALSE(t->bcce->isEnabled());
    EXPECT_FALSE(t->binutilizar->isEnabled());
    EXPECT_TRUE(t->bdanfe->isEnabled());
    linha(*t, QStringLiteral("000101"));
    EXPECT_TRUE(t->benviar->isEnabled());
    // F3 is denied with its button
    dialogos->chamadas.clear();
    // Incluir, Cancelar and the other list commands are off for this group, and F3 follows suit
    // silently: no message is recorded.
    QTest::keyClick(t->grid, Qt::Key_F3);
    EXPECT_TRUE(dialogos->chamadas.empty());
}

}  // namespace

namespace {

// A month of more invoices than one block: the count and total are the month's from the start, and reaching the
// last row read brings the next block in.
TEST_F(ListaNotas, LinhasEmBlocosAoRolar) {
    db::Conexao& c = core::frmmodulo().Conexao;
    const QDate hoje = QDate::currentDate();
    // Twenty rows beyond one block, so that a second, partly filled block is needed.
    const int mais = fiscal::kBlocoNotas + 20;
    const QString dia = QDate(hoje.year(), hoje.month(), 1).toString(Qt::ISODate);
    // Codes run from B00000 and numbers from 200000, which keeps them unique and places them after
    // the seeded 000101 to 000103 in the list. Each is worth 1, so the total grows by exactly the
    // number of rows added.
    for (int i = 0; i < mais; ++i)
        db::Consulta(c, QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, TOTAL_NOTA, SITUACAO, "
                                       "NFE_SITUACAO) values ('B%1', '2%1', date '%2', '000012', 1, 1, 3)")
                            .arg(i, 5, 10, QLatin1Char('0'))
                            .arg(dia))
            .executar();
    c.confirmar();
    auto t = abrir();
    EXPECT_EQ(t->grid->rowCount(), fiscal::kBlocoNotas);
    EXPECT_EQ(t->rqde->text(), QString::number(mais + 3));
    // 1249.75 from the seeded invoices plus 520 rows of 1.00. The literal holds only while
    // kBlocoNotas is 500; a different block size needs a new expected total.
    EXPECT_EQ(t->rtotal->text(), QStringLiteral("1.769,75"));
    t->grid->setFocus();
    // The first Ctrl+End stops at the last loaded row, which brings in the remaining 23 rows; the
    // second moves on to the new last row, so that the end of the whole list becomes current.
    QTest::keyClick(t->grid, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(t->grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(t->grid->rowCount(), mais + 3);
    EXPECT_EQ(t->grid->item(t->grid->rowCount() - 1, 1)->text(), QStringLiteral("2%1").arg(mais - 1, 5, 10, QLatin1Char('0')));
    // a refresh keeps the rows shown and the current one
    t->Filtrar();
    // Filtering again must not fall back to the first block: all 523 rows stay loaded and the
    // current invoice is still 200519.
    EXPECT_EQ(t->grid->rowCount(), mais + 3);
    EXPECT_EQ(t->notaAtual()->numero, QStringLiteral("2%1").arg(mais - 1, 5, 10, QLatin1Char('0')));
}

}  // namespace
