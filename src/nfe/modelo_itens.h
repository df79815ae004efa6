// The item lines of a note: product or service with its specific groups, and the taxes of each line.
#pragma once

#include "nfe/colecao.h"
#include "nfe/conversao.h"
#include "nfe/conversao_impostos.h"
#include "nfe/conversao_nfe.h"
#include "nfe/valores.h"

#include <QString>

namespace nfe {

// Holds what one line of a note sells and how that line is taxed. TDetCollectionItem is the root:
// its Prod carries the goods with their optional groups (import, export, lots, vehicle, medicine,
// weapon, fuel), and its Imposto carries one object for each tax. Groups that may repeat are
// collections, the others are plain members that exist even when the line does not use them, so
// presence has to be judged from their contents. ItemDeServico makes such a judgement for lines
// taxed by ISSQN.
struct TAdiCollectionItem : Atribuivel<TAdiCollectionItem> {
    int nAdicao = 0;
    int nSeqAdi = 0;
    QString cFabricante;
    Moeda vDescDI;
    QString nDraw;
};
using TAdiCollection = Colecao<TAdiCollectionItem>;

struct TDICollectionItem : Atribuivel<TDICollectionItem> {
    QString nDi;
    DataHora dDi;
    QString xLocDesemb;
    QString UFDesemb;
    DataHora dDesemb;
    TpcnTipoViaTransp tpViaTransp{};
    Moeda vAFRMM;
    TpcnTipoIntermedio tpIntermedio{};
    QString CNPJ;
    QString UFTerceiro;
    QString cExportador;
    TAdiCollection adi;
};
using TDICollection = Colecao<TDICollectionItem>;

struct TNVECollectionItem : Atribuivel<TNVECollectionItem> {
    QString NVE;
};
using TNVECollection = Colecao<TNVECollectionItem>;

struct TdetExportCollectionItem : Atribuivel<TdetExportCollectionItem> {
    QString nDraw;
    QString nRE;
    QString chNFe;
    Moeda qExport;
};
using TdetExportCollection = Colecao<TdetExportCollectionItem>;

struct TRastroCollectionItem : Atribuivel<TRastroCollectionItem> {
    QString nLote;
    Moeda qLote;
    DataHora dFab;
    DataHora dVal;
    QString cAgreg;
};
using TRastroCollection = Colecao<TRastroCollectionItem>;

struct TmedCollectionItem : Atribuivel<TmedCollectionItem> {
    QString cProdANVISA;
    QString xMotivoIsencao;
    QString nLote;
    Moeda qLote;
    DataHora dFab;
    DataHora dVal;
    Moeda vPMC;
};
using TmedCollection = Colecao<TmedCollectionItem>;

struct TarmaCollectionItem : Atribuivel<TarmaCollectionItem> {
    TpcnTipoArma tpArma{};
    QString nSerie;
    QString nCano;
    QString descr;
};
using TarmaCollection = Colecao<TarmaCollectionItem>;

// tpComb stays text rather than a number because CombDescricao hands back anything outside 1 to 18
// unchanged, which a numeric field could not hold.
struct TveicProd : Atribuivel<TveicProd> {
    TpcnTipoOperacao tpOP{};
    QString chassi, cCor, xCor, pot, Cilin, pesoL, pesoB, nSerie, tpComb, nMotor, CMT, dist;
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TpcnCondicaoVeiculo condVeic{};
    QString cMod;
    QString cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;

