// The profitability split c000078: the products (and the loss) that share
// the quantity bought of a product with USA_RENTABILIDADE 1, by percentage.
#pragma once

#include "db/conexao.h"
#include "produtos/produto.h"

#include <QList>
#include <QString>
#include <optional>

namespace produtos {

extern const char* const kPerdaCodigo;  // "000000"
extern const char* const kPerdaNome;    // "P E R D A"

struct ItemRentabilidade {
    QString codigo;
    QString codproduto;
    QString produto;
    double rendimento = 0;  // percent
};

// The rows whose RENTABILIDADE is the product, ordered by code.
QList<ItemRentabilidade> lerRentabilidade(db::Conexao& conexao, const QString& rentabilidade);

double totalRentabilidade(const QList<ItemRentabilidade>& itens);


// A new row of the list, its code drawn on "000078": the product's code and
// name, or the loss's when `perda`. The percentages need not add up to 100.
ItemRentabilidade novoItemRentabilidade(db::Conexao& econexao2, bool perda, const QString& codproduto,
                                        const QString& produto, double rendimento);

// The rows removed from `antes` deleted, the new ones of `depois` inserted,
// and a percentage changed in the list updated.
EscritaProduto escritaRentabilidade(const QList<ItemRentabilidade>& antes, const QList<ItemRentabilidade>& depois);

}  // namespace produtos
