// The event service: signs each event of the component's list, validates and sends the batch, and builds,
// saves and hands back the processed event of every registered one.
#pragma once

#include "nfe/eventos.h"
#include "nfe_servicos/webservices.h"

#include <memory>

namespace nfe {

class TNFeConsulta;

class TNFeEnvEvento : public TNFeWebService {
public:
    TNFeEnvEvento(TDUVoNFe* AOwner, TEventoNFe& AEvento);

    // The sales and cash subsystems' ten-digit batch numbers are kept whole.
    qint64 idLote = 0;
    int cStat = 0;
    QString xMotivo;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    TRetEventoNFe& EventoRetorno() { return *eventoRetorno_; }

    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TNFeEnvEvento"); }

    // One line per event of the list not registered (135, 136, 155) by the last answer, with the authority's
    // code and text; empty when every event was registered.
    QString EventosNaoRegistrados() const;
    // Events answered 573 were registered by an earlier send whose answer was lost: their registration and
    // processed event come from a protocol query of the note. A correction letter counts as that earlier send only
    // when the registered letter's text is the one sent; a letter of another text under the same sequence stays
    // refused (573) and goes to OutrosRegistrados. True when every such event got its proof.
    bool ResolverDuplicados(TNFeConsulta& consulta);

    // A registered event of the same key, type and sequence whose content is not the one sent: what the authority
    // keeps (its text, registration and processed event), for the caller to record and tell.
    struct RegistradoComOutroConteudo {
        int indice = 0;  // the event of the list it answered
        QString xCorrecao;
        TRetInfEvento registro;  // XML: the processed event
    };
    QList<RegistradoComOutroConteudo> OutrosRegistrados;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    void GravarRequisicao() override;
    void GravarRetorno() override;
    QString TextoLog() override;
    QString TextoErro(const std::exception* falha) override;
    QString PrefixoArquivo() override { return QString::number(idLote); }

private:
    TEventoNFe& FEvento;
    QString FCNPJ;
    // The version the event messages are written and validated in.
    QString versaoMensagem_;
    std::unique_ptr<TRetEventoNFe> eventoRetorno_;

    QString PastaEvento(const QString& CNPJ);
    void GravarProcessado(TInfEventoCollectionItem& item, const QString& X);
};

}  // namespace nfe
