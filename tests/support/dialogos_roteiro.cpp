#include "support/dialogos_roteiro.h"

namespace teste {

bool DialogosRoteiro::resposta() {
    if (respostas.empty())
        return false;
    const bool r = respostas.front();
    respostas.pop_front();
    return r;
}

std::optional<QString> DialogosRoteiro::texto() {
    if (textos.empty())
        return std::nullopt;
    const bool tem = textos.front().has_value();
    const QString valor = tem ? *textos.front() : QString();
    textos.pop_front();
    return tem ? std::optional<QString>(valor) : std::nullopt;
}

bool DialogosRoteiro::pergunta(const QString& titulo, const QString& t, bool padraoSim, core::IconePergunta icone) {
    chamadas.push_back({QStringLiteral("pergunta"), titulo, t, padraoSim, icone});
    return resposta();
}

void DialogosRoteiro::aviso(const QString& titulo, const QString& t) {
    chamadas.push_back({QStringLiteral("aviso"), titulo, t});
}

void DialogosRoteiro::erro(const QString& titulo, const QString& t) {
    chamadas.push_back({QStringLiteral("erro"), titulo, t});
}

void DialogosRoteiro::informacao(const QString& titulo, const QString& t) {
    chamadas.push_back({QStringLiteral("informacao"), titulo, t});
}

std::optional<QString> DialogosRoteiro::pedirTexto(const QString& titulo, const QString& rotulo, const QString&, bool) {
    chamadas.push_back({QStringLiteral("texto"), titulo, rotulo});
    return texto();
}

bool DialogosRoteiro::ExibirDialogo(const QString& mensagem, const QString& titulo, unsigned char) {
    chamadas.push_back({QStringLiteral("ExibirDialogo"), titulo, mensagem});
    return resposta();
}

bool DialogosRoteiro::Mensagem(const QString& Titulo, const QString& Texto, const std::vector<core::TMyButtons>&,
                               core::TMyIconeMensagemMemo) {
    chamadas.push_back({QStringLiteral("Mensagem"), Titulo, Texto});
    return resposta();
}

std::optional<QString> DialogosRoteiro::escolherArquivo(const QString& titulo, const QString& filtro, bool,
                                                        const QString&) {
    chamadas.push_back({QStringLiteral("arquivo"), titulo, filtro});
    return texto();
}

RoteiroInstalado::RoteiroInstalado() {
    auto r = std::make_unique<DialogosRoteiro>();
    roteiro_ = r.get();
    anterior_ = core::definirDialogos(std::move(r));
}

RoteiroInstalado::~RoteiroInstalado() { core::definirDialogos(std::move(anterior_)); }

}  // namespace teste
