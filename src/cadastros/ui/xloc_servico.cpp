/*
 * Sets up the shared search dialog for services with their search definition and title.
 */
#include "cadastros/ui/xloc_servico.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmxloc_servico::Tfrmxloc_servico(QWidget* pai)
    : core::DialogoLocalizar(buscaServico(), QStringLiteral("SERVIÇOS | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_servico"));
}

}  // namespace cadastros
