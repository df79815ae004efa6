/*
 * Sets up the shared search dialog for service groups by giving it their search definition and
 * title.
 */
#include "cadastros/ui/xloc_gruposervico.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmxloc_gruposervico::Tfrmxloc_gruposervico(QWidget* pai)
    : core::DialogoLocalizar(buscaGrupoServico(), QStringLiteral("GRUPO DE SERVIÇOS | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_gruposervico"));
}

}  // namespace cadastros
