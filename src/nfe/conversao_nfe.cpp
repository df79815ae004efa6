// NF-e family enumerations: versions, models, services, schemas, vehicle, weapon and freight codes, DANFE texts.
#include "nfe/conversao_nfe.h"

#include "nfe/conversao_macro.h"

#include <QtMath>

namespace nfe {

namespace {

// As in the other tables of this file, the first row doubles as the result for an unknown code,
// here fnNormal with ok false.
constexpr ParCodigo<TpcnFinalidadeNFe> kFinalidadeNFe[] = {
    {"1", fnNormal}, {"2", fnComplementar}, {"3", fnAjuste}, {"4", fnDevolucao}};
constexpr ParCodigo<TpcnIndicadorNFe> kIndicadorNFe[] = {
    {"0", inTodas}, {"1", inSemManifestacaoComCiencia}, {"2", inSemManifestacaoSemCiencia}};
// Only searched by value, to write the code; the numeric form comes from VersaoQrCodeToDbl.
constexpr ParCodigo<TpcnVersaoQrCode> kVersaoQrCode[] = {{"0", veqr000}, {"1", veqr100}, {"2", veqr200}};
constexpr ParCodigo<TpcnModeloDF> kModeloDF[] = {{"55", moNFe}, {"65", moNFCe}};
// The text keeps two decimals, "3.10" rather than "3.1", so formatting the number from
// VersaoDFToDbl is no substitute for it.
constexpr ParCodigo<TpcnVersaoDF> kVersaoDF[] = {{"2.00", ve200}, {"3.00", ve300}, {"3.10", ve310}, {"4.00", ve400}};
// toOutros has code "0" but stands last, so an unknown code falls back to toVendaConcessionaria
// and not to toOutros.
constexpr ParCodigo<TpcnTipoOperacao> kTipoOperacao[] = {
    {"1", toVendaConcessionaria}, {"2", toFaturamentoDireto}, {"3", toVendaDireta}, {"0", toOutros}};
constexpr ParCodigo<TpcnCondicaoVeiculo> kCondicaoVeiculo[] = {
    {"1", cvAcabado}, {"2", cvInacabado}, {"3", cvSemiAcabado}};
constexpr ParCodigo<TpcnTipoArma> kTipoArma[] = {{"0", taUsoPermitido}, {"1", taUsoRestrito}};
// The empty code is a row of its own: ieNenhum writes as nothing, and an absent value reads back
// as ieNenhum with ok true.
constexpr ParCodigo<TpcnIndEscala> kIndEscala[] = {{"S", ieRelevante}, {"N", ieNaoRelevante}, {"", ieNenhum}};
// The codes jump from "4" to "9", so mfSemFrete, whose enum value is 5, can't be cast to its code.
constexpr ParCodigo<TpcnModalidadeFrete> kModalidadeFrete[] = {
    {"0", mfContaEmitente},    {"1", mfContaDestinatario},   {"2", mfContaTerceiros},
    {"3", mfProprioRemetente}, {"4", mfProprioDestinatario}, {"9", mfSemFrete}};

// Three layouts share "RecepcaoEvento". Writing is unambiguous because each layout appears once,
// but reading that name gives the last of the three, LayNFeEventoAN, so the order of these rows
// matters.
constexpr ParCodigo<TLayOut> kServicos[] = {{"NfeRecepcao", LayNfeRecepcao},
                                            {"NfeRetRecepcao", LayNfeRetRecepcao},
                                            {"NfeCancelamento", LayNfeCancelamento},
                                            {"NfeInutilizacao", LayNfeInutilizacao},
                                            {"NfeConsultaProtocolo", LayNfeConsulta},
                                            {"NfeStatusServico", LayNfeStatusServico},
                                            {"NfeConsultaCadastro", LayNfeCadastro},
                                            {"RecepcaoEvento", LayNFeCCe},
                                            {"RecepcaoEvento", LayNFeEvento},
                                            {"RecepcaoEvento", LayNFeEventoAN},
                                            {"NfeConsultaDest", LayNFeConsNFeDest},
                                            {"NfeDownloadNF", LayNFeDownloadNFe},
                                            {"NfeAutorizacao", LayNfeAutorizacao},
                                            {"NfeRetAutorizacao", LayNfeRetAutorizacao},
                                            {"AdministrarCSCNFCe", LayAdministrarCSCNFCe},
                                            {"NFeDistribuicaoDFe", LayDistDFeInt},
                                            {"EventoEPEC", LayNFCeEPEC}};

// Indexed directly by TSchemaNFe, so the names must stand in exactly the enum's order. Each must
// also begin with "sch", because SchemaNFeToStr cuts off three characters unseen.
constexpr const char* kNomesSchemaNFe[] = {
    "schErro",           "schNfe",           "schcancNFe",          "schInutNFe",
    "schEnvCCe",         "schEnvEventoCancNFe", "schEnvConfRecebto", "schEnvEPEC",
    "schconsReciNFe",    "schconsSitNFe",    "schconsStatServ",     "schconsCad",
    "schenvEvento",      "schconsNFeDest",   "schdownloadNFe",      "schretEnviNFe",
    "schadmCscNFCe",     "schdistDFeInt",    "scheventoEPEC",       "schCancSubst",
    "schPedProrrog1",    "schPedProrrog2",   "schCanPedProrrog1",   "schCanPedProrrog2",
    "schManifDestConfirmacao", "schManifDestCiencia", "schManifDestDesconhecimento",
    "schManifDestOperNaoRealizada"};
// Guards the length only. A new schema without a name stops the build, but two names in the wrong
// order would pass.
static_assert(std::size(kNomesSchemaNFe) == schManifDestOperNaoRealizada + 1);

// Holds only the schemas that belong to a single event type; the key is "e" followed by the event
// code. General ones such as schenvEvento have no row and give an empty string.
constexpr ParCodigo<TSchemaNFe> kSchemasDeEvento[] = {
    {"e110110", schEnvCCe},          {"e110111", schcancNFe},          {"e110112", schCancSubst},
    {"e110140", schEnvEPEC},         {"e111500", schPedProrrog1},      {"e111501", schPedProrrog2},
    {"e111502", schCanPedProrrog1},  {"e111503", schCanPedProrrog2},   {"e210200", schManifDestConfirmacao},
    {"e210210", schManifDestCiencia}, {"e210220", schManifDestDesconhecimento},
    {"e210240", schManifDestOperNaoRealizada}};

// "-99999" comes first, so a code NF-e does not know reads as teNaoMapeado.
constexpr ParCodigo<TpcnTpEvento> kEventosNFe[] = {
    {"-99999", teNaoMapeado},         {"110110", teCCe},
    {"110111", teCancelamento},       {"110112", teCancSubst},
    {"110140", teEPECNFe},            {"111500", tePedProrrog1},
    {"111501", tePedProrrog2},        {"111502", teCanPedProrrog1},
    {"111503", teCanPedProrrog2},     {"210200", teManifDestConfirmacao},
    {"210210", teManifDestCiencia},   {"210220", teManifDestDesconhecimento},
    {"210240", teManifDestOperNaoRealizada}, {"610600", teRegistroCTe},
    {"610614", teMDFeAutorizadoComCTe}};

// Decodes the accented literals, which are right only if their bytes are UTF-8, so this source
// must be kept in that encoding.
QString texto(const char* utf8) { return QString::fromUtf8(utf8); }

// A code's text from a list starting at code 1; outside it, the code followed by `indefinido`.
template <std::size_t N>
QString descricaoPorCodigo(int codigo, const char* const (&textos)[N], const QString& entrada, const char* indefinido) {
    // Code 1 is entry 0, hence the minus one: with 16 colours, 16 gives the last text while 0 and
    // 17 fall through. The lists must have no gaps and keep their order, since the number inside a
    // text is never consulted.
    if (codigo >= 1 && codigo <= static_cast<int>(N))
        return texto(textos[codigo - 1]);
    // The input is put back as it was received, so a non-numeric colour "X" yields "XNÃO
    // DEFINIDA".
    return entrada + texto(indefinido);
}

// Turns empty or non-numeric text into 0, which lies outside every list starting at 1 and so leads
// to the undefined text. Leading zeros are accepted: "07" gives 7.
int inteiroOuZero(const QString& s) {
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

// Only enumerations that are both read and written through a single table are generated here;
// those needed in one direction are defined singly below.
NFE_CONVERSAO(FinalidadeNFe, TpcnFinalidadeNFe, kFinalidadeNFe)
NFE_CONVERSAO(ModeloDF, TpcnModeloDF, kModeloDF)
NFE_CONVERSAO(TipoOperacao, TpcnTipoOperacao, kTipoOperacao)
NFE_CONVERSAO(CondicaoVeiculo, TpcnCondicaoVeiculo, kCondicaoVeiculo)
NFE_CONVERSAO(TipoArma, TpcnTipoArma, kTipoArma)
NFE_CONVERSAO(IndEscala, TpcnIndEscala, kIndEscala)
NFE_CONVERSAO(ModalidadeFrete, TpcnModalidadeFrete, kModalidadeFrete)

TpcnIndicadorNFe StrToIndicadorNFe(bool& ok, const QString& s) { return CodigoParaEnumerado(ok, s, kIndicadorNFe); }
QString VersaoQrCodeToStr(TpcnVersaoQrCode v) { return EnumeradoParaCodigo(v, kVersaoQrCode); }
QString VersaoDFToStr(TpcnVersaoDF v) { return EnumeradoParaCodigo(v, kVersaoDF); }

QString LayOutToServico(TLayOut v) { return EnumeradoParaCodigo(v, kServicos); }
// Does not undo LayOutToServico for LayNFeCCe and LayNFeEvento, which both come back as
// LayNFeEventoAN.
TLayOut ServicoToLayOut(bool& ok, const QString& s) { return CodigoParaEnumerado(ok, s, kServicos); }

// Chooses the schema for a service call. Sending in either form, LayNfeRecepcao or
// LayNfeAutorizacao, shares schNfe, and the three event layouts share schenvEvento;
// TpEventoNFeToSchema names the schema of one particular event.
TSchemaNFe LayOutToSchema(TLayOut v) {
    switch (v) {
    case LayNfeRecepcao:
    case LayNfeAutorizacao: return schNfe;
    case LayNfeRetRecepcao: return schconsReciNFe;
    case LayNfeCancelamento: return schcancNFe;
    case LayNfeInutilizacao: return schInutNFe;
    case LayNfeConsulta: return schconsSitNFe;
    case LayNfeStatusServico: return schconsStatServ;
    case LayNfeCadastro: return schconsCad;
    case LayNFeCCe:
    case LayNFeEvento:
    case LayNFeEventoAN: return schenvEvento;
    case LayNFeConsNFeDest: return schconsNFeDest;
    case LayNFeDownloadNFe: return schdownloadNFe;
    case LayNfeRetAutorizacao: return schretEnviNFe;
    case LayAdministrarCSCNFCe: return schadmCscNFCe;
    case LayDistDFeInt: return schdistDFeInt;
    case LayNFCeEPEC: return scheventoEPEC;
    }
    // Every TLayOut value has a case above, so this is reached only by a number cast from outside
    // the enum.
    return schErro;
}

// Only the prefix goes and the capitals stay as listed: schNfe gives "Nfe", schEnvEPEC gives
// "EnvEPEC". The result keeps that mixed case, so compare it accordingly.
QString SchemaNFeToStr(TSchemaNFe v) { return EnumeradoParaCodigoPorIndice(v, kNomesSchemaNFe).mid(3); }

// Despite its name it takes a schema, not an event kind: schEnvCCe gives "e110110".
QString TpEventoNFeToSchema(TSchemaNFe v) { return EnumeradoParaCodigo(v, kSchemasDeEvento); }

// Has the signature of TStrToTpEvento, so it can serve as a registered reader. It settles shared
// codes for NF-e: "110112" reads as teCancSubst here.
TpcnTpEvento StrToTpEventoNFe(bool& ok, const QString& s) { return CodigoParaEnumerado(ok, s, kEventosNFe); }

// Anything other than moNFCe gets the "NFe" prefix.
QString ModeloDFToPrefixo(TpcnModeloDF v) { return v == moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe"); }

double VersaoDFToDbl(TpcnVersaoDF v) {
    switch (v) {
    case ve200: return 2.0;
    case ve300: return 3.0;
    case ve310: return 3.1;
    case ve400: return 4.0;
    }
    return 0;
}

// Compared in hundredths, so 3.1 read from text is never taken for slightly less.
TpcnVersaoDF DblToVersaoDF(bool& ok, double versao) {
    // There is no failure: any number lands in some version, so ok is true even for 0 or 9.
    ok = true;
    // Rounding, not truncating, is what matters: a value a hair under 3.1 becomes 310 and gives
    // ve310, where cutting it to 309 would give ve300.
    const qint64 centesimos = qRound64(versao * 100);
    // Each version covers the range from its own number up to the next: 3.05 becomes 305 and gives
    // ve300, 3.50 gives ve310. Everything under 3.00 is ve200 and everything from 4.00 up is
    // ve400.
    if (centesimos < 300)
        return ve200;
    if (centesimos < 310)
        return ve300;
    if (centesimos < 400)
        return ve310;
    return ve400;
}

// Returns 0 for veqr000, the same as for a value outside the enum.
double VersaoQrCodeToDbl(TpcnVersaoQrCode v) {
    switch (v) {
    case veqr100: return 1;
    case veqr200: return 2;
    case veqr000: break;
    }
    return 0;
}

// Written as a switch because the codes start at 0 and skip from 4 to 9, which descricaoPorCodigo
// can't express. An unlisted 5 gives "5NÃO DEFINIDO".
QString RestricaoVeiculoToDescricao(int restricao) {
    switch (restricao) {
    case 0: return texto("0-NÃO HÁ");
    case 1: return texto("1-ALIENAÇÃO FIDUCIÁRIA");
    case 2: return texto("2-RESERVA DE DOMICÍLIO");
    case 3: return texto("3-RESERVA DE DOMÍNIO");
    case 4: return texto("4-PENHOR DE VEÍCULOS");
    case 9: return texto("9-OUTRAS");
    }
    return QString::number(restricao) + texto("NÃO DEFINIDO");
}

// Accepts the code with or without its leading zero: "4" and "04" both give "04-BRANCA".
QString CorVeiculoToDescricao(const QString& cor) {
    static constexpr const char* kCores[] = {"01-AMARELO", "02-AZUL",    "03-BEGE",    "04-BRANCA",
                                             "05-CINZA",   "06-DOURADA", "07-GRENÁ",   "08-LARANJA",
                                             "09-MARROM",  "10-PRATA",   "11-PRETA",   "12-ROSA",
                                             "13-ROXA",    "14-VERDE",   "15-VERMELHA", "16-FANTASIA"};
    return descricaoPorCodigo(inteiroOuZero(cor), kCores, cor, "NÃO DEFINIDA");
}

QString CondicaoVeiculoToDescricao(TpcnCondicaoVeiculo v) {
    switch (v) {
    case cvAcabado: return QStringLiteral("1-ACABADO");
    case cvInacabado: return QStringLiteral("2-INACABADO");
    case cvSemiAcabado: return QStringLiteral("3-SEMI-ACABADO");
    }
    return {};
}

// Matches the exact capital letter, so "r" counts as undefined. Unlike the other descriptions, the
// fallback does not repeat the input.
QString CondicaoVINToDescricao(const QString& condicao) {
    if (condicao == u"R")
        return QStringLiteral("R-REMARCADO");
    if (condicao == u"N")
        return QStringLiteral("N-NORMAL");
    return texto("NÃO DEFINIDA");
}

// The code arrives as a number, so it is turned back into text only for the fallback: 8 gives
// "8NÃO DEFINIDA".
QString EspecieVeiculoToDescricao(int especie) {
    static constexpr const char* kEspecies[] = {"01-PASSAGEIRO", "02-CARGA",    "03-MISTO",   "04-CORRIDA",
                                                "05-TRAÇÃO",     "06-ESPECIAL", "07-COLEÇÃO"};
    return descricaoPorCodigo(especie, kEspecies, QString::number(especie), "NÃO DEFINIDA");
}

// Covers 1 to 26 without gaps; a new type can only be appended, as an insertion would shift every
// later text.
QString TipoVeiculoToDescricao(int tipo) {
    static constexpr const char* kTipos[] = {
        "01-BICICLETA",        "02-CICLOMOTOR",        "03-MOTONETA",       "04-MOTOCICLETA",
        "05-TRICICLO",         "06-AUTOMÓVEL",         "07-MICROONIBUS",    "08-ONIBUS",
        "09-BONDE",            "10-REBOQUE",           "11-SEMI-REBOQUE",   "12-CHARRETE",
        "13-CAMIONETA",        "14-CAMINHÃO",          "15-CARROÇA",        "16-CARRO DE MÃO",
        "17-CAMINHÃO TRATOR",  "18-TRATOR DE RODAS",   "19-TRATOR DE ESTEIRAS", "20-TRATOR MISTO",
        "21-QUADRICICLO",      "22-CHASSI/PLATAFORMA", "23-CAMINHONETE",    "24-SIDE-CAR",
        "25-UTILITÁRIO",       "26-MOTOR-CASA"};
    return descricaoPorCodigo(tipo, kTipos, QString::number(tipo), "NÃO DEFINIDO");
}

// Takes text like the colour does, so an empty code gives just "NÃO DEFINIDO" with nothing in
// front.
QString CombustivelToDescricao(const QString& combustivel) {
    static constexpr const char* kCombustiveis[] = {
        "01-ÁLCOOL",         "02-GASOLINA",         "03-DIESEL",            "04-GASOGÊNIO",
        "05-GÁS METANO",     "06-ELETRICO/F INTERNA", "07-ELETRICO/F EXTERNA", "08-GASOLINA/GNC",
        "09-ÁLCOOL/GNC",     "10-DIESEL / GNC",     "11-VIDE CAMPO OBSERVAÇÃO", "12-ÁLCOOL/GNV",
        "13-GASOLINA/GNV",   "14-DIESEL/GNV",       "15-GÁS NATURAL VEICULAR", "16-ÁLCOOL/GASOLINA",
        "17-GASOLINA/ÁLCOOL/GNV", "18-GASOLINA/ELÉTRICO"};
    return descricaoPorCodigo(inteiroOuZero(combustivel), kCombustiveis, combustivel, "NÃO DEFINIDO");
}

QString TipoOperacaoToDescricao(TpcnTipoOperacao v) {
    switch (v) {
    case toVendaConcessionaria: return texto("1-VENDA CONCESSIONÁRIA");
    case toFaturamentoDireto: return QStringLiteral("2-FAT. DIRETO CONS. FINAL");
    case toVendaDireta: return QStringLiteral("3-VENDA DIRETA");
    case toOutros: return QStringLiteral("0-OUTROS");
    }
    return {};
}

// Whatever is not taUsoRestrito is described as permitted use.
QString TipoArmaToDescricao(TpcnTipoArma v) {
    return v == taUsoRestrito ? QStringLiteral("1-USO RESTRITO") : QStringLiteral("0-USO PERMITIDO");
}

// The document version changes the wording of the first two codes only: code 0 reads "REMETENTE"
// at 4.00 and "EMITENTE" before. The test is for equality with ve400, so a version added later
// would get the older wording until it is included here.
QString ModalidadeFreteToDescricao(TpcnModalidadeFrete v, TpcnVersaoDF versao) {
    switch (v) {
    case mfContaEmitente: return versao == ve400 ? QStringLiteral("0 - REMETENTE") : QStringLiteral("0 - EMITENTE");
    case mfContaDestinatario:
        return versao == ve400 ? QStringLiteral("1 - DESTINATARIO") : QStringLiteral("1 - DEST/REM");
    case mfContaTerceiros: return QStringLiteral("2 - TERCEIROS");
    case mfProprioRemetente: return QStringLiteral("3 - PROP/REMT");
    case mfProprioDestinatario: return QStringLiteral("4 - PROP/DEST");
    case mfSemFrete: return QStringLiteral("9 - SEM FRETE");
    }
    return {};
}

}  // namespace nfe
