// Enumeration codes of the tax situations: ICMS, Simples Nacional, IPI, PIS, COFINS and ISSQN.
#include "nfe/conversao_impostos.h"

#include "nfe/conversao_macro.h"

namespace nfe {

namespace {

// In these tables a row ties one code to one value. Reading a code found in no row yields the
// value of the first row with ok false, so which row stands first matters: an unknown origin reads
// as oeNacional, and callers must look at ok before using it.
constexpr ParCodigo<TpcnOrigemMercadoria> kOrigemMercadoria[] = {
    {"0", oeNacional},
    {"1", oeEstrangeiraImportacaoDireta},
    {"2", oeEstrangeiraAdquiridaBrasil},
    {"3", oeNacionalConteudoImportacaoSuperior40},
    {"4", oeNacionalProcessosBasicos},
    {"5", oeNacionalConteudoImportacaoInferiorIgual40},
    {"6", oeEstrangeiraImportacaoDiretaSemSimilar},
    {"7", oeEstrangeiraAdquiridaBrasilSemSimilar},
    {"8", oeNacionalConteudoImportacaoSuperior70}};

// Used only for writing. Several values share a code, since the special situations go out under
// the plain one: cstPart10 writes "10" just like cst10, and cstICMSOutraUF writes "90" like cst90.
// Reading therefore needs its own table, because the code alone can't say which value was meant.
constexpr ParCodigo<TpcnCSTIcms> kCSTIcmsEscrita[] = {
    {"", cstVazio},  {"00", cst00},          {"10", cst10},     {"20", cst20},        {"30", cst30},
    {"40", cst40},   {"41", cst41},          {"45", cst45},     {"50", cst50},        {"51", cst51},
    {"60", cst60},   {"70", cst70},          {"80", cst80},     {"81", cst81},        {"90", cst90},
    {"90", cstICMSOutraUF}, {"SN", cstICMSSN}, {"10", cstPart10}, {"90", cstPart90},  {"41", cstRep41},
    {"60", cstRep60}};

// Used only for reading, with each code listed once. The values that share a written code have
// distinct keys here: "10part", "90part", "41rep", "60rep" and "91" for cstICMSOutraUF. A caller
// that wants cstPart10 must build the key "10part"; a bare "10" reads as cst10. There is no row
// for an empty code, which falls back to cst00 with ok false.
constexpr ParCodigo<TpcnCSTIcms> kCSTIcmsLeitura[] = {
    {"00", cst00},          {"10", cst10},         {"20", cst20},         {"30", cst30},       {"40", cst40},
    {"41", cst41},          {"45", cst45},         {"50", cst50},         {"51", cst51},       {"60", cst60},
    {"70", cst70},          {"80", cst80},         {"81", cst81},         {"90", cst90},       {"91", cstICMSOutraUF},
    {"SN", cstICMSSN},      {"10part", cstPart10}, {"90part", cstPart90}, {"41rep", cstRep41}, {"60rep", cstRep60}};

// Several situations share one group: cst40, cst41 and cst50 all give "06", and cstPart10 and
// cstPart90 give "10a". The table is only searched by value, so the repeated identifiers do no
// harm. Values without a row, such as cstVazio, give an empty string.
constexpr ParCodigo<TpcnCSTIcms> kCSTIcmsGrupoID[] = {
    {"02", cst00},  {"03", cst10},  {"04", cst20},  {"05", cst30},  {"06", cst40},     {"06", cst41},
    {"06", cst50},  {"07", cst51},  {"08", cst60},  {"09", cst70},  {"10", cst80},     {"11", cst81},
    {"12", cst90},  {"10a", cstPart10}, {"10a", cstPart90}, {"10b", cstRep41}, {"10b", cstRep60}};

// Differs from the reading table only in csosnVazio, which is written as "0" but read from an
// empty code.
constexpr ParCodigo<TpcnCSOSNIcms> kCSOSNEscrita[] = {
    {"0", csosnVazio},  {"101", csosn101}, {"102", csosn102}, {"103", csosn103}, {"201", csosn201}, {"202", csosn202},
    {"203", csosn203},  {"300", csosn300}, {"400", csosn400}, {"500", csosn500}, {"900", csosn900}};

// csosnVazio must stay first: it is then also the result for an unknown code. A written "0" has no
// row here, so it comes back as csosnVazio too, but with ok false.
constexpr ParCodigo<TpcnCSOSNIcms> kCSOSNLeitura[] = {
    {"", csosnVazio},  {"101", csosn101}, {"102", csosn102}, {"103", csosn103}, {"201", csosn201}, {"202", csosn202},
    {"203", csosn203}, {"300", csosn300}, {"400", csosn400}, {"500", csosn500}, {"900", csosn900}};

// An empty code is a valid entry and reads as dbiNenhum with ok true. An unknown code gives the
// first row instead, dbiMargemValorAgregado, with ok false.
constexpr ParCodigo<TpcnDeterminacaoBaseIcms> kDeterminacaoBaseIcms[] = {{"0", dbiMargemValorAgregado},
                                                                         {"1", dbiPauta},
                                                                         {"2", dbiPrecoTabelado},
                                                                         {"3", dbiValorOperacao},
                                                                         {"", dbiNenhum}};

// Unlike the table above there is no row for an empty code, so an absent value reads as
// dbisPrecoTabelado with ok false.
constexpr ParCodigo<TpcnDeterminacaoBaseIcmsST> kDeterminacaoBaseIcmsST[] = {
    {"0", dbisPrecoTabelado},       {"1", dbisListaNegativa}, {"2", dbisListaPositiva},  {"3", dbisListaNeutra},
    {"4", dbisMargemValorAgregado}, {"5", dbisPauta},         {"6", dbisValordaOperacao}};

// The codes jump from "12" to "16" and then to "90", so a value can't be had by casting the
// number; it has to go through the table.
constexpr ParCodigo<TpcnMotivoDesoneracaoICMS> kMotivoDesoneracao[] = {
    {"1", mdiTaxi},
    {"2", mdiDeficienteFisico},
    {"3", mdiProdutorAgropecuario},
    {"4", mdiFrotistaLocadora},
    {"5", mdiDiplomaticoConsular},
    {"6", mdiAmazoniaLivreComercio},
    {"7", mdiSuframa},
    {"8", mdiVendaOrgaosPublicos},
    {"9", mdiOutros},
    {"10", mdiDeficienteCondutor},
    {"11", mdiDeficienteNaoCondutor},
    {"12", mdiOrgaoFomento},
    {"16", mdiOlimpiadaRio2016},
    {"90", mdiSolicitadoFisco}};

// The rows don't run in code order: "00", "49", "50" and "99" come before "01". Lookup is by
// match, so only the first row has a special role, as the fallback ipi00.
constexpr ParCodigo<TpcnCstIpi> kCstIpi[] = {
    {"00", ipi00}, {"49", ipi49}, {"50", ipi50}, {"99", ipi99}, {"01", ipi01}, {"02", ipi02}, {"03", ipi03},
    {"04", ipi04}, {"05", ipi05}, {"51", ipi51}, {"52", ipi52}, {"53", ipi53}, {"54", ipi54}, {"55", ipi55}};

// PIS and COFINS share the 33 codes, in the order of their values.
constexpr const char* kCodigosPisCofins[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50",
                                             "51", "52", "53", "54", "55", "56", "60", "61", "62", "63", "64",
                                             "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};

// Builds the pair table for either tax from the one code list, by giving code number i the
// enumerator whose value is i. For example i = 9 pairs "49" with the tenth enumerator. This holds
// only while TpcnCstPis and TpcnCstCofins keep the list's order and start at 0 without gaps.
template <class E>
struct TabelaPisCofins {
    ParCodigo<E> pares[std::size(kCodigosPisCofins)];
    // The array is value-initialised first because C++17 requires a constexpr constructor to
    // initialise its members; the loop then fills it at compile time.
    constexpr TabelaPisCofins() : pares() {
        for (std::size_t i = 0; i < std::size(kCodigosPisCofins); ++i)
            pares[i] = {kCodigosPisCofins[i], static_cast<E>(i)};
    }
};
constexpr TabelaPisCofins<TpcnCstPis> kCstPis;
constexpr TabelaPisCofins<TpcnCstCofins> kCstCofins;
// Checks that the last enumerator of both types has value 32, matching the 33 codes. It catches an
// added or removed entry but not two swapped ones, so the order must be kept by hand.
static_assert(pis99 + 1 == std::size(kCodigosPisCofins) && cof99 + 1 == std::size(kCodigosPisCofins));

// The empty code stands first, so both an absent and an unknown code read as ISSQNcSitTribVazio;
// only ok tells them apart.
constexpr ParCodigo<TpcnISSQNcSitTrib> kISSQNcSitTrib[] = {{"", ISSQNcSitTribVazio},
                                                          {"N", ISSQNcSitTribNORMAL},
                                                          {"R", ISSQNcSitTribRETIDA},
                                                          {"S", ISSQNcSitTribSUBSTITUTA},
                                                          {"I", ISSQNcSitTribISENTA}};

// RTISSNenhum comes first, so a code in no pair reads as it.
constexpr ParCodigo<TpcnRegTribISSQN> kRegTribISSQN[] = {
    {"0", RTISSNenhum},      {"1", RTISSMicroempresaMunicipal}, {"2", RTISSEstimativa}, {"3", RTISSSociedadeProfissionais},
    {"4", RTISSCooperativa}, {"5", RTISSMEI},                   {"6", RTISSMEEPP}};

// No row stands for "not informed", so an empty code gives iiExigivel with ok false.
constexpr ParCodigo<TpcnindISS> kIndISS[] = {{"1", iiExigivel},   {"2", iiNaoIncidencia},
                                             {"3", iiIsencao},    {"4", iiExportacao},
                                             {"5", iiImunidade},  {"6", iiExigSuspDecisaoJudicial},
                                             {"7", iiExigSuspProcessoAdm}};

// "No" is "2", not "0". A "0" is unknown and would fall back to iiSim with ok false, so ignoring
// ok here turns a bad code into a yes.
constexpr ParCodigo<TpcnindIncentivo> kIndIncentivo[] = {{"1", iiSim}, {"2", iiNao}, {"", iiNenhum}};

}  // namespace

// Each line defines a pair of functions over one table: this one yields OrigemMercadoriaToStr and
// StrToOrigemMercadoria. ICMS and CSOSN are written out further down because they read and write
// through different tables.
NFE_CONVERSAO(OrigemMercadoria, TpcnOrigemMercadoria, kOrigemMercadoria)
NFE_CONVERSAO(DeterminacaoBaseIcms, TpcnDeterminacaoBaseIcms, kDeterminacaoBaseIcms)
NFE_CONVERSAO(DeterminacaoBaseIcmsST, TpcnDeterminacaoBaseIcmsST, kDeterminacaoBaseIcmsST)
NFE_CONVERSAO(MotivoDesoneracaoICMS, TpcnMotivoDesoneracaoICMS, kMotivoDesoneracao)
NFE_CONVERSAO(CstIpi, TpcnCstIpi, kCstIpi)
NFE_CONVERSAO(CstPis, TpcnCstPis, kCstPis.pares)
NFE_CONVERSAO(CstCofins, TpcnCstCofins, kCstCofins.pares)
NFE_CONVERSAO(ISSQNcSitTrib, TpcnISSQNcSitTrib, kISSQNcSitTrib)
NFE_CONVERSAO(RegTribISSQN, TpcnRegTribISSQN, kRegTribISSQN)
NFE_CONVERSAO(IndISS, TpcnindISS, kIndISS)
NFE_CONVERSAO(IndIncentivo, TpcnindIncentivo, kIndIncentivo)

QString CSTIcmsToStr(TpcnCSTIcms v) { return EnumeradoParaCodigo(v, kCSTIcmsEscrita); }
// Not the inverse of CSTIcmsToStr for the shared codes: cstRep60 is written as "60", which reads
// back as cst60.
TpcnCSTIcms StrToCSTIcms(bool& ok, const QString& s) { return CodigoParaEnumerado(ok, s, kCSTIcmsLeitura); }
QString CSTIcmsToGrupoID(TpcnCSTIcms v) { return EnumeradoParaCodigo(v, kCSTIcmsGrupoID); }

QString CSOSNIcmsToStr(TpcnCSOSNIcms v) { return EnumeradoParaCodigo(v, kCSOSNEscrita); }
TpcnCSOSNIcms StrToCSOSNIcms(bool& ok, const QString& s) { return CodigoParaEnumerado(ok, s, kCSOSNLeitura); }

// Folds the codes that share one group onto the group's tag, which is the lowest code in it: 102,
// 103, 300 and 400 all give "102", while 202 and 203 give "202".
QString CSOSNIcmsToGrupoTag(TpcnCSOSNIcms v) {
    switch (v) {
    case csosn101: return QStringLiteral("101");
    case csosn102:
    case csosn103:
    case csosn300:
    case csosn400: return QStringLiteral("102");
    case csosn201: return QStringLiteral("201");
    case csosn202:
    case csosn203: return QStringLiteral("202");
    case csosn500: return QStringLiteral("500");
    case csosn900: return QStringLiteral("900");
    // Leaves the switch for the empty result below. With no default label, compilers that check
    // enum switches can warn when a new value has no case.
    case csosnVazio: break;
    }
    return {};
}

// Uses the same grouping as CSOSNIcmsToGrupoTag, so a change to one must be made in the other. The
// identifiers go on from the "10a" and "10b" of the CST table.
QString CSOSNIcmsToGrupoID(TpcnCSOSNIcms v) {
    switch (v) {
    case csosn101: return QStringLiteral("10c");
    case csosn102:
    case csosn103:
    case csosn300:
    case csosn400: return QStringLiteral("10d");
    case csosn201: return QStringLiteral("10e");
    case csosn202:
    case csosn203: return QStringLiteral("10f");
    case csosn500: return QStringLiteral("10g");
    case csosn900: return QStringLiteral("10h");
    case csosnVazio: break;
    }
    return {};
}

}  // namespace nfe
