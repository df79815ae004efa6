// The purchase reports of a period: the notes, the notes with their items, the
// products bought and the entry register, each over its template under rel/.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>

namespace compras {

// "Relatório: " and "Ordem:" in their order; the request names them by position.
QStringList relatoriosCompra();
QStringList ordensRelatorioCompra();

struct PedidoRelatorioCompra {
    int relatorio = 0;  // position in relatoriosCompra()
    int ordem = 0;      // position in ordensRelatorioCompra()
    QDate inicio, fim;  // both days whole
    QString cfop;       // "CFOP:" as typed
};

// The period a screen opens with: the first day of the month before `hoje`
// to the last day of `hoje`'s month.
std::pair<QDate, QDate> periodoInicialRelatorioCompra(const QDate& hoje);

// The template of a report ("rel\f000088.fr3" ...).
QString modeloRelatorioCompra(int relatorio);

// The work row for a report: `atual` with LINHA1 to LINHA7 replaced.
core::LinhaRelatorio linhaRelatorioCompra(core::LinhaRelatorio atual, const PedidoRelatorioCompra& p);

// The report's own dataset (fsnota, fsnota_item, fscompra_produto or
// fxentrada). The entry register reads on the auto-commit connection.
platform::Dataset datasetRelatorioCompra(db::Conexao& Conexao, db::Conexao& econexao2,
                                         const PedidoRelatorioCompra& p);

// Reads the dataset, then writes the work row and lays the template out;
// a failing statement or a missing template leaves the work row untouched.
platform::Documento gerarRelatorioCompra(db::Conexao& Conexao, db::Conexao& econexao2, db::Conexao& ConexaoLocal,
                                         const PedidoRelatorioCompra& p);

}  // namespace compras
