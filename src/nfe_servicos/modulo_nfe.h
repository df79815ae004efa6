// The data module's NF-e component: made on first use with the values the system gives it, then configured
// from the program's INI file by the data module's start-up.
#pragma once

#include "core/modulo.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/danfe_fr.h"

namespace nfe {

// Further trusted roots of the tax authorities' servers (PEM), when the installation provides them.
inline const QString kArquivoCadeiaIcpBrasil = QStringLiteral("C:\\Ombrisa\\Server\\Certificados\\icp-brasil.pem");

// The folder that stands for the local certificate store: PKCS#12 files (A1), picked by serial number.
inline const QString kPastaCertificados = QStringLiteral("C:\\Ombrisa\\Server\\Certificados\\");

// Where the system finds certificates: the store folder, the tokens of the PKCS#11 modules named in the program's
// INI file (section "Certificado", key "ModulosPKCS11", separated by ";") and the further trusted roots.
void ConfigurarCertificadosDoSistema(TDFeSSL& ssl);

class TDUVoNFeDoModulo : public core::ComponenteDoModulo, public TDUVoNFe {};

class TDUVoNFeDANFEFRDoModulo : public core::ComponenteDoModulo, public TDUVoNFeDANFEFR {};

// Each made on first use with the system's values and linked with the other.
TDUVoNFe& DUVoNFe1(core::Tfrmmodulo& modulo);
TDUVoNFeDANFEFR& DUVoNFeDANFEFR1(core::Tfrmmodulo& modulo);
// Of the program's data module.
TDUVoNFe& DUVoNFe1();
TDUVoNFeDANFEFR& DUVoNFeDANFEFR1();

}  // namespace nfe
