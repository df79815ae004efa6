/*
 * Sets up the vehicle picker over listaVeiculo(), with descerParaGrade as the one option set and a
 * "Sair" entry added.
 */
#include "cadastros/ui/loc_veiculo.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmloc_veiculo::Tfrmloc_veiculo(QWidget* pai)
    : core::ListaLocalizar(listaVeiculo(), QStringLiteral("Localizar Veículo"), pai,
                           core::OpcoesListaLocalizar{.descerParaGrade = true}) {
    setObjectName(QStringLiteral("frmloc_veiculo"));
    adicionarSair(QStringLiteral("Sair"));
}

}  // namespace cadastros
