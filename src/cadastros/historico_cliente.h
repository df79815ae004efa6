// What a client bought, as the client screen's financial page shows it: sales,
// products moved under the client and twelve monthly totals (the instalments
// it shows are financeiro/parcelas_cliente.h).
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace cadastros {

struct VendaCliente {
    QString CODIGO;
    QDateTime DATA;
    core::Moeda TOTAL;
};

struct ProdutoComprado {
    QString CODPRODUTO, PRODUTO, UNIDADE, SERIAL;
    double QTDE = 0;
    core::Moeda UNITARIO, TOTAL;
};

struct MesesCompras {
    std::array<QString, 12> titulos;                   // "MM/yyyy", oldest first
    std::array<std::optional<core::Moeda>, 12> totais;  // empty: no sale that month
};

// The sum of TOTAL over every sale of the client, cancelled ones included.
core::Moeda totalCompras(db::Conexao& conexao, const QString& codcliente);
QList<VendaCliente> vendasCliente(db::Conexao& conexao, const QString& codcliente);
// Movements under the client; with a sale, only that sale's.
QList<ProdutoComprado> produtosComprados(db::Conexao& conexao, const QString& codcliente,
                                         const QString& codvenda = {});
// The twelve months up to the current one, from one statement.
MesesCompras comprasMensais(db::Conexao& conexao, const QString& codcliente, const QDate& hoje);
// "###,###,##0.00" ("1.234,50").
QString formatarValor(core::Moeda valor);

}  // namespace cadastros
