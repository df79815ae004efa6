// The FTP and proxy settings file.
#include "core/config_ftp.h"

#include "core/erro.h"
#include "core/segredo.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace core {

namespace {

// QSettings addresses an INI key as section/key, so "CONEXAO/" + "Port" is the line Port= under
// [CONEXAO].
const QString kSecao = QStringLiteral("CONEXAO/");

// The member pointer lets lerConfigFtp and gravarConfigFtp walk one table: a text field added to
// ConfigFtp is neither read nor written until it has a row in kChaves. `senha` sends the value
// through desproteger on reading and proteger on writing.
struct Chave {
    const char* nome;
    QString ConfigFtp::*membro;
    bool senha;
};

const Chave kChaves[] = {
    {"FTP", &ConfigFtp::ftp, false},
    {"Port", &ConfigFtp::port, false},
    {"USUARIO", &ConfigFtp::usuario, false},
    {"SENHA", &ConfigFtp::senha, true},
    {"PASSIVO", &ConfigFtp::passivo, false},
    {"SALVARS", &ConfigFtp::salvarS, false},
    {"SALVARF", &ConfigFtp::salvarF, false},
    {"ProxyHost", &ConfigFtp::proxyHost, false},
    {"ProxyPort", &ConfigFtp::proxyPort, false},
    {"ProxyUserName", &ConfigFtp::proxyUserName, false},
    {"ProxyPassword", &ConfigFtp::proxyPassword, true},
    {"ProxyTipo", &ConfigFtp::proxyTipo, false},
};

}  // namespace

QString arquivoConfigFtp() { return platform::mapearCaminho(QStringLiteral("ini\\FTPConfig.ini")); }

const QStringList& tiposProxyFtp() {
    static const QStringList l = {QStringLiteral("fpcmNone"),      QStringLiteral("fpcmHttpProxyWithFtp"),
                                  QStringLiteral("fpcmOpen"),      QStringLiteral("fpcmSite"),
                                  QStringLiteral("fpcmTransparent"), QStringLiteral("fpcmUserPass"),
                                  QStringLiteral("fpcmUserSite")};
    return l;
}

ConfigFtp lerConfigFtp(const QString& arquivo) {
    ConfigFtp c;
    if (QFileInfo::exists(arquivo)) {
        QSettings ini(arquivo, QSettings::IniFormat);
        for (const Chave& k : kChaves) {
            const QString valor = ini.value(kSecao + QString::fromLatin1(k.nome)).toString();
            if (!k.senha) {
                c.*k.membro = valor;
                continue;
            }
            // One unreadable password leaves its own field empty and raises the flag; the loop
            // goes on, so the remaining fields are still filled.
            try {
                c.*k.membro = desproteger(valor);
            } catch (const ErroSegredo&) {
                c.senhaIlegivel = true;
            }
        }
        // " s " counts as yes after the trim and the upper case; an absent key or "1" gives false.
        c.exigirTls = ini.value(kSecao + QStringLiteral("ExigirTLS")).toString().trimmed().toUpper() == QLatin1String("S");
    }
    if (c.port.isEmpty())
        c.port = QStringLiteral("21");
    if (c.proxyPort.isEmpty())
        c.proxyPort = QStringLiteral("0");
    if (c.proxyTipo.isEmpty())
        c.proxyTipo = QStringLiteral("fpcmNone");
    return c;
}

void gravarConfigFtp(const QString& arquivo, const ConfigFtp& c) {
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    {
        QSettings ini(arquivo, QSettings::IniFormat);
        for (const Chave& k : kChaves) {
            const QString valor = c.*k.membro;
            // An empty password is stored as empty text and does not go through proteger.
            ini.setValue(kSecao + QString::fromLatin1(k.nome), k.senha && !valor.isEmpty() ? proteger(valor) : valor);
        }
        // QSettings may hold writes back and setValue reports nothing; the sync forces the write
        // here, so that status() can tell whether it failed.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(arquivo)));
    }
    // Set after the inner block has destroyed the QSettings object, so that no write of its own
    // follows the change of permissions.
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace core
