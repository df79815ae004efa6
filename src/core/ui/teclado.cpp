#include "core/ui/teclado.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace core {

namespace {

const char* const kMarcaNumerico = "ombrisa_campo_numerico";

bool selecionaAoEntrar(Qt::FocusReason r) {
    switch (r) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:  // a screen's setFocus: Enter's jumps and the returns after a refusal
    case Qt::ActiveWindowFocusReason:  // the first field of a window just opened
        return true;
    default:
        return false;
    }
}

class Teclado : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && ehCampoNumerico(w) && selecionaAoEntrar(static_cast<QFocusEvent*>(e)->reason())) {
                // a field the user has begun typing into keeps what was typed when the
                // focus comes back to it (a screen that enters editing on the first key
                // puts the focus back where the typing goes on)
                if (auto* l = qobject_cast<QLineEdit*>(w)) {
                    if (!l->isModified())
                        l->selectAll();
                }
                else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
                    s->selectAll();
            }
        } else if (e->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(e);
            const int k = tecla->key();
            auto* b = qobject_cast<QPushButton*>(o);
            const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
            // The Enter that moved the focus onto a button (a field's last
            // step leads to "Gravar") may still be held down: its repeats
            // press nothing; only a new Enter on the button does.
            if (b && enter && tecla->isAutoRepeat())
                return true;
            // a default or auto-default button clicks itself on Enter; the
            // others Qt leaves deaf to it
            if (b && enter && !b->autoDefault() && !b->isDefault() && b->hasFocus() && b->isEnabled()) {
                b->click();
                return true;
            }
        }
        return false;
    }
};

}  // namespace

bool ehCampoNumerico(const QWidget* w) {
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return !s->isReadOnly();
    const auto* l = qobject_cast<const QLineEdit*>(w);
    if (!l || l->isReadOnly() || l->echoMode() != QLineEdit::Normal || !l->inputMask().isEmpty())
        return false;
    // what the field holds, as its helper marked it: a box laid out left may
    // hold an amount, and a right-aligned one a code
    return l->property(kMarcaNumerico).toBool();
}

void campoNumerico(QLineEdit* campo) {
    campo->setProperty(kMarcaNumerico, true);
    campo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void instalarTeclado(QApplication& app) {
    if (app.property("ombrisa_teclado").toBool())
        return;
    app.setProperty("ombrisa_teclado", true);
    app.installEventFilter(new Teclado(&app));
}

}  // namespace core
