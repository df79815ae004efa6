// The purchase suggestion: a supplier's active products with their stock
// balance, what sold in a period and what to buy to cover it.
#pragma once

#include "db/conexao.h"

#include <QDate>
#include <QList>
#include <QString>

namespace produtos {

struct SugestaoCompra {
    QString CODIGO, CODBARRA, PRODUTO, UNIDADE;
    double PRECOCUSTO = 0;
    double ESTOQUE_ATUAL = 0;
    double vendas = 0;     // sale movements (kind 2) in the period
    double sugestao = 0;   // vendas - ESTOQUE_ATUAL, never below 0
};

// Products of c000025 with SITUACAO 0 and that CODFORNECEDOR, one row per
// stock balance row (a product without one is not listed), ordered by
// supplier and name. Both period dates count whole.
QList<SugestaoCompra> sugestaoCompra(db::Conexao& conexao, const QString& codfornecedor, const QDate& inicio,
                                     const QDate& fim);

}  // namespace produtos
