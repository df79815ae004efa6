// Record codes: the per-table counters of c000000, drawn on the auto-commit
// connection so that a drawn code is spent at once.
#pragma once

#include "db/conexao.h"

#include <QString>
#include <QStringList>

namespace core {

// codigo with "0" added on the left up to Qtde characters; never cut.
QString zerarcodigo(const QString& codigo, int Qtde);

// Draws the next code of the counter TABELA ("000007", "AGENDA"): six digits,
// more once the counter passes 999999. A missing counter is created ("Criado
// Automaticamente", next value 2) and gives "000001"; so does a counter at 0
// or below. The draw is one statement, repeated on a lock or update conflict
// (and on a duplicate key when two first draws meet) for about two seconds;
// after that the conflict's db::Erro reaches the caller.
QString codifica(db::Conexao& econexao2, const QString& TABELA);

// Draws `quantidade` consecutive codes of one counter in one statement (a
// posting's many rows: one update of the counter, not one draw per row), under
// the same retry and first-draw rules as codifica. Zero gives none.
QStringList codificaBloco(db::Conexao& econexao2, const QString& TABELA, int quantidade);

// A cancelled new record gives its code back: the counter goes down by one
// only while it still stands at codigo + 1. True when it went down.
bool devolverCodigo(db::Conexao& econexao2, const QString& TABELA, const QString& codigo);

}  // namespace core
