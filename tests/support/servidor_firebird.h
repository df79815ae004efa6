// A Firebird server on 127.0.0.1 for the tests that reach a database the
// way a workstation on the network does.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace teste {

// Starts the system's server when nothing answers on 127.0.0.1:3050; false
// when it cannot run here (the caller skips its test).
bool garantirServidorFirebird();

// The SYSDBA password the package wrote for the server.
QString senhaServidor();

// A Firebird server of one test's own, on a port and in a folder of its own
// (configuration, a copy of the system's security database, lock files), so
// that killing it touches no other test running at the same time. The same
// SYSDBA password as the system's server.
class ServidorProprio {
public:
    // `contaPropria`: the server runs under the package's "firebird" account,
    // as a server on another machine, which cannot reach the test's folders.
    explicit ServidorProprio(bool contaPropria = false);
    ~ServidorProprio();  // kills the server, removes its folder
    ServidorProprio(const ServidorProprio&) = delete;
    ServidorProprio& operator=(const ServidorProprio&) = delete;

    // Starts it (again, after matar()) on its port; false where it cannot run here.
    bool iniciar();
    // kill -9: the server dies with every attachment, as a crashed one does.
    void matar();
    // The host as a connection names it ("127.0.0.1/port").
    QString host() const;
    // Where its databases may lie: the server process reaches it.
    QString pasta() const { return dir_.path(); }
    // Hands a folder made under pasta() afterwards (a test database's) to the
    // server's account.
    void ceder(const QString& caminho) const;

private:
    bool contaPropria_;
    QTemporaryDir dir_;
    int porta_ = 0;
    qint64 pid_ = 0;
};

}  // namespace teste
