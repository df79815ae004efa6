// The data module's NF-e component: made on first use with the values the system gives it, then configured
// from the program's INI file by the data module's start-up.
#pragma once

#include "core/modulo.h"
#include "nfe_servicos/componente.h"

namespace nfe {

// Further trusted roots of the tax authorities' servers (PEM), when the installation provides them.
inline const QString kArquivoCadeiaIcpBrasil = QStringLiteral("C:\\Ombrisa\\Server\\Certificados\\icp-brasil.pem");

class TDUVoNFeDoModulo : public core::ComponenteDoModulo, public TDUVoNFe {};

TDUVoNFe& DUVoNFe1(core::Tfrmmodulo& modulo);
// Of the program's data module.
TDUVoNFe& DUVoNFe1();

}  // namespace nfe
