/*
 * Checks the Banco do Brasil layout: our-number forms, barcode and typeable line, and the CNAB 400
 * and CNAB 240 remittance files. The length of the agreement number and the wallet together decide
 * the our-number form, and that choice carries on into the barcode and the record type. Tests
 * build a component with a given agreement, add titles and then either call the bank's formatting
 * methods or write a real file and compare its records as text. Agreement and wallet must be set
 * before the our-number. Generating a file also rewrites some title fields with bank codes, which
 * the tests check on the same title objects.
 */
#include "apoio.h"
#include "boleto/bancos/bancobrasil.h"
#include "boleto/erro.h"
#include "core/codigo_pagina.h"
#include "febraban.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace boleto;
using teste::br;
using teste::campos;
using teste::esq;
using teste::zs;

namespace {

// The agreement is the parameter because its length selects the our-number form. Modalidade 19
// returns in the wallet box as 17/19 and in the records as 019.
std::unique_ptr<TDUVoBoleto> boletoBrasil(const QString& convenio) {
    auto b = teste::boletoBradesco();
    b->Banco.setTipoCobranca(cobBancoDoBrasil);
    auto& c = b->Cedente;
    c.Convenio = convenio;
    c.Modalidade = QStringLiteral("19");
    c.setAgencia(QStringLiteral("1234"));
    c.setConta(QStringLiteral("12345"));
    return b;
}

// tituloPadrao has already set an our-number under wallet 9, so the agreement must be one that
// accepts it. The number is then set again because its stored form depends on the new wallet.
TDUVoTitulo& tituloBrasil(TDUVoBoleto& b, const QString& carteira, const QString& nosso) {
    auto& t = teste::tituloPadrao(b);
    t.setCarteira(carteira);
    t.setNossoNumero(nosso);
    return t;
}

// The cast is unchecked, so the component must still have cobBancoDoBrasil selected.
TDUVoBancoBrasil& layout(TDUVoBoleto& b) { return *static_cast<TDUVoBancoBrasil*>(b.Banco.BancoClass()); }

// Writes file number 1 and returns its records without line ends. An Erro from the generation
// passes through to the test; a file that cannot be opened gives an empty list, which the size
// assertions then catch.
QStringList remessa(TDUVoBoleto& b, const QString& pasta, TDUVoLayoutRemessa tipo) {
    b.DirArqRemessa = pasta;
    b.LayoutRemessa = tipo;
    QFile f(b.GerarRemessa(1));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList r = core::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    // The last record also ends in CR LF, so the split leaves an empty piece at the end.
    r.removeLast();
    // With the file gone, another run in the same folder gets the name ending in 01 again instead
    // of 02.
    f.remove();
    return r;
}

}  // namespace

// A 7-digit agreement takes 10 more digits and no check digit, a 6-digit one takes 5, a 4-digit
// one takes 7. With wallet 16 a 17-digit number stands alone, and a 5-digit agreement is
// zero-filled to six. For 12345600042 the weighted sum is 147, which leaves 4 modulo 11; for
// 01234500005 it is 109, which leaves 10, written as X.
TEST(BancoBrasilBoleto, FormasDoNossoNumeroPeloConvenio) {
    const struct {
        const char *convenio, *carteira, *nosso, *guardado, *campo;
    } casos[] = {
        {"1234567", "18", "123", "0000000123", "12345670000000123"},
        {"123456", "18", "42", "00042", "12345600042-4"},  // weights 9..2 from the right, the remainder itself
        {"1234", "18", "5", "0000005", "12340000005-4"},
        {"123456", "16", "12345678901234567", "12345678901234567", "12345678901234567"},  // the free form
        {"12345", "17", "5", "00005", "01234500005-X"},
        {"123456", "17", "13", "00013", "12345600013-0"},
    };
    // Each case needs a fresh component because the agreement is fixed when it is built.
    for (const auto& c : casos) {
        auto b = boletoBrasil(QString::fromLatin1(c.convenio));
        auto& t = tituloBrasil(*b, QString::fromLatin1(c.carteira), QString::fromLatin1(c.nosso));
        EXPECT_EQ(t.NossoNumero(), QString::fromLatin1(c.guardado)) << c.convenio;
        EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QString::fromLatin1(c.campo)) << c.convenio;
    }
    auto b = boletoBrasil(QStringLiteral("123456"));
    auto& t = tituloBrasil(*b, QStringLiteral("17"), QStringLiteral("5"));
    // The digit is computed over agreement and number together: 12345600005 gives 142, which
    // leaves 10 and so X.
    EXPECT_EQ(b->Banco.BancoClass()->CalcularDigitoVerificador(t), QStringLiteral("X"));
    // Leading zeros typed into the account do not reach the printed box.
    b->Cedente.setConta(QStringLiteral("000012345"));
    EXPECT_EQ(b->Banco.MontarCampoCodigoCedente(t), QStringLiteral("1234-5/12345-6"));
    EXPECT_EQ(b->Banco.MontarCampoCarteira(t), QStringLiteral("17/19"));
}

