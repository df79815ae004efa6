// One NF-e in memory: the root TNFe with its identification, parties and places, and every group it owns.
#pragma once

#include "nfe/assinatura.h"
#include "nfe/colecao.h"
#include "nfe/conversao.h"
#include "nfe/conversao_nfe.h"
#include "nfe/modelo_itens.h"
#include "nfe/modelo_totais.h"
#include "nfe/protocolo.h"
#include "nfe/valores.h"

#include <QString>

namespace nfe {

class TInfNFe {
public:
    QString ID;

    // 2 when the stored value is 0 or negative.
    double Versao() const { return versao_ > 0 ? versao_ : 2.0; }
    void setVersao(double v) { versao_ = v; }
    // The version in hundredths (200, 300, 310, 400), so versions are compared exactly.
    int VersaoCentesimos() const;
    // versao="4.00"
    QString VersaoStr() const;
    // Copies the version as read, so an unset one arrives as 2.00.
    void Assign(const TInfNFe& Source) {
        ID = Source.ID;
        versao_ = Source.Versao();
    }

private:
    double versao_ = 0;
};

struct TRefNF : Atribuivel<TRefNF> {
    int cUF = 0;
    QString AAMM;
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
};

struct TRefNFP : Atribuivel<TRefNFP> {
    int cUF = 0;
    QString AAMM;
    QString CNPJCPF;
    QString IE;
    QString modelo;
    int serie = 0;
    int nNF = 0;
};

struct TRefECF : Atribuivel<TRefECF> {
    TpcnECFModRef modelo{};
    QString nECF;
    QString nCOO;
};

struct TNFrefCollectionItem : Atribuivel<TNFrefCollectionItem> {
    QString refNFe;
    QString refCTe;
    TRefNF RefNF;
    TRefECF RefECF;
    TRefNFP RefNFP;
};
using TNFrefCollection = Colecao<TNFrefCollectionItem>;

struct TIde : Atribuivel<TIde> {
    int cUF = 0;
    int cNF = 0;
    // The code the writer drew for this note (0: none), so a later change of number can draw it again.
    int cNFSorteado = 0;
    QString natOp;
    TpcnIndicadorPagamento indPag{};
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
    DataHora dEmi;
    DataHora dSaiEnt;
    DataHora hSaiEnt;
    TpcnTipoNFe tpNF{};
    TpcnDestinoOperacao idDest{};
    int cMunFG = 0;
    TNFrefCollection NFref;
    TpcnTipoImpressao tpImp{};
    TpcnTipoEmissao tpEmis{};
    int cDV = 0;
    TpcnTipoAmbiente tpAmb{};
    TpcnFinalidadeNFe finNFe{};
    TpcnConsumidorFinal indFinal{};
    TpcnPresencaComprador indPres{};
    TpcnProcessoEmissao procEmi{};
    QString verProc;
    DataHora dhCont;
    QString xJust;
};

// The issuer's and the recipient's addresses: Brazil unless told otherwise.
struct TEndereco {
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 1058;
    QString xPais = QStringLiteral("BRASIL");
    QString fone;
};
struct TenderEmit : TEndereco, Atribuivel<TenderEmit> {};
struct TenderDest : TEndereco, Atribuivel<TenderDest> {};

struct TEmit : Atribuivel<TEmit> {
    QString CNPJCPF;
    QString xNome;
    QString xFant;
    TenderEmit EnderEmit;
    QString IE;
    QString IEST;
    QString IM;
    QString CNAE;
    TpcnCRT CRT = crtRegimeNormal;
};

struct TAvulsa : Atribuivel<TAvulsa> {
    QString CNPJ;
    QString xOrgao;
    QString matr;
    QString xAgente;
    QString fone;
    QString UF;
    QString nDAR;
    DataHora dEmi;
    Moeda vDAR;
    QString repEmi;
    DataHora dPag;
};

struct TDest : Atribuivel<TDest> {
    QString CNPJCPF;
    QString idEstrangeiro;
    QString xNome;
    TenderDest EnderDest;
    // Unset declares nothing: a non-contributor until the caller says otherwise.
    TpcnindIEDest indIEDest = inNaoContribuinte;
    QString IE;
    QString ISUF;
    QString IM;
    QString Email;
};

// The pick-up and delivery places.
struct TLocal {
    QString CNPJCPF, xNome, xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun, UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais, fone, Email, IE;
};
struct TRetirada : TLocal, Atribuivel<TRetirada> {};
struct TEntrega : TLocal, Atribuivel<TEntrega> {};

struct TautXMLCollectionItem : Atribuivel<TautXMLCollectionItem> {
    QString CNPJCPF;
};
using TautXMLCollection = Colecao<TautXMLCollectionItem>;

class TNFe {
public:
    TInfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    TDetCollection Det;
    TTotal Total;
    TTransp Transp;
    TCobr Cobr;
    TpagCollection pag;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    TCana cana;
    TSignature signature;
    TProcNFe procNFe;
    TautXMLCollection autXML;
    TinfNFeSupl infNFeSupl;
    TinfRespTec infRespTec;

    // The whole note, signature and protocol included; the signature's and protocol's writers stay this note's.
    void Assign(const TNFe& Source);
    // Reads the given NF-e XML into this note (the reader is in leitura.cpp).
    void SetXMLString(const QString& AValue);
};

// An NFC-e without the recipient's document goes out with no recipient group at all.
inline bool TemDestinatario(const TNFe& n) {
    return n.Ide.modelo != 65 || !n.Dest.CNPJCPF.trimmed().isEmpty() || !n.Dest.idEstrangeiro.trimmed().isEmpty() ||
           n.Dest.EnderDest.UF == QLatin1String("EX");
}

}  // namespace nfe
