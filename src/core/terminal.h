// The workstation's terminal number.
#pragma once

#include <QString>

namespace platform {
class ArmazemTerminal;
}

namespace core {

class Dialogos;

// Reads the number, asking for it when the key or the value is missing; a
// cancelled input box answers with its proposed "001". Used as stored.
QString lerNumeroTerminal(platform::ArmazemTerminal& armazem, Dialogos& dialogos);

}  // namespace core
