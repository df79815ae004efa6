// Whole-database work: creation, scripts, backup and restore (services).
#pragma once

#include "db/conexao.h"

#include <QStringList>

namespace db {

// Creates an empty database in dialect 3 with character set UTF8.
void criarBanco(const Parametros& p, int tamanhoPagina = 8192);

// Splits a DDL script into statements (";" or the terminator chosen by
// "SET TERM"), skipping comments. Kept apart for tests.
QStringList dividirScript(const QString& script);

// Runs each statement of the script in a transaction of its own.
void executarScript(Conexao& conexao, const QString& script);

// Backup and restore through the services interface, never by copying a live file.
void backup(const Parametros& banco, const QString& arquivoBackup);
void restaurar(const QString& arquivoBackup, const Parametros& destino, int tamanhoPagina = 8192);

}  // namespace db
