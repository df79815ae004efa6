// A writer of label-printer languages (PPLA, PPLB, ZPL II, EPL2) for text
// labels: the commands are gathered in memory and sent whole by the caller.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace produtos_troca {

enum class ModeloEtiqueta { etqNenhuma, etqPpla, etqPPlb, etqZPLII, etqEpl2 };
enum class DpiEtiqueta { dpi203, dpi300, dpi600 };

class EscritorEtiqueta {
public:
    DpiEtiqueta DPI = DpiEtiqueta::dpi203;
    ModeloEtiqueta Modelo = ModeloEtiqueta::etqEpl2;
    QString Porta;
    int Avanco = 600;

    // Refuses etqNenhuma (core::Erro): there is no language to write.
    void Ativar();
    // One text field at the position in dots of a 203 dpi printer (scaled to
    // the chosen resolution, so a label keeps its size), in normal orientation.
    void ImprimirTexto(int Fonte, int MultiplicadorH, int MultiplicadorV, int Vertical, int Horizontal,
                       const QString& Texto);
    // Ends the label: `Copias` copies, then the feed `AvancoEtq` (PPLA only).
    void Imprimir(int Copias, int AvancoEtq);
    void Desativar();

    bool ativo() const { return ativo_; }
    // Everything written since the writer was made.
    const QByteArray& bytes() const { return bytes_; }

private:
    struct Texto {
        int fonte, h, v, vertical, horizontal;
        QString texto;
    };
    int pontos(int valor) const;
    bool ativo_ = false;
    QList<Texto> textos_;
    QByteArray bytes_;
};

}  // namespace produtos_troca
