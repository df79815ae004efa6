/*
 * Resolves stored Windows port names to a file, queue or device through ini/portas.ini and checks
 * that raw bytes arrive unchanged. SetUp points the application directory and the root of drive C
 * at a temporary folder, so C:\saida\lpt1.prn becomes C/saida/lpt1.prn inside it.
 */
#include "platform/caminhos.h"
#include "platform/impressora_bruta.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

class ImpressoraBruta : public ::testing::Test {
protected:
    void SetUp() override
    {
        definirDiretorioAplicacao(dir.path());
        definirRaizC(dir.filePath(QStringLiteral("C")));
        QDir(dir.path()).mkpath(QStringLiteral("ini"));
        QDir(dir.path()).mkpath(QStringLiteral("C/saida"));
        QFile f(dir.filePath(QStringLiteral("ini/portas.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; Windows ports of the stored settings\r\nLPT1=C:\\saida\\lpt1.prn\r\n\\\\caixa\\epson=fila:epson_tm\r\n"
                "COM2=/dev/usb/lp0\r\n");
    }
    QTemporaryDir dir;
};

TEST_F(ImpressoraBruta, PortasDoWindowsSeguemOArquivoDePortas)
{
    // Neither the lower case nor the trailing colon keeps the name from matching LPT1 in the file.
    const auto lpt = resolverDestino(QStringLiteral("lpt1:"));
    EXPECT_EQ(lpt.tipo, DestinoBruto::Tipo::Arquivo);
    EXPECT_EQ(lpt.alvo, dir.filePath(QStringLiteral("C/saida/lpt1.prn")));
    const auto fila = resolverDestino(QStringLiteral("\\\\CAIXA\\EPSON"));
    EXPECT_EQ(fila.tipo, DestinoBruto::Tipo::Fila);
    EXPECT_EQ(fila.alvo, QStringLiteral("epson_tm"));
    EXPECT_EQ(resolverDestino(QStringLiteral("COM2")).tipo, DestinoBruto::Tipo::Dispositivo);
    EXPECT_EQ(resolverDestino(QStringLiteral("fila:laser")).alvo, QStringLiteral("laser"));
    // A port that is not listed, an empty name and a queue name with a blank and a semicolon are
    // refused.
    for (const char* ruim : {"LPT2", "", "fila:a b;rm"})
        EXPECT_THROW(resolverDestino(QString::fromUtf8(ruim)), ErroImpressora) << ruim;
}

TEST_F(ImpressoraBruta, ArquivoRecebeOsBytesSemMudancaESobrescreve)
{
    const QByteArray primeiro("muito mais longo que o segundo\r\n");
    // The length is given because the data holds a zero byte, and the literal is split so that A
    // is not read as part of \x0f.
    const QByteArray bytes("\x1b@\x0f" "A\x87\x82\r\n\x00\xff", 10);
    // The longer text goes first, so a file that was not truncated would keep its tail.
    imprimirBruto(QStringLiteral("LPT1"), primeiro);
    imprimirBruto(QStringLiteral("LPT1"), bytes);
    QFile f(dir.filePath(QStringLiteral("C/saida/lpt1.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

TEST_F(ImpressoraBruta, FalhaAoAbrirEhInformada)
{
    EXPECT_THROW(imprimirBruto(dir.filePath(QStringLiteral("nao/existe/x.prn")), "x"), ErroImpressora);
}
