/*
 * Sets up the carrier picker over listaTransportador(), with the base's default options. Its
 * "Cadastrar" entry calls abrirCadastroTransportador() with this dialog as argument.
 */
#include "cadastros/ui/loc_transportador.h"

#include "cadastros/localizar.h"
#include "cadastros/ui/abrir_cadastro.h"

namespace cadastros {

Tfrmloc_transportador::Tfrmloc_transportador(QWidget* pai)
    : core::ListaLocalizar(listaTransportador(), QStringLiteral("Localizar Transportador"), pai) {
    setObjectName(QStringLiteral("frmloc_transportador"));
    adicionarCadastro(QStringLiteral("F2 | Cadastrar"), QStringLiteral("Cadastrar Novo Fornecedor"),
                      [this] { abrirCadastroTransportador(this); });
}

}  // namespace cadastros
