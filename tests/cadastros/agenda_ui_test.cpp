/*
 * Drives the scheduling screens through their widgets against a test database, checking what they
 * display, which dialogs they raise and what ends up stored. The fixture installs a module with
 * open connections and seeds employees, a service and bookings, which the screens then read.
 * Dialogs are answered from a script set before the action, and their texts are collected for
 * comparison. Stored results are counted over a separate connection, so a row is seen once it has
 * been committed. The cases run from the month and day views to finishing a booking, entering a
 * new one and the older scheduler with its reminders.
 */
#include "cadastros/ui/agenda_personalizada.h"
#include "cadastros/ui/planner.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "os/ui/agenda.h"
#include "os/ui/os_fechamento.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

using cadastros::Tfrmagendav2;
using cadastros::Tfrmagendav2_agendamento;

// TearDown runs before the members are destroyed, so the module is replaced while the database it
// connected to still exists. Rows of the employee list follow the seed: 0 is JOANA, 1 is RITA.
class TelasAgenda : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;

    // The module has to be installed before the first sql(), which takes its connection from
    // core::frmmodulo(). The Brazilian formats come before any screen is built, because the
    // expected texts hold dates like 07/04/2026 and amounts like 80,00.
    void SetUp() override {
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        core::adotarFormatosBrasileiros();
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000001', 'JOANA')"));
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000002', 'RITA')"));
        sql(QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR) values ('000003', 'CORTE', 40)"));
        // JOANA has two bookings on the 10th and one on the 12th, RITA has one on the 20th. The
        // counts, positions and messages expected below derive from these four rows, so changing
        // one affects several tests.
        reserva("R00001", "000001", "2026-03-10", "08:00", "08:30");
        reserva("R00002", "000001", "2026-03-10", "09:15", "10:45");
        reserva("R00003", "000001", "2026-03-12", "14:00", "14:30");
        reserva("R00004", "000002", "2026-03-20", "08:00", "08:30");
    }
    void TearDown() override { core::definirModulo(nullptr); }
    // Commits at once, so that the row is also visible to other connections, contar() among them.
    void sql(const QString& texto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(texto);
        c.confirmar();
    }
    // The employee is the second argument but fills the fifth placeholder, so keep the order in
    // arg() when adding a column. Client, service and value are the same for each booking.
    void reserva(const char* codigo, const char* func, const char* dia, const char* de, const char* ate) {
        sql(QStringLiteral("insert into AGENDA (CODIGO, DATA_ABERTURA, HORA_ABERTURA, HORA_ABERTURA2, CODCLI, "
                           "CODFUNC, CODSERV, VALOR) values ('%1', '%2', '%3', '%4', '000010', '%5', '000003', 40)")
                .arg(QLatin1String(codigo), QLatin1String(dia), QLatin1String(de), QLatin1String(ate),
                     QLatin1String(func)));
    }
    // Reads over a connection of its own, so work a screen left uncommitted is not counted. A
    // query without a row gives -1, which cannot be taken for a count of 0.
    qint64 contar(const QString& texto) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        db::Consulta q(outra, texto);
        return q.proxima() ? q.valor(0).toLongLong() : -1;
    }
    // Empties the record as it returns it, so each call reports the dialogs raised since the
    // previous one. Compare the result once or keep it: a second call no longer has those texts.
    QStringList textos() {
        QStringList r;
        for (const auto& c : roteiro->chamadas)
            r << c.texto;
        roteiro->chamadas.clear();
        return r;
    }
    // A changed check state makes QListWidget emit itemChanged, as a user's click on the box does,
    // so the screen reacts as it would in use.
    static void marcar(Tfrmagendav2& a, int linha, bool marcado) {
        a.FUNCIONARIOS->item(linha)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    }
    // Flattens each item to "column:first-last text", keeping the last line of its text: "0:16-17
    // CORTE" is column 0, positions 16 to 17, with the service name.
    static QStringList itens(const Tfrmagendav2& a) {
        QStringList r;
        for (const cadastros::ItemPlanner& it : a.planner->itens())
            r << QStringLiteral("%1:%2-%3 %4").arg(it.coluna).arg(it.inicio).arg(it.fim).arg(it.texto.section('\n', -1));
        return r;
    }
};

