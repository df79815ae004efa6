/*
 * Drives the quote screens through simulated keys and clicks on a test database, and checks both
 * what the widgets show and what was committed. Every test uses one fixture, which creates the
 * shared module, opens its connections, seeds the base rows and drops the module afterwards.
 * Message boxes are scripted: a test loads the answers first, acts, then compares the recorded
 * texts. Modal screens block their caller, so the code that operates them is queued on a
 * zero-delay timer before the action that opens them. Stored data is mostly read back through a
 * separate connection, which proves that the save was committed.
 */
#include "orcamentos/ui/historico.h"
#include "orcamentos/ui/orcamento.h"
#include "orcamentos/ui/orcamento_abrir.h"
#include "orcamentos/ui/orcamento_impressao.h"
#include "orcamentos/ui/os_item.h"

#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/pdv_prevenda.h"
#include "vendas/contexto.h"
#include "vendas/ui/orcamento_localizar.h"
#include "vendas/ui/venda_nota_fiscal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using orcamentos::TfrmOrcamento;

// Columns of the instalment grid only. The item grid numbers its own: 4 is the size, 5 the
// quantity, 6 the unit price and 7 the line total.
constexpr int kValor = 2, kTipo = 4;

// GoogleTest builds a new fixture object for each test, so the release log and the `concede`
// answer start afresh. The module and the authenticator are process-wide, so TearDown has to take
// them down by hand.
class TelaOrcamento : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    // Operations for which a release was asked, in order, whether granted or refused.
    std::vector<QString> liberacoes;
    // Answer given to the next release request. It is read at the moment of the call, so a test
    // can change it halfway while the same screen stays open.
    bool concede = false;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        // The connections are opened while the module is still a local pointer. Once ownership
        // passes to `definirModulo`, the tests and the screens reach it through `frmmodulo()`.
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        // The terminal number ends up in the TERMINAL of the quote's items; with an empty one the
        // quote screen refuses to open.
        m->vterminal = QStringLiteral("001");
        m->vmascara_valor = QStringLiteral("###,###,##0.00");
        m->vmascara_qtde = QStringLiteral("###,###,##0.000");
        core::definirModulo(std::move(m));
        // Stands in for the password prompt: it logs the operation and answers with `concede`. The
        // lambda holds `this`, so it must not stay installed longer than the fixture lives.
        core::definirAutentica([this](const QString& op, int) {
            liberacoes.push_back(op);
            return concede;
        });
        // The sale context is global to the process; resetting it keeps one test's sale data from
        // reaching the next.
        vendas::contextoVenda() = vendas::ContextoVenda{};
        // The prices fix the totals used later: 10 for product 000123, 7,50 for 000124 and 30 for
        // 000130, which is sold by size. Condition 000001 has three lines of 33.3333 % due after
        // 0, 30 and 60 days. Changing any of these values changes the expected amounts in several
        // tests.
        for (const char* s : {
                 "insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA VENDEDORA', 1, 1)",
                 "insert into c000007 (CODIGO, NOME, APELIDO, CPF, SITUACAO, ENDERECO, BAIRRO, CIDADE, CODVENDEDOR) "
                 "values ('000001', 'JOAO CLIENTE', 'JOAO', '123.456.789-09', 1, 'RUA A, 10', 'CENTRO', 'LAGES', "
                 "'000001')",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, ALIQUOTA, "
                 "ESTOQUE) values ('000123', '7890000000017', 'ARROZ TIPO 1', 'UN', 0, 10, '000', 18, 10)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, ESTOQUE) "
                 "values ('000124', '7890000000055', 'FEIJAO PRETO', 'KG', 0, 7.5, 10)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_GRADE, "
                 "ESTOQUE) values ('000130', '7890000000130', 'CAMISETA', 'PC', 0, 30, 1, 10)",
                 "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE, COR) "
                 "values ('000001', '000130', 'P', '7891000000011', 5, 'AZUL')",
                 "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE, COR) "
                 "values ('000002', '000130', 'M', '7891000000028', 5, 'AZUL')",
                 "insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000001', 'DINHEIRO', 0)",
                 "insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000002', 'CARTEIRA', 4)",
                 "insert into c000015 (CODIGO, CONDPGTO) values ('000001', '3X SEM JUROS')",
                 "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, JUROS, TIPO) "
                 "values ('001001', '000001', 1, 0, 33.3333, 0, 'CARTEIRA')",
                 "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, JUROS, TIPO) "
                 "values ('001002', '000001', 2, 30, 33.3333, 0, 'CARTEIRA')",
                 "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, JUROS, TIPO) "
                 "values ('001003', '000001', 3, 60, 33.3333, 0, 'CARTEIRA')",
             }) {
            db::Consulta q(core::frmmodulo().Conexao, QString::fromLatin1(s));
            q.executar();
        }
        // Without this commit the seed rows would be invisible to the separate connections that
        // the tests open.
        core::frmmodulo().Conexao.confirmar();
    }
    // Runs while `banco` still exists, so the authenticator and the module are let go before the
    // test database is.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }

    // what another workstation sees: committed rows only
    qint64 contar(const char* sql) {
        // A connection opened for this call alone starts with its own view of the database, so an
        // earlier read cannot hide a later commit.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, QString::fromLatin1(sql));
        // No row gives -1, so a missing row cannot be taken for a count or a stock of zero.
        return q.proxima() ? q.valor(0).toLongLong() : -1;
    }
    // Keyboard focus and shortcuts need an active window, so the tests call this before sending
    // keys. The ASSERT in a helper returns from the helper only; the calling test carries on after
    // the recorded failure.
    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // The text is set in one go, replacing what was there, and the Return key then triggers the
    // field's lookup. Moving the focus first lets the previous field finish its own leaving work
    // before this one changes.
    static void digitarEnter(QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->setText(texto);
        QTest::keyClick(campo, Qt::Key_Return);
    }
    // The condition typed as a user types it: the keys go to the combo box
    // that has the focus, not to its inner line edit.
    static void digitarCondicao(TfrmOrcamento& t, const QString& texto) {
        t.econdicao->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), t.econdicao);
        // The selection makes the typed keys replace a condition already shown instead of being
        // added to it.
        t.econdicao->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), texto);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // The pictures go to the folder "telas" under the current directory. The result of saving is
    // not checked, so a picture that cannot be written does not fail a test.
    static void fotografar(QWidget& w, const char* nome) {
        const QString pasta = QDir::current().absoluteFilePath(QStringLiteral("telas"));
        QDir().mkpath(pasta);
        w.grab().save(pasta + QLatin1Char('/') + QString::fromLatin1(nome) + QStringLiteral(".png"));
    }
    // A cell without an item reads as empty text, so a missing value shows up as a failed
    // comparison and not as a null access.
    static QString celula(QTableWidget* g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); }
    // Texts of the message boxes recorded since the list was last cleared, in order. Tests clear
    // `chamadas` before a step when they want that step's messages alone.
    QStringList textos() {
        QStringList r;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas)
            r << c.texto;
        return r;
    }

    // Two items by barcode (the second 2 kg) and a grid item (size M, 3 pieces)
    // through the item entry, in one opening of it.
    void incluirTresItens(TfrmOrcamento& t) {
        // Set inside the timer once the right screen is found. An ASSERT there leaves only the
        // lambda, so the check after the click is what stops this helper when the entry never came
        // up.
        bool entrou = false;
        // The click further down returns only when the entry closes, so this block is queued first
        // and runs inside the entry's own event loop. The references it captures stay valid
        // because this function is still waiting in that click.
        QTimer::singleShot(0, [&] {
            auto* item = qobject_cast<orcamentos::TfrmOS_item*>(QApplication::activeModalWidget());
            ASSERT_TRUE(item);
            entrou = true;
            EXPECT_EQ(item->windowTitle(), QStringLiteral("Orçamento - Lançamento de Item"));
            QApplication::setActiveWindow(item);
            // After the lookup the field shows the product's name in place of the barcode that was
            // typed.
            digitarEnter(item->eproduto, QStringLiteral("7890000000017"));
            EXPECT_EQ(item->eproduto->text(), QStringLiteral("ARROZ TIPO 1"));
            // Quantities carry three decimals after a comma: this is a stock of ten, not ten
            // thousand.
            EXPECT_EQ(item->restoque->text(), QStringLiteral("10,000"));
            // The quantity is left untouched and counts as 1. Saving keeps the entry open, which
            // is why the next product is typed into the same window.
            item->bgravar->click();
            digitarEnter(item->eproduto, QStringLiteral("7890000000055"));
            digitarEnter(item->rqtde, QStringLiteral("2"));
            // 2 kg at 7,50 make 15,00.
            EXPECT_EQ(item->rtotal->text(), QStringLiteral("15,00"));
            item->bgravar->click();
            QString tituloGrade;
            // A second timer, queued before the product is typed: Return on a product sold by size
            // opens the size list, again a modal screen that blocks until a row is chosen.
            QTimer::singleShot(0, [&] {
                auto* g = qobject_cast<orcamentos::Tfrmorcamento_grade*>(QApplication::activeModalWidget());
                ASSERT_TRUE(g);
                tituloGrade = g->windowTitle();
                // The second row is size M, the first being P; the size shown on the entry
                // afterwards confirms the pick.
                g->grade->setCurrentCell(1, 0);
                QTest::keyClick(g->grade, Qt::Key_Return);
            });
            // Here the product is typed by its code without the leading zeros, 130 for 000130, and
            // not by barcode.
            digitarEnter(item->eproduto, QStringLiteral("130"));
            // Typing the product returned only after the size list had closed, so the title and
            // the chosen size can be checked at this point.
            EXPECT_EQ(tituloGrade, QStringLiteral("Orçamento Grade"));
            EXPECT_EQ(item->lserial->text(), QStringLiteral("M"));
            digitarEnter(item->rqtde, QStringLiteral("3"));
            fotografar(*item, "TfrmOS_item");
            item->bgravar->click();
            // Closes the entry, which lets the blocked click return. The three saved items stay in
            // the quote being edited.
            item->reject();
        });
        t.bincluirItem->click();
        ASSERT_TRUE(entrou);
        // the offscreen platform gives the activation back to no window
        ativar(t);
    }
};

