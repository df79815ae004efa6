/*
 * Pins down the Itaú rules: check digits, barcode and typeable line, and the remittance files of
 * 400 and 240 columns. Titles come from the Bradesco fixture switched to Itaú; GerarRemessa writes
 * them to a temporary folder and the file is read back as lines. These are compared field by field
 * or by zero-based column, so a field of the wrong width shows in what follows it. Record numbers
 * and totals run while a file is written, so some tests produce a second file from the same
 * component.
 */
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

// The bank is switched before branch and account are set, because the setters fill to the current
// bank's lengths: under Bradesco 12345 would become 0012345, while here it stays at five digits
// and 57 becomes 0057.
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

// The folder lasts until the function returns, so the file is read in full before it is removed.
// If it cannot be opened, the empty list fails the caller's line count.
QStringList remessa(TDUVoBoleto& b, TDUVoLayoutRemessa tipo) {
    QTemporaryDir pasta;
    b.DirArqRemessa = pasta.path();
    b.LayoutRemessa = tipo;
    QFile f(b.GerarRemessa(1));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Windows-1252 uses one byte per character, so columns in the decoded lines match those in the
    // file.
    QStringList r = core::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    // The file ends with a line break, which leaves an empty last piece after the split.
    r.removeLast();
    return r;
}

}  // namespace

TEST(ItauBoleto, DigitoPelaRegraDoBanco) {
    // Only wallets 126, 131, 146, 150 and 168 take the digit over wallet and number alone.
    const struct {
        // Weights 2 and 1 alternate from the right, the digits of each product are added, and the
        // check digit takes the sum up to the next ten. 146 00007416 sums to 28, giving 2. For 104
        // the branch and account come in too: 0649 32895 104 00225241 sums to 76, giving 4.
        const char *agencia, *conta, *carteira, *numero, *digito;
    } casos[] = {
        {"1575", "17976", "146", "00007416", "2"},
        {"0649", "32895", "104", "00225241", "4"},
    };
    for (const auto& c : casos) {
        auto b = boletoItau();
        b->Cedente.setAgencia(QLatin1String(c.agencia));
        b->Cedente.setConta(QLatin1String(c.conta));
        auto& t = teste::tituloPadrao(*b);
        t.setCarteira(QLatin1String(c.carteira));
        t.setNossoNumero(QLatin1String(c.numero));
        EXPECT_EQ(b->Banco.BancoClass()->CalcularDigitoVerificador(t), QLatin1String(c.digito)) << c.carteira;
    }
}

TEST(ItauBoleto, CarteirasDeCampoLivreEspecialRecusadas) {
    auto b = boletoItau();
    auto& t = teste::tituloPadrao(*b);
    t.setNossoNumero(QStringLiteral("12345678"));
    for (const char* carteira : {"106", "107", "122", "142", "143", "195", "196", "198"}) {
        // The setter accepts these wallets; it is the barcode that refuses them. A remittance with
        // wallet 196 is still written, as a later test shows.
        t.setCarteira(QLatin1String(carteira));
        EXPECT_THROW(b->Banco.MontarCodigoBarras(t), Erro) << carteira;
    }
    // The same title with an ordinary wallet goes through, so the refusals came from the wallet.
    t.setCarteira(QStringLiteral("109"));
    EXPECT_EQ(b->Banco.MontarCodigoBarras(t).size(), 44);
}

