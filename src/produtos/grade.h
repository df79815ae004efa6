// A product's size/colour grid c000021: reading it, generating it from the
// subgroup's numbering, and writing what the product screen held.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "produtos/produto.h"

#include <QList>
#include <QString>
#include <optional>

namespace produtos {

struct LinhaGrade {
    QString codigo;
    QString codproduto;
    QString numeracao;
    QString codbarra;
    double estoque = 0;
    QString cor;
    core::Moeda diferenca;  // the entry's price, "PREÇO (R$)"

    bool operator==(const LinhaGrade&) const = default;
};

// The product's rows, ordered by code.
QList<LinhaGrade> lerGrade(db::Conexao& conexao, const QString& codproduto);

// "978" + the product code as a whole number in six digits + the numbering's
// ORDEM in three + the EAN-13 check digit.
QString codigoBarraGrade(const QString& codproduto, int ordem);

// One row per entry of the subgroup's numbering (ordered by code): stock 1,
// the sale price, and a barcode only when the product has one. The codes are
// drawn on "000021" in one block; nothing is written. An empty numbering is
// core::Erro "O subgrupo a qual este produto pertence não possue grade! Favor
// verificar!".
QList<LinhaGrade> gerarGrade(db::Conexao& conexao, db::Conexao& econexao2, const QString& codproduto,
                             const QString& codsubgrupo, const QString& codbarraProduto, core::Moeda precovenda);

double somaEstoqueGrade(const QList<LinhaGrade>& grade);
// The grid's stock against the product's, in four decimals.
ComparacaoGrade compararGrade(double somaGrade, double estoqueAtual);

// The save's grid check: the grid's stock as the page holds it when given
// (the stored rows otherwise) against the product's current stock in c000100.
ComparacaoGrade compararGrade(db::Conexao& conexao, const QString& codproduto, std::optional<double> somaPendente);

// The writes that turn `antes` (as read) into `depois` (as held): rows gone
// are deleted, new rows inserted, and of the others only the columns that
// changed are updated, so a sale's stock change on another desk is kept.
// With `usaGrade`, a grid whose stock then sums to more than the product's
// current stock refuses the save (kGradeMaior).
EscritaProduto escritaGrade(const QList<LinhaGrade>& antes, const QList<LinhaGrade>& depois, bool usaGrade);

}  // namespace produtos