// The quote of the screen test: client by code, three items, a three-line
// condition typed in lower case, the first instalment retyped and spread,
// saved in one go and read back whole by a new screen.
TEST_F(TelaOrcamento, OrcamentoGravadoEReabertoIntacto) {
    TfrmOrcamento t;
    ativar(t);
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Orçamentos"));
    t.bincluir->click();
    ASSERT_TRUE(t.editando());
    EXPECT_EQ(t.ecodigo->text(), QStringLiteral("000001"));
    // The functions button is hidden during an edit and comes back after the save.
    EXPECT_FALSE(t.bfuncoes->isVisible());
    // A short number is completed with zeros to the six-digit code. The client's row then fills in
    // name and city, and its CODVENDEDOR is 000001, the seller shown.
    digitarEnter(t.ecliente, QStringLiteral("1"));
    EXPECT_EQ(t.ecliente->text(), QStringLiteral("000001"));
    EXPECT_EQ(t.enomecliente->text(), QStringLiteral("JOAO CLIENTE"));
    EXPECT_EQ(t.ecidade->text(), QStringLiteral("LAGES"));
    EXPECT_EQ(t.enomevendedor->text(), QStringLiteral("ANA VENDEDORA"));

    incluirTresItens(t);
    ASSERT_EQ(t.gitens->rowCount(), 3);
    EXPECT_EQ(celula(t.gitens, 2, 1), QStringLiteral("CAMISETA"));
    EXPECT_EQ(celula(t.gitens, 2, 4), QStringLiteral("M"));
    // 10,00 + 2 × 7,50 + 3 × 30,00 = 115,00.
    EXPECT_EQ(t.rtotal->text(), QStringLiteral("115,00"));
    // nothing reaches the database before the save
    EXPECT_EQ(contar("select count(*) from c000057"), 0);

    digitarCondicao(t, QStringLiteral("3x sem juros"));
    ASSERT_EQ(t.gparcelas->rowCount(), 3);
    // 33.3333 % of 115,00, rounded to cents.
    EXPECT_EQ(celula(t.gparcelas, 0, kValor), QStringLiteral("38,33"));
    EXPECT_EQ(celula(t.gparcelas, 2, kTipo), QStringLiteral("CARTEIRA"));

    // the last instalment is never typed
    dialogos->chamadas.clear();
    t.gparcelas->setFocus();
    // The cursor is put on the last row by code; the key typed there is refused with a message and
    // the cursor goes back to the first row.
    t.gparcelas->setCurrentCell(2, kValor);
    QTest::keyClick(t.gparcelas, Qt::Key_1);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("A Ultima parcela é gerada automaticamente!")});
    EXPECT_EQ(t.gparcelas->currentRow(), 0);
    // 50,00 in the first: the other two share the rest
    t.gparcelas->item(0, kValor)->setText(QStringLiteral("50,00"));
    QCoreApplication::processEvents();  // shown once the grid's commit has returned
    t.gparcelas->setCurrentCell(0, kValor);
    QTest::keyClick(t.gparcelas, Qt::Key_Return);
    // 115,00 less the 50,00 typed leaves 65,00, which the two remaining instalments split into
    // 32,50 each. Return also moves the cursor on to the second row.
    EXPECT_EQ(celula(t.gparcelas, 1, kValor), QStringLiteral("32,50"));
    EXPECT_EQ(celula(t.gparcelas, 2, kValor), QStringLiteral("32,50"));
    EXPECT_EQ(t.gparcelas->currentRow(), 1);

    // The remark lines are on the second page of the tab widget.
    t.paginas->setCurrentIndex(1);
    t.eobs[0]->setText(QStringLiteral("ENTREGA EM 5 DIAS"));
    fotografar(t, "TfrmOrcamento");
    dialogos->chamadas.clear();
    // One scripted answer: the question about printing that follows the save is declined, so no
    // print screen opens and blocks the test.
    dialogos->respostas = {false};
    QTest::keyClick(&t, Qt::Key_F2);
    EXPECT_FALSE(t.editando());
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Deseja imprimir este orçamento?")});
    EXPECT_TRUE(t.bfuncoes->isVisible());
    // Three items and three instalments are visible to another connection, so the save was
    // committed before the print question was left.
    EXPECT_EQ(contar("select count(*) from c000057 where CODORCAMENTO = '000001'"), 3);
    EXPECT_EQ(contar("select count(*) from c000060 where CODORCAMENTO = '000001'"), 3);

    // A second screen shares no memory with the first and opens on the only stored quote, so what
    // it holds was read from the database.
    TfrmOrcamento reaberta;
    ASSERT_TRUE(reaberta.atual());
    const orcamentos::Orcamento& o = *reaberta.atual();
    EXPECT_EQ(o.cabecalho.CODIGO, QStringLiteral("000001"));
    EXPECT_EQ(o.cabecalho.CODCLIENTE, QStringLiteral("000001"));
    EXPECT_EQ(o.cabecalho.CODVENDEDOR, QStringLiteral("000001"));
    EXPECT_EQ(o.cabecalho.TOTAL, core::Moeda::deCentavos(11500));
    EXPECT_EQ(o.cabecalho.OBS[0], QStringLiteral("ENTREGA EM 5 DIAS"));
    ASSERT_EQ(o.itens.size(), 3);
    EXPECT_EQ(o.itens[0].CODBARRA, QStringLiteral("7890000000017"));
    // The product is not sold by size, and the field holds UN, the same text as the product's
    // unit.
    EXPECT_EQ(o.itens[0].NUMERACAO, QStringLiteral("UN"));
    EXPECT_EQ(o.itens[1].QTDE, 2.0);
    EXPECT_EQ(o.itens[1].TERMINAL, QStringLiteral("001"));
    // Items are numbered from 001 in the order of entry, padded to three digits.
    EXPECT_EQ(o.itens[2].ITEM, QStringLiteral("003"));
    EXPECT_EQ(o.itens[2].TIPO, int(orcamentos::kItemGrade));
    // A size item keeps the code of its row in c000021, 000002 for M, and carries the size itself
    // in SERIAL.
    EXPECT_EQ(o.itens[2].CODGRADE, QStringLiteral("000002"));
    EXPECT_EQ(o.itens[2].SERIAL, QStringLiteral("M"));
    EXPECT_EQ(o.itens[2].QTDE, 3.0);
    ASSERT_EQ(o.plano.size(), 3u);
    // The retyped plan was stored, not one worked out again from the percentages: 50,00 + 32,50 +
    // 32,50 = 115,00.
    EXPECT_EQ(o.plano[0].VALOR, core::Moeda::deCentavos(5000));
    EXPECT_EQ(o.plano[2].VALOR, core::Moeda::deCentavos(3250));
    EXPECT_EQ(o.plano[2].TIPO, QStringLiteral("CARTEIRA"));
    // The third line of the condition has 60 days, counted from the quote's date.
    EXPECT_EQ(o.plano[2].VENCIMENTO.date(), o.cabecalho.DATA.date().addDays(60));
    // a quote takes no grid stock
    EXPECT_EQ(contar("select cast(ESTOQUE as integer) from c000021 where CODIGO = '000002'"), 5);
}

