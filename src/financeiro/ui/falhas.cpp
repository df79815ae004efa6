/*
 * Tells a Recusa from other exceptions by dynamic_cast, and returns after its dialog so that the
 * general one, worded by caixa::textoDaFalha, does not follow.
 */
#include "financeiro/ui/falhas.h"

#include "caixa/ui/apoio_telas.h"
#include "core/dialogos.h"
#include "financeiro/contas_receber.h"

namespace financeiro {

void mostrarFalha(const std::exception& e) {
    if (const auto* r = dynamic_cast<const Recusa*>(&e)) {
        if (r->erro())
            core::dialogos().erro(QStringLiteral("Atenção"), r->texto());
        else
            core::dialogos().aviso(QStringLiteral("Atenção"), r->texto());
        return;
    }
    core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
}

}  // namespace financeiro
