// The free-form scheduler's events (AGENDA_PERSONALIZADA) as the older
// scheduler screen reads and adds them. Recurrence, reminders and task data
// are encoded by other programs: they are kept untouched, and a recurring
// event shows once, at its start.
#pragma once

#include "db/conexao.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

namespace cadastros {

struct EventoAgenda {
    qint64 ID = 0;
    QDateTime START_AGE, FINISH;
    QString CAPTION, MESSAGEM, LOCATION;
    QStringList recursos;  // employee codes of RESOURCEID
};

// Events starting in [de, ate), by start, of the given employees (all when empty).
QList<EventoAgenda> eventosAgenda(db::Conexao& conexao, const QDateTime& de, const QDateTime& ate,
                                  const QStringList& recursos = {});
// Adds an event with a new ID and commits it; empty caption or an end before
// the start raise ErroCadastro.
void novoEventoAgenda(db::Conexao& conexao, EventoAgenda& evento);
// The employee code a logged-in user's identifier stands for ("7" gives "000007").
QString recursoDoUsuario(int idUsuario);

}  // namespace cadastros
