// NF-e family enumerations: versions, models, services, schemas, vehicle, weapon and freight codes, DANFE texts.
#pragma once

#include "nfe/conversao_eventos.h"

#include <QString>

namespace nfe {

// The enumerators carry no version number of their own: ve310 is 2. Use VersaoDFToStr for "3.10"
// and VersaoDFToDbl for 3.1.
enum TpcnVersaoDF { ve200, ve300, ve310, ve400 };
enum TpcnModeloDF { moNFe, moNFCe };
enum TpcnFinalidadeNFe { fnNormal, fnComplementar, fnAjuste, fnDevolucao };
enum TpcnIndicadorNFe { inTodas, inSemManifestacaoComCiencia, inSemManifestacaoSemCiencia };
enum TpcnVersaoQrCode { veqr000, veqr100, veqr200 };
// The values are not the codes: toOutros is 3 here but is written "0", so convert with
// TipoOperacaoToStr instead of casting.
enum TpcnTipoOperacao { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };
enum TpcnCondicaoVeiculo { cvAcabado, cvInacabado, cvSemiAcabado };
enum TpcnTipoArma { taUsoPermitido, taUsoRestrito };
// ieNenhum means no indicator and is written as an empty code.
enum TpcnIndEscala { ieRelevante, ieNaoRelevante, ieNenhum };
// mfSemFrete is written "9" although its value is 5.
enum TpcnModalidadeFrete {
    mfContaEmitente,
    mfContaDestinatario,
    mfContaTerceiros,
    mfProprioRemetente,
    mfProprioDestinatario,
    mfSemFrete
};
// A new layout needs a row in the service-name table and a case in LayOutToSchema; otherwise it
// yields an empty name and schErro.
enum TLayOut {
    LayNfeRecepcao,
    LayNfeRetRecepcao,
    LayNfeCancelamento,
    LayNfeInutilizacao,
    LayNfeConsulta,
    LayNfeStatusServico,
    LayNfeCadastro,
    LayNFeCCe,
    LayNFeEvento,
    LayNFeEventoAN,
    LayNFeConsNFeDest,
    LayNFeDownloadNFe,
    LayNfeAutorizacao,
    LayNfeRetAutorizacao,
    LayAdministrarCSCNFCe,
    LayDistDFeInt,
    LayNFCeEPEC
};
// The order is mirrored by a table of names indexed by value, so a new enumerator needs its name
// at the same position there. schManifDestOperNaoRealizada must stay last, or the length check on
// that table has to name the new last value.
enum TSchemaNFe {
    schErro,
    schNfe,
    schcancNFe,
    schInutNFe,
    schEnvCCe,
    schEnvEventoCancNFe,
    schEnvConfRecebto,
    schEnvEPEC,
    schconsReciNFe,
    schconsSitNFe,
    schconsStatServ,
    schconsCad,
    schenvEvento,
    schconsNFeDest,
    schdownloadNFe,
    schretEnviNFe,
    schadmCscNFCe,
    schdistDFeInt,
    scheventoEPEC,
    schCancSubst,
    schPedProrrog1,
    schPedProrrog2,
    schCanPedProrrog1,
    schCanPedProrrog2,
    schManifDestConfirmacao,
    schManifDestCiencia,
    schManifDestDesconhecimento,
    schManifDestOperNaoRealizada
};
// The NF-e component's activity state.
enum TStatusDUVoNFe {
    stIdle,
    stNFeStatusServico,
    stNFeRecepcao,
    stNFeRetRecepcao,
    stNFeConsulta,
    stNFeCancelamento,
    stNFeInutilizacao,
    stNFeRecibo,
    stNFeCadastro,
    stNFeEmail,
    stNFeCCe,
    stNFeEvento,
    stConsNFeDest,
    stDownloadNFe,
    stAdmCSCNFCe,
    stDistDFeInt,
    stEnvioWebService
};

QString FinalidadeNFeToStr(TpcnFinalidadeNFe v);
// In the reading functions here an unknown code still returns a usable-looking value, fnNormal in
// this case, with ok false. Check ok before relying on the result.
TpcnFinalidadeNFe StrToFinalidadeNFe(bool& ok, const QString& s);
TpcnIndicadorNFe StrToIndicadorNFe(bool& ok, const QString& s);
QString VersaoQrCodeToStr(TpcnVersaoQrCode v);
QString ModeloDFToStr(TpcnModeloDF v);
TpcnModeloDF StrToModeloDF(bool& ok, const QString& s);
// Has no reading counterpart from text; a version held as a number goes through DblToVersaoDF.
QString VersaoDFToStr(TpcnVersaoDF v);
QString TipoOperacaoToStr(TpcnTipoOperacao v);
TpcnTipoOperacao StrToTipoOperacao(bool& ok, const QString& s);
QString CondicaoVeiculoToStr(TpcnCondicaoVeiculo v);
TpcnCondicaoVeiculo StrToCondicaoVeiculo(bool& ok, const QString& s);
QString TipoArmaToStr(TpcnTipoArma v);
TpcnTipoArma StrToTipoArma(bool& ok, const QString& s);
QString IndEscalaToStr(TpcnIndEscala v);
TpcnIndEscala StrToIndEscala(bool& ok, const QString& s);
QString ModalidadeFreteToStr(TpcnModalidadeFrete v);
TpcnModalidadeFrete StrToModalidadeFrete(bool& ok, const QString& s);

// The service name that keys the service-address table; "RecepcaoEvento" reads back as LayNFeEventoAN.
QString LayOutToServico(TLayOut v);
TLayOut ServicoToLayOut(bool& ok, const QString& s);
// Several layouts map to one schema, so the layout can't be recovered from the result.
TSchemaNFe LayOutToSchema(TLayOut v);
// The value's name without "sch" ("consReciNFe").
QString SchemaNFeToStr(TSchemaNFe v);
// "e110111" for schcancNFe; empty for a value that names no event schema.
QString TpEventoNFeToSchema(TSchemaNFe v);
// NF-e's event-code reader; teNaoMapeado with ok false for a code NF-e does not know.
TpcnTpEvento StrToTpEventoNFe(bool& ok, const QString& s);

QString ModeloDFToPrefixo(TpcnModeloDF v);
double VersaoDFToDbl(TpcnVersaoDF v);
// Sets ok to true for any number and picks the highest version not above it, with ve200 for
// anything lower than 3.00.
TpcnVersaoDF DblToVersaoDF(bool& ok, double versao);
double VersaoQrCodeToDbl(TpcnVersaoQrCode v);

// The descriptions of numeric codes begin with the code itself, as in "1-ALIENAÇÃO FIDUCIÁRIA", so
// callers should not prepend it. An unknown code is followed directly by the undefined text.
QString RestricaoVeiculoToDescricao(int restricao);
QString CorVeiculoToDescricao(const QString& cor);
QString CondicaoVeiculoToDescricao(TpcnCondicaoVeiculo v);
// Expects "R" or "N" in capitals.
QString CondicaoVINToDescricao(const QString& condicao);
QString EspecieVeiculoToDescricao(int especie);
QString TipoVeiculoToDescricao(int tipo);
QString CombustivelToDescricao(const QString& combustivel);
QString TipoOperacaoToDescricao(TpcnTipoOperacao v);
QString TipoArmaToDescricao(TpcnTipoArma v);
// Needs the document's version because 4.00 names the parties of codes 0 and 1 differently.
QString ModalidadeFreteToDescricao(TpcnModalidadeFrete v, TpcnVersaoDF versao);

}  // namespace nfe
