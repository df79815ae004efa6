// The fiscal value types: money with four exact decimals and the date-time counted from 30/12/1899.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

namespace nfe {

// Ten-thousandths in a 64-bit integer, so sums and comparisons of totals are exact.
class Moeda {
public:
    constexpr Moeda() = default;
    static constexpr Moeda deDecimilesimos(std::int64_t v) {
        Moeda m;
        m.v_ = v;
        return m;
    }
    // Rounded to four decimals, a half away from zero; throws std::out_of_range past ±922337203685477.
    static Moeda deDouble(double v);
    // "1234.5", "-0,25": digits with one optional "." or "," and at most four decimals.
    static std::optional<Moeda> deTexto(QStringView texto);

    constexpr std::int64_t decimilesimos() const { return v_; }
    double toDouble() const { return static_cast<double>(v_) / 10000.0; }
    constexpr bool ehZero() const { return v_ == 0; }
    // Rounded to `casas` decimals (0 to 4), a half away from zero.
    QString texto(int casas, QChar separador = u'.') const;

    constexpr Moeda operator-() const { return deDecimilesimos(-v_); }
    constexpr Moeda& operator+=(Moeda o) {
        v_ += o.v_;
        return *this;
    }
    constexpr Moeda& operator-=(Moeda o) {
        v_ -= o.v_;
        return *this;
    }
    friend constexpr Moeda operator+(Moeda a, Moeda b) { return a += b; }
    friend constexpr Moeda operator-(Moeda a, Moeda b) { return a -= b; }
    friend constexpr Moeda operator*(Moeda a, std::int64_t n) { return deDecimilesimos(a.v_ * n); }
    friend constexpr auto operator<=>(Moeda, Moeda) = default;
    // So a field writer's value can be given as it is.
    operator QVariant() const;

private:
    std::int64_t v_ = 0;
};

// A naive local date-time in milliseconds from 30/12/1899 00:00; that zero means "no date".
class DataHora {
public:
    constexpr DataHora() = default;
    DataHora(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0, int ms = 0);
    static DataHora de(const QDate& data);
    static DataHora de(const QDateTime& momento);
    static constexpr DataHora deMilissegundos(std::int64_t ms) {
        DataHora d;
        d.ms_ = ms;
        return d;
    }

    constexpr std::int64_t milissegundos() const { return ms_; }
    // True when the date part is 30/12/1899, whatever the time.
    bool dataZero() const;
    QDate data() const;
    QTime hora() const;
    QDateTime momento() const;

    friend constexpr auto operator<=>(DataHora, DataHora) = default;
    operator QVariant() const;

private:
    std::int64_t ms_ = 0;
};

// Fixed-point text of a floating value: rounded, a half away from zero, from its shortest
// decimal form, so 1.005 gives "1.01" and no binary artefact shows.
QString TextoDecimal(double valor, int casas, QChar separador = u'.');

}  // namespace nfe

Q_DECLARE_METATYPE(nfe::Moeda)
Q_DECLARE_METATYPE(nfe::DataHora)
