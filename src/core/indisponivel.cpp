/*
 * Answers a command that has no screen with a fixed notice through the shared dialogs.
 */
#include "core/indisponivel.h"

#include "core/dialogos.h"

namespace core {

void funcaoIndisponivel() {
    dialogos().informacao(QStringLiteral("Atenção"), QStringLiteral("Função não disponível nesta versão."));
}

}  // namespace core
