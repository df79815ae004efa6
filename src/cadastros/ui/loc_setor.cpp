/*
 * Sets up the sector picker: listaSetor() defines the list, and descerParaGrade is the one option
 * set.
 */
#include "cadastros/ui/loc_setor.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmloc_setor::Tfrmloc_setor(QWidget* pai)
    : core::ListaLocalizar(listaSetor(), QStringLiteral("Localizar Setor"), pai,
                           core::OpcoesListaLocalizar{.descerParaGrade = true}) {
    setObjectName(QStringLiteral("frmloc_setor"));
}

}  // namespace cadastros
