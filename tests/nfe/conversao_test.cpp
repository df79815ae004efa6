/*
 * Pins the text codes of the enumerations in both directions, together with the descriptions
 * printed for people. One helper writes and rereads a whole enumeration, the other reads a single
 * text and checks both the value and the ok flag. The tests then cover what a round trip cannot
 * show: codes shared by several values, the value returned for a refused text, and tolerance of
 * case. Readers registered for event types are shared state, so the steps of that test depend on
 * their order.
 */
#include "apoio.h"
#include "nfe/conversao.h"
#include "nfe/conversao_eventos.h"
#include "nfe/conversao_impostos.h"
#include "nfe/conversao_nfe.h"
#include "nfe/erro.h"

#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Every value written and read back gives itself, with ok.
template <class E>
void idaEVolta(E ultimo, QString (*paraTexto)(E), E (*deTexto)(bool&, const QString&), const char* nome) {
    // The walk goes from 0 to the value passed as last, so the enumeration must have no gaps, and
    // a value added after that last one stays untested until the call names it. Every text must
    // also be unique, or the first reader match would return a neighbour.
    for (int i = 0; i <= static_cast<int>(ultimo); ++i) {
        const E v = static_cast<E>(i);
        bool ok = false;
        EXPECT_EQ(deTexto(ok, paraTexto(v)), v) << nome << " " << i;
        EXPECT_TRUE(ok) << nome << " " << i;
    }
}

template <class E>
void leitura(E (*deTexto)(bool&, const QString&), const char* codigo, E esperado, bool okEsperado) {
    // ok starts as the opposite of what is expected, so a reader that forgets to set it fails in
    // both directions.
    bool ok = !okEsperado;
    EXPECT_EQ(deTexto(ok, u(codigo)), esperado) << "\"" << codigo << "\"";
    EXPECT_EQ(ok, okEsperado) << "\"" << codigo << "\"";
}

}  // namespace

// Only enumerations with one text per value fit here. CSTIcms and the event types do not: cst90
// and cstICMSOutraUF both write 90, for example, so those get hand-written cases below.
TEST(Conversao, CodigosUnicosVoltamAoMesmoValor) {
    idaEVolta(ipNenhum, IndicadorPagamentoToStr, StrToIndicadorPagamento, "IndicadorPagamento");
    idaEVolta(tiMsgEletronica, TipoImpressaoToStr, StrToTipoImpressao, "TipoImpressao");
    idaEVolta(teOffLine, TipoEmissaoToStr, StrToTipoEmissao, "TipoEmissao");
    idaEVolta(peContribuinteAplicativoFisco, ProcessoEmissaoToStr, StrToProcessoEmissao, "ProcessoEmissao");
    idaEVolta(doExterior, DestinoOperacaoToStr, StrToDestinoOperacao, "DestinoOperacao");
    idaEVolta(pcOutros, PresencaCompradorToStr, StrToPresencaComprador, "PresencaComprador");
    idaEVolta(ECFModRef2D, ECFModRefToStr, StrToECFModRef, "ECFModRef");
    idaEVolta(crtRegimeNormal, CRTToStr, StrToCRT, "CRT");
    idaEVolta(inNaoContribuinte, IndIEDestToStr, StrToIndIEDest, "IndIEDest");
    idaEVolta(itNaoSomaTotalNFe, IndicadorTotalToStr, StrToIndicadorTotal, "IndicadorTotal");
    idaEVolta(tvHandcarry, TipoViaTranspToStr, StrToTipoViaTransp, "TipoViaTransp");
    idaEVolta(ipOutros, IndicadorProcessoToStr, StrToIndicadorProcesso, "IndicadorProcesso");
    idaEVolta(taOutros, TipoAutorToStr, StrToTipoAutor, "TipoAutor");
    idaEVolta(oeNacionalConteudoImportacaoSuperior70, OrigemMercadoriaToStr, StrToOrigemMercadoria, "Origem");
    idaEVolta(dbiNenhum, DeterminacaoBaseIcmsToStr, StrToDeterminacaoBaseIcms, "modBC");
    idaEVolta(dbisValordaOperacao, DeterminacaoBaseIcmsSTToStr, StrToDeterminacaoBaseIcmsST, "modBCST");
    idaEVolta(mdiSolicitadoFisco, MotivoDesoneracaoICMSToStr, StrToMotivoDesoneracaoICMS, "motDesICMS");
    idaEVolta(ipi55, CstIpiToStr, StrToCstIpi, "CstIpi");
    idaEVolta(pis99, CstPisToStr, StrToCstPis, "CstPis");
    idaEVolta(cof99, CstCofinsToStr, StrToCstCofins, "CstCofins");
    idaEVolta(ISSQNcSitTribISENTA, ISSQNcSitTribToStr, StrToISSQNcSitTrib, "cSitTrib");
    idaEVolta(RTISSNenhum, RegTribISSQNToStr, StrToRegTribISSQN, "cRegTrib");
    idaEVolta(iiExigSuspProcessoAdm, IndISSToStr, StrToIndISS, "indISS");
    idaEVolta(fpOutro, FormaPagamentoToStr, StrToFormaPagamento, "tPag");
    idaEVolta(bcOutros, BandeiraCartaoToStr, StrToBandeiraCartao, "tBand");
    idaEVolta(tiPagNaoIntegrado, TpIntegraToStr, StrToTpIntegra, "tpIntegra");
    idaEVolta(fnDevolucao, FinalidadeNFeToStr, StrToFinalidadeNFe, "finNFe");
    idaEVolta(toOutros, TipoOperacaoToStr, StrToTipoOperacao, "tpOp");
    idaEVolta(mfSemFrete, ModalidadeFreteToStr, StrToModalidadeFrete, "modFrete");
}

