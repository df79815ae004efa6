// A Firebird server on 127.0.0.1 for the tests that reach a database the
// way a workstation on the network does.
#pragma once

#include <QString>

namespace teste {

// Starts the system's server when nothing answers on 127.0.0.1:3050; false
// when it cannot run here (the caller skips its test).
bool garantirServidorFirebird();

// The SYSDBA password the package wrote for the server.
QString senhaServidor();

}  // namespace teste
