// The slip engine's refusals: the Portuguese text the user sees.
#pragma once

#include "core/erro.h"

namespace boleto {

class Erro : public core::Erro {
public:
    using core::Erro::Erro;
};

}  // namespace boleto
