// What the input work tables' builder opens when the user chooses to correct
// a supplier: the supplier registration, modal, on that supplier.
#pragma once

#include "sped/sintegra_entrada.h"

class QWidget;

namespace sped {

AbrirCadastro abridorFornecedor(QWidget* pai);

}  // namespace sped
