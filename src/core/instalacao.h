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

// Creates the database and runs the scripts of the given schema folders.
void criarBancoNovo(const db::Parametros& p, const QStringList& subpastas);

// Creates the main database, the reference database BASEREF.fdb and the
// report database that ini/com.ini names, where they do not exist yet.
// Returns the files created. Only for files of this machine (no host).
QStringList prepararInstalacao(const ConfigCom& config);

}  // namespace core
