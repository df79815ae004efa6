// The fiscal value types: money with four exact decimals and the date-time counted from 30/12/1899.
#include "nfe/valores.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace nfe {

namespace {

// Date-times are kept as one signed count of milliseconds from a base day, and decimals are
// rounded digit by digit as text. The factories turn a date into whole days times kMsPorDia plus
// the time of day; data() and hora() split the count again. TextoDecimal prints the magnitude,
// arredondarFixo rounds it, and montar puts in the separator and the sign.
constexpr std::int64_t kMsPorDia = 86400000;

const QDate& dataBase() {
    static const QDate base(1899, 12, 30);
    return base;
}

// Rounds the fixed text of a non-negative number ("123.456") to `casas` decimals, a half away from zero.
std::string arredondarFixo(const std::string& fixo, int casas) {
    // Built by appends into one string: GCC 12 warns (-Wrestrict) on the
    // temporaries of "a + b" here at -O2 and above, a false positive.
    const std::size_t n = static_cast<std::size_t>(casas);
    const auto ponto = fixo.find('.');
    const std::size_t tamInteiro = ponto == std::string::npos ? fixo.size() : ponto;
    const std::size_t inicioFracao = ponto == std::string::npos ? fixo.size() : ponto + 1;
    const std::size_t tamFracao = fixo.size() - inicioFracao;
    std::string digitos;
    digitos.reserve(tamInteiro + n + 1);
    digitos.append(fixo, 0, tamInteiro);
    digitos.append(fixo, inicioFracao, std::min(tamFracao, n));
    // Pads a short fraction with zeros: "1.5" to 3 decimals becomes the digits "1500".
    digitos.append(n - std::min(tamFracao, n), '0');
    // The first dropped digit alone decides: "1.005" to 2 decimals keeps "100", sees 5 and becomes
    // "101", printed as "1.01".
    const bool sobe = tamFracao > n && fixo[inicioFracao + n] >= '5';
    if (sobe) {
        std::size_t i = digitos.size();
        // Carries through the nines. "9.99" to 1 decimal keeps "99", which turns into "00"; the
        // loop ends with i at 0 and a leading 1 makes "100", printed as "10.0".
        for (; i > 0; --i) {
            char& c = digitos[i - 1];
            if (c == '9') {
                c = '0';
            } else {
                ++c;
                break;
            }
        }
        if (i == 0)
            digitos.insert(digitos.begin(), '1');
    }
    const std::size_t inteiro = digitos.size() - n;
    std::string r;
    r.reserve(digitos.size() + 2);
    if (inteiro == 0)
        r.push_back('0');
    else
        r.append(digitos, 0, inteiro);
    if (n > 0) {
        r.push_back('.');
        r.append(digitos, inteiro, n);
    }
    return r;
}

QString montar(bool negativo, const std::string& fixo, QChar separador) {
    QString r = QString::fromLatin1(fixo);
    if (separador != u'.')
        r.replace(u'.', separador);
    // A value rounded down to nothing loses its sign: -0.001 to 2 decimals gives "0.00".
    const bool tudoZero = fixo.find_first_not_of("0.") == std::string::npos;
    if (negativo && !tudoZero)
        r.prepend(u'-');
    return r;
}

}  // namespace

DataHora::DataHora(int ano, int mes, int dia, int hora, int minuto, int segundo, int ms)
    : DataHora(de(QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo, ms)))) {}

DataHora DataHora::de(const QDate& data) {
    // An impossible date such as 31 February ends as the zero value, not as an error.
    if (!data.isValid())
        return {};
    return deMilissegundos(dataBase().daysTo(data) * kMsPorDia);
}

DataHora DataHora::de(const QDateTime& momento) {
    if (!momento.isValid())
        return {};
    const QTime t = momento.time();
    return deMilissegundos(dataBase().daysTo(momento.date()) * kMsPorDia + t.msecsSinceStartOfDay());
}

DataHora::operator QVariant() const { return QVariant::fromValue(*this); }

bool DataHora::dataZero() const { return ms_ >= 0 && ms_ < kMsPorDia; }

QDate DataHora::data() const {
    std::int64_t dias = ms_ / kMsPorDia;
    // Division truncates toward zero, so a negative remainder must step back one day. For -1 ms
    // the quotient is 0 and the day becomes 29/12/1899, while hora() gives 23:59:59.999.
    if (ms_ % kMsPorDia < 0)
        --dias;
    return dataBase().addDays(dias);
}

QTime DataHora::hora() const {
    std::int64_t resto = ms_ % kMsPorDia;
    if (resto < 0)
        resto += kMsPorDia;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(resto));
}

QDateTime DataHora::momento() const { return QDateTime(data(), hora()); }

QString TextoDecimal(double valor, int casas, QChar separador) {
    // NaN and the infinities print as zero with the decimals asked for.
    if (!std::isfinite(valor))
        return montar(false, arredondarFixo("0", casas), separador);
    // Large enough for any finite double in fixed form, which stays below 350 characters, so the
    // result's error code is not consulted.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valor), std::chars_format::fixed);
    return montar(valor < 0, arredondarFixo(std::string(buf, r.ptr), casas), separador);
}

}  // namespace nfe
