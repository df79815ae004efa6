// The product catalogue as a text file (the settings screen's export and
// import): one line per product, every column in table order, each followed
// by ";", numbers with a decimal comma, dates "dd/MM/yyyy". A value holding
// ";", a double quote or a line break is quoted, its quotes doubled; files
// written before quoting read as they always did.
#pragma once

#include "db/conexao.h"

#include <QString>
#include <QStringList>

namespace produtos {

// The file's text for every product of c000025, by code. The photo is left
// empty: a picture has no text form.
QString textoCatalogo(db::Conexao& conexao);

// Writes textoCatalogo to `arquivo` through a temporary name, so a failed
// write never leaves half a file. Throws core::Erro.
void exportarCatalogo(db::Conexao& conexao, const QString& arquivo);

struct ResultadoCatalogo {
    int linhas = 0;
    int erros = 0;
};

// Reads the file into c000025: a product is found by its exact code filled
// with zeros to six characters and updated (keeping its ESTOQUE and photo),
// else inserted. A line that does not fit (fewer values than columns, a value
// its column refuses) is counted and left out; the rest is committed at the
// end. Throws core::Erro when the file cannot be read.
ResultadoCatalogo importarCatalogo(db::Conexao& conexao, const QString& arquivo);

// The records of a catalogue text: values of each line, quotes resolved. An
// unquoted empty value is null (QString()), a quoted one the empty text.
QList<QStringList> lerRegistrosCatalogo(const QString& texto);

}  // namespace produtos
