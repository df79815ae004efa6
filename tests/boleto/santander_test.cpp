#include "apoio.h"
#include "core/codigo_pagina.h"
#include "febraban.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace boleto;
using teste::br;
using teste::campos;
using teste::esq;
using teste::zs;

TEST(SantanderBoleto, DigitoCaixasECodigoDeBarras) {
    auto b = teste::boletoBradesco();
    b->Banco.setTipoCobranca(cobSantander);
    b->Cedente.CodigoCedente = QStringLiteral("1234567");
    b->Cedente.Modalidade = QStringLiteral("101");
    b->Cedente.setAgencia(QStringLiteral("1234"));
    auto& t = teste::tituloPadrao(*b);
    // Weights 2 to 9 from the right; remainders 0 and 1 give 0.
    const struct {
        const char *nosso, *campo;
    } casos[] = {{"1", "000000000001 9"}, {"123", "000000000123 6"}, {"10", "000000000010 8"}};
    for (const auto& c : casos) {
        t.setNossoNumero(QLatin1String(c.nosso));
        EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QLatin1String(c.campo)) << c.nosso;
    }
    t.setNossoNumero(QStringLiteral("123"));
    t.setCarteira(QStringLiteral("5"));
    b->Banco.MontarCampoNossoNumero(t);
    EXPECT_EQ(t.Carteira(), QStringLiteral("101"));
    EXPECT_EQ(b->Banco.MontarCampoCodigoCedente(t), QStringLiteral("1234-5/1234567"));
    const QString cb = b->Banco.MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.left(4), QStringLiteral("0339"));
    EXPECT_EQ(cb.mid(19), QStringLiteral("9") + "1234567" + "0000000001236" + "0" + "101");
    EXPECT_EQ(teste::conferirLinhaDigitavel(b->Banco.MontarLinhaDigitavel(cb, t), cb), QString());
}

TEST(SantanderRemessa400, DetalheMensagensProtestoETotal) {
    auto b = teste::boletoBradesco();
    b->Banco.setTipoCobranca(cobSantander);
    b->Cedente.CodigoTransmissao = QStringLiteral("12345");
    b->Cedente.setAgencia(QStringLiteral("1234"));
    b->Cedente.setConta(QStringLiteral("12345"));
    auto& t = teste::tituloPadrao(*b);
    t.setCarteira(QStringLiteral("101"));
    t.setNossoNumero(QStringLiteral("123"));
    t.setValorDocumento(Dinheiro::de(10.00));
    t.setDataProtesto(QDate(2025, 3, 15));  // 5 days, no instructions: "06" goes into the first
    t.Mensagem = {QStringLiteral("linha 1"), QStringLiteral("linha 2"), QStringLiteral("linha 3")};
    auto& u = teste::tituloPadrao(*b);
    u.setCarteira(QStringLiteral("102"));
    u.setValorDocumento(Dinheiro::de(15.50));
    u.EspecieDoc = QStringLiteral("X");

    QTemporaryDir pasta;
    b->DirArqRemessa = pasta.path();
    QFile f(b->GerarRemessa(1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList r = core::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    r.removeLast();
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r[0], campos({"01REMESSA01", esq("COBRANCA", 15), "00000000000000012345", esq("OMBRISA COMERCIO LTDA", 30),
                            "033", esq("SANTANDER", 15), "050325", zs(16), br(275), "000", "000001"}));
    EXPECT_EQ(r[1], campos({"1", "02", "12345678000195", "12345000000000000000", br(25), "0000123", "6", "000000", " ",
                            "4", "0200", "00", zs(13), br(4), "000000", "5", "01", esq("000123/01", 10), "100325",
                            "0000000001000", "033", "12345", "01", "N", "010325", "06", "00", "0000000000005",
                            "000000", zs(13), zs(13), zs(13), "01", "00012345678909", esq("JOSÉ DA SILVA", 40),
                            esq("RUA DAS FLORES 100", 40), esq("CENTRO", 12), "01310100", esq("SÃO PAULO", 15), "SP",
                            br(30), " I", "5", "6", br(6), "05", " ", "000002"}));
    EXPECT_EQ(t.Instrucao1, QStringLiteral("06"));
    EXPECT_EQ(r[2], campos({"2", br(16), "00000000000000012345", br(10), "01", esq("LINHA 1", 50), br(283), "I", "5",
                            "6", br(9), "000003"}));
    EXPECT_EQ(r[4].right(6), QStringLiteral("000005"));
    EXPECT_EQ(r[5].mid(107, 1), QStringLiteral("4"));
    EXPECT_EQ(r[5].mid(142, 5), QStringLiteral("00000"));
    EXPECT_EQ(r[5].mid(147, 2), QStringLiteral(" X"));
    EXPECT_EQ(r[6], campos({"9", "000007", "0000000002550", zs(374), "000007"}));
}
