// The program's one look: the application font, the compact spacing the
// screens' sizes were drawn for (1366×768 shop displays), and screens that
// never open taller or wider than the desktop.
#pragma once

class QApplication;
class QScrollArea;
class QWidget;

namespace core {

// Font, style and the desktop fit for every window of the application.
void aplicarEstilo(QApplication& app);

// A screen's body that scrolls inside when the screen is taller (or wider)
// than the desktop; the screen's command buttons belong outside it, so they
// stay in sight. Asks the body's own size while there is room for it.
QScrollArea* areaRolavel(QWidget* conteudo);

// Keeps a window inside the desktop it opens on (title bar included), as far
// as its minimum size lets it. aplicarEstilo runs it for every window shown.
void caberNaTela(QWidget* janela);

}  // namespace core