TEST(BancoBrasilBoleto, RecusasDoNossoNumero) {
    auto semConvenio = boletoBrasil(QString());
    // The title is made bare, since tituloPadrao would set an our-number itself and throw outside
    // the try block.
    auto& t1 = semConvenio->CriarTituloNaLista();
    t1.setCarteira(QStringLiteral("18"));
    try {
        t1.setNossoNumero(QStringLiteral("1"));
        ADD_FAILURE() << "sem convênio";
    } catch (const Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Banco do Brasil requer que o Convênio do Cedente seja informado."));
    }
    auto semCarteira = boletoBrasil(QStringLiteral("123456"));
    try {
        semCarteira->CriarTituloNaLista().setNossoNumero(QStringLiteral("1"));
        ADD_FAILURE() << "sem carteira";
    } catch (const Erro& e) {
        EXPECT_EQ(e.texto(),
                  QStringLiteral("Banco do Brasil requer que a carteira seja informada antes do Nosso Número."));
    }
    // An agreement of 8 digits has no our-number form; a 6-digit one with another wallet fits only 5 digits.
    auto longo = boletoBrasil(QStringLiteral("12345678"));
    // tituloBrasil cannot be used here, because its first our-number would already meet the
    // 8-digit agreement before the line under test.
    auto& t3 = longo->CriarTituloNaLista();
    t3.setCarteira(QStringLiteral("18"));
    EXPECT_THROW(t3.setNossoNumero(QStringLiteral("1")), Erro);
    auto seis = boletoBrasil(QStringLiteral("123456"));
    // Storing six digits is accepted under wallet 11; the refusal comes when the printed field is
    // built. A number of at most five digits then makes the same title usable again.
    auto& t4 = tituloBrasil(*seis, QStringLiteral("11"), QStringLiteral("123456"));
    EXPECT_THROW(seis->Banco.MontarCampoNossoNumero(t4), Erro);
    t4.setNossoNumero(QStringLiteral("42"));
    EXPECT_EQ(seis->Banco.MontarCampoNossoNumero(t4), QStringLiteral("12345600042-4"));
}

// The first 19 digits hold bank, currency, check digit, factor 1016 and 15000 cents. With seven
// agreement digits the other 25 are six zeros, the 17-digit our-number and the wallet. With six
// they are agreement, 5-digit number, branch 1234, account 00012345 and wallet. The 17-digit form
// has agreement, number and 21 at the end, not the wallet's own 16.
TEST(BancoBrasilBoleto, CodigoDeBarrasELinhaDigitavel) {
    const struct {
        const char *convenio, *carteira, *nosso, *barras, *linha;
    } casos[] = {
        {"1234567", "18", "123", "00199101600000150000000001234567000000012318",
         "00190.00009 01234.567004 00000.123182 9 10160000015000"},
        {"123456", "18", "42", "00199101600000150001234560004212340001234518",
         "00191.23454 60004.212340 00012.345187 9 10160000015000"},
        {"123456", "16", "12345678901234567", "00191101600000150001234561234567890123456721",
         "00191.23454 61234.567891 01234.567210 1 10160000015000"},
    };
    for (const auto& c : casos) {
        auto b = boletoBrasil(QString::fromLatin1(c.convenio));
        auto& t = tituloBrasil(*b, QString::fromLatin1(c.carteira), QString::fromLatin1(c.nosso));
        const QString cb = b->Banco.MontarCodigoBarras(t);
        EXPECT_EQ(cb, QString::fromLatin1(c.barras)) << c.convenio;
        const QString linha = b->Banco.MontarLinhaDigitavel(cb, t);
        EXPECT_EQ(linha, QString::fromLatin1(c.linha)) << c.convenio;
        // The checker takes the line and the barcode and returns an empty string when it has
        // nothing to report.
        EXPECT_EQ(teste::conferirLinhaDigitavel(linha, cb), QString()) << c.convenio;
    }
}

