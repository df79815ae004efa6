/*
 * Runs the main receivables screen through its keys, edits and buttons, and checks the grid, the
 * labels and the rows left in the database. SetUp seeds three instalments for two clients, and
 * ambiente() supplies connections and a release callback that logs each request and answers with
 * liberar. Messages are logged by dialogos and drained by textos(), so each check covers only the
 * step before it. Modal dialogs are handled by a zero timer queued before the call that opens
 * them.
 */
#include "base_receber.h"
#include "core/formatos.h"
#include "financeiro/ui/contasreceber.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Unlike a user's session, every release is answered from liberar and every access right is
// granted, so a test decides alone which operations go through.
class TelaContasReceber : public teste::BaseReceber {
protected:
    teste::RoteiroInstalado dialogos;
    QStringList liberacoes;
    bool liberar = true;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        BaseReceber::SetUp();
        const QDate h = QDate::currentDate();
        // The last argument sets further columns of the row. The our number 555 lets a test see
        // whether the label follows the current row.
        parcela(QStringLiteral("000123/01"), QStringLiteral("000002"), h.addDays(-30), 100, 1, 0,
                QStringLiteral("NOSSONUMERO = '555'"));
        parcela(QStringLiteral("000123/02"), QStringLiteral("000002"), h.addDays(5), 50);
        parcela(QStringLiteral("000200/01"), QStringLiteral("000001"), h.addDays(1), 20);
    }
    // The terminal number is a parameter so that a test can open the screen without one.
    financeiro::AmbienteReceber ambiente(const QString& terminal = QStringLiteral("001")) {
        financeiro::AmbienteReceber a{conexoes(), {QStringLiteral("000001"), 1}, terminal, 0, 4, {}, {}, {}};
        a.autentica = [this](const QString& op, int nivel) {
            liberacoes << op + QLatin1Char('/') + QString::number(nivel);
            return liberar;
        };
        a.direito = [](const QString&) { return QStringLiteral("SIM"); };
        return a;
    }
    void abrir(financeiro::Tfrmcontasreceber& t) {
        t.resize(1366, 700);
        t.show();
        // Some checks depend on focus changes, and a widget receives focus events only in an
        // active window.
        t.activateWindow();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    QStringList textos() {
        QStringList r;
        for (const auto& c : dialogos->chamadas)
            r << c.texto;
        dialogos->chamadas.clear();
        return r;
    }
};

// An empty terminal number gives one message, and the screen closes by itself once the events
// queued by showing it have run.
TEST_F(TelaContasReceber, SemTerminalAvisaEFecha) {
    financeiro::Tfrmcontasreceber t(ambiente(QString()));
    abrir(t);
    EXPECT_EQ(textos(), QStringList{"Não foi configurado o número do terminal! Esta venda será finalizada!"});
    EXPECT_FALSE(t.isVisible());
}