    // The fuel text of the number in tpComb ("02" gives "02 - GASOLINA"); any other text as it is.
    QString CombDescricao() const;
};

struct TCIDE : Atribuivel<TCIDE> {
    Moeda qBCProd, vAliqProd, vCIDE;
};
struct TICMSComb : Atribuivel<TICMSComb> {
    Moeda vBCICMS, vICMS, vBCICMSST, vICMSST;
};
struct TICMSInter : Atribuivel<TICMSInter> {
    Moeda vBCICMSSTDest, vICMSSTDest;
};
// This UFcons is a different member from the UFcons of TComb; setting one leaves the other empty.
struct TICMSCons : Atribuivel<TICMSCons> {
    Moeda vBCICMSSTCons, vICMSSTCons;
    QString UFcons;
};
struct Tencerrante : Atribuivel<Tencerrante> {
    int nBico = 0, nBomba = 0, nTanque = 0;
    Moeda vEncIni, vEncFin;
};

struct TComb : Atribuivel<TComb> {
    int cProdANP = 0;
    Moeda pMixGN;
    QString descANP;
    Moeda pGLP, pGNn, pGNi, vPart;
    QString CODIF;
    Moeda qTemp;
    QString UFcons;
    TCIDE CIDE;
    TICMSComb ICMS;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
};

struct TProd : Atribuivel<TProd> {
    QString cProd;
    int nItem = 0;
    QString cEAN;
    QString xProd;
    QString NCM;
    QString EXTIPI;
    QString CFOP;
    QString uCom;
    Moeda qCom;
    // The unit prices vUnCom and vUnTrib are plain doubles, while the quantities and vProd beside
    // them are Moeda, so arithmetic that mixes them crosses two number types.
    double vUnCom = 0;
    Moeda vProd;
    QString cEANTrib;
    QString uTrib;
    Moeda qTrib;
    double vUnTrib = 0;
    Moeda vFrete, vSeg, vDesc, vOutro;
    TpcnIndicadorTotal IndTot{};
    TDICollection DI;
    QString xPed;
    QString nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    TveicProd veicProd;
    // Medicines keep their own nLote, qLote, dFab and dVal, apart from those in rastro; filling
    // one list does not fill the other.
    TmedCollection med;
    TarmaCollection arma;
    TComb comb;
    QString nRECOPI;
    QString nFCI;
    TNVECollection NVE;
    QString CEST;
    // Starts at an explicit "none" value instead of the zero value that IndTot takes, so a line
    // that says nothing about it can be told from one that does.
    TpcnIndEscala indEscala = ieNenhum;
    QString CNPJFab;
    QString cBenef;
};

// One object holds every ICMS variant; the writer picks the fields by CST or CSOSN.
struct TICMS : Atribuivel<TICMS> {
    TpcnOrigemMercadoria orig{};
    // CST and CSOSN both start at their zero value and nothing in this struct says which of them
    // applies, so code that reads a TICMS needs that answer from outside it.
    TpcnCSTIcms CST{};
    TpcnCSOSNIcms CSOSN{};
    TpcnDeterminacaoBaseIcms modBC{};
    Moeda pRedBC, vBC, pICMS, vICMS;
    TpcnDeterminacaoBaseIcmsST modBCST{};
    Moeda pMVAST, pRedBCST, vBCST, pICMSST, vICMSST;
    QString UFST;
    Moeda pBCOp, vBCSTRet, vICMSSTRet;
    TpcnMotivoDesoneracaoICMS motDesICMS{};
    Moeda pCredSN, vCredICMSSN, vBCSTDest, vICMSSTDest, vICMSDeson, vICMSOp, pDif, vICMSDif, vBCFCP, pFCP, vFCP,
        vBCFCPST, pFCPST, vFCPST, vBCFCPSTRet, pFCPSTRet, vFCPSTRet, pST, pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet,
        vICMSSubstituto;
};

struct TIPI : Atribuivel<TIPI> {
    QString clEnq;
    QString CNPJProd;
    QString cSelo;
    int qSelo = 0;
    QString cEnq;
    TpcnCstIpi CST{};
    Moeda vBC, qUnid, vUnid, pIPI, vIPI;
};

// The base is spelled vBc here and in TPISST, but vBC in the other taxes. The names are
// case-sensitive, so code copied from one tax to another has to be adapted.
struct TII : Atribuivel<TII> {
    Moeda vBc, vDespAdu, vII, vIOF;
};

struct TPIS : Atribuivel<TPIS> {
    // A line whose PIS was not filled in still reads as pis01, so this value alone does not prove
    // that someone chose it. TCOFINS behaves the same way with cof01.
    TpcnCstPis CST = pis01;
    Moeda vBC, pPIS, vPIS, qBCProd, vAliqProd;
};
// A separate type from TPIS, with its own spelling of base and rate (vBc, pPis) and no CST.
struct TPISST : Atribuivel<TPISST> {
    Moeda vBc, pPis, qBCProd, vAliqProd, vPIS;
};
// Unlike TPIS, it has both vBCProd and qBCProd; they are distinct fields, and a value put in one
// is not seen in the other.
struct TCOFINS : Atribuivel<TCOFINS> {
    TpcnCstCofins CST = cof01;
    Moeda vBC, pCOFINS, vCOFINS, vBCProd, vAliqProd, qBCProd;
};
struct TCOFINSST : Atribuivel<TCOFINSST> {
    Moeda vBC, pCOFINS, qBCProd, vAliqProd, vCOFINS;
};

// This group exists in each TImposto next to ICMS, used or not. ItemDeServico looks at cSitTrib
// and cListServ to decide whether the line counts as a service, so filling either of them can move
// the line's PIS and COFINS to the services' total.
struct TISSQN : Atribuivel<TISSQN> {
    Moeda vBC, vAliq, vISSQN;
    int cMunFG = 0;
    QString cListServ;
    TpcnISSQNcSitTrib cSitTrib{};
    Moeda vDeducao, vOutro, vDescIncond, vDescCond;
    TpcnindISSRet indISSRet{};
    Moeda vISSRet;
    TpcnindISS indISS{};
    QString cServico;
    int cMun = 0;
    int cPais = 0;
    QString nProcesso;
    TpcnindIncentivo indIncentivo = iiNenhum;  // unset is no declaration: the writer alerts it
};

struct TICMSUFDest : Atribuivel<TICMSUFDest> {
    Moeda vBCUFDest, vBCFCPUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart, vFCPUFDest, vICMSUFDest,
        vICMSUFRemet;
};

struct TImposto : Atribuivel<TImposto> {
    Moeda vTotTrib;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
};

// A line taxed by ISSQN instead of ICMS, as the writer decides: its PIS and COFINS belong to the services' total.
inline bool ItemDeServico(const TImposto& imp, int versaoCentesimos) {
    // Up to version 3.00 (300) cSitTrib alone decides. From 3.10 on (310 > 300) a filled cListServ
    // is enough, even with cSitTrib empty.
    return imp.ISSQN.cSitTrib != ISSQNcSitTribVazio || (versaoCentesimos > 300 && !imp.ISSQN.cListServ.isEmpty());
}

// The item number is kept in Prod.nItem, not here, and it is 0 until set; the position in the
// collection does not supply it.
struct TDetCollectionItem : Atribuivel<TDetCollectionItem> {
    TProd Prod;
    TImposto Imposto;
    Moeda pDevol;
    Moeda vIPIDevol;
    QString infAdProd;
};
using TDetCollection = Colecao<TDetCollectionItem>;

}  // namespace nfe
