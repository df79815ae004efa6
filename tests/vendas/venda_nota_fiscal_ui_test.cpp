/*
 * Checks the issue of an invoice for a stored sale, and the two small windows that collect its
 * number and its remarks. The invoice tests run gerarNotaFiscalVenda() on a real database: a
 * queued timer presses the button or F12 in the modal window, and the resulting message is
 * recorded. Invoices are counted through a second connection, which shows what has really been
 * committed. The number and remarks tests need no database; they send keys to the windows and read
 * the values back from the shared sale context.
 */
#include "core/modulo.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "vendas/contexto.h"
#include "vendas/ui/nf_obs.h"
#include "vendas/ui/venda_nota_fiscal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The success message checks, as it is shown, that another workstation
// already sees the invoice: it comes after the commit.
class DialogosQueConferem : public teste::DialogosRoteiro {
public:
    // Optional: calling an empty std::function would throw, so it is tested before use.
    std::function<void()> aoMostrar;
    bool Mensagem(const QString& Titulo, const QString& Texto, const std::vector<core::TMyButtons>& Botoes,
                  core::TMyIconeMensagemMemo Tipo) override {
        // Runs before the message is recorded, while the code under test is still waiting for its
        // answer, so the hook sees the database as it is at that moment.
        if (aoMostrar)
            aoMostrar();
        return DialogosRoteiro::Mensagem(Titulo, Texto, Botoes, Tipo);
    }
};

class NotaFiscalTela : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Not owned: definirDialogos() receives the object, and this pointer just keeps the recorded
    // calls within reach. It is invalid once TearDown has put the earlier dialogs back.
    DialogosQueConferem* dialogos = nullptr;
    std::unique_ptr<core::Dialogos> anteriores;

    void SetUp() override {
        auto d = std::make_unique<DialogosQueConferem>();
        dialogos = d.get();
        anteriores = core::definirDialogos(std::move(d));
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        // NOTAFISCAL '42' is where the number 000042 expected in the success message comes from.
        for (const char* s : {
                 "update c000045 set DESCRICAO = 'CAIXA GERAL' where CODIGO = '000099'",
                 "update c000004 set NOTAFISCAL = '42', UF = 'SP', CRT = '1', ENDERECO_NUMERO = '10' where CODIGO = '000001'",
                 "insert into c000007 (CODIGO, NOME, TIPO, UF, SITUACAO) values ('000001', 'JOAO CLIENTE', 1, 'SP', 1)",
                 "insert into c000048 (CODIGO, DATA, CODCLIENTE, SUBTOTAL, DESCONTO, TOTAL, SITUACAO) values "
                 "('000501', '2026-03-09', '000001', 20, 0, 20, 1)",
                 "insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, QTDE, UNITARIO, DESCONTO, TOTAL) "
                 "values ('0000000001', '000501', '000001', '000123', 2, 10, 0, 20)",
             })
            executar(s);
        // The context is shared by the whole process, so a cash desk code left by another test is
        // cleared. The title expected afterwards is the description given to 000099 above.
        vendas::contextoVenda().cabecalho.lcaixa_codigo.clear();
    }
    void TearDown() override {
        core::definirModulo(nullptr);
        core::definirDialogos(std::move(anteriores));
    }
    void executar(const char* s) {
        db::Consulta q(core::frmmodulo().Conexao, QString::fromLatin1(s));
        q.executar();
        // Committed at once, because the second connection and the code under test must both see
        // the change.
        core::frmmodulo().Conexao.confirmar();
    }
    // Opens a connection of its own on every call; its transaction cannot see rows that the
    // module's connection has not committed yet.
    int notasVistasDeOutraEstacao() {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        db::Consulta q(outra, QStringLiteral("select count(*) as N from c000061"));
        q.proxima();
        return static_cast<int>(q.inteiro(QStringLiteral("N")));
    }
    // by the button, or by F12
    void gerar(bool f12 = false) {
        // f12 is captured by value since the lambda runs later, from the event loop of the window
        // that gerarNotaFiscalVenda() opens.
        QTimer::singleShot(0, [f12] {
            auto* t = qobject_cast<vendas::Tfrmvenda_impressao*>(QApplication::activeModalWidget());
            if (!t) {
                ADD_FAILURE() << "no print window";
                // An unexpected window has to be closed as well, or the call below would wait for
                // it without end.
                QApplication::activeModalWidget()->close();
                return;
            }
            EXPECT_EQ(t->windowTitle(), QStringLiteral("Impressão Fiscal"));
            if (f12) {
                // Sent straight to the window, so the key does not depend on which control has the
                // focus.
                QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
                QApplication::sendEvent(t, &tecla);
            } else {
                t->bnota->click();
            }
            // A successful or refused issue must both close the window. If it is still open, the
            // failure is noted and the window closed so that the run can go on.
            if (t->isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                t->close();
            }
        });
        vendas::gerarNotaFiscalVenda(nullptr, QStringLiteral("000501"));
    }
};

