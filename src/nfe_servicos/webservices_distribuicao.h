// The distribution of documents addressed to a company, the NFC-e CSC administration and the generic send of a
// request the caller wrote.
#pragma once

#include "nfe_servicos/mensagens_csc.h"
#include "nfe_servicos/mensagens_distribuicao.h"
#include "nfe_servicos/webservices.h"

#include <QStringList>

#include <memory>

namespace nfe {

class TDistribuicaoDFe : public TNFeWebService {
public:
    explicit TDistribuicaoDFe(TDUVoNFe* AOwner);

    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chNFe;
    // The file name of the last document handled.
    QString NomeArq;
    // The names of the documents of the last answer, in answer order.
    QStringList ListaArqs;
    TRetDistDFeInt& retDistDFeInt() { return *ret_; }

    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TDistribuicaoDFe"); }

    // The name a document is saved under, or empty when the answer gives no safe one: only digits, 44 of them
    // for a note, 52 (event code, key, sequence) for an event.
    static QString NomeArquivoDocumento(TdocZipCollectionItem& item);

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString TextoLog() override;
    QString TextoErro(const std::exception* falha) override;

private:
    std::unique_ptr<TRetDistDFeInt> ret_;
    QString pastaDownload(TdocZipCollectionItem& item);
};

class TAdministrarCSCNFCe : public TNFeWebService {
public:
    explicit TAdministrarCSCNFCe(TDUVoNFe* AOwner);

    QString RaizCNPJ;
    TpcnIndOperacao indOP = ioConsultaCSC;
    int idCsc = 0;
    // A secret of the taxpayer: held only in memory.
    QString codigoCsc;
    TRetAdmCSCNFCe& retAdmCSCNFCe() { return *ret_; }

    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TAdministrarCSCNFCe"); }

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    // The request and the answer carry the security codes: never written to files, whatever the settings.
    void GravarRequisicao() override {}
    void GravarRetorno() override {}
    // Nor quoted in an error text, which reaches the log.
    void ChecarRetornoVazio() override;
    QString TextoLog() override;
    QString TextoErro(const std::exception* falha) override;

private:
    std::unique_ptr<TRetAdmCSCNFCe> ret_;
};

class TNFeEnvioWebService : public TNFeWebService {
public:
    explicit TNFeEnvioWebService(TDUVoNFe* AOwner);

    QString XMLEnvio;
    QString URLEnvio;
    // Taken from the request's first versao attribute.
    QString Versao;
    QString SoapActionEnvio;

    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeEnvioWebService"); }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    QString GerarVersaoDadosSoap() override;
    bool TratarResposta() override;
    QString TextoErro(const std::exception* falha) override;
};

}  // namespace nfe
