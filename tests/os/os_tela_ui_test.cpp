/*
 * Exercises the order screens from the manager window through to the database. Each test seeds its
 * rows, hangs its steps on the manager's mostrarTela hook and then opens an order; the steps run
 * inside that call, and the checks after it read what was stored. Answers to questions are queued
 * in roteiro before the action that asks them, and ultimo() gives the latest message. Screen hooks
 * such as escolher, mostrarImpressao and mostrarFechamento take the place of further dialogs, so a
 * step is not left waiting for a user.
 */
#include "ambiente_os_ui.h"

#include "core/modulo.h"
#include "core/ui/campos.h"
#include "core/ui/localizar.h"
#include "os/ui/lista_os.h"
#include "os/ui/os_tela.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString kIndisponivel = QStringLiteral("Função não disponível nesta versão.");

class TelasOS : public teste::AmbienteOSUi {
protected:
    void SetUp() override {
        AmbienteOSUi::SetUp();
        sql("insert into c000007 (CODIGO, NOME) values ('000001', 'ANA')");
        // BETO and CARLA differ in F_TECNICO: code 1 is accepted as attendant but refused as
        // technician, while code 2 passes as technician.
        sql("insert into c000008 (CODIGO, NOME, SITUACAO, F_TECNICO) values ('000001', 'BETO', 1, 0)");
        sql("insert into c000008 (CODIGO, NOME, SITUACAO, F_TECNICO) values ('000002', 'CARLA', 1, 1)");
        sql("insert into c000011 (CODIGO, SERVICO, VALOR) values ('000001', 'FORMATACAO', 100)");
        sql("insert into c000011 (CODIGO, SERVICO, VALOR) values ('000002', 'LIMPEZA', 35.5)");
        // The register starts open. Its DATA is what the screen later proposes as the conclusion
        // date, and setting SITUACAO to 2 makes closing an order fail.
        sql("update c000045 set SITUACAO = 1, DATA = '2026-03-10' where CODIGO = '000099'");
    }

    // Types into a code field and leaves it by Enter.
    static void digitar(QLineEdit* campo, const QString& texto) {
        // Selecting the old text first makes the typed keys replace it. Real key events are needed
        // here, because Enter is what makes the screen look the code up; a short code is enough,
        // as 1 finds 000001.
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
        QTest::keyClick(campo, Qt::Key_Return);
    }
    // Changes a cell as a finished edit would: setText() makes the table emit its change signals,
    // and the screen's reaction to them is what the tests check. item() returns null for a cell
    // that was never filled, so one is created first.
    static void celula(QTableWidget* g, int linha, int coluna, const QString& texto) {
        if (!g->item(linha, coluna))
            g->setItem(linha, coluna, new QTableWidgetItem);
        g->item(linha, coluna)->setText(texto);
    }
    // The print choices the order screens opened, each left by "ESC | Sair".
    int impressoes = 0;
    // Runs `passos` on the screen the manager opens, in place of its modal showing.
    void aoAbrir(os::TfrmOs_menu& m, std::function<void(os::TelaOrdem&)> passos) {
        // The hook keeps its own copy of `passos`, since it runs after aoAbrir() has returned.
        // Whatever the caller's lambda captures by reference must still be alive when the manager
        // opens the screen. A second aoAbrir() on the same manager replaces the first.
        m.mostrarTela = [this, passos](os::TelaOrdem& t) {
            // The lookup answers that nothing was chosen, so a code that is not found ends with an
            // empty field. A test that needs another answer sets t.escolher again in its own
            // steps.
            t.escolher = [](os::Busca, QWidget*) { return std::optional<QString>(); };
            t.mostrarImpressao = [this](os::Tfrmos_impressao& i) {
                ++impressoes;
                i.show();
                i.bcancelar->click();
            };
            // Shown before the steps run, because they read focusWidget(), send function keys and
            // check isVisible().
            t.show();
            passos(t);
            t.close();
        };
    }
};

