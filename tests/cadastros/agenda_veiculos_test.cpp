/*
 * Exercises the rules behind bookings, vehicles, free events, recurrences and reminders by calling
 * their functions directly, without screens. Time calculations are checked with fixed values; the
 * rest runs on a test database that the fixtures seed. The booking and vehicle saves take the
 * record together with the row as it was first read, or core::linhaNova when there is none, and a
 * refusal arrives as an ErroCadastro. Most database cases therefore save, read back, alter a copy
 * and save again, then look at the stored rows to see that a refusal changed nothing.
 */
#include "cadastros/agenda_personalizada.h"
#include "cadastros/agenda_servicos.h"
#include "cadastros/erro.h"
#include "cadastros/veiculos.h"
#include "cadastro_banco.h"
#include "core/cadastro.h"
#include "support/registro_alterado.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using cadastros::Agendamento;

TEST(AgendaHorarios, FaixasDoDiaEFimPadrao) {
    // Slots are half hours from midnight, both ends included: 09:15 lies in slot 18 (09:00) and
    // 10:45 in slot 21 (10:30). An end exactly on a boundary takes the slot that begins there, so
    // 08:30 gives 17. The last slot of the day is 47.
    const struct {
        QTime inicio, fim;
        int de, ate;
    } faixas[] = {
        {QTime(8, 0), QTime(8, 30), 16, 17},
        {QTime(9, 15), QTime(10, 45), 18, 21},
        {QTime(0, 0), QTime(0, 30), 0, 1},
        {QTime(23, 0), QTime(23, 59), 46, 47},
    };
    for (const auto& f : faixas)
        EXPECT_EQ(cadastros::faixaAgendamento(f.inicio, f.fim), (cadastros::Faixa{f.de, f.ate})) << f.inicio.toString().toStdString();

    // without "Até", or with an end not after the start, half an hour after the start
    EXPECT_EQ(cadastros::fimAgendamento(QTime(8, 0), false, QTime(11, 0)), QTime(8, 30));
    EXPECT_EQ(cadastros::fimAgendamento(QTime(8, 0), true, QTime(8, 0)), QTime(8, 30));
    EXPECT_EQ(cadastros::fimAgendamento(QTime(8, 0), true, QTime(7, 0)), QTime(8, 30));
    EXPECT_EQ(cadastros::fimAgendamento(QTime(8, 0), true, QTime(11, 0)), QTime(11, 0));
    // the end never wraps past midnight to before the start
    EXPECT_EQ(cadastros::fimAgendamento(QTime(23, 45), false, {}), QTime(23, 59, 59));
}

// The limit is the end time, and it still belongs to the booking: at 08:30 it is pending, at 08:31
// late. A conclusion date outranks the clock, so the finished booking is not late on the 12th.
TEST(AgendaHorarios, EstadoPeloRelogio) {
    Agendamento a;
    a.DATA_ABERTURA = QDate(2026, 3, 10);
    a.HORA_ABERTURA = QTime(8, 0);
    a.HORA_ABERTURA2 = QTime(8, 30);
    EXPECT_EQ(cadastros::estadoAgendamento(a, QDateTime(QDate(2026, 3, 10), QTime(8, 30))),
              cadastros::EstadoAgendamento::Pendente);
    EXPECT_EQ(cadastros::estadoAgendamento(a, QDateTime(QDate(2026, 3, 10), QTime(8, 31))),
              cadastros::EstadoAgendamento::Atrasado);
    a.DATA_CONCLUSAO = QDateTime(QDate(2026, 3, 11), QTime(9, 0));
    EXPECT_EQ(cadastros::estadoAgendamento(a, QDateTime(QDate(2026, 3, 12), QTime(0, 0))),
              cadastros::EstadoAgendamento::Concluido);
}

