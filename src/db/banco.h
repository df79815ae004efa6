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

// A new database `destino` as a consistent copy of `origem`, even of one in
// use: the backup streams to this process and the restore reads it back, so
// no backup file is left on either side (on a server, nothing lands beside
// the database but the database). Fails when `destino` already exists.
void copiarBanco(const Parametros& origem, const Parametros& destino, int tamanhoPagina = 8192);

// Removes a database through the engine, which refuses while anyone else
// has it open.
void apagarBanco(const Parametros& p);

}  // namespace db
