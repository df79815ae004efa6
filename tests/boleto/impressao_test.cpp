/*
 * Checks the printer's base class without printing: how montarDados turns the linked component
 * into the rows a slip shows, and how file names, logo folder and copies are normalised.
 * montarDados needs a linked component with at least one title and throws Erro otherwise. The stub
 * printer has an empty Imprimir, so the tests reach the shared code alone.
 */
#include "apoio.h"
#include "boleto/erro.h"
#include "platform/caminhos.h"

#include <gtest/gtest.h>

using namespace boleto;

namespace {

struct Impressora : TDUVoBoletoFCClass {
    void Imprimir() override {}
};

}  // namespace

TEST(ImpressaoBoleto, TresTitulosDaoTresLinhasDeTitulo) {
    auto b = teste::boletoBradesco();
    Impressora fc;
    EXPECT_THROW(fc.montarDados(), Erro);
    fc.setDUVoBoleto(b.get());
    try {
        fc.montarDados();
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Lista de Boletos está vazia"));
    }
    for (int i = 0; i < 3; ++i)
        teste::tituloPadrao(*b).setNossoNumero(QString::number(123 + i));
    // 390 characters nearly fill the limit, so the default messages that follow have to be cut at
    // 400.
    b->ListadeBoletos[0].Mensagem = QStringList({QString(390, u'x')});
    b->Cedente.setAgencia(QStringLiteral("4321"));  // the issuer box comes from the first title

    const DadosBoleto d = fc.montarDados();
    EXPECT_EQ(d.Banco.Numero, QStringLiteral("237"));
    EXPECT_EQ(d.Banco.Digito, QStringLiteral("2"));
    EXPECT_EQ(d.Banco.Nome, QStringLiteral("Bradesco"));
    EXPECT_EQ(d.Cedente.CodigoCedente, QStringLiteral("4321-5/0012345-6"));
    EXPECT_EQ(d.Cedente.CNPJCPF, QStringLiteral("12.345.678/0001-95"));
    ASSERT_EQ(d.Titulo.size(), 3u);
    const LinhaTitulo& t = d.Titulo[0];
    EXPECT_EQ(t.NossoNum, QStringLiteral("09/00000000123-9"));
    EXPECT_EQ(t.CodBarras.size(), 44);
    // 47 digits plus three dots and four spaces.
    EXPECT_EQ(t.LinhaDigitavel.size(), 54);
    EXPECT_EQ(t.TipoDoc, QStringLiteral("CNPJ: "));
    EXPECT_EQ(t.Carteira, QStringLiteral("09"));
    EXPECT_EQ(t.Mensagem.size(), 400);  // the title's line and the default messages, cut
    // This title has no message of its own, so the text starts with the defaults and, being below
    // the limit, keeps its last line end.
    EXPECT_TRUE(d.Titulo[1].Mensagem.startsWith(QStringLiteral("Cobrar juros de R$ 0")));
    EXPECT_TRUE(d.Titulo[1].Mensagem.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(d.Titulo[2].NossoNumero, QStringLiteral("00000000125"));
}

TEST(ImpressaoBoleto, CepDoSacadoImpressoPelosDigitos) {
    const struct {
        // Eight digits are regrouped as 90160-090 whatever the punctuation; seven digits or
        // nothing come out as stored.
        const char* guardado;
        const char* impresso;
    } casos[] = {{"90160-090", "90160-090"}, {"90160090", "90160-090"}, {"90.160-090", "90160-090"},
                 {"9016009", "9016009"}, {"", ""}};
    auto b = teste::boletoBradesco();
    teste::tituloPadrao(*b);
    Impressora fc;
    fc.setDUVoBoleto(b.get());
    for (const auto& c : casos) {
        b->ListadeBoletos[0].Sacado.CEP = QLatin1String(c.guardado);
        b->Cedente.CEP = QLatin1String(c.guardado);
        const DadosBoleto d = fc.montarDados();
        EXPECT_EQ(d.Titulo[0].Sacado_CEP, QLatin1String(c.impresso)) << c.guardado;
        EXPECT_EQ(d.Cedente.CEP, QLatin1String(c.impresso)) << c.guardado;
    }
    EXPECT_EQ(fc.montarDados().Titulo[0].ValorDocumento, Dinheiro::deCentavos(15000));
}

TEST(ImpressaoBoleto, NomesDeArquivoLogoECopias) {
    Impressora fc;
    fc.setNumCopias(0);
    EXPECT_EQ(fc.NumCopias(), 1);
    EXPECT_EQ(fc.DirLogo(), platform::sDiretorioAplicacao() + QStringLiteral("/Logos"));
    // Trimming the blanks uncovers the closing backslash, which is dropped too.
    fc.setDirLogo(QStringLiteral(" /srv/logos\\ "));
    EXPECT_EQ(fc.DirLogo(), QStringLiteral("/srv/logos"));
    // The logo file is named after the bank, so ArquivoLogo is asked once a component is linked.
    auto b = teste::boletoBradesco();
    fc.setDUVoBoleto(b.get());
    EXPECT_EQ(fc.ArquivoLogo(), QStringLiteral("/srv/logos/237.bmp"));

    // An empty name gives boleto, a bare name goes to the program folder, and a name with a path
    // is kept, trimmed.
    EXPECT_EQ(fc.NomeArquivoCompleto(), platform::sDiretorioAplicacao() + QStringLiteral("/boleto"));
    fc.setNomeArquivo(QStringLiteral("titulo1.pdf"));
    EXPECT_EQ(fc.NomeArquivoCompleto(), platform::sDiretorioAplicacao() + QStringLiteral("/titulo1.pdf"));
    fc.setNomeArquivo(QStringLiteral(" /tmp/pdf/titulo2.pdf "));
    EXPECT_EQ(fc.NomeArquivoCompleto(), QStringLiteral("/tmp/pdf/titulo2.pdf"));
}