TEST(Conversao, DocumentoEPartes) {
    leitura(StrToTipoAmbiente, "2", taHomologacao, true);
    // A refused text still returns a normal-looking value, here taProducao, so a caller has to
    // look at ok before using it. Outer spaces are not trimmed, which is why \" 2\" is refused as
    // well.
    leitura(StrToTipoAmbiente, "3", taProducao, false);
    leitura(StrToTipoAmbiente, "", taProducao, false);
    leitura(StrToTipoAmbiente, " 2", taProducao, false);
    leitura(StrToECFModRef, "2b", ECFModRef2B, true);
    leitura(StrToIndicadorPagamento, "", ipNenhum, true);
    EXPECT_EQ(IndicadorPagamentoToStr(ipNenhum), u(""));
    EXPECT_EQ(CRTToStr(crtRegimeNormal), u("3"));
    // Empty text is accepted as crtRegimeNormal while 4 returns the same value with ok false, so
    // the value alone does not tell a default from a refusal.
    leitura(StrToCRT, "", crtRegimeNormal, true);
    leitura(StrToCRT, "4", crtRegimeNormal, false);
    leitura(StrToCRT, "1", crtSimplesNacional, true);
    EXPECT_EQ(IndicadorTotalToStr(itSomaTotalNFe), u("1"));
    leitura(StrToIndicadorTotal, "x", itNaoSomaTotalNFe, false);
    EXPECT_EQ(TipoAutorToStr(taFisco), u("5"));
    leitura(StrToTipoAutor, "4", taEmpresaEmitente, false);
    EXPECT_EQ(TipoViaTranspToStr(tvCourier), u("11"));
    EXPECT_EQ(PresencaCompradorToStr(pcOutros), u("9"));
    EXPECT_EQ(TipoEmissaoToStr(teOffLine), u("9"));
    EXPECT_EQ(IndicadorProcessoToDescricao(ipSecexRFB), u("SECEX / RFB"));
    EXPECT_EQ(IndicadorProcessoToDescricao(ipJusticaFederal), u("JUSTIÇA FEDERAL"));
    leitura(StrToIndicadorEmissor, "1", ieRaizCNPJDiferente, true);
    leitura(StrToModal, "06", mdMultimodal, true);
    // The modal code is compared as text with its leading zero: 06 is known, 6 is not.
    leitura(StrToModal, "6", mdRodoviario, false);
    leitura(StrToSituacaoDFe, "3", snCancelado, true);
    leitura(StrToIndOperacao, "3", ioRevogaCSC, true);
    leitura(StrToTipoIntermedio, "3", tiEncomenda, true);
}

