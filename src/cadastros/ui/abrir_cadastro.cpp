/*
 * Opens the registration screens on behalf of callers that know only a parent widget. Supplier and
 * carrier dialogs are run directly, while the client and convenio ones go through callbacks
 * registered beforehand; until then, opening them reports the function as unavailable.
 */
#include "cadastros/ui/abrir_cadastro.h"

#include "cadastros/ui/fornecedor.h"
#include "cadastros/ui/transportador.h"
#include "core/indisponivel.h"

namespace cadastros {

namespace {
// A function-local static is built on first use, so registering works even during static
// initialisation.
AbrirCadastro& abridorCliente() {
    static AbrirCadastro a;
    return a;
}
AbrirConvenio& abridorConvenio() {
    static AbrirConvenio a;
    return a;
}
CriarPaginaCliente& criadorPagina() {
    static CriarPaginaCliente c;
    return c;
}
}  // namespace

void definirAbrirCliente(AbrirCadastro abrir) { abridorCliente() = std::move(abrir); }

void abrirCadastroCliente(QWidget* pai) {
    if (abridorCliente())
        abridorCliente()(pai);
    else
        core::funcaoIndisponivel();
}

void definirAbrirConvenio(AbrirConvenio abrir) { abridorConvenio() = std::move(abrir); }

void abrirCadastroConvenio(QWidget* pai, int idUC) {
    if (abridorConvenio())
        abridorConvenio()(pai, idUC);
    else
        core::funcaoIndisponivel();
}

void definirPaginaFinanceiraCliente(CriarPaginaCliente criar) { criadorPagina() = std::move(criar); }

// Without a registered factory the result is a plain PaginaCliente, allocated with new for the
// caller.
PaginaCliente* criarPaginaFinanceiraCliente() { return criadorPagina() ? criadorPagina()() : new PaginaCliente; }

void abrirCadastroFornecedor(QWidget* pai) { Tfrmfornecedor(pai).exec(); }

void abrirCadastroTransportador(QWidget* pai) { Tfrmtransportador(pai).exec(); }

}  // namespace cadastros
