// Dialogs for tests: every call is recorded with its title and text, and
// answers come from a queue the test fills (an empty queue answers "no",
// "cancel" or nothing).
#pragma once

#include "core/dialogos.h"
#include "support/impressao_qt.h"

#include <deque>
#include <memory>
#include <vector>

namespace teste {

struct ChamadaDialogo {
    QString tipo;   // "pergunta", "aviso", "erro", "informacao", "texto", "ExibirDialogo", "Mensagem", "arquivo"
    QString titulo;
    QString texto;
    // questions only: the default button and the icon asked for
    bool padraoSim = true;
    core::IconePergunta icone = core::IconePergunta::Interrogacao;
};

class DialogosRoteiro : public core::Dialogos {
public:
    std::vector<ChamadaDialogo> chamadas;
    std::deque<bool> respostas;                    // questions, ExibirDialogo, Mensagem
    std::deque<std::optional<QString>> textos;     // input boxes, file choices

    bool pergunta(const QString& titulo, const QString& texto, bool padraoSim, core::IconePergunta icone) override;
    void aviso(const QString& titulo, const QString& texto) override;
    void erro(const QString& titulo, const QString& texto) override;
    void informacao(const QString& titulo, const QString& texto) override;
    std::optional<QString> pedirTexto(const QString& titulo, const QString& rotulo, const QString& proposto,
                                      bool senha) override;
    bool ExibirDialogo(const QString& mensagem, const QString& titulo, unsigned char tipo) override;
    bool Mensagem(const QString& Titulo, const QString& Texto, const std::vector<core::TMyButtons>& Botoes,
                  core::TMyIconeMensagemMemo Tipo) override;
    std::optional<QString> escolherArquivo(const QString& titulo, const QString& filtro, bool salvar,
                                           const QString& inicial) override;

private:
    bool resposta();
    std::optional<QString> texto();
};

// Installs a scripted instance for the scope of a test.
class RoteiroInstalado {
public:
    RoteiroInstalado();
    ~RoteiroInstalado();
    DialogosRoteiro& operator*() { return *roteiro_; }
    DialogosRoteiro* operator->() { return roteiro_; }

private:
    DialogosRoteiro* roteiro_;
    std::unique_ptr<core::Dialogos> anterior_;
};

}  // namespace teste
