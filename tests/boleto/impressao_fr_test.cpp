/*
 * Prints two titles through the shipped template into a temporary program folder and reads the
 * result back with pdfinfo, pdftotext, pdftoppm and zbarimg, which have to be on the path.
 * OMBRISA_FONTES has to name the folder that holds the template. The fixture links folder, titles
 * and printer before each test; a test then changes settings and looks at the PDF, the prepared
 * document or the error text. Dialog answers and screen output are supplied by the tests
 * themselves.
 */
#include "apoio.h"
#include "boleto/impressao_fr.h"
#include "platform/caminhos.h"
#include "support/dialogos_roteiro.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace boleto;

namespace {

// codigo stays -1 when the program did not start or did not finish in time, so such a run is not
// taken for an exit code of 0.
struct Saida {
    int codigo = -1;
    QString texto;
};

// waitForFinished also returns false when the program could not be started. Only standard output
// is kept; what a tool writes to standard error does not reach texto.
Saida rodar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// A program folder holding the shipped slip template, and two Bradesco titles linked to a printer.
class ImpressaoPdf : public ::testing::Test {
protected:
    void SetUp() override {
        // The relative template path and bare output names are resolved against this folder, so it
        // is set before anything prints.
        platform::definirDiretorioAplicacao(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("rel"));
        const QString modelo = QStringLiteral("/rel/Boleto de Cobrança.xml");
        // QFile::copy creates no folders, hence the mkpath before it. A failed ASSERT in SetUp
        // keeps the test body from running without a template.
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("OMBRISA_FONTES") + modelo, dir.path() + modelo));
        teste::tituloPadrao(*b);
        // A different number makes the two barcodes differ, so a page printed with the wrong title
        // shows up.
        teste::tituloPadrao(*b).setNossoNumero(QStringLiteral("124"));
        fc.setDUVoBoleto(b.get());
        // The setting has a backslash and the .fr3 ending while the folder holds an .xml of the
        // same name, so the printer has to map one to the other.
        fc.FastReportFile = QStringLiteral("rel\\Boleto de Cobrança.fr3");
        fc.Filtro = fiPDF;
        fc.MostrarSetup = false;
        fc.SoftwareHouse = QStringLiteral("Ombrisa Sistemas");
    }
    QString arquivo(const QString& nome) const { return dir.filePath(nome); }

    QTemporaryDir dir;
    std::unique_ptr<TDUVoBoleto> b = teste::boletoBradesco();
    // Members are destroyed in reverse order: fc goes before the b it points to, and the folder is
    // removed last.
    TDUVoBoletoFCFR fc;
};

// Empty text means that Imprimir went through; exceptions other than Erro pass on and fail the
// test.
QString erroDe(TDUVoBoletoFCFR& fc) {
    try {
        fc.Imprimir();
    } catch (const Erro& e) {
        return e.texto();
    }
    return {};
}

}  // namespace

TEST_F(ImpressaoPdf, PdfTrazLinhaDigitavelEBarrasQueVoltamAosDigitos) {
    const DadosBoleto d = fc.montarDados();
    fc.setNomeArquivo(arquivo(QStringLiteral("saida/titulo.pdf")));
    QDir(dir.path()).mkpath(QStringLiteral("saida"));
    QFile antigo(arquivo(QStringLiteral("saida/titulo.pdf")));
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("velho");  // an existing file of that name is replaced
    antigo.close();
    fc.Imprimir();

    const QString pdf = arquivo(QStringLiteral("saida/titulo.pdf"));
    const QString info = rodar(QStringLiteral("pdfinfo"), {pdf}).texto;
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Boleto")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Ombrisa Sistemas"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Encrypted:\\s+no"))));

    const QString texto = rodar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).texto;
    for (const LinhaTitulo& t : d.Titulo) {
        EXPECT_TRUE(texto.contains(t.LinhaDigitavel)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(t.NossoNum));
    }
    EXPECT_TRUE(texto.contains(QStringLiteral("JOSÉ DA SILVA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("150,00")));
    EXPECT_TRUE(texto.contains(QStringLiteral("10/03/2025")));

    const QString png = arquivo(QStringLiteral("p"));
    // pdftoppm adds the page number to the prefix, here p-1.png and p-2.png, so loop index 0 reads
    // file 1.
    rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, png});
    for (int pagina = 0; pagina < 2; ++pagina) {
        const QString lido =
            rodar(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral("-%1.png").arg(pagina + 1)})
                .texto;
        // zbarimg puts the symbology before the digits and a line end after them, hence the prefix
        // in the expected text and the trimming.
        EXPECT_EQ(lido.trimmed(), QStringLiteral("I2/5:") + d.Titulo[size_t(pagina)].CodBarras);
    }
}

