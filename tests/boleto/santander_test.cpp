#include "apoio.h"
#include "febraban.h"

#include <gtest/gtest.h>

using namespace boleto;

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
