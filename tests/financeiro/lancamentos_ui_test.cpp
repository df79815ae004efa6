/*
 * Tests the screens that add receivables by hand, one at a time or as a group, and the
 * renegotiation opened from the manager. The standalone entry screens are driven by setting fields
 * and calling their methods, while those opened by the manager run modally and are filled from a
 * callback queued with noModal(). Messages are taken with textos() and authorisations collected in
 * liberacoes, so a test can tell which step asked for what. The resulting rows are then checked in
 * c000049.
 */
#include "base_receber.h"
#include "core/formatos.h"
#include "core/ui/campos.h"
#include "financeiro/ui/contasreceber.h"
#include "financeiro/ui/lancamento_manual.h"
#include "financeiro/ui/renegociacao.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

namespace {

class TelasLancamento : public teste::BaseReceber {
protected:
    teste::RoteiroInstalado dialogos;
    QStringList liberacoes;
    // Answer given by autentica(), read at the moment of the call, so a test may change it after
    // building a screen.
    bool liberar = true;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        BaseReceber::SetUp();
    }
    financeiro::Autentica autentica() {
        return [this](const QString& op, int nivel) {
            liberacoes << op + QLatin1Char('/') + QString::number(nivel);
            return liberar;
        };
    }
    // Returns the messages since the last call and clears them, so each comparison covers just the
    // step before it.
    QStringList textos() {
        QStringList r;
        for (const auto& c : dialogos->chamadas)
            r << c.texto;
        dialogos->chamadas.clear();
        return r;
    }
    template <class T>
    static void mostrar(T& t, const char* png) {
        t.show();
        QApplication::processEvents();
        t.grab().save(QString::fromLatin1(png));
    }
    // Runs `f` on the modal dialog that the next exec() opens.
    template <class T>
    void noModal(std::function<void(T&)> f) {
        // Runs in the event loop that the dialog's exec() starts. Queue it right before the
        // opening call: a processEvents() in between would fire it with no dialog on screen.
        QTimer::singleShot(0, [f] {
            auto* t = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!t) {
                ADD_FAILURE() << "no modal dialog";
                if (auto* w = QApplication::activeModalWidget())
                    w->close();
                return;
            }
            f(*t);
            if (t->isVisible())
                t->reject();
        });
    }
};

// One at a time: the credit panel, the limit question, the saved row and the
// screen ready for the next one.
TEST_F(TelasLancamento, InclusaoUmaParcela) {
    // One open instalment of 450,00 leaves the client 50,00 of credit, so the entry of 60,00 below
    // goes over the limit.
    parcela(QStringLiteral("000050/01"), QStringLiteral("000001"), hoje, 450);
    financeiro::Tfrmcontasreceber_ficha t(conexoes(), QStringLiteral("000003"), autentica());
    mostrar(t, "contasreceber_ficha.png");
    t.gravar();
    EXPECT_EQ(textos(), QStringList{"Favor informar o cliente!"});

    t.ecliente->setText(QStringLiteral("1"));
    // Called by hand, since setText() does not move the focus. It pads the code from 1 to 000001
    // and fills the credit panel.
    t.sairCliente();
    EXPECT_EQ(t.ecliente->text(), QStringLiteral("000001"));
    EXPECT_TRUE(t.fdados_limite->isVisible());
    EXPECT_EQ(t.LDISPONIVEL->text(), QStringLiteral("50,00"));
    core::mostrarData(t.DBDateEdit1, hoje);
    core::mostrarData(t.DBDateEdit2, hoje.addMonths(1));
    t.rvalor->setText(QStringLiteral("60,00"));
    t.DBEdit2->setText(QStringLiteral("000900"));
    t.grab().save(QStringLiteral("contasreceber_ficha_cliente.png"));

    dialogos->respostas = {false};  // over the limit: the user stops
    t.gravar();
    EXPECT_EQ(textos().size(), 1);
    // A no to the limit question ends the save before any authorisation is asked for.
    EXPECT_TRUE(liberacoes.isEmpty());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODIGO like '%/INC'")), 0);

    dialogos->respostas = {true, true};  // asked again, then the confirmation
    t.gravar();
    EXPECT_EQ(liberacoes, QStringList{"Liberar venda/3"});
    EXPECT_EQ(textos().last(), QStringLiteral("Conta inserida para o cliente: JOÃO DA SILVA."));
    EXPECT_EQ(t.gravadas, 1);
    EXPECT_TRUE(t.ecliente->text().isEmpty());
    // The panel counts the saved entry: 50,00 - 60,00 = -10,00, even though the client field has
    // been cleared for the next one.
    EXPECT_EQ(t.disponivel, teste::reais(-10));
    // The cash operator given to the constructor and the sale number typed by the user are both
    // stored in the row.
    EXPECT_EQ(valor(QStringLiteral("select CODCAIXA || ' ' || CODVENDA from c000049 where CODIGO = '000001/INC'"))
                  .toString(),
              QStringLiteral("000003 000900"));
}

