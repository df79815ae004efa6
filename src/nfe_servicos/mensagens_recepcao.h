// The messages around a batch of notes sent for authorisation (retEnviNFe, consReciNFe, retConsReciNFe) and the
// protocol query by access key (consSitNFe, retConsSitNFe).
#pragma once

#include "nfe/colecao.h"
#include "nfe/conversao.h"
#include "nfe/eventos.h"
#include "nfe/gerador.h"
#include "nfe/leitor.h"
#include "nfe/protocolo.h"
#include "nfe/valores.h"

#include <QString>

#include <memory>

namespace nfe {

class TInfREC {
public:
    QString nRec;
    DataHora dhRecbto;
    int tMed = 0;
};

// The answer to a batch sent asynchronously: whether it was received (103) and the receipt to fetch it with.
class TretEnvNFe {
public:
    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    TInfREC infRec;

    bool LerXml();
};

class TConsReciDFe {
public:
    TConsReciDFe(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg);

    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    QString nRec;
    QString Versao;
    QString NameSpace;
    QString tagGrupoMsg;

    // True when the writer raised no alert; the text is written either way.
    bool GerarXML();
    QString ObterNomeArquivo() const;
};

class TProtDFeCollectionItem {
public:
    QString Id;
    TpcnTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    QString chDFe;
    DataHora dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString XMLprotDFe;
};

using TProtDFeCollection = Colecao<TProtDFeCollectionItem>;

class TRetConsReciDFe {
public:
    explicit TRetConsReciDFe(const QString& AtagGrupoMsg = QStringLiteral("NFe"));

    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    QString nRec;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    int cMsg = 0;
    QString xMsg;
    TProtDFeCollection ProtDFe;
    QString tagGrupoMsg;

    // The protocols are read only for a processed batch (104) and appended to those already in ProtDFe.
    bool LerXML();
};

class TConsSitNFe {
public:
    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    QString chNFe;
    QString Versao;

    bool GerarXML();
    QString ObterNomeArquivo() const;
};

// A cancellation of the old kind, before cancellations became events.
class TRetCancNFe {
public:
    QString versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString chNFE;
    DataHora dhRecbto;
    QString nProt;
};

class TRetEventoNFeCollectionItem {
public:
    TRetEventoNFe RetEventoNFe;
};

using TRetEventoNFeCollection = Colecao<TRetEventoNFeCollectionItem>;

class TRetConsSitNFe {
public:
    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    DataHora dhRecbto;
    QString chNfe;
    QString nRec;
    TProcNFe protNFe;
    QString XMLprotNFe;
    TRetCancNFe retCancNFe;
    // Null until the first reading; each reading starts it afresh.
    std::unique_ptr<TRetEventoNFeCollection> procEventoNFe;

    bool LerXml();
};

}  // namespace nfe
