/*
 * Checks the rows that TDadosDANFE builds for the printed DANFE, without drawing a page. The
 * Carrega methods turn a note, an event list or a numbering result into rows of named datasets,
 * and the tests read those cells back by dataset, field and row. The first test pins the layout
 * itself, because templates bind to fields by name and text is cut to the declared size. The
 * others start from a small valid note, change what the case needs and reload, often on the same
 * TDadosDANFE, so they also rely on a reload replacing the earlier rows.
 */
#include "nfe_servicos/danfe_dados.h"
#include "nfe_servicos/componente.h"
#include "nfe/modelo.h"
#include "nfe/eventos.h"
#include "nfe_servicos/mensagens_inutilizacao.h"
#include "nfe_servicos/danfe_nfe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace nfe;
using platform::TipoCampo;

namespace {

// The expected texts hold accented letters, so the literals are decoded explicitly as UTF-8. This
// file has to stay saved in that encoding or the comparisons fail.
QString u(const char* s) { return QString::fromUtf8(s); }

// Flattens a field list into one string, so a single comparison covers name, type, size and order.
// A text field Serie of size 3 becomes "Serie text 3", while a field whose size is 0 shows no
// number, as in "Versao number".
QString descrever(const std::vector<platform::DefinicaoCampo>& campos) {
    // Indexed by the numeric value of TipoCampo, so the words must stay in the order of that
    // enumeration. A new type needs its word here too, or the lookup runs past the end of the
    // array.
    static const char* tipos[] = {"text", "number", "integer", "date-time", "blob", "picture"};
    QStringList r;
    for (const auto& c : campos)
        r << c.nome + u(" ") + u(tipos[int(c.tipo)]) + (c.tamanho > 0 ? u(" ") + QString::number(c.tamanho) : QString());
    return r.join(u("; "));
}

// The layout the templates were drawn against: every field's name, order, type and size.
TEST(DanfeDados, LayoutDosDezoitoDatasets) {
    // The field count stands beside the layout string so that a lost or added field shows up as a
    // plain number before the long texts are compared. The order of the rows matters as well,
    // since it is the expected order of the dataset names.
    const struct {
        const char* nome;
        int campos;
        const char* layout;
    } esperados[] = {
        {"Identificacao", 24,
         "Id text 44; Versao number; Chave text 60; cUF text 2; cNF text 9; NatOp text 60; IndPag text 1; "
         "Mod_ text 2; Serie text 3; NNF text 11; DEmi text 19; DSaiEnt text 10; TpNF text 1; CMunFG text 7; "
         "TpImp text 1; TpEmis text 1; CDV text 1; TpAmb text 1; FinNFe text 1; ProcEmi text 1; VerProc text 6; "
         "HoraSaida text 10; MensagemFiscal text 200; URL text 1000"},
        {"Emitente", 20,
         "CNPJ text 18; XNome text 60; XFant text 60; XLgr text 60; Nro text 60; XCpl text 60; XBairro text 60; "
         "CMun text 7; XMun text 60; UF text 2; CEP text 9; CPais text 4; XPais text 60; Fone text 15; IE text 15; "
         "IM text 15; IEST text 15; CRT text 1; DESCR_CST text 30; DADOS_ENDERECO text 1000"},
        {"Destinatario", 15,
         "CNPJCPF text 18; XNome text 60; XLgr text 60; Nro text 60; XCpl text 60; XBairro text 60; CMun text 7; "
         "XMun text 60; UF text 2; CEP text 9; CPais text 4; XPais text 60; Fone text 15; IE text 18; "
         "Consumidor text 150"},
        {"DadosProdutos", 41,
         "CProd text 60; cEAN text 60; XProd text 120; infAdProd text 1000; NCM text 9; EXTIPI text 8; "
         "genero text 8; CFOP text 4; UCom text 6; QCom number; VUnCom number; VProd text 18; cEANTrib text 60; "
         "UTrib text 6; QTrib number; vUnTrib number; vFrete text 18; vOutro text 18; vSeg text 18; vDesc text 18; "
         "ORIGEM text 1; CST text 3; vBC text 18; pICMS text 18; vICMS text 18; vIPI text 18; pIPI text 18; "
         "VTotTrib text 18; ChaveNFe text 50; vISSQN text 18; vBcISSQN text 18; vBcST text 18; pMVAST text 18; "
         "pICMSST text 18; vICMSST text 18; DescricaoProduto text 2000; Unidade text 14; Quantidade text 50; "
         "ValorUnitario text 50; Valorliquido text 18; ValorAcrescimos text 18"},
        {"CalculoImposto", 25,
         "VBC number; VICMS number; VBCST number; VST number; VProd number; VFrete number; VSeg number; "
         "VDesc number; vICMSDeson number; VII number; VIPI number; VPIS number; VCOFINS number; VOutro number; "
         "VNF number; VTotTrib number; VTribPerc number; VTribFonte text 100; vTotPago number; vTroco number; "
         "ValorApagar number; VFCP number; VFCPST number; VFCPSTRet number; VIPIDevol number"},
        {"Transportador", 7,
         "ModFrete text 20; CNPJCPF text 18; XNome text 60; IE text 15; XEnder text 60; XMun text 60; UF text 2"},
        {"Veiculo", 3, "PLACA text 8; UF text 2; RNTC text 20"},
        {"Volumes", 6, "QVol number; Esp text 60; Marca text 60; NVol text 60; PesoL number; PesoB number"},
        {"Eventos", 21,
         "DescricaoTipoEvento text 150; Modelo text 2; Serie text 3; Numero text 9; MesAno text 5; Barras text 44; "
         "ChaveAcesso text 60; cOrgao integer; tpAmb text 100; dhEvento date-time; TipoEvento text 6; "
         "DescEvento text 100; nSeqEvento integer; versaoEvento text 10; cStat integer; xMotivo text 100; "
         "nProt text 20; dhRegEvento date-time; xJust blob; xCondUso blob; xCorrecao blob"},
        {"ISSQN", 5, "vSERV number; vBC number; vISS number; vDescIncond number; vISSRet number"},
        {"Fatura", 6, "iForma integer; Pagamento text 20; nFat text 60; vOrig number; vDesc number; vLiq number"},
        {"LocalRetirada", 14,
         "CNPJ text 18; XLgr text 60; Nro text 60; XCpl text 60; XBairro text 60; CMun text 7; XMun text 60; "
         "UF text 2; XNome text 60; CEP text 9; CPais text 4; XPais text 60; Fone text 15; IE text 15"},
        {"LocalEntrega", 14,
         "CNPJ text 18; XLgr text 60; Nro text 60; XCpl text 60; XBairro text 60; CMun text 7; XMun text 60; "
         "UF text 2; XNome text 60; CEP text 9; CPais text 4; XPais text 60; Fone text 15; IE text 15"},
        {"InformacoesAdicionais", 2, "OBS text 6900; LinhasOBS integer"},
        {"Pagamento", 6, "tPag text 50; vPag number; vTroco number; CNPJ text 50; tBand text 50; cAut text 20"},
        {"Parametros", 36,
         "poscanhoto text 1; ResumoCanhoto text 200; Mensagem0 text 60; Imagem text 256; Sistema text 300; "
         "Usuario text 60; Fax text 60; Site text 60; Email text 60; Desconto text 60; TotalLiquido text 60; "
         "ChaveAcesso_Descricao text 90; Contingencia_ID text 36; Contingencia_Descricao text 60; "
         "Contingencia_Valor text 60; LinhasPorPagina integer; LogoExpandido text 1; DESCR_CST text 30; "
         "ConsultaAutenticidade text 300; sDisplayFormat text 25; iFormato integer; Casas_qCom integer; "
         "Casas_vUnCom integer; Mask_qCom text 30; Mask_vUnCom text 30; LogoCarregado blob; "
         "QrCodeCarregado picture 1000; QrCodeLateral text 1; ImprimeEm1Linha text 1; "
         "DescricaoViaEstabelec text 30; QtdeItens integer; ExpandirDadosAdicionaisAuto text 1; "
         "ImprimeDescAcrescItem integer; nProt text 30; dhRecbto date-time; poscanhotolayout text 1"},
        {"Duplicatas", 4, "NDup text 60; DVenc text 10; VDup number; ChaveNFe text 50"},
        {"Inutilizacao", 16,
         "ID text 44; CNPJ text 20; nProt text 20; Modelo integer; Serie integer; Ano integer; nNFIni integer; "
         "nNFFin integer; xJust text 50; versao text 20; TpAmb text 32; verAplic text 20; cStat integer; "
         "xMotivo text 50; cUF text 2; dhRecbto date-time"},
    };
    // Collected in table order, so the comparison after the loop fails on a missing, extra or
    // moved dataset, not only on a wrong field.
    QStringList nomes;
    for (const auto& e : esperados) {
        nomes << u(e.nome);
        const auto campos = CamposDatasetDANFE(u(e.nome));
        EXPECT_EQ(int(campos.size()), e.campos) << e.nome;
        EXPECT_EQ(descrever(campos), u(e.layout)) << e.nome;
    }
    EXPECT_EQ(NomesDatasetsDANFE(), nomes);

    // A fresh TDadosDANFE already has its 18 datasets defined but no rows in Identificacao. A row
    // must be created with novaLinha, whose index is then passed to gravar and valor.
    TDUVoNFeDANFEClass danfe;
    TDadosDANFE dados(danfe);
    EXPECT_EQ(int(dados.Dados().datasets.size()), 18);
    auto& ident = dados.Dataset(u("Identificacao"));
    EXPECT_TRUE(ident.linhas.empty());
    const int l = ident.novaLinha();
    // Serie is a text of size 3, so the five characters written are expected back as "123".
    // Cutting is silent, whereas a field name the layout lacks throws ErroRelatorio.
    ident.gravar(l, u("Serie"), u("12345"));
    ident.gravar(l, u("Versao"), 4.0);
    EXPECT_EQ(ident.valor(l, u("Serie")).toString(), u("123")) << "texts are cut to their field";
    EXPECT_DOUBLE_EQ(ident.valor(l, u("Versao")).toDouble(), 4.0);
    EXPECT_THROW(ident.gravar(l, u("NaoExiste"), 1), platform::ErroRelatorio);
}

}  // namespace

