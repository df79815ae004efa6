// Deliveries of sold goods (c000115): the rows a delivery control hands a
// posting, written inside it.
#pragma once

#include "db/conexao.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace produtos {

struct Entrega {
    QString codproduto;
    double qtdeVendida = 0, qtdeEntregue = 0;
    QDateTime dataEntrega;  // invalid: the sale's day at midnight
};

// Inserts one row per delivery for the document `codvenda` (a sale's or an
// output invoice's code) of `codcliente`, sold on `dataVenda`, in the
// caller's transaction; it never commits.
void gravarEntregas(db::Conexao& conexao, const QString& codvenda, const QString& codcliente, const QDate& dataVenda,
                    const std::vector<Entrega>& entregas);

}  // namespace produtos
