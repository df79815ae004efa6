#include "nfe_servicos/danfe_dados.h"
#include "nfe_servicos/danfe_nfe.h"

#include <gtest/gtest.h>

using namespace nfe;
using platform::TipoCampo;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QString descrever(const std::vector<platform::DefinicaoCampo>& campos) {
    static const char* tipos[] = {"text", "number", "integer", "date-time", "blob", "picture"};
    QStringList r;
    for (const auto& c : campos)
        r << c.nome + u(" ") + u(tipos[int(c.tipo)]) + (c.tamanho > 0 ? u(" ") + QString::number(c.tamanho) : QString());
    return r.join(u("; "));
}

// The layout the templates were drawn against: every field's name, order, type and size.
TEST(DanfeDados, LayoutDosDezoitoDatasets) {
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
    QStringList nomes;
    for (const auto& e : esperados) {
        nomes << u(e.nome);
        const auto campos = CamposDatasetDANFE(u(e.nome));
        EXPECT_EQ(int(campos.size()), e.campos) << e.nome;
        EXPECT_EQ(descrever(campos), u(e.layout)) << e.nome;
    }
    EXPECT_EQ(NomesDatasetsDANFE(), nomes);

    TDUVoNFeDANFEClass danfe;
    TDadosDANFE dados(danfe);
    EXPECT_EQ(int(dados.Dados().datasets.size()), 18);
    auto& ident = dados.Dataset(u("Identificacao"));
    EXPECT_TRUE(ident.linhas.empty());
    const int l = ident.novaLinha();
    ident.gravar(l, u("Serie"), u("12345"));
    ident.gravar(l, u("Versao"), 4.0);
    EXPECT_EQ(ident.valor(l, u("Serie")).toString(), u("123")) << "texts are cut to their field";
    EXPECT_DOUBLE_EQ(ident.valor(l, u("Versao")).toDouble(), 4.0);
    EXPECT_THROW(ident.gravar(l, u("NaoExiste"), 1), platform::ErroRelatorio);
}

}  // namespace