TEST_F(TelasAgenda, MesContaPorDiaEDesmarcaQuemNaoTemAgendamento) {
    Tfrmagendav2 agenda;
    agenda.DATA->setSelectedDate(QDate(2026, 3, 5));
    EXPECT_EQ(agenda.planner->cabecalho(), (QStringList{QString(), QStringLiteral("TOTAL")}));
    // In the month view the position is the day minus one: the 10th gives 9, the 12th gives 11,
    // the 20th gives 19. Column 0 is TOTAL, since the header has a blank entry ahead of the
    // columns.
    EXPECT_EQ(itens(agenda), (QStringList{QStringLiteral("0:9-9 2 Agendamentos."), QStringLiteral("0:11-11 1 Agendamentos."),
                                          QStringLiteral("0:19-19 1 Agendamentos.")}));
    marcar(agenda, 0, true);
    EXPECT_EQ(agenda.planner->cabecalho(), (QStringList{QString(), QStringLiteral("TOTAL"), QStringLiteral("JOANA")}));
    // JOANA comes after TOTAL, in column 1. Both bookings of the 10th are hers, so her count
    // equals the total of that day.
    EXPECT_TRUE(itens(agenda).contains(QStringLiteral("1:9-9 2 Agendamentos.")));
    EXPECT_TRUE(textos().isEmpty());

    // April: RITA has nothing there
    agenda.DATA->setSelectedDate(QDate(2026, 4, 7));
    // This row gives JOANA a booking in April, so the one message expected is RITA's and JOANA's
    // check mark stays.
    reserva("R00005", "000001", "2026-04-07", "10:00", "10:30");
    marcar(agenda, 1, true);
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Não existe agendamento do funcionário RITA para 07/04/2026.")}));
    EXPECT_EQ(agenda.FUNCIONARIOS->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(agenda.FUNCIONARIOS->item(0)->checkState(), Qt::Checked);
}

TEST_F(TelasAgenda, DiaDesenhaAsMeiasHorasEVoltaAoMesQuandoNadaMostra) {
    Tfrmagendav2 agenda;
    agenda.DATA->setSelectedDate(QDate(2026, 3, 10));
    marcar(agenda, 0, true);
    agenda.alternarModo();
    ASSERT_EQ(agenda.planner->modo(), cadastros::PlannerAgenda::Modo::Dia);
    EXPECT_EQ(agenda.bModo->text(), QStringLiteral("F11 | Dia"));
    // The day view counts half hours from midnight: 08:00 is 8 * 2 = 16 and 08:30 is 17, while
    // 09:15 falls in 18 and 10:45 in 21. There is no TOTAL here, so JOANA moves to column 0.
    EXPECT_EQ(itens(agenda), (QStringList{QStringLiteral("0:16-17 CORTE"), QStringLiteral("0:18-21 CORTE")}));
    EXPECT_EQ(agenda.codigosDia(), (QStringList{QStringLiteral("R00001"), QStringLiteral("R00002")}));
    EXPECT_EQ(agenda.planner->cabecalho(), (QStringList{QString(), QStringLiteral("JOANA")}));

    // the 20th has only RITA's booking and she is not checked: JOANA is told
    // and unchecked, and the month comes back
    agenda.DATA->setSelectedDate(QDate(2026, 3, 20));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Não existe agendamento do funcionário JOANA para 20/03/2026.")}));
    EXPECT_EQ(agenda.planner->modo(), cadastros::PlannerAgenda::Modo::Mes);
    EXPECT_EQ(agenda.bModo->text(), QStringLiteral("F11 | Mês"));

    // nobody checked: the day view shows nothing and the month stays
    agenda.alternarModo();
    EXPECT_EQ(agenda.planner->modo(), cadastros::PlannerAgenda::Modo::Mes);
    agenda.abrirSelecionado();
    // The record was emptied at the previous check, so finding this message alone also shows that
    // the mode switch with nobody checked raised no dialog.
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Favor selecionar um agendamento.")}));
}

// Each round gets one step further: the question, then the permission, then the state of the cash
// register. Stopping at any of the three must leave DATA_CONCLUSAO null.
TEST_F(TelasAgenda, FinalizarConfereOCaixaAntesDeGravarQualquerCoisa) {
    sql(QStringLiteral("insert into c000045 (CODIGO, SITUACAO) values ('000001', 2)"));
    // Captured by reference, so a later assignment changes what the callback answers without
    // building the screen again. While it is empty, the permission counts as denied.
    std::optional<QString> caixa;
    QStringList pedidos;
    Tfrmagendav2_agendamento f(Tfrmagendav2_agendamento::Modo::Vendo, {}, [&](const QString& funcao, int) {
        pedidos << funcao;
        return caixa;
    });
    f.mostrar(*cadastros::lerAgendamento(core::frmmodulo().Conexao, QStringLiteral("R00001")));
    EXPECT_FALSE(f.bFinalizar->isHidden());
    EXPECT_FALSE(f.bAlterar->isHidden());
    EXPECT_TRUE(f.bConcluir->isHidden());
    EXPECT_TRUE(f.bServico->isHidden());
    EXPECT_FALSE(f.eValor->isEnabled());

    roteiro->respostas = {false};
    f.finalizar();
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Confirma finalização? Ele não poderá mais ser alterado!"),
                                     QStringLiteral("Operação Abortada.")}));
    // A "no" ends the action before the permission is even requested.
    EXPECT_TRUE(pedidos.isEmpty());

    roteiro->respostas = {true};
    f.finalizar();
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("Fechamento O.S.")});
    EXPECT_EQ(textos().last(), QStringLiteral("Não autorizado!"));

    // Register 000001 was inserted with SITUACAO 2, which is refused as closed. The next test uses
    // a register with SITUACAO 1 and gets through.
    caixa = QStringLiteral("000001");
    roteiro->respostas = {true};
    f.finalizar();
    EXPECT_EQ(textos().last(), QStringLiteral("Este caixa está fechado! Favor verificar..."));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from AGENDA where DATA_CONCLUSAO is not null")), 0);

    // a finished booking opens without the finishing and the change
    sql(QStringLiteral("update AGENDA set DATA_CONCLUSAO = current_timestamp where CODIGO = 'R00001'"));
    // The buttons follow the booking handed to mostrar(), so the row has to be read again after
    // the update.
    f.mostrar(*cadastros::lerAgendamento(core::frmmodulo().Conexao, QStringLiteral("R00001")));
    EXPECT_TRUE(f.bFinalizar->isHidden());
    EXPECT_TRUE(f.bAlterar->isHidden());
    EXPECT_FALSE(f.bExcluir->isHidden());
}

