// The program's QApplication: Brazilian formats and Portuguese Qt texts
// whatever the system's locale, the last-resort error handler, and the
// system's request to stop (SIGTERM at log-off or shutdown).
#pragma once

#include <QApplication>
#include <functional>

class QSocketNotifier;

namespace core {

// The message of an error that reached no handler of its own: the user's text
// of our error types, the library's text otherwise.
QString textoDoErro(const std::exception& e);

class Aplicacao : public QApplication {
    Q_OBJECT
public:
    Aplicacao(int& argc, char** argv);
    ~Aplicacao() override;

    // An exception that leaves a slot, a timer or an event handler is shown in
    // the message window and the program goes on.
    bool notify(QObject* alvo, QEvent* evento) override;

    // Runs on the main thread when the system asks the program to stop.
    void aoPedidoDeTermino(std::function<void()> encerrar);
    bool terminando() const { return terminando_; }
    // SIGTERM blocked in the calling thread and in every thread it starts
    // later: the first thing the program does, before any thread exists.
    static void bloquearSinalDeTermino();
    // What the whole process shares, set on the main thread before any other
    // thread exists, so that the program can start work on one before the
    // application object is built: the C locale Qt sets, this thread as Qt's
    // main thread, the program's name and the Brazilian formats. The
    // constructor does it when nothing did before.
    static void prepararProcesso();

private:
    void terminoPedido();
    std::function<void()> encerrar_;
    bool terminando_ = false;
    QSocketNotifier* notificador_ = nullptr;
};

}  // namespace core