TEST(Conversao, EsquemaDeDocumentoDistribuido) {
    // The name is cut at the underscore, gets the prefix sch unless it already starts with it, and
    // is then looked up without regard to case: resNFe_v1.01.xsd becomes schresNFe. The prefix
    // test itself does respect case, so SCHresNFe turns into schSCHresNFe and is refused further
    // down.
    EXPECT_EQ(StrToSchemaDFe(u("resNFe_v1.01.xsd")), schresNFe);
    EXPECT_EQ(StrToSchemaDFe(u("procEventoNFe_v1.00.xsd")), schprocEventoNFe);
    EXPECT_EQ(StrToSchemaDFe(u("schprocNFe")), schprocNFe);
    EXPECT_EQ(StrToSchemaDFe(u("PROCNFE")), schprocNFe);
    EXPECT_EQ(StrToSchemaDFe(u("procEventoBPe")), schprocEventoBPe);
    const struct {
        const char* nome;
        const char* mensagem;
    } recusados[] = {{"", "\"sch\" não é um valor TSchemaDFe válido."},
                     {"resXYZ_v1.00.xsd", "\"schresXYZ\" não é um valor TSchemaDFe válido."},
                     {"SCHresNFe", "\"schSCHresNFe\" não é um valor TSchemaDFe válido."}};
    for (const auto& r : recusados) {
        try {
            StrToSchemaDFe(u(r.nome));
            // Reached only when nothing was thrown; without it a name wrongly accepted would pass
            // unnoticed. The message quotes the name after cutting and prefixing, not the text
            // received.
            ADD_FAILURE() << r.nome;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), u(r.mensagem));
        }
    }
}

TEST(Conversao, SituacoesTributarias) {
    // Writing drops the variant: cstPart10 and cst10 both give 10, and cstICMSOutraUF gives 90.
    // Reading needs its own spellings to reach the variants, 10part, 41rep and 91, so a value
    // written and read back can come back as the plain one.
    EXPECT_EQ(CSTIcmsToStr(cstICMSOutraUF), u("90"));
    EXPECT_EQ(CSTIcmsToStr(cstPart10), u("10"));
    EXPECT_EQ(CSTIcmsToStr(cstRep60), u("60"));
    EXPECT_EQ(CSTIcmsToStr(cstVazio), u(""));
    EXPECT_EQ(CSTIcmsToStr(cstICMSSN), u("SN"));
    leitura(StrToCSTIcms, "91", cstICMSOutraUF, true);
    leitura(StrToCSTIcms, "90", cst90, true);
    leitura(StrToCSTIcms, "10part", cstPart10, true);
    leitura(StrToCSTIcms, "10PART", cstPart10, true);
    leitura(StrToCSTIcms, "10", cst10, true);
    leitura(StrToCSTIcms, "41rep", cstRep41, true);
    leitura(StrToCSTIcms, "sn", cstICMSSN, true);
    // cstVazio writes an empty text, yet an empty text is refused on reading and yields cst00.
    leitura(StrToCSTIcms, "", cst00, false);
    EXPECT_EQ(CSTIcmsToGrupoID(cst50), u("06"));
    EXPECT_EQ(CSTIcmsToGrupoID(cstRep60), u("10b"));
    EXPECT_EQ(CSTIcmsToGrupoID(cstPart90), u("10a"));
    EXPECT_EQ(CSTIcmsToGrupoID(cst45), u(""));
    EXPECT_EQ(CSTIcmsToGrupoID(cstICMSSN), u(""));

    EXPECT_EQ(CSOSNIcmsToStr(csosnVazio), u("0"));
    // The empty CSOSN is also one-way: it writes 0, but reading accepts only the empty text for
    // it. Both reads return csosnVazio and differ in ok alone.
    leitura(StrToCSOSNIcms, "0", csosnVazio, false);
    leitura(StrToCSOSNIcms, "", csosnVazio, true);
    leitura(StrToCSOSNIcms, "102", csosn102, true);
    // Several codes share one XML group: 102, 103, 300 and 400 all go under tag 102 with id 10d,
    // and 202 and 203 under 202 with id 10f. The CSOSN written inside the group keeps the exact
    // code.
    const struct {
        TpcnCSOSNIcms csosn;
        const char* tag;
        const char* id;
    } grupos[] = {{csosnVazio, "", ""},        {csosn101, "101", "10c"}, {csosn102, "102", "10d"},
                  {csosn103, "102", "10d"},    {csosn201, "201", "10e"}, {csosn202, "202", "10f"},
                  {csosn203, "202", "10f"},    {csosn300, "102", "10d"}, {csosn400, "102", "10d"},
                  {csosn500, "500", "10g"},    {csosn900, "900", "10h"}};
    for (const auto& g : grupos) {
        EXPECT_EQ(CSOSNIcmsToGrupoTag(g.csosn), u(g.tag)) << g.csosn;
        EXPECT_EQ(CSOSNIcmsToGrupoID(g.csosn), u(g.id)) << g.csosn;
    }

    EXPECT_EQ(RegTribISSQNToStr(RTISSNenhum), u("0"));
    leitura(StrToRegTribISSQN, "9", RTISSNenhum, false);
    EXPECT_EQ(MotivoDesoneracaoICMSToStr(mdiOlimpiadaRio2016), u("16"));
    leitura(StrToMotivoDesoneracaoICMS, "13", mdiTaxi, false);
    EXPECT_EQ(CstIpiToStr(ipi49), u("49"));
    leitura(StrToCstIpi, "02", ipi02, true);
    EXPECT_EQ(CstPisToStr(pis75), u("75"));
    EXPECT_EQ(CstCofinsToStr(cof49), u("49"));
    leitura(StrToISSQNcSitTrib, "r", ISSQNcSitTribRETIDA, true);
    leitura(StrToISSQNcSitTrib, "", ISSQNcSitTribVazio, true);
    leitura(StrToDeterminacaoBaseIcms, "", dbiNenhum, true);
    // An unknown code falls back to dbiMargemValorAgregado, not to dbiNenhum, which is kept for
    // the empty text.
    leitura(StrToDeterminacaoBaseIcms, "4", dbiMargemValorAgregado, false);
    leitura(StrToIndIncentivo, "2", iiNao, true);
}

