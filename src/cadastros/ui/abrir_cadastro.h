// The registration screens the lookups' register buttons open. The client
// screen lives apart from the lookups, so its file (or the program) hands
// its opener in here; until then the button says the function is not
// available in this version.
#pragma once

#include <functional>

class QWidget;

namespace cadastros {

using AbrirCadastro = std::function<void(QWidget* pai)>;

// Empty: back to "not available".
void definirAbrirCliente(AbrirCadastro abrir);
// Opens Tfrmcliente modally over `pai`.
void abrirCadastroCliente(QWidget* pai);
// Tfrmfornecedor and Tfrmtransportador are not part of this version.
void abrirCadastroFornecedor(QWidget* pai);
void abrirCadastroTransportador(QWidget* pai);

}  // namespace cadastros
