// Expiry control: the last batch recorded on each product and the batches
// received on purchase invoices, with their expiry dates.
#pragma once

#include "db/conexao.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace produtos {

struct LinhaValidade {
    QString codigo, produto, lote;
    QDateTime entrada, validade;
};

enum class FiltroValidade { Todos, Vencidos, AVencer };

// Products with LOTE_VALIDADE set, by expiry date.
QList<LinhaValidade> ultimasValidades(db::Conexao& conexao);

// Purchase-invoice items with an expiry date, by expiry date. The day is
// compared without its time, so a batch expiring `hoje` is already expired.
QList<LinhaValidade> validadesCompras(db::Conexao& conexao, FiltroValidade filtro, const QDate& hoje);

}  // namespace produtos
