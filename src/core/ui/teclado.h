// How the keyboard moves through every screen of the program, whatever
// screen it is: typed figures replace the figure a field holds, and Enter
// presses the button it reaches.
#pragma once

class QApplication;
class QLineEdit;
class QWidget;

namespace core {

// Installs, for every window of the application:
// - a money or quantity field (a box marked by campoNumerico, or a spin box)
//   reached by Enter, Tab or a jump of the program selects its text, so
//   typing 30,77 on "0,00" gives 30,77; a click keeps the cursor where it fell,
//   and a field already typed into keeps its text when the focus returns to it;
// - Enter on a focused push button presses it, as the space bar does; the
//   screens lead Enter from their last field to their confirming button,
//   and the repeats of an Enter held down from there press nothing.
// aplicarEstilo installs it; the screen tests install it in their main.
void instalarTeclado(QApplication& app);

// A field whose text is a figure the user types over.
bool ehCampoNumerico(const QWidget* w);

// Marks a box as holding a figure (money, a quantity, a rate) and aligns it
// right: the mark, not the alignment, is what the keyboard reads, so a box
// laid out otherwise still takes typed figures in place of "0,00".
void campoNumerico(QLineEdit* campo);

}  // namespace core
