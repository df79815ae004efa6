// The UTC offset of a state at a moment, its summer time, and the process-wide time-zone settings.
#include "nfe/fuso_horario.h"

#include "nfe/erro.h"
#include "nfe/textos.h"

#include <QDateTime>
#include <QStringList>

namespace nfe {

namespace {

// AC is in neither this list nor the next, as FusoHorarioDaUF handles it by itself.
const QStringList kFusoMenos4 = {u"AM"_qs, u"RR"_qs, u"RO"_qs, u"MT"_qs, u"MS"_qs};
const QStringList kFusoMenos3 = {u"AP"_qs, u"PA"_qs, u"MA"_qs, u"PI"_qs, u"TO"_qs, u"GO"_qs, u"CE"_qs,
                                 u"RN"_qs, u"PB"_qs, u"PE"_qs, u"AL"_qs, u"SE"_qs, u"BA"_qs, u"MG"_qs,
                                 u"ES"_qs, u"RJ"_qs, u"SP"_qs, u"PR"_qs, u"SC"_qs, u"RS"_qs, u"DF"_qs};
// MT and MS are the only states here that also stand in the -4 list. The comparison is exact, so
// codes have to come in upper case.
const QStringList kComHorarioDeVerao = {u"MT"_qs, u"MS"_qs, u"GO"_qs, u"MG"_qs, u"ES"_qs, u"RJ"_qs,
                                        u"SP"_qs, u"PR"_qs, u"SC"_qs, u"RS"_qs, u"DF"_qs};

// Summer time was abolished in 2019: the 2018/2019 season is the last one.
constexpr int kUltimaTemporadaDeVerao = 2018;

// Goes to the first Sunday of the month and adds whole weeks: 1 October 2017 is a Sunday, so the
// third one is the 15th.
QDate domingoDeNumero(int ano, int mes, int ordem) {
    QDate d(ano, mes, 1);
    while (d.dayOfWeek() != Qt::Sunday)
        d = d.addDays(1);
    return d.addDays(7 * (ordem - 1));
}

// The sum a + b counts days from 22 March, and from 10 on the date falls in April. For 2018, a =
// 100 % 30 = 10 and b = 77 % 7 = 0, which gives 1 April.
QDate pascoa(int ano) {
    const int a = (19 * (ano % 19) + 24) % 30;
    const int b = (2 * (ano % 4) + 4 * (ano % 7) + 6 * a + 5) % 7;
    return a + b < 10 ? QDate(ano, 3, a + b + 22) : QDate(ano, 4, a + b - 9);
}

QDate inicioDoVerao(int ano) { return ano < 2018 ? domingoDeNumero(ano, 10, 3) : domingoDeNumero(ano, 11, 1); }

// Ends on the third Sunday of February, or a week later when that is Carnival Sunday, 49 days
// before Easter. In 2015 Easter is 5 April, so 15 February is Carnival Sunday and the end moves to
// the 22nd.
QDate fimDoVerao(int ano) {
    const QDate fim = domingoDeNumero(ano, 2, 3);
    return fim == pascoa(ano).addDays(-49) ? fim.addDays(7) : fim;
}

QString textoDoDeslocamento(int minutos) {
    const QChar sinal = minutos < 0 ? u'-' : u'+';
    // The sign is taken off before the division so that it appears once: -210 gives "-03:30". Zero
    // counts as positive, "+00:00".
    const int m = std::abs(minutos);
    return sinal + NumeroComZeros(m / 60, 2) + u':' + NumeroComZeros(m % 60, 2);
}

bool ehDigitos(QStringView t) { return !t.isEmpty() && TextoNumerico(t.toString()); }

}  // namespace

// Keeps the rule that texto_ is empty outside manual mode; FusoHorarioDaUF reads the text only in
// that mode.
void TTimeZoneConf::setModoDeteccao(TTimeZoneModoDeteccao modo) {
    modo_ = modo;
    if (modo_ != tzManual)
        texto_.clear();
    else if (texto_.isEmpty())
        texto_ = FusoHorarioSistema();
}

void TTimeZoneConf::setTimeZoneStr(const QString& valor) {
    if (valor == texto_)
        return;
    // Outside manual mode the value is dropped without being checked, so a malformed one raises
    // nothing here.
    if (modo_ != tzManual) {
        texto_.clear();
        return;
    }
    if (Aparar(valor).isEmpty()) {
        texto_ = FusoHorarioSistema();
        return;
    }
    if (valor.size() != 6)
        throw Erro(QStringLiteral("Tamanho de TimeZone deve ser 6. Ex: -03:00"));
    if (valor[0] != u'+' && valor[0] != u'-')
        throw Erro(QStringLiteral("Primeiro caractere deve ser \"+,-\". Ex: -03:00"));
    if (valor[3] != u':')
        throw Erro(QStringLiteral("Quarto caractere deve ser \":\". Ex: -03:00"));
    // The sign is read together with the hour, "-03" giving -3, so one range covers both
    // directions.
    const int hora = valor.left(3).toInt();
    if (!ehDigitos(QStringView(valor).mid(1, 2)) || hora < -11 || hora > 14)
        throw Erro(QStringLiteral("Hora deve estar entre -11 a +14. Ex: -03:00"));
    // The upper limit alone would accept "-3" or "ab", which toInt reads as -3 and 0; the test on
    // the characters rejects them.
    const int minuto = valor.mid(4, 2).toInt();
    if (!ehDigitos(QStringView(valor).mid(4, 2)) || minuto > 59)
        throw Erro(QStringLiteral("Minuto deve estar entre 0 a 59. Ex: -03:00"));
    // Assigned only after the last check, so a rejected value leaves the earlier text in place.
    texto_ = valor;
}

void TTimeZoneConf::Assign(const TTimeZoneConf& outro) {
    modo_ = outro.modo_;
    texto_ = outro.texto_;
}

TTimeZoneConf& ObterTimeZoneConf() {
    static TTimeZoneConf conf;
    return conf;
}

bool HorarioDeVeraoNaUF(const QString& uf, const DataHora& momento) {
    if (!kComHorarioDeVerao.contains(uf))
        return false;
    const QDate dia = momento.data();
    // A season is named by the year it starts in, so January to September belong to the year
    // before: 10 January 2019 is tested against the 2018 season, from 4 November 2018 to 17
    // February 2019, both limits included.
    const int ano = dia.month() < 10 ? dia.year() - 1 : dia.year();
    if (ano > kUltimaTemporadaDeVerao)
        return false;
    const DataHora inicio = DataHora::de(inicioDoVerao(ano));
    const DataHora fim = DataHora::de(fimDoVerao(ano + 1));
    return momento >= inicio && momento <= fim;
}

QString FusoHorarioDaUF(const QString& uf, const DataHora& momento) {
    // A date read from a document keeps the offset it was written with, whatever this computer's settings.
    if (momento.temFuso())
        return textoDoDeslocamento(momento.fusoMinutos());
    const TTimeZoneConf& conf = ObterTimeZoneConf();
    switch (conf.ModoDeteccao()) {
    case tzSistema: return FusoHorarioSistema();
    case tzManual: return conf.TimeZoneStr();
    case tzPCN: break;
    }
    // An empty state and the codes "90" and "91" count as DF, summer time included.
    const QString estado = (uf.isEmpty() || uf == u"90" || uf == u"91") ? QStringLiteral("DF") : uf;
    const int verao = HorarioDeVeraoNaUF(estado, momento) ? 1 : 0;
    // For MT on 10 January 2019 verao is 1, so (-4 + 1) * 60 = -180 minutes gives "-03:00".
    if (kFusoMenos4.contains(estado))
        return textoDoDeslocamento((-4 + verao) * 60);
    if (kFusoMenos3.contains(estado))
        return textoDoDeslocamento((-3 + verao) * 60);
    if (estado == u"AC")
        return QStringLiteral("-05:00");
    // A code in none of the lists gets this fixed offset, without summer time.
    return QStringLiteral("-03:00");
}

// This is the offset of the moment of the call; a past date written in the tzSistema mode gets
// today's offset, not the one valid on that date.
QString FusoHorarioSistema() { return textoDoDeslocamento(QDateTime::currentDateTime().offsetFromUtc() / 60); }

}  // namespace nfe
