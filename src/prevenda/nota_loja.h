// The paper invoices a store with its own invoice printer issues when it
// closes a pre-sale: one exit invoice for the whole sale, or the exchange pair
// when the client gave goods back. Numbers are asked and codes drawn before
// the closing's posting, which writes them (FechamentoPrevenda::notas); they
// print after its commit.
#pragma once

#include "prevenda/prevenda.h"
#include "vendas/nota_papel.h"

#include <QTime>

namespace prevenda {

enum class ModeloNotaLoja {
    NotaFiscal = 0,  // "01 - Nota Fiscal"
    Troca = 1,       // "02 - NF + NF (Troca)"
};

// The pair when any item has a quantity below 0, the single invoice otherwise.
ModeloNotaLoja modeloNotaInicial(const std::vector<ItemPrevenda>& itens);

struct VendaNotaLoja {
    QString codigo;  // the sale's code
    QDate data;
    QString codcliente;
    core::Moeda subtotal, desconto, total;  // the sale row's
    std::vector<ItemPrevenda> itens;
    QString vfil_simples, vfil_ssimples;
};

// Asks the numbers (the counter proposed; a number that is not digits or
// already held is told and asked again), draws the codes and builds the
// invoices of the model; nothing is written. The single invoice carries every
// item with its sign, its products value, total and discount from the sale,
// its ICMS base and amount summed over the items with a rate. nullopt when a
// prompt was cancelled.
std::optional<std::vector<vendas::NotaPapel>> prepararNotasLoja(db::Conexao& conexao, db::Conexao& econexao2,
                                                                ModeloNotaLoja modelo, const VendaNotaLoja& venda,
                                                                const vendas::PedirNumeroNota& pedirNumero,
                                                                const QTime& agora);

}  // namespace prevenda
