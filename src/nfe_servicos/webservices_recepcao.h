// The batch authorisation service, the receipt services and the protocol query service.
#pragma once

#include "nfe/componente.h"
#include "nfe_servicos/mensagens_recepcao.h"
#include "nfe_servicos/webservices.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

namespace nfe {

class NotaFiscal;
class TNotasFiscais;

// Waits that many milliseconds. The program's default keeps its windows painted; tests record instead.
using Aguardador = std::function<void(unsigned ms)>;
Aguardador AguardadorPadrao();

// Gives a note its protocol: the digest check, the protocol block, the nfeProc for a confirmed note and the
// files. Shared by the receipt and the synchronous batch answers.
class AnexadorProtocolo {
public:
    AnexadorProtocolo(TDUVoNFe& componente, TDFeWebService& servico) : comp_(componente), servico_(servico) {}
    void anexar(NotaFiscal& nota, const TProtDFeCollectionItem& prot, const QString& versao);
    void salvar(NotaFiscal& nota);

private:
    TDUVoNFe& comp_;
    TDFeWebService& servico_;
};

class TNFeRecepcao : public TNFeWebService {
public:
    TNFeRecepcao(TDUVoNFe* AOwner, TNotasFiscais& notas);

    QString Lote;
    QString Recibo;
    QString versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString xMotivo;
    DataHora dhRecbto;
    int TMed = 0;
    bool Sincrono = false;
    bool Zipado = false;
    // The synchronous answer's key, for the log.
    QString chNFe;
    // The last run's batch may have reached the authority without a readable answer coming back.
    bool PodeTerChegado = false;
    // Keys of loaded notes left out of the batch (already settled by a query).
    QSet<QString> Ignorar;

    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeRecepcao"); }

protected:
    void PrepararServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString TextoLog() override;
    QString PrefixoArquivo() override;
    void TransmitirEnvelope() override;

private:
    TNotasFiscais& notas_;
    TpcnVersaoDF versaoDF_ = ve400;
    bool leituraSincrona() const;
};

class TNFeRetRecepcao : public TNFeWebService {
public:
    TNFeRetRecepcao(TDUVoNFe* AOwner, TNotasFiscais& notas, bool soConsulta = false);

    QString Recibo;
    QString Protocolo;
    QString ChaveNFe;
    QString versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;
    std::unique_ptr<TRetConsReciDFe> NFeRetorno;
    Aguardador Aguardar = AguardadorPadrao();
    // Receipt queries sent by the last run.
    int Consultas = 0;
    // No processed answer (104) was read in the last run: the batch's fate is unknown.
    bool SemRespostaFinal = true;

    void Clear() override;
    bool Executar() override;
    QString NomeClasse() const override {
        return soConsulta_ ? QStringLiteral("TNFeRecibo") : QStringLiteral("TNFeRetRecepcao");
    }

protected:
    void PrepararServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString TextoLog() override;
    QString PrefixoArquivo() override;

private:
    TNotasFiscais& notas_;
    bool soConsulta_;
    TpcnVersaoDF versaoDF_ = ve400;
    bool AnexarProtocolos();

protected:
    void EncerrarServico() override;
};

// Queries a receipt once and reports it; attaches nothing.
class TNFeRecibo : public TNFeRetRecepcao {
public:
    TNFeRecibo(TDUVoNFe* AOwner, TNotasFiscais& notas);
    bool Executar() override { return TNFeWebService::Executar(); }
};

class TNFeConsulta : public TNFeWebService {
public:
    TNFeConsulta(TDUVoNFe* AOwner, TNotasFiscais& notas);

    QString Protocolo;
    DataHora DhRecbto;
    QString XMotivo;
    QString versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    // The note and its events as one document, when the answer carries events.
    QString RetNFeDFe;
    TProcNFe protNFe;
    TRetCancNFe retCancNFe;
    TRetEventoNFeCollection procEventoNFe;

    const QString& NFeChave() const { return chave_; }
    // Keeps the digits of a valid access key; raises `Chave "<valor>" inválida.` for anything else.
    void setNFeChave(const QString& valor);

    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeConsulta"); }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString TextoLog() override;
    QString ConteudoUFSoap() override;
    QString PrefixoArquivo() override;

private:
    TNotasFiscais& notas_;
    QString chave_;
    void atualizarNota(NotaFiscal& nota, const TRetConsSitNFe& ret, bool resultado, const QString& respostaTexto);
};

// The batch may have reached the authority and its answer was lost: the notes must be queried by key, never
// sent under a new number.
class ERespostaPerdida : public EDUVoNFeException {
public:
    ERespostaPerdida(const QString& msg, const QStringList& chaves) : EDUVoNFeException(msg), Chaves(chaves) {}
    QStringList Chaves;
};

// The authority answered for every note, and some of them were denied or rejected (the keys): each note holds
// its own code and reason; the authorised ones of the batch are issued.
class ENotasNaoAutorizadas : public EDUVoNFeException {
public:
    ENotasNaoAutorizadas(const QString& msg, const QStringList& chaves) : EDUVoNFeException(msg), Chaves(chaves) {}
    QStringList Chaves;
};

// A note sent whose final protocol has not been seen yet.
struct NotaPendente {
    QString chave;
    int modelo = 0;
    int serie = 0;
    int numero = 0;
    int cNF = 0;
    QString dhEmi;
    QString lote;
    QDateTime momento;
};

// The pending notes of the component's folder: a record and the signed XML per key, written before a batch
// leaves and removed when the note's protocol is final.
class RegistroPendentes {
public:
    explicit RegistroPendentes(TDUVoNFe& componente) : comp_(componente) {}
    QString pasta() const;
    QList<NotaPendente> listar() const;
    bool pendente(const QString& chave) const;
    // The signed XML kept for the key, as it was sent.
    QString xmlAssinado(const QString& chave) const;
    void registrar(NotaFiscal& nota, const QString& lote, const QDateTime& momento);
    void remover(const QString& chave);
    // The signed disablement request of an Id (digits), kept from before it leaves until the authority answers
    // it: the proof of a range whose answer was lost is made from these very bytes.
    QString pedidoInutilizacao(const QString& id) const;
    void registrarInutilizacao(const QString& id, const QString& xml);
    void removerInutilizacao(const QString& id);

private:
    TDUVoNFe& comp_;
};

}  // namespace nfe
