/*
 * Holds the dialog implementation in use, owned here; definirDialogos must install one before
 * dialogos is called, which otherwise throws std::logic_error.
 */
#include "core/dialogos.h"

#include <stdexcept>

namespace core {

namespace {
std::unique_ptr<Dialogos>& atual() {
    static std::unique_ptr<Dialogos> d;
    return d;
}
}  // namespace

Dialogos& dialogos() {
    if (!atual())
        throw std::logic_error("no dialog implementation installed");
    return *atual();
}

std::unique_ptr<Dialogos> definirDialogos(std::unique_ptr<Dialogos> novo) {
    std::swap(atual(), novo);
    return novo;
}

}  // namespace core
