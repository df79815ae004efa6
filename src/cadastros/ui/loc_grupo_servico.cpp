/*
 * Sets up the service group picker: listaGrupoServico() defines the list, and the base's default
 * options apply.
 */
#include "cadastros/ui/loc_grupo_servico.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmloc_grupo_servico::Tfrmloc_grupo_servico(QWidget* pai)
    : core::ListaLocalizar(listaGrupoServico(), QStringLiteral("SERVIÇOS | Localizar Grupo"), pai) {
    setObjectName(QStringLiteral("frmloc_grupo_servico"));
}

}  // namespace cadastros