TEST(BancoBrasilRemessa, Cnab400ConvenioDeSeteDigitos) {
    QTemporaryDir dir;
    auto b = boletoBrasil(QStringLiteral("1234567"));
    auto& t = tituloBrasil(*b, QStringLiteral("18"), QStringLiteral("123"));
    // One title gives two records, the title itself and its fine, between header and trailer.
    const QStringList l = remessa(*b, dir.path(), c400);
    ASSERT_EQ(l.size(), 4);
    // The pieces add up to 400 characters, so comparing the whole record also checks its length
    // and the position of each field.
    EXPECT_EQ(l[0], campos({"01REMESSA01", esq("COBRANCA", 15), "1234", "5", "00012345", "6", "000000",
                            esq("OMBRISA COMERCIO LTDA", 30), "001", esq("BANCO DO BRASIL", 15), "050325", "0000001",
                            br(22), "1234567", br(258), "000001"}));
    // Amounts are in cents without a separator: 150.00 is 0000000015000 and interest of 0.05 is
    // 0000000000005. Accents are removed, and the our-number has no check digit with this
    // agreement length.
    EXPECT_EQ(l[1], campos({"7", "02", "12345678000195", "1234", "5", "00012345", "6", "1234567", br(25),
                            "12345670000000123", "0000", br(3), " ", br(3), "019", zs(7), br(5), "18", "01",
                            esq("000123/01", 10), "100325", "0000000015000", "001", "0000", " ", "01", "A", "010325",
                            "07", "00", "0000000000005", "000000", zs(13), zs(13), zs(13), "01", "00012345678909",
                            esq("JOSE DA SILVA", 37), br(3), esq("RUA DAS FLORES, 100, AP 2", 40), esq("CENTRO", 12),
                            "01310100", esq("SAO PAULO", 15), "SP", br(40), br(2), " ", "000002"}));
    // A fine without a date starts the day after the due date.
    EXPECT_EQ(l[2], campos({"5", "99", "2", "110325", "000000000200", br(372), "000003"}));
    EXPECT_EQ(l[3], campos({"9", br(393), "000004"}));
    EXPECT_EQ(t.Instrucao1, QStringLiteral("07"));  // no protest: rewritten in the title
}