TEST_F(TelasOS, OrdemGeralComDoisServicosGravadaReabertaEExcluida) {
    os::TfrmOs_menu m(ambiente());
    QString codigo;
    aoAbrir(m, [&](os::TelaOrdem& t) {
        // The number is on the screen from the opening, before any row exists in c000051. It is
        // kept so that the queries after the save can find the order.
        codigo = t.enumero->text();
        EXPECT_EQ(t.windowTitle(), QStringLiteral("O.S. | Ordem de Serviço"));
        EXPECT_EQ(t.focusWidget(), t.eatendente);
        digitar(t.eatendente, QStringLiteral("1"));
        EXPECT_EQ(t.latendente->text(), QStringLiteral("BETO"));
        digitar(t.ecliente, QStringLiteral("1"));
        EXPECT_EQ(t.lcliente->text(), QStringLiteral("ANA"));
        EXPECT_EQ(t.esolicitante->text(), QStringLiteral("O MESMO"));

        QTest::keyClick(&t, Qt::Key_F3);
        EXPECT_EQ(t.paginas->currentIndex(), 1);
        EXPECT_TRUE(t.bexcluir_servico->isEnabled());
        // Service 1 brings 100 and service 2 brings 35.5, which gives the 135,50 below. Filling
        // the entry row opens a new one under it, so two services make three rows.
        celula(t.gservicos, 0, 0, QStringLiteral("1"));  // by code
        celula(t.gservicos, 1, 1, QStringLiteral("limp"));  // by description
        celula(t.gservicos, 1, 4, QStringLiteral("2"));
        ASSERT_EQ(t.gservicos->rowCount(), 3);
        EXPECT_EQ(t.gservicos->item(1, 5)->text(), QStringLiteral("CARLA"));
        EXPECT_EQ(t.eservico_subtotal->text(), QStringLiteral("135,50"));
        // Column 3 is the line's value, and a typed one replaces the price from the service table:
        // 80 + 35,50 = 115,50.
        celula(t.gservicos, 0, 3, QStringLiteral("80"));
        EXPECT_EQ(t.eservico_subtotal->text(), QStringLiteral("115,50"));
        celula(t.gservicos, 0, 3, QStringLiteral("8x"));  // not a number: refused, the value stays
        EXPECT_EQ(ultimo(), QStringLiteral("Valor inválido em \"Valor-R$\"!"));
        EXPECT_EQ(t.eservico_subtotal->text(), QStringLiteral("115,50"));
        celula(t.gservicos, 2, 0, QStringLiteral("77"));
        EXPECT_EQ(ultimo(), QStringLiteral("Serviço não encontrado!"));
        celula(t.gservicos, 0, 4, QStringLiteral("1"));  // an employee who is no technician
        EXPECT_EQ(ultimo(), QStringLiteral("Técnico não encontrado!"));

        // static_cast checks nothing at run time. It holds only while ambiente() without arguments
        // opens a screen that is an os::Tfrmos.
        auto* os = static_cast<os::Tfrmos*>(&t);
        QTest::keyClick(&t, Qt::Key_F6);
        // setText() does not emit editingFinished, so the signal is sent by hand to make the
        // screen recalculate. 50 + 10 = 60 shows the commission is an amount added to the value;
        // as a percentage it would give 55.
        os->eterceiro_valor->setText(QStringLiteral("50"));
        emit os->eterceiro_valor->editingFinished();
        os->eterceiro_comissao->setText(QStringLiteral("10"));
        emit os->eterceiro_comissao->editingFinished();
        EXPECT_EQ(os->eterceiro_total->text(), QStringLiteral("60,00"));
        EXPECT_EQ(t.esubtotal->text(), QStringLiteral("115,50"));  // the outsourced total stays out
        QTest::keyClick(&t, Qt::Key_F5);
        // Travel costs do enter the order's subtotal: 115,50 + 20 = 135,50. Had the outsourced 60
        // been counted as well, it would read 195,50.
        os->edesloc_combustivel->setText(QStringLiteral("20"));
        emit os->edesloc_combustivel->editingFinished();
        EXPECT_EQ(t.esubtotal->text(), QStringLiteral("135,50"));

        roteiro->respostas = {false};  // "Confirma o encerramento desta O.S.?" "Não": stays open
        QTest::keyClick(&t, Qt::Key_F10);
        EXPECT_TRUE(t.isVisible());
        EXPECT_EQ(contar("c000051"), 0);
        roteiro->respostas = {true};
        QTest::keyClick(&t, Qt::Key_F10);
        EXPECT_EQ(t.salvo, 1);
    });
    m.bincluir->click();
    // An empty code means the hook never ran, in which case none of the checks inside it could
    // have failed. The test stops here instead of querying an order that does not exist.
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_TRUE(houve(QStringLiteral("Confirma o encerramento desta O.S.?")));
    EXPECT_EQ(impressoes, 1);  // the print choice
    const QString w = QStringLiteral(" from c000051 where CODIGO = '%1'").arg(codigo);
    EXPECT_EQ(valor(QStringLiteral("select ST") + w).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("select COR") + w).toString(), QStringLiteral("NAO"));
    EXPECT_FALSE(valor(QStringLiteral("select HORA") + w).toString().isEmpty());
    // The outsourced 60 is stored in its own column but left out of TOTAL, which is services 115.5
    // plus travel 20.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("select SERVICO_SUBTOTAL") + w).toDouble(), 115.5);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("select TERCEIRO_TOTAL") + w).toDouble(), 60);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("select TOTAL") + w).toDouble(), 135.5);
    EXPECT_EQ(contar("c000053"), 2);
    // The manager must end up on the order just saved, since the balterar and bexcluir clicks
    // further down act on the current row.
    EXPECT_EQ(m.codigoAtual(), codigo);

    // reopened: what was saved comes back; a cancel with "Sim" leaves it as it was
    aoAbrir(m, [&](os::TelaOrdem& t) {
        EXPECT_EQ(t.ordem().servicos.size(), 2);
        EXPECT_EQ(t.lcliente->text(), QStringLiteral("ANA"));
        EXPECT_EQ(t.focusWidget(), t.edetectado_data);
        t.gservicos->setCurrentCell(0, 0);
        QTest::keyClick(&t, Qt::Key_F3);
        // F11 takes the service out of the order held in memory, so its size drops to 1 at once.
        // The table is not touched, which is why c000053 still has two rows after the cancel.
        roteiro->respostas = {true};
        QTest::keyClick(t.gservicos, Qt::Key_F11);
        EXPECT_EQ(ultimo(), QStringLiteral("Confirma a Exclusão do Item?"));
        EXPECT_EQ(t.ordem().servicos.size(), 1);
        roteiro->respostas = {true};
        QTest::keyClick(&t, Qt::Key_Escape);
        EXPECT_EQ(ultimo(), QStringLiteral("Tem certeza que deseja cancelar esta Ordem de Serviço?"));
    });
    m.balterar->click();
    EXPECT_EQ(contar("c000053"), 2);
    // The log entry is there although the changes were cancelled: using balterar is enough to
    // record it, whether or not a save follows.
    EXPECT_EQ(valor("select count(*) from UCLog where UCMsg starting with 'Alterou OS Nr: '").toInt(), 1);

    m.bexcluir->click();
    EXPECT_EQ(contar("c000051"), 0);
    EXPECT_EQ(contar("c000053"), 0);
}

