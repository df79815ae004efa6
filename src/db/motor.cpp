// The embedded engine's configuration folder.
#include "db/motor.h"
#include "db/erro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace db {

namespace {

const char* const kConfiguracao =
    "# Written by the program: the embedded engine shares files between processes.\n"
    "ServerMode = SuperClassic\n"
    "AuthServer = Srp, Legacy_Auth\n"
    "UserManager = Srp, Legacy_UserManager\n"
    "WireCrypt = Enabled\n";

void copiar(const QString& origem, const QString& destino) {
    if (QFileInfo::exists(destino))
        return;
    // copy the file a link points to: the engine refuses linked intl modules
    const QString real = QFileInfo(origem).canonicalFilePath();
    if (real.isEmpty() || !QFile::copy(real, destino))
        throw Erro(QStringLiteral("Não foi possível copiar %1 para %2.").arg(origem, destino));
}

}  // namespace

void prepararMotorEmbutido(const QString& pasta) {
    const QString sistema = QStringLiteral(OMBRISA_FIREBIRD_SISTEMA);
    QDir d;
    if (!d.mkpath(pasta + QStringLiteral("/intl")))
        throw Erro(QStringLiteral("Não foi possível criar a pasta ") + pasta);
    QFile conf(pasta + QStringLiteral("/firebird.conf"));
    if (!conf.exists() || conf.size() != static_cast<qint64>(std::strlen(kConfiguracao))) {
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Erro(QStringLiteral("Não foi possível gravar ") + conf.fileName());
        conf.write(kConfiguracao);
        conf.close();
    }
    copiar(sistema + QStringLiteral("/firebird.msg"), pasta + QStringLiteral("/firebird.msg"));
    copiar(sistema + QStringLiteral("/intl/libfbintl.so"), pasta + QStringLiteral("/intl/libfbintl.so"));
    copiar(sistema + QStringLiteral("/intl/fbintl.conf"), pasta + QStringLiteral("/intl/fbintl.conf"));
    copiar(sistema + QStringLiteral("/plugins.conf"), pasta + QStringLiteral("/plugins.conf"));
    const QString plugins = pasta + QStringLiteral("/plugins");
    if (!QFileInfo(plugins).exists() && !QFile::link(sistema + QStringLiteral("/plugins"), plugins))
        throw Erro(QStringLiteral("Não foi possível ligar ") + plugins);
    qputenv("FIREBIRD", QFile::encodeName(QDir(pasta).absolutePath()));
}

}  // namespace db
