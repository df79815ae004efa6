// The data module's NF-e component.
#include "nfe_servicos/modulo_nfe.h"

#include "core/configuracao_local.h"
#include "platform/caminhos.h"

#include <QFileInfo>

namespace nfe {

// Creates the NF-e component and its DANFE report on first use, keeps them in the data module and
// links one to the other. Whichever accessor is called first makes both, and later calls return
// the same objects. The certificate settings are filled once, when the component is made, so a
// change to the INI key reaches it only through another call of ConfigurarCertificadosDoSistema.
void ConfigurarCertificadosDoSistema(TDFeSSL& ssl) {
    ssl.PastaCertificados = platform::mapearCaminho(kPastaCertificados);
    ssl.ModulosPKCS11.clear();
    const QString modulos =
        core::LeInistr(core::arquivoIniPrograma(), QStringLiteral("Certificado"), QStringLiteral("ModulosPKCS11"), {});
    for (const QString& m : modulos.split(u';', Qt::SkipEmptyParts))
        if (!m.trimmed().isEmpty())
            ssl.ModulosPKCS11 << m.trimmed();
    // The authorities' servers chain to ICP-Brasil roots, which few systems carry: the installation puts them
    // here, and the transport trusts them beside the system's own.
    const QString cadeia = platform::mapearCaminho(kArquivoCadeiaIcpBrasil);
    if (QFileInfo::exists(cadeia))
        ssl.ArquivoCAs = cadeia;
}

TDUVoNFe& DUVoNFe1(core::Tfrmmodulo& modulo) {
    if (!modulo.DUVoNFe1) {
        auto c = std::make_unique<TDUVoNFeDoModulo>();
        ConfigurarComoNoSistema(c->Configuracoes());
        ConfigurarCertificadosDoSistema(c->SSL);
        modulo.DUVoNFe1 = std::move(c);
        // The component is stored before this call because the report asks for it through DUVoNFe1
        // again; found empty there, it would be made over and over.
        DUVoNFeDANFEFR1(modulo);
    }
    return *dynamic_cast<TDUVoNFeDoModulo*>(modulo.DUVoNFe1.get());
}

TDUVoNFeDANFEFR& DUVoNFeDANFEFR1(core::Tfrmmodulo& modulo) {
    if (!modulo.DUVoNFeDANFEFR1) {
        auto d = std::make_unique<TDUVoNFeDANFEFRDoModulo>();
        ConfigurarDANFEFRComoNoSistema(*d);
        modulo.DUVoNFeDANFEFR1 = std::move(d);
    }
    auto& danfe = *dynamic_cast<TDUVoNFeDANFEFRDoModulo*>(modulo.DUVoNFeDANFEFR1.get());
    if (!danfe.DUVoNFe())
        danfe.SetDUVoNFe(&DUVoNFe1(modulo));
    return danfe;
}

TDUVoNFe& DUVoNFe1() { return DUVoNFe1(core::frmmodulo()); }

TDUVoNFeDANFEFR& DUVoNFeDANFEFR1() { return DUVoNFeDANFEFR1(core::frmmodulo()); }

}  // namespace nfe