// A condition chosen as a user chooses it, typed or picked by the arrows on
// the combo box, builds the instalments, and the quote saves with it.
TEST_F(TelaOrcamento, CondicaoEscolhidaNaCaixaGravaOrcamento) {
    // A second condition with a single line: 100 % after 30 days. With two in the list, the choice
    // made in the combo box really matters.
    for (const char* s : {"insert into c000015 (CODIGO, CONDPGTO) values ('000002', '30 DIAS')",
                          "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, JUROS, TIPO) "
                          "values ('002001', '000002', 1, 30, 100, 0, 'CARTEIRA')"})
        db::Consulta(core::frmmodulo().Conexao, QString::fromLatin1(s)).executar();
    core::frmmodulo().Conexao.confirmar();
    // One way of choosing the condition. The label goes into the failure trace, so a failed check
    // tells which way was being tried.
    struct Caso {
        const char* como;
        std::function<void(TfrmOrcamento&)> escolher;
    };
    const Caso casos[] = {
        {"typed", [](TfrmOrcamento& t) { digitarCondicao(t, QStringLiteral("30 dias")); }},
        {"arrows", [](TfrmOrcamento& t) {
             // The Down key moves the combo box off its starting state. The Up key is then pressed
             // until "30 DIAS" shows, so the case does not depend on the order of the list; the
             // limit of three presses ends the loop if it never shows.
             t.econdicao->setFocus();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
             for (int i = 0; i < 3 && t.econdicao->currentText() != QLatin1String("30 DIAS"); ++i)
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
             EXPECT_EQ(t.econdicao->currentText(), QStringLiteral("30 DIAS"));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        // Each case opens its own screen, but the database is shared, so the second case saves a
        // second quote beside the first.
        TfrmOrcamento t;
        ativar(t);
        t.bincluir->click();
        // Kept now so that the query at the end finds this case's quote and not the one saved by
        // the other case.
        const QString codigo = t.ecodigo->text();
        digitarEnter(t.ecliente, QStringLiteral("1"));
        incluirTresItens(t);
        c.escolher(t);
        ASSERT_EQ(t.gparcelas->rowCount(), 1);
        // One line of 100 % takes the whole total of the three items.
        EXPECT_EQ(celula(t.gparcelas, 0, kValor), QStringLiteral("115,00"));
        dialogos->chamadas.clear();
        dialogos->respostas = {false};
        // The key goes to whatever widget has the focus after the choice, not to the screen
        // itself, so it also proves that F2 is not swallowed there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Deseja imprimir este orçamento?")});
        EXPECT_FALSE(t.editando());
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, QStringLiteral("select CONDPAGTOCLIENTE from c000056 where CODIGO = :c"));
        q.param(QStringLiteral("c"), codigo);
        ASSERT_TRUE(q.proxima());
        // One case types the condition in lower case; raising the stored text to capitals keeps
        // the check independent of how it was written.
        EXPECT_EQ(q.texto(QStringLiteral("CONDPAGTOCLIENTE")).toUpper(), QStringLiteral("30 DIAS"));
    }
}

// Grid and discount edits; Esc asks and drops a new quote whole; the close
// button drops one without asking. Only the drawn codes stay spent.
TEST_F(TelaOrcamento, CancelarNaoDeixaLinhas) {
    TfrmOrcamento t;
    ativar(t);
    t.bincluir->click();
    incluirTresItens(t);
    // grid edits and the header discount, all in memory
    t.gitens->item(1, 5)->setText(QStringLiteral("4"));
    QCoreApplication::processEvents();  // shown once the grid's commit has returned
    // 4 × 7,50 = 30,00 replaces the former 15,00, so the quote goes from 115,00 to 130,00.
    EXPECT_EQ(celula(t.gitens, 1, 7), QStringLiteral("30,00"));
    EXPECT_EQ(t.rtotal->text(), QStringLiteral("130,00"));
    dialogos->chamadas.clear();
    // Text that is not a number in the unit price column is refused with a message, and the former
    // price returns to the cell.
    t.gitens->item(1, 6)->setText(QStringLiteral("abc"));
    QCoreApplication::processEvents();  // shown once the grid's commit has returned
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Favor informar um preço válido!")});
    EXPECT_EQ(celula(t.gitens, 1, 6), QStringLiteral("7,50"));
    t.rdescontoPct->setFocus();
    t.rdescontoPct->setText(QStringLiteral("10"));
    // Moving the focus away from the percentage is what applies it: 10 % of 130,00 is 13,00,
    // leaving 117,00.
    t.rdesconto->setFocus();
    EXPECT_EQ(t.rdesconto->text(), QStringLiteral("13,00"));
    EXPECT_EQ(t.rtotal->text(), QStringLiteral("117,00"));
    digitarCondicao(t, QStringLiteral("3X SEM JUROS"));
    ASSERT_EQ(t.gparcelas->rowCount(), 3);
    dialogos->chamadas.clear();
    // Answers for two presses of Esc: the first says no and the edit goes on, the second says yes
    // and the quote is dropped.
    dialogos->respostas = {false, true};
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_TRUE(t.editando());
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_FALSE(t.editando());
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Cancelar as alterações?"), QStringLiteral("Cancelar as alterações?")}));
    // Nothing was ever stored, so no current quote is left to show, yet the screen itself stays
    // open.
    EXPECT_FALSE(t.atual());
    EXPECT_TRUE(t.isVisible());

    t.bincluir->click();
    EXPECT_EQ(t.ecodigo->text(), QStringLiteral("000002"));
    incluirTresItens(t);
    t.close();
    EXPECT_FALSE(t.editando());
    // Headers, items and instalments are counted separately, so a row left behind in any of the
    // three tables is noticed.
    for (const char* sql : {"select count(*) from c000056", "select count(*) from c000057",
                            "select count(*) from c000060"})
        EXPECT_EQ(contar(sql), 0) << sql;
}

// The refusals: no terminal, an unknown client, a failing save, a refused
// delete leaving the quote whole, then the granted delete; "Configuração"
// asks the release; a client without condition where the settings fix it.
TEST_F(TelaOrcamento, Recusas) {
    // The screen reads the terminal when it opens, so it has to be cleared before the screen is
    // built.
    core::frmmodulo().vterminal.clear();
    {
        TfrmOrcamento semTerminal;
        // No timer is queued to close this screen: `exec()` must return Rejected by itself after
        // the message.
        EXPECT_EQ(semTerminal.exec(), int(QDialog::Rejected));
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Não foi configurado o número do terminal! Orçamento será finalizado!")});
    }
    core::frmmodulo().vterminal = QStringLiteral("001");

    int configuracoes = 0;
    orcamentos::FuncoesOrcamento f;
    // The screen receives its outside actions through this struct. Counting the calls shows
    // whether the settings were really opened or only asked for.
    f.configuracao = [&] { ++configuracoes; };
    TfrmOrcamento t(f);
    ativar(t);
    t.bincluir->click();
    dialogos->chamadas.clear();
    // An unknown number gives the message and empties the field, so the quote is left without a
    // client.
    digitarEnter(t.ecliente, QStringLiteral("999"));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Cliente não cadastrado!")});
    EXPECT_TRUE(t.ecliente->text().isEmpty());
    // With no items the total is zero, yet the condition still builds its three instalments; the
    // saves below need them.
    digitarCondicao(t, QStringLiteral("3X SEM JUROS"));
    // a database failure at the save: shown, nothing written, the quote still being edited
    auto ddl = [](const char* sql) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(QString::fromLatin1(sql));
        c.confirmar();
    };
    ddl("create exception FALHA_TESTE 'falha injetada'");
    // Makes every insert of an instalment fail. Since the header belongs to another table, this
    // shows that the whole quote is undone and no header remains alone.
    ddl("create trigger FALHA_TESTE for c000060 before insert as begin exception FALHA_TESTE; end");
    dialogos->chamadas.clear();
    t.bgravar->click();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Erro"));
    // After the failure the quote is still in memory with its instalments, so the user can save
    // again without typing it anew.
    EXPECT_TRUE(t.editando());
    EXPECT_EQ(t.gparcelas->rowCount(), 3);
    EXPECT_EQ(contar("select count(*) from c000056"), 0);
    ddl("drop trigger FALHA_TESTE");
    // a quote without items and a zero plan with its form passes
    dialogos->respostas = {false};
    // With the trigger gone, the same edit is saved by a second click, and the print question is
    // declined.
    t.bgravar->click();
    ASSERT_FALSE(t.editando());
    ASSERT_EQ(contar("select count(*) from c000056"), 1);

    dialogos->chamadas.clear();
    // `concede` is still false, so the release is refused before any row is touched: the header
    // and its three instalments remain.
    t.bexcluir->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Acesso não permitido!")});
    EXPECT_EQ(contar("select count(*) from c000060"), 3);
    EXPECT_EQ(contar("select count(*) from c000056"), 1);
    concede = true;
    t.bexcluir->click();
    // The granted delete takes the instalments along with the header, and the screen is left
    // without a current quote.
    EXPECT_EQ(contar("select count(*) from c000056"), 0);
    EXPECT_EQ(contar("select count(*) from c000060"), 0);
    EXPECT_FALSE(t.atual());

    concede = false;
    dialogos->chamadas.clear();
    // Finds the menu action by its text and triggers it directly, without opening the menu on
    // screen.
    const auto configuracao = [&] {
        for (QAction* a : t.menuFuncoes->actions())
            if (a->text() == QStringLiteral("Configuração"))
                a->trigger();
    };
    configuracao();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Acesso não permitido!")});
    EXPECT_EQ(configuracoes, 0);
    concede = true;
    configuracao();
    EXPECT_EQ(configuracoes, 1);
    // Every attempt asks again, and neither a refusal nor a grant is remembered: two requests for
    // the delete and two for the settings, in that order.
    EXPECT_EQ(liberacoes, (std::vector<QString>{QStringLiteral("Excluir Orçamento"), QStringLiteral("Excluir Orçamento"),
                                                QStringLiteral("Configurações"), QStringLiteral("Configurações")}));

    // with the condition fixed to the client's, a client without one ends the edit
    db::Consulta(core::frmmodulo().Conexao, QStringLiteral("update c000001 set FIXA_FORMA_PGTO_CLIENTE = 1")).executar();
    // The setting is committed before the next screen is built, and that screen opens with the
    // condition box already disabled.
    core::frmmodulo().Conexao.confirmar();
    TfrmOrcamento fixa;
    ativar(fixa);
    EXPECT_FALSE(fixa.econdicao->isEnabled());
    fixa.bincluir->click();
    dialogos->chamadas.clear();
    digitarEnter(fixa.ecliente, QStringLiteral("1"));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    // Only the ending of the message is compared. The edit is then over and no quote remains,
    // although the client itself is registered.
    EXPECT_TRUE(dialogos->chamadas[0].texto.endsWith(QStringLiteral("A operação será cancelada.!!")));
    EXPECT_FALSE(fixa.editando());
    EXPECT_FALSE(fixa.atual());
}

