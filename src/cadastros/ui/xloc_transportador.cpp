/*
 * Sets up the shared search dialog for carriers by giving it the carrier search definition and a
 * title.
 */
#include "cadastros/ui/xloc_transportador.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmxloc_transportador::Tfrmxloc_transportador(QWidget* pai)
    : core::DialogoLocalizar(buscaTransportador(), QStringLiteral("TRANSPORTADOR | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_transportador"));
}

}  // namespace cadastros
