/*
 * Reads, checks and writes the bookings of AGENDA with SQL run on the caller's connection. The day
 * list and the single lookup share one select and one row mapper, so both fill the same fields. A
 * save runs in a fixed order: the row as read is demanded and looked up, the booking validated, a
 * code drawn if it is new, and only then a transaction compares the stored row with the one read
 * and writes. Saving and deleting commit by themselves, while finishing is one conditional update
 * that leaves the commit to its caller. Refusals leave as exceptions.
 */
#include "cadastros/agenda_servicos.h"

#include "cadastros/erro.h"
#include "core/cadastro.h"
#include "core/codigos.h"

namespace cadastros {

namespace {

const QString kTitulo = QStringLiteral("Varlento");

// The left join keeps a booking whose service code matches no row of c000011. The text ends before
// any where clause because each caller appends its own, and those clauses must use the "a." prefix
// since CODIGO exists in both tables.
const QString kSelecao = QStringLiteral(
    "select a.CODIGO, a.DATA_ABERTURA, a.HORA_ABERTURA, a.HORA_ABERTURA2, a.CODCLI, a.CODFUNC, a.CODSERV, a.VALOR, "
    "a.OBS, a.DATA_CONCLUSAO, s.SERVICO from AGENDA a left join c000011 s on s.CODIGO = a.CODSERV");

// Maps the current row of a kSelecao query, so proxima() must have returned true just before.
Agendamento lerLinha(db::Consulta& q) {
    Agendamento a;
    a.CODIGO = q.texto(QStringLiteral("CODIGO"));
    a.DATA_ABERTURA = q.data(QStringLiteral("DATA_ABERTURA"));
    a.HORA_ABERTURA = q.valor(QStringLiteral("HORA_ABERTURA")).toTime();
    a.HORA_ABERTURA2 = q.valor(QStringLiteral("HORA_ABERTURA2")).toTime();
    a.CODCLI = q.texto(QStringLiteral("CODCLI"));
    a.CODFUNC = q.texto(QStringLiteral("CODFUNC"));
    a.CODSERV = q.texto(QStringLiteral("CODSERV"));
    a.VALOR = q.moeda(QStringLiteral("VALOR"));
    a.OBS = q.texto(QStringLiteral("OBS"));
    // On a null the field keeps its invalid default, and that invalidity is how estadoAgendamento
    // and validarAgendamento recognise an open booking.
    if (!q.ehNulo(QStringLiteral("DATA_CONCLUSAO")))
        a.DATA_CONCLUSAO = q.dataHora(QStringLiteral("DATA_CONCLUSAO"));
    a.SERVICO = q.texto(QStringLiteral("SERVICO"));
    return a;
}

// The columns compared before a change is written. SERVICO stays out because it comes from the
// join, not from AGENDA; the names must match the keys linhaLida fills.
const QStringList kColunasLidas = {QStringLiteral("DATA_ABERTURA"), QStringLiteral("HORA_ABERTURA"),
                                   QStringLiteral("HORA_ABERTURA2"), QStringLiteral("CODCLI"),
                                   QStringLiteral("CODFUNC"),       QStringLiteral("CODSERV"),
                                   QStringLiteral("VALOR"),         QStringLiteral("OBS"),
                                   QStringLiteral("DATA_CONCLUSAO")};

// An open booking gives a null QVariant for DATA_CONCLUSAO instead of one wrapping an invalid
// date, so that it stands for the column's null.
core::LinhaLida linhaLida(const Agendamento& a) {
    return {{QStringLiteral("CODIGO"), a.CODIGO},
            {QStringLiteral("DATA_ABERTURA"), a.DATA_ABERTURA},
            {QStringLiteral("HORA_ABERTURA"), a.HORA_ABERTURA},
            {QStringLiteral("HORA_ABERTURA2"), a.HORA_ABERTURA2},
            {QStringLiteral("CODCLI"), a.CODCLI},
            {QStringLiteral("CODFUNC"), a.CODFUNC},
            {QStringLiteral("CODSERV"), a.CODSERV},
            {QStringLiteral("VALOR"), QVariant::fromValue(a.VALOR)},
            {QStringLiteral("OBS"), a.OBS},
            {QStringLiteral("DATA_CONCLUSAO"), a.DATA_CONCLUSAO.isValid() ? QVariant(a.DATA_CONCLUSAO) : QVariant()}};
}

// The table name is joined into the SQL because it cannot be a bound parameter; the callers below
// pass fixed names. A code without a row gives an empty string.
QString nomePorCodigo(db::Conexao& conexao, const QString& tabela, const QString& CODIGO) {
    db::Consulta q(conexao, QStringLiteral("select NOME from ") + tabela + QStringLiteral(" where CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), CODIGO);
    return q.proxima() ? q.texto(QStringLiteral("NOME")) : QString();
}

}  // namespace

// The finished test comes first, so a booking closed long after its end is still Concluido. The
// comparison is strict: one ending at 10:00 is Pendente at exactly 10:00 and Atrasado after it.
EstadoAgendamento estadoAgendamento(const Agendamento& a, const QDateTime& agora) {
    if (a.DATA_CONCLUSAO.isValid())
        return EstadoAgendamento::Concluido;
    if (agora > QDateTime(a.DATA_ABERTURA, a.HORA_ABERTURA2))
        return EstadoAgendamento::Atrasado;
    return EstadoAgendamento::Pendente;
}

// 09:30 to 10:15 gives 18 and 21, that is 09:00 up to the slot starting at 10:30; the + 1 takes in
// the second half of the end hour.
Faixa faixaAgendamento(const QTime& inicio, const QTime& fim) { return {2 * inicio.hour(), 2 * fim.hour() + 1}; }

// From 14:00, a checked end of 14:45 is kept, while a checked 13:00 falls back to 14:30.
QTime fimAgendamento(const QTime& inicio, bool ate, const QTime& fim) {
    if (ate && fim.isValid() && fim > inicio)
        return fim;
    // past 23:30 the half hour would wrap to the small hours of the same date
    const QTime meiaHora = inicio.addSecs(30 * 60);
    // QTime wraps at midnight: 23:40 becomes 00:10, which is earlier than the start, so the end is
    // held at 23:59:59. A start of exactly 23:30 gives 00:00 and is held too.
    return meiaHora < inicio ? QTime(23, 59, 59) : meiaHora;
}

// Both bounds are inclusive, from day 1 to the month's last day. Days without bookings have no
// entry, so the list can be shorter than the month. The employee filter and its parameter are
// added under the same condition, since the parameter exists only in that text.
QList<ContagemDia> contagemMes(db::Conexao& conexao, const QDate& mes, const QString& CODFUNC) {
    const QDate primeiro(mes.year(), mes.month(), 1);
    const QDate ultimo(mes.year(), mes.month(), mes.daysInMonth());
    QString sql = QStringLiteral("select data_abertura, count(*) as QUANTIDADE from AGENDA "
                                 "where data_abertura >= :DATAAB and data_abertura <= :DATAABB");
    if (!CODFUNC.isEmpty())
        sql += QStringLiteral(" and CODFUNC = :CODFUNC");
    sql += QStringLiteral(" group by data_abertura order by data_abertura");
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("DATAAB"), primeiro);
    q.param(QStringLiteral("DATAABB"), ultimo);
    if (!CODFUNC.isEmpty())
        q.param(QStringLiteral("CODFUNC"), CODFUNC);
    QList<ContagemDia> r;
    while (q.proxima())
        r << ContagemDia{q.data(QStringLiteral("DATA_ABERTURA")), static_cast<int>(q.inteiro(QStringLiteral("QUANTIDADE")))};
    return r;
}

QString legendaContagem(int quantidade) { return QString::number(quantidade) + QStringLiteral(" Agendamentos."); }

QString semAgendamento(const QString& nomeFuncionario, const QDate& data) {
    return QStringLiteral("Não existe agendamento do funcionário ") + nomeFuncionario + QStringLiteral(" para ") +
           data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(".");
}

QList<Agendamento> agendamentosDia(db::Conexao& conexao, const QDate& dia, const QString& CODFUNC) {
    QString sql = kSelecao + QStringLiteral(" where a.DATA_ABERTURA = :DATA");
    if (!CODFUNC.isEmpty())
        sql += QStringLiteral(" and a.CODFUNC = :CODFUNC");
    // CODIGO settles the order of bookings that start at the same time.
    sql += QStringLiteral(" order by a.HORA_ABERTURA, a.CODIGO");
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("DATA"), dia);
    if (!CODFUNC.isEmpty())
        q.param(QStringLiteral("CODFUNC"), CODFUNC);
    QList<Agendamento> r;
    while (q.proxima())
        r << lerLinha(q);
    return r;
}

std::optional<Agendamento> lerAgendamento(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, kSelecao + QStringLiteral(" where a.CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), CODIGO);
    if (!q.proxima())
        return std::nullopt;
    return lerLinha(q);
}

QString nomeFuncionario(db::Conexao& conexao, const QString& CODIGO) {
    return nomePorCodigo(conexao, QStringLiteral("c000008"), CODIGO);
}

QString nomeClienteAgenda(db::Conexao& conexao, const QString& CODIGO) {
    return nomePorCodigo(conexao, QStringLiteral("c000007"), CODIGO);
}

// The first check that fails decides the message: for a change, existence and open state; then the
// time clash; then the required codes; last the date. `nomeFunc` serves only the clash message.
void validarAgendamento(db::Conexao& conexao, const Agendamento& a, bool novo, const QString& nomeFunc) {
    if (!novo) {
        const auto gravado = lerAgendamento(conexao, a.CODIGO);
        if (!gravado)
            throw ErroCadastro(QStringLiteral("Registro não encontrado!!"), kTitulo);
        if (gravado->DATA_CONCLUSAO.isValid())
            throw ErroCadastro(QStringLiteral("Este agendamento já foi finalizado e não pode ser alterado."), kTitulo);
    }
    // Finished bookings count as well, since the query does not look at DATA_CONCLUSAO.
    db::Consulta q(conexao, QStringLiteral("select count(*) from AGENDA where CODFUNC = :CODFUNC and "
                                           "DATA_ABERTURA = :DATA and HORA_ABERTURA = :HORA and CODIGO <> :CODIGO"));
    q.param(QStringLiteral("CODFUNC"), a.CODFUNC);
    q.param(QStringLiteral("DATA"), a.DATA_ABERTURA);
    q.param(QStringLiteral("HORA"), a.HORA_ABERTURA);
    // A change leaves its own row out; otherwise saving it with the time untouched would clash
    // with itself.
    q.param(QStringLiteral("CODIGO"), novo ? QString() : a.CODIGO);
    if (q.proxima() && q.valor(0).toLongLong() > 0)
        throw ErroCadastro(QStringLiteral("Já existe agendamento para o funcionário ") + nomeFunc +
                               QStringLiteral(" para o horário ") + a.HORA_ABERTURA.toString(QStringLiteral("HH:mm")) +
                               QStringLiteral(" do dia ") + a.DATA_ABERTURA.toString(QStringLiteral("dd/MM/yyyy")),
                           kTitulo);
    // A code made only of spaces counts as missing.
    if (novo && (a.CODCLI.trimmed().isEmpty() || a.CODFUNC.trimmed().isEmpty() || a.CODSERV.trimmed().isEmpty()))
        throw ErroCadastro(QStringLiteral("Favor fornecer todas as infomrações necessárias."), kTitulo);
    if (!a.DATA_ABERTURA.isValid())
        throw ErroCadastro(QStringLiteral("Favor informar uma data válida!"), kTitulo);
}

// A new booking gets its code written into `a` before the insert, so `a` keeps that code even if
// the insert then fails. `lido` is used only for a change.
void gravarAgendamento(const ConexoesCliente& conexoes, Agendamento& a, bool novo, const QString& nomeFunc,
                       const Agendamento* lido) {
    // Must stay ahead of the lookup below, which dereferences `lido`.
    if (!novo)
        core::exigirLinhaLida(lido, QStringLiteral("AGENDA"));
    // a booking deleted since it was read is the other desk's work, not a missing record
    if (!novo && !lerAgendamento(conexoes.Conexao, lido->CODIGO))
        throw core::RegistroAlterado();
    // Runs after the lookup above, or a deleted booking would be reported here as not found
    // instead of as changed by someone else.
    validarAgendamento(conexoes.Conexao, a, novo, nomeFunc);
    // Drawn after validation, so a refused booking uses up no code, and on econexao2, outside the
    // transaction opened next.
    if (novo)
        a.CODIGO = core::codifica(conexoes.econexao2, QStringLiteral("AGENDA"));
    db::Transacao t(conexoes.Conexao);
    // The comparison shares the transaction of the update, and a difference stops the save before
    // anything is written.
    if (!novo)
        core::conferirLinhaLida(t, QStringLiteral("AGENDA"), kColunasLidas, linhaLida(*lido));
    // Both statements use the same nine parameter names, so one block of binds serves either. The
    // update repeats the open-booking condition in case the booking was finished after validation.
    db::Consulta q(t, novo ? QStringLiteral("insert into AGENDA (CODIGO, DATA_ABERTURA, CODCLI, CODFUNC, CODSERV, OBS, "
                                            "VALOR, HORA_ABERTURA, HORA_ABERTURA2) values (:CODIGO, :DATA, :CODCLI, "
                                            ":CODFUNC, :CODSERV, :OBS, :VALOR, :HORA, :HORA2)")
                           : QStringLiteral("update AGENDA set DATA_ABERTURA = :DATA, CODCLI = :CODCLI, CODFUNC = "
                                            ":CODFUNC, CODSERV = :CODSERV, OBS = :OBS, VALOR = :VALOR, HORA_ABERTURA "
                                            "= :HORA, HORA_ABERTURA2 = :HORA2 where CODIGO = :CODIGO and "
                                            "DATA_CONCLUSAO is null"));
    q.param(QStringLiteral("CODIGO"), a.CODIGO);
    q.param(QStringLiteral("DATA"), a.DATA_ABERTURA);
    q.param(QStringLiteral("CODCLI"), a.CODCLI);
    q.param(QStringLiteral("CODFUNC"), a.CODFUNC);
    q.param(QStringLiteral("CODSERV"), a.CODSERV);
    q.param(QStringLiteral("OBS"), a.OBS);
    q.param(QStringLiteral("VALOR"), QVariant::fromValue(a.VALOR));
    q.param(QStringLiteral("HORA"), a.HORA_ABERTURA);
    q.param(QStringLiteral("HORA2"), a.HORA_ABERTURA2);
    // No row touched means the update found no open booking of that code; the exception leaves
    // before the transaction is confirmed.
    if (q.executar() == 0)
        throw ErroCadastro(QStringLiteral("Registro não encontrado!!"), kTitulo);
    t.confirmar();
}

// Test and mark are one statement, so a second call for the same booking matches no row, returns
// false and keeps the first date.
bool concluirAgendamento(db::Conexao& conexao, const QString& CODIGO, const QDateTime& quando) {
    db::Consulta q(conexao, QStringLiteral("update AGENDA set DATA_CONCLUSAO = :QUANDO where CODIGO = :CODIGO and "
                                           "DATA_CONCLUSAO is null"));
    q.param(QStringLiteral("QUANDO"), quando).param(QStringLiteral("CODIGO"), CODIGO);
    return q.executar() > 0;
}

// The row count is not looked at: a code already gone ends without an error.
void excluirAgendamento(db::Conexao& conexao, const QString& CODIGO) {
    db::Transacao t(conexao);
    db::Consulta q(t, QStringLiteral("delete from AGENDA where CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), CODIGO);
    q.executar();
    t.confirmar();
}

}  // namespace cadastros