TEST(Conversao, EventosERegistroPorDocumento) {
    EXPECT_EQ(TpEventoToStr(teCCe), u("110110"));
    EXPECT_EQ(TpEventoToStr(teNaoMapeado), u("-99999"));
    EXPECT_EQ(TpEventoToStr(teCTeAutorizado), u("000000"));
    // The cancellation by substitution and the closing event carry the same number, 110112. A
    // number alone therefore cannot name an event, and reading goes through a reader chosen by
    // document type; the NF-e one answers teCancSubst.
    EXPECT_EQ(TpEventoToStr(teCancSubst), u("110112"));
    EXPECT_EQ(TpEventoToStr(teEncerramento), u("110112"));
    EXPECT_EQ(TpEventoToStr(teInclusaoDFe), u("110115"));
    EXPECT_EQ(TpEventoToNome(teCancSubst), u("CancelamentoPorSubstituicao"));
    EXPECT_EQ(TpEventoToNome(teautorizadoRedespIntermed), u("AutorizadoRedespIntermed"));
    EXPECT_EQ(TpEventoToNome(teautorizadoServMultimodal), u("AutorizadoServMultimodal"));
    EXPECT_EQ(TpEventoToNome(teAlteracaoPoltrona), u("AlteracaoPoltrona"));
    EXPECT_EQ(TpEventoToNome(teComprEntrega), u(""));

    leitura(StrToTpEventoNFe, "110111", teCancelamento, true);
    leitura(StrToTpEventoNFe, "110112", teCancSubst, true);
    leitura(StrToTpEventoNFe, "999999", teNaoMapeado, false);

    bool ok = false;
    EXPECT_EQ(StrToTpEventoDFe(ok, u("110111"), u("nfe")), teCancelamento);
    EXPECT_TRUE(ok);
    // This must run before the registration below, after which the same document name finds a
    // reader. ok still holds true from the previous read, so the check also shows that a missing
    // reader writes false instead of leaving the flag alone.
    EXPECT_EQ(StrToTpEventoDFe(ok, u("110111"), u("CTe")), teNaoMapeado);
    EXPECT_FALSE(ok);
    RegistrarStrToTpEventoDFe([](bool& okCTe, const QString&) {
        okCTe = true;
        return teCTeAutorizado;
    }, u("cte"));
    // The name was registered as cte and is asked for as CTE, so the document name is matched
    // without regard to case.
    EXPECT_EQ(StrToTpEventoDFe(ok, u("000000"), u("CTE")), teCTeAutorizado);
    EXPECT_TRUE(ok);
    // If this second reader replaced the first, the read that follows would give teGTV for any
    // text.
    RegistrarStrToTpEventoDFe([](bool& okOutro, const QString&) {
        okOutro = true;
        return teGTV;
    }, u("NFE"));
    EXPECT_EQ(StrToTpEventoDFe(ok, u("110110"), u("NFe")), teCCe);  // the first reader stays
}

