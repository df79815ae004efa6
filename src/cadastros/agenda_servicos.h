// The appointment agenda: bookings of a service for a client with an employee
// on a date and time (AGENDA), as the month and day views and the booking
// form read and write them.
#pragma once

#include "cadastros/cliente.h"
#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace cadastros {

struct Agendamento {
    QString CODIGO;
    QDate DATA_ABERTURA;
    QTime HORA_ABERTURA, HORA_ABERTURA2;
    QString CODCLI, CODFUNC, CODSERV;
    core::Moeda VALOR;
    QString OBS;
    QDateTime DATA_CONCLUSAO;  // invalid while the booking is open
    QString SERVICO;           // the service's name, not stored
};

enum class EstadoAgendamento { Pendente, Atrasado, Concluido };
// Done once finished; late when `agora` is past its date and end time.
EstadoAgendamento estadoAgendamento(const Agendamento& a, const QDateTime& agora);

// The day view's half-hour slots (0 to 47 from midnight) a booking covers:
// from 2 × start hour to 2 × end hour + 1; minutes do not count.
struct Faixa {
    int inicio = 0;
    int fim = 0;
    friend bool operator==(const Faixa&, const Faixa&) = default;
};
Faixa faixaAgendamento(const QTime& inicio, const QTime& fim);

// The end stored: the one given when "Até" is checked and it is later than the
// start, otherwise 30 minutes after the start.
QTime fimAgendamento(const QTime& inicio, bool ate, const QTime& fim);

struct ContagemDia {
    QDate dia;
    int quantidade = 0;
};
// Bookings per day of the month of `mes`, of one employee when `CODFUNC` is given.
QList<ContagemDia> contagemMes(db::Conexao& conexao, const QDate& mes, const QString& CODFUNC = {});
// The month view's item caption: "<n> Agendamentos.".
QString legendaContagem(int quantidade);
// "Não existe agendamento do funcionário <nome> para <dd/mm/yyyy>."
QString semAgendamento(const QString& nomeFuncionario, const QDate& data);

// Bookings of one day (of one employee when `CODFUNC` is given), with the
// service's name, by start time.
QList<Agendamento> agendamentosDia(db::Conexao& conexao, const QDate& dia, const QString& CODFUNC = {});
std::optional<Agendamento> lerAgendamento(db::Conexao& conexao, const QString& CODIGO);

// The names the booking form shows beside the codes; empty when none has it.
QString nomeFuncionario(db::Conexao& conexao, const QString& CODIGO);
QString nomeClienteAgenda(db::Conexao& conexao, const QString& CODIGO);

// "F2 | Concluir" of a new booking: client, employee and service are required
// ("Favor fornecer todas as infomrações necessárias."). Both for a new and a
// changed booking: another booking of the employee on that date starting at
// exactly the same time refuses it ("Já existe agendamento para o funcionário
// ..."); bookings that merely overlap are allowed. A new booking draws its code
// on "AGENDA"; the row is written and committed on the main connection. A
// finished booking cannot be changed. Refusals raise ErroCadastro titled "Varlento".
// A change given the booking as read (`lido`) over one changed or deleted
// since raises core::RegistroAlterado and writes nothing.
void validarAgendamento(db::Conexao& conexao, const Agendamento& a, bool novo, const QString& nomeFuncionario);
void gravarAgendamento(const ConexoesCliente& conexoes, Agendamento& a, bool novo, const QString& nomeFuncionario,
                       const Agendamento* lido);

// The finishing's mark, inside the caller's posting (the service-order closing):
// DATA_CONCLUSAO := `quando` on a booking still open. False when it is done or
// gone, so a booking is never finished twice.
bool concluirAgendamento(db::Conexao& conexao, const QString& CODIGO, const QDateTime& quando);

// "Del | Excluir" once released: deletes and commits.
void excluirAgendamento(db::Conexao& conexao, const QString& CODIGO);

}  // namespace cadastros
