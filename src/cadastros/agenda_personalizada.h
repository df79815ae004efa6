// The free-form scheduler's events (AGENDA_PERSONALIZADA) as the older
// scheduler screen reads, adds and reminds them. A recurrence written by this
// program (RECURRENCEINFO starting "REC1;") repeats the event; one encoded by
// another program is kept untouched and the event shows once, at its start.
#pragma once

#include "db/conexao.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace cadastros {

struct RecorrenciaAgenda {
    enum class Tipo { Nenhuma, Diaria, Semanal, Mensal, Anual };
    Tipo tipo = Tipo::Nenhuma;
    int intervalo = 1;    // every n days, weeks, months or years
    int ocorrencias = 0;  // 0: no limit
    QDate fim;            // last day an occurrence may start on; null: none
};
// "REC1;<kind>;<interval>;<occurrences>;<yyyy-MM-dd or empty>"; Nenhuma gives an empty blob.
QByteArray codificarRecorrencia(const RecorrenciaAgenda& r);
// Null for an empty blob or one this program did not write.
std::optional<RecorrenciaAgenda> lerRecorrencia(const QByteArray& info);
// The starts of the occurrences of an event starting at `inicio` that lie in [de, ate), in order.
QList<QDateTime> ocorrencias(const QDateTime& inicio, const RecorrenciaAgenda& r, const QDateTime& de,
                             const QDateTime& ate);

struct EventoAgenda {
    qint64 ID = 0;
    QDateTime START_AGE, FINISH;  // of this occurrence, for a recurring event
    QString CAPTION, MESSAGEM, LOCATION;
    QStringList recursos;  // employee codes of RESOURCEID
    RecorrenciaAgenda recorrencia;
    QByteArray RECURRENCEINFO;  // as stored, whoever wrote it
    // Reminders are on by default: REMINDERDATE = start − the minutes before it; null once dismissed.
    bool lembrete = true;
    int minutosLembrete = 15;
    QDateTime REMINDERDATE;
};

// Events with an occurrence starting in [de, ate), by start, of the given employees (all when empty).
QList<EventoAgenda> eventosAgenda(db::Conexao& conexao, const QDateTime& de, const QDateTime& ate,
                                  const QStringList& recursos = {});
// The event's row as stored (its first occurrence); ErroCadastro when it no longer exists.
EventoAgenda eventoAgenda(db::Conexao& conexao, qint64 id);
// Adds an event with a new ID and commits it; empty caption or an end before
// the start raise ErroCadastro.
void novoEventoAgenda(db::Conexao& conexao, EventoAgenda& evento);
// Changes the recurrence of the event read as `lido` (EVENTTYPE 1 while it
// repeats, 0 otherwise) and commits. An event whose start or recurrence
// changed, or that was deleted, since it was read raises
// core::RegistroAlterado and writes nothing.
void alterarRecorrencia(db::Conexao& conexao, const EventoAgenda& lido, const RecorrenciaAgenda& r);

// Reminders due at `agora` of events of the given employees (all when empty), by reminder time.
QList<EventoAgenda> lembretesVencidos(db::Conexao& conexao, const QDateTime& agora, const QStringList& recursos = {});
// Dismisses a reminder: a recurring event's moves to its next occurrence after `agora`, any other is cleared.
void dispensarLembrete(db::Conexao& conexao, qint64 id, const QDateTime& agora);
// Shows the reminder again `minutos` after `agora`.
void adiarLembrete(db::Conexao& conexao, qint64 id, const QDateTime& agora, int minutos);

// The scheduler's texts: built-in Portuguese, each replaced by the key of the same name in the [Textos] section
// of the localizer file (C:\Ombrisa\Server\ini\agendaportugues.ini by default) when it is there.
QString caminhoTextosAgenda();
QHash<QString, QString> textosAgenda(const QString& arquivo);
// The employee code a logged-in user's identifier stands for ("7" gives "000007").
QString recursoDoUsuario(int idUsuario);

}  // namespace cadastros
