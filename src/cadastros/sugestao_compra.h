// The purchase suggestion: what a supplier's active products sold in a
// period against their current stock.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QList>
#include <QString>

namespace produtos {

struct SugestaoCompra {
    QString CODIGO, CODBARRA, PRODUTO, UNIDADE;
    core::Moeda PRECOCUSTO;
    double estoque = 0;   // ESTOQUE_ATUAL of the balance row
    double vendas = 0;    // sales (kind 2) from inicio to fim, both days included
    double sugestao = 0;  // vendas - estoque, never below 0
};

// The statement: parameters CODFORNECEDOR, INICIO (first day, midnight) and
// FIM (the day after the last, midnight).
QString sqlSugestaoCompra();

// The supplier's active products (SITUACAO 0) that have a balance row,
// ordered by supplier and product name.
QList<SugestaoCompra> sugestaoCompra(db::Conexao& conexao, const QString& CODFORNECEDOR, const QDate& inicio,
                                     const QDate& fim);

}  // namespace produtos
