// The NF-e component: owns the note list and answers the NF-e service addresses, schema names, status-code
// classes, the contingency data key and the NFC-e QR-code and consultation addresses.
#pragma once

#include "nfe/componente.h"
#include "nfe/eventos.h"
#include "nfe/notas.h"
#include "nfe_servicos/mensagens_inutilizacao.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace nfe {

class TWebServices;

// The correction letters the screens fill; EnviarCartaCorrecao copies them into the event list.
struct TCartaCorrecao {
    TEventoNFe CCe;
};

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
    TCartaCorrecao& CartaCorrecao() { return *cartaCorrecao_; }
    // The web services and their driver, made on first use.
    TWebServices& WebServices();

    // Signs and validates every loaded note, sends them as one batch (at most 50) and, with Imprimir and a DANFE,
    // prints the notes the authority confirmed. Failures raise with the authority's reason.
    bool Enviar(const QString& ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    bool Enviar(qint64 ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    // Queries the key given (the note list is emptied first) or every loaded note. Always true: the answer is
    // not judged here, so callers read cStat (of the note, or of WebServices().Consulta()).
    bool Consultar(const QString& AChave = {});
    // Queries each loaded note and sends its cancellation; failures raise with the event answer's reason.
    bool Cancelamento(const QString& AJustificativa, qint64 ALote = 0);
    bool EnviarCartaCorrecao(qint64 idLote);
    // Sends the event list (at most 20), completing each event from the loaded note of its key.
    bool EnviarEvento(qint64 idLote);
    bool Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie, int ANumInicial,
                    int ANumFinal);
    bool AdministrarCSC(const QString& ARaizCNPJ, TpcnIndOperacao AIndOP, int AIdCSC, const QString& ACodigoCSC);
    // Only the answers 137 and 138 return; any other raises with the authority's reason.
    bool DistribuicaoDFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU, const QString& ANSU,
                         const QString& AchNFe);
    bool DistribuicaoDFePorUltNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU);
    bool DistribuicaoDFePorNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& ANSU);
    bool DistribuicaoDFePorChaveNFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AchNFe);

    void ImprimirEvento();
    void ImprimirEventoPDF();
    void ImprimirInutilizacao();
    void ImprimirInutilizacaoPDF();

    using TDUVoDFe::EnviarEmail;
    // StreamNFe, when given, goes as the attachment NomeArq; Anexos are file names.
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                     const QStringList& sCC = {}, const QStringList& Anexos = {}, const QByteArray* StreamNFe = nullptr,
                     const QString& NomeArq = {}, const QStringList& sReplyTo = {});
    // The files of Anexos and the PDF of the first event of the list, printed first.
    void EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                           const QStringList& sCC = {}, const QStringList& Anexos = {},
                           const QStringList& sReplyTo = {});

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
    std::unique_ptr<TCartaCorrecao> cartaCorrecao_ = std::make_unique<TCartaCorrecao>();
    // Last, so it goes before the lists it refers to.
    std::unique_ptr<TWebServices> webServices_;
};

// The settings the system gives the components of the data module and of the output-invoice list; the
// Windows folders are mapped under the folder that stands for drive C:.
void ConfigurarComoNoSistema(TConfiguracoesNFe& c);

}  // namespace nfe