// "Localizar Técnico" in the services grid: Enter on an empty "Cd.Técnico" opens
// the employee lookup over the active technicians; the chosen one fills the
// row, even the entry row before its service, and is saved with it.
TEST_F(TelasOS, TecnicoDoServicoPelaLocalizacao) {
    // DARIO is a technician with SITUACAO 0, so he must not be listed. That leaves one row in the
    // lookup.
    sql("insert into c000008 (CODIGO, NOME, SITUACAO, F_TECNICO) values ('000003', 'DARIO', 0, 1)");
    // the real lookup reads through the data module, present only while it is open
    struct SemModulo {
        // Removes the global module however the test ends, including when a failed check leaves
        // the screen's steps early, so that it does not carry over into the next test.
        ~SemModulo() { core::definirModulo(nullptr); }
    } semModulo;
    os::TfrmOs_menu m(ambiente());
    QString codigo;
    // The hook is set directly because aoAbrir() would replace the lookup with one that chooses
    // nothing, and this test needs the program's own.
    m.mostrarTela = [&](os::TelaOrdem& t) {
        t.mostrarImpressao = [](os::Tfrmos_impressao& i) { i.reject(); };
        t.show();
        codigo = t.enumero->text();
        digitar(t.eatendente, QStringLiteral("1"));
        digitar(t.ecliente, QStringLiteral("1"));
        QTest::keyClick(&t, Qt::Key_F3);

        // the program's own lookup: its title, only CARLA listed, Enter takes her
        QString titulo;
        // Starts at -1 so that a timer that never fired is not mistaken for a list with no rows.
        int linhas = -1;
        // Queued before the key press, because Enter opens a modal dialog and does not return
        // until it closes. The timer fires inside the dialog's own event loop, where it can read
        // the list and accept the first row.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<core::ListaLocalizar*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            titulo = d->windowTitle();
            linhas = d->modelo->rowCount();
            QTest::keyClick(d->grade, Qt::Key_Return);
        });
        // The module is connected to the test database before it is handed over, since the move
        // leaves `modulo` empty and the lookup reads through it as soon as Enter is pressed.
        auto modulo = std::make_unique<core::Tfrmmodulo>();
        modulo->Conexao.abrir(banco.parametros());
        core::definirModulo(std::move(modulo));
        t.gservicos->setCurrentCell(0, 4);
        QTest::keyClick(t.gservicos, Qt::Key_Return);
        core::definirModulo(nullptr);
        EXPECT_EQ(titulo, QStringLiteral("Localizar Técnico"));
        EXPECT_EQ(linhas, 1);
        EXPECT_EQ(t.gservicos->item(0, 4)->text(), QStringLiteral("000002"));
        EXPECT_EQ(t.gservicos->item(0, 5)->text(), QStringLiteral("CARLA"));
        EXPECT_TRUE(t.ordem().servicos.isEmpty());  // no service yet
        // Only a service code turns the entry row into an item of the order. The technician chosen
        // earlier must be carried into that new item.
        celula(t.gservicos, 0, 0, QStringLiteral("1"));
        ASSERT_EQ(t.ordem().servicos.size(), 1);
        EXPECT_EQ(t.ordem().servicos[0].CODTECNICO, QStringLiteral("000002"));

        // a filled code walks on with Enter; a double click on the name opens the lookup
        QList<os::Busca> pedidas;
        // From here on lookups are only recorded, so the test can tell whether one was asked for
        // and which one.
        t.escolher = [&](os::Busca b, QWidget*) {
            pedidas << b;
            return std::optional<QString>();
        };
        t.gservicos->setCurrentCell(0, 4);
        QTest::keyClick(t.gservicos, Qt::Key_Return);
        EXPECT_TRUE(pedidas.isEmpty());
        const QRect nome = t.gservicos->visualRect(t.gservicos->model()->index(0, 5));
        // Item views receive their mouse events on the viewport, and visualRect() is given in its
        // coordinates. Clicks sent to the table widget itself would miss the cell.
        QTest::mouseClick(t.gservicos->viewport(), Qt::LeftButton, {}, nome.center());
        QTest::mouseDClick(t.gservicos->viewport(), Qt::LeftButton, {}, nome.center());
        EXPECT_EQ(pedidas, QList<os::Busca>{os::Busca::TecnicoDoServico});
        EXPECT_EQ(t.ordem().servicos[0].CODTECNICO, QStringLiteral("000002"));  // nothing chosen: it stays

        roteiro->respostas = {true};
        t.bgravar->click();
        EXPECT_EQ(t.salvo, 1) << ultimo().toStdString();
    };
    m.bincluir->click();
    EXPECT_EQ(valor(QStringLiteral("select CODTECNICO from c000053 where CODOS = '%1'").arg(codigo)).toString(),
              QStringLiteral("000002"));
}