// A serial product: the quote's serial picker, quantity 1 and kind 1; the
// subgroup panel accepts only a subgroup of the product's group, and a typed
// one is only checked (the item keeps the product's).
TEST_F(TelaOrcamento, ItemComSerialESubgrupoDoGrupo) {
    // Subgroups 000001 and 000002 belong to group 000010, and 000003 to another group. The product
    // is in group 000010 with subgroup 000001 and has two serials in stock, so each later check
    // has one matching and one differing row.
    for (const char* s : {
             "insert into c000018 (CODIGO, SUBGRUPO, CODGRUPO) values ('000001', 'CELULARES', '000010')",
             "insert into c000018 (CODIGO, SUBGRUPO, CODGRUPO) values ('000002', 'TABLETS', '000010')",
             "insert into c000018 (CODIGO, SUBGRUPO, CODGRUPO) values ('000003', 'CAMISAS', '000020')",
             "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_SERIAL, CODGRUPO, "
             "CODSUBGRUPO, ESTOQUE) values ('000140', '7890000000140', 'CELULAR X', 'UN', 0, 900, 1, '000010', "
             "'000001', 2)",
             "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values ('000001', '000140', 'SN-A', 1)",
             "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values ('000002', '000140', 'SN-B', 1)",
         })
        db::Consulta(core::frmmodulo().Conexao, QString::fromLatin1(s)).executar();
    core::frmmodulo().Conexao.confirmar();
    TfrmOrcamento t;
    ativar(t);
    t.bincluir->click();
    bool entrou = false;
    QTimer::singleShot(0, [&] {
        auto* item = qobject_cast<orcamentos::TfrmOS_item*>(QApplication::activeModalWidget());
        ASSERT_TRUE(item);
        entrou = true;
        QApplication::setActiveWindow(item);
        QString tituloSerial;
        // Queued before the product is typed, because Return on a serial product opens the picker
        // and blocks until a row is chosen.
        QTimer::singleShot(0, [&] {
            auto* s = qobject_cast<orcamentos::TfrmOrcamento_serial*>(QApplication::activeModalWidget());
            ASSERT_TRUE(s);
            tituloSerial = s->windowTitle();
            // The second row holds SN-B, as the label on the entry shows afterwards.
            s->grade->setCurrentCell(1, 0);
            QTest::keyClick(s->grade, Qt::Key_Return);
        });
        digitarEnter(item->eproduto, QStringLiteral("140"));
        EXPECT_EQ(tituloSerial, QStringLiteral("Orçamento Serial"));
        EXPECT_EQ(item->lserial->text(), QStringLiteral("SN-B"));
        // A serial names one single piece, so the quantity cannot be changed and stays at 1.
        EXPECT_FALSE(item->rqtde->isEnabled());
        EXPECT_TRUE(item->Panel2->isVisible());
        dialogos->chamadas.clear();
        // Subgroup 000003 does exist, but under group 000020; for this product it is treated as
        // not registered.
        digitarEnter(item->esubgrupo, QStringLiteral("3"));
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Subgrupo não cadastrado!")});
        // 000002 is in the product's group and is accepted, with its name shown.
        digitarEnter(item->esubgrupo, QStringLiteral("2"));
        EXPECT_EQ(item->enomesubgrupo->text(), QStringLiteral("TABLETS"));
        item->bgravar->click();
        item->reject();
    });
    t.bincluirItem->click();
    ASSERT_TRUE(entrou);
    // `atual()` also gives the quote being edited, so the new item can be inspected before any
    // save.
    ASSERT_TRUE(t.atual());
    ASSERT_EQ(t.atual()->itens.size(), 1);
    const orcamentos::ItemOrcamento& i = t.atual()->itens[0];
    EXPECT_EQ(i.TIPO, int(orcamentos::kItemSerial));
    EXPECT_EQ(i.QTDE, 1.0);
    EXPECT_EQ(i.SERIAL, QStringLiteral("SN-B"));
    // For a serial item CODGRADE holds the code of the serial's row in c000022, just as it holds
    // the size row for a size item.
    EXPECT_EQ(i.CODGRADE, QStringLiteral("000002"));
    // Still the product's own subgroup, although 000002 was typed in the panel.
    EXPECT_EQ(i.CODSUBGRUPO, QStringLiteral("000001"));
    EXPECT_EQ(t.rtotal->text(), QStringLiteral("900,00"));
}

