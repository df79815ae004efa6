// The events registered against an authorised note: the event model, the request envEvento and the reading of
// answers and processed events.
#pragma once

#include "nfe/assinatura.h"
#include "nfe/colecao.h"
#include "nfe/conversao.h"
#include "nfe/conversao_eventos.h"
#include "nfe/erro.h"
#include "nfe/gerador.h"
#include "nfe/leitor.h"
#include "nfe/valores.h"

#include <QString>

namespace nfe {

// The conditions of use the authority requires in every correction letter.
extern const QString kCondicaoUsoCCe;

class EventoException : public Erro {
public:
    using Erro::Erro;
};

struct TDestinatario {
    QString UF;
    QString CNPJCPF;
    QString idEstrangeiro;
    QString IE;
};

struct TitemPedidoCollectionItem {
    int numItem = 0;
    Moeda qtdeItem;
};
using TitemPedidoCollection = Colecao<TitemPedidoCollectionItem>;

class TDetEvento {
public:
    QString versao;
    QString descEvento;
    QString xCorrecao;
    QString nProt;
    QString xJust;
    int cOrgaoAutor = 0;
    TpcnTipoAutor tpAutor = taEmpresaEmitente;
    QString verAplic;
    QString chNFeRef;
    DataHora dhEmi;
    TpcnTipoNFe tpNF = tnSaida;
    QString IE;
    TDestinatario dest;
    Moeda vNF;
    Moeda vICMS;
    Moeda vST;
    TitemPedidoCollection itemPedido;
    QString idPedidoCancelado;

    // Never empty: a letter without its own conditions carries the fixed text.
    const QString& xCondUso() const { return xCondUso_.isEmpty() ? kCondicaoUsoCCe : xCondUso_; }
    void setxCondUso(const QString& valor) { xCondUso_ = valor; }

private:
    QString xCondUso_;
};

class TInfEvento {
public:
    QString id;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    QString CNPJ;
    QString chNFe;
    DataHora dhEvento;
    TpcnTpEvento tpEvento = teCCe;
    int nSeqEvento = 0;
    QString versaoEvento;
    TDetEvento detEvento;

    // 0 reads as the key's state (its first two characters), or 0 when they are no number.
    int cOrgao() const;
    void setcOrgao(int valor) { cOrgao_ = valor; }
    QString DescEvento() const;
    // Empty when the kind has no code.
    QString TipoEvento() const;
    static QString DescricaoTipoEvento(TpcnTpEvento tipo);

private:
    int cOrgao_ = 0;
};

struct TRetchNFePendCollectionItem {
    QString ChavePend;
};
using TRetchNFePendCollection = Colecao<TRetchNFePendCollectionItem>;

class TRetInfEvento {
public:
    QString Id;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chNFe;
    TpcnTpEvento tpEvento = teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QString emailDest;
    int cOrgaoAutor = 0;
    DataHora dhRegEvento;
    QString nProt;
    TRetchNFePendCollection chNFePend;
    QString XML;
    QString NomeArquivo;
};

struct TRetInfEventoCollectionItem {
    TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = Colecao<TRetInfEventoCollectionItem>;

struct TInfEventoCollectionItem {
    TInfEvento InfEvento;
    TSignature signature;
    TRetInfEvento RetInfEvento;
};
using TInfEventoCollection = Colecao<TInfEventoCollectionItem>;

class TEventoNFe {
public:
    TGerador Gerador;
    // The batch numbers the sales and cash subsystems hand over have ten digits: kept whole.
    qint64 idLote = 0;
    TInfEventoCollection Evento;
    QString Versao = QStringLiteral("1.00");

    // The request envEvento in Gerador.ArquivoFormatoXML; true when no alert was raised. Stores each Id.
    bool GerarXML();
    // Raises EventoException for a kind without a request file name.
    QString ObterNomeArquivo(TpcnTpEvento tpEvento) const;
    // Appends one event read from an event or processed-event file or text.
    bool LerXML(const QString& CaminhoArquivo);
    bool LerXMLFromString(const QString& AXML);
    // Replaces the list by the events of an INI text or file (EVENTO001, EVENTO002 and on).
    bool LerFromIni(const QString& AIniString, bool CCe = false);
};

class TRetEventoNFe {
public:
    TLeitor Leitor;
    qint64 idLote = 0;
    QString versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    TInfEvento InfEvento;
    TSignature signature;
    TRetInfEventoCollection retEvento;
    QString XML;

    // Reads Leitor.Arquivo: a retEnvEvento, a lone retEvento or a procEventoNFe. False when it holds neither an
    // event nor an answer, or when reading failed.
    bool LerXml();
};

// The date-time with the UTC offset of the state, as the event layout writes it.
QString DataHoraComFusoDaUF(const DataHora& momento, int cUF);

}  // namespace nfe