// Adds the employees, the client and the service that reserva() refers to. The client's name holds
// an apostrophe, doubled in the insert as SQL requires.
class AgendaBanco : public teste::CadastroBanco {
protected:
    void SetUp() override {
        CadastroBanco::SetUp();
        executar(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000001', 'JOANA')"));
        executar(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000002', 'RITA')"));
        executar(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000010', 'MARIA D''AJUDA')"));
        executar(QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR) values ('000003', 'CORTE', 40)"));
    }
    // Builds a booking in memory without a code; gravarAgendamento fills CODIGO in when it saves
    // the booking as new. The end is the default half hour, so 8:00 runs to 8:30.
    Agendamento reserva(int hora, int minuto, const char* func = "000001", QDate dia = QDate(2026, 3, 10)) {
        Agendamento a;
        a.DATA_ABERTURA = dia;
        a.HORA_ABERTURA = QTime(hora, minuto);
        a.HORA_ABERTURA2 = cadastros::fimAgendamento(a.HORA_ABERTURA, false, {});
        a.CODCLI = QStringLiteral("000010");
        a.CODFUNC = QString::fromLatin1(func);
        a.CODSERV = QStringLiteral("000003");
        // 40,50 differs from the service price of 40, so reading it back shows that the booking
        // keeps its own value.
        a.VALOR = core::Moeda::deCentavos(4050);
        // The line break, the semicolon and the SQL words must travel as plain text, so each save
        // made with this booking also runs with awkward notes.
        a.OBS = QStringLiteral("linha 1\nlinha 2; drop table AGENDA");
        return a;
    }
    // A change is saved over the booking as stored now, as a screen that just read it.
    QString recusa(Agendamento a, bool novo) {
        const std::optional<Agendamento> lida = novo ? std::nullopt : cadastros::lerAgendamento(principal, a.CODIGO);
        try {
            cadastros::gravarAgendamento(conexoes(), a, novo, QStringLiteral("JOANA"), lida ? &*lida : core::linhaNova);
        } catch (const cadastros::ErroCadastro& e) {
            return e.texto();
        }
        return {};
    }
};

TEST_F(AgendaBanco, ConflitoSoNoMesmoInicio) {
    Agendamento primeira = reserva(8, 0);
    cadastros::gravarAgendamento(conexoes(), primeira, true, QStringLiteral("JOANA"), core::linhaNova);
    // The first save also sets the code in the caller's object, which the later reads depend on.
    EXPECT_EQ(primeira.CODIGO, QStringLiteral("000001"));

    // The employee's name in the message is the one passed to the save by recusa(); the time and
    // the date come from the booking.
    EXPECT_EQ(recusa(reserva(8, 0), true),
              QStringLiteral("Já existe agendamento para o funcionário JOANA para o horário 08:00 do dia 10/03/2026"));
    // overlapping but not at the same start, another employee, another day: accepted
    EXPECT_EQ(recusa(reserva(8, 15), true), QString());
    EXPECT_EQ(recusa(reserva(8, 0, "000002"), true), QString());
    EXPECT_EQ(recusa(reserva(8, 0, "000001", QDate(2026, 3, 11)), true), QString());

    // a change of the notes only is not compared with the booking itself
    Agendamento lida = *cadastros::lerAgendamento(principal, primeira.CODIGO);
    EXPECT_EQ(lida.HORA_ABERTURA2, QTime(8, 30));
    EXPECT_EQ(lida.VALOR, core::Moeda::deCentavos(4050));
    EXPECT_EQ(lida.SERVICO, QStringLiteral("CORTE"));
    lida.OBS = QStringLiteral("só as notas");
    EXPECT_EQ(recusa(lida, false), QString());
    EXPECT_EQ(linhas(QStringLiteral("select OBS from AGENDA where CODIGO = '000001'")),
              (QList<QStringList>{{QStringLiteral("só as notas")}}));
    // moving another booking onto the taken start is refused
    Agendamento outra = *cadastros::lerAgendamento(principal, QStringLiteral("000002"));
    outra.HORA_ABERTURA = QTime(8, 0);
    EXPECT_TRUE(recusa(outra, false).startsWith(QStringLiteral("Já existe agendamento")));
}

TEST_F(AgendaBanco, RecusasNaoGravamNada) {
    // Each round clears one required code and leaves the other two filled, so each field is shown
    // to be required by itself.
    for (const char* campo : {"CODCLI", "CODFUNC", "CODSERV"}) {
        Agendamento a = reserva(9, 0);
        if (QLatin1String(campo) == QLatin1String("CODCLI"))
            a.CODCLI.clear();
        else if (QLatin1String(campo) == QLatin1String("CODFUNC"))
            a.CODFUNC.clear();
        else
            a.CODSERV.clear();
        EXPECT_EQ(recusa(a, true), QStringLiteral("Favor fornecer todas as infomrações necessárias.")) << campo;
    }
    EXPECT_TRUE(linhas(QStringLiteral("select 1 from AGENDA")).isEmpty());
    // The refusals come before a code is drawn, so the sequence has not moved and no numbers are
    // lost.
    EXPECT_EQ(sequencia(QStringLiteral("AGENDA")), 0);

    // a finished booking stays as it is
    Agendamento a = reserva(9, 0);
    cadastros::gravarAgendamento(conexoes(), a, true, QStringLiteral("JOANA"), core::linhaNova);
    // Finishing is done straight in the table. No where clause is needed because this is the one
    // booking stored.
    executar(QStringLiteral("update AGENDA set DATA_CONCLUSAO = current_timestamp"));
    Agendamento lida = *cadastros::lerAgendamento(principal, a.CODIGO);
    lida.OBS = QStringLiteral("mudou");
    // recusa() reads the row again just before saving, so the refusal comes from the conclusion
    // date and not from an outdated copy.
    EXPECT_FALSE(recusa(lida, false).isEmpty());
    EXPECT_NE(cadastros::lerAgendamento(principal, a.CODIGO)->OBS, QStringLiteral("mudou"));
}

// Desk B opened a booking or an event, desk A then changed or deleted it:
// B's save is refused and A's work stays.
TEST_F(AgendaBanco, LinhaAlteradaOuExcluidaEmOutraMesaRecusaAGravacao) {
    // Desk A has its own main connection and shares the other two. Desk B is the fixture's
    // principal, so the two desks work in separate transactions.
    db::Conexao a{db::Modo::Explicito};
    a.abrir(banco.parametros());
    const cadastros::ConexoesCliente deA{a, econexao2, conn};
    // Reads what is stored over a connection of its own, independent of both desks.
    const auto valor = [this](const QString& sql) { return teste::valorEmOutraMesa(banco.parametros(), sql); };
    Agendamento reservada = reserva(8, 0);
    cadastros::EventoAgenda evento;
    evento.CAPTION = QStringLiteral("ENTREGA");
    evento.START_AGE = QDateTime(QDate(2026, 3, 10), QTime(8, 0));
    evento.FINISH = evento.START_AGE.addSecs(3600);
    // A sets the daily recurrence and B tries the weekly one, so the stored text tells whose save
    // is in the row.
    const cadastros::RecorrenciaAgenda diaria{cadastros::RecorrenciaAgenda::Tipo::Diaria, 1, 0, {}};
    const cadastros::RecorrenciaAgenda semanal{cadastros::RecorrenciaAgenda::Tipo::Semanal, 1, 0, {}};

    // Each case gives the steps as functions: B reads and returns its pending save, A changes the
    // row, A deletes it, and the stored value is read. They capture the booking and the event by
    // reference, so they use the codes assigned at the start of each round in the loop below.
    const teste::RegistroDeDuasMesas casos[] = {
        {"agendamento",
         [&] {
             const Agendamento lida = *cadastros::lerAgendamento(principal, reservada.CODIGO);
             // Ends the transaction of B's read, so that it does not stay open while A writes.
             principal.confirmar();
             // The row as B saw it is copied into the returned function and later passed as the
             // baseline. A capture by reference would dangle once this lambda returns.
             return std::function<void()>([this, lida] {
                 Agendamento b = lida;
                 b.OBS = QStringLiteral("de B");
                 cadastros::gravarAgendamento(conexoes(), b, false, QStringLiteral("JOANA"), &lida);
             });
         },
         [&] {
             const Agendamento lida = *cadastros::lerAgendamento(a, reservada.CODIGO);
             Agendamento m = lida;
             // A changes the value while B changes the notes. The columns differ, yet B's save
             // must still be refused, because the row is no longer the one B read.
             m.VALOR = core::Moeda::deCentavos(5000);
             cadastros::gravarAgendamento(deA, m, false, QStringLiteral("JOANA"), &lida);
         },
         [&] { cadastros::excluirAgendamento(a, reservada.CODIGO); },
         [&] { return valor(QStringLiteral("select VALOR from AGENDA where CODIGO = '%1'").arg(reservada.CODIGO)); },
         [] {}, std::nullopt,
         [&] {
             // A change sent without the row it was based on: the booking already exists, but
             // core::linhaNova is given as the baseline.
             Agendamento b = reservada;
             b.OBS = QStringLiteral("de B");
             cadastros::gravarAgendamento(conexoes(), b, false, QStringLiteral("JOANA"), core::linhaNova);
         }},
        {"evento",
         [&] {
             const cadastros::EventoAgenda lido = cadastros::eventoAgenda(principal, evento.ID);
             principal.confirmar();
             // Events need no separate baseline: the event passed in is the one that was read, and
             // it serves for the comparison.
             return std::function<void()>(
                 [this, lido, semanal] { cadastros::alterarRecorrencia(principal, lido, semanal); });
         },
         [&] { cadastros::alterarRecorrencia(a, cadastros::eventoAgenda(a, evento.ID), diaria); },
         [&] {
             db::Consulta(a, QStringLiteral("delete from AGENDA_PERSONALIZADA where ID = :ID"))
                 .param(QStringLiteral("ID"), evento.ID)
                 .executar();
             a.confirmar();
         },
         [&] {
             // The column is cast to text so that it can be compared with the encoded form; the
             // weekly recurrence encodes as "REC1;S;1;0;".
             return valor(QStringLiteral("select cast(RECURRENCEINFO as varchar(100)) from AGENDA_PERSONALIZADA "
                                         "where ID = %1")
                              .arg(evento.ID));
         },
         [] {}, QString::fromLatin1(cadastros::codificarRecorrencia(semanal))},
    };
    for (const teste::RegistroDeDuasMesas& caso : casos) {
        // Without a code the booking is saved as new. The second round books the same employee at
        // the same start, which is accepted only if the first round left that booking deleted.
        reservada.CODIGO.clear();
        cadastros::gravarAgendamento(deA, reservada, true, QStringLiteral("JOANA"), core::linhaNova);
        cadastros::novoEventoAgenda(a, evento);
        teste::conferirRegistroDeDuasMesas(caso);
    }
}

TEST_F(AgendaBanco, ContagemDoMesPorFuncionario) {
    // Three bookings fall on the 10th and one on the 31st. The last day of March and the April
    // booking saved next check both sides of the month's end.
    for (const auto& [h, f, d] : {std::tuple{8, "000001", 10}, {9, "000001", 10}, {8, "000002", 10}, {8, "000001", 31}}) {
        Agendamento a = reserva(h, 0, f, QDate(2026, 3, d));
        cadastros::gravarAgendamento(conexoes(), a, true, QStringLiteral("X"), core::linhaNova);
    }
    Agendamento fora = reserva(8, 0, "000001", QDate(2026, 4, 1));
    cadastros::gravarAgendamento(conexoes(), fora, true, QStringLiteral("X"), core::linhaNova);

    // Any day selects its whole month, here the 17th. The result has one entry per day with
    // bookings, in date order; empty days are left out.
    const auto todos = cadastros::contagemMes(principal, QDate(2026, 3, 17));
    ASSERT_EQ(todos.size(), 2);
    EXPECT_EQ(todos[0].dia, QDate(2026, 3, 10));
    EXPECT_EQ(cadastros::legendaContagem(todos[0].quantidade), QStringLiteral("3 Agendamentos."));
    EXPECT_EQ(todos[1].dia, QDate(2026, 3, 31));
    EXPECT_EQ(todos[1].quantidade, 1);
    // With an employee code just that person's bookings are counted: RITA has one of the three on
    // the 10th.
    const auto rita = cadastros::contagemMes(principal, QDate(2026, 3, 1), QStringLiteral("000002"));
    ASSERT_EQ(rita.size(), 1);
    EXPECT_EQ(rita[0].quantidade, 1);
    EXPECT_TRUE(cadastros::contagemMes(principal, QDate(2026, 2, 1), QStringLiteral("000002")).isEmpty());
    EXPECT_EQ(cadastros::semAgendamento(QStringLiteral("RITA"), QDate(2026, 2, 5)),
              QStringLiteral("Não existe agendamento do funcionário RITA para 05/02/2026."));

    const auto dia = cadastros::agendamentosDia(principal, QDate(2026, 3, 10), QStringLiteral("000001"));
    ASSERT_EQ(dia.size(), 2);
    EXPECT_EQ(dia[0].HORA_ABERTURA, QTime(8, 0));
    EXPECT_EQ(dia[1].HORA_ABERTURA, QTime(9, 0));

    cadastros::excluirAgendamento(principal, dia[0].CODIGO);
    // Without an employee the day covers everyone: three bookings less the deleted one leave two,
    // JOANA's at 09:00 and RITA's at 08:00.
    EXPECT_EQ(cadastros::agendamentosDia(principal, QDate(2026, 3, 10)).size(), 2);
}

class VeiculoBanco : public teste::CadastroBanco {};

// Own vehicles and customers' vehicles live in different tables but draw their codes from one
// sequence.
TEST_F(VeiculoBanco, ProprioEDeClienteNaMesmaSequencia) {
    cadastros::Veiculo v;
    v.CODIGO = cadastros::novoCodigoVeiculo(econexao2);
    // A vehicle without a name must be refused. If nothing is thrown, ADD_FAILURE reports it,
    // since a plain try block would pass in silence.
    try {
        cadastros::gravarVeiculo(conexoes(), v, true, operador, core::linhaNova);
        ADD_FAILURE();
    } catch (const cadastros::ErroCadastro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Favor informar um nome válido para este veículo!"));
        EXPECT_EQ(e.titulo(), QStringLiteral("Atenção"));
    }
    v.NOME = QStringLiteral("PIPA 1");
    v.PLACA = QStringLiteral("ABC1234");
    v.ANO = QStringLiteral("2010/2011");
    cadastros::gravarVeiculo(conexoes(), v, true, operador, core::linhaNova);

    cadastros::ClienteVeiculo c;
    c.CODIGO = cadastros::novoCodigoVeiculo(econexao2);
    // The codes are consecutive although a refused and an accepted save lie between the two draws:
    // saving takes no further number. The sequence named after the customer vehicle table stays at
    // 0.
    EXPECT_EQ(c.CODIGO.toInt(), v.CODIGO.toInt() + 1);
    EXPECT_EQ(sequencia(QStringLiteral("000063")), 0);
    try {
        cadastros::gravarClienteVeiculo(principal, c, true, core::linhaNova);
        ADD_FAILURE();
    } catch (const cadastros::ErroCadastro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Favor informar um nome válido para este registro!"));
    }
    executar(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000012', 'JOSÉ')"));
    // Typed codes are padded with zeros to six digits, "12" becoming "000012", to match the way
    // customers are stored.
    c.CODCLIENTE = cadastros::codigoClienteVeiculo(QStringLiteral("12"));
    EXPECT_EQ(c.CODCLIENTE, QStringLiteral("000012"));
    c.VEICULO = QStringLiteral("GOL");
    cadastros::gravarClienteVeiculo(principal, c, true, core::linhaNova);
    EXPECT_EQ(cadastros::nomeDonoVeiculo(principal, c.CODCLIENTE), QStringLiteral("JOSÉ"));
    executar(QStringLiteral("delete from c000007 where CODIGO = '000012'"));
    // A vehicle can outlive its owner's record; the name then comes back empty and no error is
    // raised.
    EXPECT_EQ(cadastros::nomeDonoVeiculo(principal, c.CODCLIENTE), QString());

    // a change keeps the columns the screen does not edit
    executar(QStringLiteral("update c000054 set SITUACAO = 'ATIVO', LICENCIAMENTO = '2026-05-01'"));
    // Read after the direct update, so the baseline matches the stored row. The change goes into a
    // copy, and lido stays as it was read.
    cadastros::Veiculo lido = *cadastros::lerVeiculo(principal, v.CODIGO);
    cadastros::Veiculo mudado = lido;
    mudado.COR = QStringLiteral("BRANCO");
    cadastros::gravarVeiculo(conexoes(), mudado, false, operador, &lido);
    // SITUACAO was set outside the save and is still there afterwards, beside the new colour.
    EXPECT_EQ(linhas(QStringLiteral("select SITUACAO, COR from c000054")),
              (QList<QStringList>{{QStringLiteral("ATIVO"), QStringLiteral("BRANCO")}}));
}

TEST_F(VeiculoBanco, ExclusoesPedemNiveis) {
    cadastros::Veiculo v;
    v.CODIGO = cadastros::novoCodigoVeiculo(econexao2);
    v.NOME = QStringLiteral("PIPA 1");
    cadastros::gravarVeiculo(conexoes(), v, true, operador, core::linhaNova);
    cadastros::ClienteVeiculo c;
    c.CODIGO = cadastros::novoCodigoVeiculo(econexao2);
    c.VEICULO = QStringLiteral("GOL");
    cadastros::gravarClienteVeiculo(principal, c, true, core::linhaNova);

    QList<int> pedidos;
    // Makes a permission callback that grants levels up to maximo and notes each level asked for,
    // so the test can check both the answer's effect and the level required.
    const auto nivelAte = [&pedidos](int maximo) {
        return [&pedidos, maximo](const QString& op, int nivel) {
            EXPECT_EQ(op, QStringLiteral("Excluir veiculo"));
            pedidos << nivel;
            return nivel <= maximo;
        };
    };
    // A customer's vehicle asks for level 4 and an own vehicle for level 3, so limits of 3 and 2
    // each fall one short. The repeats below grant exactly what is needed.
    EXPECT_THROW(cadastros::excluirClienteVeiculo(principal, c.CODIGO, nivelAte(3)), cadastros::ErroCadastro);
    EXPECT_THROW(cadastros::excluirVeiculo(conexoes(), v.CODIGO, operador, nivelAte(2)), cadastros::ErroCadastro);
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000054")).value(0).value(0), QStringLiteral("1"));
    cadastros::excluirVeiculo(conexoes(), v.CODIGO, operador, nivelAte(3));
    cadastros::excluirClienteVeiculo(principal, c.CODIGO, nivelAte(4));
    // Each deletion asked once, whether refused or granted, in the order of the calls.
    EXPECT_EQ(pedidos, (QList<int>{4, 3, 3, 4}));
    EXPECT_TRUE(linhas(QStringLiteral("select 1 from c000054 union all select 1 from c000063")).isEmpty());
    // The log holds the own vehicle's entry and deletion. Neither the refused attempt nor the
    // customer vehicle's steps left a line.
    EXPECT_EQ(linhas(QStringLiteral("select UCMsg, UCNivel from UCLog order by UCNivel")),
              (QList<QStringList>{{QStringLiteral("Incluiu Veiculo"), QStringLiteral("1")},
                                  {QStringLiteral("Excluiu Veiculo - PIPA 1"), QStringLiteral("3")}}));
}

TEST_F(VeiculoBanco, PrimeiroDeMesmoNome) {
    for (const char* placa : {"AAA1111", "BBB2222"}) {
        cadastros::Veiculo v;
        v.CODIGO = cadastros::novoCodigoVeiculo(econexao2);
        v.NOME = QStringLiteral("PIPA");
        v.PLACA = QString::fromLatin1(placa);
        cadastros::gravarVeiculo(conexoes(), v, true, operador, core::linhaNova);
    }
    // Names are not unique, so the list repeats them, and a search by name gives the vehicle saved
    // first.
    EXPECT_EQ(cadastros::nomesVeiculos(principal), (QStringList{QStringLiteral("PIPA"), QStringLiteral("PIPA")}));
    EXPECT_EQ(cadastros::veiculoPorNome(principal, QStringLiteral("PIPA"))->PLACA, QStringLiteral("AAA1111"));
    // The whole text has to be compared as a name. Pasted into the SQL, its quotes would turn the
    // condition into one that is true for each vehicle.
    EXPECT_FALSE(cadastros::veiculoPorNome(principal, QStringLiteral("PIPA' or ''='")));
}

TEST_F(AgendaBanco, EventosLivresPorFuncionario) {
    // This event is shared: RESOURCEID holds two employee codes separated by a comma. It is
    // inserted directly, with an explicit ID.
    executar(QStringLiteral("insert into AGENDA_PERSONALIZADA (ID, START_AGE, FINISH, CAPTION, RESOURCEID, EVENTTYPE) "
                            "values (900, '2026-03-10 09:00', '2026-03-10 10:00', 'REUNIÃO', '000001,000002', 1)"));
    cadastros::EventoAgenda e;
    e.CAPTION = QStringLiteral("ENTREGA");
    e.START_AGE = QDateTime(QDate(2026, 3, 10), QTime(8, 0));
    e.FINISH = e.START_AGE.addSecs(3600);
    e.recursos = {QStringLiteral("000002")};
    cadastros::novoEventoAgenda(principal, e);
    // The ID is assigned by novoEventoAgenda and written back into the event passed in.
    EXPECT_GT(e.ID, 0);

    const QDateTime de(QDate(2026, 3, 10), QTime(0, 0)), ate(QDate(2026, 3, 11), QTime(0, 0));
    const auto captions = [&](const QStringList& recursos) {
        QStringList r;
        for (const auto& ev : cadastros::eventosAgenda(principal, de, ate, recursos))
            r << ev.CAPTION;
        return r;
    };
    // An empty list means no filter. With codes, an event shows if one of its employees is among
    // them, so the shared meeting appears for 000001 and for 000002.
    EXPECT_EQ(captions({}), (QStringList{QStringLiteral("ENTREGA"), QStringLiteral("REUNIÃO")}));
    EXPECT_EQ(captions({QStringLiteral("000001")}), QStringList{QStringLiteral("REUNIÃO")});
    // User 2 maps to employee code 000002, which the result confirms: both the delivery and the
    // meeting are assigned to that code.
    EXPECT_EQ(captions({cadastros::recursoDoUsuario(2)}), (QStringList{QStringLiteral("ENTREGA"), QStringLiteral("REUNIÃO")}));

    cadastros::EventoAgenda vazio;
    vazio.START_AGE = e.START_AGE;
    vazio.FINISH = e.FINISH;
    // The times are valid here, so the missing caption is the cause. The next attempt has a
    // caption but ends a minute before it starts.
    EXPECT_THROW(cadastros::novoEventoAgenda(principal, vazio), cadastros::ErroCadastro);
    vazio.CAPTION = QStringLiteral("X");
    vazio.FINISH = e.START_AGE.addSecs(-60);
    EXPECT_THROW(cadastros::novoEventoAgenda(principal, vazio), cadastros::ErroCadastro);
    // The two valid events are the only rows; the refused ones left nothing behind.
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from AGENDA_PERSONALIZADA")).value(0).value(0), QStringLiteral("2"));
}

TEST(RecorrenciaAgenda, CodificacaoEOcorrencias) {
    using T = cadastros::RecorrenciaAgenda::Tipo;
    // Every two weeks, three times, without an end date. The encoded form lists type letter,
    // interval, number of occurrences and end date, the last one empty here.
    const cadastros::RecorrenciaAgenda quinzenal{T::Semanal, 2, 3, {}};
    const QByteArray info = cadastros::codificarRecorrencia(quinzenal);
    EXPECT_EQ(info, QByteArray("REC1;S;2;3;"));
    const auto lida = cadastros::lerRecorrencia(info);
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->tipo, T::Semanal);
    EXPECT_EQ(lida->intervalo, 2);
    EXPECT_EQ(lida->ocorrencias, 3);
    // An event that does not recur has no encoded text at all.
    EXPECT_TRUE(cadastros::codificarRecorrencia({}).isEmpty());
    // a blob another program wrote, or a damaged one, is not read as a recurrence
    for (const char* outro : {"\x01\x02\x03", "REC1;X;1;0;", "REC1;D;0;0;", "REC1;D;1;-1;", "REC1;D;1;0;31/12/2026"})
        EXPECT_FALSE(cadastros::lerRecorrencia(QByteArray(outro))) << outro;

    // The 31st is chosen as the start because some months lack it, and the window covers the whole
    // of 2026. A case can replace the beginning of the window; the end is shared.
    const QDateTime inicio(QDate(2026, 1, 31), QTime(9, 0));
    const QDateTime de(QDate(2026, 1, 1), QTime(0, 0)), ate(QDate(2027, 1, 1), QTime(0, 0));
    // In the monthly case March returns to the 31st after February's 28th, so days are worked out
    // from the start and not from the previous occurrence. In the daily case 27 December is 330
    // days after the start, 110 steps of three; the 24th lies before the window.
    const struct {
        cadastros::RecorrenciaAgenda r;
        QDateTime de;
        QList<QDate> esperado;
    } casos[] = {
        {quinzenal, de, {QDate(2026, 1, 31), QDate(2026, 2, 14), QDate(2026, 2, 28)}},
        // the month without a 31st takes its last day; the end date stops the series
        {{T::Mensal, 1, 0, QDate(2026, 4, 30)}, de,
         {QDate(2026, 1, 31), QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)}},
        // a window long after the start: only its own occurrences
        {{T::Diaria, 3, 0, {}}, QDateTime(QDate(2026, 12, 25), QTime(0, 0)),
         {QDate(2026, 12, 27), QDate(2026, 12, 30)}},
        {{T::Anual, 1, 0, {}}, de, {QDate(2026, 1, 31)}},
        {{}, QDateTime(QDate(2026, 2, 1), QTime(0, 0)), {}},
    };
    for (const auto& c : casos) {
        QList<QDate> dias;
        for (const QDateTime& o : cadastros::ocorrencias(inicio, c.r, c.de, ate)) {
            // Occurrences change the date and keep the start's time of day.
            EXPECT_EQ(o.time(), QTime(9, 0));
            dias << o.date();
        }
        EXPECT_EQ(dias, c.esperado) << cadastros::codificarRecorrencia(c.r).toStdString();
    }
}

TEST(TextosAgenda, ArquivoDoLocalizadorSubstituiOsTextos) {
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("agendaportugues.ini"));
    // The file does not exist yet, so the built-in texts apply.
    EXPECT_EQ(cadastros::textosAgenda(arq).value(QStringLiteral("Agendar")), QStringLiteral("Agendar"));
    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Textos]\nAgendar=Marcar\nLembretes=Avisos de compromisso\nDesconhecida=X\n");
    // Closing writes the buffered text out; read before that, the file could still look empty.
    f.close();
    const auto t = cadastros::textosAgenda(arq);
    EXPECT_EQ(t.value(QStringLiteral("Agendar")), QStringLiteral("Marcar"));
    EXPECT_EQ(t.value(QStringLiteral("Lembretes")), QStringLiteral("Avisos de compromisso"));
    // A text the file does not mention keeps its default, and a key the program does not know is
    // not taken over.
    EXPECT_EQ(t.value(QStringLiteral("Dia")), QStringLiteral("Dia"));
    EXPECT_FALSE(t.contains(QStringLiteral("Desconhecida")));
}

