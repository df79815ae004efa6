/*
 * Drives the SINTEGRA generation screen as a user would, with keys, focus changes and clicks, and
 * checks its fields, its log, the written file and the database. The fixture installs a global
 * module whose connections point at a scratch database, and a dialog script that answers questions
 * and records them. Each test builds its own screen with a settings file in the scratch folder, so
 * nothing of the real workstation is read or written. Focus tests wait for an active window first,
 * and effects that arrive later, such as a started program or a delayed close, are polled with a
 * time limit.
 */
#include "sped/ui/sintegra_gerar.h"
#include "sped/ui/revisao_sintegra.h"
#include "sped_conferencia.h"

#include "core/datas.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/processos.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// The module is global state: SetUp installs it before a screen exists, and TearDown removes it
// while banco, a member of the fixture, is still alive.
class TelaSintegra : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->cod_usuario = QStringLiteral("000001");
        // Ownership passes to the core here and m is empty afterwards, which is why the connection
        // is fetched again through frmmodulo().
        core::definirModulo(std::move(m));
        db::Conexao& c = core::frmmodulo().Conexao;
        db::Consulta(c, QStringLiteral("update c000004 set FILIAL = 'LOJA TESTE', CNPJ = '11.222.333/0001-81', "
                                       "IE = '110042490114', CIDADE = 'CAMPINAS', UF = 'SP', ECF = 'S', CEP = '13010-000'"))
            .executar();
        c.confirmar();
    }
    void TearDown() override { core::definirModulo(nullptr); }

    // this workstation's settings file
    QString estacao() const { return banco.pasta() + QStringLiteral("/estacao.ini"); }

    // Writes a small program that leaves validador.out in the scratch folder, so a test can tell
    // that it was started. The file is closed before use, since Linux refuses to execute a file
    // still open for writing, and it needs the execute permission because it is started by its
    // path.
    QString script(const QString& nome) {
        const QString caminho = banco.pasta() + QLatin1Char('/') + nome;
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"chamado $#\" > '%1/validador.out'\n").arg(banco.pasta()).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return caminho;
    }
};

// The screen opens on the previous month with the layout's defaults; the
// first date in December or January ticks the inventory boxes, which no
// later date clears.
TEST_F(TelaSintegra, AberturaERegraDezembroJaneiro) {
    sped::Tfrmsintegra_gerar tela({}, nullptr, estacao());
    // addMonths shortens the day when needed (31 March becomes the last day of February), so the
    // year and month are right on any day and the first of the month is built from them.
    const QDate anterior = QDate::currentDate().addMonths(-1);
    const QDate primeiro(anterior.year(), anterior.month(), 1);
    EXPECT_EQ(tela.DateEdit1->text(), primeiro.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(tela.DateEdit2->text(), core::UltimoDiaMes(QDateTime(primeiro, QTime())).date().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(tela.edit1->text(), QStringLiteral("c:\\sintegra.txt"));
    EXPECT_EQ(tela.ComboBox2->currentIndex(), 2);
    EXPECT_EQ(tela.ComboBox3->currentIndex(), 0);
    EXPECT_EQ(tela.COMBO_EMPRESA->currentText(), QStringLiteral("LOJA TESTE"));
    EXPECT_EQ(tela.lcnpj->text(), QStringLiteral("11.222.333/0001-81"));
    // The expected state is asked of the rule itself, because the month the screen opens on
    // depends on the day the test runs.
    EXPECT_EQ(tela.cb74->isChecked(), sped::regraDezembroJaneiro(primeiro));
    EXPECT_FALSE(tela.cb10->isEnabled());
    EXPECT_TRUE(tela.cb54->isEnabled());
    EXPECT_EQ(tela.ed_validador->text(), sped::kValidadorPadrao);

    // Cleared so that finding these two boxes ticked at the end must come from the dates entered
    // below, whatever month the screen opened on.
    tela.cb74->setChecked(false);
    tela.cbConsumo->setChecked(false);
    // Ends on November again: the tick made by the December date has to survive it. setText does
    // not emit editingFinished in Qt, so the signal is sent by hand to trigger the rule.
    for (const char* data : {"01/11/2023", "01/12/2023", "01/11/2023"}) {
        tela.DateEdit1->setText(QString::fromLatin1(data));
        emit tela.DateEdit1->editingFinished();
    }
    for (QCheckBox* c : {tela.cb74, tela.cbVenda, tela.cbConsumo, tela.cbInsumo, tela.cbMateria})
        EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
}

// Enter walks company, nature, purpose, the two dates and lands on "Gerar".
TEST_F(TelaSintegra, EnterSegueAOrdemDoFormulario) {
    sped::Tfrmsintegra_gerar tela({}, nullptr, estacao());
    tela.show();
    QApplication::setActiveWindow(&tela);
    // Without an active window QApplication::focusWidget() is null, and the key clicks below would
    // have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    const QList<QWidget*> ordem{tela.COMBO_EMPRESA, tela.ComboBox2, tela.ComboBox3, tela.DateEdit1, tela.DateEdit2,
                                tela.btgerar};
    ordem.first()->setFocus();
    // The key goes to whichever widget holds the focus at that moment, as with a real keyboard, so
    // one wrong step also shows up in the steps after it.
    for (qsizetype i = 1; i < ordem.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), ordem[i]) << i;
    }
}

