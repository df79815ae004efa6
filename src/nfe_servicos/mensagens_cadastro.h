// The taxpayer registry query ConsCad and its answer retConsCad.
#pragma once

#include "nfe/gerador.h"
#include "nfe/leitor.h"
#include "nfe/valores.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

namespace nfe {

class TConsCad {
public:
    TGerador Gerador;
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    QString Versao;

    // Writes the first filled identification of IE, CNPJ and CPF; true when no alert was raised.
    bool GerarXML();
};

struct TInfCadCollectionItem {
    QString IE;
    QString CNPJ;
    QString CPF;
    QString UF;
    int cSit = 0;
    int indCredNFe = 0;
    int indCredCTe = 0;
    QString xNome;
    QString xFant;
    QString xRegApur;
    int CNAE = 0;
    DataHora dIniAtiv;
    DataHora dUltSit;
    DataHora dBaixa;
    QString IEUnica;
    QString IEAtual;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
};

class TInfCadCollection {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    // Raises std::out_of_range outside the list.
    TInfCadCollectionItem& Items(int i) { return *itens_.at(static_cast<std::size_t>(i)); }
    TInfCadCollectionItem& New() {
        itens_.push_back(std::make_unique<TInfCadCollectionItem>());
        return *itens_.back();
    }

private:
    std::vector<std::unique_ptr<TInfCadCollectionItem>> itens_;
};

class TRetConsCad {
public:
    // The caller puts the answer text in Leitor.Arquivo.
    TLeitor Leitor;
    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    DataHora dhCons;
    int cUF = 0;
    TInfCadCollection InfCad;

    // False when infCons is absent or reading failed; after a reading InfCad holds at least one entry.
    bool LerXML();
};

}  // namespace nfe
