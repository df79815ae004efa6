#include "cadastros/ui/xloc_convenio.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmxloc_convenio::Tfrmxloc_convenio(QWidget* pai)
    : core::DialogoLocalizar(buscaConvenio(), QStringLiteral("CONVENIO | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_convenio"));
}

}  // namespace cadastros
