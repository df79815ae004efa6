#include "apoio.h"
#include "boleto/erro.h"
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

namespace {

std::unique_ptr<TDUVoBoleto> boletoItau() {
    auto b = teste::boletoBradesco();
    b->Banco.setTipoCobranca(cobItau);
    b->Cedente.setAgencia(QStringLiteral("57"));
    b->Cedente.setConta(QStringLiteral("12345"));
    return b;
}

TDUVoTitulo& tituloItau(TDUVoBoleto& b, const QString& carteira) {
    auto& t = teste::tituloPadrao(b);
    t.setCarteira(carteira);
    t.setNossoNumero(QStringLiteral("12345678"));
    return t;
}

QStringList remessa(TDUVoBoleto& b, TDUVoLayoutRemessa tipo) {
    QTemporaryDir pasta;
    b.DirArqRemessa = pasta.path();
    b.LayoutRemessa = tipo;
    QFile f(b.GerarRemessa(1));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList r = core::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    r.removeLast();
    return r;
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

TEST(ItauRemessa400, CabecalhoDetalheMultaETrailer) {
    auto b = boletoItau();
    tituloItau(*b, QStringLiteral("109"));  // a 2 % fine without a date
    const QStringList r = remessa(*b, c400);
    ASSERT_EQ(r.size(), 4);
    for (const QString& l : r)
        EXPECT_EQ(l.size(), 400);
    // No remittance number in the header.
    EXPECT_EQ(r[0], campos({"01REMESSA01", esq("COBRANCA", 15), "0057", "00", "12345", "6", br(8),
                            esq("OMBRISA COMERCIO LTDA", 30), "341", esq("BANCO ITAU SA", 15), "050325", br(294),
                            "000001"}));
    EXPECT_EQ(r[1], campos({"1", "02", "12345678000195", "0057", "00", "12345", "6", br(4), "0000", br(25), "12345678",
                            zs(13), "109", br(21), "I", "01", esq("000123/01", 10), "100325", "0000000015000", "341",
                            "00000", "01", "A", "010325", "00", "00", "0000000000005", "000000", zs(13), zs(13),
                            zs(13), "01", "00012345678909", esq("JOSÉ DA SILVA", 30), br(10),
                            esq("RUA DAS FLORES 100 AP 2", 40), esq("CENTRO", 12), "01310100", esq("SÃO PAULO", 15),
                            "SP", br(30), br(4), "110325", "00", " ", "000002"}));
    EXPECT_EQ(r[2], campos({"2", "2", "00000000", "0000000000200", br(371), "000003"}));
    EXPECT_EQ(r[3], campos({"9", br(393), "000004"}));
}

TEST(ItauRemessa400, SequenciaComEmailDoAvalistaEEspecie) {
    auto b = boletoItau();
    auto& a = tituloItau(*b, QStringLiteral("109"));
    a.PercentualMulta = 0;
    a.EspecieDoc = QStringLiteral(" DM ");
    auto& g = tituloItau(*b, QStringLiteral("175"));
    g.PercentualMulta = 0;
    g.EspecieDoc = QStringLiteral("dm");  // exact comparison: no known kind
    g.Sacado.SacadoAvalista.NomeAvalista = QStringLiteral("Maria Souza");
    g.Sacado.SacadoAvalista.Email = QStringLiteral("maria@exemplo.com");
    g.Sacado.SacadoAvalista.CNPJCPF = QStringLiteral("98765432100");
    g.Sacado.SacadoAvalista.Cidade = QStringLiteral("Recife");
    g.Sacado.SacadoAvalista.UF = QStringLiteral("PE");
    const QStringList r = remessa(*b, c400);
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[1].mid(147, 2), QStringLiteral("01"));
    EXPECT_EQ(r[1].right(6), QStringLiteral("000002"));
    EXPECT_EQ(r[2].mid(147, 2), QStringLiteral("00"));
    EXPECT_EQ(r[2].mid(351, 30), esq("MARIA SOUZA", 30));
    EXPECT_EQ(r[3], campos({"5", esq("MARIA@EXEMPLO.COM", 120), "01", "00098765432100", esq("  ", 40), br(12),
                            zs(8), esq("RECIFE", 15), "PE", br(180), "000004"}));
    EXPECT_EQ(r[4], campos({"9", br(393), "000005"}));  // titles + 2 lines
}

TEST(ItauRemessa400, CarteiraDeDetalhe61ComMensagens) {
    auto b = boletoItau();
    auto& t = tituloItau(*b, QStringLiteral("196"));
    t.SeuNumero = QStringLiteral("S1");
    t.LocalPagamento = QStringLiteral("Pagável em qualquer agência");
    t.Mensagem = {QStringLiteral("Não receber após o vencimento"), QString(75, u'x'), QStringLiteral("fim")};
    const QStringList r = remessa(*b, c400);
    ASSERT_EQ(r.size(), 4);
    // Digit over 0057 12345 196 12345678 is 7 (over 196 12345678 alone it would be 8).
    EXPECT_EQ(r[1], campos({"61", "0057", "00", "12345", "6", "196", "12345678", "7", "0", "R$  ",
                            "0000000015000", esq("S1", 10), "100325", "01", "A", "010325", "01",
                            "000012345678909", esq("JOSÉ DA SILVA", 30), br(9), esq("RUA DAS FLORES 100 AP 2", 40),
                            esq("CENTRO", 12), "01310100", esq("SÃO PAULO", 15), "SP", br(30), br(4),
                            esq("PAGAVEL EM QUALQUER AGENCIA", 55), br(55), "01", zs(15), br(31), "000002"}));
    EXPECT_EQ(r[2], campos({"62", esq("NãO RECEBER APóS O VENCIMENTO", 69), QString(69, u'X'), esq("FIM", 69),
                            br(69), br(69), br(47), "000003"}));
    EXPECT_EQ(r[3], campos({"9", br(393), "000004"}));
}
