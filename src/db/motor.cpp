// The embedded engine's configuration folder.
#include "db/motor.h"
#include "db/erro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace db {

namespace {

const char* const kConfiguracao =
    "# Written by the program: the embedded engine shares files between processes.\n"
    "ServerMode = SuperClassic\n"
    "AuthServer = Srp, Legacy_Auth\n"
    "UserManager = Srp, Legacy_UserManager\n"
    "WireCrypt = Enabled\n"
    // The engine finds a dead process's locks only when a wait passes this
    // many seconds (10 by default): a workstation that died mid-posting then
    // held every other desk that long, past the code draw's and the
    // postings' two-second retry. One second keeps it within that retry.
    "DeadlockTimeout = 1\n";

// Several processes may prepare the folder at once (tests, two programs
// started together): each writes a file of its own, then renames it in place.
void gravarNoLugar(const QString& destino, const std::function<bool(const QString&)>& escrever) {
    if (QFileInfo::exists(destino))
        return;
    const QString temporario = destino + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temporario);
    const bool ok = escrever(temporario) && (QFile::rename(temporario, destino) || QFileInfo::exists(destino));
    QFile::remove(temporario);
    if (!ok && !QFileInfo::exists(destino))
        throw Erro(QStringLiteral("Não foi possível preparar ") + destino);
}

void copiar(const QString& origem, const QString& destino) {
    // copy the file a link points to: the engine refuses linked intl modules
    const QString real = QFileInfo(origem).canonicalFilePath();
    gravarNoLugar(destino, [&](const QString& temporario) { return !real.isEmpty() && QFile::copy(real, temporario); });
}

}  // namespace

void prepararMotorEmbutido(const QString& pasta) {
    const QString sistema = QStringLiteral(OMBRISA_FIREBIRD_SISTEMA);
    QDir d;
    if (!d.mkpath(pasta + QStringLiteral("/intl")))
        throw Erro(QStringLiteral("Não foi possível criar a pasta ") + pasta);
    const QString conf = pasta + QStringLiteral("/firebird.conf");
    if (QFileInfo(conf).size() != static_cast<qint64>(std::strlen(kConfiguracao)))
        QFile::remove(conf);
    gravarNoLugar(conf, [](const QString& temporario) {
        QFile f(temporario);
        return f.open(QIODevice::WriteOnly) && f.write(kConfiguracao) == static_cast<qint64>(std::strlen(kConfiguracao));
    });
    copiar(sistema + QStringLiteral("/firebird.msg"), pasta + QStringLiteral("/firebird.msg"));
    copiar(sistema + QStringLiteral("/intl/libfbintl.so"), pasta + QStringLiteral("/intl/libfbintl.so"));
    copiar(sistema + QStringLiteral("/intl/fbintl.conf"), pasta + QStringLiteral("/intl/fbintl.conf"));
    copiar(sistema + QStringLiteral("/plugins.conf"), pasta + QStringLiteral("/plugins.conf"));
    const QString plugins = pasta + QStringLiteral("/plugins");
    if (!QFileInfo(plugins).exists() && !QFile::link(sistema + QStringLiteral("/plugins"), plugins) &&
        !QFileInfo(plugins).exists())
        throw Erro(QStringLiteral("Não foi possível ligar ") + plugins);
    qputenv("FIREBIRD", QFile::encodeName(QDir(pasta).absolutePath()));
}

}  // namespace db