TEST_F(ImpressaoPdf, SenhaAbreOPdfEPermiteSoImprimir) {
    fc.setNomeArquivo(arquivo(QStringLiteral("protegido.pdf")));
    fc.PdfSenha = QStringLiteral("s3gr3do");
    fc.Imprimir();
    const QString pdf = arquivo(QStringLiteral("protegido.pdf"));
    EXPECT_NE(rodar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).codigo, 0);
    EXPECT_NE(rodar(QStringLiteral("pdftotext"), {QStringLiteral("-upw"), QStringLiteral("errada"), pdf,
                                                 QStringLiteral("-")}).codigo, 0);
    const Saida aberto =
        rodar(QStringLiteral("pdftotext"), {QStringLiteral("-upw"), fc.PdfSenha, pdf, QStringLiteral("-")});
    EXPECT_EQ(aberto.codigo, 0);
    EXPECT_TRUE(aberto.texto.contains(QStringLiteral("Ficha de Compensação")));
    const QString info = rodar(QStringLiteral("pdfinfo"), {QStringLiteral("-upw"), fc.PdfSenha, pdf}).texto;
    // Opened with the user password, the file grants printing but not copying, changing or adding
    // notes.
    EXPECT_TRUE(info.contains(QStringLiteral("print:yes copy:no change:no addNotes:no"))) << info.toStdString();
}

TEST_F(ImpressaoPdf, NomeSemPastaVaiParaAPastaDoProgramaEVazioEhBoleto) {
    // No name was set, so the fallback boleto is used, without an added .pdf ending.
    fc.Imprimir();
    EXPECT_TRUE(QFile::exists(arquivo(QStringLiteral("boleto"))));
    fc.setNomeArquivo(QStringLiteral("t1.pdf"));
    fc.Imprimir();
    EXPECT_TRUE(QFile::exists(arquivo(QStringLiteral("t1.pdf"))));
    // The printer does not create the output folder: a clear error and no file.
    fc.setNomeArquivo(arquivo(QStringLiteral("nao/existe/t2.pdf")));
    EXPECT_TRUE(erroDe(fc).startsWith(QStringLiteral("Não foi possível gravar o PDF: ") + fc.NomeArquivoCompleto()));
}

TEST_F(ImpressaoPdf, ModeloAusenteOuNaoAssinaladoERecusasDoComponente) {
    fc.FastReportFile = QStringLiteral("  ");
    EXPECT_EQ(erroDe(fc), QStringLiteral("Caminho ou o arquivo de impressão do boleto não assinalado."));
    fc.FastReportFile = QStringLiteral("rel\\Outro.FR3");
    EXPECT_EQ(erroDe(fc), QStringLiteral("Caminho do arquivo de impressão do boleto \"rel\\Outro.FR3\" inválido."));
    try {
        // Called directly to see the concrete exception type, which erroDe hides by catching the
        // base Erro.
        fc.CarregarModelo();
        FAIL();
    } catch (const EDUVoBoletoFCFR&) {
    }
    fc.FastReportFile = QStringLiteral("<relatorio><banda tipo=\"dados\" dataset=\"Titulo\" altura=\"20\">"
                                       "<texto largura=\"100\" altura=\"5\">[Titulo.NumeroDocumento]</texto>"
                                       "</banda></relatorio>");
    const platform::Documento doc = fc.Preparar();  // the setting's text is the template itself
    // Both titles' bands fit on one page, and the first operation on it belongs to the first
    // title.
    ASSERT_EQ(doc.paginas.size(), 1u);
    EXPECT_EQ(doc.paginas[0][0].texto, QStringLiteral("000123/01"));
    fc.FastReportFile = QStringLiteral("<relatorio><banda tipo=\"lateral\"/></relatorio>");
    EXPECT_EQ(erroDe(fc), QStringLiteral("Tipo de banda desconhecido: lateral"));

    b->ListadeBoletos.Clear();
    // The template with the unknown band is still set, yet the empty list is what gets reported:
    // the data is checked before the bands are.
    EXPECT_EQ(erroDe(fc), QStringLiteral("Lista de Boletos está vazia"));
    fc.setDUVoBoleto(nullptr);
    EXPECT_EQ(erroDe(fc), QStringLiteral("Componente não está associado a DUVoBoleto"));
}

