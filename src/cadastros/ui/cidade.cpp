/*
 * Configures the shared GradeApoio grid for cities by passing it the table, title and column list;
 * this class adds no behaviour.
 */
#include "cadastros/ui/cidade.h"

namespace cadastros {

TfrmCidade::TfrmCidade(QWidget* pai)
    : GradeApoio({TabelaApoio::Cidade, QStringLiteral("Cidades"), {QStringLiteral("CODIGO"), QStringLiteral("CIDADE"), QStringLiteral("UF"), QStringLiteral("CEP"), QStringLiteral("MUNICIPIO"), QStringLiteral("IBGE"), QStringLiteral("ESTADO")}, true, false, {}, QStringLiteral("Form.Cidade")}, pai) {
    setObjectName(QStringLiteral("frmCidade"));
}

}  // namespace cadastros
