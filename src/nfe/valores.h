// The fiscal value types: money with four exact decimals and the date-time counted from 30/12/1899.
#pragma once

#include "moeda/moeda.h"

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

// The program's one money type: ten-thousandths in 64 bits, exact sums and comparisons.
using Moeda = core::Moeda;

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

    // The UTC offset, in minutes, the date carried in the document it was read from: writing that document again
    // gives the same text on any computer. A date made here has none and takes its state's offset.
    bool temFuso() const { return fuso_ != kSemFuso; }
    int fusoMinutos() const { return fuso_; }
    DataHora comFuso(int minutos) const {
        DataHora d = *this;
        d.fuso_ = minutos;
        return d;
    }

    // Dates compare by their local date and time; the offset read is not part of the value.
    friend constexpr bool operator==(DataHora a, DataHora b) { return a.ms_ == b.ms_; }
    friend constexpr auto operator<=>(DataHora a, DataHora b) { return a.ms_ <=> b.ms_; }
    operator QVariant() const;

private:
    static constexpr std::int32_t kSemFuso = -100000;
    std::int64_t ms_ = 0;
    std::int32_t fuso_ = kSemFuso;
};

// Fixed-point text of a floating value: rounded, a half away from zero, from its shortest
// decimal form, so 1.005 gives "1.01" and no binary artefact shows.
QString TextoDecimal(double valor, int casas, QChar separador = u'.');

}  // namespace nfe

Q_DECLARE_METATYPE(nfe::DataHora)
