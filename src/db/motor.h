// The embedded engine's configuration folder.
#pragma once

#include <QString>

namespace db {

// Lays out `pasta` with a firebird.conf in the shared mode (SuperClassic, so
// several processes on one machine open one file), copies of the system's
// intl/ and firebird.msg and a link to its plugins/, and points the client
// library at it through FIREBIRD. Must run before the first database call.
void prepararMotorEmbutido(const QString& pasta);

}  // namespace db