TEST(Conversao, Pagamentos) {
    EXPECT_EQ(FormaPagamentoToStr(fpSemPagamento), u("90"));
    leitura(StrToFormaPagamento, "06", fpDinheiro, false);
    EXPECT_EQ(FormaPagamentoToDescricao(fpCartaoCredito), u("Cartão de Crédito"));
    EXPECT_EQ(FormaPagamentoToDescricao(fpValeCombustivel), u("Vale Combustível"));
    EXPECT_EQ(BandeiraCartaoToDescricao(bcDinersClub), u("Diners Club"));
    EXPECT_EQ(BandeiraCartaoToDescricao(bcAmericanExpress), u("AmericanExpress"));
    EXPECT_EQ(BandeiraCartaoToStr(bcOutros), u("99"));
    EXPECT_EQ(TpIntegraToStr(tiNaoInformado), u(""));
    leitura(StrToTpIntegra, "", tiNaoInformado, true);
    // Empty and unknown texts both give tiNaoInformado; only ok separates a field left out from a
    // bad code.
    leitura(StrToTpIntegra, "3", tiNaoInformado, false);
}

TEST(Conversao, VersoesModelosServicosEEsquemas) {
    leitura(StrToModeloDF, "57", moNFe, false);
    leitura(StrToModeloDF, "65", moNFCe, true);
    leitura(StrToIndEscala, "", ieNenhum, true);
    EXPECT_EQ(IndEscalaToStr(ieNenhum), u(""));
    leitura(StrToIndicadorNFe, "2", inSemManifestacaoSemCiencia, true);
    EXPECT_EQ(VersaoDFToStr(ve310), u("3.10"));
    EXPECT_EQ(VersaoQrCodeToStr(veqr200), u("2"));
    EXPECT_EQ(VersaoQrCodeToDbl(veqr000), 0);
    EXPECT_EQ(VersaoDFToDbl(ve310), 3.1);
    EXPECT_EQ(ModeloDFToPrefixo(moNFCe), u("NFCe"));
    EXPECT_EQ(ModeloDFToPrefixo(moNFe), u("NFe"));
    // The result is the highest version not above the number, held within ve200 and ve400: 3.05
    // stays at ve300, 3.99 at ve310, 1 rises to ve200 and 5 drops to ve400. ok is true even for
    // the values outside the range.
    const struct {
        double versao;
        TpcnVersaoDF esperado;
    } versoes[] = {{3.05, ve300}, {3.99, ve310}, {5, ve400}, {1, ve200}, {3.1, ve310}, {2.0, ve200}, {4.0, ve400}};
    for (const auto& v : versoes) {
        bool ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, v.versao), v.esperado) << v.versao;
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(SchemaNFeToStr(schNfe), u("Nfe"));
    EXPECT_EQ(SchemaNFeToStr(schconsReciNFe), u("consReciNFe"));
    EXPECT_EQ(SchemaNFeToStr(schManifDestOperNaoRealizada), u("ManifDestOperNaoRealizada"));
    EXPECT_EQ(LayOutToServico(LayNfeConsulta), u("NfeConsultaProtocolo"));
    EXPECT_EQ(LayOutToServico(LayNFeCCe), u("RecepcaoEvento"));
    // More than one layout uses the service name RecepcaoEvento, so LayNFeCCe writes it but
    // reading it gives LayNFeEventoAN. Code that needs the exact layout cannot recover it from the
    // service name.
    leitura(ServicoToLayOut, "RecepcaoEvento", LayNFeEventoAN, true);
    leitura(ServicoToLayOut, "nfeautorizacao", LayNfeAutorizacao, true);
    leitura(ServicoToLayOut, "x", LayNfeRecepcao, false);
    EXPECT_EQ(LayOutToSchema(LayNfeAutorizacao), schNfe);
    EXPECT_EQ(LayOutToSchema(LayNFeEventoAN), schenvEvento);
    EXPECT_EQ(LayOutToSchema(LayNFCeEPEC), scheventoEPEC);
    // Event schemas map to the letter e followed by the event number, as 110111 for the
    // cancellation; a schema that is not an event gives an empty text.
    EXPECT_EQ(TpEventoNFeToSchema(schcancNFe), u("e110111"));
    EXPECT_EQ(TpEventoNFeToSchema(schManifDestOperNaoRealizada), u("e210240"));
    EXPECT_EQ(TpEventoNFeToSchema(schNfe), u(""));
}

