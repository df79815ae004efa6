// Event kinds with their codes and names, the per-document registry of event-code readers, and the payment codes.
#include "nfe/conversao_eventos.h"

#include "nfe/conversao_macro.h"
#include "nfe/conversao_nfe.h"

#include <vector>

namespace nfe {

namespace {

// Indexed by the kind's ordinal.
constexpr const char* kCodigosTpEvento[] = {
    "-99999", "110110", "110111", "210200", "210210", "210220", "210240", "110112", "110113", "110114",
    "110160", "310620", "510620", "110140", "610600", "610501", "610550", "610601", "610611", "990900",
    "111500", "111501", "111502", "111503", "411500", "411501", "411502", "411503", "610500", "990910",
    "000000", "610610", "610110", "110170", "310610", "110115", "310611", "610614", "610510", "610514",
    "610554", "610615", "790700", "240130", "240131", "240140", "240150", "240160", "240170", "440130",
    "440140", "440150", "440160", "110112", "110116", "110180", "110181", "110115"};
// Ties the length to the last enumerator, so a kind inserted without a code stops the build. Codes
// in the wrong order still pass. Codes also repeat: "110112" stands at indexes 7 and 53, "110115"
// at 35 and 57, so a code alone does not identify a kind and reading goes through a reader chosen
// by document.
static_assert(std::size(kCodigosTpEvento) == teInclusaoDFe + 1);

// Searched by value, so the order of the pairs does not matter. It is shorter than the code table,
// 55 names against 58 codes; a kind without a pair, such as teInclusaoDFe, gets an empty name.
constexpr ParCodigo<TpcnTpEvento> kNomesTpEvento[] = {
    {"NaoMapeado", teNaoMapeado},
    {"CCe", teCCe},
    {"Cancelamento", teCancelamento},
    {"ManifDestConfirmacao", teManifDestConfirmacao},
    {"ManifDestCiencia", teManifDestCiencia},
    {"ManifDestDesconhecimento", teManifDestDesconhecimento},
    {"ManifDestOperNaoRealizada", teManifDestOperNaoRealizada},
    {"Encerramento", teEncerramento},
    {"EPEC", teEPEC},
    {"InclusaoCondutor", teInclusaoCondutor},
    {"MultiModal", teMultiModal},
    {"RegistroPassagem", teRegistroPassagem},
    {"RegistroPassagemBRId", teRegistroPassagemBRId},
    {"EPECNFe", teEPECNFe},
    {"RegistroCTe", teRegistroCTe},
    {"RegistroPassagemNFeCancelado", teRegistroPassagemNFeCancelado},
    {"RegistroPassagemNFeRFID", teRegistroPassagemNFeRFID},
    {"CTeCancelado", teCTeCancelado},
    {"MDFeCancelado", teMDFeCancelado},
    {"VistoriaSuframa", teVistoriaSuframa},
    {"PedProrrog1", tePedProrrog1},
    {"PedProrrog2", tePedProrrog2},
    {"CanPedProrrog1", teCanPedProrrog1},
    {"CanPedProrrog2", teCanPedProrrog2},
    {"EventoFiscoPP1", teEventoFiscoPP1},
    {"EventoFiscoPP2", teEventoFiscoPP2},
    {"EventoFiscoCPP1", teEventoFiscoCPP1},
    {"EventoFiscoCPP2", teEventoFiscoCPP2},
    {"RegistroPassagemNFe", teRegistroPassagemNFe},
    {"ConfInternalizacao", teConfInternalizacao},
    {"CTeAutorizado", teCTeAutorizado},
    {"MDFeAutorizado", teMDFeAutorizado},
    {"PrestDesacordo", tePrestDesacordo},
    {"GTV", teGTV},
    {"MDFeAutorizado2", teMDFeAutorizado2},
    {"NaoEmbarque", teNaoEmbarque},
    {"MDFeCancelado2", teMDFeCancelado2},
    {"MDFeAutorizadoComCTe", teMDFeAutorizadoComCTe},
    {"RegPasNfeProMDFe", teRegPasNfeProMDFe},
    {"RegPasNfeProMDFeCte", teRegPasNfeProMDFeCte},
    {"RegPasAutMDFeComCte", teRegPasAutMDFeComCte},
    {"CancelamentoMDFeAutComCTe", teCancelamentoMDFeAutComCTe},
    {"AverbacaoExportacao", teAverbacaoExportacao},
    {"AutCteComplementar", teAutCteComplementar},
    {"CancCteComplementar", teCancCteComplementar},
    {"CTeSubstituicao", teCTeSubstituicao},
    {"CTeAnulacao", teCTeAnulacao},
    {"LiberacaoEPEC", teLiberacaoEPEC},
    {"LiberacaoPrazoCanc", teLiberacaoPrazoCanc},
    {"AutorizadoRedespacho", teAutorizadoRedespacho},
    {"AutorizadoRedespIntermed", teautorizadoRedespIntermed},
    {"AutorizadoSubcontratacao", teAutorizadoSubcontratacao},
    {"AutorizadoServMultimodal", teautorizadoServMultimodal},
    {"CancelamentoPorSubstituicao", teCancSubst},
    {"AlteracaoPoltrona", teAlteracaoPoltrona}};
// The count is a plain number, not derived from the enum: adding a name means raising it, and a
// new kind without a name goes unnoticed here.
static_assert(std::size(kNomesTpEvento) == 55);

// The codes have gaps, from "05" to "10" and from "15" to "90", and need both digits. "1" or "17"
// matches nothing and answers fpDinheiro with ok false, so a caller that ignores ok would record
// cash.
constexpr ParCodigo<TpcnFormaPagamento> kFormaPagamento[] = {
    {"01", fpDinheiro},        {"02", fpCheque},           {"03", fpCartaoCredito},     {"04", fpCartaoDebito},
    {"05", fpCreditoLoja},     {"10", fpValeAlimentacao},  {"11", fpValeRefeicao},      {"12", fpValePresente},
    {"13", fpValeCombustivel}, {"14", fpDuplicataMercantil}, {"15", fpBoletoBancario}, {"90", fpSemPagamento},
    {"99", fpOutro}};

// Used only from value to text. It covers the same thirteen values as kFormaPagamento; a form
// added there needs a pair here too, or its description comes out empty.
constexpr ParCodigo<TpcnFormaPagamento> kFormaPagamentoDescricao[] = {
    {"Dinheiro", fpDinheiro},
    {"Cheque", fpCheque},
    {"Cartão de Crédito", fpCartaoCredito},
    {"Cartão de Débito", fpCartaoDebito},
    {"Crédito Loja", fpCreditoLoja},
    {"Vale Alimentação", fpValeAlimentacao},
    {"Vale Refeição", fpValeRefeicao},
    {"Vale Presente", fpValePresente},
    {"Vale Combustível", fpValeCombustivel},
    {"Duplicata Mercantil", fpDuplicataMercantil},
    {"Boleto Bancário", fpBoletoBancario},
    {"Sem Pagamento", fpSemPagamento},
    {"Outro", fpOutro}};

// An empty code is valid and reads as bcNenhum, while an unknown one answers bcVisa with ok false.
// Keep the empty pair away from the front unless that fallback is meant to change.
constexpr ParCodigo<TpcnBandeiraCartao> kBandeiraCartao[] = {
    {"01", bcVisa},      {"02", bcMasterCard}, {"03", bcAmericanExpress},
    {"04", bcSorocred},  {"05", bcDinersClub}, {"06", bcElo},
    {"07", bcHipercard}, {"08", bcAura},       {"09", bcCabal},
    {"99", bcOutros},    {"", bcNenhum}};

// With tiNaoInformado first, an empty and an unknown code answer the same value; only ok separates
// them, true for "" and false for "3".
constexpr ParCodigo<TtpIntegra> kTpIntegra[] = {{"", tiNaoInformado}, {"1", tiPagIntegrado}, {"2", tiPagNaoIntegrado}};

// Changes the letters a to z only, by subtracting 32 ("n", 110, becomes "N", 78). Other
// characters, accented ones included, stay as they are. Registering and looking up both use it, so
// "NFe" and "nfe" meet as "NFE".
QString emMaiusculas(const QString& nome) {
    QString r = nome;
    // Iterating by non-const reference detaches r from the text it shares with nome, so the
    // caller's string is untouched.
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

// Filled on first use with the NF-e reader, the only one the program registers; read-only afterwards.
std::vector<TStrToTpEventoDFe>& registro() {
    // Built inside the function, so it is ready even for a caller that runs during static
    // initialisation. The name is given in upper case because both users compare it with
    // upper-cased text. The language guards the construction only, so further registrations belong
    // before several threads use the list.
    static std::vector<TStrToTpEventoDFe> lista{{StrToTpEventoNFe, QStringLiteral("NFE")}};
    return lista;
}

}  // namespace

// A value outside the table gives an empty text. Since some codes are shared by two kinds, the
// result cannot always be turned back into the same kind.
QString TpEventoToStr(TpcnTpEvento v) { return EnumeradoParaCodigoPorIndice(v, kCodigosTpEvento); }

QString TpEventoToNome(TpcnTpEvento v) { return EnumeradoParaCodigo(v, kNomesTpEvento); }

// The first registration of a name wins: a second one, even with another reader or other letter
// case, is ignored without notice. "NFe" is therefore taken from the start by the built-in entry.
void RegistrarStrToTpEventoDFe(TStrToTpEvento conversor, const QString& nomeDFe) {
    const QString nome = emMaiusculas(nomeDFe);
    // Keeps names unique, which lets StrToTpEventoDFe run through the whole list and still call at
    // most one reader.
    for (const auto& e : registro())
        if (e.NomeDFe == nome)
            return;
    registro().push_back({conversor, nome});
}

// Picks the reader by document name and passes on its answer. For "nfe" the name becomes "NFE" and
// StrToTpEventoNFe decides both the result and ok.
TpcnTpEvento StrToTpEventoDFe(bool& ok, const QString& s, const QString& nomeDFe) {
    const QString nome = emMaiusculas(nomeDFe);
    // Set before the search because an unregistered document name reaches no reader, and nothing
    // else would write ok; the result is then teNaoMapeado.
    ok = false;
    TpcnTpEvento r = teNaoMapeado;
    for (const auto& e : registro())
        if (e.NomeDFe == nome)
            r = e.StrToTpEventoMethod(ok, s);
    return r;
}

// The stems match the ToStr and StrTo pairs, as in conversao.cpp; the description table stays out
// because it serves one direction only.
NFE_CONVERSAO(FormaPagamento, TpcnFormaPagamento, kFormaPagamento)
NFE_CONVERSAO(BandeiraCartao, TpcnBandeiraCartao, kBandeiraCartao)
NFE_CONVERSAO(TpIntegra, TtpIntegra, kTpIntegra)

QString FormaPagamentoToDescricao(TpcnFormaPagamento v) { return EnumeradoParaCodigo(v, kFormaPagamentoDescricao); }

// The empty answer is ambiguous: bcNenhum gives it, and so does a value outside the enumerators.
QString BandeiraCartaoToDescricao(TpcnBandeiraCartao v) {
    switch (v) {
    case bcVisa: return QStringLiteral("Visa");
    case bcMasterCard: return QStringLiteral("MasterCard");
    case bcAmericanExpress: return QStringLiteral("AmericanExpress");
    case bcSorocred: return QStringLiteral("Sorocred");
    case bcDinersClub: return QStringLiteral("Diners Club");
    case bcElo: return QStringLiteral("Elo");
    case bcHipercard: return QStringLiteral("Hipercard");
    case bcAura: return QStringLiteral("Aura");
    case bcCabal: return QStringLiteral("Cabal");
    case bcOutros: return QStringLiteral("Outros");
    case bcNenhum: return {};
    }
    return {};
}

}  // namespace nfe