TEST(BancoBrasilRemessa, Cnab400CamposQueVariam) {
    QTemporaryDir dir;
    auto b = boletoBrasil(QStringLiteral("123456"));
    // The bank issues the slips for both titles, yet just the wallet 17 title goes out without its
    // number; the wallet 18 title keeps 12345600042 and digit 4.
    b->Cedente.ResponEmissao = tbBancoEmite;
    b->Cedente.CaracTitulo = tcDescontada;
    auto& t1 = tituloBrasil(*b, QStringLiteral("17"), QStringLiteral("42"));  // the bank numbers it
    // Three days after the due date of 10 March give instruction 03. The second title waits ten
    // days, which gives instruction 06 and the number 10 near the end of the record.
    t1.setDataProtesto(QDate(2025, 3, 13));
    // No discount date is given, and the date field then holds 777777; with no discount at all, as
    // in the previous test, it holds zeros.
    t1.ValorDesconto = Dinheiro::de(5.00);
    t1.PercentualMulta = 0;
    auto& t2 = tituloBrasil(*b, QStringLiteral("18"), QStringLiteral("42"));
    t2.setDataProtesto(QDate(2025, 3, 20));
    t2.Sacado.SacadoAvalista.Pessoa = pJuridica;
    t2.Sacado.SacadoAvalista.NomeAvalista = QStringLiteral("Avalista Comercial de Tecidos");
    t2.Sacado.SacadoAvalista.CNPJCPF = QStringLiteral("12345678000195");
    const QStringList l = remessa(*b, dir.path(), c400);
    ASSERT_EQ(l.size(), 6);
    // A 6-digit agreement uses title record type 1, where the 7-digit one uses type 7.
    EXPECT_EQ(l[1].mid(0, 1), QStringLiteral("1"));
    EXPECT_EQ(l[1].mid(31, 6), QStringLiteral("123456"));
    EXPECT_EQ(l[1].mid(62, 12), QStringLiteral("00000000000 "));  // zeros, blank digit
    EXPECT_EQ(l[1].mid(101, 5), QStringLiteral("04DSC"));
    EXPECT_EQ(l[1].mid(156, 4), QStringLiteral("0300"));  // protest in 3 days
    EXPECT_EQ(l[1].mid(173, 6), QStringLiteral("777777"));
    EXPECT_EQ(l[1].mid(391, 2), QStringLiteral("  "));
    // A title without a fine still gets its second record, with code 9 and zeros. Two titles
    // therefore make six records in all.
    EXPECT_EQ(l[2], campos({"5", "99", "9", "000000", zs(12), br(372), "000003"}));
    EXPECT_EQ(l[3].mid(62, 12), QStringLiteral("123456000424"));
    EXPECT_EQ(l[3].mid(81, 1), QStringLiteral("A"));
    EXPECT_EQ(l[3].mid(101, 5), br(5));
    EXPECT_EQ(l[3].mid(156, 4), QStringLiteral("0600"));
    // The field has 40 columns. CNPJ and its 14 digits take 18, so the name is cut to the first
    // 22.
    EXPECT_EQ(l[3].mid(351, 40), esq("AVALISTA COMERCIAL DE CNPJ12345678000195", 40));
    EXPECT_EQ(l[3].mid(391, 2), QStringLiteral("10"));
    EXPECT_EQ(l[5], campos({"9", br(393), "000006"}));

    t1.setCarteira(QStringLiteral("AB"));
    // The earlier file must be gone first, or the same check after the failed run would prove
    // nothing.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/cb050301.rem")));
    try {
        remessa(*b, dir.path(), c400);
        ADD_FAILURE() << "carteira com letras";
    } catch (const Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("'AB' is not a valid integer value"));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/cb050301.rem")));
}

TEST(BancoBrasilRemessa, Cnab240ByteAByte) {
    QTemporaryDir dir;
    auto b = boletoBrasil(QStringLiteral("1234567"));
    // Four accented characters must become ACAO plus 26 blanks, so the padding has to count
    // characters and not encoded bytes.
    b->Cedente.Nome = QStringLiteral("Ação");
    auto& t = tituloBrasil(*b, QStringLiteral("17"), QStringLiteral("123"));
    // A single message line fits in segment R; a segment S appears from the second line on.
    t.Mensagem = QStringList({QStringLiteral("Primeira linha")});
    t.ValorDesconto = Dinheiro::de(10.00);
    t.DataDesconto = QDate(2024, 3, 5);
    t.TipoDesconto = tdValorFixoAteDataInformada;
    // Without interest the P segment carries code 3 with zeros for date and amount, and the
    // title's own code becomes 3 too.
    t.ValorMoraJuros = Dinheiro();
    const QStringList l = remessa(*b, dir.path(), c240);
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(l[0], campos({"001", "0000", "0", br(9), "2", "12345678000195", "001234567", "0014", "17", "019", br(2),
                            "01234", "5", "000000012345", "6", " ", esq("ACAO", 30), esq("BANCO DO BRASIL", 30),
                            br(10), "1", "05032025", "143015", "000001", "030", "00000", br(20), zs(20), br(11), "CSP",
                            "000", br(2), br(10)}));
    EXPECT_EQ(l[1], campos({"001", "0001", "1", "R", "01", "00", "020", " ", "2", "012345678000195", "001234567", "0014",
                            "17", "019", br(2), "01234", "5", "000000012345", "6", " ", esq("ACAO", 30), br(40),
                            br(40), "00000001", "05032025", zs(8), br(33)}));
    EXPECT_EQ(l[2], campos({"001", "0001", "3", "00001", "P", " ", "01", "01234", "5", "000000012345", "6", " ",
                            esq("12345670000000123", 20), "7", "1", "1", "22", esq("000123/01", 15), "10032025",
                            "000000000015000", "00000", " ", "02", "A", "01032025", "3", zs(8), zs(15), "1", "05032024",
                            "000000000001000", zs(15), zs(15), br(25), "3", "00", "0", "000", "09", zs(10), " "}));
    EXPECT_EQ(l[3], campos({"001", "0001", "3", "00002", "Q", " ", "01", "1", "000012345678909", esq("JOSE DA SILVA", 40),
                            esq("RUA DAS FLORES 100 AP 2", 40), esq("CENTRO", 15), "01310100", esq("SAO PAULO", 15),
                            "SP", "0", zs(15), br(40), "000", br(20), br(8)}));
    EXPECT_EQ(l[4], campos({"001", "0001", "3", "00003", "R", " ", "01", zs(48), "2", "11032025", "000000000000200",
                            br(10), esq("Primeira linha", 40), br(60), zs(8), zs(33)}));
    // The batch count covers its header, the segments P, Q and R and this trailer, five in all.
    // The file count adds the two file records and gives seven.
    EXPECT_EQ(l[5].mid(0, 23), QStringLiteral("00100015         000005"));
    EXPECT_EQ(l[6].mid(0, 29), QStringLiteral("00199999         000001000007"));
    // Generation replaces the document kind DM with its code in the title itself, not just in the
    // record.
    EXPECT_EQ(t.EspecieDoc, QStringLiteral("02"));
    EXPECT_EQ(t.CodigoMora(), QStringLiteral("3"));
}