TEST(ItauBoleto, DigitoCurtoOuLongoPelaCarteira) {
    auto b = boletoItau();
    auto& t = teste::tituloPadrao(*b);
    t.setCarteira(QStringLiteral("109"));
    t.setNossoNumero(QStringLiteral("12345678"));
    // Over 0057 12345 109 12345678: a digit taken over the wallet and number alone would be 1.
    EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QStringLiteral("109/12345678-0"));
    t.setCarteira(QStringLiteral("112"));  // not one of the bank's five short wallets: branch and account count
    // Wallet 112 adds 7 instead of 11: the sum is 76 and the digit 4.
    EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QStringLiteral("112/12345678-4"));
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
    // From the left: bank 341, currency 9, check digit 1, due factor 1016, ten digits of cents,
    // wallet 109, number 12345678 with digit 0, branch 0057, account 12345 with digit 6 and three
    // zeros. The factor starts again at 1000 after 9999, and 1016 lies sixteen days past that
    // restart.
    EXPECT_EQ(cb, QStringLiteral("34191101600000150001091234567800057123456000"));
    const QString linha = b->Banco.MontarLinhaDigitavel(cb, t);
    // The last 25 barcode digits are split 5, 10 and 10, each part closed by a digit of its own,
    // with bank and currency opening the first. The general digit 1, the factor and the value
    // follow.
    EXPECT_EQ(linha, QStringLiteral("34191.09123 34567.800056 71234.560002 1 10160000015000"));
    EXPECT_EQ(teste::conferirLinhaDigitavel(linha, cb), QString());
}

TEST(ItauRemessa400, CabecalhoDetalheMultaETrailer) {
    auto b = boletoItau();
    tituloItau(*b, QStringLiteral("109"));  // a 2 % fine without a date
    const QStringList r = remessa(*b, c400);
    // Header, title, fine and trailer: the fine takes a record of its own, with 2 % written in
    // hundredths as 200.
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
                            zs(13), "01", "00012345678909", esq("JOSE DA SILVA", 30), br(10),
                            esq("RUA DAS FLORES 100 AP 2", 40), esq("CENTRO", 12), "01310100", esq("SAO PAULO", 15),
                            "SP", br(30), br(4), "110325", "00", " ", "000002"}));
    // The fine starts the day after the due date, written with the year in four digits.
    EXPECT_EQ(r[2], campos({"2", "2", "11032025", "0000000000200", br(371), "000003"}));
    EXPECT_EQ(r[3], campos({"9", br(393), "000004"}));
}

TEST(ItauRemessa400, SequenciaComEmailDoAvalistaEEspecie) {
    auto b = boletoItau();
    auto& a = tituloItau(*b, QStringLiteral("109"));
    // A zero fine drops the fine record, so the line numbers below depend on the titles and the
    // e-mail record alone.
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
    // Column 147 holds the kind code: " DM " is trimmed and gives 01, while dm falls back to 00.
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
    // Wallet 196 switches the detail from type 1 to type 61 and puts the messages in a type 62
    // record. The fixture's 2 % fine adds no record here, so the file has four lines.
    auto& t = tituloItau(*b, QStringLiteral("196"));
    t.SeuNumero = QStringLiteral("S1");
    t.LocalPagamento = QStringLiteral("Pagável em qualquer agência");
    // Type 62 has five slots of 69 columns; the 75-letter line is cut to 69 rather than carried
    // into the next slot.
    t.Mensagem = {QStringLiteral("Não receber após o vencimento"), QString(75, u'x'), QStringLiteral("fim")};
    const QStringList r = remessa(*b, c400);
    ASSERT_EQ(r.size(), 4);
    // Digit over 0057 12345 196 12345678 is 7 (over 196 12345678 alone it would be 8).
    EXPECT_EQ(r[1], campos({"61", "0057", "00", "12345", "6", "196", "12345678", "7", "0", "R$  ",
                            "0000000015000", esq("S1", 10), "100325", "01", "A", "010325", "01",
                            "000012345678909", esq("JOSE DA SILVA", 30), br(9), esq("RUA DAS FLORES 100 AP 2", 40),
                            esq("CENTRO", 12), "01310100", esq("SAO PAULO", 15), "SP", br(30), br(4),
                            esq("PAGAVEL EM QUALQUER AGENCIA", 55), br(55), "01", zs(15), br(31), "000002"}));
    EXPECT_EQ(r[2], campos({"62", esq("NAO RECEBER APOS O VENCIMENTO", 69), QString(69, u'X'), esq("FIM", 69),
                            br(69), br(69), br(47), "000003"}));
    EXPECT_EQ(r[3], campos({"9", br(393), "000004"}));
}

