// Barcodes through libzint: the bars as rectangles, to be scaled into any box.
#pragma once

#include <QRectF>
#include <QString>
#include <stdexcept>
#include <vector>

namespace platform {

enum class Simbologia { Code128, Intercalado2de5, Ean13, QrCode };

struct Barras {
    double largura = 0, altura = 0;  // the symbol's own units
    std::vector<QRectF> retangulos;  // dark modules in those units
};

class ErroCodigoBarras : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "code128", "i25", "ean13", "qr" (case ignored); nullopt-like failure throws.
Simbologia simbologiaPorNome(const QString& nome);

// Encodes the data; text that the symbology refuses (letters in an
// Interleaved 2 of 5, a wrong EAN check digit) throws with libzint's reason.
Barras gerarBarras(Simbologia simbologia, const QString& dados);

}  // namespace platform
