/*
 * Sets up the employee picker; the plain constructor passes listaFuncionario() to the one that
 * takes any list, so title and options are shared.
 */
#include "cadastros/ui/loc_funci.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmloc_funci::Tfrmloc_funci(QWidget* pai) : Tfrmloc_funci(listaFuncionario(), pai) {}

Tfrmloc_funci::Tfrmloc_funci(const core::DefinicaoLista& lista, QWidget* pai)
    : core::ListaLocalizar(lista, QStringLiteral("FUNCIONÁRIO | Localizar..."), pai,
                           core::OpcoesListaLocalizar{.descerParaGrade = true}) {
    setObjectName(QStringLiteral("frmloc_funci"));
}

}  // namespace cadastros
