// ini/FTPConfig.ini: the update server's FTP connection, the proxy it is
// reached through and two local folders, in section CONEXAO. The two
// passwords are kept protected in the file and plain only in memory.
#pragma once

#include <QString>
#include <QStringList>

namespace core {

struct ConfigFtp {
    QString ftp, port, usuario, senha, passivo, salvarS, salvarF;
    QString proxyHost, proxyPort, proxyUserName, proxyPassword, proxyTipo;
    // A stored password that could not be read back (damaged, or protected
    // under another installation's key) comes back empty and sets this.
    bool senhaIlegivel = false;
    // Installation setting "ExigirTLS" = "S": the update refuses a server
    // without TLS. Not on the settings screen, so gravarConfigFtp leaves it.
    bool exigirTls = false;
};

QString arquivoConfigFtp();  // ini/FTPConfig.ini under the program folder

// The FTP client's proxy kinds, "fpcmNone" first.
const QStringList& tiposProxyFtp();

// A missing file or key gives an empty field; then an empty port is "21",
// an empty proxy port "0" and an empty proxy kind "fpcmNone".
ConfigFtp lerConfigFtp(const QString& arquivo);
// Writes every key; the passwords protected. Raises core::Erro when the
// file cannot be written.
void gravarConfigFtp(const QString& arquivo, const ConfigFtp& c);

}  // namespace core