TEST_F(TelasAgenda, FinalizarFechaAOrdemDoAgendamentoNumaSoGravacao) {
    sql(QStringLiteral("insert into c000045 (CODIGO, SITUACAO, DATA) values ('000002', 1, '2026-03-10')"));
    sql(QStringLiteral("update c000045 set SITUACAO = 1, DATA = '2026-03-10' where CODIGO = '000099'"));
    // The service costs 40 and this booking 80, so the amounts checked below show that the closing
    // charges the booking's own value and not the price in the service table.
    sql(QStringLiteral("update AGENDA set VALOR = 80 where CODIGO = 'R00001'"));
    Tfrmagendav2_agendamento f(Tfrmagendav2_agendamento::Modo::Vendo, {},
                               [](const QString&, int) { return std::optional<QString>(QStringLiteral("000002")); });
    f.mostrar(*cadastros::lerAgendamento(core::frmmodulo().Conexao, QStringLiteral("R00001")));

    // a closing left without confirming writes nothing and the booking stays open
    QString titulo;
    // Starting at -1 makes the check for 100 fail if the hook is never called.
    int topo = -1;
    // The hook receives the closing window and returns without confirming, which amounts to the
    // user leaving it.
    f.mostrarFechamento = [&](os::Tfrmos_fechamento& t) {
        titulo = t.windowTitle();
        topo = t.y() - t.screen()->availableGeometry().top();
    };
    roteiro->respostas = {true};
    f.finalizar();
    EXPECT_EQ(titulo, QStringLiteral("O.S. | Fechamento"));
    EXPECT_EQ(topo, 100);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000051")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000053")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from AGENDA where DATA_CONCLUSAO is not null")), 0);

    // This time the hook fills the window in as a user would. It is shown first so that the field
    // can take focus and keys, and 80 in cash covers the total of 80,00 exactly.
    f.mostrarFechamento = [&](os::Tfrmos_fechamento& t) {
        t.show();
        EXPECT_EQ(t.etotal->text(), QStringLiteral("80,00"));
        t.edinheiro->setFocus();
        t.edinheiro->selectAll();
        QTest::keyClicks(t.edinheiro, QStringLiteral("80"));
        QTest::keyClick(t.edinheiro, Qt::Key_Return);
        t.bconfirmar->click();
        // The streamed message is evaluated only when the check fails, so on success the dialog
        // record is left as it is.
        EXPECT_TRUE(t.fechado) << textos().join(QStringLiteral(" / ")).toStdString();
    };
    roteiro->respostas = {true};
    f.finalizar();
    // One where clause makes all the values hold in the same row. Attendant and client come from
    // the booking, and the register is the code the permission callback returned.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000051 where SITUACAO = 'FECHADA' and ST = 4 and TOTAL = 80 "
                                    "and CODATENDENTE = '000001' and CODCLIENTE = '000010' and SOLICITANTE = 'O MESMO' "
                                    "and DATA = '2026-03-10' and MEIO_DINHEIRO = 80 and CODCAIXA = '000002'")),
              1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000053 where CODSERVICO = '000003' and SERVICO = 'CORTE' "
                                    "and VALOR = 80 and CODTECNICO = '000001'")),
              1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044 where MOVIMENTO = 18 and VALOR = 80")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from AGENDA where CODIGO = 'R00001' and DATA_CONCLUSAO is not null")),
              1);
}

