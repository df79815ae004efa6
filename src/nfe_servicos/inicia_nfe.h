// The data module's start-up of an NF-e component from the INI file named
// after the program.
#pragma once

#include "nfe/componente.h"

#include <QString>

namespace nfe {

// Certificate password (kept protected in the file) and serial number,
// saving and its folder, the state, whether messages are shown, and the
// DANFE's logo come from the file; a missing file or key leaves the
// defaults (saving on, state "AL", messages hidden, the rest empty).
// Emission is always normal, model 55, layout 4.00, and the environment
// always production, whatever the file says. Windows paths are mapped.
// Then the certificate and the note's schemas are readied on a worker thread
// (TDUVoDFe::Preparar).
// A password that cannot be read back or a state that is not one of the
// 27 raises core::ErroConfiguracao naming the key; nothing is changed then.
void Inicia_NFe(TDUVoDFe& DUVoNFe1, const QString& arquivoIni);
// The program's own INI file.
void Inicia_NFe(TDUVoDFe& DUVoNFe1);

}  // namespace nfe