// The keys of each mode: where each one leaves the cursor and the page.
TEST_F(TelaOrcamento, TeclasDaEdicao) {
    TfrmOrcamento t;
    ativar(t);
    // Outside an edit F2 starts a new quote; during an edit the same key saves it.
    QTest::keyClick(&t, Qt::Key_F2);
    ASSERT_TRUE(t.editando());
    EXPECT_EQ(QApplication::focusWidget(), t.edata);
    // an empty date becomes today on entering it; Enter goes on to the client
    EXPECT_EQ(t.edata->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    QTest::keyClick(t.edata, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), t.ecliente);
    digitarEnter(t.ecliente, QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), t.gitens);
    // Key pressed, widget that should receive the focus and page that should be in front. The page
    // matters because F9 leaves the remarks showing and the keys after it must bring the first
    // page back.
    const struct {
        QKeySequence tecla;
        QWidget* foco;
        int pagina;
    } casos[] = {
        {QKeySequence(Qt::Key_F9), t.eobs[0], 1},
        {QKeySequence(Qt::Key_F4), t.gparcelas, 0},
        {QKeySequence(Qt::CTRL | Qt::Key_R), t.econdicao, 0},
        {QKeySequence(Qt::Key_F5), t.econdicao, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecla.toString().toStdString());
        // Every case starts from the item grid, so a key that does nothing cannot pass on the
        // focus left by the case before it.
        t.gitens->setFocus();
        QTest::keySequence(&t, c.tecla);
        QWidget* f = QApplication::focusWidget();
        // The focus may rest on an inner widget, such as an editor inside the expected one, so a
        // direct child counts too.
        EXPECT_TRUE(f == c.foco || (f && f->parentWidget() == c.foco));
        EXPECT_EQ(t.paginas->currentIndex(), c.pagina);
    }
    // Enter on the last remark line leads to the save button
    QTest::keyClick(&t, Qt::Key_F9);
    // The remarks page was brought to the front first, since a widget on a hidden page cannot take
    // the focus.
    t.eobs[3]->setFocus();
    QTest::keyClick(t.eobs[3], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), t.bgravar);
}

}  // namespace

namespace {

// "Finalizar" (F5): the variant and the desk are asked before anything is
// written; a stored quote becomes a sale, and a quote to invoice asks the
// number again until it is fit.
TEST_F(TelaOrcamento, Finalizar) {
    auto sql = [](const char* s) {
        db::Conexao& c = core::frmmodulo().Conexao;
        db::Consulta(c, QString::fromUtf8(s)).executar();
        c.confirmar();
    };
    // Starts from a state in which F5 must fail: variant LIGHT and cash desk 000099 closed. The
    // invoice counter stands at 41 and number 000007 is already taken. Quote 000001 has GERA_NF 0
    // and becomes a plain sale, while 000002 has GERA_NF 1 and takes the invoice route.
    for (const char* s : {
             "update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011', CADASTRO_PRODUTO = 'LIGHT'",
             "update c000004 set NOTAFISCAL = '41', UF = 'SC', CRT = '1', ENDERECO_NUMERO = '10', CONHECIMENTO = 1 "
             "where CODIGO = '000001'",
             "update c000045 set DATA = '2026-03-09', SITUACAO = 2 where CODIGO = '000099'",
             "insert into c000061 (CODIGO, NUMERO, MODELO_NF, SERIE_NF) values ('OUTRA', '000007', '01', '1')",
             "insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL, "
             "GERA_NF) values ('000001', '2026-03-02', '000001', '000001', 10, 0, 0, 10, 0)",
             "insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL, "
             "GERA_NF) values ('000002', '2026-03-02', '000001', '000001', 10, 0, 0, 10, 1)",
             "insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, QTDE, UNITARIO, DESCONTO, ACRESCIMO, TOTAL) "
             "values ('000001', '001', '000123', 1, 10, 0, 0, 10)",
             "insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, QTDE, UNITARIO, DESCONTO, ACRESCIMO, TOTAL) "
             "values ('000002', '001', '000123', 1, 10, 0, 0, 10)",
             "insert into c000060 (CODORCAMENTO, PRESTACAO, VALOR, TIPO, VENCIMENTO) values ('000001', 1, 10, "
             "'DINHEIRO', '2026-03-02')",
             "insert into c000060 (CODORCAMENTO, PRESTACAO, VALOR, TIPO, VENCIMENTO) values ('000002', 1, 10, "
             "'CARTEIRA', '2026-04-02')",
         })
        sql(s);
    int logins = 0;
    // Result of the desk login: empty means refused, a code names the desk that was logged in. The
    // lambda reads it at each call, so the test changes the outcome by assigning to it.
    std::optional<QString> desk;
    orcamentos::FuncoesOrcamento f;
    f.autenticaCaixa = [&](const QString& funcao, int nivel) {
        ++logins;
        EXPECT_EQ(funcao, QStringLiteral("Pedido de Venda"));
        EXPECT_EQ(nivel, 0);
        return desk;
    };
    TfrmOrcamento t(f);
    ativar(t);
    t.irPara(0);
    ASSERT_EQ(t.ecodigo->text(), QStringLiteral("000001"));
    // Clears the recorded messages, presses the key and returns what was shown, so each check sees
    // the messages of one press only.
    const auto f5 = [&] {
        dialogos->chamadas.clear();
        QTest::keyClick(&t, Qt::Key_F5);
        return textos();
    };

    // a variant the route does not take is told before the desk login
    const QStringList variante = f5();
    // The only message names the variant, and the login count is still zero: this check comes
    // before the desk is asked for.
    ASSERT_EQ(variante.size(), 1);
    EXPECT_TRUE(variante[0].contains(QStringLiteral("\"LIGHT\"")));
    EXPECT_EQ(logins, 0);
    sql("update c000001 set CADASTRO_PRODUTO = 'NORMAL'");
    // The variant passes now, and the empty `desk` makes the login fail.
    EXPECT_EQ(f5(), QStringList{QStringLiteral("Não autorizado!")});
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Aviso"));
    // The login succeeds this time, but the desk is closed. After three refused attempts there
    // must still be no sale.
    desk = QStringLiteral("000099");
    EXPECT_EQ(f5(), QStringList{QStringLiteral("Este caixa está fechado! Favor verificar...")});
    EXPECT_EQ(contar("select count(*) from c000048"), 0);

    sql("update c000045 set SITUACAO = 1 where CODIGO = '000099'");
    // An empty list is the sign of success: the sale is recorded and its code is written into the
    // quote.
    EXPECT_EQ(f5(), QStringList{});
    EXPECT_EQ(contar("select count(*) from c000048"), 1);
    EXPECT_FALSE(t.ecodvenda->text().isEmpty());
    EXPECT_EQ(contar("select count(*) from c000056 where CODVENDA is not null"), 1);
    // The stored sale code blocks a second sale for the same quote.
    EXPECT_EQ(f5(), QStringList{QStringLiteral("Já Foi Gerado Venda Para Esse Orçamento!")});

    // the invoice route: 7 is taken, so the prompt comes back with it; 8 is fit
    t.irPara(1);
    ASSERT_EQ(t.ecodigo->text(), QStringLiteral("000002"));
    QStringList propostas;
    // Notes the number the prompt proposes before typing over it, so the proposals can be compared
    // afterwards.
    auto responder = [&](const char* numero) {
        auto* nf = qobject_cast<vendas::Tfrmvenda_nf*>(QApplication::activeModalWidget());
        ASSERT_TRUE(nf);
        propostas << nf->enf->text();
        nf->enf->setText(QString::fromLatin1(numero));
        QTest::keyClick(nf->enf, Qt::Key_Return);
    };
    // The inner timer is queued before 7 is submitted, so it is already waiting when the refused
    // number brings the prompt back; it then answers 8.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { responder("8"); });
        responder("7");
    });
    EXPECT_EQ(f5(), QStringList{QStringLiteral("A nota fiscal 000007 já foi emitida! Informe outro número.")});
    // The first proposal is the counter, 41; the second is the refused number itself, padded to
    // six digits.
    EXPECT_EQ(propostas, (QStringList{QStringLiteral("000041"), QStringLiteral("000007")}));
    EXPECT_EQ(t.ecodnf->text(), QStringLiteral("000008"));
    EXPECT_EQ(contar("select count(*) from c000048"), 2);
    EXPECT_EQ(contar("select cast(NOTAFISCAL as integer) from c000004 where CODIGO = '000001'"), 41);  // 8 typed below the counter leaves it
    fotografar(t, "TfrmOrcamento_finalizado");
}

// Commits statement by statement, so the screens and the other connections find the rows at once.
// The text is read as UTF-8, which suits callers that pass a built string through `toUtf8()`.
void gravarSql(const char* s) {
    db::Conexao& c = core::frmmodulo().Conexao;
    db::Consulta(c, QString::fromUtf8(s)).executar();
    c.confirmar();
}

