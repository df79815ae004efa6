/*
 * Sets up the shared search dialog for vehicles with their search definition and title.
 */
#include "cadastros/ui/xloc_veiculo.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmxloc_veiculo::Tfrmxloc_veiculo(QWidget* pai)
    : core::DialogoLocalizar(buscaVeiculo(), QStringLiteral("VEÍCULOS | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_veiculo"));
}

}  // namespace cadastros