TEST(BancoBrasilRemessa, Cnab240SegmentoSEContadoresPorArquivo) {
    QTemporaryDir dir;
    auto b = boletoBrasil(QStringLiteral("1234567"));
    auto& t1 = tituloBrasil(*b, QStringLiteral("17"), QStringLiteral("1"));
    auto& t2 = tituloBrasil(*b, QStringLiteral("17"), QStringLiteral("2"));
    auto& t3 = tituloBrasil(*b, QStringLiteral("17"), QStringLiteral("3"));
    t2.Mensagem = QStringList({QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três")});
    t3.CarteiraEnvio = tceBancoEmail;
    t3.Sacado.Email = QStringLiteral("jose@exemplo.com.br");
    // A kind that is not recognised is written as it stands, which the check on columns 107 and
    // 108 confirms.
    t1.EspecieDoc = QStringLiteral("XY");

    // A run that stops after the header and a segment S leaves counters behind; the next file starts afresh.
    auto& bb = layout(*b);
    bb.GerarRegistroHeader240(1);
    bb.GerarRegistroTransacao240(t2);
    // The direct call above also generated t2's segments, which rewrites the kind in the title, so
    // it is put back before the real run.
    t2.EspecieDoc = QStringLiteral("DM");

    const QStringList l = remessa(*b, dir.path(), c240);
    ASSERT_EQ(l.size(), 15);
    QStringList segmentos;
    // Records 2 to 12 lie between the two headers and the two trailers. The six characters are the
    // five-digit sequence and the segment letter, and the sequence runs on across titles.
    for (int i = 2; i < 13; ++i)
        segmentos << l[i].mid(8, 6);
    EXPECT_EQ(segmentos.join(u','),
              QStringLiteral("00001P,00002Q,00003R,00004P,00005Q,00006R,00007S,00008P,00009Q,00010R,00011S"));
    // Eleven segments plus batch header and trailer are 13; the two file records make 15.
    EXPECT_EQ(l[13].mid(17, 6), QStringLiteral("000013"));
    EXPECT_EQ(l[14].mid(23, 6), QStringLiteral("000015"));
    EXPECT_EQ(layout(*b).fQtMsg, 0);
    EXPECT_EQ(l[2].mid(106, 2), QStringLiteral("XY"));
    // The first message line travels in segment R, so S starts with the second, each line padded
    // to 40 columns.
    EXPECT_EQ(l[8], campos({"001", "0001", "3", "00007", "S", " ", "01", "3", esq("dois", 40) + esq("tres", 40),
                            br(142)}));
    // A slip sent by the bank's e-mail gets an S segment of type 8 with the payer's address, even
    // though the title has no message.
    EXPECT_EQ(l[12], campos({"001", "0001", "3", "00011", "S", " ", "01", "8", "00", esq("jose@exemplo.com.br", 140),
                             "00", br(78)}));
}