// Open on every client, choose one, tick, search, delete, and reopen.
TEST_F(TelaContasReceber, FiltraMarcaPesquisaExcluiEReabre) {
    {
        // The inner block destroys this screen, so the one opened at the end has to load its list
        // afresh from the database.
        financeiro::Tfrmcontasreceber t(ambiente());
        abrir(t);
        EXPECT_EQ(t.ecliente->text(), QStringLiteral("*"));
        EXPECT_EQ(t.grade->model()->rowCount(), 3);
        EXPECT_EQ(t.ltotal->text(), QStringLiteral("181,90"));  // 111,90 + 50,00 + 20,00

        // A short code is enough: 2 is found as 000002, and the edit then shows the client's name.
        t.ecliente->setText(QStringLiteral("2"));
        t.escolherCliente();
        EXPECT_EQ(t.lcodigo->text(), QStringLiteral("000002"));
        EXPECT_EQ(t.ecliente->text(), QStringLiteral("MARIA SOUZA"));
        EXPECT_EQ(t.grade->model()->rowCount(), 2);
        EXPECT_EQ(t.lnossonumero->text(), QStringLiteral("555"));

        EXPECT_FALSE(t.pselecao->isVisible());
        // The grid needs the focus for the space key to reach it. The first press ticks the row
        // and shows the panel with its total, 100,00 plus 11,90 of charges; the second unticks it
        // and hides the panel.
        t.grade->setFocus();
        QTest::keyClick(t.grade, Qt::Key_Space);
        EXPECT_TRUE(t.pselecao->isVisible());
        EXPECT_EQ(t.lselecao->text(), QStringLiteral("R$ 111,90"));
        QTest::keyClick(t.grade, Qt::Key_Space);
        EXPECT_FALSE(t.pselecao->isVisible());

        // F10 switches to the overdue rows, which leaves the one due 30 days ago out of the
        // client's two.
        QTest::keyClick(&t, Qt::Key_F10);
        EXPECT_EQ(t.csituacao->currentText(), QStringLiteral("Vencidas"));
        EXPECT_EQ(t.grade->model()->rowCount(), 1);
        QApplication::processEvents();
        t.grab().save(QStringLiteral("contasreceber_tela.png"));

        t.csituacao->setCurrentIndex(0);
        // Entering this field clears the client, since a slip search looks through all clients.
        t.ecarne->setFocus();
        EXPECT_TRUE(t.ecliente->text().isEmpty());
        // The typed 000200;01 finds the instalment 000200/01, and the screen moves to the client
        // who owns it.
        t.ecarne->setText(QStringLiteral("000200;01"));
        t.pesquisar(financeiro::Busca::Carne);
        EXPECT_EQ(t.lcodigo->text(), QStringLiteral("000001"));
        ASSERT_EQ(t.grade->model()->rowCount(), 1);
        t.ecarne->setText(QStringLiteral("999999;01"));
        t.pesquisar(financeiro::Busca::Carne);
        EXPECT_EQ(textos(), QStringList{"Boleto não encontrado!"});
        EXPECT_EQ(t.grade->model()->rowCount(), 1);  // the list stays as it was

        // With the release refused, the row must survive; the deletion after it is the one that
        // removes it.
        liberar = false;
        t.excluir();
        EXPECT_EQ(textos(), QStringList{"Acesso não permitido!"});
        liberar = true;
        t.excluir();
        EXPECT_EQ(liberacoes.last(), QStringLiteral("Excluir Prestação/4"));
        // the failed search left the focus in "Carnê:", which empties the client: every client's list
        EXPECT_EQ(t.ecliente->text(), QStringLiteral("*"));
        // Three instalments were seeded and 000200/01 was deleted.
        EXPECT_EQ(t.grade->model()->rowCount(), 2);
        // This choice matches none of the rows, so both operations run without a current one and
        // each must answer with its message instead of reading a row.
        t.csituacao->setCurrentIndex(2);
        t.filtrar();
        ASSERT_EQ(t.grade->model()->rowCount(), 0);
        t.alterar();
        t.estornar();
        EXPECT_EQ(textos(), (QStringList{"Não tem nenhuma conta selecionada!", "Não tem nenhuma conta selecionada!"}));
        t.close();
    }
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049")), 2);
    financeiro::Tfrmcontasreceber t(ambiente());
    abrir(t);
    EXPECT_EQ(t.grade->model()->rowCount(), 2);
}

// The reversal and the "nosso número" from the screen: their releases (the
// "nosso número" one asked once per showing), messages and the list after them.
TEST_F(TelaContasReceber, EstornoENossoNumeroPelaTela) {
    // A receipt of 30 on a debt of 100. The instalment is updated by hand in the next step to
    // agree with it, as the reversal works on both.
    recibo(QStringLiteral("000123/01"), QStringLiteral("000002"), QStringLiteral("2026-03-10"), 100, 0, 0, 30, 30, 0, 0);
    sql(QStringLiteral("update c000049 set VALOR_ATUAL = 70, VALOR_PAGO = 30 where CODIGO = '000123/01'"));
    financeiro::Tfrmcontasreceber t(ambiente());
    abrir(t);
    // Part of the name finds the client as well as the code does.
    t.ecliente->setText(QStringLiteral("MARIA"));
    t.escolherCliente();
    ASSERT_EQ(t.linhaAtual()->CODIGO, QStringLiteral("000123/01"));
    t.estornar();
    EXPECT_EQ(textos(), QStringList{"Estorno efetuado com sucesso!"});
    EXPECT_EQ(liberacoes, QStringList{"Estornar Recebimento/3"});
    // The 30 taken back brings the balance from 70 to 100 again.
    EXPECT_EQ(t.linhaAtual()->VALOR_ATUAL, teste::reais(100));
    // The only receipt is gone, so a second reversal is refused rather than taking the amount back
    // twice.
    t.estornar();
    EXPECT_EQ(textos(), QStringList{"Esta conta não possue recebimentos nesta data!"});

    // The typed answers to the two prompts, used in order; the second one must win on the label
    // and in the table.
    dialogos->textos = {QStringLiteral("777"), QStringLiteral("888")};
    t.alterarNossoNumero();
    t.alterarNossoNumero();
    EXPECT_EQ(liberacoes.count(QStringLiteral("Alterar Boleto/3")), 1);
    EXPECT_EQ(t.lnossonumero->text(), QStringLiteral("888"));
    EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO from c000049 where CODIGO = '000123/01'")).toString(),
              QStringLiteral("888"));
}

