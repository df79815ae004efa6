/*
 * Sets up the service group grid by giving GradeApoio its table, title, two headers and delete
 * question; the base supplies the behaviour.
 */
#include "cadastros/ui/grupo_servico.h"

namespace cadastros {

Tfrmgrupo_servico::Tfrmgrupo_servico(QWidget* pai)
    : GradeApoio({TabelaApoio::GrupoServico, QStringLiteral("GRUPO DE SERVIÇOS | Relação"),
                  {QStringLiteral("Código"), QStringLiteral("Grupo")}, false, true,
                  QStringLiteral("Confirma a exclusão deste registro?"), {}},
                 pai) {
    setObjectName(QStringLiteral("frmgrupo_servico"));
}

}  // namespace cadastros