TEST(ItauRemessa240, UmRegistroComCabecalhosSegmentosETotais) {
    auto b = boletoItau();
    auto& t = tituloItau(*b, QStringLiteral("109"));
    // This layout matches the kind without regard to case: dm gives 01, where the 400-column file
    // gives 00.
    t.EspecieDoc = QStringLiteral("dm");
    t.Sacado.CEP = QStringLiteral("12345-678");
    const QStringList r = remessa(*b, c240);
    // File header, batch header, segments P, Q and R, batch trailer and file trailer.
    ASSERT_EQ(r.size(), 7);
    for (const QString& l : r)
        EXPECT_EQ(l.size(), 240);
    EXPECT_EQ(r[0], campos({"341", "0000", "0", br(9), "2", "12345678000195", br(20), "0", "0057", " ", zs(7), "12345",
                            " ", "6", esq("OMBRISA COMERCIO LTDA", 30), esq("BANCO ITAU SA", 30), br(10), "1",
                            "05032025", "143015", "000000", "040", "00000", br(54), "000", br(12)}));
    EXPECT_EQ(r[1], campos({"341", "0001", "1", "R", "01", "00", "030", " ", "2", "012345678000195", br(20), "0",
                            "0057", " ", zs(7), "12345", " ", "6", esq("OMBRISA COMERCIO LTDA", 30), br(80), zs(8),
                            "05032025", zs(8), br(33)}));
    // Not upper-cased: the payer's name keeps its letters as typed.
    EXPECT_EQ(r[2], campos({"341", "0001", "3", "00001", "P", " ", "01", "0", "0057", " ", zs(7), "12345", " ", "6",
                            "109", "12345678", "0", br(8), "00000", esq("000123/01", 10), br(5), "10032025",
                            "000000000015000", "00000", "0", "01", "A", "01032025", "0", "11032025",
                            "000000000000005", "0", zs(8), zs(15), zs(15), zs(15), br(25), "0", "00", "0", "00",
                            "0000000000000 "}));
    EXPECT_EQ(r[3], campos({"341", "0001", "3", "00002", "Q", " ", "01", "1", "000012345678909",
                            esq("JOSE DA SILVA", 30), br(10), esq("RUA DAS FLORES 100 AP 2", 40), esq("CENTRO", 15),
                            "12345678", esq("SAO PAULO", 15), "SP", "0", zs(15), br(30), br(10), "000", br(28)}));
    // A 2 % fine with no date starts the day after the due date.
    EXPECT_EQ(r[4], campos({"341", "0001", "3", "00003", "R", " ", "01", "0", zs(8), zs(15), "0", zs(8), zs(15), "2",
                            "11032025", "000000000000200", br(10), br(40), br(60), zs(8), zs(8), " ", zs(12), br(2),
                            "0", br(9)}));
    // The batch counts five records, its own header and trailer included, and one title of 15000
    // cents; the file trailer counts seven lines.
    EXPECT_EQ(r[5], campos({"341", "0001", "5", br(9), "000005", "000001", "00000000000015000", "000000", zs(17),
                            zs(46), zs(8), br(117)}));
    EXPECT_EQ(r[6], campos({"341", "9999", "9", br(9), "000001", "000007", "000000", br(205)}));

    // An empty account digit still fills its position; a wallet-and-number digit here would be 1, not 0.
    b->Cedente.ContaDigito.clear();
    // The generators are called directly because GerarRemessa refuses an issuer without an account
    // digit.
    const QStringList h = b->Banco.GerarRegistroHeader240(1).split(QStringLiteral("\r\n"));
    EXPECT_EQ(h[0].mid(71, 1), QStringLiteral("0"));
    EXPECT_EQ(h[1].mid(72, 1), QStringLiteral("0"));
    const QString p = b->Banco.GerarRegistroTransacao240(t).left(240);
    EXPECT_EQ(p.mid(36, 1), QStringLiteral("0"));
    EXPECT_EQ(p.mid(48, 1), QStringLiteral("0"));
}

