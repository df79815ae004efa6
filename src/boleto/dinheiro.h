// The slip model's money is the program's one money type.
#pragma once

#include "moeda/moeda.h"

namespace boleto {

using Dinheiro = core::Moeda;

}  // namespace boleto
