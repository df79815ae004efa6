// What the payment breakdown of an output invoice hands to the invoice's
// posting: the screen only collects it, the posting writes it with the rest
// of the invoice, so a save that fails leaves no breakdown, down payment or
// cheque behind.
#pragma once

#include "caixa/cheques.h"
#include "fiscal/nota_saida.h"

#include <QList>

namespace fiscal {

struct PagamentoConfirmado {
    // "No payment": the posting deletes the invoice's breakdown row (and its
    // paid down payment) instead of writing one.
    bool semPagamento = false;
    // The means as confirmed, the change already off the cash.
    PagamentoNota pagamento;
    // TOTAL of the breakdown row: the sum as typed, the change included.
    core::Moeda somaGravada;
    // Part sold on credit or on an agreement and part paid in cash: the posting
    // writes the paid "/00" down payment of `pagamento.dinheiro`.
    bool entrada = false;
    // The cheques the cheque entry collected, written by the posting.
    QList<caixa::Cheque> cheques;
};

}  // namespace fiscal
