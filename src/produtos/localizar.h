// The product-side lookups: groups, subgroups and brands, as search dialogs
// (code and name in slots 1 and 2) and as list pickers.
#pragma once

#include "core/localizar.h"

namespace produtos {

const core::DefinicaoBusca& buscaGrupo();
const core::DefinicaoBusca& buscaMarca();
// Restricted to one group through colunaFiltro CODGRUPO.
const core::DefinicaoBusca& buscaSubgrupo();

const core::DefinicaoLista& listaGrupo();
const core::DefinicaoLista& listaSubgrupo();
const core::DefinicaoLista& listaMarca();

}  // namespace produtos
