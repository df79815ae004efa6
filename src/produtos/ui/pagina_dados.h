// What the grid, serial, nutrition and profitability pages of the product
// screen share: the supervisor's release, buttons that Enter does not press,
// a sibling page, and Enter in a field.
#pragma once

#include "core/dialogos.h"
#include "core/relatorios.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace produtos::paginas {

// A refusal shows "Acesso não permitido!" and changes nothing.
inline bool liberar(const QString& operacao, int nivel) {
    if (const core::FuncaoAutentica& f = core::autenticaInstalada(); f && f(operacao, nivel))
        return true;
    core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
    return false;
}

inline QPushButton* botao(const QString& texto) {
    auto* b = new QPushButton(texto);
    b->setAutoDefault(false);
    return b;
}

// Another page of the same product screen, when there is one.
template <class T>
T* irma(const QWidget* pagina) {
    return pagina->window() ? pagina->window()->findChild<T*>() : nullptr;
}

// Runs `f` on Enter in `campo` and keeps the key from the dialog.
class AoEnter : public QObject {
public:
    AoEnter(QWidget* campo, std::function<void()> f) : QObject(campo), f_(std::move(f)) { campo->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                f_();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> f_;
};

}  // namespace produtos::paginas
