/*
 * Keeps two callbacks, one for the delivery control and one for cancelling a sale, in
 * function-local statics and forwards requests to them. A request made before its callback is
 * installed reports the function as unavailable and returns no rows or false.
 */
#include "fiscal/costuras_nota.h"

#include "core/indisponivel.h"

#include <algorithm>

namespace fiscal {

namespace {

ControleEntrega& controle() {
    static ControleEntrega f;
    return f;
}

CancelamentoVenda& cancelamento() {
    static CancelamentoVenda f;
    return f;
}

}  // namespace

std::vector<LinhaEntrega> linhasEntrega(const NotaSaida& nota) {
    std::vector<LinhaEntrega> r;
    int numero = 0;
    for (const ItemNota& i : nota.itens) {
        ++numero;
        // The position was already counted, so a skipped item still uses its number: with the
        // first item at quantity 0, the second gets 2 when it has no number of its own.
        if (i.qtde <= 0)
            continue;
        r.push_back({i.codProduto, i.produto, i.grade.isEmpty() ? i.unidade : i.grade, i.qtde, i.qtde, 0,
                     i.item > 0 ? i.item : numero});
    }
    std::stable_sort(r.begin(), r.end(), [](const LinhaEntrega& a, const LinhaEntrega& b) { return a.item < b.item; });
    return r;
}

void definirControleEntrega(ControleEntrega f) { controle() = std::move(f); }

std::vector<produtos::Entrega> controlarEntrega(const NotaSaida& nota) {
    if (!controle()) {
        core::funcaoIndisponivel();
        return {};
    }
    return controle()(nota, linhasEntrega(nota));
}

void definirCancelamentoVenda(CancelamentoVenda f) { cancelamento() = std::move(f); }

bool cancelarVenda(const QString& codvenda) {
    if (!cancelamento()) {
        core::funcaoIndisponivel();
        return false;
    }
    return cancelamento()(codvenda);
}

}  // namespace fiscal
