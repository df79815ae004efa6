#include "cadastros/ui/abrir_cadastro.h"

#include "cadastros/ui/fornecedor.h"
#include "cadastros/ui/transportador.h"
#include "core/indisponivel.h"

namespace cadastros {

namespace {
AbrirCadastro& abridorCliente() {
    static AbrirCadastro a;
    return a;
}
}  // namespace

void definirAbrirCliente(AbrirCadastro abrir) { abridorCliente() = std::move(abrir); }

void abrirCadastroCliente(QWidget* pai) {
    if (abridorCliente())
        abridorCliente()(pai);
    else
        core::funcaoIndisponivel();
}

void abrirCadastroFornecedor(QWidget* pai) { Tfrmfornecedor(pai).exec(); }

void abrirCadastroTransportador(QWidget* pai) { Tfrmtransportador(pai).exec(); }

}  // namespace cadastros
