#include "core/datas.h"

namespace core {

QDateTime UltimoDiaMes(const QDateTime& Mdt) {
    const QDate d = Mdt.date();
    QDateTime r = Mdt;
    r.setDate(QDate(d.year(), d.month(), d.daysInMonth()));
    return r;
}

}  // namespace core
