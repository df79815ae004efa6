// The bulk price update: the sale price of a selection of products, by a
// percentage over the cost or over the current price, or one fixed price.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QString>
#include <functional>

namespace produtos {

extern const char* const kInformePercentual;    // "Favor informar o percentual!"
extern const char* const kNenhumProduto;         // "Nenhum produto encontrado!"

enum class SelecaoPreco { Produto, Grupo, Subgrupo, Fornecedor, Marca };

struct AtualizacaoPreco {
    SelecaoPreco selecao = SelecaoPreco::Produto;
    QString de, ate;   // Produto: the code range, compared as text
    QString codigo;    // the group, subgroup, supplier or brand
    double percentual = 0;
    core::Moeda valor;  // a negative percentage: the fixed price, when above 0
};

// The products the selection takes, in code order.
QStringList produtosDaSelecao(db::Conexao& conexao, const AtualizacaoPreco& a);

// Runs the update in one posting: "Produto" and "Grupo" mark the cost up,
// the other selections raise the current sale price, a negative percentage
// sets `valor` (or leaves the price when `valor` is not above 0). Nothing is
// rounded. A percentage of 0 is core::Erro kInformePercentual, an empty
// selection kNenhumProduto, both before anything is written. `progresso`
// gets the total first, then each product done. Any failure rolls the whole
// run back. Returns the number of products walked.
int atualizarPrecos(db::Conexao& conexao, const AtualizacaoPreco& a,
                    const std::function<void(int feitos, int total)>& progresso = {});

}  // namespace produtos
