// How the receivables screens show a failure: a refusal with its own text, as
// an error or a warning as it asks; anything else as an error with its text.
#pragma once

#include <exception>

namespace financeiro {

void mostrarFalha(const std::exception& e);

}  // namespace financeiro
