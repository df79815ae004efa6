// The notifications that pile up in the bottom right corner of the main window.
#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QWidget;

namespace core {

// Adds a notification panel (421 wide, Altura high, colour Cor) to the main
// window, above the earlier ones; it stays until the window closes.
// ExibirBotaoFechar has no effect: no close button is made.
QFrame* ExibirMensagemNotificacao(QWidget* principal, const QString& Mensagem, const QString& Titulo,
                                  const QColor& Cor, bool ExibirBotaoFechar, int Altura);

}  // namespace core
