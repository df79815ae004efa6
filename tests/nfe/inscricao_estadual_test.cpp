/*
 * Runs nfe::IEValida over sample state registration numbers and checks which ones it accepts. The
 * kValidas table drives the main test: a row must pass as written and must fail once
 * comDigitoTrocado has moved one digit, so the same data proves both acceptance and refusal. The
 * other two tests hold what a table row cannot say: malformed or misplaced input, and a GO number
 * with two accepted endings.
 */
#include "nfe/documentos.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Inscricao {
    const char* uf;
    const char* ie;
    int digitoVerificador = -1;  // position of a check digit to change; -1 for the last character
};

// Two or more numbers per state, each built from the state's check-digit rule.
const Inscricao kValidas[] = {
    {"AC", "01.004.823/001-12"}, {"AC", "0123456789001"},
    {"AL", "240000048"}, {"AL", "243123450"},
    {"AP", "030123459"}, {"AP", "030175005"}, {"AP", "030180009"},
    {"AM", "999999990"}, {"AM", "041458710"},
    {"BA", "123456-63"}, {"BA", "612345-57"}, {"BA", "1000003-06"}, {"BA", "74123457"},
    {"CE", "06000001-5"}, {"CE", "123456789"},
    {"DF", "07300001001-09"}, {"DF", "0741234500168"},
    {"ES", "999999990"}, {"ES", "082560803"},
    {"GO", "10.987.654-7"}, {"GO", "101234562"},
    {"MA", "120000385"}, {"MA", "124567894"},
    {"MT", "0013000001-9"}, {"MT", "00134567897"},
    {"MS", "283115947"}, {"MS", "283456787"},
    {"MG", "062.307.904/0081"}, {"MG", "3131234560160"},
    {"PA", "15-999999-5"}, {"PA", "151234566"},
    {"PB", "06000001-5"}, {"PB", "161234569"},
    {"PR", "123.45678-50"}, {"PR", "9012345663"},
    {"PE", "0321418-40"}, {"PE", "123456797"}, {"PE", "18.1.001.0000004-9"},
    {"PI", "012345679"}, {"PI", "198765436"},
    {"RJ", "99.999.99-3"}, {"RJ", "85123459"},
    {"RN", "20.040.040-1"}, {"RN", "20.0.040.040-0"}, {"RN", "201234564"}, {"RN", "2012345670"},
    {"RS", "224/3658792"}, {"RS", "0961234563"},
    {"RO", "101.62521-3"}, {"RO", "0000000062521-3"}, {"RO", "00000000123455"},
    {"RR", "24006628-1"}, {"RR", "241234568"},
    {"SC", "251.040.852"}, {"SC", "256123454"},
    {"SP", "110.042.490.114"}, {"SP", "112233441557"}, {"SP", "P-01100424.3/002", 11}, {"SP", "P023456784001", 9},
    {"SE", "27123456-3"}, {"SE", "276543211"},
    {"TO", "29.01.022783-6"}, {"TO", "29011234569"}, {"TO", "290123453"},
};

// Adds one to the chosen digit, with 9 going round to 0, so "07300001001-09" becomes
// "07300001001-00". Length and punctuation stay the same, which leaves the digit itself as the
// cause of a refusal. The position counts punctuation too: in "P-01100424.3/002" index 11 is the 3
// after the dot. It must point at a digit.
QString comDigitoTrocado(const Inscricao& i) {
    QString s = QString::fromLatin1(i.ie);
    const qsizetype pos = i.digitoVerificador < 0 ? s.size() - 1 : i.digitoVerificador;
    s[pos] = QChar(u'0' + (s[pos].unicode() - u'0' + 1) % 10);
    return s;
}

}  // namespace

TEST(InscricaoEstadual, NumerosValidosDeCadaEstadoEOsMesmosComUmDigitoTrocado) {
    QStringList estados;
    for (const auto& i : kValidas) {
        const QString uf = QString::fromLatin1(i.uf);
        estados << uf;
        EXPECT_TRUE(nfe::IEValida(QString::fromLatin1(i.ie), uf)) << i.uf << " " << i.ie;
        EXPECT_FALSE(nfe::IEValida(comDigitoTrocado(i), uf)) << i.uf << " " << comDigitoTrocado(i).toStdString();
    }
    // The 27 distinct codes are the 26 states and DF, so removing the last row of a state fails
    // here.
    estados.removeDuplicates();
    EXPECT_EQ(estados.size(), 27);
}

TEST(InscricaoEstadual, FormasRecusadas) {
    EXPECT_FALSE(nfe::IEValida(u""_qs, u"SP"_qs));
    EXPECT_FALSE(nfe::IEValida(u"ISENTO"_qs, u"SP"_qs));
    EXPECT_FALSE(nfe::IEValida(u"110042490114"_qs, u"RJ"_qs));   // another state's number
    EXPECT_FALSE(nfe::IEValida(u"110042490114"_qs, u"EX"_qs));
    // The state code must be in capitals, while a small "p" inside the number is accepted further
    // down.
    EXPECT_FALSE(nfe::IEValida(u"110042490114"_qs, u"sp"_qs));
    EXPECT_FALSE(nfe::IEValida(u"11004249011"_qs, u"SP"_qs));    // one digit short
    EXPECT_FALSE(nfe::IEValida(u"P120000385"_qs, u"MA"_qs));     // "P" only for SP rural producers
    EXPECT_FALSE(nfe::IEValida(u"11004249O114"_qs, u"SP"_qs));   // letter O for a zero
    EXPECT_FALSE(nfe::IEValida(u"0200000001001"_qs, u"AC"_qs)); // AC numbers begin with 01
    EXPECT_TRUE(nfe::IEValida(u"110.042.490.114"_qs, u"SP"_qs));
    EXPECT_TRUE(nfe::IEValida(u"p-01100424.3/002"_qs, u"SP"_qs));
    EXPECT_TRUE(nfe::IEValida(u"13000001-9"_qs, u"MT"_qs));      // MT completes with zeros on the left
}

TEST(InscricaoEstadual, GoiasExcecaoDoDigitoUm) {
    // The same eight digits are valid with 0 and with 1 at the end. This number cannot be a
    // kValidas row ending in 0, because comDigitoTrocado would turn it into the other valid one.
    EXPECT_TRUE(nfe::IEValida(u"110944020"_qs, u"GO"_qs));
    EXPECT_TRUE(nfe::IEValida(u"110944021"_qs, u"GO"_qs));
    EXPECT_FALSE(nfe::IEValida(u"110944022"_qs, u"GO"_qs));
}
