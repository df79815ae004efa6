/*
 * Configures the shared support-table grid for client regions: table, window title, two column
 * captions and the deletion question.
 */
#include "cadastros/ui/regiao.h"

namespace cadastros {

Tfrmregiao::Tfrmregiao(QWidget* pai)
    : GradeApoio({TabelaApoio::Regiao, QStringLiteral("REGIÕES DE CLIENTE | Relação"), {QStringLiteral("Código"), QStringLiteral("Região")}, false, true, QStringLiteral("Confirma a exclusão desta região?"), {}}, pai) {
    setObjectName(QStringLiteral("frmregiao"));
}

}  // namespace cadastros