TEST_F(NotaFiscalTela, SucessoSoDepoisDoCommitESegundaVezRecusada) {
    // Starts at -1 to tell a hook that never ran from one that found no invoice.
    int vistas = -1;
    dialogos->aoMostrar = [&] { vistas = notasVistasDeOutraEstacao(); };
    gerar();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("CAIXA GERAL"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Nota fiscal 000042 gerada com sucesso"));
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The same sale again, this time by key: it must be refused and the count must stay at 1.
    gerar(true);
    ASSERT_EQ(dialogos->chamadas.size(), 2u);
    EXPECT_EQ(dialogos->chamadas[1].texto, QStringLiteral("Esta Venda Ja Possue NFe !!!!!"));
    EXPECT_EQ(notasVistasDeOutraEstacao(), 1);
}

TEST_F(NotaFiscalTela, FalhaMostraOTipoEOTextoENadaFica) {
    // The exception has to exist before the trigger that raises it can be created, hence two
    // separate commands.
    executar("create exception FALHA_TESTE 'falha injetada'");
    // Makes the insert into c000062 fail in the middle of the issue; the count of c000061 must
    // then be 0, so no half-written invoice stays behind.
    executar("create trigger T_FALHA for c000062 before insert as begin exception FALHA_TESTE; end");
    gerar();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("erro"));
    // The message begins with the type of the error, followed by its text.
    EXPECT_TRUE(dialogos->chamadas[0].texto.startsWith(QStringLiteral("db::Erro ")));
    EXPECT_EQ(notasVistasDeOutraEstacao(), 0);
}

// Enter pads the typed number to six digits; any other way out leaves it as typed.
TEST(NumeroNotaTela, EnterCompletaComZerosEscDeixaComoEsta) {
    vendas::Tfrmvenda_nf t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("PEDIDO DE VENDA | Emitir NF"));
    EXPECT_EQ(t.enf->text(), QStringLiteral("000000"));
    t.show();
    t.enf->setText(QStringLiteral("42"));
    QTest::keyClick(t.enf, Qt::Key_Return);
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(t.enf->text(), QStringLiteral("000042"));
    // The padded number goes to the shared context as well as to the field.
    EXPECT_EQ(vendas::contextoVenda().vnumero_nf, QStringLiteral("000042"));
    // The same window is shown again, so the second round also proves that it can be reused after
    // closing.
    t.show();
    t.enf->setText(QStringLiteral("12"));
    QTest::keyClick(t.enf, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(t.vnumero_nf, QStringLiteral("12"));
}

// Enter walks the three lines and closes on the last; however the dialog is
// closed the lines are kept untrimmed.
TEST(ObservacoesNotaTela, EnterAvancaEFecharGuardaAsLinhas) {
    vendas::Tfrmnf_obs t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Observações na NF"));
    t.show();
    t.activateWindow();
    // Focus is given to a control only in an active window; without this wait the focus check
    // below could fail by timing alone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.Edit1->setFocus();
    QTest::keyClick(t.Edit1, Qt::Key_Return);
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), t.Edit2);
    t.Edit2->setText(QStringLiteral("  SIMPLES NACIONAL  "));
    QTest::keyClick(t.Edit2, Qt::Key_Return);
    QTest::keyClick(t.Edit3, Qt::Key_Return);
    EXPECT_FALSE(t.isVisible());
    // A reference, not a copy, so the later checks see what each new closing stores.
    const vendas::ContextoVenda& c = vendas::contextoVenda();
    // Qt treats a null and an empty string as equal, so this accepts either for a line left blank.
    EXPECT_EQ(c.vnf_obs1, QString());
    EXPECT_EQ(c.vnf_obs2, QStringLiteral("  SIMPLES NACIONAL  "));
    EXPECT_EQ(c.vnf_obs3, QString());

    t.show();
    t.Edit3->setText(QStringLiteral("linha 3 "));
    t.close();  // the window's close button
    EXPECT_EQ(c.vnf_obs3, QStringLiteral("linha 3 "));
    // Each round changes a different line and leaves by a different way: Enter, the close button
    // and now Esc, which stores the text instead of discarding it.
    t.show();
    t.Edit1->setText(QStringLiteral(" um"));
    QTest::keyClick(t.Edit1, Qt::Key_Escape);
    EXPECT_EQ(c.vnf_obs1, QStringLiteral(" um"));
}

}  // namespace
