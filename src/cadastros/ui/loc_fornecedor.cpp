/*
 * Sets up the supplier picker over listaFornecedor(), with the base list's three search options
 * turned on. Its "Cadastrar" entry calls abrirCadastroFornecedor() with this dialog as argument.
 */
#include "cadastros/ui/loc_fornecedor.h"

#include "cadastros/localizar.h"
#include "cadastros/ui/abrir_cadastro.h"

namespace cadastros {

TfrmLoc_fornecedor::TfrmLoc_fornecedor(QWidget* pai)
    : core::ListaLocalizar(
          listaFornecedor(), QStringLiteral("FORNECEDOR | Localizar"), pai,
          core::OpcoesListaLocalizar{.focoNaBusca = true, .descerParaGrade = true, .escVoltaBusca = true}) {
    setObjectName(QStringLiteral("frmLoc_fornecedor"));
    adicionarCadastro(QStringLiteral("F2 | Cadastrar"), QStringLiteral("Cadastrar"),
                      [this] { abrirCadastroFornecedor(this); });
}

}  // namespace cadastros
