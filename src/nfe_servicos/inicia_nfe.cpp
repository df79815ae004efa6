// Start-up of the data module's NF-e component from the program's INI file.
#include "nfe_servicos/inicia_nfe.h"

#include "core/configuracao_local.h"
#include "nfe/uf.h"
#include "platform/caminhos.h"

namespace nfe {

namespace {

QString caminho(const QString& valor) {
    return valor.trimmed().isEmpty() ? QString() : platform::mapearCaminho(valor.trimmed());
}

}  // namespace

void Inicia_NFe(TDUVoDFe& DUVoNFe1, const QString& arquivoIni) {
    const core::ConfigExe ini = core::lerConfigExe(arquivoIni);
    // The component would keep its previous state for an unknown one and
    // talk to that state's services: refused before anything changes.
    const QString uf = ini.uf.trimmed().toUpper();
    if (CodigoUFDaSigla(uf) <= 0)
        throw core::ErroConfiguracao(
            QStringLiteral("O arquivo %1 tem um valor inválido na chave WebService/UF: \"%2\" não é uma UF.")
                .arg(arquivoIni, ini.uf));

    TConfiguracoesNFe& c = DUVoNFe1.Configuracoes();
    c.Certificados.setSenha(ini.certificadoSenha);
    c.Certificados.setNumeroSerie(ini.certificadoNumSerie);
    c.Geral.FormaEmissao = teNormal;
    c.Geral.Salvar = ini.salvar;
    c.Arquivos.PathSalvarConfig = caminho(ini.pathSalvar);
    c.Geral.ModeloDF = moNFe;
    c.Geral.VersaoDF = ve400;
    c.WebServices.setUF(uf);
    // Production whatever WebService/Ambiente says: the invoice menu keeps
    // that key for its own work, this component always speaks to production.
    c.WebServices.Ambiente = taProducao;
    c.WebServices.Visualizar = ini.visualizar;
    if (DUVoNFe1.DANFE) {
        DUVoNFe1.DANFE->TipoDANFE = tiRetrato;
        DUVoNFe1.DANFE->Logo = caminho(ini.logoMarca);
    }
    // the certificate and the schemas are readied meanwhile, so the user's first note waits for neither
    DUVoNFe1.Preparar();
}

void Inicia_NFe(TDUVoDFe& DUVoNFe1) { Inicia_NFe(DUVoNFe1, core::arquivoIniPrograma()); }

}  // namespace nfe
