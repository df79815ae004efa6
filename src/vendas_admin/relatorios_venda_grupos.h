// The sales reports over movement rows gathered by group, by payment form
// and the item list of a period.
#pragma once

#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>

namespace vendas_admin {

// fscancelados: every movement row of the period, with its product's
// description and its salesman's name, by date.
platform::Dataset itensCancelados(db::Conexao& Conexao, const QDate& inicio, const QDate& fim);

// fsvenda_grupo: the items sold in the period that left stock, summed per
// product group, or per group and product when `porProduto`.
platform::Dataset vendasPorGrupo(db::Conexao& Conexao, const QDate& inicio, const QDate& fim, bool porProduto);

// fsvendas_formas: per payment form, the sold items of the period whose
// coupon was paid (also) in that form, by the form's kind.
platform::Dataset vendasPorForma(db::Conexao& Conexao, const QDate& inicio, const QDate& fim);

}  // namespace vendas_admin
