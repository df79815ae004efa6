// Scripting a modal window a step of a test is about to open: the step's own
// exec() blocks the test until the window closes.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace teste {

// Runs `f` on the next modal window of class T once it shows; a window
// already handed to an earlier call (one still closing, or the one a picker
// opens over) is never taken again. Waits up to about five seconds.
template <class T>
void quandoAbrir(std::function<void(T*)> f, int tentativas = 500) {
    QTimer::singleShot(tentativas == 500 ? 0 : 10, [f, tentativas] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (w && w->isVisible() && !w->property("teste_tratada").toBool()) {
            w->setProperty("teste_tratada", true);
            f(w);
        } else if (tentativas > 0) {
            quandoAbrir<T>(f, tentativas - 1);
        } else {
            ADD_FAILURE() << "no window " << T::staticMetaObject.className();
        }
    });
}

}  // namespace teste
