// The one way logic asks the user something or tells them something. The
// program installs the Qt implementation; tests install a scripted one that
// records every title and text and answers from a queue.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace core {

// Kinds of the message window (TKernel_MensagemMemo.Mensagem).
enum class TMyIconeMensagemMemo { icInformacaomm, icDeletarmm, icQuestaomm, icCuidadomm, icErromm };
enum class TMyButtons { mbSimNaomm, mbOkmm };

// The icon of a Yes/No question: the question mark, the warning sign (the
// Windows exclamation and warning icons are one), the stop sign, or the "i".
enum class IconePergunta { Interrogacao, Aviso, Pare, Informacao };

class Dialogos {
public:
    virtual ~Dialogos() = default;

    // Standard message boxes. A question's default button is Yes unless
    // `padraoSim` is false.
    virtual bool pergunta(const QString& titulo, const QString& texto, bool padraoSim = true,
                          IconePergunta icone = IconePergunta::Interrogacao) = 0;
    virtual void aviso(const QString& titulo, const QString& texto) = 0;
    virtual void erro(const QString& titulo, const QString& texto) = 0;
    virtual void informacao(const QString& titulo, const QString& texto) = 0;

    // Input box; nullopt when cancelled.
    virtual std::optional<QString> pedirTexto(const QString& titulo, const QString& rotulo,
                                              const QString& proposto, bool senha = false) = 0;

    // The confirmation dialog TfrmDialog: kind 0 question, 1 error or refusal, 2 information.
    virtual bool ExibirDialogo(const QString& mensagem, const QString& titulo, unsigned char tipo) = 0;

    // The message window with a coloured heading and a scrollable text.
    virtual bool Mensagem(const QString& Titulo, const QString& Texto, const std::vector<TMyButtons>& Botoes,
                          TMyIconeMensagemMemo Tipo) = 0;

    // A file to open or to save; nullopt when cancelled.
    virtual std::optional<QString> escolherArquivo(const QString& titulo, const QString& filtro, bool salvar,
                                                   const QString& inicial = {}) = 0;
};

Dialogos& dialogos();
// Installs the implementation in use; returns the one it replaces.
std::unique_ptr<Dialogos> definirDialogos(std::unique_ptr<Dialogos> novo);

}  // namespace core
