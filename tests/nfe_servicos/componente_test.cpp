#include "nfe_servicos/componente.h"
#include "nfe/notas.h"
#include "platform/caminhos.h"
#include "support/impressao_qt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

TEST(Componente, PastasDasNotasPelasOpcoesDeSeparacao) {
    QTemporaryDir dir;
    const QString base = dir.filePath(u("nfe"));
    const DataHora novembro(2019, 11, 5);
    struct Caso {
        const char* nome;
        std::function<void(TArquivosConfNFe&)> ajustar;
        QString esperado;
    } casos[] = {
        {"como o sistema vem", [](auto& a) { a.SepararPorMes = a.AdicionarLiteral = true; }, base + u("/201911/NFe")},
        {"sem separacao", [](auto&) {}, base},
        {"ano, mes e dia", [](auto& a) { a.SepararPorAno = a.SepararPorDia = true; }, base + u("/2019/11/05")},
        {"cnpj e modelo", [](auto& a) { a.SepararPorCNPJ = a.SepararPorModelo = true; },
         base + u("/11222333000181/NFe")},
        {"ordem explicita",
         [](auto& a) {
             a.SepararPorMes = a.SepararPorCNPJ = true;
             a.OrdenacaoPath = {opData, opCNPJ};
         },
         base + u("/201911/11222333000181")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TArquivosConfNFe a;
        a.PathNFe = base;
        c.ajustar(a);
        EXPECT_EQ(a.GetPathNFe(novembro, u("11.222.333/0001-81"), 55), c.esperado);
        EXPECT_TRUE(QDir(c.esperado).exists());
    }
    TArquivosConfNFe nfce;
    nfce.PathNFe = base;
    nfce.SepararPorModelo = true;
    EXPECT_EQ(nfce.GetPathNFe(novembro, {}, 0, moNFCe), base + u("/NFCe"));

    platform::definirDiretorioAplicacao(dir.path());
    TArquivosConfNFe vazio;
    EXPECT_EQ(vazio.PathSalvar(), dir.filePath(u("Docs/")));
    EXPECT_EQ(vazio.PathSalvarConfig, dir.filePath(u("Docs")));
}

TEST(Componente, CodigosDeSituacaoLeiauteESchemas) {
    for (int c : {100, 110, 150, 301, 302, 303})
        EXPECT_TRUE(TDUVoNFe::CstatConfirmada(c) && TDUVoNFe::CstatProcessado(c)) << c;
    for (int c : {101, 135, 151, 155})
        EXPECT_TRUE(TDUVoNFe::CstatCancelada(c) && !TDUVoNFe::CstatConfirmada(c)) << c;
    EXPECT_FALSE(TDUVoNFe::CstatConfirmada(204));
    EXPECT_FALSE(TDUVoNFe::EhAutorizacao(ve300, moNFe, 35));
    EXPECT_TRUE(TDUVoNFe::EhAutorizacao(ve310, moNFe, 13));
    EXPECT_FALSE(TDUVoNFe::EhAutorizacao(ve310, moNFCe, 13));
    EXPECT_TRUE(TDUVoNFe::EhAutorizacao(ve400, moNFCe, 13));

    TDUVoNFe c;
    c.Configuracoes().Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
    EXPECT_EQ(c.GerarNomeArqSchema(LayNfeAutorizacao, 4.0),
              QDir(c.Configuracoes().Arquivos.PathSchemas).filePath(u("nfe_v4.00.xsd")));
    EXPECT_TRUE(c.GerarNomeArqSchema(LayNfeAutorizacao, 0).isEmpty());
    EXPECT_EQ(c.Configuracoes().Geral.FormatoAlerta(), u("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    c.Configuracoes().Geral.FormatoAlertaConfig = u("%TAG%: %MSG%");
    EXPECT_EQ(c.Configuracoes().Geral.FormatoAlerta(), u("%TAG%: %MSG%"));
    c.Configuracoes().Geral.FormaEmissao = teSVCAN;
    EXPECT_EQ(c.Configuracoes().Geral.FormaEmissaoCodigo(), 6);
}

TEST(Componente, AssinaturaDeFora) {
    QTemporaryDir dir;
    TDUVoNFe c;
    c.Configuracoes().Arquivos.Salvar = false;
    auto& n = c.NotasFiscais().Add();
    n.NFe().Emit.CNPJCPF = u("11222333000181");
    n.NFe().Ide.cUF = 35;
    n.NFe().Ide.nNF = 1;
    n.NFe().Ide.dEmi = DataHora(2019, 3, 15);
    // A handler that signs with no certificate of the issuer's: refused all the same.
    c.OnAntesDeAssinar = [](const QString& xml, const QString&, const QString&) {
        return QString(xml).replace(u("</NFe>"), u("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
                                                   "<DigestValue>AA==</DigestValue></Signature></NFe>"));
    };
    try {
        n.Assinar();
        FAIL();
    } catch (const EDUVoDFeException& e) {
        EXPECT_EQ(e.mensagem(),
                  u("O Certificado Digital não identifica o CNPJ nem o CPF do titular; assinatura recusada"));
    }
}

}  // namespace
