// The chart of accounts report ("RELAÇÃO"): the roots with the other accounts
// under them, in the order the screen asks for.
#pragma once

#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QString>

namespace caixa {

// The orders the screen offers; anything else falls back to the first.
QString ordemRelatorioPlano(const QString& ordem);  // "CLASSIFICACAO" or "CONTA"

// Writes the work row ("PLANO DE CONTAS" in LINHA1, the other lines empty) on
// the report connection and lays rel\f000035 out over "fsnivel1" (the level-1
// accounts), "fsconta" (every other account in the chosen order), "fxemitente"
// and "fxrelatorio".
platform::Documento gerarRelatorioPlano(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const QString& ordem);

}  // namespace caixa
