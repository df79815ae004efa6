// The administration of the NFC-e security code (CSC): the request admCscNFCe and the answer retAdmCscNFCe.
#pragma once

#include "nfe/conversao.h"
#include "nfe/gerador.h"
#include "nfe/leitor.h"

#include <QString>

#include <memory>
#include <vector>

namespace nfe {

class TAdmCSCNFCe {
public:
    TGerador Gerador;
    QString Versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    TpcnIndOperacao indOP = ioConsultaCSC;
    QString raizCNPJ;
    int idCsc = 0;
    // A secret of the taxpayer: held only in memory, never saved or logged.
    QString codigoCsc;

    // dadosCsc only for a revocation; true when no alert was raised.
    bool GerarXML();
    QString ObterNomeArquivo() const;
};

struct TRetdadosCscCollectionItem {
    int idCsc = 0;
    QString codigoCsc;
};

class TRetdadosCscCollection {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    // Raises std::out_of_range outside the list.
    TRetdadosCscCollectionItem& Items(int i) { return *itens_.at(static_cast<std::size_t>(i)); }
    TRetdadosCscCollectionItem& New() {
        itens_.push_back(std::make_unique<TRetdadosCscCollectionItem>());
        return *itens_.back();
    }
    TRetdadosCscCollectionItem& Add() { return New(); }

private:
    std::vector<std::unique_ptr<TRetdadosCscCollectionItem>> itens_;
};

class TRetAdmCSCNFCe {
public:
    // The caller puts the answer text in Leitor.Arquivo.
    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    TpcnIndOperacao indOP = ioConsultaCSC;
    int cStat = 0;
    QString xMotivo;
    // At least one item after a reading: an answer without codes gives one empty item.
    TRetdadosCscCollection dadosCsc;

    // False when retAdmCscNFCe is absent or the reading failed.
    bool LerXml();
};

}  // namespace nfe
