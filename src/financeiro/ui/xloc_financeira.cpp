/*
 * Supplies a finance company picker by giving the shared search dialog a definition limited to the
 * rows of c000013 with FINANCEIRA = 1.
 */
#include "financeiro/ui/xloc_financeira.h"

#include <QTableView>

namespace financeiro {

// Built on the first call and kept for the program's life, so the returned reference stays valid.
// The order of the return fields is the order of the slots.
const core::DefinicaoBusca& buscaFinanceira() {
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    static const core::DefinicaoBusca d{
        .lista = {s("c000013"),
                  {{s("NUMERO"), s("NÚMERO"), {}},
                   {s("BANCO"), s("BANCO"), {}},
                   {s("RESSARCIMENTO"), {}, {}},
                   {s("PRAZO"), {}, {}}}},
        .opcoes = {{s("NOME"), s("BANCO")}, {s("NÚMERO"), s("NUMERO")}},
        .referencia = core::Referencia::Inicio,
        .ordemTudo = s("BANCO"),
        .colunaPreset = s("BANCO"),
        .retornos = {{s("NUMERO")}, {s("BANCO")}, {s("RESSARCIMENTO")}, {s("PRAZO")}},
        .limpaAoFechar = {1, 2, 3, 4},
        .filtro = s("FINANCEIRA = 1")};
    return d;
}

Tfrmxloc_financeira::Tfrmxloc_financeira(QWidget* pai)
    : core::DialogoLocalizar(buscaFinanceira(), QStringLiteral("FINANCEIRA | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_financeira"));
    // Set again after each model reset, so the widths hold for every new result.
    connect(modelo, &QAbstractItemModel::modelReset, this, [this] {
        grade->setColumnWidth(0, 80);
        grade->setColumnWidth(1, 360);
    });
}

}  // namespace financeiro
