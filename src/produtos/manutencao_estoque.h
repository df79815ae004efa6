// Whole-table stock tools of the settings screen and the maintenance screen:
// zeroing the stock, padding product codes, rebuilding the balances from the
// movements and purging old cash-register movements.
#pragma once

#include "db/conexao.h"

#include <QDate>

namespace produtos {

// Writes, as one posting, a kind-10 movement taking every non-zero balance to
// zero (quantity minus the balance, at the product's cost price). The balance
// rows follow through the movements. Returns the number of movements written.
int zerarEstoque(db::Conexao& conexao, db::Conexao& econexao2, const QDate& hoje);

// Pads c000100.CODPRODUTO and c000025.CODIGO with "0" to six characters, as
// one posting. A padded code that would meet another row's code stops it
// before anything is written (core::Erro naming the code). Other tables that
// refer to the product by code are left as they are.
void corrigirCodigosProduto(db::Conexao& conexao);

// Recomputes every product's balance: opening stock = the product's ESTOQUE,
// entries and exits = the sums of its positive and negative signed movements,
// current = opening + entries - exits. One posting: the balance rows are
// taken first, so the grouped read and the writes see the same movements and
// no other desk's movement of these products commits in between.
void reconstruirEstoque(db::Conexao& conexao);

// Deletes the cash-register movements ("2D", no printer serial or desk) dated
// up to `ate`, in the connection's standing transaction (not committed). A
// deleted movement takes its quantity back from the balance, so the purged
// net of each product goes into its opening stock (c000025.ESTOQUE and
// c000100.ESTOQUE_INICIAL) and the current stock stays as it was. Returns the
// rows deleted.
int limparMovimentosProduto(db::Conexao& conexao, const QDate& ate);

}  // namespace produtos