TEST_F(TelasOS, OrdemDeVeiculoNoVeiculoDoCliente) {
    sql("insert into c000063 (CODIGO, CODCLIENTE, VEICULO, PLACA, ANO, COR, CHASSI) values "
        "('000001', '000001', 'GOL 1.0', 'ABC1D23', '2015/2016', 'PRATA', '9BW000')");
    sql("insert into c000063 (CODIGO, CODCLIENTE, VEICULO, PLACA, ANO) values ('000002', '000009', 'UNO', 'XYZ9', '2001')");
    os::TfrmOs_menu m(ambiente(3));
    QString codigo;
    aoAbrir(m, [&](os::TelaOrdem& t) {
        // The cast tells whether branch 3 opened the vehicle screen; the assertion below stops the
        // steps before a null pointer is used.
        auto* a = dynamic_cast<os::TfrmOS_Auto*>(&t);
        ASSERT_NE(a, nullptr);
        codigo = t.enumero->text();
        EXPECT_EQ(t.paginas->count(), 3);
        EXPECT_EQ(t.gservicos->horizontalHeaderItem(2)->text(), QStringLiteral("Complento do Serviço"));
        digitar(t.eatendente, QStringLiteral("1"));
        digitar(t.ecliente, QStringLiteral("1"));
        EXPECT_EQ(a->eveiculo->count(), 2);  // the blank entry and the client's one vehicle

        a->eveiculo->setCurrentText(QStringLiteral("UNO"));  // another client's: nothing follows
        a->veiculoEscolhido();
        EXPECT_TRUE(a->eplaca->text().isEmpty());
        // A lower-case beginning is enough to find GOL 1.0. The chassis number from c000063 lands
        // in erenavan, and the year and plate come from the same row.
        a->eveiculo->setCurrentText(QStringLiteral("gol"));
        a->veiculoEscolhido();
        EXPECT_EQ(a->eano->text(), QStringLiteral("2015/2016"));
        EXPECT_EQ(a->eplaca->text(), QStringLiteral("ABC1D23"));
        EXPECT_EQ(a->erenavan->text(), QStringLiteral("9BW000"));
        a->eveiculo->setCurrentText(QStringLiteral("GOL 1.0"));
        a->ccombustivel->setCurrentText(QStringLiteral("GASOLINA"));
        // The conclusion date fills with today's date when the field gains focus, so the event is
        // delivered directly. It is emptied again just below, and the order goes on to the save
        // without a conclusion date.
        QFocusEvent entrou(QEvent::FocusIn);
        QCoreApplication::sendEvent(t.econclusao, &entrou);
        EXPECT_EQ(core::lerCampoData(t.econclusao).data, QDate::currentDate());
        core::mostrarData(t.econclusao, QDate());
        // 60 lies between the quarters 50 and 75 and settles on 50, which is also the level
        // expected in the table after the save.
        a->snivel->setValue(60);  // the gauge stops at quarters
        EXPECT_EQ(a->snivel->value(), 50);
        // the description's drop-down: description, code and value; the choice fills the row
        QAbstractItemDelegate* d = t.gservicos->itemDelegateForColumn(1);
        const QModelIndex i = t.gservicos->model()->index(0, 1);
        // The delegate is called directly, without the view opening an editor, so the test owns
        // the widget. The unique_ptr deletes it when the steps end, while its parent viewport
        // still exists.
        std::unique_ptr<QWidget> editor(d->createEditor(t.gservicos->viewport(), {}, i));
        auto* lista = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(lista, nullptr);
        ASSERT_EQ(lista->count(), 2);
        EXPECT_EQ(lista->itemText(1), QStringLiteral("LIMPEZA  |  000002  |  35,50"));
        lista->setCurrentIndex(1);
        d->setModelData(lista, t.gservicos->model(), i);
        EXPECT_EQ(t.gservicos->item(0, 0)->text(), QStringLiteral("000002"));
        roteiro->respostas = {true};
        t.bgravar->click();
    });
    m.bincluir->click();
    const QString w = QStringLiteral(" from c000051 where CODIGO = '%1'").arg(codigo);
    // Vehicle data goes into the general columns: the vehicle in MARCA, the year in MODELO, the
    // plate in SERIAL. In SQL one null makes the whole concatenation null, so the comparison also
    // proves that all seven columns were filled.
    EXPECT_EQ(valor(QStringLiteral("select MARCA || '|' || MODELO || '|' || SERIAL || '|' || CHASSI || '|' || COR || "
                                   "'|' || COMBUSTIVEL || '|' || cast(COMBUSTIVEL_NIVEL as integer)") + w)
                  .toString(),
              QStringLiteral("GOL 1.0|2015/2016|ABC1D23|9BW000|PRATA|GASOLINA|50"));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("select TOTAL") + w).toDouble(), 35.5);

    // the outsourced total already on the order enters the vehicle subtotal
    sql(QStringLiteral("update c000051 set TERCEIRO_TOTAL = 60, TERCEIRO_VALOR = 60, DESCONTO = 5 where CODIGO = '%1'")
            .arg(codigo));
    aoAbrir(m, [&](os::TelaOrdem& t) {
        // The service at 40 plus the outsourced 60 gives 100. The general screen leaves the
        // outsourced total out, and subtracting the stored discount of 5 would give 95.
        celula(t.gservicos, 0, 3, QStringLiteral("40"));
        EXPECT_EQ(t.esubtotal->text(), QStringLiteral("100,00"));
        roteiro->respostas = {true};
        t.bgravar->click();
    });
    m.balterar->click();
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("select TOTAL") + w).toDouble(), 100);  // the discount is not taken
}

