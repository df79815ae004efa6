/*
 * Checks the Caixa rules: our number, issuer box, free field, typeable line and the 400 and 240
 * column remittance files. boletoCaixa turns the Bradesco fixture into a Caixa one, tituloCaixa
 * adds a title with its wallet and number, and remessa400 or remessa240 generates a file and
 * returns its records. The typeable line is also verified by the separate arithmetic of
 * febraban.h. Generating a 400 file changes the title's instructions, so a title read afterwards
 * may differ from what the test set.
 */
#include "apoio.h"
#include "boleto/bancos/caixa.h"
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

std::unique_ptr<TDUVoBoleto> boletoCaixa() {
    auto b = teste::boletoBradesco();
    b->Banco.setTipoCobranca(cobCaixaEconomica);
    b->Cedente.setAgencia(QStringLiteral("1234"));
    // The sum 1 x 2 + 2 x 3 + 3 x 4 + 4 x 5 + 5 x 6 + 6 x 7 = 112 leaves 2 modulo 11, and 11 - 2 =
    // 9.
    b->Cedente.CodigoCedente = QStringLiteral("654321");  // digit 9; weights 2..9 with the bare remainder give 2
    return b;
}

// Returns the new title by reference, so a test can go on changing the very title the file is made
// from. With the issuer as emitter the modality is 14 or 24 until a test changes CarteiraEnvio.
TDUVoTitulo& tituloCaixa(TDUVoBoleto& b, const QString& carteira, const QString& nosso) {
    auto& t = teste::tituloPadrao(b);
    t.setCarteira(carteira);
    t.setNossoNumero(nosso);
    t.CarteiraEnvio = tceCedente;
    return t;
}

QStringList remessa400(TDUVoBoleto& b) {
    // Declared before the QFile, so the file is closed before the directory is deleted on return.
    // The boleto keeps the path of the deleted directory, which is why each call sets a new one.
    QTemporaryDir pasta;
    b.DirArqRemessa = pasta.path();
    b.LayoutRemessa = c400;
    QFile f(b.GerarRemessa(7));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList r = core::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    // Drops the empty piece after the closing CRLF; a failed open returns no records and fails the
    // caller's size check.
    r.removeLast();
    return r;
}

}  // namespace

TEST(CaixaBoleto, NossoNumeroPelaCarteiraEEmissor) {
    auto b = boletoCaixa();
    auto& t = tituloCaixa(*b, QStringLiteral("RG"), QStringLiteral("123"));
    EXPECT_EQ(t.NossoNumero(), QStringLiteral("000000000000123"));
    // The first modality digit is the wallet (RG 1, SR 2), the second the emitter (bank 1, issuer
    // 4). With weights 2 to 9 from the right, 123 adds 16 and the prefix 14 adds 4 x 9 + 1 x 2 =
    // 38: 54 has remainder 10, digit 1.
    EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QStringLiteral("14000000000000123-1"));
    t.setCarteira(QStringLiteral("SR"));
    t.CarteiraEnvio = tceBanco;
    // The prefix enters the check digit: 21 adds only 13, and 16 + 13 = 29 has remainder 7, digit
    // 4.
    EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QStringLiteral("21000000000000123-4"));
    t.setCarteira(QStringLiteral("RG"));
    t.CarteiraEnvio = tceCedente;
    t.setNossoNumero(QStringLiteral("9"));  // remainder 10 gives 0
    // 38 from the prefix plus 9 x 2 is 56, remainder 1; the resulting 10 does not fit one column
    // and becomes 0.
    EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QStringLiteral("14000000000000009-0"));
    EXPECT_EQ(b->Banco.MontarCampoCodigoCedente(t), QStringLiteral("1234/654321-9"));
    EXPECT_EQ(b->Banco.LocalPagamento(), QStringLiteral("Preferencialmente nas Casas Lotéricas até o valor limite"));
    // Wallets are matched by exact case, so lower-case rg is refused.
    t.setCarteira(QStringLiteral("rg"));
    try {
        b->Banco.MontarCampoNossoNumero(t);
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Carteira Inválida.\r\nUtilize \"RG\" ou \"SR\""));
    }
    EXPECT_THROW(b->Banco.MontarCodigoBarras(t), Erro);
}

