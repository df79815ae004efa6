/*
 * Stores agenda events, expands repeating ones into dated occurrences and moves their reminders
 * along. A repeating event is a single row: RECURRENCEINFO holds the rule as text and EVENTTYPE =
 * 1 marks it, and the two must be written together because eventosAgenda selects by the mark and
 * expands by the rule. lerEvento turns each row into an event, and ocorrencias computes the dates
 * for both the listing and the next reminder. REMINDERDATE is the moment a reminder falls due, and
 * null means none is pending. Each write runs in its own transaction and ends with confirmar.
 */
#include "cadastros/agenda_personalizada.h"

#include "cadastros/erro.h"
#include "core/cadastro.h"
#include "platform/caminhos.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>

namespace cadastros {

namespace {

// RESOURCEID holds one employee code, or several when the event is shared.
QStringList lerRecursos(const QString& texto) {
    QStringList r;
    // Any run of other characters separates, so "000012,000015" gives two codes. They stay text,
    // which keeps the leading zeros that recursoDoUsuario also writes.
    for (const QString& p : texto.split(QRegularExpression(QStringLiteral("[^0-9A-Za-z]+")), Qt::SkipEmptyParts))
        r << p;
    return r;
}


// Indexed by the number of RecorrenciaAgenda::Tipo, so the order must follow that enum. Entry 0 is
// not used: encoding returns early for Nenhuma and decoding searches from 1.
const char* const kTipos[] = {"", "D", "S", "M", "A"};

QDateTime somar(const QDateTime& inicio, RecorrenciaAgenda::Tipo tipo, qint64 n) {
    switch (tipo) {
    case RecorrenciaAgenda::Tipo::Diaria: return inicio.addDays(n);
    case RecorrenciaAgenda::Tipo::Semanal: return inicio.addDays(7 * n);
    case RecorrenciaAgenda::Tipo::Mensal: return inicio.addMonths(int(n));
    case RecorrenciaAgenda::Tipo::Anual: return inicio.addYears(int(n));
    case RecorrenciaAgenda::Tipo::Nenhuma: break;
    }
    return inicio;
}

// Shared by the queries whose rows go to lerEvento, which reads columns by name; a column read
// there must be listed here.
const QString kColunasEvento = QStringLiteral(
    "ID, START_AGE, FINISH, CAPTION, MESSAGEM, LOCATION, RESOURCEID, RECURRENCEINFO, REMINDERDATE, "
    "REMINDERMINUTESBEFORESTART");

EventoAgenda lerEvento(db::Consulta& q) {
    EventoAgenda e;
    e.ID = q.inteiro(QStringLiteral("ID"));
    e.START_AGE = q.dataHora(QStringLiteral("START_AGE"));
    // An event without an end is treated as lasting no time.
    e.FINISH = q.ehNulo(QStringLiteral("FINISH")) ? e.START_AGE : q.dataHora(QStringLiteral("FINISH"));
    e.CAPTION = q.texto(QStringLiteral("CAPTION"));
    e.MESSAGEM = q.texto(QStringLiteral("MESSAGEM"));
    e.LOCATION = q.texto(QStringLiteral("LOCATION"));
    e.recursos = lerRecursos(q.texto(QStringLiteral("RESOURCEID")));
    e.RECURRENCEINFO = q.valor(QStringLiteral("RECURRENCEINFO")).toByteArray();
    // A rule that cannot be read makes the event a single one. The raw bytes stay in
    // RECURRENCEINFO, so alterarRecorrencia can still compare them with the stored row.
    e.recorrencia = lerRecorrencia(e.RECURRENCEINFO).value_or(RecorrenciaAgenda{});
    e.lembrete = !q.ehNulo(QStringLiteral("REMINDERDATE"));
    if (e.lembrete)
        e.REMINDERDATE = q.dataHora(QStringLiteral("REMINDERDATE"));
    if (!q.ehNulo(QStringLiteral("REMINDERMINUTESBEFORESTART")))
        e.minutosLembrete = int(q.inteiro(QStringLiteral("REMINDERMINUTESBEFORESTART")));
    return e;
}

// An empty filter lets everything through. Otherwise one code in common is enough, and an event
// with no codes is left out.
bool deAlgum(const EventoAgenda& e, const QStringList& recursos) {
    bool entra = recursos.isEmpty();
    for (const QString& c : e.recursos)
        entra = entra || recursos.contains(c);
    return entra;
}

}  // namespace

EventoAgenda eventoAgenda(db::Conexao& conexao, qint64 id) {
    db::Consulta q(conexao, QStringLiteral("select ") + kColunasEvento
                                + QStringLiteral(" from AGENDA_PERSONALIZADA where ID = :ID"));
    q.param(QStringLiteral("ID"), id);
    if (!q.proxima())
        throw ErroCadastro(QStringLiteral("Agendamento não encontrado!"), QStringLiteral("Atenção"));
    return lerEvento(q);
}

// A type at entry 2 of kTipos, every 2 steps, 10 times and without an end date gives
// "REC1;S;2;10;". Interval and count are raised to 1 and 0 at least, the limits lerRecorrencia
// accepts.
QByteArray codificarRecorrencia(const RecorrenciaAgenda& r) {
    if (r.tipo == RecorrenciaAgenda::Tipo::Nenhuma)
        return {};
    return QStringLiteral("REC1;%1;%2;%3;%4")
        .arg(QLatin1String(kTipos[int(r.tipo)]))
        .arg(std::max(1, r.intervalo))
        .arg(std::max(0, r.ocorrencias))
        .arg(r.fim.isValid() ? r.fim.toString(Qt::ISODate) : QString())
        .toLatin1();
}

std::optional<RecorrenciaAgenda> lerRecorrencia(const QByteArray& info) {
    // Empty parts are kept, so a text ending in a semicolon for lack of an end date still has
    // five.
    const QStringList p = QString::fromLatin1(info).split(QLatin1Char(';'));
    if (p.size() != 5 || p[0] != QLatin1String("REC1"))
        return std::nullopt;
    RecorrenciaAgenda r;
    int tipo = -1;
    for (int i = 1; i < 5; ++i)
        if (p[1] == QLatin1String(kTipos[i]))
            tipo = i;
    bool okIntervalo = false, okOcorrencias = false;
    r.intervalo = p[2].toInt(&okIntervalo);
    r.ocorrencias = p[3].toInt(&okOcorrencias);
    r.fim = QDate::fromString(p[4], Qt::ISODate);
    // An interval of 0 must not get through: ocorrencias would compute the same date at each step
    // and might never leave its loop. The end date may be missing, but not malformed.
    if (tipo < 0 || !okIntervalo || !okOcorrencias || r.intervalo < 1 || r.ocorrencias < 0
        || (!p[4].isEmpty() && !r.fim.isValid()))
        return std::nullopt;
    r.tipo = RecorrenciaAgenda::Tipo(tipo);
    return r;
}

// The window includes de and excludes ate, so adjacent windows do not list an occurrence twice. A
// count of 0 means no limit, and the end date itself still counts.
QList<QDateTime> ocorrencias(const QDateTime& inicio, const RecorrenciaAgenda& r, const QDateTime& de,
                             const QDateTime& ate) {
    QList<QDateTime> lista;
    if (r.tipo == RecorrenciaAgenda::Tipo::Nenhuma) {
        if (inicio >= de && inicio < ate)
            lista << inicio;
        return lista;
    }
    // days and weeks jump straight to the window, so an old daily event costs no walk from its start
    qint64 k = 0;
    if (de > inicio && (r.tipo == RecorrenciaAgenda::Tipo::Diaria || r.tipo == RecorrenciaAgenda::Tipo::Semanal)) {
        // One day is taken off so the jump cannot pass an occurrence. Start 1 January 08:00, every
        // 3 days, window from 31 January 00:00: 29 / 3 gives k = 9, 28 January, which the loop
        // drops, and k = 10 is 31 January 08:00.
        const qint64 dias = inicio.daysTo(de) - 1;
        const qint64 passo = r.intervalo * (r.tipo == RecorrenciaAgenda::Tipo::Semanal ? 7 : 1);
        k = std::max<qint64>(0, dias / passo);
    }
    for (;; ++k) {
        // k counts from the event's start even after the jump, so occurrences before the window
        // use up the limit too.
        if (r.ocorrencias > 0 && k >= r.ocorrencias)
            break;
        // Measured from the first start, not from the previous occurrence. A monthly event of 31
        // January falls on the last day of February and returns to 31 March.
        const QDateTime o = somar(inicio, r.tipo, k * r.intervalo);
        if (o >= ate || (r.fim.isValid() && o.date() > r.fim))
            break;
        if (o >= de)
            lista << o;
    }
    return lista;
}

// Repeating rows are fetched however old their start is, because a later occurrence may fall in
// the window; ocorrencias then decides. A single event is listed by its start alone.
QList<EventoAgenda> eventosAgenda(db::Conexao& conexao, const QDateTime& de, const QDateTime& ate,
                                  const QStringList& recursos) {
    db::Consulta q(conexao, QStringLiteral("select ") + kColunasEvento
                                + QStringLiteral(" from AGENDA_PERSONALIZADA where START_AGE < :ATE and "
                                                 "(START_AGE >= :DE or EVENTTYPE = 1) order by START_AGE, ID"));
    q.param(QStringLiteral("DE"), de);
    q.param(QStringLiteral("ATE"), ate);
    QList<EventoAgenda> r;
    while (q.proxima()) {
        const EventoAgenda e = lerEvento(q);
        if (!deAlgum(e, recursos))
            continue;
        const qint64 duracao = e.START_AGE.secsTo(e.FINISH);
        for (const QDateTime& o : ocorrencias(e.START_AGE, e.recorrencia, de, ate)) {
            // Each copy keeps the row's ID but carries the occurrence's times, with the original
            // length: 09:00 to 10:30 stays 5400 seconds.
            EventoAgenda c = e;
            c.START_AGE = o;
            c.FINISH = o.addSecs(duracao);
            r << c;
        }
    }
    // Occurrences were added event by event, so the query's order no longer holds. The stable sort
    // keeps that order among equal starts.
    std::stable_sort(r.begin(), r.end(),
                     [](const EventoAgenda& a, const EventoAgenda& b) { return a.START_AGE < b.START_AGE; });
    return r;
}

// Validates before opening the transaction. An end equal to the start is accepted. The new ID and
// the computed REMINDERDATE are written back into e.
void novoEventoAgenda(db::Conexao& conexao, EventoAgenda& e) {
    if (e.CAPTION.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar o assunto do agendamento!"), QStringLiteral("Atenção"));
    if (!e.START_AGE.isValid() || !e.FINISH.isValid() || e.FINISH < e.START_AGE)
        throw ErroCadastro(QStringLiteral("Favor informar um horário válido!"), QStringLiteral("Atenção"));
    db::Transacao t(conexao);
    {
        // A Firebird generator is not rolled back, so a failed insert leaves a gap in the numbers.
        db::Consulta id(t, QStringLiteral("select gen_id(GEN_AGENDA_PERSONALIZADA_ID, 1) from rdb$database"));
        id.proxima();
        e.ID = id.valor(0).toLongLong();
    }
    db::Consulta q(t, QStringLiteral("insert into AGENDA_PERSONALIZADA (ID, START_AGE, FINISH, CAPTION, MESSAGEM, "
                                     "LOCATION, RESOURCEID, EVENTTYPE, STATE, OPTIONS, LABELCOLOR, RECURRENCEINFO, "
                                     "REMINDERDATE, REMINDERMINUTESBEFORESTART) values (:ID, :INICIO, :FIM, :CAPTION, "
                                     ":MSG, :LOCAL, :RECURSO, :TIPO, 0, 0, 0, :REC, :LEMBRETE, :MINUTOS)"));
    const bool repete = e.recorrencia.tipo != RecorrenciaAgenda::Tipo::Nenhuma;
    // A start at 10:00 with 15 minutes gives 09:45. Negative minutes count as 0, which puts the
    // reminder at the start itself.
    e.REMINDERDATE = e.lembrete ? e.START_AGE.addSecs(-60LL * std::max(0, e.minutosLembrete)) : QDateTime();
    q.param(QStringLiteral("TIPO"), repete ? 1 : 0);
    q.param(QStringLiteral("REC"), repete ? QVariant(codificarRecorrencia(e.recorrencia)) : QVariant());
    q.param(QStringLiteral("LEMBRETE"), e.lembrete ? QVariant(e.REMINDERDATE) : QVariant());
    q.param(QStringLiteral("MINUTOS"), std::max(0, e.minutosLembrete));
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

// Pass lido as eventoAgenda returned it: its START_AGE goes into the row check, and a copy from
// eventosAgenda may carry an occurrence's start instead of the stored one. The reminder date is
// left as it was.
void alterarRecorrencia(db::Conexao& conexao, const EventoAgenda& lido, const RecorrenciaAgenda& r) {
    const bool repete = r.tipo != RecorrenciaAgenda::Tipo::Nenhuma;
    db::Transacao t(conexao);
    core::conferirLinhaLida(t, QStringLiteral("AGENDA_PERSONALIZADA"),
                            {QStringLiteral("START_AGE"), QStringLiteral("RECURRENCEINFO")},
                            {{QStringLiteral("ID"), lido.ID},
                             {QStringLiteral("START_AGE"), lido.START_AGE},
                             {QStringLiteral("RECURRENCEINFO"), lido.RECURRENCEINFO}},
                            QStringLiteral("ID"));
    db::Consulta q(t, QStringLiteral("update AGENDA_PERSONALIZADA set RECURRENCEINFO = :REC, EVENTTYPE = :TIPO "
                                     "where ID = :ID"));
    q.param(QStringLiteral("REC"), repete ? QVariant(codificarRecorrencia(r)) : QVariant());
    q.param(QStringLiteral("TIPO"), repete ? 1 : 0);
    q.param(QStringLiteral("ID"), lido.ID);
    q.executar();
    t.confirmar();
}

// A null REMINDERDATE fails the SQL comparison, so dismissed reminders stay out. Employees are
// filtered here because one column may hold several codes.
QList<EventoAgenda> lembretesVencidos(db::Conexao& conexao, const QDateTime& agora, const QStringList& recursos) {
    db::Consulta q(conexao, QStringLiteral("select ") + kColunasEvento
                                + QStringLiteral(" from AGENDA_PERSONALIZADA where REMINDERDATE <= :AGORA "
                                                 "order by REMINDERDATE, ID"));
    q.param(QStringLiteral("AGORA"), agora);
    QList<EventoAgenda> r;
    while (q.proxima()) {
        EventoAgenda e = lerEvento(q);
        if (deAlgum(e, recursos))
            r << e;
    }
    return r;
}

namespace {

// An invalid quando stores null, which switches the reminder off.
void gravarLembrete(db::Conexao& conexao, qint64 id, const QDateTime& quando) {
    db::Transacao t(conexao);
    db::Consulta q(t, QStringLiteral("update AGENDA_PERSONALIZADA set REMINDERDATE = :D where ID = :ID"));
    q.param(QStringLiteral("D"), quando.isValid() ? QVariant(quando) : QVariant());
    q.param(QStringLiteral("ID"), id);
    q.executar();
    t.confirmar();
}

}  // namespace

void dispensarLembrete(db::Conexao& conexao, qint64 id, const QDateTime& agora) {
    const EventoAgenda e = eventoAgenda(conexao, id);
    QDateTime proximo;
    if (e.recorrencia.tipo != RecorrenciaAgenda::Tipo::Nenhuma) {
        // the next occurrence whose reminder has not yet come
        const qint64 antes = 60LL * e.minutosLembrete;
        // the next one lies within one step of the recurrence
        const QDateTime desde = agora.addSecs(antes + 1);
        // The extra second in desde keeps the dismissed reminder from coming back. Daily at 10:00
        // with 15 minutes, dismissed at 09:45:00: the search starts at 10:00:01, finds tomorrow
        // 10:00 and sets tomorrow 09:45.
        const QList<QDateTime> seguintes = ocorrencias(
            e.START_AGE, e.recorrencia, desde, somar(desde, e.recorrencia.tipo, e.recorrencia.intervalo).addDays(1));
        // When the series has ended, proximo stays invalid and the reminder is cleared, as for a
        // single event.
        if (!seguintes.isEmpty())
            proximo = seguintes.first().addSecs(-antes);
    }
    gravarLembrete(conexao, id, proximo);
}

void adiarLembrete(db::Conexao& conexao, qint64 id, const QDateTime& agora, int minutos) {
    // Called only for its exception when the event does not exist.
    eventoAgenda(conexao, id);
    // Postpones by one minute at least, so the reminder is not due again at once.
    gravarLembrete(conexao, id, agora.addSecs(60LL * std::max(1, minutos)));
}

QString caminhoTextosAgenda() {
    return platform::mapearCaminho(QStringLiteral("C:\\Ombrisa\\Server\\ini\\agendaportugues.ini"));
}

QHash<QString, QString> textosAgenda(const QString& arquivo) {
    QHash<QString, QString> t{
        {QStringLiteral("Dia"), QStringLiteral("Dia")},
        {QStringLiteral("TimeLine"), QStringLiteral("TimeLine")},
        {QStringLiteral("Agendar"), QStringLiteral("Agendar")},
        {QStringLiteral("Assunto"), QStringLiteral("Assunto:")},
        {QStringLiteral("Local"), QStringLiteral("Local:")},
        {QStringLiteral("Inicio"), QStringLiteral("Início:")},
        {QStringLiteral("Fim"), QStringLiteral("Fim:")},
        {QStringLiteral("Funcionario"), QStringLiteral("Funcionário:")},
        {QStringLiteral("Mensagem"), QStringLiteral("Mensagem:")},
        {QStringLiteral("Lembrete"), QStringLiteral("Lembrete (minutos antes):")},
        {QStringLiteral("Recorrencia"), QStringLiteral("Recorrência:")},
        {QStringLiteral("Nenhuma"), QStringLiteral("Nenhuma")},
        {QStringLiteral("Diaria"), QStringLiteral("Diária")},
        {QStringLiteral("Semanal"), QStringLiteral("Semanal")},
        {QStringLiteral("Mensal"), QStringLiteral("Mensal")},
        {QStringLiteral("Anual"), QStringLiteral("Anual")},
        {QStringLiteral("Intervalo"), QStringLiteral("A cada:")},
        {QStringLiteral("Ocorrencias"), QStringLiteral("Ocorrências (0 = sem fim):")},
        {QStringLiteral("Lembretes"), QStringLiteral("Lembretes")},
        {QStringLiteral("Dispensar"), QStringLiteral("Dispensar")},
        {QStringLiteral("Adiar"), QStringLiteral("Adiar 5 minutos")},
        {QStringLiteral("EditarRecorrencia"), QStringLiteral("Recorrência")},
    };
    if (!QFile::exists(arquivo))
        return t;
    QSettings ini(arquivo, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Textos"));
    // Only captions already in the table can be replaced, under the same spelling; other keys are
    // ignored. A key present with an empty value blanks its caption.
    for (const QString& chave : ini.childKeys())
        if (t.contains(chave))
            t.insert(chave, ini.value(chave).toString());
    return t;
}

// 12 becomes "000012". Codes are compared as text, so the padding has to match RESOURCEID; a
// number longer than six digits is kept whole.
QString recursoDoUsuario(int idUsuario) { return QString::number(idUsuario).rightJustified(6, QLatin1Char('0')); }

}  // namespace cadastros
