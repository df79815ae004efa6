#include "cadastros/ui/loc_funci.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmloc_funci::Tfrmloc_funci(QWidget* pai)
    : core::ListaLocalizar(listaFuncionario(), QStringLiteral("FUNCIONÁRIO | Localizar..."), pai,
                           core::OpcoesListaLocalizar{.descerParaGrade = true}) {
    setObjectName(QStringLiteral("frmloc_funci"));
}

}  // namespace cadastros
