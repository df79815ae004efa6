/*
 * Sets up the city lookup by giving DialogoLocalizar the search from buscaCidade, without further
 * behaviour.
 */
#include "cadastros/ui/xloc_cidade.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmxloc_cidade::Tfrmxloc_cidade(QWidget* pai)
    : core::DialogoLocalizar(buscaCidade(), QStringLiteral("CIDADES | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_cidade"));
}

}  // namespace cadastros
