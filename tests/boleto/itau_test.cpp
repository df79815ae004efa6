#include "apoio.h"
#include "boleto/erro.h"
#include "febraban.h"

#include <gtest/gtest.h>

using namespace boleto;

namespace {

std::unique_ptr<TDUVoBoleto> boletoItau() {
    auto b = teste::boletoBradesco();
    b->Banco.setTipoCobranca(cobItau);
    b->Cedente.setAgencia(QStringLiteral("57"));
    b->Cedente.setConta(QStringLiteral("12345"));
    return b;
}

}  // namespace

TEST(ItauBoleto, DigitoCurtoOuLongoPelaCarteira) {
    auto b = boletoItau();
    auto& t = teste::tituloPadrao(*b);
    t.setCarteira(QStringLiteral("109"));
    t.setNossoNumero(QStringLiteral("12345678"));
    // Over 0057 12345 109 12345678: a digit taken over the wallet and number alone would be 1.
    EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QStringLiteral("109/12345678-0"));
    t.setCarteira(QStringLiteral("112"));  // a short-list wallet: over 112 12345678 only
    EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QStringLiteral("112/12345678-5"));
    EXPECT_EQ(b->Banco.MontarCampoCodigoCedente(t), QStringLiteral("0057/12345-6"));
    EXPECT_EQ(b->Banco.MontarCampoCarteira(t), QStringLiteral("112"));
    EXPECT_THROW(t.setNossoNumero(QStringLiteral("123456789")), Erro);
    EXPECT_EQ(t.NossoNumero(), QStringLiteral("12345678"));
}

TEST(ItauBoleto, CodigoDeBarrasELinhaDigitavel) {
    auto b = boletoItau();
    auto& t = teste::tituloPadrao(*b);
    t.setCarteira(QStringLiteral("109"));
    t.setNossoNumero(QStringLiteral("12345678"));
    const QString cb = b->Banco.MontarCodigoBarras(t);
    EXPECT_EQ(cb, QStringLiteral("34191101600000150001091234567800057123456000"));
    const QString linha = b->Banco.MontarLinhaDigitavel(cb, t);
    EXPECT_EQ(linha, QStringLiteral("34191.09123 34567.800056 71234.560002 1 10160000015000"));
    EXPECT_EQ(teste::conferirLinhaDigitavel(linha, cb), QString());
}
