#include "cadastros/agenda_personalizada.h"

#include "cadastros/erro.h"

#include <QRegularExpression>

namespace cadastros {

namespace {

// RESOURCEID holds one employee code, or several when the event is shared.
QStringList lerRecursos(const QString& texto) {
    QStringList r;
    for (const QString& p : texto.split(QRegularExpression(QStringLiteral("[^0-9A-Za-z]+")), Qt::SkipEmptyParts))
        r << p;
    return r;
}

}  // namespace

QList<EventoAgenda> eventosAgenda(db::Conexao& conexao, const QDateTime& de, const QDateTime& ate,
                                  const QStringList& recursos) {
    db::Consulta q(conexao, QStringLiteral("select ID, START_AGE, FINISH, CAPTION, MESSAGEM, LOCATION, RESOURCEID "
                                           "from AGENDA_PERSONALIZADA where START_AGE >= :DE and START_AGE < :ATE "
                                           "order by START_AGE, ID"));
    q.param(QStringLiteral("DE"), de);
    q.param(QStringLiteral("ATE"), ate);
    QList<EventoAgenda> r;
    while (q.proxima()) {
        EventoAgenda e;
        e.ID = q.inteiro(QStringLiteral("ID"));
        e.START_AGE = q.dataHora(QStringLiteral("START_AGE"));
        e.FINISH = q.ehNulo(QStringLiteral("FINISH")) ? e.START_AGE : q.dataHora(QStringLiteral("FINISH"));
        e.CAPTION = q.texto(QStringLiteral("CAPTION"));
        e.MESSAGEM = q.texto(QStringLiteral("MESSAGEM"));
        e.LOCATION = q.texto(QStringLiteral("LOCATION"));
        e.recursos = lerRecursos(q.texto(QStringLiteral("RESOURCEID")));
        bool entra = recursos.isEmpty();
        for (const QString& c : e.recursos)
            entra = entra || recursos.contains(c);
        if (entra)
            r << e;
    }
    return r;
}

void novoEventoAgenda(db::Conexao& conexao, EventoAgenda& e) {
    if (e.CAPTION.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar o assunto do agendamento!"), QStringLiteral("Atenção"));
    if (!e.START_AGE.isValid() || !e.FINISH.isValid() || e.FINISH < e.START_AGE)
        throw ErroCadastro(QStringLiteral("Favor informar um horário válido!"), QStringLiteral("Atenção"));
    db::Transacao t(conexao);
    {
        db::Consulta id(t, QStringLiteral("select gen_id(GEN_AGENDA_PERSONALIZADA_ID, 1) from rdb$database"));
        id.proxima();
        e.ID = id.valor(0).toLongLong();
    }
    db::Consulta q(t, QStringLiteral("insert into AGENDA_PERSONALIZADA (ID, START_AGE, FINISH, CAPTION, MESSAGEM, "
                                     "LOCATION, RESOURCEID, EVENTTYPE, STATE, OPTIONS, LABELCOLOR) values (:ID, "
                                     ":INICIO, :FIM, :CAPTION, :MSG, :LOCAL, :RECURSO, 0, 0, 0, 0)"));
    q.param(QStringLiteral("ID"), e.ID);
    q.param(QStringLiteral("INICIO"), e.START_AGE);
    q.param(QStringLiteral("FIM"), e.FINISH);
    q.param(QStringLiteral("CAPTION"), e.CAPTION);
    q.param(QStringLiteral("MSG"), e.MESSAGEM);
    q.param(QStringLiteral("LOCAL"), e.LOCATION);
    q.param(QStringLiteral("RECURSO"), e.recursos.join(QLatin1Char(',')));
    q.executar();
    t.confirmar();
}

QString recursoDoUsuario(int idUsuario) { return QString::number(idUsuario).rightJustified(6, QLatin1Char('0')); }

}  // namespace cadastros