TEST_F(TelasOS, RecusasAoGravar) {
    os::TfrmOs_menu m(ambiente());
    // The refusals are met one after another on the same screen. Each step supplies only what the
    // last message asked for, so the next save gets one check further; changing the order of the
    // steps changes which message appears.
    aoAbrir(m, [&](os::TelaOrdem& t) {
        t.bgravar->click();
        EXPECT_EQ(ultimo(), QStringLiteral("Não foi informado o atendente!"));
        digitar(t.eatendente, QStringLiteral("1"));
        t.bgravar->click();
        EXPECT_EQ(ultimo(), QStringLiteral("Não foi informado o cliente!"));
        EXPECT_EQ(t.focusWidget(), t.ecliente);
        digitar(t.ecliente, QStringLiteral("55"));  // no such client: the message, then the lookup
        EXPECT_EQ(ultimo(), QStringLiteral("Registro não encontrado!!"));
        EXPECT_TRUE(t.ecliente->text().isEmpty());
        digitar(t.ecliente, QStringLiteral("1"));

        sql("update c000045 set SITUACAO = 2 where CODIGO = '000099'");
        t.csituacao->setCurrentText(QStringLiteral("FECHADA"));
        // setCurrentText() does not emit activated, which Qt reserves for a choice made by the
        // user, so the signal is sent by hand. With the register closed the conclusion date must
        // stay empty, and that leads to the next refusal.
        emit t.csituacao->activated(2);
        EXPECT_EQ(ultimo(), QStringLiteral("O caixa do sistema está fechado! Favor verificar!"));
        EXPECT_EQ(core::lerCampoData(t.econclusao).estado, core::DataDigitada::Vazia);
        t.bgravar->click();
        EXPECT_EQ(ultimo(), QStringLiteral("Favor informar a data da conclusão!"));

        sql("update c000045 set SITUACAO = 1 where CODIGO = '000099'");
        // With the register open, the same choice fills in the register's own date, 10/03/2026,
        // and not today's.
        emit t.csituacao->activated(2);
        EXPECT_EQ(t.econclusao->text(), QStringLiteral("10/03/2026"));
        t.bgravar->click();  // the desk login refused
        EXPECT_EQ(ultimo(), QStringLiteral("Não autorizado!"));
        // Lets the desk login succeed with register 000099, so the next save reaches the closing
        // window.
        caixaLiberado = QStringLiteral("000099");
        QString fechamento;
        // Returning from the hook without confirming is the same as leaving the closing window, so
        // the order must stay open and unsaved.
        t.mostrarFechamento = [&](os::Tfrmos_fechamento& f) { fechamento = f.windowTitle(); };
        t.bgravar->click();  // the closing opens; left without confirming, nothing is written
        EXPECT_EQ(fechamento, QStringLiteral("O.S. | Fechamento"));
        EXPECT_TRUE(t.isVisible());

        auto* os = static_cast<os::Tfrmos*>(&t);
        // Two decimal commas do not make a number. The field falls back to 0,00 instead of keeping
        // the bad text.
        os->eproduto_desconto->setText(QStringLiteral("1,2,3"));
        emit os->eproduto_desconto->editingFinished();
        EXPECT_EQ(ultimo(), QStringLiteral("Valor inválido em \"Desconto:\"!"));
        EXPECT_EQ(os->eproduto_desconto->text(), QStringLiteral("0,00"));
        roteiro->respostas = {true};
        t.cancelar();
    });
    m.bincluir->click();
    EXPECT_EQ(contar("c000051"), 0);

    // no terminal number: the message and the screen closes
    os::TfrmOs_menu semTerminal(ambiente(1, QString()));
    bool fechou = false;
    semTerminal.mostrarTela = [&](os::TelaOrdem& t) {
        t.show();
        // Gives the event loop a turn after show(), so a close that was queued while the screen
        // was opening has taken effect before visibility is read.
        QCoreApplication::processEvents();
        fechou = !t.isVisible();
    };
    semTerminal.bincluir->click();
    EXPECT_EQ(ultimo(), QStringLiteral("Não foi configurado o número do terminal! Esta venda será finalizada!"));
    EXPECT_TRUE(fechou);
}

