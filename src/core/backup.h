// The ribbon's "Backup": the databases of the program's BD folder and its
// NFCE folder packed into one zip archive under the backup folder.
#pragma once

#include "db/conexao.h"

#include <QDateTime>
#include <QString>

namespace core {

struct OrigemBackup {
    QString pastaPrograma;  // holds BD and NFCE
    QString programa;       // the program file's name without folder and extension
    QString pastaBackup;
    db::Parametros acesso;  // host and login for the databases of BD
};

// pastaBackup + "Backup__" + programa + "__" + dd-MM-yyyy + "__" + hh-mm + ".zip"
QString nomeArquivoBackup(const QString& pastaBackup, const QString& programa, const QDateTime& quando);

// Creates the backup folder when missing, backs every database of BD up
// through the engine's services (a consistent copy even while desks work,
// never the live file) and packs those copies as BD/ with the NFCE folder
// (when there is one) into the archive, adding to an archive of the same
// minute. The archive is built under a temporary name and takes its own only
// when everything succeeded. Returns the archive's name; throws core::Erro.
QString realizarBackup(const OrigemBackup& origem, const QDateTime& quando);

// Settings of the program INI, section Caminhos, mapped: "Backup", the backup
// folder (by default C:\Ombrisa\Backup\), and "ExtrairXML", the XML
// extraction tool (by default C:\Ombrisa\Server\Trelvado.exe).
QString pastaBackupConfigurada();
QString programaExtrairXml();

// This program's backup: its folder and name, the configured backup folder
// and the access of the main connection.
OrigemBackup origemBackupDoPrograma(const db::Parametros& acesso);

}  // namespace core
