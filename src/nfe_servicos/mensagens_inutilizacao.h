// The number-range disablement request inutNFe and its answer retInutNFe.
#pragma once

#include "nfe/assinatura.h"
#include "nfe/conversao.h"
#include "nfe/gerador.h"
#include "nfe/leitor.h"
#include "nfe/valores.h"

#include <QString>

namespace nfe {

class TRetInutNFe {
public:
    // The caller puts the answer text in Leitor.Arquivo.
    TLeitor Leitor;
    QString versao;
    QString Id;
    TpcnTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString xJust;
    int cUF = 0;
    int ano = 0;
    QString CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    DataHora dhRecbto;
    QString nProt;

    // Reads retInutNFe (or, without one, the request's infInut); also inside a processed file. False when
    // neither is there or reading failed.
    bool LerXml();
};

class TinutNFe {
public:
    TGerador Gerador;
    TLeitor Leitor;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    int cUF = 0;
    // Four digits or two; GerarXML leaves the two-digit form here.
    int ano = 0;
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QString xJust;
    QString ID;
    QString Versao;
    TRetInutNFe RetInutNFe;
    TSignature signature;

    // Builds ID and writes the request into Gerador.ArquivoFormatoXML; true when no alert was raised.
    bool GerarXML();
    // The Id's digits + "-ped-inu.xml"; empty until the request was written or read.
    QString ObterNomeArquivo() const;
    bool LerXML(const QString& CaminhoArquivo);
    // Reads a request and, when present, its answer; returns whether an answer (or request) was read.
    bool LerXMLFromString(const QString& AXML);
};

}  // namespace nfe
