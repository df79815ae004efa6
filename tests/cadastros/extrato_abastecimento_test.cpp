/*
 * Builds a supply slip, writes it to PDF in a temporary folder and reads it back with the external
 * tools pdfinfo and pdftotext, so page size and wording are judged from the finished file. The
 * other tests cover a logo that cannot be loaded and the registration number remembered between
 * uses. All share a fixture that points the application directory at a fresh folder before each
 * test, which is why remembered values never leak from one test to the next.
 */
#include "cadastros/extrato_abastecimento.h"
#include "core/erro.h"
#include "platform/caminhos.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only standard output is returned, and a program that is missing gives an empty string. The
// failure then shows up in the caller's expectations, not here.
QString rodar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Extrato : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    void SetUp() override { platform::definirDiretorioAplicacao(pasta.path()); }
    cadastros::ExtratoAbastecimento extrato() {
        cadastros::ExtratoAbastecimento e;
        // Brackets, markup characters, a percent sign, quotes and CRLF breaks are mixed on
        // purpose: the page test expects each line to come out literally, including [var.Insc],
        // which must not be replaced by the value of Insc.
        e.SubTexto = QStringLiteral("Linha [um] & <dois>\r\n100% \"três\"\r\n[var.Insc] ok");
        e.Insc = QStringLiteral("7788");
        e.Nome = QStringLiteral("LOJA CENTRO");
        e.Carro = cadastros::carroExtrato(QStringLiteral("PIPA 1"), QStringLiteral("2010/2011"));
        e.Placa = QStringLiteral("ABC1234");
        e.Qtdlitros = QStringLiteral("15000");
        e.Enderec = QStringLiteral("Rua A, 10\r\nBairro B");
        e.Telefone = QStringLiteral("2133334444");
        e.localabast = QStringLiteral("Poço 3");
        e.TextoInforme = cadastros::rodapePadraoExtrato();
        e.DataAtual = QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7));
        return e;
    }
};

TEST_F(Extrato, PaginaEstreitaComOsTextosComoDigitados) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    const QString arquivoLogo = pasta.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(arquivoLogo));
    cadastros::ExtratoAbastecimento e = extrato();
    e.Logo = arquivoLogo;
    const QString pdf = pasta.filePath(QStringLiteral("extrato.pdf"));
    platform::gravarPdf(cadastros::montarExtrato(e), pdf);

    const QString info = rodar(QStringLiteral("pdfinfo"), {pdf});
    // Points are 1/72 inch, so 240.94 x 595.28 is a page of 85 x 210 mm (85 / 25.4 * 72 = 240.94).
    // The pattern also accepts the rounded forms 241 and 595.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+(240\\.9\\d*|241) x 595(\\.2\\d*)? pts"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // simplified() turns line breaks and runs of spaces into single spaces, so a phrase is still
    // found when the layout wraps it.
    const QString texto = rodar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    for (const QString& esperado :
         {QStringLiteral("EXTRATO DE ABASTECIMENTO"), QStringLiteral("Qtd Abastecida: 15000 litros"),
          QStringLiteral("Linha [um] & <dois>"), QStringLiteral("100% \"três\""), QStringLiteral("[var.Insc] ok"),
          QStringLiteral("PIPA 1 - 2010/2011"), QStringLiteral("16/12/2026 09:05:07"), QStringLiteral("Bairro B"),
          QStringLiteral("durante o transporte"), QStringLiteral("7788")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    EXPECT_EQ(cadastros::carroExtrato({}, {}), QString());
}

TEST_F(Extrato, LogoIlegivelDaMensagemClara) {
    QFile falso(pasta.filePath(QStringLiteral("logo.png")));
    ASSERT_TRUE(falso.open(QIODevice::WriteOnly));
    falso.write("não é imagem");
    falso.close();
    // One path exists but holds no image, the other does not exist; both must raise core::Erro
    // with the path in its text.
    for (const QString& caminho : {falso.fileName(), pasta.filePath(QStringLiteral("nao_existe.png"))}) {
        cadastros::ExtratoAbastecimento e = extrato();
        e.Logo = caminho;
        try {
            cadastros::montarExtrato(e);
            ADD_FAILURE() << caminho.toStdString();
        } catch (const core::Erro& erro) {
            EXPECT_TRUE(erro.texto().contains(caminho));
        }
    }
}

TEST_F(Extrato, InscricaoVoltaNaProximaAbertura) {
    EXPECT_EQ(cadastros::inscricaoLembrada(), QString());
    cadastros::lembrarInscricao(QStringLiteral("123-A"));
    EXPECT_EQ(cadastros::inscricaoLembrada(), QStringLiteral("123-A"));
    cadastros::lembrarInscricao(QStringLiteral("9"));
    EXPECT_EQ(cadastros::inscricaoLembrada(), QStringLiteral("9"));

    // a folder the program may not write keeps the last number and says so
    platform::definirDiretorioAplicacao(pasta.filePath(QStringLiteral("nao_existe")));
    EXPECT_THROW(cadastros::lembrarInscricao(QStringLiteral("1")), core::Erro);
    platform::definirDiretorioAplicacao(pasta.path());
    EXPECT_EQ(cadastros::inscricaoLembrada(), QStringLiteral("9"));
}

}  // namespace
