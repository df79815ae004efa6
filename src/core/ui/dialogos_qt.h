// The dialogs of the running program.
#pragma once

#include "core/dialogos.h"

namespace core {

// Implements the Dialogos interface with real windows, so callers that hold a Dialogos need not
// know about widgets. It adds no state of its own: each call builds its dialog, waits for the
// answer and returns it.
class DialogosQt : public Dialogos {
public:
    bool pergunta(const QString& titulo, const QString& texto, bool padraoSim, IconePergunta icone) override;
    void aviso(const QString& titulo, const QString& texto) override;
    void erro(const QString& titulo, const QString& texto) override;
    void informacao(const QString& titulo, const QString& texto) override;
    // An empty optional means the user cancelled, which differs from accepting an empty text.
    std::optional<QString> pedirTexto(const QString& titulo, const QString& rotulo, const QString& proposto,
                                      bool senha) override;
    bool ExibirDialogo(const QString& mensagem, const QString& titulo, unsigned char tipo) override;
    bool Mensagem(const QString& Titulo, const QString& Texto, const std::vector<TMyButtons>& Botoes,
                  TMyIconeMensagemMemo Tipo) override;
    std::optional<QString> escolherArquivo(const QString& titulo, const QString& filtro, bool salvar,
                                           const QString& inicial) override;
};

}  // namespace core