TEST(CaixaBoleto, CampoLivreELinhaDigitavel) {
    auto b = boletoCaixa();
    auto& t = tituloCaixa(*b, QStringLiteral("RG"), QStringLiteral("123"));
    const QString cb = b->Banco.MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.left(3), QStringLiteral("104"));
    // Code and digit, then the fifteen-digit number cut into 3, 3 and 9 with the modality digits 1
    // and 4 between the parts. The last digit covers the 24 before it: weighted sum 216, remainder
    // 7, digit 4.
    EXPECT_EQ(cb.mid(19), QStringLiteral("654321") + "9" + "000" + "1" + "000" + "4" + "000000123" + "4");
    // An empty result means that the field digits, the general digit and the barcode rebuilt from
    // the line agree; otherwise the text names the mismatch.
    EXPECT_EQ(teste::conferirLinhaDigitavel(b->Banco.MontarLinhaDigitavel(cb, t), cb), QString());
}

// The issuer box shows the code and digit the barcode carries (free field positions 1-7, barcode 20-26); a
// code longer than the six positions of the barcode and of the files is refused, in the box as in the bars.
TEST(CaixaBoleto, QuadroDoCedenteIgualAoCodigoDeBarras) {
    // A null quadro marks a code that must be refused. For 12345 the sum is 50, remainder 6, digit
    // 5; the zero that pads it in the barcode adds nothing to the sum, so box and barcode share
    // the digit although only the barcode is padded.
    const struct {
        const char *codigo, *quadro, *barras;
    } casos[] = {
        {"654321", "1234/654321-9", "6543219"},
        {"12345", "1234/12345-5", "0123455"},
        {"4567890", nullptr, nullptr},
    };
    for (const auto& c : casos) {
        auto b = boletoCaixa();
        b->Cedente.CodigoCedente = QLatin1String(c.codigo);
        auto& t = tituloCaixa(*b, QStringLiteral("RG"), QStringLiteral("123"));
        if (!c.quadro) {
            try {
                b->Banco.MontarCampoCodigoCedente(t);
                FAIL() << c.codigo;
            } catch (const Erro& e) {
                EXPECT_TRUE(e.texto().startsWith(QStringLiteral("O código do cedente \"4567890\" tem mais de 6 "
                                                                "posições")))
                    << e.texto().toStdString();
            }
            EXPECT_THROW(b->Banco.MontarCodigoBarras(t), Erro) << c.codigo;
            continue;
        }
        const QString quadro = b->Banco.MontarCampoCodigoCedente(t);
        EXPECT_EQ(quadro, QLatin1String(c.quadro)) << c.codigo;
        const QString cb = b->Banco.MontarCodigoBarras(t);
        EXPECT_EQ(cb.mid(19, 7), QLatin1String(c.barras)) << c.codigo;
        EXPECT_EQ(quadro.right(1), cb.mid(25, 1)) << c.codigo;
    }
}

TEST(CaixaRemessa400, CabecalhoDetalheMensagemETrailer) {
    auto b = boletoCaixa();
    b->Cedente.Convenio = QStringLiteral("123456");  // six characters: record "1"
    auto& t = tituloCaixa(*b, QStringLiteral("RG"), QStringLiteral("123"));
    // Only the digits are expected in the 25 column field, right aligned: 23 blanks and 77.
    t.SeuNumero = QStringLiteral("A-77");
    t.Instrucao1 = QStringLiteral("09");  // replaced by the layout
    // The three lines share one message record, 40 columns each, in plain capitals.
    t.Mensagem = {QStringLiteral("não receber após o vencimento"), QStringLiteral("linha 2"), QStringLiteral("3")};
    auto& s = tituloCaixa(*b, QStringLiteral("RG"), QStringLiteral("5"));
    s.CarteiraEnvio = tceBanco;  // modality 11: no our number of ours
    s.PercentualMulta = 2;
    s.ValorMoraJuros = {};
    const QStringList r = remessa400(*b);
    // Header, detail and message of t, detail of s, which has no message, and trailer.
    ASSERT_EQ(r.size(), 5);
    for (const QString& l : r)
        EXPECT_EQ(l.size(), 400);
    EXPECT_EQ(r[0], campos({"01REMESSA01", esq("COBRANCA", 15), "1234", "654321", br(10),
                            esq("OMBRISA COMERCIO LTDA", 30), "104", esq("C ECON FEDERAL", 15), "050325", br(289),
                            "00007", "000001"}));
    // 2 % of 150.00 is 300 cents; a fine without a date takes the interest date.
    EXPECT_EQ(r[1], campos({"1", "02", "12345678000195", "1234", "654321", "20", "00", QString(23, u' ') + "77", "14",
                            "000000000000123", br(3), " ", "110325", "0", br(22), "01", "01", esq("000123/01", 10),
                            "100325", "0000000015000", "104", "00000", "01", "A", "010325", "02", "00",
                            "0000000000005", "000000", zs(13), zs(13), zs(13), "01", "00012345678909",
                            esq("JOSE DA SILVA", 40), esq("RUA DAS FLORES, 100 AP 2", 40), esq("CENTRO", 12),
                            "01310100", esq("SAO PAULO", 15), "SP", "110325", "0000000300", esq("JOSE DA SILVA", 22),
                            "00", "99", "1", "000002"}));
    EXPECT_EQ(r[2], campos({"2", "02", "12345678000195", "1234", "654321", br(4), br(25), "14", "000000000000123",
                            br(33), "01", "01", br(29), "104", esq("NAO RECEBER APOS O VENCIMENTO", 40),
                            esq("LINHA 2", 40), esq("3", 40), br(120), br(12), "000003"}));
    // Generation writes the codes it used back to the title, so the 09 set above is gone after the
    // call.
    EXPECT_EQ(t.Instrucao1, QStringLiteral("02"));
    EXPECT_EQ(t.Instrucao2, QStringLiteral("00"));
    // Number 5 was set on the title, yet modality 11 sends fifteen zeros.
    EXPECT_EQ(r[3].mid(56, 17), QStringLiteral("11") + zs(15));
    // no interest date either: the fine starts the day after the due date
    EXPECT_EQ(r[3].mid(351, 16), QStringLiteral("110325") + "0000000300");
    EXPECT_EQ(r[3].right(6), QStringLiteral("000004"));
    EXPECT_EQ(r[4], campos({"9", br(393), "000005"}));
}