// With no generation under way, Esc is the "ESC | Sair" the screen shows.
TEST_F(TelaSintegra, EscSaiSemGeracao) {
    sped::Tfrmsintegra_gerar tela({}, nullptr, estacao());
    tela.show();
    QApplication::setActiveWindow(&tela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Closing hides the window, so visibility is enough to tell that Esc was taken.
    EXPECT_FALSE(tela.isVisible());
}

// Esc is the "ESC | Sair" of every page, wherever the focus stands: a list,
// a date, the settings page's path, the review pages.
TEST_F(TelaSintegra, EscSaiComOFocoEmQualquerCampo) {
    // A new screen per case, because a passing case closes it. Cases 0 to 3 focus a named field;
    // cases 4 and 5 open the pages with index 2 and 3.
    for (int caso = 0; caso < 6; ++caso) {
        sped::Tfrmsintegra_gerar tela({}, nullptr, estacao());
        tela.show();
        QApplication::setActiveWindow(&tela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
        if (caso < 4) {
            QWidget* alvos[] = {tela.COMBO_EMPRESA, tela.ComboBox3, tela.DateEdit1, tela.edit1};
            // The field may stand on a page that is not showing, where a plain setFocus would not
            // give it the focus at once.
            core::mostrarCampo(alvos[caso]);
            ASSERT_EQ(QApplication::focusWidget(), alvos[caso]) << caso;
        } else {
            tela.paginas->setCurrentIndex(caso - 2);  // "Registros", then "CFOP"
            QApplication::processEvents();
            // The next widget in the focus chain is used if it accepts focus; otherwise the focus
            // stays where the page change left it, and the check below still demands that some
            // widget has it.
            if (QWidget* w = tela.paginas->currentWidget()->nextInFocusChain(); w && w->focusPolicy() != Qt::NoFocus)
                w->setFocus();
        }
        ASSERT_TRUE(QApplication::focusWidget()) << caso;
        // Read before the key, because closing the window moves the focus and the failure message
        // needs the widget that received Esc.
        const std::string foco = QApplication::focusWidget()->metaObject()->className();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(tela.isVisible()) << caso << " " << foco;
    }
}

// F2 runs; during the generation F2 starts nothing, Esc stops it and the
// close waits for the run, which leaves the earlier file alone.
TEST_F(TelaSintegra, TeclasDuranteAGeracao) {
    const QString arquivo = banco.pasta() + QStringLiteral("/s.txt");
    auto tela = std::make_unique<sped::Tfrmsintegra_gerar>(std::function<void()>{}, nullptr, estacao());
    tela->show();
    tela->edit1->setText(arquivo);
    tela->DateEdit1->setText(QStringLiteral("01/02/2024"));
    tela->DateEdit2->setText(QStringLiteral("29/02/2024"));
    // The generation runs inside the key event, so its result can be read on the next line without
    // waiting.
    QTest::keyClick(tela.get(), Qt::Key_F2);
    ASSERT_EQ(tela->ultimoFim(), sped::FimGeracao::Concluida);
    const QStringList linhas = teste::lerArquivoSintegra(arquivo);
    // An empty text from the check means it found nothing to report; the file's lines are printed
    // if it did.
    EXPECT_EQ(teste::conferirArquivoSintegra(linhas, QDate(2024, 2, 1), QDate(2024, 2, 29)), QString()) << linhas.join(u'|').toStdString();
    EXPECT_TRUE(tela->log->toPlainText().contains(QStringLiteral("3 Registro(s) gerado(s) com sucesso.")));
    EXPECT_TRUE(tela->btgerar->isEnabled());

    // Cleared before the handler is connected, so that neither the clearing nor the first run's
    // text sets it off, and the count of "iniciada em" below covers the second run alone.
    tela->log->clear();
    bool feito = false;
    // The log is the way into a running generation: its change signal fires while the run is still
    // on the stack, so the keys sent from here arrive in the middle of it.
    QObject::connect(tela->log, &QTextEdit::textChanged, tela.get(), [&] {
        if (!feito && tela->log->toPlainText().contains(QStringLiteral("1 Registro tipo 10 gerado com sucesso."))) {
            // Set before the keys are sent, because the awaited text stays in the log and later
            // lines would otherwise enter this block again.
            feito = true;
            EXPECT_FALSE(tela->btgerar->isEnabled());
            QTest::keyClick(tela.get(), Qt::Key_F2);
            QTest::keyClick(tela.get(), Qt::Key_Escape);
            tela->close();
            // close() returned but the window must still be there: it goes away after the run has
            // ended, which the last line of the test waits for.
            EXPECT_TRUE(tela->isVisible());
        }
    });
    QTest::keyClick(tela.get(), Qt::Key_F2);
    EXPECT_TRUE(feito);
    EXPECT_EQ(tela->ultimoFim(), sped::FimGeracao::Interrompida);
    // One start line in the log proves that the F2 sent during the run did not begin another.
    EXPECT_EQ(tela->log->toPlainText().count(QStringLiteral("iniciada em")), 1);
    EXPECT_TRUE(tela->log->toPlainText().contains(QStringLiteral("Geração de arquivo interrompida pelo usuário em ")));
    EXPECT_EQ(teste::lerArquivoSintegra(arquivo), linhas);
    // The delayed close needs the event loop, which this macro keeps turning until the window is
    // hidden or 30 seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(!tela->isVisible(), 30000);
}

// F5 starts the validator program by its path (no shell), a missing one is
// offered a search, and the path typed is kept in this workstation's settings
// on closing; a path in the shared settings row is never offered nor changed.
TEST_F(TelaSintegra, ValidadorPeloCaminho) {
    const QString programa = script(QStringLiteral("validador.sh"));
    const QString alheio = script(QStringLiteral("gravado_nas_configuracoes_de_todos.sh"));
    // Puts the path of an existing program in the settings row shared by the stations. The screen
    // must not show it, and the end of the test checks that the row still holds it.
    db::Consulta(core::frmmodulo().Conexao, QStringLiteral("update c000001 set PAPEL_PAREDE = :P"))
        .param(QStringLiteral("P"), alheio)
        .executar();
    core::frmmodulo().Conexao.confirmar();
    {
        sped::Tfrmsintegra_gerar tela({}, nullptr, estacao());
        EXPECT_EQ(tela.ed_validador->text(), sped::kValidadorPadrao);
        tela.show();
        tela.ed_validador->setText(programa);
        QTest::keyClick(&tela, Qt::Key_F5);
        // The program runs as a process of its own, so its output file appears some time after the
        // key.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(banco.pasta() + QStringLiteral("/validador.out")), 30000);

        const QString falta = banco.pasta() + QStringLiteral("/sem/validador.exe");
        tela.ed_validador->setText(falta);
        // Refusing the search gives two dialogs: the question, which takes this answer, and then
        // the error naming the missing path.
        dialogos->respostas = {false};
        QTest::keyClick(&tela, Qt::Key_F5);
        ASSERT_EQ(dialogos->chamadas.size(), 2u);
        EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Não foi possível encontrar o arquivo - \r") + falta +
                                                   QStringLiteral("\r\rDeseja Localizar o Arquivo?"));
        EXPECT_EQ(dialogos->chamadas[1].texto, QStringLiteral("Erro: Arquivo não encontrado em - ") + falta);
        // a program found by the search takes the box's place
        dialogos->chamadas.clear();
        dialogos->respostas = {true};
        // The path that the scripted search returns once the question has been answered with Yes.
        dialogos->textos = {programa};
        // The file left by the first start would satisfy the wait below at once, so it is removed
        // before the program is started again.
        QFile::remove(banco.pasta() + QStringLiteral("/validador.out"));
        // The opener is a global setting; the former value is kept and put back so that later
        // tests do not launch this script.
        const QString abridor = core::abridorArquivos();
        core::definirAbridorArquivos(programa);  // the desktop's opener, here the same recording script
        QTest::keyClick(&tela, Qt::Key_F5);
        EXPECT_EQ(tela.ed_validador->text(), programa);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(banco.pasta() + QStringLiteral("/validador.out")), 30000);
        core::definirAbridorArquivos(abridor);
        tela.close();
    }
    // A new screen on the same settings file shows the saved path, while one on another file shows
    // the default: the path belongs to the station, not to the database.
    EXPECT_EQ(sped::Tfrmsintegra_gerar({}, nullptr, estacao()).ed_validador->text(), programa);
    EXPECT_EQ(sped::Tfrmsintegra_gerar({}, nullptr, banco.pasta() + QStringLiteral("/outra.ini")).ed_validador->text(),
              sped::kValidadorPadrao);
    db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select PAPEL_PAREDE from c000001"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("PAPEL_PAREDE")), alheio);
}

