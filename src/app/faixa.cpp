/*
 * Builds a page whose groups sit in one row inside a scroll area with hidden scroll bars.
 * novoGrupo opens a group and points botoes_ at its button row, which grande, pequenos and
 * separador then fill, so a group must be opened before any of them is called. The arrows and the
 * mouse wheel both go through rolar, which moves the hidden horizontal bar. That bar's signals,
 * together with resize and show events, lead back to atualizarSetas, which decides whether the
 * arrows appear and which of them are enabled.
 */
#include "app/faixa.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kIconeGrande = 32;
constexpr int kIconePequeno = 16;
constexpr int kLarguraSeta = 18;
constexpr int kMargemTopo = 2;

QFrame* linhaVertical() {
    auto* f = new QFrame;
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

}  // namespace

PaginaFaixa::PaginaFaixa(QWidget* pai) : QWidget(pai) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, kMargemTopo, 0, 0);
    l->setSpacing(0);
    // the arrows lie over the page's edges, outside the layout; the area
    // leaves them room while they are shown
    setaEsquerda = new QToolButton(this);
    setaDireita = new QToolButton(this);
    setaEsquerda->setObjectName(QStringLiteral("setaEsquerda"));
    setaDireita->setObjectName(QStringLiteral("setaDireita"));
    setaEsquerda->setArrowType(Qt::LeftArrow);
    setaDireita->setArrowType(Qt::RightArrow);
    for (QToolButton* s : {setaEsquerda, setaDireita}) {
        s->setAutoRaise(true);
        s->setAutoRepeat(true);
        s->setFocusPolicy(Qt::NoFocus);
        s->hide();
    }
    connect(setaEsquerda, &QToolButton::clicked, this, [this] { rolar(-1); });
    connect(setaDireita, &QToolButton::clicked, this, [this] { rolar(1); });

    conteudo_ = new QWidget;
    grupos_ = new QHBoxLayout(conteudo_);
    grupos_->setContentsMargins(2, 0, 2, 0);
    grupos_->setSpacing(4);
    // This stretch stays the last item of the row and keeps the groups to the left; novoGrupo
    // inserts at count() - 1 to stay in front of it.
    grupos_->addStretch();
    area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content grows with the viewport but never shrinks below its minimum size; that
    // difference is what gives the hidden bar a range to scroll.
    area->setWidgetResizable(true);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(conteudo_);
    area->viewport()->installEventFilter(this);
    connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { atualizarSetas(); });
    connect(area->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { atualizarSetas(); });

    l->addWidget(area, 1);
}

void PaginaFaixa::novoGrupo(const QString& titulo) {
    // A count of 1 is the stretch alone, so the first group gets no line. For the second group the
    // count is 2: the line goes in at 1, the count becomes 3 and the group goes in at 2.
    if (grupos_->count() > 1)
        grupos_->insertWidget(grupos_->count() - 1, linhaVertical());
    auto* grupo = new QWidget;
    grupo->setObjectName(QStringLiteral("grupo ") + titulo);
    auto* v = new QVBoxLayout(grupo);
    v->setContentsMargins(2, 0, 2, 0);
    v->setSpacing(0);
    botoes_ = new QHBoxLayout;
    botoes_->setSpacing(2);
    v->addLayout(botoes_, 1);
    auto* legenda = new QLabel(titulo);
    legenda->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    legenda->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(legenda);
    grupos_->insertWidget(grupos_->count() - 1, grupo);
}

void PaginaFaixa::grande(QToolButton* b) {
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(kIconeGrande, kIconeGrande));
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    botoes_->addWidget(b);
}

void PaginaFaixa::pequenos(const QList<QToolButton*>& botoes) {
    auto* coluna = new QVBoxLayout;
    coluna->setSpacing(0);
    for (QToolButton* b : botoes) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(kIconePequeno, kIconePequeno));
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        coluna->addWidget(b);
    }
    coluna->addStretch();
    botoes_->addLayout(coluna);
}

void PaginaFaixa::separador() { botoes_->addWidget(linhaVertical()); }

QSize PaginaFaixa::sizeHint() const {
    // The 2 extra pixels equal kMargemTopo, the margin the layout keeps above the area.
    return QSize(conteudo_->sizeHint().width(), conteudo_->sizeHint().height() + 2);
}

QSize PaginaFaixa::minimumSizeHint() const {
    // as narrow as the arrows and a button: the rest scrolls
    return QSize(120, conteudo_->minimumSizeHint().height() + 2);
}

void PaginaFaixa::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    atualizarSetas();
}

void PaginaFaixa::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    atualizarSetas();
}

bool PaginaFaixa::eventFilter(QObject* o, QEvent* e) {
    if (o == area->viewport() && e->type() == QEvent::Wheel) {
        const QPoint d = static_cast<QWheelEvent*>(e)->angleDelta();
        // The vertical turn wins and the horizontal one counts only when it is zero; a positive
        // delta scrolls left.
        rolar((d.y() != 0 ? d.y() : d.x()) > 0 ? -1 : 1);
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void PaginaFaixa::atualizarSetas() {
    const QScrollBar* b = area->horizontalScrollBar();
    // Measured against the page's width, not the viewport's: showing the arrows narrows the
    // viewport, and the answer must not depend on the arrows already being there.
    const bool transborda = conteudo_->minimumSizeHint().width() > width();
    // isVisibleTo also answers while the page itself is hidden. Margins change only when the state
    // flips, since changing them can alter the bar's range and call this method again.
    if (setaDireita->isVisibleTo(this) != transborda) {
        setaEsquerda->setVisible(transborda);
        setaDireita->setVisible(transborda);
        const int m = transborda ? kLarguraSeta : 0;
        layout()->setContentsMargins(m, kMargemTopo, m, 0);
    }
    // The arrows belong to no layout, so each call places them again for the current size.
    setaEsquerda->setGeometry(0, kMargemTopo, kLarguraSeta, height() - kMargemTopo);
    setaDireita->setGeometry(width() - kLarguraSeta, kMargemTopo, kLarguraSeta, height() - kMargemTopo);
    setaEsquerda->raise();
    setaDireita->raise();
    setaEsquerda->setEnabled(b->value() > b->minimum());
    setaDireita->setEnabled(b->value() < b->maximum());
}

void PaginaFaixa::rolar(int passos) {
    QScrollBar* b = area->horizontalScrollBar();
    // One step is a third of the visible width but at least 40 pixels: 900 wide moves 300, 90 wide
    // moves 40. setValue keeps the result within the bar's range.
    b->setValue(b->value() + passos * qMax(40, area->viewport()->width() / 3));
}