TEST(ItauRemessa240, BaixaSemSegmentoRCodigosEArquivosSeguidos) {
    auto b = boletoItau();
    const struct {
        const char* especie;
        const char* codigo;
    } especies[] = {{"BDP", "18"}, {"XX", "99"}, {"Dm", "01"}};
    for (const auto& e : especies) {
        auto& t = tituloItau(*b, QStringLiteral("109"));
        t.EspecieDoc = QLatin1String(e.especie);
    }
    b->ListadeBoletos[1].OcorrenciaOriginal.Tipo = toRemessaBaixar;
    b->ListadeBoletos[1].DataBaixa = QDate(2025, 4, 9);  // 30 days after the due date
    b->ListadeBoletos[2].CodigoNegativacao = cnNegativar;
    const QStringList r = remessa(*b, c240);
    ASSERT_EQ(r.size(), 12);
    // A write-off has no segment R, so the three titles take three, two and three records,
    // numbered on from one title to the next.
    const char* segmentos[] = {"00001P", "00002Q", "00003R", "00004P", "00005Q", "00006P", "00007Q", "00008R"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r[2 + i].mid(8, 6), QLatin1String(segmentos[i])) << i;
    EXPECT_EQ(r[2].mid(106, 2), QStringLiteral("18"));
    EXPECT_EQ(r[5].mid(106, 2), QStringLiteral("99"));
    EXPECT_EQ(r[5].mid(15, 2), QStringLiteral("02"));
    // Code 1 is followed by the days from the due date to DataBaixa.
    EXPECT_EQ(r[5].mid(223, 3), QStringLiteral("130"));
    EXPECT_EQ(r[7].mid(106, 2), QStringLiteral("01"));
    EXPECT_EQ(r[7].mid(220, 3), QStringLiteral("700"));
    // Eight segments plus batch header and trailer make 10 records, for three titles of 15000
    // cents, 45000 in total. The file's own header and trailer bring it to 12 lines.
    EXPECT_EQ(r[10].mid(17, 29), QStringLiteral("000010000003") + QStringLiteral("00000000000045000"));
    EXPECT_EQ(r[11].mid(23, 6), QStringLiteral("000012"));

    // The next file starts again at 1 and a zero total.
    b->ListadeBoletos.Clear();
    tituloItau(*b, QStringLiteral("109"));
    const QStringList s = remessa(*b, c240);
    ASSERT_EQ(s.size(), 7);
    EXPECT_EQ(s[2].mid(8, 6), QStringLiteral("00001P"));
    EXPECT_EQ(s[5].mid(17, 29), QStringLiteral("000005000001") + QStringLiteral("00000000000015000"));
}

TEST(ItauRemessa240, ArquivoQueFalhouNaoDeixaContadores) {
    auto b = boletoItau();
    tituloItau(*b, QStringLiteral("109"));
    auto& ruim = tituloItau(*b, QStringLiteral("109"));
    ruim.Sacado.CNPJCPF = QStringLiteral("12ABC345000180");  // refused by the numeric field
    // The same component writes again after this refusal, so counts left behind would show in the
    // first segment number and in the totals.
    EXPECT_THROW(remessa(*b, c240), Erro);
    ruim.Sacado.CNPJCPF = QStringLiteral("12345678909");
    const QStringList r = remessa(*b, c240);
    ASSERT_EQ(r.size(), 10);
    EXPECT_EQ(r[2].mid(8, 6), QStringLiteral("00001P"));
    // Two titles give six segments, eight records with the batch header and trailer, and 30000
    // cents.
    EXPECT_EQ(r[8].mid(17, 29), QStringLiteral("000008000002") + QStringLiteral("00000000000030000"));
}
