// The fiscal value types: money with four exact decimals and the date-time counted from 30/12/1899.
#include "nfe/valores.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace nfe {

namespace {

constexpr std::int64_t kMsPorDia = 86400000;

const QDate& dataBase() {
    static const QDate base(1899, 12, 30);
    return base;
}

// Rounds the fixed text of a non-negative number ("123.456") to `casas` decimals, a half away from zero.
std::string arredondarFixo(const std::string& fixo, int casas) {
    const auto ponto = fixo.find('.');
    std::string inteiro = fixo.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? std::string() : fixo.substr(ponto + 1);
    bool sobe = false;
    if (static_cast<int>(fracao.size()) > casas) {
        sobe = fracao[static_cast<std::size_t>(casas)] >= '5';
        fracao.resize(static_cast<std::size_t>(casas));
    }
    fracao.append(static_cast<std::size_t>(casas) - fracao.size(), '0');
    std::string digitos = inteiro + fracao;
    if (sobe) {
        int i = static_cast<int>(digitos.size()) - 1;
        for (; i >= 0; --i) {
            if (digitos[static_cast<std::size_t>(i)] == '9') {
                digitos[static_cast<std::size_t>(i)] = '0';
            } else {
                ++digitos[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0)
            digitos.insert(digitos.begin(), '1');
    }
    const std::size_t tamInteiro = digitos.size() - static_cast<std::size_t>(casas);
    std::string r = digitos.substr(0, tamInteiro);
    if (r.empty())
        r = "0";
    if (casas > 0)
        r += "." + digitos.substr(tamInteiro);
    return r;
}

QString montar(bool negativo, const std::string& fixo, QChar separador) {
    QString r = QString::fromLatin1(fixo);
    if (separador != u'.')
        r.replace(u'.', separador);
    const bool tudoZero = fixo.find_first_not_of("0.") == std::string::npos;
    if (negativo && !tudoZero)
        r.prepend(u'-');
    return r;
}

}  // namespace

Moeda Moeda::deDouble(double v) {
    // Beyond this the ten-thousandths no longer fit 64 bits.
    if (!std::isfinite(v) || std::fabs(v) >= 922337203685477.0)
        throw std::out_of_range("valor fora do intervalo de Moeda");
    const std::string fixo = TextoDecimal(std::fabs(v), 4).toStdString();
    std::int64_t n = 0;
    for (char c : fixo)
        if (c != '.')
            n = n * 10 + (c - '0');
    return deDecimilesimos(v < 0 ? -n : n);
}

std::optional<Moeda> Moeda::deTexto(QStringView texto) {
    QStringView t = texto.trimmed();
    bool negativo = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negativo = t.front() == u'-';
        t = t.mid(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    std::int64_t n = 0;
    int casas = -1;
    bool algumDigito = false;
    for (QChar c : t) {
        if (c == u'.' || c == u',') {
            if (casas >= 0)
                return std::nullopt;
            casas = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || casas >= 4)
            return std::nullopt;
        if (__builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, c.unicode() - u'0', &n))
            return std::nullopt;
        algumDigito = true;
        if (casas >= 0)
            ++casas;
    }
    if (!algumDigito)
        return std::nullopt;
    for (int i = casas < 0 ? 0 : casas; i < 4; ++i)
        if (__builtin_mul_overflow(n, 10, &n))
            return std::nullopt;
    return deDecimilesimos(negativo ? -n : n);
}

Moeda::operator QVariant() const { return QVariant::fromValue(*this); }

QString Moeda::texto(int casas, QChar separador) const {
    const std::uint64_t abs = v_ < 0 ? 0 - static_cast<std::uint64_t>(v_) : static_cast<std::uint64_t>(v_);
    std::string fixo = std::to_string(abs / 10000) + ".";
    const std::string frac = std::to_string(abs % 10000);
    fixo += std::string(4 - frac.size(), '0') + frac;
    return montar(v_ < 0, arredondarFixo(fixo, casas), separador);
}

DataHora::DataHora(int ano, int mes, int dia, int hora, int minuto, int segundo, int ms)
    : DataHora(de(QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo, ms)))) {}

DataHora DataHora::de(const QDate& data) {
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
    if (!std::isfinite(valor))
        return montar(false, arredondarFixo("0", casas), separador);
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valor), std::chars_format::fixed);
    return montar(valor < 0, arredondarFixo(std::string(buf, r.ptr), casas), separador);
}

}  // namespace nfe
