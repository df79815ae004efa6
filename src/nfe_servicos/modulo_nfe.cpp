// The data module's NF-e component.
#include "nfe_servicos/modulo_nfe.h"

#include "platform/caminhos.h"

#include <QFileInfo>

namespace nfe {

TDUVoNFe& DUVoNFe1(core::Tfrmmodulo& modulo) {
    if (!modulo.DUVoNFe1) {
        auto c = std::make_unique<TDUVoNFeDoModulo>();
        ConfigurarComoNoSistema(c->Configuracoes());
        // The authorities' servers chain to ICP-Brasil roots, which few systems carry: the installation puts
        // them here, and the transport trusts them beside the system's own.
        const QString cadeia = platform::mapearCaminho(kArquivoCadeiaIcpBrasil);
        if (QFileInfo::exists(cadeia))
            c->SSL.ArquivoCAs = cadeia;
        modulo.DUVoNFe1 = std::move(c);
    }
    return *dynamic_cast<TDUVoNFeDoModulo*>(modulo.DUVoNFe1.get());
}

TDUVoNFe& DUVoNFe1() { return DUVoNFe1(core::frmmodulo()); }

}  // namespace nfe