// A group: the plan, a row changed by hand moves the total and the save is
// refused until it adds up again.
TEST_F(TelasLancamento, LancamentoEmGrupo) {
    financeiro::Tfrmcontasreceber_ficha_varios t(conexoes(), autentica());
    mostrar(t, "contasreceber_ficha_varios.png");
    // One month after 31/01 has no day 31, so the first due date must be clamped to 28/02/2026.
    core::mostrarData(t.DateEdit1, QDate(2026, 1, 31));
    t.ecliente->setText(QStringLiteral("000001"));
    t.sairCliente();
    EXPECT_EQ(t.enomecliente->text(), QStringLiteral("JOÃO DA SILVA"));
    t.Edit5->setText(QStringLiteral("77"));
    t.RVALOR->setText(QStringLiteral("100,00"));
    t.Edit7->setText(QStringLiteral("x"));
    t.gerar();
    EXPECT_EQ(textos(), QStringList{"Houve erro ao tentar gerar as prestações! Verifique a quantidade informada ou o "
                                    "valor da nota fiscal!"});
    t.Edit7->setText(QStringLiteral("3"));
    t.gerar();
    ASSERT_EQ(t.grade->rowCount(), 3);
    EXPECT_EQ(t.grade->item(0, 0)->text(), QStringLiteral("28/02/2026"));
    // The sale number padded to six digits, a slash and the number of the instalment.
    EXPECT_EQ(t.grade->item(2, 1)->text(), QStringLiteral("000077/3"));
    EXPECT_EQ(t.RTOTAL->text(), QStringLiteral("100,00"));
    t.grab().save(QStringLiteral("contasreceber_ficha_varios_plano.png"));

    // Only this row changes: 40,00 plus the other two, 66,67 together, gives 106,67. Putting 33,33
    // back restores the 100,00 that the save demands.
    t.grade->item(0, 2)->setText(QStringLiteral("40,00"));
    EXPECT_EQ(t.RTOTAL->text(), QStringLiteral("106,67"));
    t.gravar();
    EXPECT_EQ(textos(),
              QStringList{"O valor total das prestação não confere com o valor da Nota Fiscal! Favor verificar!"});
    t.grade->item(0, 2)->setText(QStringLiteral("33,33"));
    t.gravar();
    EXPECT_EQ(t.result(), QDialog::Accepted);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODVENDA = '000077' and CODCLIENTE = "
                                    "'000001'")),
              3);
}

