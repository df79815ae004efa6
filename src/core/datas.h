// Date routines.
#pragma once

#include <QDateTime>

namespace core {

// The last day of Mdt's month, with Mdt's time of day.
QDateTime UltimoDiaMes(const QDateTime& Mdt);

}  // namespace core
