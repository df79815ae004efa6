// What the invoice's save and cancellations ask of screens another part of the
// program owns: the delivery control and the cancellation of a sale. Each is a
// function the main window installs; until then the command answers that it is
// not available in this version.
#pragma once

#include "fiscal/nota_saida.h"
#include "produtos/entregas.h"

#include <functional>
#include <optional>
#include <vector>

namespace fiscal {

// One row of the delivery control's list (qrEntrega).
struct LinhaEntrega {
    QString codigo;   // the item's product
    QString produto;
    QString unidade;  // the item's grid size when it has one, else its unit
    double qtdeVendida = 0, qtdeEntregue = 0, qtdeSaldo = 0;
    int item = 0;
};

// The list the control opens with: one row per item with a quantity above 0,
// all delivered, in item order.
std::vector<LinhaEntrega> linhasEntrega(const NotaSaida& nota);

// Shown before the posting with the invoice (its code, date, client and
// salesman print on the guide) and the list; hands back the rows the posting
// writes (nothing when the user handed nothing).
using ControleEntrega =
    std::function<std::vector<produtos::Entrega>(const NotaSaida& nota, const std::vector<LinhaEntrega>& linhas)>;
void definirControleEntrega(ControleEntrega f);
// The installed control over the invoice's list; not installed: the
// "not available" answer and no rows.
std::vector<produtos::Entrega> controlarEntrega(const NotaSaida& nota);

// Cancels a sale by its code with its reversals; true when it was cancelled.
using CancelamentoVenda = std::function<bool(const QString& codvenda)>;
void definirCancelamentoVenda(CancelamentoVenda f);
// The installed cancellation; not installed: the "not available" answer and false.
bool cancelarVenda(const QString& codvenda);

}  // namespace fiscal