TEST(CaixaRemessa400, ConvenioLongoDescontoSemDataEProtesto) {
    auto b = boletoCaixa();
    // Seven digits, here between blanks, select the type 7 detail instead of type 1.
    b->Cedente.Convenio = QStringLiteral(" 1234567 ");
    auto& t = tituloCaixa(*b, QStringLiteral("SR"), QStringLiteral("123"));
    t.ValorDesconto = Dinheiro::de(10);
    t.setDataProtesto(QDate(2025, 3, 15));
    const QStringList r = remessa400(*b);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[1].left(1), QStringLiteral("7"));
    EXPECT_EQ(r[1].mid(56, 2), QStringLiteral("24"));
    EXPECT_EQ(r[1].mid(83, 1), QStringLiteral("1"));
    // A discount without a date fills the date columns with sevens.
    EXPECT_EQ(r[1].mid(173, 6), QStringLiteral("777777"));
    // The protest date turns the first instruction from 02 into 01. The days field, 99 in the test
    // before, then holds the 5 days from 10 to 15 March.
    EXPECT_EQ(r[1].mid(156, 4), QStringLiteral("0100"));
    EXPECT_EQ(r[1].mid(391, 2), QStringLiteral("05"));
}

namespace {

// Same steps as remessa400 in the 240 layout. If GerarRemessa throws, unwinding still removes the
// directory, and the boleto keeps the path and layout set here.
QStringList remessa240(TDUVoBoleto& b) {
    QTemporaryDir pasta;
    b.DirArqRemessa = pasta.path();
    b.LayoutRemessa = c240;
    QFile f(b.GerarRemessa(7));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList r = core::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    r.removeLast();
    return r;
}

}  // namespace