// A recurring event shows on each of its days; reminders come due before the start for the employees shown,
// and dismissing one moves a recurring event's to its next occurrence.
TEST_F(AgendaBanco, EventosRecorrentesELembretes) {
    cadastros::EventoAgenda e;
    e.CAPTION = QStringLiteral("ESTOQUE");
    e.START_AGE = QDateTime(QDate(2026, 3, 2), QTime(8, 0));
    e.FINISH = e.START_AGE.addSecs(3600);
    e.recursos = {QStringLiteral("000001")};
    // Daily without a count or an end date, so the series goes on. The reminder settings are left
    // at their defaults, which the 07:45 check below shows to be 15 minutes before the start.
    e.recorrencia = {cadastros::RecorrenciaAgenda::Tipo::Diaria, 1, 0, {}};
    cadastros::novoEventoAgenda(principal, e);
    cadastros::EventoAgenda unico;
    unico.CAPTION = QStringLiteral("VISITA");
    unico.START_AGE = QDateTime(QDate(2026, 3, 4), QTime(14, 0));
    unico.FINISH = unico.START_AGE.addSecs(1800);
    unico.recursos = {QStringLiteral("000002")};
    unico.minutosLembrete = 30;
    cadastros::novoEventoAgenda(principal, unico);
    // Copied from an event that is already saved, with another caption and the reminder turned
    // off. It is stored as an event of its own, listed beside VISITA on the 4th.
    cadastros::EventoAgenda semLembrete = unico;
    semLembrete.CAPTION = QStringLiteral("CAFE");
    semLembrete.lembrete = false;
    cadastros::novoEventoAgenda(principal, semLembrete);

    // The window runs from midnight to the next midnight. Start and end times are put into the
    // text so that the shifted occurrences are seen to keep their duration.
    const auto dia = [&](const QDate& d) {
        QStringList r;
        for (const auto& ev : cadastros::eventosAgenda(principal, QDateTime(d, QTime(0, 0)),
                                                       QDateTime(d.addDays(1), QTime(0, 0))))
            r << ev.CAPTION + ev.START_AGE.toString(QStringLiteral(" HH:mm")) + ev.FINISH.toString(QStringLiteral("-HH:mm"));
        return r;
    };
    // The day before the series begins stays empty: occurrences are not extended backwards.
    EXPECT_EQ(dia(QDate(2026, 3, 1)), QStringList{});
    EXPECT_EQ(dia(QDate(2026, 3, 4)), (QStringList{QStringLiteral("ESTOQUE 08:00-09:00"), QStringLiteral("VISITA 14:00-14:30"),
                                                   QStringLiteral("CAFE 14:00-14:30")}));
    EXPECT_EQ(dia(QDate(2026, 5, 20)), QStringList{QStringLiteral("ESTOQUE 08:00-09:00")});

    const auto vencidos = [&](const QDateTime& agora, const QStringList& recursos = {}) {
        QStringList r;
        for (const auto& ev : cadastros::lembretesVencidos(principal, agora, recursos))
            r << ev.CAPTION;
        return r;
    };
    const QDateTime antesDoPrimeiro(QDate(2026, 3, 2), QTime(7, 44));
    EXPECT_EQ(vencidos(antesDoPrimeiro), QStringList{});
    // A reminder is due from its exact minute: 08:00 less 15 minutes is 07:45, and one minute
    // earlier nothing is due.
    EXPECT_EQ(vencidos(antesDoPrimeiro.addSecs(60)), QStringList{QStringLiteral("ESTOQUE")});  // 15 minutes before
    const QDateTime tarde(QDate(2026, 3, 4), QTime(13, 30));
    // VISITA becomes due right now, at 14:00 less 30 minutes. ESTOQUE has been due since the 2nd,
    // because nobody dismissed it. CAFE has no reminder.
    EXPECT_EQ(vencidos(tarde), (QStringList{QStringLiteral("ESTOQUE"), QStringLiteral("VISITA")}));
    EXPECT_EQ(vencidos(tarde, {QStringLiteral("000002")}), QStringList{QStringLiteral("VISITA")});

    cadastros::dispensarLembrete(principal, unico.ID, tarde);
    cadastros::dispensarLembrete(principal, e.ID, tarde);
    EXPECT_EQ(vencidos(tarde), QStringList{});
    // the daily event's next reminder: 15 minutes before the 5th's start
    EXPECT_EQ(cadastros::eventoAgenda(principal, e.ID).REMINDERDATE, QDateTime(QDate(2026, 3, 5), QTime(7, 45)));
    // Postponing counts from the given moment, so 13:30 plus 5 gives 13:35. It also brings back a
    // reminder that had been dismissed.
    cadastros::adiarLembrete(principal, unico.ID, tarde, 5);
    EXPECT_EQ(vencidos(tarde.addSecs(4 * 60)), QStringList{});
    EXPECT_EQ(vencidos(tarde.addSecs(5 * 60)), QStringList{QStringLiteral("VISITA")});

    // the recurrence changed afterwards: a single event again
    cadastros::alterarRecorrencia(principal, cadastros::eventoAgenda(principal, e.ID), {});
    EXPECT_EQ(dia(QDate(2026, 5, 20)), QStringList{});
    // Without the recurrence the event is left on its stored start, the 2nd.
    EXPECT_EQ(dia(QDate(2026, 3, 2)), QStringList{QStringLiteral("ESTOQUE 08:00-09:00")});
    // An unknown ID throws here, unlike lerAgendamento, whose optional the caller can test.
    EXPECT_THROW(cadastros::eventoAgenda(principal, 987654), cadastros::ErroCadastro);
}

}  // namespace
