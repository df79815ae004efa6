/*
 * Sets up the shared search dialog for employees by giving it the employee search definition and a
 * title.
 */
#include "cadastros/ui/xloc_funcionario.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmxloc_Funcionario::Tfrmxloc_Funcionario(QWidget* pai)
    : core::DialogoLocalizar(buscaFuncionario(), QStringLiteral("FUNCIONÁRIOS | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_Funcionario"));
}

}  // namespace cadastros