TEST_F(TelasOS, ProdutoExcluidoDevolveGradeEPeriodicoAbreComDias) {
    sql("insert into c000025 (CODIGO, PRODUTO) values ('000100', 'CABO')");
    sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000100', 'M', 5)");
    sql("insert into c000051 (CODIGO, DATA, CODCLIENTE, CODATENDENTE, SITUACAO, ST, MARCA, MODELO, SERIAL, "
        "PRODUTO_SUBTOTAL, PRODUTO_TOTAL, SUBTOTAL, TOTAL) values ('000007', '2026-03-01', '000001', '000001', "
        "'ABERTA - Executando Serviços', 3, 'ACME', 'X1', 'S9', 30, 30, 30, 30)");
    // The order already holds 2 units at 15, total 30. The grid's stock of 5 is what remains
    // without them, so giving them back must end at 7.
    sql("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, CODGRADE, CODCLIENTE, MOVIMENTO, QTDE, UNITARIO, TOTAL) "
        "values ('0000000001', '000007', '000100', '000001', '000001', 9, 2, 15, 30)");
    // This row agrees with the order in client, brand, model and series. The screen is expected to
    // show it as periodic, with its 90 days.
    sql("insert into SERVICOS_PERIODICOS (ID, CODCLIENTE, CODSERVICO, MARCA, MODELO, SERIE, PERIODO, STATUS) values "
        "(1, '000001', '000001', 'ACME', 'X1', 'S9', 90, '1')");
    os::TfrmOs_menu m(ambiente());
    aoAbrir(m, [&](os::TelaOrdem& t) {
        auto* os = static_cast<os::Tfrmos*>(&t);
        EXPECT_EQ(os->cperiodica->currentText(), QStringLiteral("S"));
        EXPECT_EQ(os->edias->text(), QStringLiteral("90"));
        EXPECT_EQ(t.csituacao->currentText(), os::kExecutando);
        QTest::keyClick(&t, Qt::Key_F4);
        ASSERT_EQ(os->gprodutos->rowCount(), 1);
        EXPECT_EQ(os->gprodutos->item(0, 1)->text(), QStringLiteral("CABO"));
        EXPECT_TRUE(os->bexcluir_produto->isEnabled());
        EXPECT_FALSE(t.bexcluir_servico->isEnabled());
        os->gprodutos->setCurrentCell(0, 0);
        QTest::keyClick(&t, Qt::Key_F11);  // "Não": nothing changes, nothing more is said
        EXPECT_EQ(ultimo(), QStringLiteral("Confirma a exclusão do registro?"));
        EXPECT_EQ(os->gprodutos->rowCount(), 1);
        roteiro->respostas = {true};
        QTest::keyClick(&t, Qt::Key_F11);
        EXPECT_EQ(os->gprodutos->rowCount(), 0);
        EXPECT_EQ(os->eproduto_total->text(), QStringLiteral("0,00"));
        EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000001'").toDouble(), 5);  // not before the save
        roteiro->respostas = {true};
        QTest::keyClick(&t, Qt::Key_F10);
    });
    // Opens the order without the balterar button, so no alteration is logged even though the
    // steps save a change.
    m.abrirAtual();
    EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000001'").toDouble(), 7);
    EXPECT_EQ(contar("c000032"), 0);
    EXPECT_DOUBLE_EQ(valor("select PRODUTO_TOTAL from c000051").toDouble(), 0);
    EXPECT_EQ(valor("select count(*) from UCLog").toInt(), 0);  // opening is no alteration
}

