// The NF-e component: owns the note list and answers the NF-e service addresses, schema names, status-code
// classes, the contingency data key and the NFC-e QR-code and consultation addresses.
#pragma once

#include "nfe/componente.h"
#include "nfe/eventos.h"
#include "nfe/notas.h"
#include "nfe_servicos/mensagens_inutilizacao.h"

#include <QString>

#include <memory>

namespace nfe {

class TDUVoNFe : public TDUVoDFe {
public:
    TDUVoNFe();
    ~TDUVoNFe() override;

    TNotasFiscais& NotasFiscais() { return *notas_; }
    TNotasFiscais* NotasNFe() override { return notas_.get(); }
    // The events the screens fill and the event service sends.
    TEventoNFe& EventoNFe() { return *evento_; }
    // The disablement printed by the DANFE: a request read back with its answer (LerXML of a processed file).
    TinutNFe& InutNFe() { return *inutNFe_; }

    QString SchemaDoServico(const QString& NomeServico) const override;
    QString GetNomeModeloDFe() const override;
    QString GetNameSpaceURI() const override;

    using TDUVoDFe::LerServicoDeParams;
    using TDUVoDFe::LerVersaoDeParams;
    // Address, namespace, action and version of a service for the configured model, state, environment and
    // emission form (the SVC emission forms use the contingency authoriser's sections).
    void LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico,
                            QString& SoapAction);
    // The version to call the service with, "4.00" form.
    QString LerVersaoDeParams(TLayOut LayOutServico);
    // The contingency authoriser the table assigns to the configured state ("SVC-AN" or "SVC-RS").
    QString AutorizadorContingencia();

    static TSchemaNFe IdentificaSchema(const QString& AXML);
    QString GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);
    static QString GerarChaveContingencia(const TNFe& FNFe);

    static TpcnVersaoQrCode AjustarVersaoQRCode(TpcnVersaoQrCode AVersaoQRCode, TpcnVersaoDF AVersaoXML);
    QString URLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao);
    // Refuses an empty CSC: a QR code can only be checked against the taxpayer's own code.
    QString URLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, const QString& AChaveNFe, const QString& Destinatario,
                      const DataHora& DataHoraEmissao, Moeda ValorTotalNF, Moeda ValorTotalICMS,
                      const QString& DigestValue, double Versao);

private:
    std::unique_ptr<TNotasFiscais> notas_;
    std::unique_ptr<TEventoNFe> evento_ = std::make_unique<TEventoNFe>();
    std::unique_ptr<TinutNFe> inutNFe_ = std::make_unique<TinutNFe>();
};

// The settings the system gives the components of the data module and of the output-invoice list; the
// Windows folders are mapped under the folder that stands for drive C:.
void ConfigurarComoNoSistema(TConfiguracoesNFe& c);

}  // namespace nfe
