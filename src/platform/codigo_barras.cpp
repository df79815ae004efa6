// Barcodes through libzint.
#include "platform/codigo_barras.h"

#include <memory>
#include <zint.h>

namespace platform {

Simbologia simbologiaPorNome(const QString& nome)
{
    const QString n = nome.trimmed().toLower();
    if (n == QLatin1String("code128")) return Simbologia::Code128;
    if (n == QLatin1String("i25") || n == QLatin1String("2de5")) return Simbologia::Intercalado2de5;
    if (n == QLatin1String("ean13")) return Simbologia::Ean13;
    if (n == QLatin1String("qr")) return Simbologia::QrCode;
    throw ErroCodigoBarras("Tipo de código de barras desconhecido: " + nome.toStdString());
}

Barras gerarBarras(Simbologia simbologia, const QString& dados)
{
    // The deleter releases the symbol on each exit, including the throws below.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    if (!s) throw ErroCodigoBarras("Sem memória para o código de barras");
    switch (simbologia) {
    case Simbologia::Code128: s->symbology = BARCODE_CODE128; break;
    case Simbologia::Intercalado2de5: s->symbology = BARCODE_C25INTER; break;
    case Simbologia::Ean13: s->symbology = BARCODE_EANX; break;
    case Simbologia::QrCode: s->symbology = BARCODE_QRCODE; break;
    }
    s->show_hrt = 0;  // the template places its own digits where the layout wants them
    s->input_mode = UNICODE_MODE;
    // The bytes must be UTF-8 to agree with UNICODE_MODE, and this array has to outlive the encode
    // call that reads its buffer.
    const QByteArray utf8 = dados.toUtf8();
    const int r = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                  int(utf8.size()));
    // Codes below ZINT_ERROR are libzint's warnings, and the symbol is still used. The text in
    // errtxt is copied into the exception before the symbol is freed.
    if (r >= ZINT_ERROR) throw ErroCodigoBarras(std::string("Código de barras inválido: ") + s->errtxt);
    // Needs the encoded symbol from the call above. It fills s->vector, which stays null until
    // then; 0 means no rotation.
    if (ZBarcode_Buffer_Vector(s.get(), 0) >= ZINT_ERROR)
        throw ErroCodigoBarras(std::string("Código de barras inválido: ") + s->errtxt);
    Barras b;
    b.largura = s->vector->width;
    b.altura = s->vector->height;
    // The list belongs to the symbol, so the rectangles are copied out before it is destroyed.
    // Those with other colours are left out.
    for (auto* r2 = s->vector->rectangles; r2; r2 = r2->next)
        if (r2->colour == -1 || r2->colour == 7) b.retangulos.emplace_back(r2->x, r2->y, r2->width, r2->height);
    return b;
}

}  // namespace platform