TEST_F(TelasOS, FechadaAbreSomenteLeituraEOferecePeriodico) {
    sql("insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, ST, TOTAL, CONCLUSAO_DATA) values "
        "('000002', '2026-03-02', '000001', 'FECHADA', 4, 30, '2026-03-10')");
    sql("insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, ST, TOTAL) values "
        "('000003', '2026-03-02', '000001', 'ABERTA - Aguardando Confirmação', 2, 10)");
    // Both passes use the same tables. What the first one stores is still there in the second, so
    // the expected periods grow from 30 to 30,30.
    for (const int ramo : {1, 3}) {
        os::TfrmOs_menu m(ambiente(ramo));
        m.cbsituacao->setCurrentText(QStringLiteral("TODAS"));
        m.bfiltrar->click();
        m.grade->selectRow(1);
        // isVisibleTo() tells whether the button would show inside the manager, which does not
        // depend on the manager itself being on screen.
        EXPECT_FALSE(m.bperiodico->isVisibleTo(&m));
        m.grade->selectRow(0);
        ASSERT_EQ(m.codigoAtual(), QStringLiteral("000002"));
        EXPECT_TRUE(m.bperiodico->isVisibleTo(&m));
        roteiro->textos = {QStringLiteral("abc")};
        m.bperiodico->click();
        EXPECT_EQ(ultimo(), QStringLiteral("Quantidade de dias inválida! Informe um número inteiro de dias."));
        roteiro->textos = {std::nullopt};  // the box closed keeps the proposed 30
        m.bperiodico->click();
        // The last call is the success message, so the one before it must be the question for the
        // number of days.
        EXPECT_EQ(roteiro->chamadas.end()[-2].texto, QStringLiteral("Quantidade de Dias:"));
        EXPECT_EQ(ultimo(), QStringLiteral("Lançado com sucesso!"));
        EXPECT_EQ(valor("select list(PERIODO) from SERVICOS_PERIODICOS").toString(),
                  ramo == 1 ? QStringLiteral("30") : QStringLiteral("30,30"));
        // Cleared so that the empty check below proves that F7 asked and announced nothing.
        roteiro->chamadas.clear();
        QTest::keyClick(&m, Qt::Key_F7);  // the reports beside the list, not modal
        auto* relatorios = m.findChild<os::Tfrmlista_os*>();
        ASSERT_TRUE(relatorios);
        EXPECT_TRUE(relatorios->isVisible());
        EXPECT_FALSE(relatorios->isModal());
        EXPECT_TRUE(roteiro->chamadas.empty());
        relatorios->close();
        // An object released with deleteLater() goes only when its deferred delete event is
        // delivered. Sending those events now lets the next line check that closing the reports
        // really removed them from the manager.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(m.findChild<os::Tfrmlista_os*>());

        aoAbrir(m, [&](os::TelaOrdem& t) {
            EXPECT_FALSE(t.bgravar->isVisible());
            EXPECT_EQ(t.bcancelar->text(), QStringLiteral("Fechar"));
            EXPECT_TRUE(t.esolicitante->isReadOnly());
            roteiro->chamadas.clear();
            roteiro->respostas = {false};
            // The counter belongs to the fixture and lasts through both passes, so it is reset
            // before the click being measured. The general screen goes straight to the print
            // choice and counts 1; the vehicle screen asks first, and the queued refusal leaves it
            // at 0.
            impressoes = 0;
            t.bcancelar->click();
            // the vehicle screen asks before the print choice; "Não" prints nothing
            if (ramo == 3) {
                EXPECT_EQ(ultimo(), QStringLiteral("Deseja Reimprimir esta O.S?"));
            }
            EXPECT_EQ(impressoes, ramo == 3 ? 0 : 1);
        });
        m.abrirAtual();
        EXPECT_EQ(valor("select ST from c000051 where CODIGO = '000002'").toInt(), 4);
    }
}

