/*
 * Drives the auto-parts and pharmacy product screens with key strokes, clicks and direct calls,
 * then checks what the widgets show against what the database has committed. A test prepares rows
 * through a separate committing connection, opens a screen, edits and saves or cancels, and reads
 * the result back through another new connection. Dialogs do not wait for a person: the scripted
 * answers are set beforehand and the messages are recorded for later checks. The shared module
 * with its open connections has to be in place before a screen is built, which is why the fixture
 * installs it ahead of the test body.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "produtos/ui/lista_movimentos.h"
#include "produtos/ui/planilha_preco.h"
#include "produtos/ui/produto_autopecas.h"
#include "produtos/ui/produto_farmacia.h"
#include "produtos/ui/produto_serial.h"
#include "produtos/ui/webcam.h"
#include "produtos/ui/xloc_produto.h"
#include "produtos/ui/xloc_autopecas.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a database, a dialog script and a global module of its own. The helpers split
// the work: outro writes from outside the screen, comprometido reads what is committed, sair and
// retrato act on widgets, and ultimaMensagem reads the recorded dialogs.
class FichaRamoTelas : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;

    // The module is filled completely before it is handed over, because the move leaves m empty
    // and the screens reach it through core::frmmodulo(). All three of its connections open the
    // same test database. The authentication hook answers true to whatever is asked, so permission
    // questions do not stop a test.
    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->cod_usuario = QStringLiteral("000001");
        core::definirModulo(std::move(m));
        core::definirAutentica([](const QString&, int) { return true; });
    }
    // Runs before the fixture's members are destroyed, so the hook and the module are given up
    // while banco still exists.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Writes and commits on a connection that lives only for this call. The change is therefore
    // final before the screen goes on, and it stays outside the screen's own transaction, so a
    // cancel there cannot take it back.
    void outro(const QString& sql) {
        db::Conexao c(db::Modo::Explicito);
        c.abrir(banco.parametros());
        c.executar(sql);
        c.confirmar();
    }
    // Opens a new connection for each query, so rows that a screen has written but not committed
    // do not show up. Each row becomes one string with its columns joined by a bar, as in
    // "2020-01-01|2", and a query without rows gives an empty list.
    QStringList comprometido(const QString& consulta) {
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
        db::Consulta q(outra, consulta);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // Delivers the focus-out event straight to the widget. The handler for leaving a field runs
    // even when that field never had the focus or sits on a hidden page, and the real focus stays
    // where it was.
    static void sair(QWidget* w) {
        QFocusEvent saida(QEvent::FocusOut);
        QApplication::sendEvent(w, &saida);
    }
    // Saves a picture only when the environment variable names a folder; otherwise it does
    // nothing. The result of the save is ignored, so a folder that cannot be written does not fail
    // the test.
    static void retrato(QWidget& w, const char* nome) {
        if (const QByteArray pasta = qgetenv("OMBRISA_RETRATOS"); !pasta.isEmpty())
            w.grab().save(QString::fromUtf8(pasta + "/" + nome + ".png"));
    }
    // The recorded calls pile up during a test, so this may return the text of an older dialog. To
    // prove that no new message came, compare the number of calls instead, as the rate check below
    // does.
    QString ultimaMensagem() { return roteiro->chamadas.empty() ? QString() : roteiro->chamadas.back().texto; }
};

// Enter on a new product as the operator types it, on both screens: from the
// reference to the name, then the unit; no date field takes letters.
TEST_F(FichaRamoTelas, EnterDaReferenciaAoNomeEDatasSemLetras) {
    // Both screens are held through their common base class, so one loop can put them through the
    // same steps.
    std::unique_ptr<produtos::FichaProdutoRamo> telas[] = {std::make_unique<produtos::Tfrmproduto_auto>(),
                                                           std::make_unique<produtos::Tfrmproduto_farma>()};
    // Keys go to whichever widget has the focus, not to a named field. A wrong jump after Enter
    // therefore also sends the next text to the wrong place.
    auto digitar = [](const char* texto) { QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(texto)); };
    for (auto& t : telas) {
        const std::string tela = t->metaObject()->className();
        t->show();
        QApplication::setActiveWindow(t.get());
        // The focus checks that follow mean something only once the window is active, so the test
        // stops here if activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(t.get()));
        t->incluir();
        ASSERT_EQ(QApplication::focusWidget(), t->ereferencia) << tela;
        digitar("7891234567895");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), t->campo(QStringLiteral("PRODUTO"))) << tela;
        digitar("PARAFUSO SEXTAVADO");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), t->campo(QStringLiteral("UNIDADE"))) << tela;

        for (const char* coluna : {"DATA_CADASTRO", "DATA_REMARCACAO_CUSTO", "DATA_REMARCACAO_VENDA", "LOTE_VALIDADE"}) {
            QLineEdit* data = t->edit(QString::fromLatin1(coluna));
            if (!data)
                continue;  // not on this screen
            // Brings the field forward and gives it the focus, which the next line requires
            // because the typing helper writes to the focused widget.
            core::mostrarCampo(data);
            ASSERT_EQ(QApplication::focusWidget(), data) << tela << " " << coluna;
            const QString antes = data->text();
            // Moves the cursor to the start without selecting, so the typing begins at the first
            // position of the date. The letters must leave the text exactly as it was.
            data->home(false);
            digitar("AB CD");
            EXPECT_EQ(data->text(), antes) << tela << " " << coluna;
            data->home(false);
            // Only the eight digits are typed, day, month and year; the field supplies the
            // slashes, so 01022026 reads 01/02/2026.
            digitar("01022026");
            EXPECT_EQ(data->text(), QStringLiteral("01/02/2026")) << tela << " " << coluna;
        }
        // Shows that the letters and digits typed in the date fields did not end up in the product
        // name.
        EXPECT_EQ(t->edit(QStringLiteral("PRODUTO"))->text(), QStringLiteral("PARAFUSO SEXTAVADO")) << tela;
        t->hide();
    }
}

TEST_F(FichaRamoTelas, AutopecasIncluiGravaEReabre) {
    // Leaves the product sequence at 123, so the next product included gets code 000123. The
    // matching clause makes the statement work whether or not the row is already there.
    outro("update or insert into c000000 (CODIGO, TABELA, SEQUENCIA) values ('000025', 'PRODUTOS', 123) matching (CODIGO)");
    const QString hoje = QDate::currentDate().toString("yyyy-MM-dd");
    {
        // The first screen lives only in this block. It is gone before the second one opens
        // further down, so what that one shows has to come from the database.
        produtos::Tfrmproduto_auto t;
        t.show();
        EXPECT_EQ(t.windowTitle(), " PRODUTOS AUTO | Ficha de Cadastro");
        t.incluir();
        ASSERT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
        EXPECT_EQ(t.edit("CODIGO")->text(), "000123");
        EXPECT_EQ(t.lista("TIPO")->currentText(), "00 - Mercadoria para Revenda");
        EXPECT_TRUE(t.eestoque_inicial->isVisibleTo(&t));
        // the ICMS rates outside the table are refused and reset
        t.edit("ALIQUOTA")->setText("19");
        sair(t.edit("ALIQUOTA"));
        EXPECT_EQ(ultimaMensagem(), "Aliquota fora da faixa!");
        EXPECT_EQ(t.edit("ALIQUOTA")->text(), "0,00");
        // Counts the dialogs before a valid rate is set. The last message would still be the old
        // refusal, so only an unchanged count shows that leaving the next field raised nothing.
        const size_t mensagens = roteiro->chamadas.size();
        t.edit("ALIQUOTA")->setText("18");
        sair(t.edit("IPI"));
        EXPECT_EQ(roteiro->chamadas.size(), mensagens);
        // The reference was left empty, so leaving it fills in the product's own code without the
        // leading zeros: 000123 becomes 123.
        sair(t.ereferencia);
        EXPECT_EQ(t.ereferencia->text(), "123");
        t.edit("PRODUTO")->setText("pastilha freio");
        // The first save is refused because there is no sale price. The screen has to stay in edit
        // mode with the entered data, since the test goes on from there and saves again.
        t.gravar();
        EXPECT_TRUE(t.editando());
        EXPECT_EQ(ultimaMensagem(), "Favor Informar O Preço de Venda!");
        t.edit("PRECOVENDA")->setText("45,50");
        t.eestoque_inicial->setText("4");
        t.edit("AUTO_APLICACAO")->setText("gol 1.0");
        t.lista("VEIC_TIPO")->setCurrentText("AUTOMOVEL");
        retrato(t, "produto_auto");
        t.gravar();
        ASSERT_FALSE(t.editando()) << ultimaMensagem().toStdString();
    }
    // Covers typed values and defaults together. The texts typed in small letters are stored in
    // capitals, the inventory date is 31 December of last year, and the price's re-marking date is
    // today because a price was entered.
    EXPECT_EQ(comprometido("select CODIGO, CODBARRA, PRODUTO, UNIDADE, CST, ALIQUOTA, SITUACAO, USA_BALANCA, USA_SERIAL, "
                           "TIPO, ESTOQUE, AUTO_APLICACAO, VEIC_TIPO, cast(DATA_INVENTARIO as date), "
                           "cast(DATA_REMARCACAO_VENDA as date) from c000025"),
              QStringList{QStringLiteral("000123|123|PASTILHA FREIO|UN|000|18|0|2|0|00 - Mercadoria para Revenda|4|"
                                         "GOL 1.0|AUTOMOVEL|%1-12-31|%2")
                              .arg(QDate::currentDate().year() - 1)
                              .arg(hoje)});
    // the save writes no movement; the balance row is the database's own
    EXPECT_EQ(comprometido("select count(*) from c000032"), QStringList{"0"});
    // The initial stock of 4 typed on the screen has to appear in the balance table as well as in
    // the product row.
    EXPECT_EQ(comprometido("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'"), QStringList{"4"});

    produtos::Tfrmproduto_auto t;
    t.show();
    EXPECT_EQ(t.codigoAtual(), "000123");
    EXPECT_EQ(t.edit("PRODUTO")->text(), "PASTILHA FREIO");
    EXPECT_EQ(t.lestoque_atual->text(), "4,000");
    // The initial stock can be entered only during an inclusion, so the field is hidden once the
    // screen is browsing a stored product.
    EXPECT_FALSE(t.eestoque_inicial->isVisibleTo(&t));
    // altering without touching the price keeps its re-marking date
    outro("update c000025 set DATA_REMARCACAO_VENDA = '2020-01-01' where CODIGO = '000123'");
    // Goes to the product again after the outside update, so that the alteration starts from the
    // row carrying the old date.
    t.irPara("000123");
    QTest::keyClicks(t.edit("ESTOQUEMINIMO"), "2");  // typing while browsing starts the alteration
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Editando);
    t.gravar();
    ASSERT_FALSE(t.editando());
    EXPECT_EQ(comprometido("select cast(DATA_REMARCACAO_VENDA as date), ESTOQUEMINIMO from c000025"),
              QStringList{"2020-01-01|2"});
}

// The worksheet is created, worked and copied into the product, and written
// with the product's save; a cancel drops it and gives the prices back.
// "F7 | Relatórios" of both screens opens the product reports as the full
// product screen does; the webcam window takes nothing and closes by "Fechar".
TEST_F(FichaRamoTelas, RelatoriosEWebcam) {
    QStringList abertas;
    produtos::definirAbrirTela([&](const QString& classe) { abertas << classe; });
    // Clears the opener when the test ends, even if an ASSERT leaves the function early. The
    // lambda refers to the local list, and the guard is declared after that list, so it is
    // destroyed first and no call can reach a list that is gone.
    struct SemAbridor {
        ~SemAbridor() { produtos::definirAbrirTela({}); }
    } semAbridor;
    produtos::Tfrmproduto_auto a;
    a.show();
    a.brelatorios->click();
    produtos::Tfrmproduto_farma f;
    f.show();
    f.brelatorios->click();
    EXPECT_EQ(abertas, (QStringList{"Tfrmlista_produto2", "Tfrmlista_produto2"}));

    ASSERT_NE(a.bwebcam, nullptr);
    bool vista = false;
    // Queued before the click because the click opens a modal window and does not return until it
    // closes; the timer fires inside that window's event loop. An ASSERT in here leaves only the
    // lambda, so the flag tells the outer test that the checks were reached.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<produtos::Tfrmwebcam*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        vista = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Webcam - Aquisição de Imagem"));
        EXPECT_FALSE(w->bgravar->isEnabled());
        // Integer arithmetic gives 910 by 512 pixels.
        w->resize(1366 * 2 / 3, 768 * 2 / 3);
        w->grab().save(QStringLiteral("webcam.png"));
        // Without this the modal loop would go on and the click that opened the window would not
        // return.
        w->bfechar->click();
    });
    // A click on a disabled button is ignored, so the button is enabled first to reach the window
    // from whatever state the screen is in.
    a.bwebcam->setEnabled(true);
    a.bwebcam->click();
    EXPECT_TRUE(vista);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FichaRamoTelas, PlanilhaCriadaECopiadaNoProduto) {
    outro("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA) values ('000045', 'AMORTECEDOR', 'UN', "
          "100, 150)");
    produtos::Tfrmproduto_auto t;
    t.show();
    t.paginas->setCurrentWidget(t.planilha);
    EXPECT_EQ(t.planilha->capa->currentIndex(), 0);
    // Creating the worksheet from the browsing state also puts the product in edit mode, and the
    // last purchase value is taken from the product's cost of 100.
    t.planilha->bcriar->click();
    ASSERT_TRUE(t.editando());
    ASSERT_TRUE(t.planilha->calculo());
    EXPECT_EQ(t.planilha->calculo()->valorUltimaCompra, core::Moeda::deCentavos(10000));
    // Setting the text alone does not leave the field, so the helper calls sairCampo itself, and
    // the worksheet reacts to the new value as it would to an operator moving on.
    const auto digitar = [&](const char* coluna, const char* valor) {
        QLineEdit* e = t.planilha->campo(QString::fromLatin1(coluna));
        e->setText(QString::fromLatin1(valor));
        t.planilha->sairCampo(e);
    };
    digitar("FRETE_IPI_OUTRAS", "10");
    digitar("ICMS_ENTRADA_P", "12");
    digitar("ICMS_SAIDA_P", "18");
    digitar("CUSTO_OPERACIONAL_P", "10");
    digitar("OUTROS_IMPOSTOS_P", "2");
    digitar("COMISSAO_P", "5");
    digitar("LUCRO_P", "20");
    // The cost is 100 + 10 = 110. The percentages taken from the price are 18 - 12 = 6 for ICMS,
    // then 10, 2, 5 and 20, 43 in all. What remains is 57 %, and 110 / 0,57 gives 192,98.
    EXPECT_EQ(t.planilha->campo("PRECO_VENDA")->text(), "192,98");
    digitar("LUCRO_P", "77");  // a total of 100 %
    EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(produtos::kDivisorSemPreco));
    // With a profit of 77 the percentages reach 6 + 10 + 2 + 5 + 77 = 100 and the divisor becomes
    // zero. The last good price stays instead of a division by zero.
    EXPECT_EQ(t.planilha->campo("PRECO_VENDA")->text(), "192,98");
    digitar("LUCRO_P", "20");
    retrato(t, "produto_auto_planilha");
    // Copies the calculated price into the product's field only; the database gets it with the
    // save below.
    t.planilha->batualizar->click();
    EXPECT_EQ(t.edit("PRECOVENDA")->text(), "192,98");
    t.gravar();
    ASSERT_FALSE(t.editando()) << ultimaMensagem().toStdString();
    db::Conexao outra(db::Modo::Explicito);
    outra.abrir(banco.parametros());
    // The join needs both rows, so it also proves that the one save wrote the product and its
    // worksheet. The product's cost has become 110, the purchase value with the 10 of other
    // expenses added.
    db::Consulta q(outra, "select p.PRECOVENDA, p.PRECOCUSTO, c.PRECO_VENDA, c.CUSTO_COMPRA from c000025 p join c000026 c "
                          "on c.CODPRODUTO = p.CODIGO");
    ASSERT_TRUE(q.proxima());
    // 110 / 0,57 to the four decimals of money
    EXPECT_EQ(q.real("PRECOVENDA"), 192.9825);
    EXPECT_EQ(q.real("PRECO_VENDA"), 192.9825);
    EXPECT_EQ(q.real("PRECOCUSTO"), 110);

    // browsing, "Atualizar Preço de Venda" starts the edit; the cancel gives the prices back
    outro("update c000025 set PRECOVENDA = 150, PRECOCUSTO = 100");
    t.irPara("000045");
    t.paginas->setCurrentWidget(t.planilha);
    t.planilha->batualizar->click();
    EXPECT_TRUE(t.editando());
    // The button had replaced the price in the field while the stored row still held 150. The
    // cancel has to bring the field back to that value and leave the database untouched.
    t.cancelar();
    EXPECT_EQ(t.edit("PRECOVENDA")->text(), "150,00");
    EXPECT_EQ(comprometido("select PRECOVENDA from c000025"), QStringList{"150"});
}

// A write-off made while browsing starts the edit: it is written by the save
// or dropped by the cancel, never left to another commit.
TEST_F(FichaRamoTelas, BaixaDeSerialEsperaGravarOuCancelar) {
    outro("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, USA_SERIAL) values ('000045', "
          "'ALTERNADOR', 'UN', 300, 500, 1)");
    outro("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values ('000001', '000045', 'AX-1', 1)");
    produtos::Tfrmproduto_auto t;
    t.show();
    t.paginas->setCurrentWidget(t.seriais);
    // The write-off works on the list's current row, so one has to be selected first; the scripted
    // answer then confirms the question.
    t.seriais->lista->setCurrentCell(0, 0);
    roteiro->respostas = {true};
    t.seriais->baixarRetornarSerial();
    ASSERT_TRUE(t.editando());
    t.cancelar();
    // After the cancel the serial is still in stock and no movement exists, so both halves of the
    // write-off were dropped together.
    EXPECT_EQ(comprometido("select SITUACAO from c000022"), QStringList{"1"});
    EXPECT_EQ(comprometido("select count(*) from c000032"), QStringList{"0"});

    t.paginas->setCurrentWidget(t.seriais);
    t.seriais->lista->setCurrentCell(0, 0);
    roteiro->respostas = {true};
    t.seriais->baixarRetornarSerial();
    ASSERT_TRUE(t.editando());
    t.gravar();
    ASSERT_FALSE(t.editando()) << ultimaMensagem().toStdString();
    EXPECT_EQ(comprometido("select SITUACAO, CLIENTE from c000022"), QStringList{"3|BAIXADO - 000001"});
    // The saved write-off leaves exactly one movement, which takes one unit out of stock. A row
    // left over from the cancelled attempt would show here as a second one.
    EXPECT_EQ(comprometido("select MOVIMENTO, MOVIMENTO_ESTOQUE from c000032"), QStringList{"5|-1"});
}

// The limit lies between one and two movements: the product with a single one can be deleted,
// while the product with an entry and an exit is refused.
TEST_F(FichaRamoTelas, ExcluirComUmMovimentoERecusarComDois) {
    outro("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA) values ('000001', 'A UM', 'UN', 1)");
    outro("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA) values ('000002', 'B DOIS', 'UN', 1)");
    outro("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE) values ('1', '000001', 1, 1, 1)");
    outro("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE) values ('2', '000002', 1, 1, 1)");
    outro("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE) values ('3', '000002', 2, 1, -1)");
    produtos::Tfrmproduto_auto t;
    t.show();
    t.irPara("000002");
    t.excluir();
    EXPECT_EQ(ultimaMensagem(), "Este produto possue movimentações entradas/saídas! Impossível excluí-lo!");
    t.irPara("000001");
    t.excluir();
    EXPECT_EQ(comprometido("select CODIGO from c000025"), QStringList{"000002"});
    // The movement outlives its product; the deletion does not cascade to it.
    EXPECT_EQ(comprometido("select count(*) from c000032 where CODPRODUTO = '000001'"), QStringList{"1"});
    // A single log row is expected, with the code and name of the deleted product. The refused
    // attempt must leave none.
    EXPECT_EQ(comprometido("select TABELA, FUNCAO, CODREGISTRO, HISTORICO from c000101"),
              QStringList{"PRODUTO|EXCLUIU|000001|A UM"});
}

// The grid holds 5 + 3 = 8 against a product stock of 10, so each save asks whether to correct it.
// Yes keeps the edit open and No saves the product with the difference.
TEST_F(FichaRamoTelas, GradeMenorPerguntaESaidasSeguemOProduto) {
    outro("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, USA_GRADE, ESTOQUE) values ('000001', 'A CAMISA', "
          "'UN', 1, 1, 10)");
    outro("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA) values ('000002', 'B CINTO', 'UN', 1)");
    // An update is enough because the database creates the balance row itself when the product is
    // inserted.
    outro("update c000100 set ESTOQUE_ATUAL = 10 where CODPRODUTO = '000001'");
    outro("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000001', 'P', 5)");
    outro("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000002', '000001', 'M', 3)");
    const QString hoje = QDate::currentDate().toString("yyyy-MM-dd");
    outro(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE, MOVIMENTO_ESTOQUE) values "
                         "('1', '000002', 2, '%1', 4, -4)").arg(hoje));
    // A movement of another type that leaves the stock unchanged. It is dated today like the first
    // one and must still be listed among the exits.
    outro(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE, MOVIMENTO_ESTOQUE) values "
                         "('2', '000002', 99, '%1', 1, 0)").arg(hoje));
    produtos::Tfrmproduto_auto t;
    t.show();
    t.alterar();
    t.edit("ESTOQUEMINIMO")->setText("1");
    roteiro->respostas = {true};  // Yes: correct the grid first
    t.gravar();
    EXPECT_TRUE(t.editando());
    EXPECT_EQ(ultimaMensagem(),
              "A somatório do Estoque da Grade está MENOR que o Estoque atual do Produto! Deseja corrigir?");
    roteiro->respostas = {false};
    t.gravar();
    EXPECT_FALSE(t.editando());
    EXPECT_EQ(comprometido("select ESTOQUEMINIMO from c000025 where CODIGO = '000001'"), QStringList{"1"});

    // the exits page lists the product moved to at once, with the same period
    t.paginasEstoque->setCurrentIndex(2);
    EXPECT_EQ(t.lsaidas_lista->grade->rowCount(), 0);
    EXPECT_EQ(t.lsaidas_lista->ltotal->text(), "0,000");
    t.irPara("000002");
    // The total adds the quantities, 4 + 1 = 5, and not the stock effects of -4 and 0.
    EXPECT_EQ(t.lsaidas_lista->grade->rowCount(), 2);
    EXPECT_EQ(t.lsaidas_lista->ltotal->text(), "5,000");
}

TEST_F(FichaRamoTelas, ModoUmAlteraUmProdutoEFecha) {
    outro("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA) values ('000044', 'OUTRO', 'UN', 1)");
    outro("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA) values ('000045', 'CORREIA', 'UN', 1)");
    // Both values must be set before the screen is built: the mode asks for the alteration of one
    // product and the code says which.
    core::frmmodulo().vproduto_modo = 1;
    core::frmmodulo().vproduto_codigo = "000045";
    produtos::Tfrmproduto_auto t;
    t.show();
    // Lets queued events run before the state is read; the same is done after the save, before
    // checking that the window has closed.
    QApplication::processEvents();
    EXPECT_EQ(t.codigoAtual(), "000045");
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Editando);
    // Moving to another product is blocked, since this mode serves just the one requested.
    EXPECT_FALSE(t.bproximo->isEnabled());
    t.edit("PRECOVENDA")->setText("2,00");
    t.gravar();
    QApplication::processEvents();
    EXPECT_FALSE(t.isVisible());
    // The screen sets the mode back to 0, so the next product screen opens in the normal way.
    EXPECT_EQ(core::frmmodulo().vproduto_modo, 0);
    EXPECT_EQ(comprometido("select PRECOVENDA from c000025 where CODIGO = '000045'"), QStringList{"2"});
}

TEST_F(FichaRamoTelas, FarmaciaIncluiGravaReabreEGraficos) {
    outro("update or insert into c000000 (CODIGO, TABELA, SEQUENCIA) values ('000025', 'PRODUTOS', 7) matching (CODIGO)");
    outro("update c000001 set VERIFICA_NOME_PRODUTO = 1");
    outro("insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA) values ('000002', 'DIPIRONA', '789', 'CX', 9)");
    {
        produtos::Tfrmproduto_farma t;
        t.show();
        EXPECT_EQ(t.windowTitle(), "PRODUTO FARMA | Ficha de Cadastro");
        t.incluir();
        EXPECT_EQ(t.lista("TIPO")->currentText(), "00 - Mercadoria para Revenda");
        // the repeated name is asked about whatever the setting says
        t.edit("PRODUTO")->setText("dipirona");
        // Yes to the repeated name lets the operator go on, so the screen stays in edit mode and
        // the name can still be changed.
        roteiro->respostas = {true};
        sair(t.edit("PRODUTO"));
        EXPECT_TRUE(ultimaMensagem().startsWith("Existe um produto cadastrado com este nome!"));
        EXPECT_TRUE(t.editando());
        t.edit("PRODUTO")->setText("dipirona gotas");
        t.ereferencia->setText("789");
        sair(t.ereferencia);
        EXPECT_EQ(ultimaMensagem(), "Já existe um produto cadastro com este código de barra! Verifique");
        t.edit("PRECOVENDA")->setText("12,00");
        t.edit("FARMACIA_APRESENTACAO")->setText("20");
        // The presentation typed in one field shows at once in the packaging field too.
        EXPECT_EQ(t.eembalagem->text(), "20");
        t.lista("FARMACIA_CONTROLADO")->setCurrentText("N");
        t.gravar();  // the duplicate barcode does not stop the save
        ASSERT_FALSE(t.editando()) << ultimaMensagem().toStdString();
    }
    // The group 000001 was not typed in the test; it comes from the screen's own defaults.
    EXPECT_EQ(comprometido("select CODIGO, CODBARRA, CODGRUPO, TIPO, FARMACIA_APRESENTACAO, FARMACIA_CONTROLADO from "
                           "c000025 where CODIGO = '000007'"),
              QStringList{"000007|789|000001|00 - Mercadoria para Revenda|20|N"});
    const QDate hoje = QDate::currentDate();
    outro(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE, MOVIMENTO_ESTOQUE) values "
                         "('1', '000007', 2, '%1', 3, -3)")
              .arg(hoje.toString("yyyy-MM-dd")));
    // An entry three months back, next to today's exit, gives the movement page data in more than
    // one month.
    outro(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE, MOVIMENTO_ESTOQUE) values "
                         "('2', '000007', 1, '%1', 10, 10)")
              .arg(hoje.addMonths(-3).toString("yyyy-MM-dd")));

    produtos::Tfrmproduto_farma t;
    t.resize(1366, 740);
    t.show();
    t.irPara("000007");
    EXPECT_EQ(t.edit("PRODUTO")->text(), "DIPIRONA GOTAS");
    t.paginas->setCurrentWidget(t.pmovimento);
    QApplication::processEvents();
    retrato(t, "produto_farma_movimento");
    t.irPara("000002");
    t.excluir();
    EXPECT_EQ(comprometido("select CODIGO from c000025"), QStringList{"000007"});
}

TEST_F(FichaRamoTelas, LocalizarAutopecasDevolveOCodigo) {
    outro("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO) values ('000012', 'PASTILHA FREIO', 'JG', 80, 0)");
    outro("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO) values ('000120', 'JOGO PASTILHA', 'JG', 90, 0)");
    outro("update c000100 set ESTOQUE_ATUAL = 7 where CODPRODUTO = '000120'");
    {
        produtos::Tfrmloc_produto_auto l;
        l.show();
        EXPECT_EQ(l.linhas(), 0);
        EXPECT_TRUE(l.codigoEscolhido().isEmpty());  // closed at once: nothing to move to
        QTest::keyClicks(l.eproduto, "past");
        EXPECT_EQ(l.linhas(), 2);
        EXPECT_EQ(l.eproduto->text(), "PAST");
        // Row 0 is JOGO PASTILHA because the list is in name order, and selecting it shows that
        // product's stock of 7.
        l.grade->setCurrentIndex(l.grade->model()->index(0, 0));
        EXPECT_EQ(l.lestoque->text(), "7,000");
        EXPECT_EQ(l.lunidade->text(), "JG");
        // Until now the text was found anywhere in the name, which gave two products. From here on
        // the name has to begin with it, which leaves out JOGO PASTILHA.
        QTest::keyClick(&l, Qt::Key_F4);  // "INÍCIO"
        EXPECT_EQ(l.ctipo->currentText(), "INÍCIO");
        QTest::keyClicks(l.eproduto, "I");  // "PASTI": only the name that begins so
        EXPECT_EQ(l.linhas(), 1);
        retrato(l, "loc_produto_auto");
        l.grade->setFocus();
        QTest::keyClick(l.grade, Qt::Key_Return);
        EXPECT_EQ(core::frmmodulo().vretorno1, "000012");
        EXPECT_EQ(core::frmmodulo().vproduto_localizado, "000012");
    }
    // from the product screen: the code chosen moves the screen to it
    produtos::Tfrmproduto_auto t;
    t.show();
    // The screen opens on the first product by name, not by code: JOGO PASTILHA comes before
    // PASTILHA FREIO although 000012 is the lower code.
    EXPECT_EQ(t.codigoAtual(), "000120");
    // Queued first because localizar blocks while its window is open. The window is closed with
    // reject, not by a confirmed choice, and the screen must still move to the product found.
    QTimer::singleShot(0, [] {
        if (auto* l = qobject_cast<produtos::Tfrmloc_produto_auto*>(QApplication::activeModalWidget())) {
            QTest::keyClicks(l->eproduto, "PASTILHA F");
            l->reject();
        }
    });
    t.localizar();
    EXPECT_EQ(t.codigoAtual(), "000012");
}

}  // namespace