// The modal screen of type T that `abrir` shows, handed to `roteiro` and
// closed by it; false when none came up.
template <class T>
bool naTela(const std::function<void()>& abrir, const std::function<void(T&)>& roteiro) {
    // Stays false when the active modal window is of another type or there is none; callers check
    // it so that a script that never ran cannot pass.
    bool veio = false;
    // Queued before `abrir()`, because that call does not return while the modal screen is open.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!d)
            return;
        veio = true;
        QApplication::setActiveWindow(d);
        roteiro(*d);
        // A script may already have closed the screen. If not, it is closed here, since `abrir()`
        // would otherwise go on waiting.
        if (d->isVisible())
            d->reject();
    });
    abrir();
    return veio;
}

// "F6 | Localizar": the lookup lists every quote, "45" finds "000045" and Enter
// makes it current; by client through the name list; a number not found says
// so and returns to the box; Esc leaves the quote screen where it was.
TEST_F(TelaOrcamento, LocalizarOrcamento) {
    for (const char* s : {
             "insert into c000007 (CODIGO, NOME) values ('000002', 'MARIA CLIENTE')",
             "insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, TOTAL, GERA_NF) "
             "values ('000001', '2026-03-02', '000001', '000001', 10, 0)",
             "insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, TOTAL, GERA_NF) "
             "values ('000045', '2026-03-03', '000001', '000001', 1234.5, 1)",
             "insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, TOTAL, GERA_NF) "
             "values ('000050', '2026-03-04', '000002', '000001', 7, 0)",
         })
        gravarSql(s);
    TfrmOrcamento t;
    ativar(t);
    // The screen opens on the first of the three quotes, so a later change of code can only come
    // from the lookup.
    ASSERT_EQ(t.ecodigo->text(), QStringLiteral("000001"));
    dialogos->chamadas.clear();
    using vendas::TfrmOrcamento_localizar;
    ASSERT_TRUE(naTela<TfrmOrcamento_localizar>([&] { QTest::keyClick(&t, Qt::Key_F6); },
                                                [&](TfrmOrcamento_localizar& l) {
        EXPECT_EQ(l.windowTitle(), QStringLiteral("Venda - Localizar"));
        EXPECT_TRUE(l.plocalizar->isVisible());
        EXPECT_EQ(l.grade->rowCount(), 3);
        // The lookup starts on the search by number, with the cursor ready in its box.
        EXPECT_EQ(l.focusWidget(), l.enumero);
        digitarEnter(l.enumero, QStringLiteral("45"));
        EXPECT_EQ(l.enumero->text(), QStringLiteral("000045"));
        // The search narrows the list to the match and moves the focus to the grid, so the next
        // Return picks the quote.
        ASSERT_EQ(l.grade->rowCount(), 1);
        EXPECT_EQ(celula(l.grade, 0, 2), QStringLiteral("JOAO CLIENTE"));
        EXPECT_EQ(celula(l.grade, 0, 3), QStringLiteral("1.234,50"));
        EXPECT_EQ(l.focusWidget(), l.grade);
        fotografar(l, "TfrmOrcamento_localizar_normal");
        QTest::keyClick(l.grade, Qt::Key_Return);
    }));
    EXPECT_EQ(t.ecodigo->text(), QStringLiteral("000045"));
    EXPECT_TRUE(textos().isEmpty());

    ativar(t);
    ASSERT_TRUE(naTela<TfrmOrcamento_localizar>([&] { t.blocalizar->click(); }, [&](TfrmOrcamento_localizar& l) {
        // F3 changes to the search by client and F2 goes back to the number; the title of the box
        // tells which one is active.
        QTest::keyClick(&l, Qt::Key_F3);
        EXPECT_EQ(l.pcaixa->title(), QStringLiteral("Informe o nome do cliente"));
        EXPECT_TRUE(l.ecliente->isVisible());
        l.ecliente->setEditText(QStringLiteral("MARIA CLIENTE"));
        QTest::keyClick(l.ecliente, Qt::Key_Return);
        ASSERT_EQ(l.grade->rowCount(), 1);
        // Only quote 000050 belongs to MARIA CLIENTE; the other two are left out.
        EXPECT_EQ(celula(l.grade, 0, 0), QStringLiteral("000050"));
        QTest::keyClick(&l, Qt::Key_F2);
        EXPECT_EQ(l.pcaixa->title(), QStringLiteral("Informe o número do orçamento"));
        digitarEnter(l.enumero, QStringLiteral("99"));
        // A number without a quote empties the grid and puts the cursor back in the box for
        // another try.
        EXPECT_EQ(l.grade->rowCount(), 0);
        EXPECT_EQ(l.focusWidget(), l.enumero);
        QTest::keyClick(&l, Qt::Key_Escape);
        EXPECT_FALSE(l.isVisible());
    }));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Não foi encontrado nenhum registro!")});
    // Leaving by Esc hands no code to the module, so the quote screen stays on 000045.
    EXPECT_TRUE(core::frmmodulo().cod_orcamento.isEmpty());
    EXPECT_EQ(t.ecodigo->text(), QStringLiteral("000045"));
}

// However many quotes there are, the lookup opens with the first block of
// them and reads the next as the grid reaches its last row, to the end; the
// client list is read only when the search by client is chosen.
TEST_F(TelaOrcamento, LocalizarLeOrcamentosAosBlocos) {
    // One Firebird block inserts all 250 quotes on the server, with codes 000001 to 000250
    // matching the loop counter.
    db::Conexao& c = core::frmmodulo().Conexao;
    c.executar(QStringLiteral("execute block as declare i integer = 1; begin while (i <= 250) do begin "
                              "insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, TOTAL, GERA_NF) values "
                              "(lpad(:i, 6, '0'), '2026-03-02', '000001', '000001', :i, 0); i = i + 1; end end"));
    c.confirmar();
    TfrmOrcamento t;
    ativar(t);
    using vendas::TfrmOrcamento_localizar;
    ASSERT_TRUE(naTela<TfrmOrcamento_localizar>([&] { QTest::keyClick(&t, Qt::Key_F6); },
                                                [&](TfrmOrcamento_localizar& l) {
        EXPECT_EQ(l.grade->rowCount(), 100);
        EXPECT_EQ(l.grade->currentRow(), 0);
        EXPECT_EQ(l.ecliente->count(), 0);
        // Going to the last row loads the next block: 100 rows become 200, then the short last
        // block makes 250, and a third press finds nothing more to read.
        for (int esperado : {200, 250, 250}) {
            QTest::keyClick(l.grade, Qt::Key_End, Qt::ControlModifier);
            EXPECT_EQ(l.grade->rowCount(), esperado);
        }
        EXPECT_EQ(celula(l.grade, 249, 0), QStringLiteral("000250"));
        // The rows on either side of the first block's edge follow each other, so none was
        // repeated or skipped between two reads.
        EXPECT_EQ(celula(l.grade, 99, 0), QStringLiteral("000100"));
        EXPECT_EQ(celula(l.grade, 100, 0), QStringLiteral("000101"));
        QTest::keyClick(&l, Qt::Key_F3);
        // The client names were not loaded until F3 was pressed; the list was empty before.
        EXPECT_GT(l.ecliente->count(), 0);
        QTest::keyClick(&l, Qt::Key_F2);
        // The last row came with the third block and can be picked like one from the first.
        l.grade->setCurrentCell(249, 0);
        QTest::keyClick(l.grade, Qt::Key_Return);
    }));
    EXPECT_EQ(t.ecodigo->text(), QStringLiteral("000250"));
}

// A clock the test ticks by hand.
struct EstadoRelogio {
    int intervalo = 0;
    bool ativo = false;
    // The callback the screen registered. The test calls it directly in place of waiting for the
    // interval to pass.
    std::function<void()> tique;
};
// Takes the place of the real timer and only writes down what the screen asks of it. The screen
// owns the clock, so its state is kept outside, where the test can still read and tick it.
class RelogioManual : public orcamentos::RelogioPdv {
public:
    explicit RelogioManual(EstadoRelogio& e) : e_(e) {}
    void iniciar(int ms, std::function<void()> f) override {
        e_.intervalo = ms;
        e_.ativo = true;
        e_.tique = std::move(f);
    }
    // Only the flag is cleared. The callback stays available, so a tick that arrives after the
    // stop can be simulated.
    void parar() override { e_.ativo = false; }
    bool ativo() const override { return e_.ativo; }

private:
    // Not owned: the state has to live longer than the screen that holds the clock, so the test
    // declares it first.
    EstadoRelogio& e_;
};

