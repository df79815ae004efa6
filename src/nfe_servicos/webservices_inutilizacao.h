// The number-range disablement service and the taxpayer registry query service.
#pragma once

#include "nfe_servicos/mensagens_cadastro.h"
#include "nfe_servicos/webservices.h"

#include <memory>

namespace nfe {

class TNFeInutilizacao : public TNFeWebService {
public:
    explicit TNFeInutilizacao(TDUVoNFe* AOwner);

    // Id of the last signed request and protocol of the last answer; a failed run leaves them.
    QString ID;
    QString Protocolo;
    int Modelo = 0;
    int Serie = 0;
    // Digits only.
    QString CNPJ;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    QString versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    DataHora dhRecbto;
    // The saved processed document; a failed run leaves the previous name.
    QString NomeArquivo;
    QString XML_ProcInutNFe;

    // The next run sends the request kept for its Id from an earlier send whose answer was lost, not a new one.
    bool ReenviarPedidoPendente = false;
    // A request for the last run's Id had gone out before (its answer lost): a 563 then answers our own.
    bool PedidoJaEnviado = false;
    // The last Inutiliza: the authority answered "already disabled" (256, 206) to a range whose first answer was
    // lost. The range is disabled there, but no proof came back: the request stays kept for a later query.
    bool InutilizadaSemComprovante = false;
    // The request kept for the current Id differs from the one the last run sent.
    bool TemOutroPedidoPendente() const;

    const QString& Justificativa() const { return justificativa_; }
    // Trimmed; an empty or shorter than 15 characters reason is refused and not stored.
    void setJustificativa(const QString& valor);

    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeInutilizacao"); }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    void GravarRequisicao() override;
    void GravarRetorno() override;
    QString TextoLog() override;
    QString PrefixoArquivo() override;
    void TransmitirEnvelope() override;

private:
    QString justificativa_;
    QString PastaInutilizacao();
};

class TNFeConsultaCadastro : public TNFeWebService {
public:
    explicit TNFeConsultaCadastro(TDUVoNFe* AOwner);

    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    // The state asked; empty means the configured one.
    QString UF;
    int cUF = 0;
    DataHora DhCons;

    // Only one document is queried: setting one of them to a value empties the other two.
    const QString& IE() const { return ie_; }
    const QString& CNPJ() const { return cnpj_; }
    const QString& CPF() const { return cpf_; }
    void setIE(const QString& valor);
    void setCNPJ(const QString& valor);
    void setCPF(const QString& valor);

    // The answer of the last run, with the registrations found.
    TRetConsCad& RetConsCad() { return *retConsCad_; }

    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeConsultaCadastro"); }

protected:
    void PrepararServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    void EncerrarServico() override;
    QString TextoLog() override;
    QString ConteudoUFSoap() override;

private:
    QString FOldBodyElement;
    QString ie_, cnpj_, cpf_;
    std::unique_ptr<TRetConsCad> retConsCad_;
    bool consultaMT() const;
};

}  // namespace nfe