TEST_F(TelasAgenda, NovoSemAteTerminaMeiaHoraDepois) {
    Tfrmagendav2_agendamento f(Tfrmagendav2_agendamento::Modo::Novo, {}, {});
    EXPECT_TRUE(f.bFinalizar->isHidden());
    EXPECT_TRUE(f.tFim->isHidden());
    f.eCodServico->setText(QStringLiteral("000003"));
    f.eCodFunc->setText(QStringLiteral("000001"));
    f.eFuncionario->setText(QStringLiteral("JOANA"));
    f.eData->setText(QStringLiteral("11/03/2026"));
    f.tInicio->setTime(QTime(8, 0));
    f.tFim->setTime(QTime(12, 0));  // ignored while "Até" is not checked
    // The client is still missing here, so the save stops with the message about required
    // information.
    f.concluir();
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Favor fornecer todas as infomrações necessárias.")}));
    f.eCodCliente->setText(QStringLiteral("000010"));
    // February has no 31st: the text has the form of a date but names no day.
    f.eData->setText(QStringLiteral("31/02/2026"));
    f.concluir();
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Favor informar uma data válida!")}));
    f.eData->setText(QStringLiteral("11/03/2026"));
    roteiro->respostas = {true};
    f.concluir();
    // The end is 08:00 plus 30 minutes, not the 12:00 left in the hidden field.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from AGENDA where DATA_ABERTURA = '2026-03-11' and "
                                    "HORA_ABERTURA = '08:00' and HORA_ABERTURA2 = '08:30'")),
              1);
}

}  // namespace

namespace {

// The older scheduler: four months two by two that move together, and the reminder window for the employees shown.
TEST_F(TelasAgenda, AgendamentosNavegadorDeQuatroMesesELembretes) {
    // The reminder check uses the current time, so the event is placed relative to it: a start in
    // 10 minutes less a 15-minute notice puts the reminder five minutes in the past, already due.
    const QDateTime daqui = QDateTime::currentDateTime().addSecs(10 * 60);
    db::Consulta(core::frmmodulo().Conexao,
                 QStringLiteral("insert into AGENDA_PERSONALIZADA (ID, START_AGE, FINISH, CAPTION, RESOURCEID, "
                                "EVENTTYPE, REMINDERDATE, REMINDERMINUTESBEFORESTART) values (77, :I, :F, 'REUNIAO', "
                                "'000002', 0, :L, 15)"))
        .param(QStringLiteral("I"), daqui)
        .param(QStringLiteral("F"), daqui.addSecs(3600))
        .param(QStringLiteral("L"), daqui.addSecs(-15 * 60))
        .executar();
    core::frmmodulo().Conexao.confirmar();
    cadastros::Tfrmagenda agenda(1);
    cadastros::NavegadorMeses& n = *agenda.navegador;
    n.setSelectedDate(QDate(2026, 3, 10));
    n.mostrarMeses(QDate(2026, 2, 1));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(n.mes(i)->yearShown(), 2026);
        EXPECT_EQ(n.mes(i)->monthShown(), 2 + i);
    }
    n.setSelectedDate(QDate(2026, 5, 6));  // shown: the months stay
    EXPECT_EQ(n.mes(0)->monthShown(), 2);
    EXPECT_EQ(n.selectedDate(), QDate(2026, 5, 6));
    n.setSelectedDate(QDate(2026, 9, 1));  // outside: it becomes the first month
    EXPECT_EQ(n.mes(0)->monthShown(), 9);
    EXPECT_EQ(n.mes(3)->monthShown(), 12);

    agenda.verificarLembretes();
    // The list is reached through a pointer, so the test stops here if the check above did not
    // bring it up.
    ASSERT_TRUE(agenda.lembretes());
    ASSERT_EQ(agenda.lembretes()->count(), 1);
    EXPECT_TRUE(agenda.lembretes()->item(0)->text().contains(QStringLiteral("REUNIAO")));
    agenda.minhaAgenda();  // user 1 is employee 000001, whose agenda has no reminder
    agenda.verificarLembretes();
    EXPECT_EQ(agenda.lembretes()->count(), 0);
    agenda.todos();
    agenda.verificarLembretes();
    ASSERT_EQ(agenda.lembretes()->count(), 1);
    // The button is found by its caption. If the caption changes, nothing is clicked and the count
    // below stays at 1.
    for (QPushButton* b : agenda.lembretes()->window()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Dispensar"))
            b->click();
    EXPECT_EQ(agenda.lembretes()->count(), 0);
    // The event does not recur, so dismissing it clears the reminder date instead of moving it.
    // The count comes from another connection, so the change was committed.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from AGENDA_PERSONALIZADA where REMINDERDATE is null")), 1);
}

}  // namespace
