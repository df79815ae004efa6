// Adds to a live database the single columns that later versions rely on, and
// widens the ones they need wider. Never narrows or drops anything; the full
// structure update is elsewhere.
#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Conexao;
}

namespace core {

// Adds the column when the catalogue lacks it; any failure (a missing table,
// rights, a lock) is ignored. True when the column was added.
bool GarantirCampo(db::Conexao& conexao, const QString& tabela, const QString& coluna, const QString& tipo);

// Widens a VARCHAR column narrower than `caracteres`; any failure is ignored
// as above. True when the column was widened.
bool GarantirLargura(db::Conexao& conexao, const QString& tabela, const QString& coluna, int caracteres);

// Runs the fixed list for the program version `versao`; returns the
// "TABLE.COLUMN" names it added or widened.
QStringList AtualizarEstrutura(db::Conexao& conexao, const QString& versao);

// Creates the indexes and keys the searches rely on when a database made by an
// earlier version lacks them; whatever fails (duplicate codes under a new
// key, a table in use) is left for the next start. A unique key that rows
// already held more than once keep from being made adds to `avisos` one
// message naming those rows (an entry of the list gives the select that finds
// them). Returns the names created.
QStringList GarantirIndices(db::Conexao& conexao, QStringList* avisos = nullptr);

// A database made before the Simples Nacional codes were seeded gets them from
// the schema file that seeds new ones (principal/200_fiscal.sql), in one
// transaction, while its CSOSN table is empty; rows already there are never
// touched. Any failure is left for the next start. True when it seeded.
bool GarantirCsosn(db::Conexao& conexao);

// The start's checks above (AtualizarEstrutura, GarantirIndices,
// GarantirCsosn) in one call, skipped when the database keeps the
// fingerprint of these very lists (ESTRUTURA_CONFERIDA), which is written
// once every check found nothing left to do: a check that failed, or a
// program with other lists, runs them all again. True when they ran.
// `avisos` receives GarantirIndices' messages.
bool ConferirEstrutura(db::Conexao& conexao, const QString& versao, QStringList* avisos = nullptr);

}  // namespace core
