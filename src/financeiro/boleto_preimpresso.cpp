/*
 * Lays a slip's texts on a grid of blank lines and gathers the slips of one job as Windows-1252
 * bytes with printer controls. The constructor refuses bad settings before anything is gathered;
 * each call of boleto then appends a page and its feed lines to corpo_, and imprimir sends what
 * bytes returns.
 */
#include "financeiro/boleto_preimpresso.h"

#include "core/codigo_pagina.h"
#include "core/erro.h"
#include "core/texto.h"
#include "platform/impressora_bruta.h"

namespace financeiro {

namespace {

// ESC/P: line spacing 15/216", double-strike off; every line of the form
// begins with them so a printer left in another state still keeps the pitch.
const QByteArray kControle("\x1b" "3" "\x0f" "\x1b" "H", 5);

struct Formato {
    int largura;
    const char* ajuste;
};

// Widths and alignment of the form's boxes, in the order of CampoPreImpresso.
constexpr std::array<Formato, QTDE_CAMPOS_PREIMPRESSO> kFormatos{{
    {10, "E"}, {10, "E"}, {20, "E"}, {7, "D"}, {6, "D"}, {10, "D"}, {10, "E"}, {10, "E"}, {10, "E"},
    {10, "E"}, {10, "E"}, {10, "E"}, {10, "E"}, {10, "E"}, {90, "D"}, {90, "D"},
    {80, "D"}, {80, "D"}, {80, "D"}, {80, "D"}, {80, "D"}, {80, "D"},
}};

// Empty text passes; letters and values beyond int's range do not.
bool inteiro(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return true;
    bool ok = false;
    t.toInt(&ok);
    return ok;
}

}  // namespace

QStringList paginaPreImpressa(const ConfigPreImpresso& config, const CamposPreImpresso& campos) {
    QStringList linhas;
    for (int i = 0; i < kLinhasPreImpresso; ++i) linhas << QString(kColunasPreImpresso, QLatin1Char(' '));
    // Fields are laid in enum order, so where two overlap the later one replaces the earlier.
    for (int c = 0; c < QTDE_CAMPOS_PREIMPRESSO; ++c) {
        const PosicaoCampo p = config.posicoes[c];
        if (p.lin < 1 || p.lin > kLinhasPreImpresso) continue;
        const Formato f = kFormatos[c];
        const QString texto = core::texto_justifica(campos[c], f.largura, QStringLiteral(" "), QLatin1String(f.ajuste));
        QString& linha = linhas[p.lin - 1];
        if (p.col < 1) {
            // Nothing is removed here, so what the line already held moves right and the line
            // grows.
            linha.insert(0, texto);
        } else {
            // Stored columns count from 1: column 20 with width 10 replaces indexes 19 to 28.
            linha.remove(p.col - 1, f.largura);  // past the end removes nothing
            // The limit keeps QString::insert from padding with spaces when the column lies past
            // the end.
            linha.insert(qMin(p.col - 1, static_cast<int>(linha.size())), texto);
        }
    }
    return linhas;
}

QString conferirConfigPreImpresso(const ConfigPreImpresso& config) {
    if (!inteiro(config.NOSSONUMERO_PROXIMO))
        return QStringLiteral("Próximo Nosso Número inválido (\"%1\"): informe um número inteiro nas configurações de "
                              "cobrança.").arg(config.NOSSONUMERO_PROXIMO.trimmed());
    if (!inteiro(config.MARGEM_SUPERIOR))
        return QStringLiteral("Margem Superior do Boleto inválida (\"%1\"): informe um número inteiro nas "
                              "configurações de cobrança.").arg(config.MARGEM_SUPERIOR.trimmed());
    return {};
}

ImpressaoPreImpressa::ImpressaoPreImpressa(const ConfigPreImpresso& config, Origem origem)
    : config_(config), origem_(origem) {
    const QString erro = conferirConfigPreImpresso(config);
    if (!erro.isEmpty()) throw core::Erro(erro);
}

void ImpressaoPreImpressa::boleto(const CamposPreImpresso& campos) {
    for (const QString& linha : paginaPreImpressa(config_, campos)) {
        corpo_ += kControle;
        corpo_ += core::paraWindows1252(linha);
        corpo_ += "\r\n";
    }
    int espaco = qMax(0, config_.ENTRE_LINHAS);
    // boletos_ is still 0 during the first slip: with ENTRE_LINHAS 3 and ACERTO_ENTRE_LINHAS 2 a
    // renegotiation feeds 5 lines after it and 3 after the others. Negative settings count as 0.
    if (origem_ == Origem::Renegociacao && boletos_ == 0) espaco += qMax(0, config_.ACERTO_ENTRE_LINHAS);
    const QByteArray branco = origem_ == Origem::Renegociacao ? QByteArray(kColunasPreImpresso, ' ') : QByteArray();
    for (int i = 0; i < espaco; ++i) {
        corpo_ += kControle;
        corpo_ += branco;
        corpo_ += "\r\n";
    }
    ++boletos_;
}

// The form feed is added to a copy, so corpo_ can take more slips afterwards. Within the job,
// slips are set apart by their line count alone.
QByteArray ImpressaoPreImpressa::bytes() const { return corpo_ + "\x0c\r\n"; }

void ImpressaoPreImpressa::imprimir(const QString& porta) const { platform::imprimirBruto(porta, bytes()); }

}  // namespace financeiro