// The point of sale's quotes: a quote the point of sale records shows up at
// the next tick, the cursor staying on its quote; "F2 | Imprimir" reads the
// quote's items and instalments, prints the quote through the quote print
// screen (here the roll, to the sale printer; no return invoice, which needs a
// stored quote) and stops the refresh for good. Both routes of the quote screen
// open the list.
TEST_F(TelaOrcamento, OrcamentosDoPdv) {
    // A separate connection plays the point of sale, so the list has to pick up rows recorded
    // outside the module's own connection.
    db::Conexao pdv{db::Modo::Explicito};
    pdv.abrir(banco.parametros());
    int item = 1;
    // Records one sale of client and product data with two pieces at 10, hence the 20. Kind 9 is
    // listed as a quote, while kind 1 is not.
    auto gravar = [&](const char* codigo, int tipo, const QDateTime& data) {
        teste::PrevendaPdv p;
        p.codigo = QString::fromLatin1(codigo);
        p.tipo = tipo;
        p.data = data;
        p.dinheiro = 20;
        p.itens = {{QStringLiteral("000123"), 2, 10}};
        teste::gravarPrevendaPdv(pdv, p, item);
    };
    const QDateTime dia{QDate{2026, 3, 2}, QTime{10, 0}};
    gravar("000010", 9, dia);
    gravarSql("insert into c000076 (CODVENDA, PRESTACAO, VENCIMENTO, VALOR, TIPO) "
              "values ('000010', 1, '2026-04-02', 20, 'CARTEIRA')");

    EstadoRelogio relogio;
    orcamentos::TfrmOrcamento_Abrir lista(nullptr, std::make_unique<RelogioManual>(relogio));
    ativar(lista);
    EXPECT_EQ(lista.windowTitle(), QStringLiteral("Oçamentos feitos no PDV"));
    // In milliseconds: the list is read again every ten seconds.
    EXPECT_EQ(relogio.intervalo, 10000);
    EXPECT_TRUE(relogio.ativo);
    ASSERT_EQ(lista.grade->rowCount(), 1);
    EXPECT_EQ(celula(lista.grade, 0, 2), QStringLiteral("JOAO CLIENTE"));
    EXPECT_EQ(celula(lista.grade, 0, 3), QStringLiteral("20,00"));
    EXPECT_EQ(celula(lista.grade, 0, 4), QStringLiteral("ANA VENDEDORA"));

    gravar("000011", 9, dia.addSecs(-60));  // earlier: listed first
    gravar("000012", 1, dia);               // a pre-sale, not a quote
    relogio.tique();
    ASSERT_EQ(lista.grade->rowCount(), 2);
    EXPECT_EQ(celula(lista.grade, 0, 0), QStringLiteral("000011"));
    // The cursor was on 000010 in row 0. The earlier quote now comes before it, so the cursor must
    // follow to row 1 and not stay on the same row number.
    EXPECT_EQ(lista.grade->currentRow(), 1);
    fotografar(lista, "TfrmOrcamento_Abrir_lista");

    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("bobina.prn"));
    // The printer port is a plain file in the temporary folder, so the printed bytes can be read
    // back. Model 2 is the one this route does not offer, which is why the print screen opens with
    // nothing selected.
    gravarSql(QStringLiteral("update c000001 set ORCAMENTO_TIPONOTA = 2, VENDA_PORTA_IMPRESSORA = '%1'")
                  .arg(porta)
                  .toUtf8()
                  .constData());
    lista.grade->setCurrentCell(1, 0);
    ASSERT_TRUE(naTela<orcamentos::Tfrmorcamento_impressao>(
        [&] { QTest::keyClick(&lista, Qt::Key_F2); }, [&](orcamentos::Tfrmorcamento_impressao& i) {
            EXPECT_EQ(i.combo_modelo->currentIndex(), -1);  // the return invoice is not offered
            i.combo_modelo->setCurrentIndex(3);
            i.bimprimir->click();
        }));
    QFile f(porta);
    // If the file is missing, the messages shown are added to the failure, since they may hold the
    // reason.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << textos().join(QStringLiteral(" / ")).toStdString();
    const QByteArray bytes = f.readAll();
    for (const char* esperado : {"No. 000010", "JOAO CLIENTE", "Vd: ANA VENDEDO", "000123 ARROZ TIPO 1", "02/04/2026",
                                 "CARTEIRA", "Assinatura"})
        EXPECT_TRUE(bytes.contains(esperado)) << esperado << "\n" << bytes.toStdString();
    // Printing stopped the refresh, and the items and instalments now held belong to the printed
    // quote.
    EXPECT_FALSE(relogio.ativo);
    ASSERT_EQ(lista.itens().size(), 1u);
    EXPECT_EQ(lista.itens()[0].PRODUTO, QStringLiteral("ARROZ TIPO 1"));
    ASSERT_EQ(lista.parcelas().size(), 1u);
    EXPECT_EQ(lista.parcelas()[0].VALOR, core::Moeda::deCentavos(2000));
    // A further quote is recorded and the kept callback is called after the stop: the list must
    // remain at two rows.
    gravar("000013", 9, dia);
    relogio.tique();  // a tick already on its way changes nothing
    EXPECT_EQ(lista.grade->rowCount(), 2);
    EXPECT_TRUE(textos().isEmpty());
    QTest::keyClick(&lista, Qt::Key_Escape);
    EXPECT_FALSE(lista.isVisible());

    TfrmOrcamento t;
    ativar(t);
    QAction* abrirPdv = nullptr;
    for (QAction* a : t.menuFuncoes->actions())
        if (a->text() == QStringLiteral("Abrir PDV"))
            abrirPdv = a;
    ASSERT_TRUE(abrirPdv);
    // The F8 key and the menu action must open the same list, so both go through the same check.
    for (const std::function<void()>& abrir : std::vector<std::function<void()>>{
             [&] { QTest::keyClick(&t, Qt::Key_F8); }, [&] { abrirPdv->trigger(); }}) {
        int linhas = -1;
        EXPECT_TRUE(naTela<orcamentos::TfrmOrcamento_Abrir>(
            abrir, [&](orcamentos::TfrmOrcamento_Abrir& l) { linhas = l.grade->rowCount(); }));
        // Quotes 000010, 000011 and 000013. This new list reads the database afresh, so it
        // includes the one the stopped list ignored, and still leaves out the pre-sale 000012.
        EXPECT_EQ(linhas, 3);
        ativar(t);
    }
}

