// Date routines.
#pragma once

#include <QDateTime>

namespace core {

// The last day of Mdt's month, with Mdt's time of day.
QDateTime UltimoDiaMes(const QDateTime& Mdt);

// What a date field holds: nothing (blank or the empty mask "  /  /    "),
// a date, or text that is no date (an impossible day, a missing digit).
struct DataDigitada {
    enum Estado { Vazia, Valida, Invalida } estado = Vazia;
    QDate data{};
};

// Reads "dd/MM/yyyy" and the same eight digits typed without slashes.
DataDigitada lerDataDigitada(const QString& texto);

// The field's text for a date: "dd/MM/yyyy", empty for no date.
QString textoDataCampo(const QDate& data);

}  // namespace core
