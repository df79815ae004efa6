// The share of each brand and product group in the sales of a period, over
// its template under rel/.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>

namespace vendas {

struct PedidoMarcaGrupo {
    // Picked entries ("000001 NOME"): their first six characters are the code;
    // "TODOS" (or empty) sets no condition.
    QString marca, grupo;
    QDate inicio, fim;  // both days whole
};

// `atual` with LINHA1 to LINHA7 replaced by the title, the period and the
// chosen brand and group.
core::LinhaRelatorio linhaMarcaGrupo(core::LinhaRelatorio atual, const PedidoMarcaGrupo& p);

// "fsABC": value sold per brand and group, ordered by brand and group name,
// with the row's share of its brand's sales and of all sales selected.
platform::Dataset datasetMarcaGrupo(db::Conexao& econexao2, const PedidoMarcaGrupo& p);

// Reads the rows, then writes the work row and lays rel\f000195.fr3 out over
// them, "fxrelatorio" and "fxemitente". A missing template gives an empty
// report; a failing statement leaves the work row untouched.
platform::Documento gerarRelatorioMarcaGrupo(db::Conexao& econexao2, db::Conexao& ConexaoLocal,
                                             const PedidoMarcaGrupo& p);

// The user-log line of the report shown.
QString logRelatorioMarcaGrupo();

}  // namespace vendas
