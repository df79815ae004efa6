// Enumeration codes: the pair-list conversion and the enumerations of the document, parties and distribution answers.
#include "nfe/conversao.h"

#include "nfe/conversao_macro.h"
#include "nfe/erro.h"

namespace nfe {

namespace {

// The empty code is a real entry here: "" reads as ipNenhum with ok true, while an unknown code
// such as "7" gives ok false and ipVista, the first pair. Moving another pair to the front would
// change that fallback.
constexpr ParCodigo<TpcnIndicadorPagamento> kIndicadorPagamento[] = {
    {"0", ipVista}, {"1", ipPrazo}, {"2", ipOutras}, {"", ipNenhum}};
// Has no entry for the empty text, so "" fails like an unknown code and answers tiSemGeracao.
constexpr ParCodigo<TpcnTipoImpressao> kTipoImpressao[] = {{"0", tiSemGeracao},   {"1", tiRetrato},
                                                           {"2", tiPaisagem},     {"3", tiSimplificado},
                                                           {"4", tiNFCe},         {"5", tiMsgEletronica}};
// The codes run in the order of the enumerators, each one being the ordinal plus one: teOffLine
// has ordinal 8 and code "9".
constexpr ParCodigo<TpcnTipoEmissao> kTipoEmissao[] = {{"1", teNormal}, {"2", teContingencia}, {"3", teSCAN},
                                                       {"4", teDPEC},   {"5", teFSDA},         {"6", teSVCAN},
                                                       {"7", teSVCRS},  {"8", teSVCSP},        {"9", teOffLine}};
constexpr ParCodigo<TpcnTipoAmbiente> kTipoAmbiente[] = {{"1", taProducao}, {"2", taHomologacao}};
constexpr ParCodigo<TpcnProcessoEmissao> kProcessoEmissao[] = {{"0", peAplicativoContribuinte},
                                                               {"1", peAvulsaFisco},
                                                               {"2", peAvulsaContribuinte},
                                                               {"3", peContribuinteAplicativoFisco}};
constexpr ParCodigo<TpcnTipoNFe> kTipoNFe[] = {{"0", tnEntrada}, {"1", tnSaida}};
constexpr ParCodigo<TpcnDestinoOperacao> kDestinoOperacao[] = {
    {"1", doInterna}, {"2", doInterestadual}, {"3", doExterior}};
constexpr ParCodigo<TpcnConsumidorFinal> kConsumidorFinal[] = {{"0", cfNao}, {"1", cfConsumidorFinal}};
// The codes jump from "5" to "9", so pcOutros, ordinal 6, is written "9". The ordinal cannot stand
// in for the code.
constexpr ParCodigo<TpcnPresencaComprador> kPresencaComprador[] = {
    {"0", pcNao},           {"1", pcPresencial},       {"2", pcInternet}, {"3", pcTeleatendimento},
    {"4", pcEntregaDomicilio}, {"5", pcPresencialForaEstabelecimento}, {"9", pcOutros}};
// Reading ignores case, so "2b" gives ECFModRef2B, which is written back as "2B".
constexpr ParCodigo<TpcnECFModRef> kECFModRef[] = {
    {"", ECFModRefVazio}, {"2B", ECFModRef2B}, {"2C", ECFModRef2C}, {"2D", ECFModRef2D}};
// crtRegimeNormal stands twice: written as "3", read from the empty text too.
constexpr ParCodigo<TpcnCRT> kCRT[] = {
    {"", crtRegimeNormal}, {"1", crtSimplesNacional}, {"2", crtSimplesExcessoReceita}, {"3", crtRegimeNormal}};
constexpr ParCodigo<TpcnindIEDest> kIndIEDest[] = {{"1", inContribuinte}, {"2", inIsento}, {"9", inNaoContribuinte}};
// Codes and ordinals run opposite ways: itSomaTotalNFe has ordinal 0 but code "1". A cast between
// number and enumerator would swap the meaning, so conversions must go through this table.
constexpr ParCodigo<TpcnIndicadorTotal> kIndicadorTotal[] = {{"0", itNaoSomaTotalNFe}, {"1", itSomaTotalNFe}};
// These codes carry no leading zero: "1" is found and "01" is not, the reverse of kModal below.
constexpr ParCodigo<TpcnTipoViaTransp> kTipoViaTransp[] = {
    {"1", tvMaritima},       {"2", tvFluvial},         {"3", tvLacustre},        {"4", tvAerea},
    {"5", tvPostal},         {"6", tvFerroviaria},     {"7", tvRodoviaria},      {"8", tvConduto},
    {"9", tvMeiosProprios},  {"10", tvEntradaSaidaFicta}, {"11", tvCourier},     {"12", tvHandcarry}};
constexpr ParCodigo<TpcnTipoIntermedio> kTipoIntermedio[] = {
    {"1", tiContaPropria}, {"2", tiContaOrdem}, {"3", tiEncomenda}};
constexpr ParCodigo<TpcnIndicadorProcesso> kIndicadorProcesso[] = {
    {"0", ipSEFAZ}, {"1", ipJusticaFederal}, {"2", ipJusticaEstadual}, {"3", ipSecexRFB}, {"9", ipOutros}};
constexpr ParCodigo<TpcnIndOperacao> kIndOperacao[] = {{"1", ioConsultaCSC}, {"2", ioNovoCSC}, {"3", ioRevogaCSC}};
// There is no code "4": reading it gives ok false and taEmpresaEmitente. From taFisco on, the code
// is no longer the ordinal plus one.
constexpr ParCodigo<TpcnTipoAutor> kTipoAutor[] = {{"1", taEmpresaEmitente}, {"2", taEmpresaDestinataria},
                                                   {"3", taEmpresa},         {"5", taFisco},
                                                   {"6", taRFB},             {"9", taOutros}};
constexpr ParCodigo<TpcnIndicadorEmissor> kIndicadorEmissor[] = {{"0", ieTodos}, {"1", ieRaizCNPJDiferente}};
// Both digits are part of the code. "1" matches nothing and answers mdRodoviario with ok false.
constexpr ParCodigo<TpcteModal> kModal[] = {{"01", mdRodoviario},  {"02", mdAereo},       {"03", mdAquaviario},
                                            {"04", mdFerroviario}, {"05", mdDutoviario},  {"06", mdMultimodal}};
// The first pair is also the answer for an unknown code, so a failed read returns snAutorizado.
// Callers must check ok before they treat the document as authorised.
constexpr ParCodigo<TSituacaoDFe> kSituacaoDFe[] = {
    {"1", snAutorizado}, {"2", snDenegado}, {"3", snCancelado}, {"4", snEncerrado}};

// Indexed by the ordinal of TSchemaDFe: StrToSchemaDFe casts the position it finds straight to the
// enumerator, so the names must stand in exactly the order of the enum.
constexpr const char* kNomesSchemaDFe[] = {
    "schresNFe", "schresEvento", "schprocNFe",  "schprocEventoNFe",  "schresCTe", "schprocCTe",  "schprocCTeOS",
    "schprocEventoCTe", "schresMDFe", "schprocMDFe", "schprocEventoMDFe", "schresBPe", "schprocBPe", "schprocEventoBPe"};
// Catches a name added or dropped on one side, but not two names swapped, nor an enumerator
// appended after schprocEventoBPe.
static_assert(std::size(kNomesSchemaDFe) == schprocEventoBPe + 1);

}  // namespace

// The first argument is the stem of a function pair declared in conversao.h: IndicadorPagamento
// stands for IndicadorPagamentoToStr and StrToIndicadorPagamento. The table passed last supplies
// both directions.
NFE_CONVERSAO(IndicadorPagamento, TpcnIndicadorPagamento, kIndicadorPagamento)
NFE_CONVERSAO(TipoImpressao, TpcnTipoImpressao, kTipoImpressao)
NFE_CONVERSAO(TipoEmissao, TpcnTipoEmissao, kTipoEmissao)
NFE_CONVERSAO(TipoAmbiente, TpcnTipoAmbiente, kTipoAmbiente)
NFE_CONVERSAO(ProcessoEmissao, TpcnProcessoEmissao, kProcessoEmissao)
NFE_CONVERSAO(TipoNFe, TpcnTipoNFe, kTipoNFe)
NFE_CONVERSAO(DestinoOperacao, TpcnDestinoOperacao, kDestinoOperacao)
NFE_CONVERSAO(ConsumidorFinal, TpcnConsumidorFinal, kConsumidorFinal)
NFE_CONVERSAO(PresencaComprador, TpcnPresencaComprador, kPresencaComprador)
NFE_CONVERSAO(ECFModRef, TpcnECFModRef, kECFModRef)
NFE_CONVERSAO(CRT, TpcnCRT, kCRT)
NFE_CONVERSAO(IndIEDest, TpcnindIEDest, kIndIEDest)
NFE_CONVERSAO(IndicadorTotal, TpcnIndicadorTotal, kIndicadorTotal)
NFE_CONVERSAO(TipoViaTransp, TpcnTipoViaTransp, kTipoViaTransp)
NFE_CONVERSAO(TipoIntermedio, TpcnTipoIntermedio, kTipoIntermedio)
NFE_CONVERSAO(IndicadorProcesso, TpcnIndicadorProcesso, kIndicadorProcesso)
NFE_CONVERSAO(IndOperacao, TpcnIndOperacao, kIndOperacao)
NFE_CONVERSAO(TipoAutor, TpcnTipoAutor, kTipoAutor)

QString IndicadorProcessoToDescricao(TpcnIndicadorProcesso v) {
    // Has no default branch, so a compiler that checks switches over enums can point out a newly
    // added enumerator without a text.
    switch (v) {
    case ipSEFAZ: return QStringLiteral("SEFAZ");
    // The accented texts rely on the literals holding UTF-8 bytes, so this source has to stay in
    // that encoding.
    case ipJusticaFederal: return QString::fromUtf8("JUSTIÇA FEDERAL");
    case ipJusticaEstadual: return QString::fromUtf8("JUSTIÇA ESTADUAL");
    case ipSecexRFB: return QStringLiteral("SECEX / RFB");
    case ipOutros: return QStringLiteral("OUTROS");
    }
    // Reached only by a value outside the enumerators, for instance one cast from a number.
    return {};
}

TpcnIndicadorEmissor StrToIndicadorEmissor(bool& ok, const QString& s) {
    return CodigoParaEnumerado(ok, s, kIndicadorEmissor);
}

TpcteModal StrToModal(bool& ok, const QString& s) { return CodigoParaEnumerado(ok, s, kModal); }

TSituacaoDFe StrToSituacaoDFe(bool& ok, const QString& s) { return CodigoParaEnumerado(ok, s, kSituacaoDFe); }

TSchemaDFe StrToSchemaDFe(const QString& s) {
    // Keeps what precedes the first underscore, which drops version and extension:
    // "resNFe_v1.01.xsd" becomes "resNFe". Without an underscore the whole text stays, so
    // "resNFe.xsd" keeps its extension and is rejected at the end.
    QString nome = s.section(u'_', 0, 0);
    // This prefix test respects case, unlike the comparison below: "SCHresNFe" would become
    // "schSCHresNFe" and match nothing.
    if (!nome.startsWith(QStringLiteral("sch")))
        nome.prepend(QStringLiteral("sch"));
    // For "resNFe_v1.01.xsd" the name is now "schresNFe", found at index 0, which is the ordinal
    // of schresNFe.
    for (std::size_t i = 0; i < std::size(kNomesSchemaDFe); ++i)
        if (nome.compare(QLatin1String(kNomesSchemaDFe[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TSchemaDFe>(i);
    // The message shows the name after cutting and prefixing, not the text passed in; an empty
    // argument is reported as "sch".
    throw Erro(QString::fromUtf8("\"%1\" não é um valor TSchemaDFe válido.").arg(nome));
}

}  // namespace nfe