// "Históricos": the current quote's client, the sum of all his sales (a
// cancelled one too), the ten latest and the products of the first (his own
// movements under its number); a double click shows another sale's; a client
// without sales is told so.
TEST_F(TelaOrcamento, HistoricoDoCliente) {
    for (const char* s : {
             "insert into c000007 (CODIGO, NOME) values ('000002', 'MARIA CLIENTE')",
             "insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, TOTAL, GERA_NF) "
             "values ('000001', '2026-03-02', '000001', '000001', 10, 0)",
             "insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, TOTAL, GERA_NF) "
             "values ('000002', '2026-03-02', '000002', '000001', 10, 0)",
             "insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, UNIDADE, QTDE, UNITARIO, TOTAL, "
             "MOVIMENTO, DATA) values ('000001', '000011', '000001', '000123', 'UN', 2, 10, 20, 2, '2026-02-11')",
             "insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, UNIDADE, QTDE, UNITARIO, TOTAL, "
             "MOVIMENTO, DATA) values ('000002', '000010', '000001', '000124', 'KG', 1.5, 7.5, 11.25, 2, "
             "'2026-02-10')",
             // another client's movement under the same number is not this sale's
             "insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, UNIDADE, QTDE, UNITARIO, TOTAL, "
             "MOVIMENTO, DATA) values ('000003', '000011', '000002', '000124', 'KG', 9, 7.5, 67.5, 2, '2026-02-11')",
         })
        gravarSql(s);
    // Eleven sales of 100 from 1 to 11 February 2026, each one's number equal to its day. The last
    // has SITUACAO 2, the cancelled one. `%1` appears twice in the text and one `arg` fills both.
    for (int i = 1; i <= 11; ++i)
        gravarSql(QStringLiteral("insert into c000048 (CODIGO, NRVENDA, DATA, CODCLIENTE, TOTAL, SITUACAO) "
                                 "values ('%1', '%1', '%2', '000001', 100, %3)")
                      .arg(i, 6, 10, QLatin1Char('0'))
                      .arg(QDate(2026, 1, 31).addDays(i).toString(Qt::ISODate))
                      .arg(i == 11 ? 2 : 1)
                      .toUtf8()
                      .constData());
    TfrmOrcamento t;
    ativar(t);
    QAction* historicos = nullptr;
    for (QAction* a : t.menuFuncoes->actions())
        if (a->text() == QStringLiteral("Históricos"))
            historicos = a;
    ASSERT_TRUE(historicos);
    using orcamentos::TfrmHistorico;
    ASSERT_TRUE(naTela<TfrmHistorico>([&] { historicos->trigger(); }, [&](TfrmHistorico& h) {
        EXPECT_EQ(h.windowTitle(), QStringLiteral("Historico de Vendas"));
        EXPECT_EQ(h.ltitulo->text(), QStringLiteral("Histórico de Vendas | Cliente : JOAO CLIENTE"));
        // 11 × 100,00: the sum covers all the sales, not just the ten in the grid.
        EXPECT_EQ(h.ltotal->text(), QStringLiteral("1.100,00"));
        ASSERT_EQ(h.gvendas->rowCount(), 10);
        // Latest first, so the cancelled sale 000011 leads and row 9 is 000002; sale 000001 falls
        // outside the ten.
        EXPECT_EQ(celula(h.gvendas, 0, 0), QStringLiteral("000011"));
        EXPECT_EQ(celula(h.gvendas, 0, 1), QStringLiteral("000001"));
        EXPECT_EQ(celula(h.gvendas, 0, 2), QStringLiteral("11/02/2026"));
        EXPECT_EQ(celula(h.gvendas, 9, 0), QStringLiteral("000002"));
        // Two movements carry number 000011, but one belongs to the other client and must not
        // appear.
        ASSERT_EQ(h.gprodutos->rowCount(), 1);
        EXPECT_EQ(celula(h.gprodutos, 0, 1), QStringLiteral("ARROZ TIPO 1"));
        EXPECT_EQ(celula(h.gprodutos, 0, 5), QStringLiteral("20,00"));
        fotografar(h, "TfrmHistorico_vendas");
        // The signal is emitted directly in place of a mouse double click. Row 1 is sale 000010,
        // whose only product is the 1,5 kg of beans.
        emit h.gvendas->cellDoubleClicked(1, 0);
        ASSERT_EQ(h.gprodutos->rowCount(), 1);
        EXPECT_EQ(celula(h.gprodutos, 0, 1), QStringLiteral("FEIJAO PRETO"));
        EXPECT_EQ(celula(h.gprodutos, 0, 3), QStringLiteral("1,500"));
        h.bfechar->click();
    }));
    EXPECT_TRUE(textos().isEmpty());

    ativar(t);
    // The second quote belongs to a client without sales. The screen still opens, with an empty
    // grid and a zero sum, besides the message.
    t.irPara(1);
    ASSERT_TRUE(naTela<TfrmHistorico>([&] { historicos->trigger(); }, [&](TfrmHistorico& h) {
        EXPECT_EQ(h.ltitulo->text(), QStringLiteral("Histórico de Vendas | Cliente : MARIA CLIENTE"));
        EXPECT_EQ(h.ltotal->text(), QStringLiteral("0,00"));
        EXPECT_EQ(h.gvendas->rowCount(), 0);
    }));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Não foi encontrado nenhum registro!")});
}

// "F11 | Email" on the quote shown: the PDF named after the code and the
// client on screen, then the account's message; hidden while editing.
TEST_F(TelaOrcamento, EmailPelaTela) {
    QTemporaryDir pasta;
    // Redirects the application folder to a temporary one, so the report layout is read there and
    // the PDF is written there.
    platform::definirDiretorioAplicacao(pasta.path());
    // Puts the folder setting back in its destructor, so it is restored even when an ASSERT leaves
    // the test early. Being declared after `pasta`, it runs before the temporary folder is
    // removed.
    struct Restaurar {
        ~Restaurar() { platform::definirDiretorioAplicacao({}); }
    } restaurar;
    QDir().mkpath(pasta.filePath(QStringLiteral("rel")));
    // The report layout comes from the source tree named by the environment variable, so the
    // variable has to be set for this test.
    QFile::copy(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/rel/f000069.xml"),
                pasta.filePath(QStringLiteral("rel/f000069.xml")));
    // SetUp leaves this connection closed; this test is the one that opens it, on the same test
    // database.
    core::frmmodulo().ConexaoLocal.abrir(banco.parametros());
    db::Conexao& c = core::frmmodulo().Conexao;
    for (const char* s : {
             "insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL, "
             "GERA_NF) values ('000001', '2026-03-02', '000001', '000001', 10, 0, 0, 10, 0)",
             "insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, PRODUTO, QTDE, UNITARIO, DESCONTO, ACRESCIMO, "
             "TOTAL) values ('000001', '001', '000123', 'ARROZ TIPO 1', 1, 10, 0, 0, 10)",
         })
        db::Consulta(c, QString::fromLatin1(s)).executar();
    c.confirmar();
    TfrmOrcamento t;
    ativar(t);
    t.irPara(0);
    dialogos->chamadas.clear();
    QTest::keyClick(&t, Qt::Key_F11);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Favor configurar a conta de email!")});
    // The PDF exists although the message complains of a missing account: the file is made before
    // the account is needed.
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("PDF/000001-JOAO CLIENTE.pdf"))));
    t.balterar->click();
    ASSERT_TRUE(t.editando());
    EXPECT_FALSE(t.bemail->isVisible());
    dialogos->chamadas.clear();
    // The key must do nothing during an edit, not even show a message; hiding the button alone
    // would not prove that.
    QTest::keyClick(&t, Qt::Key_F11);
    EXPECT_EQ(textos(), QStringList{});
}

// "F7 | Imprimir" opens the print screen on the quote shown, its model taken
// from the settings: the roll goes to the sale's printer; a model outside the
// four prints nothing.
TEST_F(TelaOrcamento, ImpressaoPelaTela) {
    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("bobina.prn"));
    // Model 3 in the settings is the roll, which appears already selected in the print screen; the
    // port is again a file that the test can read.
    for (const QString& s : {
             QStringLiteral("insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, DESCONTO, "
                            "ACRESCIMO, TOTAL, GERA_NF) values ('000001', '2026-03-02', '000001', '000001', 10, 0, 0, "
                            "10, 0)"),
             QStringLiteral("insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, PRODUTO, QTDE, UNITARIO, DESCONTO, "
                            "ACRESCIMO, TOTAL) values ('000001', '001', '000123', 'ARROZ TIPO 1', 1, 10, 0, 0, 10)"),
             QStringLiteral("update c000001 set ORCAMENTO_TIPONOTA = 3, VENDA_PORTA_IMPRESSORA = '%1'").arg(porta),
         })
        gravarSql(s.toUtf8().constData());
    TfrmOrcamento t;
    ativar(t);
    t.irPara(0);
    dialogos->chamadas.clear();
    ASSERT_TRUE(naTela<orcamentos::Tfrmorcamento_impressao>([&] { QTest::keyClick(&t, Qt::Key_F7); },
                                                [&](orcamentos::Tfrmorcamento_impressao& i) {
                                                    EXPECT_EQ(i.combo_modelo->currentIndex(), 3);
                                                    i.bimprimir->click();
                                                }));
    QFile f(porta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << textos().join(QStringLiteral(" / ")).toStdString();
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("ARROZ TIPO 1"));
    EXPECT_TRUE(bytes.contains("Assinatura"));
    f.close();
    // Removed so that the check at the end means something: a file found there could only come
    // from the second attempt.
    QFile::remove(porta);

    // With 7 in the settings no model is selected, and the print button then neither writes to the
    // port nor shows a message.
    gravarSql("update c000001 set ORCAMENTO_TIPONOTA = 7");
    ativar(t);
    ASSERT_TRUE(naTela<orcamentos::Tfrmorcamento_impressao>([&] { QTest::keyClick(&t, Qt::Key_F7); },
                                                [&](orcamentos::Tfrmorcamento_impressao& i) {
                                                    EXPECT_EQ(i.combo_modelo->currentIndex(), -1);
                                                    i.bimprimir->click();
                                                }));
    EXPECT_FALSE(QFile::exists(porta));
    EXPECT_EQ(textos(), QStringList{});
}

}  // namespace
