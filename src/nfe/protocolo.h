// The authorisation protocol of a note (protNFe) and the processed-note document nfeProc.
#pragma once

#include "nfe/conversao.h"
#include "nfe/gerador.h"
#include "nfe/valores.h"

#include <QString>

namespace nfe {

class TProcNFe {
public:
    TGerador Gerador;
    QString PathNFe;
    QString PathRetConsReciNFe;
    QString PathRetConsSitNFe;
    TpcnTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    QString chNFe;
    DataHora dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString Versao;
    int cMsg = 0;
    QString xMsg;
    QString XML_NFe;
    QString XML_prot;

    // Every field but the writer.
    void Assign(const TProcNFe& Source);
    // Builds XML_NFe and XML_prot when both are empty, then writes nfeProc; true when no alert was raised.
    // The output is emptied first, so a failure never leaves an earlier document behind.
    bool GerarXML();
};

}  // namespace nfe
