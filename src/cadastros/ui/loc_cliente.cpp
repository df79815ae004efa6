/*
 * Sets up the client picker over listaCliente(), with the base list's three search options turned
 * on. Its "Cadastrar" entry calls abrirCadastroCliente() with this dialog as argument.
 */
#include "cadastros/ui/loc_cliente.h"

#include "cadastros/localizar.h"
#include "cadastros/ui/abrir_cadastro.h"

namespace cadastros {

Tfrmloc_cliente::Tfrmloc_cliente(QWidget* pai)
    : core::ListaLocalizar(
          listaCliente(), QStringLiteral("Localizar Cliente"), pai,
          core::OpcoesListaLocalizar{.focoNaBusca = true, .descerParaGrade = true, .escVoltaBusca = true}) {
    setObjectName(QStringLiteral("frmloc_cliente"));
    adicionarCadastro(QStringLiteral("F2 | Cadastrar "), QStringLiteral("Cadastrar Novo Fornecedor"),
                      [this] { abrirCadastroCliente(this); });
}

}  // namespace cadastros
