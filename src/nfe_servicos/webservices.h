// The SOAP web-service base, the NF-e service layer, the status service and the holder of the services.
#pragma once

#include "nfe/chave.h"
#include "nfe/conversao.h"
#include "nfe/conversao_nfe.h"
#include "nfe/gerador.h"
#include "nfe/valores.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

namespace nfe {

class TDUVoDFe;

// The namespace of the NF-e messages.
extern const QString kNamespaceNFe;
// An answer's date and time as the services hand it back; empty for no date.
QString textoDataHora(const DataHora& d);

class TDUVoNFe;
class TConfiguracoesNFe;
class TNFeInutilizacao;
class TNFeConsultaCadastro;
class TNFeEnvEvento;
class TDistribuicaoDFe;
class TAdministrarCSCNFCe;
class TNFeEnvioWebService;
class TNFeRecepcao;
class TNFeRetRecepcao;
class TNFeRecibo;
class TNFeConsulta;
class NotaFiscal;
struct NotaPendente;

// The company's certificate has expired: raised before anything is sent.
class ECertificadoVencido : public EDUVoDFeException {
public:
    using EDUVoDFeException::EDUVoDFeException;
};

// Authorised use of the note (100, or 150 out of time). Denials (110, 301, 302, 303) are final protocols too,
// but no authorisation: such a note is kept, never printed as issued.
bool NotaAutorizada(int cStat);

class TDFeWebService {
public:
    explicit TDFeWebService(TDUVoDFe* AOwner);
    virtual ~TDFeWebService() = default;
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    QString SoapVersion;
    QString SoapEnvelopeAtributtes;
    QString HeaderElement;
    QString BodyElement;
    QString DadosMsg;
    QString EnvelopeSoap;
    QString RetornoWS;
    QString RetWS;
    QString Msg;
    QString URL;
    QString VersaoServico;
    QString ArqEnv;
    QString ArqResp;
    QString Servico;
    QString SoapAction;
    QString MimeType;
    // The clock of the run (the expiry check, file prefixes, answer times); tests fix it.
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };

    virtual void Clear();
    virtual bool Executar();
    // The run-time class name the messages carry.
    virtual QString NomeClasse() const { return QStringLiteral("TDFeWebService"); }

    void AplicarOpcoesGerador(TGeradorOpcoes& opcoes);

protected:
    TDUVoDFe* FPDFeOwner;
    TConfiguracoesNFe* FPConfiguracoes;

    virtual void RegistrarLog(const QString& texto, bool mostrar);
    // Raises unless the component's log hook marks the error handled.
    virtual void DispararErro(const QString& texto, const std::exception* falha = nullptr);
    virtual void PrepararServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void MontarEnvelopeSoap();
    virtual void GravarRequisicao();
    virtual void TransmitirEnvelope();
    virtual bool TratarResposta();
    virtual void GravarRetorno();
    virtual void EncerrarServico() {}
    virtual void ChecarRetornoVazio();
    virtual QString RaizNamespaceServico();
    // From layout 4.00 on: the service `servico4` under the namespace root and its action `acao` under the
    // service, where the services table named none; false before 4.00, where each service has its own names.
    bool DefinirServicoVersao4(TpcnVersaoDF versao, const QString& servico4, const QString& acao);
    virtual void AssinarDadosMsg(const QString& xml, const QString& docElement, const QString& infElement,
                                 const QString& mensagem);
    virtual QString TextoLog() { return {}; }
    virtual QString TextoErro(const std::exception*) { return {}; }
    virtual QString ConteudoCabecalhoSoap();
    virtual QString GerarVersaoDadosSoap();
    virtual QString ConteudoUFSoap();
    virtual QString PrefixoArquivo();

    static bool TemAssinatura(const QString& texto);
};

class TNFeWebService : public TDFeWebService {
public:
    explicit TNFeWebService(TDUVoNFe* AOwner);

    TStatusDUVoNFe Status = stIdle;
    TLayOut Layout = LayNfeStatusServico;

    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeWebService"); }

