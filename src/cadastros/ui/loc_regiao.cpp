/*
 * Sets up the region picker: listaRegiao() defines the list, and descerParaGrade is the one option
 * set.
 */
#include "cadastros/ui/loc_regiao.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmloc_regiao::Tfrmloc_regiao(QWidget* pai)
    : core::ListaLocalizar(listaRegiao(), QStringLiteral("Localizar Região"), pai,
                           core::OpcoesListaLocalizar{.descerParaGrade = true}) {
    setObjectName(QStringLiteral("frmloc_regiao"));
}

}  // namespace cadastros
