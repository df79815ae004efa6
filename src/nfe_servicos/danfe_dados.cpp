#include "nfe_servicos/danfe_dados.h"

#include "nfe/erro.h"
#include "nfe_servicos/danfe_nfe.h"

#include <QHash>

namespace nfe {

namespace {

using platform::DefinicaoCampo;
using platform::TipoCampo;

// "Nome:T44" text of 44, "N" number, "I" integer, "D" date-time, "B" blob, "P1000" picture.
std::vector<DefinicaoCampo> layout(const char* texto) {
    std::vector<DefinicaoCampo> r;
    for (const QString& item : QString::fromUtf8(texto).split(u',', Qt::SkipEmptyParts)) {
        const QString nome = item.section(u':', 0, 0).trimmed();
        const QString tipo = item.section(u':', 1, 1).trimmed();
        TipoCampo t = TipoCampo::Texto;
        switch (tipo.at(0).unicode()) {
        case 'N': t = TipoCampo::Numero; break;
        case 'I': t = TipoCampo::Inteiro; break;
        case 'D': t = TipoCampo::DataHora; break;
        case 'B': t = TipoCampo::Blob; break;
        case 'P': t = TipoCampo::Imagem; break;
        default: break;
        }
        r.push_back({nome, t, tipo.mid(1).toInt()});
    }
    return r;
}

const QList<QPair<QString, const char*>>& tabela() {
    static const QList<QPair<QString, const char*>> t = {
        {QStringLiteral("Identificacao"),
         "Id:T44,Versao:N,Chave:T60,cUF:T2,cNF:T9,NatOp:T60,IndPag:T1,Mod_:T2,Serie:T3,NNF:T11,DEmi:T19,"
         "DSaiEnt:T10,TpNF:T1,CMunFG:T7,TpImp:T1,TpEmis:T1,CDV:T1,TpAmb:T1,FinNFe:T1,ProcEmi:T1,VerProc:T6,"
         "HoraSaida:T10,MensagemFiscal:T200,URL:T1000"},
        {QStringLiteral("Emitente"),
         "CNPJ:T18,XNome:T60,XFant:T60,XLgr:T60,Nro:T60,XCpl:T60,XBairro:T60,CMun:T7,XMun:T60,UF:T2,CEP:T9,"
         "CPais:T4,XPais:T60,Fone:T15,IE:T15,IM:T15,IEST:T15,CRT:T1,DESCR_CST:T30,DADOS_ENDERECO:T1000"},
        {QStringLiteral("Destinatario"),
         "CNPJCPF:T18,XNome:T60,XLgr:T60,Nro:T60,XCpl:T60,XBairro:T60,CMun:T7,XMun:T60,UF:T2,CEP:T9,CPais:T4,"
         "XPais:T60,Fone:T15,IE:T18,Consumidor:T150"},
        {QStringLiteral("DadosProdutos"),
         "CProd:T60,cEAN:T60,XProd:T120,infAdProd:T1000,NCM:T9,EXTIPI:T8,genero:T8,CFOP:T4,UCom:T6,QCom:N,"
         "VUnCom:N,VProd:T18,cEANTrib:T60,UTrib:T6,QTrib:N,vUnTrib:N,vFrete:T18,vOutro:T18,vSeg:T18,vDesc:T18,"
         "ORIGEM:T1,CST:T3,vBC:T18,pICMS:T18,vICMS:T18,vIPI:T18,pIPI:T18,VTotTrib:T18,ChaveNFe:T50,"
         "vISSQN:T18,vBcISSQN:T18,vBcST:T18,pMVAST:T18,pICMSST:T18,vICMSST:T18,DescricaoProduto:T2000,"
         "Unidade:T14,Quantidade:T50,ValorUnitario:T50,Valorliquido:T18,ValorAcrescimos:T18"},
        {QStringLiteral("CalculoImposto"),
         "VBC:N,VICMS:N,VBCST:N,VST:N,VProd:N,VFrete:N,VSeg:N,VDesc:N,vICMSDeson:N,VII:N,VIPI:N,VPIS:N,"
         "VCOFINS:N,VOutro:N,VNF:N,VTotTrib:N,VTribPerc:N,VTribFonte:T100,vTotPago:N,vTroco:N,ValorApagar:N,"
         "VFCP:N,VFCPST:N,VFCPSTRet:N,VIPIDevol:N"},
        {QStringLiteral("Transportador"), "ModFrete:T20,CNPJCPF:T18,XNome:T60,IE:T15,XEnder:T60,XMun:T60,UF:T2"},
        {QStringLiteral("Veiculo"), "PLACA:T8,UF:T2,RNTC:T20"},
        {QStringLiteral("Volumes"), "QVol:N,Esp:T60,Marca:T60,NVol:T60,PesoL:N,PesoB:N"},
        {QStringLiteral("Eventos"),
         "DescricaoTipoEvento:T150,Modelo:T2,Serie:T3,Numero:T9,MesAno:T5,Barras:T44,ChaveAcesso:T60,"
         "cOrgao:I,tpAmb:T100,dhEvento:D,TipoEvento:T6,DescEvento:T100,nSeqEvento:I,versaoEvento:T10,cStat:I,"
         "xMotivo:T100,nProt:T20,dhRegEvento:D,xJust:B,xCondUso:B,xCorrecao:B"},
        {QStringLiteral("ISSQN"), "vSERV:N,vBC:N,vISS:N,vDescIncond:N,vISSRet:N"},
        {QStringLiteral("Fatura"), "iForma:I,Pagamento:T20,nFat:T60,vOrig:N,vDesc:N,vLiq:N"},
        {QStringLiteral("LocalRetirada"),
         "CNPJ:T18,XLgr:T60,Nro:T60,XCpl:T60,XBairro:T60,CMun:T7,XMun:T60,UF:T2,XNome:T60,CEP:T9,CPais:T4,"
         "XPais:T60,Fone:T15,IE:T15"},
        {QStringLiteral("LocalEntrega"),
         "CNPJ:T18,XLgr:T60,Nro:T60,XCpl:T60,XBairro:T60,CMun:T7,XMun:T60,UF:T2,XNome:T60,CEP:T9,CPais:T4,"
         "XPais:T60,Fone:T15,IE:T15"},
        {QStringLiteral("InformacoesAdicionais"), "OBS:T6900,LinhasOBS:I"},
        {QStringLiteral("Pagamento"), "tPag:T50,vPag:N,vTroco:N,CNPJ:T50,tBand:T50,cAut:T20"},
        {QStringLiteral("Parametros"),
         "poscanhoto:T1,ResumoCanhoto:T200,Mensagem0:T60,Imagem:T256,Sistema:T300,Usuario:T60,Fax:T60,"
         "Site:T60,Email:T60,Desconto:T60,TotalLiquido:T60,ChaveAcesso_Descricao:T90,Contingencia_ID:T36,"
         "Contingencia_Descricao:T60,Contingencia_Valor:T60,LinhasPorPagina:I,LogoExpandido:T1,DESCR_CST:T30,"
         "ConsultaAutenticidade:T300,sDisplayFormat:T25,iFormato:I,Casas_qCom:I,Casas_vUnCom:I,Mask_qCom:T30,"
         "Mask_vUnCom:T30,LogoCarregado:B,QrCodeCarregado:P1000,QrCodeLateral:T1,ImprimeEm1Linha:T1,"
         "DescricaoViaEstabelec:T30,QtdeItens:I,ExpandirDadosAdicionaisAuto:T1,ImprimeDescAcrescItem:I,"
         "nProt:T30,dhRecbto:D,poscanhotolayout:T1"},
        {QStringLiteral("Duplicatas"), "NDup:T60,DVenc:T10,VDup:N,ChaveNFe:T50"},
        {QStringLiteral("Inutilizacao"),
         "ID:T44,CNPJ:T20,nProt:T20,Modelo:I,Serie:I,Ano:I,nNFIni:I,nNFFin:I,xJust:T50,versao:T20,TpAmb:T32,"
         "verAplic:T20,cStat:I,xMotivo:T50,cUF:T2,dhRecbto:D"},
    };
    return t;
}

}  // namespace

QStringList NomesDatasetsDANFE() {
    QStringList r;
    for (const auto& [nome, _] : tabela())
        r << nome;
    return r;
}

std::vector<DefinicaoCampo> CamposDatasetDANFE(const QString& nome) {
    for (const auto& [n, campos] : tabela())
        if (n == nome)
            return layout(campos);
    return {};
}

TDadosDANFE::TDadosDANFE(const TDUVoNFeDANFEClass& danfe) : danfe_(danfe) {
    for (const QString& nome : NomesDatasetsDANFE()) {
        platform::Dataset d;
        d.nome = nome;
        d.definir(CamposDatasetDANFE(nome));
        dados_.datasets.push_back(std::move(d));
    }
}

platform::Dataset& TDadosDANFE::Dataset(const QString& nome) {
    for (auto& d : dados_.datasets)
        if (d.nome == nome)
            return d;
    throw Erro(QStringLiteral("Dataset desconhecido: ") + nome);
}

}  // namespace nfe
