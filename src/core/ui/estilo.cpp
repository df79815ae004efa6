#include "core/ui/estilo.h"
#include "core/ui/teclado.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QWidget>

namespace core {

namespace {

// Room a window manager takes above a window for its title bar, and around
// it for its border.
constexpr int kBarraTitulo = 30;
constexpr int kBorda = 4;

// Fusion drawn on every machine alike, with the tighter margins and spacing of
// the forms the screens' sizes come from.
class EstiloCompacto : public QProxyStyle {
public:
    EstiloCompacto() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metrica, const QStyleOption* opcao, const QWidget* widget) const override {
        switch (metrica) {
        case PM_LayoutLeftMargin:
        case PM_LayoutTopMargin:
        case PM_LayoutRightMargin:
        case PM_LayoutBottomMargin:
            return 6;
        case PM_LayoutHorizontalSpacing:
        case PM_LayoutVerticalSpacing:
            return 4;
        default:
            return QProxyStyle::pixelMetric(metrica, opcao, widget);
        }
    }
};

class AreaRolavel : public QScrollArea {
public:
    QSize sizeHint() const override {
        // QScrollArea caps its wish at a small fixed size; a screen body
        // wants its whole content, and the desktop fit cuts it down
        const int f = 2 * frameWidth();
        QSize s = widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
        s += QSize(f + verticalScrollBar()->sizeHint().width(), f);
        return s;
    }
    QSize minimumSizeHint() const override {
        const int h = fontMetrics().height();
        return QSize(qMin(sizeHint().width(), 20 * h), 6 * h);
    }
};

class AjusteJanelas : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && !w->property("ombrisa_ajustada").toBool()
                && (w->windowType() == Qt::Dialog || w->windowType() == Qt::Window)) {
                w->setProperty("ombrisa_ajustada", true);
                caberNaTela(w);
            }
        }
        return false;
    }
};

}  // namespace

void aplicarEstilo(QApplication& app) {
    app.setStyle(new EstiloCompacto);
    // the forms were drawn for an 8-point sans serif at 96 dots per inch
    QFont fonte(QStringLiteral("DejaVu Sans Condensed"));
    fonte.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                       QStringLiteral("Liberation Sans")});
    fonte.setPointSize(8);
    QApplication::setFont(fonte);
    app.installEventFilter(new AjusteJanelas(&app));
    instalarTeclado(app);
}

QScrollArea* areaRolavel(QWidget* conteudo) {
    auto* area = new AreaRolavel;
    area->setObjectName(QStringLiteral("areaRolavel"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(conteudo);
    return area;
}

void caberNaTela(QWidget* janela) {
    if (janela->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QRect area = tela->availableGeometry().adjusted(kBorda, kBarraTitulo, -kBorda, -kBorda);
    const QSize minimo = janela->minimumSizeHint().expandedTo(janela->minimumSize());
    // a size the screen chose itself stays; one Qt chose (at most two thirds
    // of the desktop) becomes what the content asks, as far as there is room
    const QSize desejado =
        janela->testAttribute(Qt::WA_Resized) ? janela->size() : janela->sizeHint().expandedTo(janela->size());
    const QSize tamanho = desejado.boundedTo(area.size()).expandedTo(minimo);
    QRect r = janela->geometry();
    if (tamanho != janela->size()) {
        const QPoint centro = r.center();
        r.setSize(tamanho);
        r.moveCenter(centro);
        janela->resize(tamanho);
    }
    if (!area.contains(r)) {
        r.moveLeft(qBound(area.left(), r.left(), qMax(area.left(), area.right() - r.width() + 1)));
        r.moveTop(qBound(area.top(), r.top(), qMax(area.top(), area.bottom() - r.height() + 1)));
    }
    if (r.topLeft() != janela->pos())
        janela->move(r.topLeft());
}

}  // namespace core
