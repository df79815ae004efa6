// Loading the CEST, CFOP and NCM tables from the ";"-separated text files the
// tax authorities publish (the settings screen's "Imposto" tab).
#pragma once

#include "db/conexao.h"

#include <QString>

namespace fiscal {

// Each import is one posting: the whole file goes in or, on any failure (the
// file unreadable, a line with too few values, a row the table refuses),
// nothing does and the table keeps its old rows; core::Erro or db::Erro
// carries the text. Blank lines are skipped. Return the lines written.

// From the second line on: NCM value 5 gets CEST value 4.
int importarCest(db::Conexao& conexao, const QString& arquivo);
// Replaces c000030 from the first line on: CFOP value 1, NATUREZA value 2,
// TIPO 1 when value 5 is exactly "Entrada", else 2.
int importarCfop(db::Conexao& conexao, const QString& arquivo);
// Replaces NCM from the second line on: code value 1, DESCRICAO value 4
// without double quotes, upper case.
int importarNcm(db::Conexao& conexao, const QString& arquivo);

}  // namespace fiscal
