// The databases of a new installation, made from the schema scripts that
// ship beside the program.
#pragma once

#include "core/configuracao_local.h"
#include "db/conexao.h"

#include <QStringList>

namespace core {

// schema/ beside the program, or OMBRISA_SCHEMA when set.
QString pastaEsquema();

// Scripts of one folder of the schema, in name order.
QStringList scriptsEsquema(const QString& subpasta);

// Runs the scripts of the given schema folders on an open database.
void aplicarEsquema(db::Conexao& conexao, const QStringList& subpastas);

// Creates the database and runs the scripts of the given schema folders.
void criarBancoNovo(const db::Parametros& p, const QStringList& subpastas);

// The schema folders of a new installation's main file: the tables, the
// report tables, and the starting rows a first sale takes for granted
// (payment forms, conditions), which only a new installation gets.
QStringList pastasBancoPrincipal();

// Creates the main database, the reference database BASEREF.fdb and the
// report database that ini/com.ini names, where they do not exist yet.
// Returns the files created. Only for files of this machine (no host).
QStringList prepararInstalacao(const ConfigCom& config);

}  // namespace core