// The interest settings saved from the legend change the rows at once; the
// alteration resets the balance and refuses an unknown slip account.
TEST_F(TelaContasReceber, JurosDaLegendaEAlteracao) {
    financeiro::Tfrmcontasreceber t(ambiente());
    abrir(t);
    // Queued before alterarJuros(), which blocks in its dialog until this handler clicks save.
    QTimer::singleShot(0, [] {
        auto* j = qobject_cast<financeiro::Tfrmcontasreceber_juros*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, not the test around it.
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->etaxa->text(), QStringLiteral("0,330"));
        // One percent a day with no fine and no days of grace, which makes the new total easy to
        // work out.
        j->etaxa->setText(QStringLiteral("1"));
        j->emulta->setText(QStringLiteral("0"));
        j->ecarencia->setText(QStringLiteral("0"));
        j->grab().save(QStringLiteral("contasreceber_juros.png"));
        j->bgravar->click();
    });
    t.alterarJuros();
    EXPECT_EQ(liberacoes.last(), QStringLiteral("Alterar Juros/4"));
    EXPECT_EQ(t.ltotal->text(), QStringLiteral("200,00"));  // 100,00 + 30 × 1 %, 50,00, 20,00

    // The alteration dialog needs an issuer and a payment form to choose from.
    sql(QStringLiteral("insert into c000064 (CODIGO, DESCRICAO, CODCONTA) values ('000001', 'BANCO X', '12345')"));
    sql(QStringLiteral("insert into c000014 (CODIGO, FORMAPGTO) values ('000001', 'CARTEIRA')"));
    // The result is dereferenced unchecked, which relies on SetUp having created this instalment.
    auto p = *financeiro::lerParcelaAlteravel(conexao, QStringLiteral("000200/01"));
    // With no due date and an issue date of 31 January, entering the due date field proposes one
    // month later. February 2026 has no 31st, so it becomes the 28th.
    p.campos.DATA_VENCIMENTO = QDateTime();
    p.campos.DATA_EMISSAO = QDateTime(QDate(2026, 1, 31), QTime(0, 0));
    financeiro::Tfrmcontasreceber_alterar a(conexoes(), {}, p);
    a.show();
    a.activateWindow();
    QApplication::processEvents();
    a.evencimento->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(a.evencimento->text(), QStringLiteral("28/02/2026"));
    a.ccedente->setCurrentText(QStringLiteral("NAO EXISTE"));
    // Called directly in place of leaving the field. An unknown name must also clear the issuer
    // code, or the instalment would be saved with the previous one.
    a.sairCedente();
    EXPECT_EQ(textos(), QStringList{"Cedente não encontrado!"});
    EXPECT_TRUE(a.CODCEDENTE.isEmpty());
    a.ccedente->setCurrentText(QStringLiteral("BANCO X"));
    a.sairCedente();
    EXPECT_EQ(a.lconta->text(), QStringLiteral("12345"));
    // A zero amount is refused and the dialog stays open, so it can be corrected and saved below.
    a.evalor->setText(QStringLiteral("0"));
    a.gravar();
    EXPECT_EQ(textos(), QStringList{"O valor está zerado!"});
    a.evalor->setText(QStringLiteral("35,50"));
    a.grab().save(QStringLiteral("contasreceber_alterar.png"));
    a.gravar();
    EXPECT_EQ(a.result(), QDialog::Accepted);
    // One string joins three columns: the balance reset from 20,00 to 35,50, the issuer found by
    // its name and the proposed due date.
    EXPECT_EQ(valor(QStringLiteral("select cast(VALOR_ATUAL as numeric(18,2)) || '|' || CODCEDENTE || '|' || "
                                   "cast(DATA_VENCIMENTO as date) from c000049 where CODIGO = '000200/01'"))
                  .toString(),
              QStringLiteral("35.50|000001|2026-02-28"));
}

}  // namespace
