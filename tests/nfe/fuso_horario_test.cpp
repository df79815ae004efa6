/*
 * Checks how the UTC offset for a state and a moment is chosen: from the computer's zone, from a
 * table of states with their summer time seasons, or from a text set by hand. The mode and the
 * manual text live in one configuration shared by the process, which the fixture resets after each
 * test. Tests of the computer's zone replace the TZ variable for the length of a block and then
 * put it back.
 */
#include "nfe/erro.h"
#include "nfe/fuso_horario.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace nfe;

namespace {

class FusoHorario : public ::testing::Test {
protected:
    // Assigning a freshly built configuration brings back the default mode as well as an empty
    // manual text.
    void TearDown() override { ObterTimeZoneConf().Assign(TTimeZoneConf()); }

    void modo(TTimeZoneModoDeteccao m) { ObterTimeZoneConf().setModoDeteccao(m); }
};

// Runs the block with the computer's zone set to `zona`.
template <class F>
void comFuso(const char* zona, F&& f) {
    // qgetenv tells an unset variable (null) from an empty one, and the restore below depends on
    // that difference.
    const QByteArray antes = qgetenv("TZ");
    qputenv("TZ", zona);
    // The C library caches the zone, so the change of TZ is applied explicitly, here and again
    // after the restore. A fatal assertion inside the block only leaves the block, so the restore
    // still runs.
    tzset();
    f();
    if (antes.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", antes);
    tzset();
}

}  // namespace

TEST_F(FusoHorario, PelaTabelaDosEstados) {
    modo(tzPCN);
    // January and March 2019 lie on either side of the end of summer time: SP goes from -02:00 to
    // -03:00 and MT from -03:00 to -04:00, while BA, AC and RR are checked in January at their
    // standard offsets. The codes 90 and 91 and an empty state give the same offsets as SP, and an
    // unknown state gives -03:00 without summer time.
    const struct {
        const char* uf;
        DataHora momento;
        const char* fuso;
    } casos[] = {
        {"SP", DataHora(2019, 1, 15), "-02:00"},  {"SP", DataHora(2019, 3, 15), "-03:00"},
        {"AM", DataHora(2019, 1, 15), "-04:00"},  {"MT", DataHora(2019, 1, 15), "-03:00"},
        {"MT", DataHora(2019, 3, 15), "-04:00"},  {"91", DataHora(2019, 1, 15), "-02:00"},
        {"90", DataHora(2019, 3, 15), "-03:00"},  {"", DataHora(2019, 1, 15), "-02:00"},
        {"BA", DataHora(2019, 1, 15), "-03:00"},  {"AC", DataHora(2019, 1, 15), "-05:00"},
        {"XX", DataHora(2019, 1, 15), "-03:00"},  {"RR", DataHora(2019, 1, 15), "-04:00"},
        // No summer time from the 2019/2020 season on.
        {"SP", DataHora(2019, 12, 15), "-03:00"}, {"SP", DataHora(2020, 1, 15), "-03:00"},
        {"MS", DataHora(2026, 1, 15), "-04:00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FusoHorarioDaUF(QString::fromLatin1(c.uf), c.momento), QString::fromLatin1(c.fuso))
            << c.uf << " " << c.momento.momento().toString().toStdString();
}

TEST_F(FusoHorario, LimitesDasTemporadasDeVerao) {
    const QString sp = QStringLiteral("SP");
    // A season starts at midnight of its first day and still includes midnight of its last:
    // 17/02/2019 00:00:00 is summer time, one second later is not. In 2012 the end moves from the
    // 19th to the 26th of February.
    const struct {
        DataHora momento;
        bool verao;
    } casos[] = {
        {DataHora(2018, 11, 3, 23, 59, 59), false}, {DataHora(2018, 11, 4), true},
        {DataHora(2019, 2, 17), true},              {DataHora(2019, 2, 17, 0, 0, 1), false},
        {DataHora(2012, 2, 19, 12), true},          {DataHora(2012, 2, 26), true},  // Carnival Sunday on the 19th
        {DataHora(2012, 2, 26, 0, 0, 1), false},    {DataHora(2016, 10, 15, 23), false},
        {DataHora(2016, 10, 16), true},             {DataHora(2019, 11, 3), false},
        {DataHora(2019, 11, 4), false},             {DataHora(2020, 1, 1), false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(HorarioDeVeraoNaUF(sp, c.momento), c.verao) << c.momento.momento().toString().toStdString();
    EXPECT_FALSE(HorarioDeVeraoNaUF(QStringLiteral("BA"), DataHora(2019, 1, 15)));
}

TEST_F(FusoHorario, TextoManualValidado) {
    modo(tzManual);
    TTimeZoneConf& conf = ObterTimeZoneConf();
    // A valid starting value lets the loop check that a refused text leaves the previous one in
    // place.
    conf.setTimeZoneStr(QStringLiteral("-02:00"));
    const struct {
        const char* valor;
        const char* mensagem;
    } recusados[] = {
        {"-03:60", "Minuto deve estar entre 0 a 59. Ex: -03:00"},
        {"-3:00", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
        {"-12:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"+15:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"+1a:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {" 03:00", "Primeiro caractere deve ser \"+,-\". Ex: -03:00"},
        {"-03-00", "Quarto caractere deve ser \":\". Ex: -03:00"},
        {"-03:0x", "Minuto deve estar entre 0 a 59. Ex: -03:00"},
    };
    // Each refused text breaks one rule, and the message shows which check caught it. "-3:00" is
    // stopped by its length before its hour is looked at, and a letter among the digits counts as
    // out of range.
    for (const auto& r : recusados) {
        try {
            conf.setTimeZoneStr(QString::fromLatin1(r.valor));
            ADD_FAILURE() << r.valor << " aceito";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(r.mensagem)) << r.valor;
        }
        EXPECT_EQ(conf.TimeZoneStr(), u"-02:00");
    }
    // Both ends of the hour range are accepted, and so are minutes other than zero. In manual mode
    // the text applies whatever the state and date: SP in January would otherwise give -02:00.
    for (const char* aceito : {"+14:00", "-11:00", "+05:30"}) {
        conf.setTimeZoneStr(QString::fromLatin1(aceito));
        EXPECT_EQ(conf.TimeZoneStr(), QString::fromLatin1(aceito));
        EXPECT_EQ(FusoHorarioDaUF(QStringLiteral("SP"), DataHora(2019, 1, 15)), QString::fromLatin1(aceito));
    }
}

TEST_F(FusoHorario, ModosETextoDoComputador) {
    // The fixture leaves the default mode in force, and that mode follows the computer: SP gets
    // the offset of Manaus.
    comFuso("America/Manaus", [&] {
        EXPECT_EQ(FusoHorarioSistema(), u"-04:00");
        TTimeZoneConf& conf = ObterTimeZoneConf();
        conf.setTimeZoneStr(QStringLiteral("-03:00"));
        EXPECT_EQ(conf.TimeZoneStr(), u"");  // outside manual mode
        EXPECT_EQ(FusoHorarioDaUF(QStringLiteral("SP"), DataHora(2019, 1, 15)), u"-04:00");

        modo(tzManual);
        // Entering manual mode starts from the computer's offset; the -03:00 set before was
        // ignored and isn't remembered.
        EXPECT_EQ(conf.TimeZoneStr(), u"-04:00");
        conf.setTimeZoneStr(QStringLiteral("-01:00"));
        // A blank text isn't an error but a return to the computer's offset, replacing the -01:00
        // just set.
        conf.setTimeZoneStr(QStringLiteral("  "));
        EXPECT_EQ(conf.TimeZoneStr(), u"-04:00");

        TTimeZoneConf copia;
        copia.Assign(conf);
        EXPECT_EQ(copia.ModoDeteccao(), tzManual);
        EXPECT_EQ(copia.TimeZoneStr(), u"-04:00");

        modo(tzPCN);
        // Leaving manual mode clears the text.
        EXPECT_EQ(conf.TimeZoneStr(), u"");
    });
    // Zero is written with a plus sign, and the second zone shows that half hours survive.
    comFuso("UTC", [] { EXPECT_EQ(FusoHorarioSistema(), u"+00:00"); });
    comFuso("Asia/Kolkata", [] { EXPECT_EQ(FusoHorarioSistema(), u"+05:30"); });
}