TEST(Conversao, TextosDoDanfe) {
    // A known code is printed with a dash before its description, while an unknown one is glued to
    // the fallback text. The exact spelling matters because these strings are printed as they are.
    EXPECT_EQ(RestricaoVeiculoToDescricao(5), u("5NÃO DEFINIDO"));
    EXPECT_EQ(RestricaoVeiculoToDescricao(1), u("1-ALIENAÇÃO FIDUCIÁRIA"));
    EXPECT_EQ(CorVeiculoToDescricao(u("xx")), u("xxNÃO DEFINIDA"));
    EXPECT_EQ(CorVeiculoToDescricao(u("07")), u("07-GRENÁ"));
    EXPECT_EQ(CorVeiculoToDescricao(u("16")), u("16-FANTASIA"));
    EXPECT_EQ(CorVeiculoToDescricao(u("17")), u("17NÃO DEFINIDA"));
    // The VIN condition respects case and, unlike the colour and the restriction, leaves the
    // unknown code out of its fallback.
    EXPECT_EQ(CondicaoVINToDescricao(u("r")), u("NÃO DEFINIDA"));
    EXPECT_EQ(CondicaoVINToDescricao(u("R")), u("R-REMARCADO"));
    EXPECT_EQ(CondicaoVeiculoToDescricao(cvSemiAcabado), u("3-SEMI-ACABADO"));
    // A known species is padded to two digits, 05, while the unknown 8 is printed as received.
    EXPECT_EQ(EspecieVeiculoToDescricao(5), u("05-TRAÇÃO"));
    EXPECT_EQ(EspecieVeiculoToDescricao(8), u("8NÃO DEFINIDA"));
    EXPECT_EQ(TipoVeiculoToDescricao(26), u("26-MOTOR-CASA"));
    EXPECT_EQ(TipoVeiculoToDescricao(14), u("14-CAMINHÃO"));
    EXPECT_EQ(TipoVeiculoToDescricao(0), u("0NÃO DEFINIDO"));
    EXPECT_EQ(CombustivelToDescricao(u("18")), u("18-GASOLINA/ELÉTRICO"));
    EXPECT_EQ(CombustivelToDescricao(u("10")), u("10-DIESEL / GNC"));
    EXPECT_EQ(CombustivelToDescricao(u("abc")), u("abcNÃO DEFINIDO"));
    EXPECT_EQ(TipoOperacaoToDescricao(toFaturamentoDireto), u("2-FAT. DIRETO CONS. FINAL"));
    EXPECT_EQ(TipoOperacaoToDescricao(toVendaConcessionaria), u("1-VENDA CONCESSIONÁRIA"));
    EXPECT_EQ(TipoArmaToDescricao(taUsoRestrito), u("1-USO RESTRITO"));
    // The same freight value changes its wording with the layout version: EMITENTE up to 3.10
    // becomes REMETENTE in 4.00, so the version has to travel with the value.
    EXPECT_EQ(ModalidadeFreteToDescricao(mfContaEmitente, ve310), u("0 - EMITENTE"));
    EXPECT_EQ(ModalidadeFreteToDescricao(mfContaEmitente, ve400), u("0 - REMETENTE"));
    EXPECT_EQ(ModalidadeFreteToDescricao(mfContaDestinatario, ve200), u("1 - DEST/REM"));
    EXPECT_EQ(ModalidadeFreteToDescricao(mfContaDestinatario, ve400), u("1 - DESTINATARIO"));
    EXPECT_EQ(ModalidadeFreteToDescricao(mfSemFrete, ve400), u("9 - SEM FRETE"));
}
