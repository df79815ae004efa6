// The label languages as their makers' programming references give them.
#include "produtos_troca/linguagem_etiqueta.h"

#include "core/codigo_pagina.h"
#include "core/codigos.h"
#include "core/erro.h"

namespace produtos_troca {

namespace {

QByteArray numero(int n) { return QByteArray::number(n); }
QByteArray zeros(int n, int largura) { return core::zerarcodigo(QString::number(n), largura).toLatin1(); }

// A control byte in a value would end the command it sits in.
QString semControle(QString t) {
    for (QChar& c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return t;
}

// EPL2 and PPLB data between quotes: a quote or backslash goes escaped.
QByteArray entreAspas(const QString& t) {
    QByteArray r = "\"";
    for (char c : core::paraWindows1252(semControle(t))) {
        if (c == '"' || c == '\\')
            r += '\\';
        r += c;
    }
    return r + '"';
}

// ZPL field data under ^FH: the caret, tilde and underscore go as _hex, so a
// value never starts a command.
QByteArray dadoZpl(const QString& t) {
    QByteArray r;
    for (char c : core::paraWindows1252(semControle(t))) {
        if (c == '^' || c == '~' || c == '_')
            r += '_' + QByteArray(1, c).toHex().toUpper();
        else
            r += c;
    }
    return r;
}

// The ZPL bitmap fonts taken for the font numbers 1 to 5: name, height, width (dots at 203 dpi).
struct FonteZpl {
    char nome;
    int altura, largura;
};
FonteZpl fonteZpl(int fonte) {
    switch (fonte) {
    case 1: return {'A', 9, 5};
    case 2: return {'B', 11, 7};
    case 3: return {'D', 18, 10};
    case 4: return {'E', 28, 15};
    default: return {'F', 26, 13};
    }
}

}  // namespace

int EscritorEtiqueta::pontos(int valor) const {
    const int dpi = DPI == DpiEtiqueta::dpi600 ? 600 : DPI == DpiEtiqueta::dpi300 ? 300 : 203;
    return int((qint64(valor) * dpi * 2 + 203) / (203 * 2));  // rounded to the nearest dot
}

void EscritorEtiqueta::Ativar() {
    if (Modelo == ModeloEtiqueta::etqNenhuma)
        throw core::Erro(QStringLiteral("Escolha o modelo da impressora de etiquetas em \"Modelo:\"."));
    ativo_ = true;
    textos_.clear();
}

void EscritorEtiqueta::ImprimirTexto(int Fonte, int MultiplicadorH, int MultiplicadorV, int Vertical, int Horizontal,
                                     const QString& Texto) {
    if (!ativo_)
        throw core::Erro(QStringLiteral("A impressora de etiquetas não foi ativada."));
    if (Fonte < 0 || Fonte > 9 || MultiplicadorH < 1 || MultiplicadorH > 9 || MultiplicadorV < 1 || MultiplicadorV > 9)
        throw core::Erro(QStringLiteral("Fonte ou multiplicador fora do que a impressora aceita."));
    textos_.append({Fonte, MultiplicadorH, MultiplicadorV, Vertical, Horizontal, Texto});
}

void EscritorEtiqueta::Imprimir(int Copias, int AvancoEtq) {
    if (!ativo_)
        throw core::Erro(QStringLiteral("A impressora de etiquetas não foi ativada."));
    QByteArray b;
    switch (Modelo) {
    case ModeloEtiqueta::etqPpla:
        // the stop position after each label is the advance, three digits
        b += "\x02" "f" + zeros(AvancoEtq, 3) + "\r\n";
        b += "\x02" "L\r\nD11\r\n";
        for (const Texto& t : textos_)
            b += "1" + numero(t.fonte) + numero(t.h) + numero(t.v) + "000" + zeros(pontos(t.vertical), 4) +
                 zeros(pontos(t.horizontal), 4) + core::paraWindows1252(semControle(t.texto)) + "\r\n";
        b += "Q" + zeros(Copias, 4) + "\r\nE\r\n";
        break;
    case ModeloEtiqueta::etqPPlb:
    case ModeloEtiqueta::etqEpl2:
        // the empty line first ends any command a previous job left open
        b += "\nN\n";
        for (const Texto& t : textos_)
            b += "A" + numero(pontos(t.horizontal)) + "," + numero(pontos(t.vertical)) + ",0," + numero(t.fonte) +
                 "," + numero(t.h) + "," + numero(t.v) + ",N," + entreAspas(t.texto) + "\n";
        b += "P" + numero(Copias) + "\n";
        break;
    case ModeloEtiqueta::etqZPLII:
        b += "^XA\n";
        for (const Texto& t : textos_) {
            const FonteZpl f = fonteZpl(t.fonte);
            b += "^FO" + numero(pontos(t.horizontal)) + "," + numero(pontos(t.vertical)) + "^A" + f.nome + "N," +
                 numero(pontos(f.altura * t.v)) + "," + numero(pontos(f.largura * t.h)) + "^FH_^FD" +
                 dadoZpl(t.texto) + "^FS\n";
        }
        b += "^PQ" + numero(Copias) + "\n^XZ\n";
        break;
    case ModeloEtiqueta::etqNenhuma: break;
    }
    bytes_ += b;
    textos_.clear();
}

void EscritorEtiqueta::Desativar() {
    ativo_ = false;
    textos_.clear();
}

}  // namespace produtos_troca
