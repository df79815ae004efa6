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

// The NCM table's list (TfrmNcm): NCM, DESCRICAO and CEST shown, by NCM; its
// search finds the first code beginning with the text.
const core::DefinicaoLista& listaNcm();
// The rate picker's list: CODIGO and the rate column of the state `uf`,
// titled "ICMS - " + uf ("ICMS - TO" over TOC), by CODIGO. A state the table
// has no column for shows the codes alone.
core::DefinicaoLista listaAliquota(const QString& uf);

}  // namespace fiscal
