/*
 * Sets up the lookup of clients' vehicles: DialogoLocalizar does the work on the search that
 * buscaClienteVeiculo supplies.
 */
#include "cadastros/ui/xloc_cliente_veiculo.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmxloc_cliente_veiculo::Tfrmxloc_cliente_veiculo(QWidget* pai)
    : core::DialogoLocalizar(buscaClienteVeiculo(), QStringLiteral("CLIENTES - Veículos | Localizar..."), pai) {
    setObjectName(QStringLiteral("frmxloc_cliente_veiculo"));
}

}  // namespace cadastros
