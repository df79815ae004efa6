/*
 * Sets up the company lookup from the search in buscaEmpresa; DialogoLocalizar does the rest.
 */
#include "cadastros/ui/xloc_empresa.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmxloc_empresa::Tfrmxloc_empresa(QWidget* pai)
    : core::DialogoLocalizar(buscaEmpresa(), QStringLiteral("EMPRESA | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_empresa"));
}

}  // namespace cadastros
