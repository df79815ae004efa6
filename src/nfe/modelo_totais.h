// The groups of a note after its item lines: totals, transport, billing, payments, additional information,
// export, purchase, sugar cane, the NFC-e supplement and the technical responsible.
#pragma once

#include "nfe/colecao.h"
#include "nfe/conversao.h"
#include "nfe/conversao_eventos.h"
#include "nfe/conversao_impostos.h"
#include "nfe/conversao_nfe.h"
#include "nfe/valores.h"

#include <QString>

namespace nfe {

// Holds the groups that describe the note as a whole rather than a single line: sums, freight,
// billing, payments, remarks and a few special cases. They are plain data with no arithmetic of
// their own, so totals do not follow the item lines unless the code that changes the lines updates
// them too. Enumerated fields where "not informed" must differ from a real choice start at an
// explicit "none" value. TpagCollection is the one list here with a field of its own beside its
// items.
struct TICMSTot : Atribuivel<TICMSTot> {
    Moeda vBC, vICMS, vICMSDeson, vFCPUFDest, vICMSUFDest, vICMSUFRemet, vFCP, vBCST, vST, vFCPST, vFCPSTRet, vProd,
        vFrete, vSeg, vDesc, vII, vIPI, vIPIDevol, vPIS, vCOFINS, vOutro, vNF, vTotTrib;
};

struct TISSQNtot : Atribuivel<TISSQNtot> {
    Moeda vServ, vBC, vISS, vPIS, vCOFINS;
    DataHora dCompet;
    Moeda vDeducao, vOutro, vDescIncond, vDescCond, vISSRet;
    TpcnRegTribISSQN cRegTrib = RTISSNenhum;  // unset is no special regime
};

struct TretTrib : Atribuivel<TretTrib> {
    Moeda vRetPIS, vRetCOFINS, vRetCSLL, vBCIRRF, vIRRF, vBCRetPrev, vRetPrev;
};

// ICMSTot and ISSQNtot both have vPIS and vCOFINS. The amounts of a line that ItemDeServico
// accepts belong in ISSQNtot, those of other lines in ICMSTot.
struct TTotal : Atribuivel<TTotal> {
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
};

struct TTransporta : Atribuivel<TTransporta> {
    QString CNPJCPF, xNome, IE, xEnder, xMun, UF;
};

struct TretTransp : Atribuivel<TretTransp> {
    Moeda vServ, vBCRet, pICMSRet, vICMSRet;
    QString CFOP;
    int cMunFG = 0;
};

struct TveicTransp : Atribuivel<TveicTransp> {
    QString placa, UF, RNTC;
};
// Same three fields as TveicTransp but a distinct type, since a note has one vehicle and a list of
// trailers.
struct TreboqueCollectionItem : Atribuivel<TreboqueCollectionItem> {
    QString placa, UF, RNTC;
};
using TreboqueCollection = Colecao<TreboqueCollectionItem>;

struct TLacresCollectionItem : Atribuivel<TLacresCollectionItem> {
    QString nLacre;
};
using TLacresCollection = Colecao<TLacresCollectionItem>;

// The seals belong to their volume, not to the transport as a whole, so removing a volume removes
// its Lacres as well.
struct TVolCollectionItem : Atribuivel<TVolCollectionItem> {
    int qVol = 0;
    QString esp;
    QString marca;
    QString nVol;
    Moeda pesoL;
    Moeda pesoB;
    TLacresCollection Lacres;
};
using TVolCollection = Colecao<TVolCollectionItem>;

struct TTransp : Atribuivel<TTransp> {
    // Unset declares no freight, not a freight paid by the issuer.
    TpcnModalidadeFrete modFrete = mfSemFrete;
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection Vol;
    TreboqueCollection Reboque;
    QString vagao;
    QString balsa;
};

struct TFat : Atribuivel<TFat> {
    QString nFat;
    Moeda vOrig, vDesc, vLiq;
};
struct TDupCollectionItem : Atribuivel<TDupCollectionItem> {
    QString nDup;
    DataHora dVenc;
    Moeda vDup;
};
using TDupCollection = Colecao<TDupCollectionItem>;

struct TCobr : Atribuivel<TCobr> {
    TFat Fat;
    TDupCollection Dup;
};

struct TpagCollectionItem : Atribuivel<TpagCollectionItem> {
    TpcnFormaPagamento tPag{};
    Moeda vPag;
    TtpIntegra tpIntegra{};
    QString CNPJ;
    TpcnBandeiraCartao tBand = bcNenhum;  // unset is no brand, and the optional tag stays out
    QString cAut;
    // Separate from the indPag of TIde, which NotaFiscal starts at ipVista; this one starts at
    // "none" for each payment added.
    TpcnIndicadorPagamento indPag = ipNenhum;
};

// A struct rather than an alias like the other lists, because the change, vTroco, belongs to the
// payments together and not to one of them. Assign takes this type so that vTroco is copied along
// with the items; assigning through the base collection would leave it behind.
struct TpagCollection : Colecao<TpagCollectionItem> {
    Moeda vTroco;
    void Assign(const TpagCollection& Source) { *this = Source; }
};

struct TobsContCollectionItem : Atribuivel<TobsContCollectionItem> {
    QString xCampo, xTexto;
};
using TobsContCollection = Colecao<TobsContCollectionItem>;
// Has the fields of TobsContCollectionItem under a type of its own, so the two kinds of remark are
// not mixed by a mistaken assignment.
struct TobsFiscoCollectionItem : Atribuivel<TobsFiscoCollectionItem> {
    QString xCampo, xTexto;
};
using TobsFiscoCollection = Colecao<TobsFiscoCollectionItem>;
struct TprocRefCollectionItem : Atribuivel<TprocRefCollectionItem> {
    QString nProc;
    TpcnIndicadorProcesso indProc{};
};
using TprocRefCollection = Colecao<TprocRefCollectionItem>;

struct TInfAdic : Atribuivel<TInfAdic> {
    QString infAdFisco;
    QString infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
};

struct TExporta : Atribuivel<TExporta> {
    QString UFembarq, xLocEmbarq, UFSaidaPais, xLocExporta, xLocDespacho;
};

struct TCompra : Atribuivel<TCompra> {
    QString xNEmp, xPed, xCont;
};

struct TForDiaCollectionItem : Atribuivel<TForDiaCollectionItem> {
    int dia = 0;
    Moeda qtde;
};
using TForDiaCollection = Colecao<TForDiaCollectionItem>;
struct TDeducCollectionItem : Atribuivel<TDeducCollectionItem> {
    QString xDed;
    Moeda vDed;
};
using TDeducCollection = Colecao<TDeducCollectionItem>;

// The quantities of the month, earlier and general totals are doubles, while the daily quantities
// in fordia and the amounts of money are Moeda.
struct TCana : Atribuivel<TCana> {
    QString safra;
    QString ref;
    TForDiaCollection fordia;
    double qTotMes = 0, qTotAnt = 0, qTotGer = 0;
    TDeducCollection deduc;
    Moeda vFor, vTotDed, vLiqFor;
};

// Filled by NotaFiscal::Assinar for model 65, after the signature, because the QR code is built
// from the digest. urlChave is set there from version 4.00 on.
struct TinfNFeSupl : Atribuivel<TinfNFeSupl> {
    QString qrCode;
    QString urlChave;
};

// hashCSRT is the digest written for the code; the code itself is a setting and never enters the note.
struct TinfRespTec : Atribuivel<TinfRespTec> {
    QString CNPJ, xContato, email, fone;
    int idCSRT = 0;
    QString hashCSRT;
};

}  // namespace nfe
