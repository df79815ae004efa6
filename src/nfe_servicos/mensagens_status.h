// The service-status request consStatServ and its answer retConsStatServ.
#pragma once

#include "nfe/conversao.h"
#include "nfe/gerador.h"
#include "nfe/leitor.h"
#include "nfe/valores.h"

#include <QString>

namespace nfe {

class TConsStatServ {
public:
    TConsStatServ(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg, bool AGerarcUF);

    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    int cUF = 0;
    QString Versao;
    QString NameSpace;
    QString tagGrupoMsg;
    bool GerarcUF = true;

    // True when the writer raised no alert; the text is in Gerador.ArquivoFormatoXML either way.
    bool GerarXML();
    static QString ObterNomeArquivo();
};

class TRetConsStatServ {
public:
    explicit TRetConsStatServ(const QString& AtagGrupoMsg = {});

    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    DataHora dhRecbto;
    int tMed = 0;
    DataHora dhRetorno;
    QString xObs;
    QString tagGrupoMsg;

    // False when the answer element is absent (nothing changed) or reading failed.
    bool LerXml();
};

}  // namespace nfe
