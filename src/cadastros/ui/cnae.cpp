/*
 * Supplies GradeApoio with the CNAE table, its four columns, the delete question and the form key;
 * no behaviour is added here.
 */
#include "cadastros/ui/cnae.h"

namespace cadastros {

TfrmCnae::TfrmCnae(QWidget* pai)
    : GradeApoio({TabelaApoio::Cnae, QStringLiteral("CNAE"), {QStringLiteral("CODIGO"), QStringLiteral("CNAE"), QStringLiteral("DESCRICAO"), QStringLiteral("ABREVIADO")}, true, true, QStringLiteral("Confirma a exclusão deste cnae?"), QStringLiteral("Form.Cnae")}, pai) {
    setObjectName(QStringLiteral("frmCnae"));
}

}  // namespace cadastros
