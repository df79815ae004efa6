// What each registration lookup lists, searches and hands back: one table per
// lookup over the bases in core/localizar.h.
#pragma once

#include "core/localizar.h"

namespace cadastros {

// Search dialogs.
const core::DefinicaoBusca& buscaCliente();
const core::DefinicaoBusca& buscaFornecedor();
const core::DefinicaoBusca& buscaFuncionario();
const core::DefinicaoBusca& buscaCidade();
const core::DefinicaoBusca& buscaCnae();
const core::DefinicaoBusca& buscaConvenio();
const core::DefinicaoBusca& buscaEmpresa();
const core::DefinicaoBusca& buscaTransportador();
const core::DefinicaoBusca& buscaServico();
const core::DefinicaoBusca& buscaGrupoServico();
const core::DefinicaoBusca& buscaClienteVeiculo();
const core::DefinicaoBusca& buscaVeiculo();

// List pickers.
const core::DefinicaoLista& listaRegiao();
const core::DefinicaoLista& listaFuncionario();
// The active salesmen, by name: the users screen's "Vendedor:".
const core::DefinicaoLista& listaVendedor();
const core::DefinicaoLista& listaVeiculo();
const core::DefinicaoLista& listaSetor();
const core::DefinicaoLista& listaContaCorrente();
const core::DefinicaoLista& listaCliente();
const core::DefinicaoLista& listaFornecedor();
const core::DefinicaoLista& listaTransportador();
const core::DefinicaoLista& listaGrupoServico();

}  // namespace cadastros
