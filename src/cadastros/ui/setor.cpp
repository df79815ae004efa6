/*
 * Configures GradeApoio for the sector table; the deletion question is left empty and "Form.Setor"
 * is passed last.
 */
#include "cadastros/ui/setor.h"

namespace cadastros {

TfrmSetor::TfrmSetor(QWidget* pai)
    : GradeApoio({TabelaApoio::Setor, QStringLiteral("SETOR | Ficha de Cadastro"), {QStringLiteral("Código"), QStringLiteral("Setor")}, false, true, {}, QStringLiteral("Form.Setor")}, pai) {
    setObjectName(QStringLiteral("frmSetor"));
}

}  // namespace cadastros
