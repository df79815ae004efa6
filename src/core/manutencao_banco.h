// Whole-database maintenance of the data transfer screen: clearing the
// registrations and movements, blank products, and the two column tools.
#pragma once

#include "db/conexao.h"

#include <QString>
#include <QStringList>

namespace core {

// Empties c000005 to c000100 but the chart of accounts c000035, keeping the
// stores c000004 and the general cash desk "000099" of c000045 (without a
// store nobody can log in again), and restarts every record counter but
// those of 000001, 000002, 000003 and 000035. One transaction, committed;
// any failure rolls all of it back.
void limparBanco(db::Conexao& conexao);

// Inserts `quantidade` products coded from `inicial` on (filled with zeros to
// six), supplier "000999" and group "000001", committed together.
void criarProdutosEmBranco(db::Conexao& conexao, int quantidade, int inicial);

// The typed table and column names, checked against the database's own
// structure; core::Erro when either is not there. Returns the names as the
// database spells them.
QString tabelaExistente(db::Conexao& conexao, const QString& tabela);
QString colunaExistente(db::Conexao& conexao, const QString& tabela, const QString& coluna);

// "Codificar Campos": every row of the table written back unchanged, in the
// connection's standing transaction; returns the column's values in row order.
QStringList codificarCampo(db::Conexao& conexao, const QString& tabela, const QString& campo);

// "Unificar Campos (String)": campo = campo2 + " " + campo1 on every row, in
// the connection's standing transaction. Returns the rows changed.
int unificarCampos(db::Conexao& conexao, const QString& tabela, const QString& campo, const QString& campo1,
                   const QString& campo2);

}  // namespace core
