// Single-byte text: Windows-1252 and the printers' PC code page, both by
// table (glibc's Windows-1252 lacks bytes the printouts emit). A character
// with no byte becomes "?".
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace core {

// The five bytes Windows-1252 leaves undefined (81, 8D, 8F, 90, 9D) stand for
// the control characters of the same value, so every byte round-trips.
QByteArray paraWindows1252(QStringView texto);
// Appends the text's bytes to `destino` and returns how many there were: a file built record by record is
// converted once, into one buffer.
qsizetype anexarWindows1252(QByteArray& destino, QStringView texto);
QString deWindows1252(const QByteArray& bytes);

// The printers' code page as far as the system prints it: ASCII and the
// accented letters of tiraacento's table; the letters tiraacento turns into
// plain ones are printed plain.
QByteArray paraPaginaImpressora(QStringView texto);
QString dePaginaImpressora(const QByteArray& bytes);

// tiraacento's two tables, for the routine itself (texto.cpp).
int byteImpressora(char16_t letra);          // -1 when the letter has no printer code
char16_t letraSimples(char16_t letra);       // 0 when the letter is not printed plain

}  // namespace core
