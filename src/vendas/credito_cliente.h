// What the credit checks of the sale start and of the pre-sale checkout share:
// the client's open receivables and the question answered with a release.
#pragma once

#include "vendas/inicio.h"

#include <vector>

namespace vendas {

// The client's open receivables (c000049, SITUACAO 1) summed per due date,
// oldest first.
struct AbertoNoVencimento {
    QDate vencimento;
    core::Moeda valor;
};
std::vector<AbertoNoVencimento> abertoDoCliente(db::Conexao& conexao, const QString& codcliente);

// A credit question (caption "Atenção", Yes/No) and, on Yes, the supervisor
// release "Liberar venda" at `nivel`; a refused release shows "Desculpe! Seu
// acesso não foi autorizado!" (caption "Aviso"). False: the check stops.
bool perguntarELiberar(core::Dialogos& dialogos, const QString& texto, int nivel, const Liberacao& liberar,
                       core::IconePergunta icone = core::IconePergunta::Aviso);

}  // namespace vendas
