// Windows-1252 conversion of field texts (stand-in until the shared single-byte codec is in core).
#pragma once

#include <QByteArray>
#include <QString>

namespace nfe {

// One byte per character; a character with no byte (outside the code page) becomes "?".
QByteArray ParaWindows1252(QStringView texto);
QString DeWindows1252(QByteArrayView bytes);

}  // namespace nfe