// F11 from the manager: the sums handed over, the plan, the save and the log.
TEST_F(TelasLancamento, RenegociacaoPeloGerenciador) {
    // Due five days from today, so none is late and the three add up to exactly 300,00.
    for (const char* c : {"000010/01", "000010/02", "000010/03"})
        parcela(QString::fromLatin1(c), QStringLiteral("000001"), QDate::currentDate().addDays(5), 100);
    financeiro::AmbienteReceber a{conexoes(), {QStringLiteral("000001"), 0}, QStringLiteral("001"), 0, 4, {}, {}, {}, nullptr, {}, {}};
    a.autentica = autentica();
    financeiro::Tfrmcontasreceber t(a);
    t.resize(1366, 700);
    t.show();
    QApplication::processEvents();
    t.ecliente->setText(QStringLiteral("1"));
    t.escolherCliente();
    ASSERT_EQ(t.grade->model()->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // marcar() acts on the current row, so the row has to be made current first.
        t.grade->setCurrentIndex(t.grade->model()->index(i, 1));
        t.marcar();
    }

    // Carries the new code out of the dialog. It stays empty if the callback stops early, which
    // the assertion after renegociar() catches.
    QString novo;
    noModal<financeiro::Tfrmcontasreceber_renegociar>([&](financeiro::Tfrmcontasreceber_renegociar& r) {
        EXPECT_EQ(r.windowTitle(), QStringLiteral("CONTAS A RECEBER | Renegociação de Vencimentos/Valores"));
        EXPECT_EQ(r.ratualizado->text(), QStringLiteral("300,00"));
        // The discount comes off the updated sum: 300,00 - 10,00 = 290,00, the amount the new
        // instalments must match.
        r.rdesconto->setText(QStringLiteral("10,00"));
        r.recalcular();
        EXPECT_EQ(r.rliquido->text(), QStringLiteral("290,00"));
        r.rprestacao->setText(QStringLiteral("2"));
        r.gerar();
        EXPECT_EQ(textos(), QStringList{"Data de emissão não informada!"});
        core::mostrarData(r.DateEdit1, QDate(2026, 3, 1));
        r.gerar();
        // On failure this leaves only the callback; noModal() then rejects the dialog, so
        // renegociar() still returns.
        ASSERT_EQ(r.grade->rowCount(), 2);
        // 30/04 is 60 days after 01/03, so the second instalment lies two steps of 30 days from
        // the issue date.
        EXPECT_EQ(r.grade->item(1, 1)->text(), QStringLiteral("30/04/2026"));
        r.grab().save(QStringLiteral("contasreceber_renegociar.png"));
        // The plan split 290,00 into two of 145,00. Lowering the first to 100,00 gives 245,00,
        // which is refused; raising the second to 190,00 closes the gap.
        r.grade->item(0, 4)->setText(QStringLiteral("100,00"));
        r.gravar();
        EXPECT_EQ(textos(), QStringList{"A soma das parcelas (R$ 245,00) não confere com o total líquido (R$ 290,00)!"});
        r.grade->item(1, 4)->setText(QStringLiteral("190,00"));
        r.gravar();
        novo = r.codigoNovo;
    });
    t.renegociar();
    EXPECT_EQ(liberacoes, QStringList{"Renegociar Prestações/3"});
    ASSERT_FALSE(novo.isEmpty());
    // The three old instalments are gone and the new ones stand under the new code, adding up to
    // the net amount.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODVENDA = '000010'")), 0);
    EXPECT_EQ(valor(QStringLiteral("select sum(VALOR_ATUAL) from c000049 where CODVENDA = '%1'").arg(novo)).toDouble(),
              290.0);
    // The manager's own list has been refreshed: two rows in place of three.
    EXPECT_EQ(t.grade->model()->rowCount(), 2);
}

// F4 needs the cash operator; a refusal opens nothing.
TEST_F(TelasLancamento, IncluirPedeOOperadorDeCaixa) {
    financeiro::AmbienteReceber a{conexoes(), {QStringLiteral("000001"), 0}, QStringLiteral("001"), 0, 4, {}, {}, {}, nullptr, {}, {}};
    // No value means that the operator was refused. The callback captures it by reference, so the
    // assignment below turns the same callback into an approval.
    std::optional<QString> caixa;
    a.autenticaCaixa = [&](const QString& f, int) {
        liberacoes << f;
        return caixa;
    };
    financeiro::Tfrmcontasreceber t(a);
    t.show();
    QApplication::processEvents();
    // No callback is queued here, because a refusal must return without opening a dialog.
    t.incluir(false);
    EXPECT_EQ(textos(), QStringList{"Não autorizado!"});
    caixa = QStringLiteral("000004");
    bool aberta = false;
    // Set only if a dialog of the group type opens with the expected title; noModal() then rejects
    // it, so nothing is saved.
    noModal<financeiro::Tfrmcontasreceber_ficha_varios>([&](auto& f) {
        aberta = f.windowTitle() == QStringLiteral("Contas a Receber - Lançamento em Grupo");
    });
    t.incluir(true);
    EXPECT_TRUE(aberta);
    // The operator is asked for again on the second attempt, and the operation name is the same
    // for the single and the group entry.
    EXPECT_EQ(liberacoes, (QStringList{"Incluir Conta", "Incluir Conta"}));
}

}  // namespace