TEST(CaixaRemessa240, UmTituloSemMensagens) {
    auto b = boletoCaixa();
    b->Cedente.CodigoCedente = QStringLiteral("12345");
    // Changes the closing text of the file header to REMESSA-TESTE.
    b->Homologacao = true;
    auto& t = tituloCaixa(*b, QStringLiteral("RG"), QStringLiteral("123"));
    // A due date years before the file date of 5 March 2025 goes through unchanged, and the fine
    // date follows it to 11 May 2020.
    t.setVencimento(QDate(2020, 5, 10));
    t.DataMoraJuros = {};  // interest with no date: code "1", date zeros
    const QStringList r = remessa240(*b);
    ASSERT_EQ(r.size(), 7);
    for (const QString& l : r)
        EXPECT_EQ(l.size(), 240);
    EXPECT_EQ(r[0], campos({"104", "0000", "0", br(9), "2", "12345678000195", zs(20), "01234", "5", "012345", zs(7), "0",
                            esq("OMBRISA COMERCIO LTDA", 30), esq("CAIXA ECONOMICA FEDERAL", 30), br(10), "1",
                            "05032025", "143015", "000007", "050", zs(5), br(20), esq("REMESSA-TESTE", 20), br(4),
                            br(25)}));
    EXPECT_EQ(r[1], campos({"104", "0001", "1", "R", "01", "00", "030", " ", "2", "012345678000195", "012345", zs(14),
                            "01234", "5", "012345", zs(7), "0", esq("OMBRISA COMERCIO LTDA", 30), br(80), "00000007",
                            "05032025", zs(8), br(33)}));
    EXPECT_EQ(r[2], campos({"104", "0001", "3", "00001", "P", " ", "01", "01234", "5", "123450", zs(11), "14",
                            "000000000000123", "112", "20", esq("000123/01", 11), br(4), "10052020",
                            "000000000015000", zs(5), "0", "02", "A", "01032025", "1", zs(8), "000000000000005", "0",
                            zs(8), zs(15), zs(15), zs(15), esq("000123/01", 25), "3", "00", "1", "000", "09", zs(10),
                            " "}));
    EXPECT_EQ(r[3], campos({"104", "0001", "3", "00002", "Q", " ", "01", "1", "000012345678909",
                            esq("JOSE DA SILVA", 40), esq("RUA DAS FLORES 100 AP 2", 40), esq("CENTRO", 15), "01310100",
                            esq("SAO PAULO", 15), "SP", "0", zs(15), br(40), br(3), br(20), br(8)}));
    // A 2 % fine without a date: the day after the due date.
    EXPECT_EQ(r[4], campos({"104", "0001", "3", "00003", "R", " ", "01", "0", zs(8), zs(15), "0", zs(8), zs(15), "2",
                            "11052020", "000000000000200", br(10), br(40), br(40), br(50), br(11)}));
    // Five records in the batch (header, three segments and this trailer), one title, and 150.00
    // as cents in 17 columns.
    EXPECT_EQ(r[5], campos({"104", "0001", "5", br(9), "000005", "000001", "00000000000015000", zs(6), zs(17), zs(6),
                            zs(17), br(31), br(117)}));
    EXPECT_EQ(r[6], campos({"104", "9999", "9", br(9), "000001", "000007", br(6), br(205)}));
}

TEST(CaixaRemessa240, SegmentoSPelasLinhasEArquivosSeguidos) {
    auto b = boletoCaixa();
    auto& um = tituloCaixa(*b, QStringLiteral("RG"), QStringLiteral("1"));
    um.Mensagem = {QStringLiteral("primeira"), QStringLiteral("segunda")};
    auto& tres = tituloCaixa(*b, QStringLiteral("RG"), QStringLiteral("2"));
    tres.Mensagem = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("terceira")};
    tres.setDataProtesto(QDate(2025, 3, 20));
    tres.setDiasDeProtesto(10);
    const QStringList r = remessa240(*b);
    // With messages each title takes four segments, P, Q, R and S: 2 x 4 plus two headers and two
    // trailers is 12.
    ASSERT_EQ(r.size(), 12);
    // Two lines are joined by a slash under code 2 and keep their lower case, unlike in the 400
    // file.
    EXPECT_EQ(r[5], campos({"104", "0001", "3", "00004", "S", " ", "01", "2", "00", esq("primeira / segunda", 140),
                            "00", br(78)}));
    // Three lines switch to code 3, and the text is the third line alone. Number 8 shows the
    // sequence running on across titles.
    EXPECT_EQ(r[9], campos({"104", "0001", "3", "00008", "S", " ", "01", "3", esq("terceira", 200), br(22)}));
    EXPECT_EQ(r[6].mid(220, 7), QStringLiteral("1102000"));  // protest: write-off code 2, no days
    // Eight segments plus batch header and trailer make 10 records, followed by the count of 2
    // titles; the file trailer adds its own two for 12.
    EXPECT_EQ(r[10].mid(17, 12), QStringLiteral("000010000002"));
    EXPECT_EQ(r[11].mid(23, 6), QStringLiteral("000012"));

    // um and tres were taken from the list emptied here and must not be used from this point on.
    b->ListadeBoletos.Clear();
    tituloCaixa(*b, QStringLiteral("RG"), QStringLiteral("3"));
    // The refused wallet is on the second title, behind one that is valid, so the attempt does not
    // fail on the first title's wallet.
    auto& ruim = tituloCaixa(*b, QStringLiteral("rg"), QStringLiteral("4"));
    EXPECT_THROW(remessa240(*b), Erro);
    ruim.setCarteira(QStringLiteral("SR"));
    const QStringList s = remessa240(*b);
    ASSERT_EQ(s.size(), 10);
    // The retry has to number from 1 again, with nothing carried over from the failed attempt.
    // Without messages the two titles give 6 segments, hence 8 records in the batch below.
    EXPECT_EQ(s[2].mid(8, 6), QStringLiteral("00001P"));
    EXPECT_EQ(s[8].mid(17, 12), QStringLiteral("000008000002"));
}
