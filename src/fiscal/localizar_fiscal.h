// The fiscal lookups the purchases and the registrations share: CFOP (c000030),
// CST (c000083), fiscal document models (c000082) and CSOSN.
#pragma once

#include "core/localizar.h"

namespace fiscal {

// Which CFOPs a lookup offers: entry ones (TIPO 1), the others, or all. A caller
// chooses one of these, never a condition of its own.
enum class DirecaoCfop { Entrada, Saida, Todas };

// Slots: 1 the CFOP, 2 its nature; listed by nature. Every lookup here empties
// slots 1 to 4 when closed without a choice. The CST, model and CSOSN lookups
// open on a caller's vsql_localizar as the rows beginning with it.
const core::DefinicaoBusca& buscaCfop(DirecaoCfop direcao);
// Slots: 1 the CST, 2 its description.
const core::DefinicaoBusca& buscaCst();
// Slots: 1 CODIGO, 2 MODELO, 3 SIGLA, 4 SINTEGRA.
const core::DefinicaoBusca& buscaModelo();
// Slots: 1 the CSOSN, 2 its description; the dialog searches by code at first.
const core::DefinicaoBusca& buscaCsosn();

}  // namespace fiscal
