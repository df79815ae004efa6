/*
 * Exercises the payment-form and payment-condition screens through clicks, typed keys and grid
 * edits, checking the widgets and then the tables behind them. The screens take their connections
 * from the global module, so the fixture installs one before a screen is built and removes it
 * afterwards. To prove that something was stored, a test destroys the first screen and opens a
 * second one, which can only show what the database holds. Messages and questions go to a script,
 * so an unexpected one shows up in its recorded calls.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "financeiro/ui/condpgto.h"
#include "financeiro/ui/formapgto.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TelasFormasCondicoes : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;

    void SetUp() override {
        // Sets the formats for the process before a screen is built; the expectations below use a
        // decimal comma, as in 33,33.
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        // A form that exists from the start, so the screen opens with a row to show and the
        // deletion below has a neighbour it must not touch.
        econexao2().executar(QStringLiteral("insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000050', 'BOLETO', 10)"));
    }
    // Runs before the fixture's members are destroyed, so the module and its connections are let
    // go while the test database still exists.
    void TearDown() override { core::definirModulo(nullptr); }

    static db::Conexao& econexao2() { return core::frmmodulo().econexao2; }
    static QString um(const QString& sql) {
        db::Consulta q(econexao2(), sql);
        return q.proxima() ? q.valor(0).toString() : QStringLiteral("<nenhum>");
    }
};

TEST_F(TelasFormasCondicoes, FormaIncluidaGravadaReabertaEExcluidaComAPergunta) {
    {
        financeiro::TfrmFormaPgto tela;
        tela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
        EXPECT_EQ(tela.windowTitle(), QStringLiteral("FORMAS DE PAGAMENTO | Relação"));
        EXPECT_FALSE(tela.ptopo->isEnabled());
        // With nothing being edited the fields show the current row, here BOLETO with its type 10;
        // a new form starts on Dinheiro instead.
        EXPECT_EQ(tela.cbforma->currentText(), QStringLiteral("Outros"));

        tela.bincluir->click();
        EXPECT_TRUE(tela.ptopo->isEnabled());
        EXPECT_FALSE(tela.bincluir->isVisible());
        EXPECT_EQ(tela.cbforma->currentText(), QStringLiteral("Dinheiro"));
        tela.eformapgto->setText(QStringLiteral("vale gás"));
        // F5 saves. The panel locking again and the include button coming back are the signs that
        // editing has ended.
        QTest::keyClick(&tela, Qt::Key_F5);
        EXPECT_FALSE(tela.ptopo->isEnabled());
        EXPECT_TRUE(tela.bincluir->isVisible());
        EXPECT_TRUE(dialogos->chamadas.empty());
    }
    financeiro::TfrmFormaPgto tela;
    tela.show();
    ASSERT_EQ(tela.grade->rowCount(), 2);
    tela.grade->setCurrentCell(0, 0);
    EXPECT_EQ(tela.grade->item(0, 1)->text(), QStringLiteral("VALE GÁS"));
    EXPECT_EQ(tela.eformapgto->text(), QStringLiteral("VALE GÁS"));
    EXPECT_EQ(tela.cbforma->currentText(), QStringLiteral("Dinheiro"));

    // The replies are used in order: the F4 below gets the no and keeps both rows, the later click
    // on bexcluir gets the yes. The inclusion cancelled in between must ask nothing, or it would
    // use up that second reply.
    dialogos->respostas = {false, true};
    QTest::keyClick(&tela, Qt::Key_F4);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Confirma a exclusão desta forma de pagamento?"));
    EXPECT_EQ(dialogos->chamadas[0].icone, core::IconePergunta::Aviso);
    EXPECT_EQ(tela.grade->rowCount(), 2);
    tela.bincluir->click();
    tela.eformapgto->setText(QStringLiteral("teste"));
    tela.bcancelar->click();
    // Goes back to the first row, VALE GÁS, so that the deletion hits it and not BOLETO.
    tela.grade->setCurrentCell(0, 0);
    tela.bexcluir->click();
    EXPECT_EQ(tela.grade->rowCount(), 1);
    EXPECT_EQ(um(QStringLiteral("select list(FORMAPGTO) from c000014")), QStringLiteral("BOLETO"));
}

TEST_F(TelasFormasCondicoes, CondicaoComPlanoGeradoGravadaEReaberta) {
    {
        financeiro::Tfrmcondpgto tela;
        tela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
        EXPECT_EQ(tela.windowTitle(), QStringLiteral("CONDIÇÕES DE PAGAMENTO | Manutenção"));
        EXPECT_FALSE(tela.pficha->isEnabled());
        EXPECT_EQ(tela.edtdias->text(), QStringLiteral("30"));
        EXPECT_EQ(tela.comboentrada->currentText(), QStringLiteral("DINHEIRO"));
        EXPECT_EQ(tela.combotipo2->currentText(), QStringLiteral("CARTEIRA"));

        // F2 has two roles: it starts an inclusion when nothing is being edited and saves when
        // something is, as at the end of this block.
        QTest::keyClick(&tela, Qt::Key_F2);
        ASSERT_TRUE(tela.pficha->isEnabled());
        // The code is already shown while the condition is being typed, before the save.
        EXPECT_EQ(tela.DBEdit1->text(), QStringLiteral("000001"));
        QTest::keyClicks(tela.DBEdit2, QStringLiteral("entrada 30/60"));
        tela.DBEdit4->setText(QStringLiteral("3"));
        tela.ckentrada->setChecked(true);
        // a days text that is no whole number keeps the plan as it was
        tela.edtdias->setText(QStringLiteral("3a"));
        tela.bitbtn6->click();
        ASSERT_EQ(dialogos->chamadas.size(), 1u);
        EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("'3a' não é um número inteiro válido!"));
        EXPECT_EQ(tela.wwDBGrid1->rowCount(), 0);
        tela.edtdias->setText(QStringLiteral("30"));
        tela.bitbtn6->click();
        // With the down payment ticked the rows fall due after 0, 30 and 60 days, and the first
        // one takes the type chosen in comboentrada.
        ASSERT_EQ(tela.wwDBGrid1->rowCount(), 3);
        EXPECT_EQ(tela.wwDBGrid1->item(0, 4)->text(), QStringLiteral("DINHEIRO"));
        EXPECT_EQ(tela.wwDBGrid1->item(2, 1)->text(), QStringLiteral("60"));
        // The grid shows two decimals only; the reopened screen below proves that the plan itself
        // keeps the full 100 / 3.
        EXPECT_EQ(tela.wwDBGrid1->item(1, 2)->text(), QStringLiteral("33,33"));
        // a share typed in the grid
        tela.wwDBGrid1->item(2, 3)->setText(QStringLiteral("1,5"));
        // Column 3 is JUROS. The edit reaches plano() at once, with the comma text 1,5 turned into
        // the number 1.5, and no separate confirmation of the cell.
        EXPECT_EQ(tela.plano()[2].JUROS, 1.5);
        QTest::keyClick(&tela, Qt::Key_F2);
        EXPECT_FALSE(tela.pficha->isEnabled());
    }
    // Description, slash and count in one string: the text typed in lower case was stored in
    // capitals, followed by the 3 instalments.
    EXPECT_EQ(um(QStringLiteral("select CONDPGTO || '/' || PARCELAS from c000015")), QStringLiteral("ENTRADA 30/60/3"));

    financeiro::Tfrmcondpgto tela;
    tela.show();
    ASSERT_EQ(tela.grade->rowCount(), 1);
    EXPECT_EQ(tela.DBEdit2->text(), QStringLiteral("ENTRADA 30/60"));
    ASSERT_EQ(tela.wwDBGrid1->rowCount(), 3);
    EXPECT_EQ(tela.plano()[1].PERCENTUAL, 100.0 / 3);
    EXPECT_EQ(tela.wwDBGrid1->item(2, 3)->text(), QStringLiteral("1,50"));

    // nobody logged in is not privileged: the delete is refused
    dialogos->chamadas.clear();
    QTest::keyClick(&tela, Qt::Key_Delete);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Erro!"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Acesso não permitido!"));
    // The three rows of the plan must outlive the refused deletion.
    EXPECT_EQ(um(QStringLiteral("select count(*) from c000016")), QStringLiteral("3"));
}

TEST_F(TelasFormasCondicoes, CancelarDescartaOPlanoGeradoNaEntrada) {
    financeiro::Tfrmcondpgto tela;
    tela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
    // saving without a description
    tela.bincluir->click();
    tela.DBEdit4->setText(QStringLiteral("2"));
    tela.bitbtn6->click();
    ASSERT_EQ(tela.wwDBGrid1->rowCount(), 2);
    // The plan is ready but the description is missing, so the save is refused and the screen must
    // stay in editing mode with the user's input.
    tela.bgravar->click();
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(dialogos->chamadas.back().titulo, QStringLiteral("Erro"));
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Favor informar a condição de pagamento!"));
    EXPECT_TRUE(tela.editando());

    tela.bcancelar->click();
    EXPECT_FALSE(tela.editando());
    EXPECT_EQ(tela.wwDBGrid1->rowCount(), 0);
    // Commits anything still pending on the module's connection, so that rows left behind by the
    // cancelled inclusion would be counted below.
    core::frmmodulo().Conexao.confirmar();
    EXPECT_EQ(um(QStringLiteral("select count(*) from c000015")), QStringLiteral("0"));
    EXPECT_EQ(um(QStringLiteral("select count(*) from c000016")), QStringLiteral("0"));

    // "alterar" with nothing shown
    dialogos->chamadas.clear();
    QTest::keyClick(&tela, Qt::Key_F3);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Nenhum registro foi selecionado!"));
}

TEST_F(TelasFormasCondicoes, TecladoDaCondicao) {
    financeiro::Tfrmcondpgto tela;
    tela.show();
    // hasFocus() is true only in the active window, so the test activates the screen and waits for
    // it before following the focus.
    tela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    QTest::keyClick(&tela, Qt::Key_F2);
    EXPECT_TRUE(tela.DBEdit2->hasFocus());
    QTest::keyClicks(tela.DBEdit2, QStringLiteral("a vista"));
    QTest::keyClick(tela.DBEdit2, Qt::Key_Return);
    ASSERT_TRUE(tela.DBEdit4->hasFocus());
    // leaving the count empty
    QTest::keyClick(tela.DBEdit4, Qt::Key_Return);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Favor informar um número válido!"));
    // Lets queued events run first, so the check sees where the focus finally settles and not a
    // passing state.
    QApplication::processEvents();
    EXPECT_TRUE(tela.DBEdit4->hasFocus());
    QTest::keyClicks(tela.DBEdit4, QStringLiteral("1"));
    QTest::keyClick(tela.DBEdit4, Qt::Key_Return);
    ASSERT_TRUE(tela.edtdias->hasFocus());
    // Enter in the days box goes to the generate button, Enter in the plan to "Gravar"
    QTest::keyClick(tela.edtdias, Qt::Key_Return);
    ASSERT_TRUE(tela.bitbtn6->hasFocus());
    // Space presses the focused button as a user would; generating then moves the focus on to the
    // plan.
    QTest::keyClick(tela.bitbtn6, Qt::Key_Space);
    ASSERT_EQ(tela.wwDBGrid1->rowCount(), 1);
    EXPECT_TRUE(tela.wwDBGrid1->hasFocus());
    QTest::keyClick(tela.wwDBGrid1, Qt::Key_Return);
    EXPECT_TRUE(tela.bgravar->hasFocus());
    QTest::keyClick(&tela, Qt::Key_F2);
    EXPECT_FALSE(tela.editando());
    // Description and count joined without a separator: A VISTA followed by 1.
    EXPECT_EQ(um(QStringLiteral("select CONDPGTO || PARCELAS from c000015")), QStringLiteral("A VISTA1"));
    // Still only the message about the empty count: neither generating nor saving showed another.
    EXPECT_EQ(dialogos->chamadas.size(), 1u);
}

}  // namespace