namespace {

// Both orders of the two characters occur in the loaded texts: the watermark in Mensagem0 uses
// LFCR, while the fiscal message, the item columns and the additional data use CRLF. The
// comparisons are exact, so the two constants cannot be swapped.
const QString CRLF = QStringLiteral("\r\n");
const QString LFCR = QStringLiteral("\n\r");

// Smallest note that CarregaDadosNFe accepts: the issuer and recipient documents need a valid
// length or loading throws. The key in the ID reads 35, 1911, the issuer's CNPJ, 55, 001 and
// 000001234, and it keeps its 55 even when the caller asks for model 65.
TNFe notaBase(int modelo = 55) {
    TNFe n;
    n.infNFe.setVersao(4.0);
    n.infNFe.ID = u("NFe35191112345678000195550010000012341000012345");
    n.Ide.modelo = modelo;
    n.Ide.nNF = 1234;
    n.Ide.dEmi = DataHora(2019, 11, 5, 14, 30, 15);
    n.Emit.CNPJCPF = u("12345678000195");
    n.Emit.xNome = u("EMPRESA");
    n.Emit.EnderEmit.xMun = u("São João d'Aliança");
    // The postal code is a number and has lost its leading zero. It must be padded back to eight
    // digits before the hyphen goes in: 1310100 becomes 01310-100.
    n.Emit.EnderEmit.CEP = 1310100;
    n.Emit.EnderEmit.fone = u("(11) 3333-4444");
    n.Emit.CRT = crtSimplesNacional;
    n.Dest.xNome = u("CLIENTE");
    n.Dest.CNPJCPF = u("98765432000198");
    n.Dest.EnderDest.cMun = 3550308;
    n.Emit.EnderEmit.cMun = 3550308;
    n.Total.ICMSTot.vProd = Moeda::de(100);
    n.Total.ICMSTot.vNF = Moeda::de(100);
    return n;
}

// Reads one cell as text, from the first row unless told otherwise. Date, number and null checks
// go to the dataset directly, because the text form would hide the type.
QString txt(TDadosDANFE& d, const char* ds, const char* campo, int linha = 0) {
    return d.Dataset(u(ds)).valor(linha, u(campo)).toString();
}

// Follows the identification and the parties for an NF-e, then reloads only the identification
// with an NFC-e. Reading row 0 again after that reload must give the second note's values.
TEST(DanfeDados, IdentificacaoPartesELocais) {
    TDUVoNFeDANFEClass danfe;
    TDadosDANFE d(danfe);
    TNFe n = notaBase();
    n.Entrega.xNome = u("SEM RUA");  // a delivery place without a street gives no row
    n.Retirada.xLgr = u("RUA A");
    n.Retirada.cPais = 1058;
    d.CarregaDadosNFe(n);
    // The "NFe" prefix of the ID is dropped, which leaves the 44 digits that fill the Id field
    // exactly.
    EXPECT_EQ(txt(d, "Identificacao", "Id"), u("35191112345678000195550010000012341000012345"));
    // The number is padded to nine digits and then grouped by three: 1234 becomes 000001234 and
    // prints as 000.001.234.
    EXPECT_EQ(txt(d, "Identificacao", "NNF"), u("000.001.234"));
    // 44 digits in blocks of four give 11 parts when split at the blanks.
    EXPECT_EQ(txt(d, "Identificacao", "Chave").split(u' ').size(), 11);
    EXPECT_EQ(txt(d, "Identificacao", "DEmi"), u("05/11/2019"));
    // The three cells are joined so that one comparison proves each of them empty for an NF-e
    // issued normally in production.
    EXPECT_EQ(txt(d, "Identificacao", "MensagemFiscal") + txt(d, "Identificacao", "URL") +
                  txt(d, "Destinatario", "Consumidor"),
              QString());
    // City names lose accents and go to upper case, but the apostrophe stays.
    EXPECT_EQ(txt(d, "Emitente", "XMun"), u("SAO JOAO D'ALIANCA"));
    EXPECT_EQ(txt(d, "Emitente", "CEP"), u("01310-100"));
    EXPECT_EQ(txt(d, "Emitente", "Fone"), u("(11)3333-4444"));
    EXPECT_EQ(txt(d, "Emitente", "DESCR_CST"), u("CSOSN"));
    EXPECT_TRUE(d.Dataset(u("LocalEntrega")).linhas.empty());
    EXPECT_EQ(txt(d, "LocalRetirada", "CPais"), u("1058"));
    EXPECT_EQ(d.Dataset(u("Destinatario")).linhas.size(), 1u);

    // An NFC-e shows the time beside the issue date, unlike the NF-e above. Offline issue and the
    // test environment each add to MensagemFiscal, contingency first, with an empty line between
    // the two notices.
    TNFe nfce = notaBase(65);
    nfce.Ide.tpAmb = taHomologacao;
    nfce.Ide.tpEmis = teOffLine;
    nfce.infNFeSupl.urlChave = u("http://consulta");
    d.CarregaIdentificacao(nfce);
    EXPECT_EQ(txt(d, "Identificacao", "MensagemFiscal"),
              u("EMITIDA EM CONTINGÊNCIA") + CRLF + u("Pendente de autorização") + CRLF + CRLF +
                  u("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    EXPECT_EQ(txt(d, "Identificacao", "DEmi"), u("05/11/2019 14:30:15"));
    EXPECT_EQ(txt(d, "Identificacao", "URL"), u("http://consulta"));

    // Characters outside the accepted set turn into one blank each and nothing is trimmed or
    // collapsed. The blank and the bracket before "Sul" leave two blanks, and the bracket, full
    // stop, blank and "Æ" after it leave four.
    EXPECT_EQ(NormalizarMunicipio(u("Estrela d'Oeste (Sul). Æ")), u("ESTRELA D'OESTE  SUL    "));
}

// Every document the DANFE prints is a whole CPF or CNPJ: another length is refused, never cut or padded.
TEST(DanfeDados, DocumentoDeTamanhoErradoRecusado) {
    // Each case spoils one document of an otherwise valid note, so the message must name that
    // party. The value is quoted as it was given: the carrier's has 12 digits once the punctuation
    // is ignored, yet the message keeps the dots and the hyphen.
    const struct {
        const char* caso;
        std::function<void(TNFe&)> mudar;
        const char* erro;
    } casos[] = {
        {"CPF de 12 dígitos do destinatário", [](TNFe& n) { n.Dest.CNPJCPF = u("123456789012"); },
         "CPF/CNPJ do destinatário inválido: 123456789012"},
        {"CPF de 10 dígitos do destinatário", [](TNFe& n) { n.Dest.CNPJCPF = u("1234567890"); },
         "CPF/CNPJ do destinatário inválido: 1234567890"},
        {"CNPJ de 13 dígitos do emitente", [](TNFe& n) { n.Emit.CNPJCPF = u("1234567800019"); },
         "CPF/CNPJ do emitente inválido: 1234567800019"},
        {"transportador de 12 dígitos", [](TNFe& n) { n.Transp.Transporta.CNPJCPF = u("123.456.789-012"); },
         "CPF/CNPJ do transportador inválido: 123.456.789-012"},
    };
    for (const auto& c : casos) {
        // New objects for each case, so rows left by a load that threw halfway cannot affect the
        // next one.
        TDUVoNFeDANFEClass danfe;
        TDadosDANFE d(danfe);
        TNFe n = notaBase();
        c.mudar(n);
        try {
            d.CarregaDadosNFe(n);
            // Reached only when the load did not throw. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << c.caso;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), u(c.erro)) << c.caso;
        }
    }
    // The accepted counterpart: 11 digits are a whole CPF and print with its mask, although the
    // other notes here use a 14-digit CNPJ for the same field.
    TDUVoNFeDANFEClass danfe;
    TDadosDANFE d(danfe);
    TNFe n = notaBase();
    n.Dest.CNPJCPF = u("12345678909");
    d.CarregaDadosNFe(n);
    EXPECT_EQ(txt(d, "Destinatario", "CNPJCPF"), u("123.456.789-09"));
}

TEST(DanfeDados, ColunasDosItens) {
    TDUVoNFeDANFEClass danfe;
    // Asks for the commercial and the taxable unit together. The second line should appear only
    // where the two units differ.
    danfe.ImprimeValor = iuComercialETributavel;
    TDadosDANFE d(danfe);
    TNFe n = notaBase();
    // Both items carry the same amounts and differ only in the taxable unit. The first has UN
    // twice and prints one line, even though its quantities are 2 and 24; the second has UN and CX
    // and prints two lines in each of the three columns.
    for (const char* uTrib : {"UN", "CX"}) {
        auto& p = n.Det.Add().Prod;
        p.xProd = u("A;B");
        p.uCom = u("UN");
        p.uTrib = u(uTrib);
        p.qCom = Moeda::de(2);
        p.qTrib = Moeda::de(24);
        p.vUnCom = 10;
        p.vUnTrib = 0.5;
        p.vProd = Moeda::de(1000);
        p.vDesc = Moeda::de(10);
    }
    d.CarregaDadosProdutos(n);
    EXPECT_EQ(txt(d, "DadosProdutos", "Unidade", 0), u("UN"));
    EXPECT_EQ(txt(d, "DadosProdutos", "Quantidade", 0), u("2,00"));
    EXPECT_EQ(txt(d, "DadosProdutos", "Unidade", 1), u("UN") + CRLF + u("CX"));
    EXPECT_EQ(txt(d, "DadosProdutos", "Quantidade", 1), u("2,00") + CRLF + u("24,00"));
    EXPECT_EQ(txt(d, "DadosProdutos", "ValorUnitario", 1), u("10,00") + CRLF + u("0,50"));
    // A semicolon in the product name is a line break, written here as a lone carriage return and
    // not as CRLF.
    EXPECT_EQ(txt(d, "DadosProdutos", "XProd"), u("A\rB"));
    // Net value is the product value less the discount: 1000 - 10 = 990.
    EXPECT_EQ(txt(d, "DadosProdutos", "Valorliquido"), u("990,00"));
    // Unlike Identificacao.Id, this column keeps the whole ID with its "NFe" prefix: 47 characters
    // in a field of 50.
    EXPECT_EQ(txt(d, "DadosProdutos", "ChaveNFe"), n.infNFe.ID);
}

// Covers what decides the watermark in Mensagem0 and the protocol box: environment, emission type,
// status code, the Cancelada flag, a protocol typed by the owner, and a note without a protocol.
TEST(DanfeDados, MensagemEQuadroDoProtocolo) {
    TDUVoNFe componente;
    TDUVoNFeDANFEClass danfe;
    danfe.SetDUVoNFe(&componente);
    TDadosDANFE d(danfe);
    TNFe n = notaBase();
    n.procNFe.nProt = u("135190000000001");
    n.procNFe.cStat = 100;
    n.procNFe.dhRecbto = DataHora(2019, 11, 5, 10, 0, 0);
    const QString recibo = u("135190000000001 05/11/2019 10:00:00");
    const QString autorizacao = u("PROTOCOLO DE AUTORIZAÇÃO DE USO");
    const QString cancelamento = u("PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO");

    // The two ways of being cancelled differ. The Cancelada flag changes both the watermark and
    // the heading of the box, while status 135 changes the watermark and leaves the authorization
    // heading. Messages add up, each ending in LFCR.
    const struct {
        const char* caso;
        TpcnTipoAmbiente amb;
        TpcnTipoEmissao tpEmis;
        int cStat;
        bool cancelada;
        QString mensagem, descricao, valor;
    } casos[] = {
        {"autorizada", taProducao, teNormal, 100, false, {}, autorizacao, recibo},
        {"impressa como cancelada", taProducao, teNormal, 100, true, u("NFe Cancelada") + LFCR, cancelamento, recibo},
        {"cancelada por evento", taProducao, teNormal, 135, false, u("NFe Cancelada") + LFCR, autorizacao, recibo},
        {"denegada", taProducao, teNormal, 302, false, u("NFe denegada pelo Fisco") + LFCR,
         u("PROTOCOLO DE DENEGAÇÃO DE USO"), recibo},
        {"homologação", taHomologacao, teNormal, 100, false, u("NFe sem Valor Fiscal - HOMOLOGAÇÃO") + LFCR,
         autorizacao, recibo},
        {"homologação em SVC", taHomologacao, teSVCAN, 100, false,
         u("NFe sem Valor Fiscal - HOMOLOGAÇÃO") + LFCR + u("NFe em Contingência") + LFCR, autorizacao, recibo},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        n.Ide.tpAmb = c.amb;
        n.Ide.tpEmis = c.tpEmis;
        n.procNFe.cStat = c.cStat;
        // Set in every round, also to false, because the same danfe object serves all the cases
        // and a flag left on would mark the next note as cancelled.
        danfe.Cancelada = c.cancelada;
        d.CarregaParametros(&n);
        // Mensagem0 holds 60 characters, so the expected text gets the same limit. The longest one
        // here, homologation plus contingency, has 57 and still fits.
        EXPECT_EQ(txt(d, "Parametros", "Mensagem0"), c.mensagem.left(60));
        EXPECT_EQ(txt(d, "Parametros", "Contingencia_Descricao"), c.descricao);
        EXPECT_EQ(txt(d, "Parametros", "Contingencia_Valor"), c.valor);
        EXPECT_EQ(txt(d, "Parametros", "nProt"), u("135190000000001"));
    }
    danfe.Cancelada = false;

    n.Ide.tpAmb = taProducao;
    n.Ide.tpEmis = teNormal;
    n.procNFe.cStat = 100;
    // A protocol given on the DANFE component wins over the one in the note. It is split into
    // number and date, so "123 - 05/11/2019 10:00:00" gives nProt "123" and a real date-time.
    danfe.Protocolo = u("123 - 05/11/2019 10:00:00");
    d.CarregaParametros(&n);
    EXPECT_EQ(txt(d, "Parametros", "nProt"), u("123"));
    EXPECT_EQ(d.Dataset(u("Parametros")).valor(0, u("dhRecbto")).toDateTime(),
              QDateTime(QDate(2019, 11, 5), QTime(10, 0)));
    // Without a date part the receipt date must be null. Falling back to the note's own date would
    // pair it with a number it does not belong to.
    danfe.Protocolo = u("123");
    d.CarregaParametros(&n);
    EXPECT_EQ(txt(d, "Parametros", "nProt"), u("123"));
    EXPECT_TRUE(d.Dataset(u("Parametros")).valor(0, u("dhRecbto")).isNull());
    danfe.Protocolo.clear();

    n.Ide.tpEmis = teContingencia;
    d.CarregaParametros(&n);
    // The expected value comes from the generator itself, so this checks that the key reaches the
    // field whole. The length is asserted separately because 36 is also the size of
    // Contingencia_ID, and a longer key would be cut.
    const QString chave = TDUVoNFe::GerarChaveContingencia(n);
    EXPECT_EQ(chave.size(), 36);
    EXPECT_EQ(txt(d, "Parametros", "Contingencia_ID"), chave);
    EXPECT_EQ(txt(d, "Parametros", "ChaveAcesso_Descricao"), u("CHAVE DE ACESSO"));
    EXPECT_EQ(txt(d, "Parametros", "ConsultaAutenticidade"), QString());

    n.Ide.tpEmis = teNormal;
    // With no protocol the same notice goes to the watermark and to the box, although cStat is
    // still 100. The owner's own watermark text follows it on a new line, with no break after the
    // last one.
    n.procNFe.nProt.clear();
    danfe.MarcaDaguaMSG = u("COPIA");
    d.CarregaParametros(&n);
    EXPECT_EQ(txt(d, "Parametros", "Mensagem0"), u("NFe sem Autorização de Uso da SEFAZ") + LFCR + u("COPIA"));
    EXPECT_EQ(txt(d, "Parametros", "Contingencia_Valor"), u("NFe sem Autorização de Uso da SEFAZ"));
    EXPECT_EQ(txt(d, "Parametros", "Sistema"), danfe.Sistema);
    EXPECT_TRUE(txt(d, "Parametros", "ConsultaAutenticidade").contains(u("portal nacional da NF-e")));
}

// The same note is reloaded while its version, invoice number and payments change, so each check
// isolates one condition for a row to exist.
TEST(DanfeDados, CobrancaPagamentoEInformacoes) {
    TDUVoNFeDANFEClass danfe;
    TDadosDANFE d(danfe);
    TNFe n = notaBase();
    n.Ide.indPag = ipVista;
    auto& dup = n.Cobr.Dup.Add();
    dup.nDup = u("001");
    dup.dVenc = DataHora(2019, 12, 5);
    dup.vDup = Moeda::de(100);
    n.infNFe.setVersao(3.10);
    d.CarregaCobranca(n);
    EXPECT_TRUE(d.Dataset(u("Duplicatas")).linhas.empty()) << "cash sale of a 3.10 note";
    // The payment indicator is still "cash" here. It suppresses the instalments in a 3.10 note but
    // not in a 4.00 one, where only the missing invoice number keeps Fatura empty.
    n.infNFe.setVersao(4.0);
    d.CarregaCobranca(n);
    EXPECT_EQ(txt(d, "Duplicatas", "DVenc"), u("05/12/2019"));
    EXPECT_TRUE(d.Dataset(u("Fatura")).linhas.empty()) << "4.00 note without an invoice number";
    n.Cobr.Fat.nFat = u("F1");
    d.CarregaCobranca(n);
    EXPECT_EQ(txt(d, "Fatura", "Pagamento"), u("DADOS DA FATURA"));

    // 105 paid with 5 of change on a note of 100. The change becomes a second row of Pagamento,
    // labelled "Troco R$", while vTotPago stays at the 105 handed over.
    auto& p = n.pag.Add();
    p.tPag = fpDinheiro;
    p.vPag = Moeda::de(105);
    n.pag.vTroco = Moeda::de(5);
    d.CarregaCobranca(n);
    d.CarregaCalculoImposto(n);
    ASSERT_EQ(d.Dataset(u("Pagamento")).linhas.size(), 2u);
    // The payment has no CNPJ set, and the mask is still applied, which gives zeros instead of an
    // empty cell.
    EXPECT_EQ(txt(d, "Pagamento", "CNPJ"), u("00.000.000/0000-00"));
    EXPECT_EQ(txt(d, "Pagamento", "tPag", 1), u("Troco R$"));
    EXPECT_DOUBLE_EQ(d.Dataset(u("Pagamento")).valor(1, u("vPag")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(d.Dataset(u("CalculoImposto")).valor(0, u("vTotPago")).toDouble(), 105);

    d.CarregaInformacoesAdicionais(n);
    EXPECT_EQ(txt(d, "InformacoesAdicionais", "OBS"), QString());
    EXPECT_EQ(d.Dataset(u("InformacoesAdicionais")).valor(0, u("LinhasOBS")).toInt(), 0);
    // A semicolon separates lines except between double quotes, and the quotes themselves are
    // dropped. The text therefore gives three lines, "primeira", "a;b" and "ultima", each closed
    // by CRLF.
    n.InfAdic.infCpl = u("primeira;\"a;b\";ultima");
    d.CarregaInformacoesAdicionais(n);
    EXPECT_EQ(txt(d, "InformacoesAdicionais", "OBS"), u("primeira") + CRLF + u("a;b") + CRLF + u("ultima") + CRLF);
    EXPECT_EQ(d.Dataset(u("InformacoesAdicionais")).valor(0, u("LinhasOBS")).toInt(), 1);
}

}  // namespace

namespace {

// Loads an empty event list, then a correction letter with a cancellation, and last a numbering
// result. Fields that belong to one kind of event must stay empty in the row of the other.
TEST(DanfeDados, EventosEInutilizacao) {
    TDUVoNFeDANFEClass danfe;
    TDadosDANFE d(danfe);
    TEventoNFe eventos;
    d.CarregaDadosEventos(eventos);
    EXPECT_TRUE(d.Dataset(u("Eventos")).linhas.empty());

    const QString chave = u("35191112345678000195550010000012341000012345");
    auto& cce = eventos.Evento.Add();
    cce.InfEvento.chNFe = chave;
    cce.InfEvento.tpEvento = teCCe;
    cce.InfEvento.tpAmb = taProducao;
    cce.InfEvento.detEvento.setxCondUso(u("uso com: I - um; II - dois"));
    cce.InfEvento.detEvento.xCorrecao = u("linha 1;linha 2");
    cce.RetInfEvento.cStat = 135;
    // The environment is left unset on purpose of the last check on this row: the default value
    // must print as homologation, not as production.
    auto& canc = eventos.Evento.Add();
    canc.InfEvento.chNFe = chave;
    canc.InfEvento.tpEvento = teCancelamento;
    canc.InfEvento.detEvento.xJust = u("Erro de digitação no pedido");
    d.CarregaDadosEventos(eventos);

    auto& ds = d.Dataset(u("Eventos"));
    ASSERT_EQ(ds.linhas.size(), 2u);
    // These four cells come from positions in the access key: 1911 is year and month and prints as
    // 11/19, followed by model 55, series 001 and the number with its nine digits. The 35 expected
    // in cOrgao matches the key's first two digits.
    EXPECT_EQ(txt(d, "Eventos", "Modelo") + u("|") + txt(d, "Eventos", "Serie") + u("|") + txt(d, "Eventos", "Numero") +
                  u("|") + txt(d, "Eventos", "MesAno"),
              u("55|001|000001234|11/19"));
    EXPECT_EQ(ds.valor(0, u("cOrgao")).toInt(), 35);
    EXPECT_EQ(txt(d, "Eventos", "tpAmb"), u("PRODUÇÃO"));
    // The conditions of use keep their punctuation and get a break after each colon and semicolon.
    // In the correction text the semicolon is the separator and is replaced by the break.
    EXPECT_EQ(ds.valor(0, u("xCondUso")).toString(), u("uso com:\r I - um;\r II - dois"));
    EXPECT_EQ(ds.valor(0, u("xCorrecao")).toString(), u("linha 1\rlinha 2"));
    EXPECT_TRUE(ds.valor(0, u("xJust")).toByteArray().isEmpty());
    EXPECT_EQ(ds.valor(1, u("xJust")).toString(), u("Erro de digitação no pedido"));
    EXPECT_TRUE(ds.valor(1, u("xCondUso")).toByteArray().isEmpty());
    EXPECT_TRUE(ds.valor(1, u("xCorrecao")).toByteArray().isEmpty());
    EXPECT_EQ(txt(d, "Eventos", "tpAmb", 1), u("HOMOLOGAÇÃO - SEM VALOR FISCAL"));

    TRetInutNFe inut;
    inut.Id = u("ID35191234567800019555001000000001000000010");
    inut.cUF = 35;
    inut.tpAmb = taHomologacao;
    inut.nNFIni = 1;
    inut.nNFFin = 10;
    // Works without a DANFE or note behind it: the second argument is null, the unset CNPJ prints
    // as masked zeros and "ID" is taken off the identifier. The call also leaves one row in
    // Parametros.
    d.CarregaDadosInutilizacao(inut, nullptr);
    EXPECT_EQ(txt(d, "Inutilizacao", "CNPJ"), u("00.000.000/0000-00"));
    EXPECT_EQ(txt(d, "Inutilizacao", "ID"), u("35191234567800019555001000000001000000010"));
    EXPECT_EQ(txt(d, "Inutilizacao", "cUF"), u("SP"));
    EXPECT_EQ(txt(d, "Inutilizacao", "TpAmb"), u("HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    EXPECT_EQ(d.Dataset(u("Inutilizacao")).valor(0, u("nNFFin")).toInt(), 10);
    EXPECT_EQ(d.Dataset(u("Parametros")).linhas.size(), 1u);
}

}  // namespace