TEST_F(TelasOS, ProdutosIncluidosBaixamGradeESerialNaGravacao) {
    // The cable is sold by grid and the modem by serial number, so the two products go through
    // different choosers and different stock tables.
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, USA_GRADE, SITUACAO) values "
        "('000100', 'CABO', 'UN', 12.5, 1, 0)");
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, USA_SERIAL, SITUACAO) values "
        "('000101', 'MODEM', 'UN', 300, 1, 0)");
    sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000100', 'M', 5)");
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values ('000001', '000101', 'SN1', 1)");
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values ('000002', '000101', 'SN2', 1)");
    os::TfrmOs_menu m(ambiente());
    QString codigo;
    aoAbrir(m, [&](os::TelaOrdem& t) {
        auto* os = static_cast<os::Tfrmos*>(&t);
        codigo = t.enumero->text();
        int grades = 0;
        // Stands in for the grid dialog by taking the first line. value() gives a default-built
        // line if the list is empty, where indexing would not be valid.
        os->escolherGrade = [&](const QList<produtos::LinhaGradeVenda>& l, QWidget*) {
            ++grades;
            return l.value(0);
        };
        // Takes the second serial, SN2, so that SN1 can show afterwards that only the chosen one
        // was sold.
        os->escolherSerial = [](const QList<produtos::SerialVenda>& l, QWidget*) { return l.value(1); };
        digitar(t.eatendente, QStringLiteral("1"));
        digitar(t.ecliente, QStringLiteral("1"));
        QTest::keyClick(&t, Qt::Key_F4);
        // The quantity is set before the product code, because Enter on the code adds the line. 2
        // x 12,50 plus one modem at 300 gives the 325,00 below.
        os->eproduto_qtde->setText(QStringLiteral("2"));
        digitar(os->eproduto, QStringLiteral("100"));
        EXPECT_EQ(grades, 1);
        digitar(os->eproduto, QStringLiteral("101"));
        digitar(os->eproduto, QStringLiteral("999"));
        EXPECT_EQ(ultimo(), QStringLiteral("Produto não encontrado!"));
        ASSERT_EQ(os->gprodutos->rowCount(), 2);
        EXPECT_EQ(os->gprodutos->item(1, 2)->text(), QStringLiteral("SN2"));
        EXPECT_EQ(os->eproduto_total->text(), QStringLiteral("325,00"));
        celula(t.gservicos, 0, 0, QStringLiteral("1"));
        roteiro->respostas = {true};
        QTest::keyClick(&t, Qt::Key_F10);
        EXPECT_EQ(t.salvo, 1);
    });
    m.bincluir->click();
    EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000001'").toDouble(), 3);
    // The expected text is situation 2, client 000001 and the order number joined together, so the
    // serial is tied to this very sale.
    EXPECT_EQ(valor("select SITUACAO || CODCLIENTE || CODVENDA from c000022 where CODIGO = '000002'").toString(),
              QStringLiteral("2000001") + codigo);
    EXPECT_EQ(valor("select SITUACAO from c000022 where CODIGO = '000001'").toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from c000032 where MOVIMENTO = 9 and CODNOTA = '%1' and "
                                   "CODCLIENTE = '000001'").arg(codigo)).toInt(), 2);
    EXPECT_DOUBLE_EQ(valor("select PRODUTO_TOTAL from c000051").toDouble(), 325);

    // deleted again on "Produtos": the grid stock and the serial come back at the save
    aoAbrir(m, [&](os::TelaOrdem& t) {
        auto* os = static_cast<os::Tfrmos*>(&t);
        QTest::keyClick(&t, Qt::Key_F4);
        for (int i = 0; i < 2; ++i) {
            // Row 0 is selected both times, because once the first product is gone the second
            // moves up into its place. Each exclusion asks again, so an answer is queued on every
            // turn.
            os->gprodutos->setCurrentCell(0, 0);
            roteiro->respostas = {true};
            os->excluirProduto();
        }
        roteiro->respostas = {true};
        QTest::keyClick(&t, Qt::Key_F10);
    });
    m.balterar->click();
    // The 2 units return to the 3 that were left, giving the original 5, and SN2 goes back to
    // situation 1.
    EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000001'").toDouble(), 5);
    EXPECT_EQ(valor("select SITUACAO from c000022 where CODIGO = '000002'").toInt(), 1);
    EXPECT_EQ(contar("c000032"), 0);
}

}  // namespace