    // The content of the first of `elementos` present and filled in `RetornoWS`, found without regard to case or
    // to a namespace prefix.
    static QString ExtrairRetorno(const QString& retorno, const QStringList& elementos);
    // Removes the NF-e default-namespace declarations from RetWS, in any letter case.
    void RetirarNamespaceNFe();

protected:
    TDUVoNFe* FPDFeOwnerNFe;
    QString FOldHeaderElement;

    void PrepararServico() override;
    void DefinirURL() override;
    void EncerrarServico() override;
    QString GerarVersaoDadosSoap() override;
    // Steps 1 to 4 of every answer treatment: the result element, the empty check, the namespace; returns the
    // text for the message reader.
    QString LerRetorno(const QStringList& elementos);
};

class TNFeStatusServico : public TNFeWebService {
public:
    explicit TNFeStatusServico(TDUVoNFe* AOwner);

    QString versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    DataHora dhRecbto;
    int TMed = 0;
    DataHora dhRetorno;
    QString xObs;

    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeStatusServico"); }

    // The answer time as the service stores it: the SVRS servers have been seen an hour ahead outside summer
    // time, so an answer from them more than 50 minutes off the local clock, in a state without summer time on
    // that date, is taken one hour back.
    static DataHora AjustarHorarioSVRS(const QString& url, const DataHora& resposta, const DataHora& agora, int cUF);

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString TextoLog() override;
    QString TextoErro(const std::exception* falha) override;
};

class TWebServices {
public:
    explicit TWebServices(TDUVoNFe* componente);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TDUVoNFe* DUVoNFe;
    TNFeStatusServico& StatusServico() { return *statusServico_; }
    TNFeRecepcao& Enviar() { return *enviar_; }
    TNFeRetRecepcao& Retorno() { return *retorno_; }
    TNFeRecibo& Recibo() { return *recibo_; }
    TNFeConsulta& Consulta() { return *consulta_; }
    TNFeInutilizacao& Inutilizacao() { return *inutilizacao_; }
    TNFeConsultaCadastro& ConsultaCadastro() { return *consultaCadastro_; }

    // Disables a range of numbers of one model and series; raises with the authority's reason when it refuses.
    void Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int Ano, int Modelo, int Serie,
                   int NumeroInicial, int NumeroFinal);
    TNFeEnvEvento& EnvEvento() { return *envEvento_; }
    TAdministrarCSCNFCe& AdministrarCSCNFCe() { return *administrarCSC_; }
    TDistribuicaoDFe& DistribuicaoDFe() { return *distribuicaoDFe_; }
    TNFeEnvioWebService& EnvioWebService() { return *envioWebService_; }

    // Sends the component's signed notes as one batch and, unless a synchronous answer settled it, polls the
    // receipt; raises with the authority's reason (or the list of notes not confirmed) when that fails.
    bool Envia(const QString& ALote, bool ASincrono = false, bool AZipado = false);
    bool Envia(qint64 ALote, bool ASincrono = false, bool AZipado = false);
    // Notes sent whose final protocol was never seen: the invoice screens query them by key.
    QList<NotaPendente> NotasPendentes();

private:
    void resolverProtocolos(const QStringList& enviadas, QString& relatorio);
    [[noreturn]] void respostaPerdida(const QString& lote, const QStringList& chaves, const QString& motivo);
    bool julgarNotas(const QString& lote, const QStringList& enviadas, const QString& relatorio, QString& msg);
    std::unique_ptr<TNFeStatusServico> statusServico_;
    std::unique_ptr<TNFeRecepcao> enviar_;
    std::unique_ptr<TNFeRetRecepcao> retorno_;
    std::unique_ptr<TNFeRecibo> recibo_;
    std::unique_ptr<TNFeConsulta> consulta_;
    std::unique_ptr<TNFeInutilizacao> inutilizacao_;
    std::unique_ptr<TNFeConsultaCadastro> consultaCadastro_;
    std::unique_ptr<TNFeEnvEvento> envEvento_;
    std::unique_ptr<TAdministrarCSCNFCe> administrarCSC_;
    std::unique_ptr<TDistribuicaoDFe> distribuicaoDFe_;
    std::unique_ptr<TNFeEnvioWebService> envioWebService_;
};

}  // namespace nfe
