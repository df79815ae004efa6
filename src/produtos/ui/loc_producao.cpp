/*
 * Sets up two production lookups on core::ListaLocalizar, which differ only in list definition,
 * title and object name.
 */
#include "produtos/ui/loc_producao.h"

#include "produtos/industrializacao.h"

namespace produtos {

namespace {

// Shared by both constructors, so changing an option here alters the keyboard and focus handling
// of both lookups.
const core::OpcoesListaLocalizar kOpcoes{.focoNaBusca = true, .descerParaGrade = true, .escVoltaBusca = true};

}  // namespace

Tfrmloc_materiaprima::Tfrmloc_materiaprima(QWidget* pai)
    : core::ListaLocalizar(listaMateriaPrima(), QStringLiteral("Localizar Matéria Prima"), pai, kOpcoes) {
    setObjectName(QStringLiteral("frmloc_materiaprima"));
}

Tfrmloc_produto_industria::Tfrmloc_produto_industria(QWidget* pai)
    : core::ListaLocalizar(listaProdutoIndustria(), QStringLiteral("Localizar Produto Acabado"), pai, kOpcoes) {
    setObjectName(QStringLiteral("frmloc_produto_industria"));
}

}  // namespace produtos
