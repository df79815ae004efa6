// Returns and exchanges: goods a client brings back enter the sale being put
// together as exchange rows (TIPO 10), with negative quantity and total, and
// go back to stock at once.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "vendas/contexto.h"
#include "vendas/itens_venda.h"
#include "produtos/produto_venda.h"

#include <QList>
#include <QString>
#include <optional>

namespace vendas {

extern const char* const kQuantidadeInvalida;   // "Favor informar uma quantidade válida!"
extern const char* const kGradeSemEstoqueTroca;  // "Este produto não possue estoque para esta grade!"

// The product of a returned item from what was typed: the item entry's steps,
// but the code is compared exactly as typed ("123" does not find "000123").
produtos::BuscaProduto buscarProdutoTroca(db::Conexao& conexao, const QString& texto, bool estoqueNegativo);

// The serials a return may take back: the product's sold ones (SITUACAO 2),
// by code. A serial still in stock never left the shop, so it cannot come back.
QList<produtos::SerialVenda> seriaisVendidosDoProduto(db::Conexao& conexao, const QString& codproduto);
std::optional<produtos::SerialVenda> serialVendido(db::Conexao& conexao, const QString& codigo);

// What the returns screen confirms.
struct Troca {
    produtos::ProdutoVenda produto;
    NovoItem::Tipo tipo = NovoItem::Tipo::Simples;
    QString codigoEscolhido;  // c000022.CODIGO or c000021.CODIGO
    QString serialOuGrade;    // the serial number or the grid row's size text
    double qtde = 0;          // as typed: what comes back
    core::Moeda unitario;
    core::Moeda desconto;     // the amount, positive
};

// The exchange row as written: QTDE −qtde, TOTAL −(qtde × unitario −
// desconto), DESCONTO positive, TIPO 10; no barcode, PIS/COFINS mark or
// subgroup. Pure: nothing is read or written.
ItemVenda linhaTroca(const Troca& troca);

// Writes the returned item with its serial back in stock or its grid row
// raised, in one short transaction committed at once, and moves
// vproximo_item on. A quantity that is not above 0 is
// RecusaVenda(kQuantidadeInvalida); a serial no longer sold is refused; in
// both cases nothing is written.
ItemVenda lancarTroca(db::Conexao& conexao, const Troca& troca, ContextoVenda& contexto);

}  // namespace vendas
