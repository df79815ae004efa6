/*
 * Builds the supplier search dialog by handing the shared dialog the supplier search definition
 * and a title. Both register buttons open the same supplier registration, with this dialog as its
 * parent.
 */
#include "cadastros/ui/xloc_fornecedor.h"

#include "cadastros/localizar.h"
#include "cadastros/ui/abrir_cadastro.h"

namespace cadastros {

Tfrmxloc_fornecedor::Tfrmxloc_fornecedor(QWidget* pai)
    : core::DialogoLocalizar(buscaFornecedor(), QStringLiteral("FORNECEDOR | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_fornecedor"));
    bcadastrar = adicionarCadastro(QStringLiteral("F2 | Cadastrar "), QStringLiteral("Cadastrar Novo Fornecedor"),
                      [this] { abrirCadastroFornecedor(this); });
    bcadastrar2 = adicionarCadastro(QStringLiteral("Cadastrar"), {}, [this] { abrirCadastroFornecedor(this); });
}

}  // namespace cadastros