// The review by keyboard and mouse: "Registros" loads the notes of the last
// build with their total, Enter filters (the number filled to six digits), a
// double click marks a note and commits it, the inventory page stamps only
// after a Yes, and "Imprimir" hands the list screen the page's filter.
TEST_F(TelaSintegra, PaginasDeRevisao) {
    db::Conexao& c = core::frmmodulo().Conexao;
    // Each text fills CODIGO to TURBO. The values 10 and 50 give the total of 60,00, and the last
    // one sets the mark, so note A starts ticked and B does not.
    for (const char* e : {"'A', 'E', '000123', '1102', 10, 1", "'B', 'E', '000124', '1403', 50, 0"})
        db::Consulta(c, QStringLiteral("insert into SINTEGRA_ENTRADA (CODIGO, TIPO, NOTAFISCAL, CFOP, VALOR_CONTABIL, "
                                       "TURBO, MODELO_NF) values (%1, '55')")
                            .arg(QLatin1String(e)))
            .executar();
    db::Consulta(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE, PRECOCUSTO) values ('000001', "
                                   "'ARROZ', 3, 2)"))
        .executar();
    db::Consulta(c, QStringLiteral("insert into inventario (DATA, CODPRODUTO, PRODUTO, ESTOQUE) values "
                                   "('2023-12-31', '000001', 'ARROZ', 3)"))
        .executar();
    c.confirmar();
    sped::Tfrmsintegra_gerar tela(std::function<void()>{}, nullptr, estacao());
    tela.show();
    std::vector<sped::PedidoListaSintegra> listas;
    // Replaces the opening of the list screen, so "Imprimir" can be checked by the request it
    // sends; that same request builds the list screen further down.
    tela.revisao->abrirLista = [&](const sped::PedidoListaSintegra& p) { listas.push_back(p); };
    // A fixed day keeps the inventory question independent of when the test runs: 10/02/2024 leads
    // to the 31/12/2024 expected below.
    tela.revisao->hoje = [] { return QDate(2024, 2, 10); };
    tela.paginas->setCurrentWidget(tela.revisao);
    EXPECT_EQ(tela.revisao->gRecebidas->modelo->rowCount(), 2);
    EXPECT_EQ(tela.revisao->totalEntrada->text(), QStringLiteral("60,00"));
    EXPECT_EQ(tela.revisao->gRecebidas->modelo->item(0, 12)->checkState(), Qt::Checked);

    tela.revisao->notaEntrada->setChecked(true);
    tela.revisao->filtroEntrada->setFocus();
    QTest::keyClicks(tela.revisao->filtroEntrada, QStringLiteral("124"));
    QTest::keyClick(tela.revisao->filtroEntrada, Qt::Key_Return);
    EXPECT_EQ(tela.revisao->filtroEntrada->text(), QStringLiteral("000124"));
    ASSERT_EQ(tela.revisao->gRecebidas->modelo->rowCount(), 1);
    EXPECT_EQ(tela.revisao->totalEntrada->text(), QStringLiteral("50,00"));
    // Row 0 is note B now, since the filter left it alone in the grid; its mark goes from 0 to 1.
    tela.revisao->marcar(tela.revisao->gRecebidas, 0);
    EXPECT_EQ(tela.revisao->gRecebidas->modelo->item(0, 12)->checkState(), Qt::Checked);
    {
        // A second connection does not see pending changes, so reading 1 here proves that the mark
        // was committed.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        EXPECT_EQ(teste::linhasConsulta(outra, QStringLiteral("select TURBO from SINTEGRA_ENTRADA where CODIGO = 'B'")),
                  QStringLiteral("1"));
    }
    tela.revisao->imprimirEntrada->click();
    ASSERT_EQ(listas.size(), 1u);
    EXPECT_TRUE(listas[0].entrada);
    EXPECT_EQ(listas[0].filtro.texto, QStringLiteral("000124"));
    EXPECT_TRUE(listas[0].filtro.porNota);

    // the inventory: clear "Registro 74" reads nothing; ticked, No stamps nothing, Yes stamps
    tela.cb74->setChecked(false);
    tela.revisao->registros->setCurrentIndex(4);
    EXPECT_EQ(tela.revisao->gInventario->modelo->rowCount(), 0);
    EXPECT_TRUE(dialogos->chamadas.empty());
    tela.cb74->setChecked(true);
    // Goes through page 3 because selecting the page already shown emits no change signal and
    // would not load the inventory again. No comes first: the count must still be 0 before Yes
    // makes it 1.
    for (bool sim : {false, true}) {
        dialogos->chamadas.clear();
        dialogos->respostas = {sim};
        tela.revisao->registros->setCurrentIndex(3);
        tela.revisao->registros->setCurrentIndex(4);
        EXPECT_EQ(tela.revisao->gInventario->modelo->rowCount(), 1);
        ASSERT_EQ(dialogos->chamadas.size(), sim ? 2u : 1u);
        EXPECT_EQ(dialogos->chamadas[0].texto,
                  QStringLiteral("Gravar o estoque e o custo atuais de todos os produtos como o inventário de 31/12/2024?"));
        // The question proposes No, because a careless Enter would otherwise stamp the stock and
        // cost of the whole product table.
        EXPECT_FALSE(dialogos->chamadas[0].padraoSim);
        EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select count(*) from c000025 where DATA_INVENTARIO is not null")),
                  sim ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The record is emptied at the start of each pass, so these are the dialogs of the last one,
    // answered with Yes.
    EXPECT_EQ(dialogos->chamadas[1].texto, QStringLiteral("Inventário Gerado Com sucesso!"));
    EXPECT_EQ(dialogos->chamadas[1].titulo, QStringLiteral("Inventario!"));

    // the list screen: "Visualizar" lays out the chosen list; "Editar" asks its release
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    // The list screen's part of the test needs this connection too, and SetUp opens just the other
    // three.
    core::frmmodulo().ConexaoLocal.abrir(banco.parametros());
    dialogos->chamadas.clear();
    sped::Tfrmlista_entrada_sintegra lista(listas[0]);
    EXPECT_EQ(lista.windowTitle(), QStringLiteral("NOTA DE ENTRADA | Relatórios"));
    std::vector<platform::Documento> vistos;
    // Takes the finished document in place of the preview window, so the test can look at its
    // pages.
    lista.mostrar = [&](const platform::Documento& d) { vistos.push_back(d); };
    lista.cbrelatorio->setCurrentIndex(1);
    lista.bvisualizar->click();
    // If nothing was shown, the text of the first dialog is printed, which usually tells why the
    // report stopped.
    ASSERT_EQ(vistos.size(), 1u) << (dialogos->chamadas.empty() ? std::string() : dialogos->chamadas[0].texto.toStdString());
    EXPECT_FALSE(vistos[0].paginas.empty());
    std::vector<std::pair<QString, int>> pedidos;
    // Stands in for the permission check: it notes the name and level asked for and refuses, so
    // the edit button must end in the refusal message.
    core::definirAutentica([&](const QString& o, int n) {
        pedidos.emplace_back(o, n);
        return false;
    });
    dialogos->chamadas.clear();
    lista.beditar->click();
    // Removed before the assertions, because the function refers to the local pedidos and a
    // failing ASSERT leaves the test at once, with the global hook still set.
    core::definirAutentica({});
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0], std::make_pair(QStringLiteral("Editar Relatórios"), 4));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Acesso não permitido!"));
}

}  // namespace
