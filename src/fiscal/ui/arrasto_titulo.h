// A borderless window moved by dragging its title panel with the left button.
#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>

namespace fiscal {

// An event filter on the title panel, which is also its parent: callers create it with `new`, keep
// no pointer, and it dies with the panel.
class ArrastoTitulo : public QObject {
public:
    // Belongs to `titulo`; moves `janela`.
    ArrastoTitulo(QWidget* janela, QWidget* titulo) : QObject(titulo), janela_(janela) {
        titulo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override {
        // Other event types must leave before the cast below, which is valid for mouse events
        // only.
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseMove &&
            e->type() != QEvent::MouseButtonRelease)
            return QObject::eventFilter(alvo, e);
        auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            arrastando_ = true;
            // Where the window was gripped: a press at (500,300) on a frame at (400,280) keeps
            // (100,20), and moving to (520,310) puts the window at (420,290).
            arrasto_ = m->globalPosition().toPoint() - janela_->frameGeometry().topLeft();
            return true;
        }
        // Moves without a preceding left press on the panel are ignored.
        if (e->type() == QEvent::MouseMove && arrastando_ && (m->buttons() & Qt::LeftButton)) {
            janela_->move(m->globalPosition().toPoint() - arrasto_);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease)
            arrastando_ = false;
        return QObject::eventFilter(alvo, e);
    }

private:
    QWidget* janela_;
    QPoint arrasto_;
    bool arrastando_ = false;
};

}  // namespace fiscal
