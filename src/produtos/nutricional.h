// A product's nutrition facts (c000028, one row per product), which the
// scale and label exports read.
#pragma once

#include "db/conexao.h"
#include "produtos/produto.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace produtos {

// One nutrient of the table: its name on the page, the amount column and
// the "% VD" column, and whether the amount keeps decimals.
struct Nutriente {
    const char* rotulo;
    const char* coluna;
    const char* colunaVD;
    bool decimal;
};
const QList<Nutriente>& nutrientes();

// The codes an amount may take instead of a figure.
const QStringList& codigosQuantidadeNutricional();  // "65533 - MENOR QUE 5mg" ...

// The row: CODIGO, CODPRODUTO, PORCAO and the nutrient columns.
using InfNutricional = QVariantMap;

// The product's first row by code; nullopt when it has none.
std::optional<InfNutricional> lerInfNutricional(db::Conexao& conexao, const QString& codproduto);

// A typed amount or "% VD" in the column's type: empty is NULL, a code of the
// list is its number, an integer column takes no decimals. nullopt: no such value.
std::optional<QVariant> valorNutricional(const QString& coluna, const QString& texto);

// The row held by the page, inserted (`novo`) or updated by its code.
EscritaProduto escritaInfNutricional(const InfNutricional& linha, bool novo);

}  // namespace produtos
