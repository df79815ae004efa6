/*
 * Gets the workstation's number from its store, asking the user and storing the answer when there
 * is none yet. An empty stored value counts as none.
 */
#include "core/terminal.h"

#include "core/dialogos.h"
#include "platform/terminal.h"

namespace core {

QString lerNumeroTerminal(platform::ArmazemTerminal& armazem, Dialogos& dialogos) {
    const QString prompt = QStringLiteral("Nº Terminal (3 Digitos)");
    const QString proposto = QStringLiteral("001");
    auto perguntar = [&](const QString& titulo) {
        return dialogos.pedirTexto(titulo, prompt, proposto).value_or(proposto);
    };
    if (armazem.chaveExiste()) {
        const auto valor = armazem.ler();
        if (!valor || valor->isEmpty())
            armazem.gravar(perguntar(QStringLiteral("Config. Terminal")));
    } else {
        armazem.criarChave();
        armazem.gravar(perguntar(QStringLiteral("Config. Terminal.")));
    }
    // Read again, so the result is what the store holds; empty if it holds nothing.
    return armazem.ler().value_or(QString());
}

}  // namespace core