TEST_F(ImpressaoPdf, LogosVemDoEventoDoArquivoOuFaltamSemParar) {
    fc.FastReportFile = QStringLiteral("<relatorio><banda tipo=\"dados\" dataset=\"Titulo\" altura=\"20\">"
                                       "<imagem nome=\"Logo_1\" largura=\"30\" altura=\"8\"/>"
                                       "<imagem nome=\"Logo_3\" x=\"40\" largura=\"30\" altura=\"8\"/>"
                                       "<imagem nome=\"Outra\" x=\"80\" largura=\"30\" altura=\"8\"/>"
                                       "</banda></relatorio>");
    // Tells, in drawing order, which images were found: two titles times three images give six
    // entries on the first page.
    auto imagens = [&] {
        std::vector<bool> r;
        const platform::Documento doc = fc.Preparar();
        for (const auto& op : doc.paginas[0])
            r.push_back(!op.imagem.isNull());
        return r;
    };
    fc.setDirLogo(dir.path() + QStringLiteral("\\"));
    EXPECT_EQ(imagens(), std::vector<bool>({false, false, false, false, false, false}));  // no 237.bmp: prints on

    QImage bmp(20, 10, QImage::Format_RGB32);
    bmp.fill(Qt::red);
    ASSERT_TRUE(bmp.save(dir.filePath(QStringLiteral("237.bmp")), "BMP"));
    // Logo_1 and Logo_3 take the file named after bank 237; Outra is not a logo name and stays
    // empty, for both titles.
    EXPECT_EQ(imagens(), std::vector<bool>({true, true, false, true, true, false}));

    int banco = 0;
    // The red 237.bmp is still in the folder, so a blue pixel proves that the event wins over the
    // file.
    fc.OnObterLogo = [&](QImage& logo, int numero) {
        banco = numero;
        logo = QImage(5, 5, QImage::Format_RGB32);
        logo.fill(Qt::blue);
    };
    const platform::Documento doc = fc.Preparar();
    EXPECT_EQ(banco, 237);
    EXPECT_EQ(doc.paginas[0][0].imagem.pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(ImpressaoPdf, PreviewEImpressaoVaoParaATelaComAsOpcoes) {
    teste::RoteiroInstalado roteiro;
    fc.Filtro = fiNenhum;
    // With no screen output installed, printing ends in a message box rather than an exception,
    // and the script records that message.
    definirSaidaTela({});
    fc.Imprimir();
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Função não disponível nesta versão."));

    std::vector<SaidaTela> pedidos;
    size_t paginas = 0;
    // The callback holds references to the two locals above, so it is removed again before they go
    // out of scope.
    definirSaidaTela([&](const platform::Documento& doc, const SaidaTela& s) {
        pedidos.push_back(s);
        paginas = doc.paginas.size();
    });
    fc.Imprimir();
    fc.MostrarPreview = false;
    fc.Impressora = QStringLiteral("laser");
    fc.setNumCopias(2);
    fc.Imprimir();
    definirSaidaTela({});
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(paginas, 2u);
    EXPECT_TRUE(pedidos[0].preview);
    EXPECT_EQ(pedidos[0].arquivo, arquivo(QStringLiteral("boleto")));
    EXPECT_FALSE(pedidos[1].preview);
    EXPECT_FALSE(pedidos[1].setup);
    EXPECT_EQ(pedidos[1].copias, 2);
    EXPECT_EQ(pedidos[1].impressora, QStringLiteral("laser"));
}

TEST_F(ImpressaoPdf, DialogoDoPdfTrocaONomeOuCancela) {
    teste::RoteiroInstalado roteiro;
    fc.MostrarSetup = true;
    // Answers are taken in order: the first dialog is cancelled, the second names a file. Had the
    // cancel been ignored, the default boleto would exist after the first call.
    roteiro->textos = {std::nullopt, arquivo(QStringLiteral("escolhido.pdf"))};
    fc.Imprimir();
    EXPECT_FALSE(QFile::exists(arquivo(QStringLiteral("boleto"))));
    fc.Imprimir();
    EXPECT_TRUE(QFile::exists(arquivo(QStringLiteral("escolhido.pdf"))));
    // The name chosen in the dialog is written back to the printer's own setting.
    EXPECT_EQ(fc.NomeArquivo(), arquivo(QStringLiteral("escolhido.pdf")));
}
