/*
 * Drives the windows that split a sale's total into instalments, and the small dialogs around
 * them, through real widgets. The plan window receives the fixture's PlanoVenda and writes its
 * outcome back into it, so the tests look both at the grid and at plano. Messages go to a scripted
 * dialog recorder instead of the screen. The windows reach the database through the global module,
 * which has to be installed before one opens. Pickers that block are answered by a timer queued
 * before the call that opens them.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "financeiro/ui/formas.h"
#include "financeiro/ui/venda_contasreceber.h"
#include "financeiro/ui/venda_troco.h"
#include "financeiro/ui/xloc_financeira.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using core::Moeda;

namespace {

// Builds the amount from decimal text, so no binary rounding comes in. The text must be a valid
// amount, because the result is dereferenced at once.
Moeda reais(const char* texto) { return *Moeda::deTexto(QString::fromLatin1(texto)); }

class TelasPlano : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    // The plan window gets this object and reports through it: confirmado, condicao and the
    // amounts per payment means are read from here after the window has acted.
    financeiro::PlanoVenda plano;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        // Both connections open on the same test database, and the module then becomes global,
        // which is how the windows find it. Ownership passes to definirModulo, so later access
        // goes through core::frmmodulo().
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        // Condition 000001 is 30% at once and 35% after 30 and after 60 days; condition 000002 has
        // no instalments, to provoke its warning. The cl00002 row of terminal 002 is there to show
        // that storing a plan for 001 leaves other terminals alone.
        for (const char* s : {
                 "insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000001', 'ENTRADA 30/60', 3)",
                 "insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000002', 'SEM PARCELAS', 0)",
                 "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, TIPO) values "
                 "('000001', '000001', 1, 0, 30, 'DINHEIRO')",
                 "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, TIPO) values "
                 "('000002', '000001', 2, 30, 35, 'CARTEIRA')",
                 "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, TIPO) values "
                 "('000003', '000001', 3, 60, 35, 'CARTEIRA')",
                 "insert into c000014 (CODIGO, FORMAPGTO) values ('000001', 'CARTEIRA')",
                 "insert into c000014 (CODIGO, FORMAPGTO) values ('000002', 'CARTAO DE DEBITO')",
                 "insert into c000014 (CODIGO, FORMAPGTO) values ('000003', 'DINHEIRO')",
                 "insert into cl00002 (PRESTACAO, VALOR, DOCUMENTO, TIPO, TERMINAL) values (1, 5, 'X/1', 'CARTEIRA', '002')",
             })
            econexao2().executar(QString::fromLatin1(s));
        plano.codvenda = QStringLiteral("000123");
        plano.dataVenda = QDate(2025, 1, 10);
        plano.terminal = QStringLiteral("001");
        // The 9 in cash stands for an amount already entered before the window opens; with a total
        // of 100 it makes the window ask whether to split just the remaining 91.
        plano.valores.rtotal = reais("100");
        plano.valores.rdinheiro = reais("9");
    }
    // Drops the module and its connections before the fixture's members, the test database among
    // them, are destroyed.
    void TearDown() override { core::definirModulo(nullptr); }

    static db::Conexao& econexao2() { return core::frmmodulo().econexao2; }

    // Lists the text of the recorded dialogs in the order they appeared, so a test can compare the
    // whole sequence.
    std::vector<QString> textos() {
        std::vector<QString> t;
        for (const auto& c : dialogos->chamadas)
            t.push_back(c.texto);
        return t;
    }
};

TEST_F(TelasPlano, CondicaoComEntradaRedistribuidaEConfirmada) {
    financeiro::Tfrmvenda_contasreceber tela(econexao2(), plano);
    tela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("PEDIDO DE VENDA | Gerar Contas a Receber"));
    EXPECT_EQ(tela.rsoma->text(), QStringLiteral("100,00"));
    EXPECT_FALSE(tela.rqtde->isEnabled());

    // a condition the list does not have
    tela.combocondpgto->setEditText(QStringLiteral("A VISTA"));
    tela.planoDaCondicaoEscolhida();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Condição de Pagamento não encontrada!"));
    // The stored name is "SEM PARCELAS"; finding it from lower case shows that the search ignores
    // case. This condition exists but has no rows, so its message differs from the one for an
    // unknown name.
    tela.combocondpgto->setEditText(QStringLiteral("sem parcelas"));
    tela.planoDaCondicaoEscolhida();
    EXPECT_EQ(dialogos->chamadas.back().texto,
              QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu cadastro não foi feito corretamente!"));
    EXPECT_EQ(tela.grade->rowCount(), 0);

    // the down payment's type comes from the picker: "F3 - Cartão de Débito"
    QString tituloPicker;
    // The picker is modal and holds up planoDaCondicaoEscolhida until it closes, so the answer
    // must be queued first and runs inside the picker's event loop. Any other modal window is
    // closed, which makes the test fail on its checks instead of hanging.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* formas = qobject_cast<financeiro::TfrmFormas*>(modal)) {
            tituloPicker = formas->windowTitle();
            formas->bdebito->click();
        } else if (modal) {
            modal->close();
        }
    });
    tela.combocondpgto->setEditText(QStringLiteral("entrada 30/60"));
    tela.planoDaCondicaoEscolhida();
    EXPECT_EQ(tituloPicker, QStringLiteral("Tipo Entrada"));
    ASSERT_EQ(tela.grade->rowCount(), 3);
    EXPECT_EQ(tela.grade->item(0, 4)->text(), QStringLiteral("CARTAO DE DEBITO"));
    // The condition counts days, not months: 10 January + 30 days is 9 February 2025.
    EXPECT_EQ(tela.grade->item(1, 1)->text(), QStringLiteral("09/02/2025"));
    EXPECT_EQ(tela.grade->item(2, 2)->text(), QStringLiteral("35,00"));
    // The third row ends in /2, so the document number runs one behind the position in the grid
    // when there is a down payment.
    EXPECT_EQ(tela.grade->item(2, 3)->text(), QStringLiteral("000123/2"));
    EXPECT_EQ(plano.condicao, QStringLiteral("ENTRADA 30/60"));
    EXPECT_TRUE(plano.valores.rdinheiro.ehZero());  // the closing's means are emptied

    // the down payment set to 40,00 and Enter: the rest shares 60,00
    tela.grade->item(0, 2)->setText(QStringLiteral("40,00"));
    tela.grade->setFocus();
    tela.grade->setCurrentCell(0, 2);
    QTest::keyClick(tela.grade, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(tela.grade->item(1, 2)->text(), QStringLiteral("30,00"));
    EXPECT_EQ(tela.grade->item(2, 2)->text(), QStringLiteral("30,00"));
    EXPECT_EQ(tela.rdiferenca->text(), QStringLiteral("0,00"));

    // more than the total: the warning, nothing changes
    const auto antes = dialogos->chamadas.size();
    // 100,00 in the first row equals the total and leaves nothing for the two rows after it; that
    // is already enough for the warning, and they keep their 30,00.
    tela.grade->item(0, 2)->setText(QStringLiteral("100,00"));
    QApplication::processEvents();
    tela.redistribuirDaLinha(0);
    ASSERT_EQ(dialogos->chamadas.size(), antes + 1);
    EXPECT_EQ(dialogos->chamadas.back().texto,
              QStringLiteral("A soma das parcelas anteriores + a parcela atual\ré maior que o total da venda, "
                             "verifique.!\rPois irá gerar parcela com valor 0.00"));
    EXPECT_EQ(tela.grade->item(1, 2)->text(), QStringLiteral("30,00"));

    // a plan that does not add up is refused, whatever the difference field said
    tela.bgravar->click();
    EXPECT_EQ(dialogos->chamadas.back().texto,
              QStringLiteral("Os valores informados nas parcelas não confere com o valor total desta venda! Favor "
                             "verificar!"));
    EXPECT_FALSE(plano.confirmado);

    tela.grade->item(0, 2)->setText(QStringLiteral("40,00"));
    QApplication::processEvents();
    tela.grab().save(QStringLiteral("venda_contasreceber.png"));
    tela.bgravar->click();
    EXPECT_TRUE(plano.confirmado);
    EXPECT_EQ(tela.result(), QDialog::Accepted);
    // Confirming sorts the rows by type into the sale's payment means: the debit card row gives 40
    // with one use, and the two CARTEIRA rows add up to 60 of store credit.
    EXPECT_EQ(plano.valores.rcartaodeb, reais("40"));
    EXPECT_EQ(plano.valores.spin_debito, 1);
    EXPECT_EQ(plano.valores.rcrediario, reais("60"));
    EXPECT_EQ(plano.valores.rsoma, reais("100"));
    EXPECT_TRUE(plano.valores.rdinheiro.ehZero());

    // stored at once on the auto-commit connection; the other terminal's row untouched
    EXPECT_EQ(financeiro::lerPlano(core::frmmodulo().Conexao, QStringLiteral("001")).size(), 3u);
    const auto outro = financeiro::lerPlano(core::frmmodulo().Conexao, QStringLiteral("002"));
    ASSERT_EQ(outro.size(), 1u);
    EXPECT_EQ(outro[0].VALOR, reais("5"));
}

TEST_F(TelasPlano, PeloTecladoDaCondicaoAConfirmacao) {
    financeiro::Tfrmvenda_contasreceber tela(econexao2(), plano);
    tela.show();
    tela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    // Escape leaves the picker without a choice, so the down payment falls back to cash. The
    // window is recognised by its object name; a different one is just closed so the test cannot
    // hang.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == "frmFormas")
            QTest::keyClick(modal, Qt::Key_Escape);  // closed: the preset cash
        else if (modal)
            modal->close();
    });
    QTest::keyClicks(tela.combocondpgto, QStringLiteral("Entrada 30/60"));
    QTest::keyClick(tela.combocondpgto, Qt::Key_Return);  // leaving the field builds the plan
    ASSERT_EQ(tela.grade->rowCount(), 3);
    EXPECT_EQ(tela.grade->item(0, 4)->text(), QStringLiteral("DINHEIRO"));
    EXPECT_EQ(tela.focusWidget(), tela.grade);
    tela.activateWindow();  // the picker had the focus
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    // a key on the last row sends the cursor to "Confirmar"
    tela.grade->setCurrentCell(2, 2);
    // On the last row the key is not typed into the cell: focus goes to the confirm button, the
    // current row returns to the first and the amount stays 35,00.
    QTest::keyClick(tela.grade, Qt::Key_5);
    EXPECT_EQ(tela.focusWidget(), tela.bgravar);
    EXPECT_EQ(tela.grade->currentRow(), 0);
    EXPECT_EQ(tela.grade->item(2, 2)->text(), QStringLiteral("35,00"));
    QTest::keyClick(tela.bgravar, Qt::Key_Space);
    EXPECT_TRUE(plano.confirmado);
    // Cash is now the 30 of the down payment and no longer the 9 entered before, and store credit
    // is 35 + 35 = 70. Adding the 9 would push the sum past the total of 100.
    EXPECT_EQ(plano.valores.rdinheiro, reais("30"));
    EXPECT_EQ(plano.valores.rcrediario, reais("70"));
    // the 9,00 typed in cash was not dropped unasked: "no" let the condition take the whole total
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("pergunta"));
    EXPECT_EQ(dialogos->chamadas[0].texto,
              QStringLiteral("Já foram informados R$ 9,00 em outras formas de pagamento.\rDividir pela condição "
                             "somente o restante de R$ 91,00?\r\rNão: a condição divide o total de R$ 100,00 e "
                             "substitui os valores informados."));
}

TEST_F(TelasPlano, ParcelasIguaisDoCrediarioETipoInvalido) {
    plano.qtdeHabilitada = true;
    plano.valores.rcrediario = reais("100");
    financeiro::Tfrmvenda_contasreceber tela(econexao2(), plano);
    tela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
    tela.rqtde->setValue(3);
    // Equal instalments go by calendar month and have no down payment: the first is due on 10
    // February, a month after the sale, where the 30-day condition gave the 9th. 100 / 3 gives
    // 33,33 twice and 33,34 on the last row.
    tela.planoDeParcelasIguais();
    ASSERT_EQ(tela.grade->rowCount(), 3);
    EXPECT_EQ(plano.condicao, QStringLiteral("3x"));
    EXPECT_EQ(tela.grade->item(2, 2)->text(), QStringLiteral("33,34"));
    EXPECT_EQ(tela.grade->item(0, 1)->text(), QStringLiteral("10/02/2025"));

    // PIX is not among the payment forms seeded in c000014. The type is checked both when a row is
    // redistributed and again on confirming, so a bad one cannot be stored by skipping the first
    // step.
    tela.grade->item(0, 4)->setText(QStringLiteral("PIX"));
    QApplication::processEvents();
    tela.redistribuirDaLinha(0);
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Forma de Pagamento Inválida!"));
    tela.bgravar->click();
    EXPECT_TRUE(dialogos->chamadas.back().texto.startsWith(QStringLiteral("Forma de Pagamento Inválida!")));
    EXPECT_FALSE(plano.confirmado);

    tela.grade->item(0, 4)->setText(QStringLiteral("CARTEIRA"));
    QApplication::processEvents();
    tela.bgravar->click();
    EXPECT_TRUE(plano.confirmado);
    EXPECT_EQ(plano.valores.rcrediario, reais("100"));
}

TEST_F(TelasPlano, SemTerminalAJanelaAvisaEFecha) {
    plano.terminal.clear();
    // Set to true beforehand, so the final check proves that the window clears it; a caller must
    // not take an old confirmation for a new one.
    plano.confirmado = true;
    financeiro::Tfrmvenda_contasreceber tela(econexao2(), plano);
    tela.show();
    // Lets queued events run, so the window has had the chance to warn and close before the
    // checks.
    QApplication::processEvents();
    EXPECT_EQ(textos(), std::vector<QString>{
                            QStringLiteral("Não foi configurado o número do terminal! Esta venda será finalizada!")});
    EXPECT_FALSE(tela.isVisible());
    EXPECT_FALSE(plano.confirmado);
}

TEST_F(TelasPlano, TrocoFormasEFinanceira) {
    financeiro::Tfrmvenda_troco troco;
    troco.ltroco->setText(QStringLiteral("R$ 5,00"));
    troco.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&troco));
    troco.bok->click();
    EXPECT_EQ(troco.result(), QDialog::Accepted);

    financeiro::TfrmFormas formas;
    formas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&formas));
    // Closing without pressing a button still leaves "1" as the choice, so callers can rely on
    // escolha having a value.
    formas.close();
    EXPECT_EQ(formas.escolha, QStringLiteral("1"));
    formas.bcheque->click();
    EXPECT_EQ(financeiro::tipoDaEntrada(formas.escolha), QStringLiteral("CHEQUE A VISTA"));

    // This connection needs an explicit commit for the new rows, unlike econexao2, which the
    // fixture uses for its seeds without one.
    db::Conexao& c = core::frmmodulo().Conexao;
    c.executar(QStringLiteral("insert into c000013 (NUMERO, BANCO, FINANCEIRA, RESSARCIMENTO, PRAZO) "
                              "values ('000101', 'FINANCEIRA UM', 1, 2, 30)"));
    c.executar(QStringLiteral("insert into c000013 (NUMERO, BANCO, FINANCEIRA) values ('000237', 'FIN BANCO', 0)"));
    c.confirmar();
    financeiro::Tfrmxloc_financeira loc;
    EXPECT_EQ(loc.windowTitle(), QStringLiteral("FINANCEIRA | Localizar"));
    loc.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&loc));
    loc.epesquisa->setText(QStringLiteral("FIN"));
    loc.Pesquisar();
    // Both names begin with FIN, but the second row has FINANCEIRA = 0 and must not be listed: the
    // search covers just the records flagged as finance companies.
    ASSERT_EQ(loc.grade->model()->rowCount(), 1);
    loc.grade->setCurrentIndex(loc.grade->model()->index(0, 0));
    loc.Escolher();
    // The choice is handed over through the module's shared return fields, as text: number, name,
    // RESSARCIMENTO and PRAZO in that order. A caller should read them before another search
    // overwrites them.
    const core::Tfrmmodulo& m = core::frmmodulo();
    EXPECT_EQ(m.vretorno1, QStringLiteral("000101"));
    EXPECT_EQ(m.vretorno2, QStringLiteral("FINANCEIRA UM"));
    EXPECT_EQ(m.vretorno3, QStringLiteral("2"));
    EXPECT_EQ(m.vretorno4, QStringLiteral("30"));
}

}  // namespace
