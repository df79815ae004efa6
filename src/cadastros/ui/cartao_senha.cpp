/*
 * Lays out the card as a one-page document measured in millimetres and prints such a document at
 * its real size. The layout needs no printer, so the page can be built on its own and handed to
 * imprimirCartao afterwards.
 */
#include "cadastros/ui/cartao_senha.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace cadastros {

namespace {
constexpr double kLargura = 95, kAltura = 50, kMargem = 10;
// A zoom of 1.8 over the usual 0.25 mm module; the bars keep their height
// inside the margins.
constexpr double kModulo = 0.25 * 1.8;
constexpr double kAlturaBarras = 20;
}  // namespace

platform::Documento cartaoSenha(const QString& digitos) {
    platform::Documento doc;
    doc.pagina = QSizeF(kLargura, kAltura);
    platform::Operacao op;
    op.tipo = platform::TipoObjeto::CodigoBarras;
    op.barras = platform::gerarBarras(platform::Simbologia::Code128, digitos);
    const double util = kLargura - 2 * kMargem;
    // Code of 79 modules takes 79 * 0.45 = 35.55 mm. Above 166 modules it would pass the 75 mm
    // between the margins, so it is squeezed to fit.
    const double largura = std::min(util, op.barras.largura * kModulo);
    op.ret = QRectF(kMargem + (util - largura) / 2, (kAltura - kAlturaBarras) / 2, largura, kAlturaBarras);
    doc.paginas.push_back({op});
    return doc;
}

bool imprimirCartao(const platform::Documento& cartao) {
    if (QPrinterInfo::defaultPrinter().isNull())
        return false;
    QPrinter impressora(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    impressora.setPageLayout(QPageLayout(QPageSize(cartao.pagina, QPageSize::Millimeter), QPageLayout::Portrait,
                                         QMarginsF(), QPageLayout::Millimeter));
    // Places the origin at the paper's edge, since the document already includes its margins.
    impressora.setFullPage(true);
    QPainter p;
    if (!p.begin(&impressora))
        return false;
    // Converts millimetres to printer dots: 600 dpi gives about 23.6 dots per mm.
    platform::pintarPagina(p, cartao, 0, impressora.resolution() / 25.4);
    return p.end();
}

}  // namespace cadastros
