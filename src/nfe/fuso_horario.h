// The UTC offset of a state at a moment, its summer time, and the process-wide time-zone settings.
#pragma once

#include "nfe/valores.h"

#include <QString>

namespace nfe {

enum TTimeZoneModoDeteccao { tzSistema, tzPCN, tzManual };

class TTimeZoneConf {
public:
    TTimeZoneModoDeteccao ModoDeteccao() const { return modo_; }
    // Leaving or staying out of manual mode empties the text; entering it with no text takes the computer's offset.
    void setModoDeteccao(TTimeZoneModoDeteccao modo);
    const QString& TimeZoneStr() const { return texto_; }
    // Outside manual mode the text stays empty; in it the value must look like "-03:00" or nfe::Erro is raised.
    void setTimeZoneStr(const QString& valor);
    void Assign(const TTimeZoneConf& outro);

private:
    TTimeZoneModoDeteccao modo_ = tzSistema;
    QString texto_;
};

// The process-wide settings that decide every offset the writers stamp (one thread only).
TTimeZoneConf& ObterTimeZoneConf();

// A moment read with its own offset (DataHora::temFuso) answers that offset.
QString FusoHorarioDaUF(const QString& uf, const DataHora& momento);
bool HorarioDeVeraoNaUF(const QString& uf, const DataHora& momento);
// The computer's current offset, "+00:00" form.
QString FusoHorarioSistema();

}  // namespace nfe
