// A receipt of instalments into a bank account: the credit entry (c000042) the
// receipt-into-bank dialog prepares and the receipt writes in its own posting,
// so the instalments, the receipt rows and the bank entry commit together.
//
//   1. The dialog (TfrmContasreceber_banco, receivables mode) hands back a
//      ContaDoRecebimento: the account, the entry's date, document and history.
//   2. Before the posting: creditoDoRecebimento(...) draws the entry's code and
//      reads the settings' PLANO_RECEBTO_CREDIARIO.
//   3. Inside core::postar: lancarRecebimentoBanco(conexao, credito).
#pragma once

#include "caixa/conta_corrente.h"
#include "moeda/moeda.h"
#include "db/conexao.h"
#include "financeiro/cartoes.h"

namespace financeiro {

// The credit of `valor` into the chosen account ("Escolha uma Conta!" without
// one; an amount not above zero is refused). Draws the code on econexao2.
caixa::LancamentoBanco creditoDoRecebimento(db::Conexao& conexao, db::Conexao& econexao2,
                                            const ContaDoRecebimento& conta, core::Moeda valor);

// Writes the credit in the caller's posting; the account must still exist.
void lancarRecebimentoBanco(db::Conexao& conexao, const caixa::LancamentoBanco& credito);

}  // namespace financeiro
