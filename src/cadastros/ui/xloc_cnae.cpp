/*
 * Sets up the CNAE lookup, leaving the work to DialogoLocalizar and the search to buscaCnae.
 */
#include "cadastros/ui/xloc_cnae.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmxloc_cnae::Tfrmxloc_cnae(QWidget* pai)
    : core::DialogoLocalizar(buscaCnae(), QStringLiteral("CNAE | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_cnae"));
}

}  // namespace cadastros
