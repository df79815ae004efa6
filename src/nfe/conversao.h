// Enumeration codes: the pair-list conversion and the enumerations of the document, parties and distribution answers.
#pragma once

#include <QString>

#include <cstddef>

namespace nfe {

// One (code, value) pair of a conversion table; the order of the pairs is part of the table.
template <class E>
struct ParCodigo {
    // UTF-8 text; the tables point it at string literals, which live as long as the program, so
    // nothing is owned or freed.
    const char* codigo;
    E valor;
};

// The code of the last pair holding the value; empty when none does.
template <class E, std::size_t N>
QString EnumeradoParaCodigo(E valor, const ParCodigo<E> (&pares)[N]) {
    // Stays in place when no pair holds the value, which makes the result empty. A table with a ""
    // pair gives the same result for a valid value.
    const char* codigo = "";
    // Runs to the end on purpose, without stopping at the first hit. In kCRT, crtRegimeNormal
    // meets "" first and "3" last, so "3" is written; swapping those two pairs would write an
    // empty code.
    for (const auto& p : pares)
        if (p.valor == valor)
            codigo = p.codigo;
    return QString::fromUtf8(codigo);
}

// The value of the last pair whose code equals s without regard to case (nothing trimmed); with no such pair,
// ok is false and the first pair's value is answered.
template <class E, std::size_t N>
E CodigoParaEnumerado(bool& ok, const QString& s, const ParCodigo<E> (&pares)[N]) {
    // Points into the caller's table, so null is a clear sign of no match, distinct from any
    // enumerator.
    const ParCodigo<E>* achado = nullptr;
    for (const auto& p : pares)
        if (s.compare(QString::fromUtf8(p.codigo), Qt::CaseInsensitive) == 0)
            achado = &p;
    // Written on every call, so the caller need not preset ok and a failure from an earlier read
    // does not linger.
    ok = achado != nullptr;
    // The fallback is an ordinary enumerator that looks like a real answer; only ok tells the two
    // apart. The first pair of each table is therefore its default.
    return achado ? achado->valor : pares[0].valor;
}

// The text at the value's ordinal.
template <class E, std::size_t N>
QString EnumeradoParaCodigoPorIndice(E valor, const char* const (&textos)[N]) {
    // A negative value turns into a huge unsigned number here, so the single bound check below
    // rejects it as well as one past the end.
    const auto i = static_cast<std::size_t>(valor);
    return i < N ? QString::fromUtf8(textos[i]) : QString();
}

// These enums are unscoped and share one namespace, so enumerator names must be unique across all
// of them. ipOutras here and ipOutros of TpcnIndicadorProcesso differ in one letter only.
enum TpcnIndicadorPagamento { ipVista, ipPrazo, ipOutras, ipNenhum };
enum TpcnTipoImpressao { tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica };
// TGeralConf starts with teNormal.
enum TpcnTipoEmissao { teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine };
enum TpcnTipoAmbiente { taProducao, taHomologacao };
enum TpcnProcessoEmissao {
    peAplicativoContribuinte,
    peAvulsaFisco,
    peAvulsaContribuinte,
    peContribuinteAplicativoFisco
};
enum TpcnTipoNFe { tnEntrada, tnSaida };
enum TpcnDestinoOperacao { doInterna, doInterestadual, doExterior };
enum TpcnConsumidorFinal { cfNao, cfConsumidorFinal };
// Gives the order only; the code comes from kPresencaComprador, where pcOutros is "9" although its
// ordinal is 6.
enum TpcnPresencaComprador {
    pcNao,
    pcPresencial,
    pcInternet,
    pcTeleatendimento,
    pcEntregaDomicilio,
    pcPresencialForaEstabelecimento,
    pcOutros
};
enum TpcnECFModRef { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
// The value with ordinal 0 is crtSimplesNacional, but reading an empty or unknown code answers
// crtRegimeNormal. A zero-initialised field and a failed read thus differ.
enum TpcnCRT { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal };
enum TpcnindIEDest { inContribuinte, inIsento, inNaoContribuinte };
// The ordinals are the reverse of the codes: itNaoSomaTotalNFe has ordinal 1 and code "0".
enum TpcnIndicadorTotal { itSomaTotalNFe, itNaoSomaTotalNFe };
enum TpcnTipoViaTransp {
    tvMaritima,
    tvFluvial,
    tvLacustre,
    tvAerea,
    tvPostal,
    tvFerroviaria,
    tvRodoviaria,
    tvConduto,
    tvMeiosProprios,
    tvEntradaSaidaFicta,
    tvCourier,
    tvHandcarry
};
enum TpcnTipoIntermedio { tiContaPropria, tiContaOrdem, tiEncomenda };
// The ordinals match the codes up to ipSecexRFB; ipOutros has ordinal 4 and code "9".
enum TpcnIndicadorProcesso { ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipOutros };
enum TpcnIndOperacao { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };
// taFisco, taRFB and taOutros have ordinals 3, 4 and 5 but codes "5", "6" and "9".
enum TpcnTipoAutor { taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutros };
enum TpcnIndicadorEmissor { ieTodos, ieRaizCNPJDiferente };
enum TpcteModal { mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal };
enum TSituacaoDFe { snAutorizado, snDenegado, snCancelado, snEncerrado };
// The order is tied to kNomesSchemaDFe in conversao.cpp, whose index is cast to this type. Insert
// a new schema at the same place in both; when it goes last, the static_assert there must name it
// too.
enum TSchemaDFe {
    schresNFe,
    schresEvento,
    schprocNFe,
    schprocEventoNFe,
    schresCTe,
    schprocCTe,
    schprocCTeOS,
    schprocEventoCTe,
    schresMDFe,
    schprocMDFe,
    schprocEventoMDFe,
    schresBPe,
    schprocBPe,
    schprocEventoBPe
};

// Settings of the writer and the DANFE report; they have no code.
enum TpcnTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
// TGeralConfNFe uses fgtNunca as the default of its forced-tag setting.
enum TForcarGeracaoTag { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };
enum TDetFormato { tdetInteger, tdetMascara };
enum TImprimirUnidQtdeValor { iuComercial, iuTributavel, iuComercialETributavel };
enum TPosRecibo { prCabecalho, prRodape, prEsquerda };
enum TPosReciboLayout { prlPadrao, prlBarra };
enum TpcnPercentualTributos { ptValorProdutos, ptValorNF, ptPersonalizado };

// In the pairs below, ToStr gives the code used in the tables of conversao.cpp, and StrTo reports
// an unknown code through ok alone, without throwing, while still returning the first value of its
// table.
QString IndicadorPagamentoToStr(TpcnIndicadorPagamento v);
TpcnIndicadorPagamento StrToIndicadorPagamento(bool& ok, const QString& s);
QString TipoImpressaoToStr(TpcnTipoImpressao v);
TpcnTipoImpressao StrToTipoImpressao(bool& ok, const QString& s);
QString TipoEmissaoToStr(TpcnTipoEmissao v);
TpcnTipoEmissao StrToTipoEmissao(bool& ok, const QString& s);
QString TipoAmbienteToStr(TpcnTipoAmbiente v);
TpcnTipoAmbiente StrToTipoAmbiente(bool& ok, const QString& s);
QString ProcessoEmissaoToStr(TpcnProcessoEmissao v);
TpcnProcessoEmissao StrToProcessoEmissao(bool& ok, const QString& s);
QString TipoNFeToStr(TpcnTipoNFe v);
TpcnTipoNFe StrToTipoNFe(bool& ok, const QString& s);
QString DestinoOperacaoToStr(TpcnDestinoOperacao v);
TpcnDestinoOperacao StrToDestinoOperacao(bool& ok, const QString& s);
QString ConsumidorFinalToStr(TpcnConsumidorFinal v);
TpcnConsumidorFinal StrToConsumidorFinal(bool& ok, const QString& s);
QString PresencaCompradorToStr(TpcnPresencaComprador v);
TpcnPresencaComprador StrToPresencaComprador(bool& ok, const QString& s);
QString ECFModRefToStr(TpcnECFModRef v);
TpcnECFModRef StrToECFModRef(bool& ok, const QString& s);
QString CRTToStr(TpcnCRT v);
TpcnCRT StrToCRT(bool& ok, const QString& s);
QString IndIEDestToStr(TpcnindIEDest v);
TpcnindIEDest StrToIndIEDest(bool& ok, const QString& s);
QString IndicadorTotalToStr(TpcnIndicadorTotal v);
TpcnIndicadorTotal StrToIndicadorTotal(bool& ok, const QString& s);
QString TipoViaTranspToStr(TpcnTipoViaTransp v);
TpcnTipoViaTransp StrToTipoViaTransp(bool& ok, const QString& s);
QString TipoIntermedioToStr(TpcnTipoIntermedio v);
TpcnTipoIntermedio StrToTipoIntermedio(bool& ok, const QString& s);
QString IndicadorProcessoToStr(TpcnIndicadorProcesso v);
TpcnIndicadorProcesso StrToIndicadorProcesso(bool& ok, const QString& s);
// Gives a text for people to read, not a code; StrToIndicadorProcesso does not accept it back.
QString IndicadorProcessoToDescricao(TpcnIndicadorProcesso v);
QString IndOperacaoToStr(TpcnIndOperacao v);
TpcnIndOperacao StrToIndOperacao(bool& ok, const QString& s);
QString TipoAutorToStr(TpcnTipoAutor v);
TpcnTipoAutor StrToTipoAutor(bool& ok, const QString& s);
// This reader and the two after it have no ToStr counterpart declared here: these values are read
// from codes but not written back.
TpcnIndicadorEmissor StrToIndicadorEmissor(bool& ok, const QString& s);
TpcteModal StrToModal(bool& ok, const QString& s);
TSituacaoDFe StrToSituacaoDFe(bool& ok, const QString& s);
// From a schema name such as "resNFe_v1.01.xsd"; nfe::Erro for a name that is no value.
TSchemaDFe StrToSchemaDFe(const QString& s);

}  // namespace nfe
