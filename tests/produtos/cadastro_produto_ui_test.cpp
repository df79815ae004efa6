/*
 * Drives the group, brand, colour, stock count, product and search windows through their widgets
 * and checks what they leave in the database. The tests share one fixture, which puts a module
 * connected to the test database in place and swaps the dialogs for a script: answers are queued
 * before the action that asks, and recorded calls are read after it. Rows a test needs are
 * committed through the module's connection, while results are read through a separate one, so
 * uncommitted writes cannot pass for saved ones. Windows also trade values with their callers
 * through the module's fields, set before a window is built or read after it closes.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "produtos/ui/cor_tamanho.h"
#include "produtos/ui/grupo.h"
#include "produtos/ui/marca.h"
#include "produtos/ui/produto_balanco.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

// Member order matters: banco is declared first and so destroyed last, after roteiro. TearDown()
// runs before either is destroyed, so the module is cleared while the test database still exists.
// GoogleTest builds a new fixture for each test, so liberar starts as true again each time.
class TelasProduto : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    // The answer of the authorization callback. The callback reads it through this at the moment
    // of the call, so a test can change it halfway and the next request sees the new value.
    bool liberar = true;

    // The module is filled in before it is handed over, because m is empty after the move; from
    // then on it is reached through core::frmmodulo(). Its three connections use the same
    // parameters as the one opened in comprometido(), so they all see the same committed data.
    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->cod_usuario = QStringLiteral("000001");
        core::definirModulo(std::move(m));
        core::definirAutentica([this](const QString&, int) { return liberar; });
    }
    // The authorization callback holds a pointer to this fixture, so it has to be removed before
    // the fixture is destroyed.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Commits at once, so that the rows are visible to the module's other connections and to the
    // one opened by comprometido().
    void sql(const QString& texto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(texto);
        c.confirmar();
    }
    // Opens a new connection on each call, so the query sees what is committed at that moment.
    // Each row becomes one string with its fields joined by a bar: CALCADOS, TENIS, P and 1 give
    // "CALCADOS|TENIS|P|1". Numbers are not in the screen's format, so a quantity typed as 3,5 is
    // expected here as 3.5. No rows give an empty list.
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
    // Makes the cell current before changing its text, so the window knows which row is being
    // edited. The ASSERT keeps a missing cell from being dereferenced, but it returns from this
    // helper alone: the calling test goes on after the failure.
    static void digitar(QTableWidget* g, int linha, int coluna, const QString& texto) {
        ASSERT_TRUE(g->item(linha, coluna)) << linha << "," << coluna;
        g->setCurrentCell(linha, coluna);
        g->item(linha, coluna)->setText(texto);
    }
    // Saves a picture of the window only when OMBRISA_RETRATOS names a folder. The integer
    // arithmetic gives 910 by 512, as 1366 * 2 / 3 is 2732 / 3, cut down. The window keeps that
    // size for the rest of the test.
    static void retrato(QWidget& w, const char* nome) {
        if (const QByteArray pasta = qgetenv("OMBRISA_RETRATOS"); !pasta.isEmpty()) {
            w.resize(1366 * 2 / 3, 768 * 2 / 3);
            w.grab().save(QString::fromUtf8(pasta + "/" + nome + ".png"));
        }
    }
};

// Sizes typed P, M, G in a new group's subgroup end up numbered 1, 2, 3 and
// committed with the group; cancelling another new group leaves no rows.
TEST_F(TelasProduto, GrupoComSubgrupoETamanhosGravadoOuCancelado) {
    produtos::Tfrmgrupo t;
    t.show();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("GRUPO / SUBGRUPO | Ficha de Cadastro"));
    QStringList menu;
    // Text and shortcut are joined so that one comparison covers both, along with the order of the
    // entries. QKeySequence::toString() uses its portable form by default, so "F3" does not depend
    // on the system's language.
    for (QAction* a : t.menuTeclas->actions())
        menu << a->text() + QLatin1Char('/') + a->shortcut().toString();
    EXPECT_EQ(menu, (QStringList{"Editar Grade/F3", "Voltar para Subgrupo/F4", "Excluir Subgrupo/F7", "Excluir Grade/F8"}));
    t.incluir();
    ASSERT_TRUE(t.editando());
    EXPECT_EQ(t.DBEdit1->text(), QStringLiteral("000001"));
    t.DBEdit2->setText(QStringLiteral("CALCADOS"));
    // Typed in lower case on purpose: the query after the save expects TENIS.
    digitar(t.wwDBGrid2, 0, 1, QStringLiteral("tenis"));
    // The sizes typed next belong to the subgroup that is current at this click, so the test stops
    // here if that is not 000001.
    t.bgrade->click();
    ASSERT_EQ(t.subgrupoAtual(), QStringLiteral("000001"));
    for (const QString& n : {QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G")}) {
        // The blank row is the last one, and its index is worked out again on each pass because
        // posting a size leaves a new blank row below it.
        const int linha = t.wwDBGrid1->rowCount() - 1;
        digitar(t.wwDBGrid1, linha, 1, n);
        t.postarNumeracao();
    }
    retrato(t, "grupo");
    t.gravar();
    EXPECT_FALSE(t.editando());
    // The joins follow CODGRUPO and CODSUBGRUPO, so a size or subgroup saved with the wrong parent
    // code would drop out of the result. ORDEM shows that the sizes keep the order of typing, not
    // the alphabetical one.
    EXPECT_EQ(comprometido(QStringLiteral("select g.GRUPO, s.SUBGRUPO, n.NUMERACAO, n.ORDEM from c000017 g join c000018 s "
                                          "on s.CODGRUPO = g.CODIGO join c000020 n on n.CODSUBGRUPO = s.CODIGO "
                                          "order by n.ORDEM")),
              (QStringList{"CALCADOS|TENIS|P|1", "CALCADOS|TENIS|M|2", "CALCADOS|TENIS|G|3"}));

    t.incluir();
    EXPECT_EQ(t.DBEdit1->text(), QStringLiteral("000002"));
    t.DBEdit2->setText(QStringLiteral("OUTRO"));
    digitar(t.wwDBGrid2, t.wwDBGrid2->rowCount() - 1, 1, QStringLiteral("A"));
    t.bgrade->click();
    // The size is posted before the cancel, so the counts below also prove that cancelling undoes
    // rows that had already been posted.
    digitar(t.wwDBGrid1, 0, 1, QStringLiteral("38"));
    t.postarNumeracao();
    t.cancelar();
    // What remains is the first group's one subgroup and three sizes.
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000018")), QStringList{"1"});
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000020")), QStringList{"3"});
    // The code of the cancelled group is offered again, so a cancel leaves no gap in the
    // numbering.
    t.incluir();
    EXPECT_EQ(t.DBEdit1->text(), QStringLiteral("000002"));
    t.cancelar();

    // deleting without the supervisor's release deletes nothing
    liberar = false;
    // liberar has just become false, so the request is refused. The refusal is read as the last
    // call the script recorded.
    t.excluir();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000017")), QStringList{"1"});
}

// "acme" must match the stored "ACME", so the comparison of names ignores case. Answering no to
// the warning ends the inclusion without writing; a second inclusion then checks that a valid
// brand is still saved normally.
TEST_F(TelasProduto, MarcaComNomeRepetidoDescartadaAoResponderNao) {
    // Set before the window is built, because the title expected below, LABORATÓRIOS, goes with
    // this value.
    sql(QStringLiteral("update c000001 set RAMO_ATIVIDADE = 4"));
    // Inserted directly, this row does not move the code numbering: the first inclusion below
    // still receives 000001, not 000010.
    sql(QStringLiteral("insert into c000019 (CODIGO, NOME, ENDERECO) values ('000009', 'ACME', 'RUA B')"));
    produtos::Tfrmmarca t;
    t.show();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("LABORATÓRIOS | Ficha de Cadastro"));
    EXPECT_EQ(t.cbuf->itemText(0), QStringLiteral("SP"));
    t.incluir();
    EXPECT_EQ(t.campo(QStringLiteral("CODIGO"))->text(), QStringLiteral("000001"));
    retrato(t, "marca");
    t.campo(QStringLiteral("NOME"))->setText(QStringLiteral("acme"));
    // The answer has to be queued before the field loses focus, since the question is asked while
    // that event is being handled.
    roteiro->respostas.push_back(false);
    // Sending the event straight to the field avoids depending on the window being active.
    // sendEvent() returns after the event is handled, so the dialog call can be checked at once.
    QFocusEvent saida(QEvent::FocusOut);
    QApplication::sendEvent(t.campo(QStringLiteral("NOME")), &saida);
    ASSERT_FALSE(roteiro->chamadas.empty());
    // The question must not have yes as its default, so that a hurried Enter does not accept the
    // repeated name.
    EXPECT_FALSE(roteiro->chamadas.back().padraoSim);
    EXPECT_TRUE(roteiro->chamadas.back().texto.startsWith(QStringLiteral("Existe uma marca/fabricante cadastrado")));
    EXPECT_FALSE(t.editando());
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000019")), QStringList{"1"});

    // The discarded inclusion held 000001, yet this one is saved as 000002: here the number is not
    // handed out again, unlike the cancelled group's.
    t.incluir();
    t.campo(QStringLiteral("NOME"))->setText(QStringLiteral("Nova Marca"));
    t.campo(QStringLiteral("CNPJ"))->setText(QStringLiteral("11222333000181"));
    t.gravar();
    EXPECT_FALSE(t.editando());
    // Two conversions are checked together: the name goes to upper case, and the fourteen digits
    // typed are stored with the punctuation of a CNPJ.
    EXPECT_EQ(comprometido(QStringLiteral("select NOME, CNPJ from c000019 where CODIGO = '000002'")),
              QStringList{"NOVA MARCA|11.222.333/0001-81"});
}

// The brand's registration date, where Incluir leaves the cursor, takes
// digits only: a name typed there by mistake changes nothing; Enter goes on
// to the name, and a date cleared to the bare mask saves as none.
TEST_F(TelasProduto, DataDaMarcaSoAceitaDigitos) {
    produtos::Tfrmmarca t;
    t.show();
    QApplication::setActiveWindow(&t);
    // QApplication::focusWidget() is null while no window of the program is active, and the key
    // presses below go to whatever it returns, so the test cannot continue without an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.incluir();
    QLineEdit* data = t.campo(QStringLiteral("DATA"));
    ASSERT_EQ(QApplication::focusWidget(), data);
    const QString hoje = data->text();
    // Puts the cursor on the first position of the date without selecting anything, so each letter
    // meets a place where a digit would be accepted.
    data->home(false);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ACME"));
    EXPECT_EQ(data->text(), hoje);
    // The field has an input mask, so clearing it leaves the mask and not a filled date; Enter
    // must still move on to the name.
    data->clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), t.campo(QStringLiteral("NOME")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ACME"));
    t.gravar();
    // The last dialog's text is added to a failure, as it usually tells why the save was refused.
    // The check for an empty list is needed because back() on it is undefined.
    EXPECT_FALSE(t.editando()) << (roteiro->chamadas.empty() ? std::string() : roteiro->chamadas.back().texto.toStdString());
    // a brand saved without a date is dated the day it is registered
    EXPECT_EQ(comprometido(QStringLiteral("select NOME, cast(DATA as date) from c000019")),
              QStringList{QStringLiteral("ACME|") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
}

// This grid saves a row when the current cell moves to another row, with no separate save step.
// The name stays as typed while the short form goes to upper case: "Vermelho" and "vm" are stored
// as "Vermelho" and "VM".
TEST_F(TelasProduto, CorGravadaAoDeixarALinha) {
    produtos::Tfrmcor t(produtos::conexoesDoPrograma());
    t.show();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("COR | Relação"));
    digitar(t.grade, 0, 1, QStringLiteral("Vermelho"));
    digitar(t.grade, 0, 2, QStringLiteral("vm"));
    t.grade->setCurrentCell(1, 1);  // a blank row waits below
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, NOME, COR from c000129")), QStringList{"000001|Vermelho|VM"});
    retrato(t, "cor");
    // The selection goes back to the saved row first, because the button deletes the current one
    // and the cursor was left on the blank row.
    t.grade->setCurrentCell(0, 1);
    roteiro->respostas.push_back(true);
    t.bexcluir->click();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Confirma a exclusão desta cor?"));
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000129")), QStringList{"0"});
}

// Counts go to the database only at "Concluir"; the window's close writes nothing.
TEST_F(TelasProduto, BalancoGravaSoAoConcluir) {
    // QString::arg() replaces both occurrences of %1, so code 000001 gets the name P000001. Both
    // products start with a stock of 5, the value the later checks compare against.
    for (const char* cod : {"000001", "000002"})
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE, SITUACAO) values ('%1', 'P%1', 5, 1)")
                .arg(QLatin1String(cod)));
    // Types a count and leaves it with a key: Enter goes on to the next product, Escape goes back
    // to the one before.
    const auto contar = [](produtos::Tfrmproduto_balanco& t, const char* texto, int tecla) {
        t.edtestq->setText(QString::fromLatin1(texto));
        QTest::keyClick(t.edtestq, static_cast<Qt::Key>(tecla));
    };
    {
        // The block destroys the first dialog before the second is built, so the second starts
        // from the database and not from the 7 typed here.
        produtos::Tfrmproduto_balanco t(core::frmmodulo().Conexao);
        t.show();
        EXPECT_EQ(t.edtestq->text(), QStringLiteral("5,000"));
        contar(t, "7", Qt::Key_Return);
        EXPECT_EQ(t.lcodigo->text(), QStringLiteral("000002"));
        t.reject();
    }
    // Both rows still hold 5: the 7 was accepted on screen, as the move to 000002 shows, but never
    // written.
    EXPECT_EQ(comprometido(QStringLiteral("select ESTOQUE_ATUAL from c000100 order by CODPRODUTO")),
              (QStringList{"5", "5"}));

    produtos::Tfrmproduto_balanco t(core::frmmodulo().Conexao);
    t.show();
    contar(t, "7", Qt::Key_Return);
    contar(t, "3,5", Qt::Key_Return);  // the last product: stays
    // Positions count from zero, so 1 is the second of the two products. Enter on the last one
    // keeps the count and does not wrap round to the first.
    EXPECT_EQ(t.posicao(), 1);
    contar(t, "3,5", Qt::Key_Escape);
    EXPECT_EQ(t.posicao(), 0);
    // The 7 comes back from the dialog's own memory, since the database still holds 5 until the
    // button is clicked.
    EXPECT_EQ(t.edtestq->text(), QStringLiteral("7,000"));
    retrato(t, "balanco");
    t.bconcluir->click();
    EXPECT_EQ(t.result(), QDialog::Accepted);
    // Each row shows the product's stock, the initial stock and the current stock. For the first
    // product 7, 5, 7 means that the count replaced the stock while the quantity found before it
    // was kept as the initial one.
    EXPECT_EQ(comprometido(QStringLiteral("select p.ESTOQUE, s.ESTOQUE_INICIAL, s.ESTOQUE_ATUAL from c000025 p join "
                                          "c000100 s on s.CODPRODUTO = p.CODIGO order by p.CODIGO")),
              (QStringList{"7|5|7", "3.5|5|3.5"}));
}

}  // namespace

#include "produtos/ui/produto.h"

#include <QMenu>

namespace {

// Follows one new product from the filled-in defaults, through a refused save, to the stored row,
// and then checks that a cancelled inclusion gives its code back.
TEST_F(TelasProduto, ProdutoNovoGravadoComCodigoDeBarrasGeradoOuCanceladoDevolveCodigo) {
    produtos::Tfrmproduto t;
    t.show();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("PRODUTOS | Ficha de Cadastro"));
    QStringList menu;
    for (QAction* a : t.menuTabelas->actions())
        menu << a->text();
    EXPECT_TRUE(menu.contains(QStringLiteral("Movimentar Estoque")));
    EXPECT_TRUE(menu.contains(QStringLiteral("Balancear Estoque")));

    t.incluir();
    ASSERT_TRUE(t.editando());
    EXPECT_EQ(t.campo(QStringLiteral("CODIGO"))->text(), QStringLiteral("000001"));
    EXPECT_EQ(t.campo(QStringLiteral("UNIDADE"))->text(), QStringLiteral("UN"));
    QFocusEvent saida(QEvent::FocusOut);
    // Leaving the barcode field empty makes the form fill it in. The last digit is the EAN-13
    // check digit: 9 + 7x3 + 8 + 1x3 + 1x3 is 44, and 6 more reaches 50.
    QApplication::sendEvent(t.campo(QStringLiteral("CODBARRA")), &saida);
    EXPECT_EQ(t.campo(QStringLiteral("CODBARRA"))->text(), QStringLiteral("9781000000016"));
    t.campo(QStringLiteral("PRODUTO"))->setText(QStringLiteral("parafuso"));
    t.campo(QStringLiteral("IND_CFOP_VENDA_DENTRO"))->setText(QStringLiteral("5102"));
    // Name and CFOP are already filled in, so the missing sale price is what stops this save. The
    // form stays in editing with its values, and the same record is saved after the price is
    // typed.
    t.gravar();
    EXPECT_TRUE(t.editando());
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Favor Informar O Preço de Venda!"));
    t.campo(QStringLiteral("PRECOVENDA"))->setText(QStringLiteral("12,50"));
    retrato(t, "produto");
    t.gravar();
    EXPECT_FALSE(t.editando());
    // UNIDADE, CST and TIPO were never typed by the test, so their values come from the defaults
    // of a new product. The price typed as 12,50 is stored as the number 12.5.
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, CODBARRA, PRODUTO, PRECOVENDA, UNIDADE, CST, TIPO from c000025")),
              QStringList{"000001|9781000000016|PARAFUSO|12.5|UN|000|00 - Mercadoria para Revenda"});
    EXPECT_EQ(t.lestoque_atual->text(), QStringLiteral("0,000"));

    // The same code appears twice because the first inclusion was cancelled; a code used up by the
    // cancel would show 000003 the second time.
    t.incluir();
    EXPECT_EQ(t.campo(QStringLiteral("CODIGO"))->text(), QStringLiteral("000002"));
    t.cancelar();
    t.incluir();
    EXPECT_EQ(t.campo(QStringLiteral("CODIGO"))->text(), QStringLiteral("000002"));
    t.cancelar();
}

// Enter as an operator presses it on a new product: from the barcode to the
// name, the unit and the date, which takes no letters; from "CFOP Venda
// Dentro" to "F2 | Gravar" without pressing it; only a new Enter saves.
TEST_F(TelasProduto, EnterSegueOsCamposEChegaAoGravarSemGravar) {
    produtos::Tfrmproduto t;
    t.show();
    QApplication::setActiveWindow(&t);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    // each key to the widget that has the focus when it arrives, the release too
    auto tecla = [](Qt::Key k) {
        QTest::keyPress(QApplication::focusWidget(), k);
        QTest::keyRelease(QApplication::focusWidget(), k);
    };
    // Hides the fixture's digitar() within this test: this one sends real key presses to the
    // focused widget, while the other sets the text of a grid cell.
    auto digitar = [](const char* texto) { QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(texto)); };
    t.incluir();
    ASSERT_EQ(QApplication::focusWidget(), t.campo(QStringLiteral("CODBARRA")));
    digitar("7891234567895");
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), t.campo(QStringLiteral("PRODUTO")));
    digitar("PARAFUSO SEXTAVADO");
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), t.campo(QStringLiteral("UNIDADE")));
    tecla(Qt::Key_Return);
    QLineEdit* data = t.campo(QStringLiteral("DATA_CADASTRO"));
    ASSERT_EQ(QApplication::focusWidget(), data);
    const QString hoje = data->text();
    data->home(false);
    digitar("AB CD");
    EXPECT_EQ(data->text(), hoje);
    EXPECT_EQ(t.campo(QStringLiteral("PRODUTO"))->text(), QStringLiteral("PARAFUSO SEXTAVADO"));

    // The price is set directly, as the test follows the keyboard only at the start and at the end
    // of the form.
    t.campo(QStringLiteral("PRECOVENDA"))->setText(QStringLiteral("12,50"));
    QLineEdit* cfop = t.campo(QStringLiteral("IND_CFOP_VENDA_DENTRO"));
    core::mostrarCampo(cfop);
    // Lets pending events run, so that a focus change or page switch still in the queue is done
    // before the focus is checked.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), cfop);
    digitar("5102");
    roteiro->chamadas.clear();
    // Pressed without a release, because the focus moves during the press and the rest of the same
    // keystroke then arrives at the save button.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), t.bgravar);
    // the same Enter still held down repeats on the button: nothing is saved
    QKeyEvent repete(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    // The last constructor argument marks this key press as an auto-repeat, which is how the
    // button can tell a held key from a new one. The release that follows must not save either.
    QApplication::sendEvent(QApplication::focusWidget(), &repete);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(t.editando());
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000025")), QStringList{"0"});
    tecla(Qt::Key_Return);
    EXPECT_FALSE(t.editando());
    EXPECT_EQ(comprometido(QStringLiteral("select PRODUTO, CODBARRA from c000025")),
              QStringList{"PARAFUSO SEXTAVADO|7891234567895"});
}

// A save refused for a field on a sub-page not shown (the CFOP sits on the
// taxes page) brings that page forward and leaves the cursor in the field.
TEST_F(TelasProduto, RecusaDaGravacaoMostraOCampoNaSuaPagina) {
    // Name and price are filled in so that the CFOP is the field that stops the save.
    produtos::Tfrmproduto t;
    t.show();
    t.incluir();
    ASSERT_TRUE(t.editando());
    t.campo(QStringLiteral("PRODUTO"))->setText(QStringLiteral("parafuso"));
    t.campo(QStringLiteral("PRECOVENDA"))->setText(QStringLiteral("12,50"));
    QLineEdit* cfop = t.campo(QStringLiteral("IND_CFOP_VENDA_DENTRO"));
    // Without this check the test would prove nothing, since a field visible from the start needs
    // no page change.
    ASSERT_FALSE(cfop->isVisible());
    t.gravar();
    EXPECT_TRUE(t.editando());
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Favor preencher CFOP para venda dentro do estado!"));
    EXPECT_TRUE(cfop->isVisible());
    // Asks the window for its own focus widget and not the application, so the result holds even
    // if the window is not active.
    EXPECT_EQ(t.focusWidget(), cfop);
    t.cancelar();
}

}  // namespace

#include "produtos/ui/xloc_produto.h"

namespace {

// Covers the three ways out of the search: a choice in the grid, which fills the module's return
// fields; Escape, which leaves them empty; and the search by brand, which takes two steps.
TEST_F(TelasProduto, LocalizarProdutoEscolheVoltaEFecha) {
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, SITUACAO) values ('000001', "
                       "'PARAFUSO', '789', 'UN', 0)"));
    // Set before the window is built, as the search then starts on the barcode option checked
    // below.
    sql(QStringLiteral("update c000001 set RAMO_ATIVIDADE = 2"));
    core::Tfrmmodulo& m = core::frmmodulo();
    {
        produtos::Tfrmxloc_produto t;
        EXPECT_EQ(t.combo_localizar->currentText(), QStringLiteral("CÓD.BARRAS"));
        t.loc->setText(QStringLiteral("PARA"));  // the caller's text still searches the name
        t.show();
        ASSERT_EQ(t.modelo->rowCount(), 1);
        retrato(t, "xloc_produto");
        t.GRID->setFocus();
        QTest::keyClick(t.GRID, Qt::Key_Return);
        EXPECT_EQ(t.result(), QDialog::Accepted);
        // The choice goes back through four module fields in this order: code, name, barcode and
        // unit. The caller depends on the order, so it must not change.
        EXPECT_EQ((QStringList{m.vretorno1, m.vretorno2, m.vretorno3, m.vretorno4}),
                  (QStringList{"000001", "PARAFUSO", "789", "UN"}));
    }
    // The return fields still hold the previous choice at this point, so finding them empty at the
    // end proves that a search without a choice clears them.
    produtos::Tfrmxloc_produto t;
    t.show();
    QApplication::setActiveWindow(&t);
    t.GRID->setFocus();
    QTest::keyClick(t.GRID, Qt::Key_Escape);
    // Escape in the grid does not close the window; Escape in the search box does.
    EXPECT_TRUE(t.isVisible());
    t.loc->setFocus();
    QTest::keyClick(t.loc, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
    EXPECT_TRUE(m.vretorno1.isEmpty() && m.vretorno4.isEmpty());

    // by brand: the typed name lists brands; Enter lists that brand's products
    sql(QStringLiteral("insert into c000019 (CODIGO, NOME) values ('000004', 'ACME')"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODMARCA, SITUACAO) values ('000002', 'PORCA', '000004', 0)"));
    produtos::Tfrmxloc_produto b;
    b.show();
    b.combo_localizar->setCurrentIndex(4);
    QTest::keyClicks(b.loc, QStringLiteral("ac"));
    // isHidden() tells whether this grid itself was hidden, whatever the state of its parents. The
    // brand grid appears while typing and goes away once Enter picks a brand.
    ASSERT_FALSE(b.wwDBGrid1->isHidden());
    EXPECT_EQ(b.wwDBGrid1->item(0, 1)->text(), QStringLiteral("ACME"));
    QTest::keyClick(b.loc, Qt::Key_Return);
    EXPECT_TRUE(b.wwDBGrid1->isHidden());
    // PARAFUSO has no brand, so PORCA is the one product left for ACME.
    ASSERT_EQ(b.modelo->rowCount(), 1);
    EXPECT_EQ(b.modelo->valor(0, QStringLiteral("PRODUTO")).toString(), QStringLiteral("PORCA"));
    EXPECT_EQ(b.lfabricante->text(), QStringLiteral("ACME"));

    // F2 without the product registration right
    produtos::Tfrmxloc_produto f;
    f.show();
    // The test user was given no rights, so the registration is refused and the module's field for
    // a newly registered product stays at zero.
    f.cadastrar();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(m.vproduto_cadastrado, 0);
}

}  // namespace

namespace {

// The lightning promotion: the supermarket line's brand caption; the copy's
// end moment shown while it is new, refused before the promotion starts, and
// stored with the copy.
TEST_F(TelasProduto, PromocaoRelampagoGuardaOFimOuRecusaFimAntesDoInicio) {
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, IND_CFOP_VENDA_DENTRO, SITUACAO) "
                       "values ('000001', 'PARAFUSO', 'UN', 2, '5102', 0)"));
    // The product above was inserted directly and did not move the numbering, so the sequence is
    // moved by hand; otherwise the copy could be given 000001, which is taken.
    sql(QStringLiteral("update or insert into c000000 (CODIGO, TABELA, SEQUENCIA) values ('000025', 'PRODUTOS', 2) "
                       "matching (CODIGO)"));
    sql(QStringLiteral("update c000001 set RAMO_ATIVIDADE = 2"));
    produtos::Tfrmproduto t;
    t.show();
    EXPECT_EQ(t.lmarca->text(), QStringLiteral("Cód.Remarc.:"));
    EXPECT_FALSE(t.edata_promo->isVisible());
    t.promocaoRelampago();
    // The promotion is a new record that starts with the current product's data. The original
    // stays as it is, and the copy is found later as the row whose code is not 000001.
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    EXPECT_EQ(t.lfim_promo->text(), QStringLiteral("Data Fim Promo:"));
    EXPECT_TRUE(t.edata_promo->isVisible() && t.ehora_promo->isVisible());
    EXPECT_EQ(t.campo(QStringLiteral("PRODUTO"))->text(), QStringLiteral("PARAFUSO"));
    t.campo(QStringLiteral("PRECOVENDA"))->setText(QStringLiteral("1,50"));
    // An end one day ago falls before the start at whatever hour the test runs. The refusal must
    // leave the copy in editing and the table with the original alone.
    t.edata_promo->setDate(QDate::currentDate().addDays(-1));
    retrato(t, "produto_promocao");
    t.gravar();
    EXPECT_TRUE(t.editando());
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Data final não pode ser menor que a data inicial!"));
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000025")), QStringList{"1"});

    // Tomorrow keeps the end after the start even if the test runs later than 18:30. The date is
    // kept in a variable so that the value typed and the value expected are the same.
    const QDate amanha = QDate::currentDate().addDays(1);
    t.edata_promo->setDate(amanha);
    t.ehora_promo->setTime(QTime(18, 30));
    t.gravar();
    EXPECT_FALSE(t.editando());
    EXPECT_FALSE(t.edata_promo->isVisible());
    // The end moment is read as date, hour and minute, so the check does not depend on how a
    // timestamp is written as text.
    EXPECT_EQ(comprometido(QStringLiteral("select PRODUTO, PRECOVENDA, cast(DATA_PROMO_RELAMPAGO as date), "
                                          "extract(hour from DATA_PROMO_RELAMPAGO), extract(minute from "
                                          "DATA_PROMO_RELAMPAGO) from c000025 where CODIGO <> '000001'")),
              QStringList{QStringLiteral("PARAFUSO|1.5|") + amanha.toString(Qt::ISODate) + QStringLiteral("|18|30")});
    // an ordinary new product carries no end moment
    t.incluir();
    EXPECT_FALSE(t.edata_promo->isVisible());
    t.cancelar();
}

// Opened on one product by another screen: alteration at once, closed after the save.
TEST_F(TelasProduto, ProdutoAbertoNumCodigoAlteraEFecha) {
    // A second product is present so that the test shows the form opening on the requested code
    // and not just on the one row there is.
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, IND_CFOP_VENDA_DENTRO, SITUACAO) "
                       "values ('000001', 'PARAFUSO', 'UN', 2, '5102', 0)"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO) values ('000002', "
                       "'ARRUELA', 'UN', 1, 0)"));
    core::Tfrmmodulo& m = core::frmmodulo();
    // Mode and code must be in the module before the form is built. The form sets the mode back to
    // zero, so a later opening does not go straight into alteration.
    m.vproduto_modo = 1;
    m.vproduto_codigo = QStringLiteral("000001");
    produtos::Tfrmproduto t;
    t.show();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Editando);
    EXPECT_EQ(t.campo(QStringLiteral("PRODUTO"))->text(), QStringLiteral("PARAFUSO"));
    t.campo(QStringLiteral("PRECOVENDA"))->setText(QStringLiteral("3,00"));
    t.gravar();
    // Gives the form the chance to close if that was left for the event loop when the save ended.
    QApplication::processEvents();
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(m.vproduto_modo, 0);
    // Changing the price from 2 to 3 also sets the date of the last price change to today, without
    // the test touching that field.
    EXPECT_EQ(comprometido(QStringLiteral("select PRECOVENDA, cast(DATA_REMARCACAO_VENDA as date) from c000025 "
                                          "where CODIGO = '000001'")),
              QStringList{QStringLiteral("3|") + QDate::currentDate().toString(Qt::ISODate)});
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from UCLog where UCMsg = 'Alterou Produto - PARAFUSO' and "
                                          "UCNivel = 2")),
              QStringList{"1"});
}

}  // namespace

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

namespace {

// A picture is stored itself; a row that still holds a file's path shows that
// file and stores the picture at the next save.
TEST_F(TelasProduto, FotoGravadaComoImagemMesmoVindaDeCaminho) {
    // The 800 by 400 picture is shown at 260 by 130: the width sets the factor, 260 / 800 = 0.325,
    // and 400 x 0.325 = 130, so the proportions are kept.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("foto.png"));
    QImage grande(800, 400, QImage::Format_RGB32);
    grande.fill(Qt::red);
    ASSERT_TRUE(grande.save(arquivo));
    db::Consulta q(core::frmmodulo().Conexao,
                   QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, IND_CFOP_VENDA_DENTRO, "
                                  "SITUACAO, FOTO) values ('000001', 'PARAFUSO', 'UN', 2, '5102', 0, :F)"));
    // The path is stored as bytes in the same column that normally holds the picture, and is
    // committed before the form opens.
    q.param(QStringLiteral("F"), arquivo.toUtf8()).executar();
    core::frmmodulo().Conexao.confirmar();

    produtos::Tfrmproduto t;
    t.show();
    ASSERT_FALSE(t.lfoto->pixmap().isNull());
    EXPECT_EQ(t.lfoto->pixmap().size(), QSize(260, 130));
    // Nothing is changed between the two calls: an ordinary save is enough to replace the path
    // with the picture.
    t.alterar();
    t.gravar();
    ASSERT_FALSE(t.editando());
    // Reads the column as bytes on its own connection, because comprometido() turns values into
    // text, which would spoil binary data.
    db::Conexao outra(db::Modo::Explicito);
    outra.abrir(banco.parametros());
    db::Consulta f(outra, QStringLiteral("select FOTO from c000025"));
    ASSERT_TRUE(f.proxima());
    // The stored picture has the reduced size, not the 800 by 400 of the file.
    EXPECT_EQ(QImage::fromData(f.binario(QStringLiteral("FOTO"))).size(), QSize(260, 130));
}

}  // namespace

#include "produtos/ui/localizar_produtos.h"

#include <QTableView>

namespace {

// Enter in the grid hands back the current product's code; Esc and the
// close button leave no choice behind.
TEST_F(TelasProduto, ListaDeProdutosDaFichaSimplificadaEscolheOuCancela) {
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO) values ('000001', "
                       "'PARAFUSO', 'UN', 1234.5, 0)"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO) values ('000002', "
                       "'PARAFUSÃO', 'CX', 2, 0)"));
    core::Tfrmmodulo& m = core::frmmodulo();
    // The price column follows this mask, so it must be set before the list is filled: 1234.5 is
    // then shown as 1.234,50.
    m.vmascara_valor = QStringLiteral("###,###,##0.00");
    {
        produtos::Tfrmloc_produto_ligth t;
        EXPECT_EQ(t.windowTitle(), QStringLiteral("PRODUTOS | Localizar"));
        t.pesquisar(core::Referencia::Parte, QStringLiteral("parafus"));
        t.show();
        ASSERT_EQ(t.modelo->rowCount(), 2);
        QStringList titulos;
        for (int c = 0; c < 4; ++c)
            titulos << t.modelo->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titulos, (QStringList{"CÓDIGO", "PRODUTO", "UNID.", "PREÇO "}));
        // "PARAFUSÃO" sorts as "PARAFUSAO"
        EXPECT_EQ(t.modelo->valor(0, QStringLiteral("CODIGO")).toString(), QStringLiteral("000002"));
        EXPECT_EQ(t.modelo->index(1, 3).data().toString(), QStringLiteral("1.234,50"));
        retrato(t, "loc_produto_ligth");
        // Down moves from the first row to the second, so Enter must return 000001; a window that
        // always returned the first row would give 000002.
        QTest::keyClick(t.grade, Qt::Key_Down);
        QTest::keyClick(t.grade, Qt::Key_Return);
        EXPECT_EQ(t.result(), QDialog::Accepted);
        EXPECT_EQ(m.vproduto_escolhido, QStringLiteral("000001"));
        EXPECT_EQ(t.modelo->rowCount(), 0);  // closing closes the list
    }
    // Each pass puts an old choice in the module first, so an empty field afterwards proves that
    // the window cleared it. The trace tells which of the two ways of closing failed.
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc);
        m.vproduto_escolhido = QStringLiteral("000001");
        produtos::Tfrmloc_produto_ligth t;
        t.pesquisar(core::Referencia::Inicio, QStringLiteral("PARAFUSO"));
        t.show();
        QApplication::setActiveWindow(&t);
        if (esc)
            QTest::keyClick(t.grade, Qt::Key_Escape);
        else
            t.close();
        EXPECT_FALSE(t.isVisible());
        EXPECT_EQ(t.result(), QDialog::Rejected);
        EXPECT_TRUE(m.vproduto_escolhido.isEmpty());
    }
    // nothing found: Enter stays
    produtos::Tfrmloc_produto_ligth v;
    v.pesquisar(core::Referencia::Inicio, QStringLiteral("PREGO"));
    v.show();
    QTest::keyClick(v.grade, Qt::Key_Return);
    EXPECT_TRUE(v.isVisible());
}

}  // namespace

#include <QDir>
#include <QFile>

namespace {

// The menu's two entries write the outside NF-e emitter's product file in the working folder.
TEST_F(TelasProduto, MenuExportaProdutosParaOEmissorDeNFe) {
    // This product has CST and ALIQUOTA and the next one has neither. The export of all products
    // is expected to hold PARAFUSO alone, so ARRUELA is left out without an error.
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CST, ALIQUOTA, SITUACAO) values "
                       "('000001', 'PARAFUSO', 'UN', 2, '000', 18, 0)"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO) values ('000002', "
                       "'ARRUELA', 'UN', 1, 0)"));
    QTemporaryDir pasta;
    // The export writes to the working folder, so the test moves to a temporary one and goes back
    // before that folder is deleted. Keep fatal checks after the return: an ASSERT in between
    // would leave the later tests in the wrong folder.
    const QString antes = QDir::currentPath();
    QDir::setCurrent(pasta.path());
    produtos::Tfrmproduto t;
    t.show();
    // A text that matches no entry triggers nothing, and the mistake then shows up in the check of
    // the file.
    const auto acionar = [&t](const char* texto) {
        for (QAction* a : t.menuTabelas->actions())
            if (a->text() == QLatin1String(texto))
                a->trigger();
    };
    // A file that is missing reads as empty, so the comparison fails with a clear difference.
    const auto arquivo = [] {
        QFile f(QStringLiteral("PRODUTO.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    acionar("NFe - Exportar todos os Produtos");
    // Numbers are written with a point and fixed decimals whatever the screen's format: the price
    // 2 becomes 2.0000 and the rate 18 becomes 18.00. Lines end in CR LF.
    EXPECT_EQ(arquivo(), QByteArray("PRODUTO|1|\r\nA|1.01\r\nI|000001|PARAFUSO|||||UN|2.0000|||||\r\nM|0|1\r\n"
                                    "N|00|0|1|18.00||||\r\n"));
    // The selected product depends on the form's own order, so its code is asked for and not
    // assumed.
    const QString atual = t.codigoAtual();
    acionar("NFe - Exportar Produto Selecionado");
    EXPECT_TRUE(arquivo().startsWith("PRODUTO|1|\r\nA|1.01\r\nI|" + atual.toLatin1() + "|"));
    QDir::setCurrent(antes);
    // One message per export, so two calls in all; a refusal or an extra question would change the
    // count.
    ASSERT_EQ(roteiro->chamadas.size(), 2u);
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Arquivo de PRODUTO criado com sucesso!"));
}

}  // namespace
