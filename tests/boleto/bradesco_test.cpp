/*
 * Checks the Bradesco rules of the boleto library against fixed expected values: check digit,
 * printed boxes, barcode, typeable line and the 400 and 240 column remittance files. The tests
 * start from the boleto of teste::boletoBradesco and add titles to it. The two whole-file tests
 * write into a temporary directory, read the records back and compare them field by field, while
 * the rule tests call the generators directly and look at single columns. Those rule tests change
 * the same title step by step, so an assertion depends on the settings left by the lines above it.
 */
#include "apoio.h"
#include "boleto/erro.h"
#include "core/codigo_pagina.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace boleto;
using teste::br;
using teste::campos;
using teste::esq;
using teste::zs;

namespace {

// Windows-1252 decodes one byte to one character, so sizes and indexes in the returned strings are
// byte columns of the file. A file that cannot be opened gives an empty list, which the callers'
// record count turns into a failure.
QStringList linhasDoArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList r = core::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    // The closing CRLF leaves an empty piece after the last record. A file without that ending
    // would lose its trailer here and fail the count.
    r.removeLast();
    return r;
}

// Compares a record with its fixture field by field, so a failure names the position.
void compararRegistro(const QString& obtido, const QString& esperado, int tamanho, const char* nome) {
    // The fixture's own length is checked first, so a miscounted field list is told apart from a
    // wrong record. ASSERT_EQ leaves only this helper: the loop cannot index past either string,
    // and the calling test goes on to its next record.
    ASSERT_EQ(esperado.size(), tamanho) << "fixture " << nome;
    ASSERT_EQ(obtido.size(), tamanho) << nome;
    for (int i = 0; i < tamanho; ++i)
        if (obtido[i] != esperado[i]) {
            ADD_FAILURE() << nome << " differs from position " << i + 1 << ": \"" << obtido.mid(i, 20).toStdString()
                          << "\" instead of \"" << esperado.mid(i, 20).toStdString() << "\"";
            // One shifted field would otherwise report nearly the whole rest of the record.
            return;
        }
}

}  // namespace

TEST(BradescoBoleto, DigitoDoNossoNumeroECaixas) {
    auto b = teste::boletoBradesco();
    auto& t = b->CriarTituloNaLista();
    t.setCarteira(QStringLiteral("09"));
    // Modulus 11 over wallet plus eleven-digit number, weights 2 to 7 from the right. The 9 of
    // wallet 09 adds 63: number 1 gives 65, remainder 10, digit 1; number 2 gives 67, remainder 1,
    // and the resulting 10 is written P; number 7 gives 77, remainder 0, digit 0.
    const struct {
        const char* nosso;
        const char* digito;
    } casos[] = {{"1", "1"}, {"2", "P"}, {"7", "0"}, {"123", "9"}};
    for (const auto& c : casos) {
        t.setNossoNumero(QString::fromLatin1(c.nosso));
        EXPECT_EQ(b->Banco.BancoClass()->CalcularDigitoVerificador(t), QString::fromLatin1(c.digito)) << c.nosso;
    }
    t.setNossoNumero(QStringLiteral("2"));
    b->Banco.MontarLinhaDigitavel(QString(44, u'1'), t);  // leaves the calculator in modulus 10
    // The P shows that the box sets up modulus 11 for itself instead of inheriting the state left
    // by the line above.
    EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QStringLiteral("09/00000000002-P"));
    EXPECT_EQ(b->Banco.MontarCampoCodigoCedente(t), QStringLiteral("1234-5/0012345-6"));
    EXPECT_EQ(b->Banco.MontarCampoCarteira(t), QStringLiteral("09"));
}

TEST(BradescoBoleto, CodigoDeBarrasELinhaDigitavel) {
    auto b = teste::boletoBradesco();
    auto& t = teste::tituloPadrao(*b);
    const QString cb = b->Banco.MontarCodigoBarras(t);
    // Bank 237 and currency 9 are followed by the general digit 5, the due factor 1016 and 150.00
    // as ten digits of cents. The factor restarted at 1000 on 22 February 2025, and 10 March is 16
    // days later.
    EXPECT_EQ(cb, QStringLiteral("23795101600000150001234090000000012300123450"));
    // Agency 1234, wallet 09, number 00000000123, account 0012345 and a closing zero: 4 + 2 + 11 +
    // 7 + 1 = 25 digits.
    EXPECT_EQ(cb.mid(19), QStringLiteral("1234090000000012300123450"));  // the free field
    EXPECT_EQ(b->Banco.MontarLinhaDigitavel(cb, t), QStringLiteral("23791.23405 90000.000019 23001.234501 5 10160000015000"));

    b->Banco.setTipoCobranca(cobNenhum);
    b->Banco.setTipoCobranca(cobBradesco);
    b->Cedente.setConta(QStringLiteral("ABC9876543"));  // not a number: kept whole, the barcode takes its last 7
    // Index 36 is the 19 digits before the free field plus agency, wallet and number (4 + 2 + 11).
    EXPECT_EQ(b->Banco.MontarCodigoBarras(t).mid(36, 7), QStringLiteral("9876543"));
}

TEST(BradescoBoleto, ArquivoCnab400ByteAByte) {
    QTemporaryDir dir;
    auto b = teste::boletoBradesco();
    b->DirArqRemessa = dir.path();
    auto& t1 = teste::tituloPadrao(*b);
    // The first line is expected in the detail record itself, the other two in a type 2 record
    // behind it. Accent and lower case exercise the conversion to plain capitals.
    t1.Mensagem = QStringList({QStringLiteral("Pagável em qualquer banco"), QStringLiteral("Segunda linha"),
                               QStringLiteral("Terceira linha")});
    auto& t2 = teste::tituloPadrao(*b);
    t2.NumeroDocumento = QStringLiteral("000123/02");
    t2.setNossoNumero(QStringLiteral("124"));
    t2.setVencimento(QDate(2025, 4, 10));
    t2.setDataProtesto(QDate(2025, 4, 20));
    // Without fine and interest the fields stay in place as zeros, and the fine flag is 0 instead
    // of 2.
    t2.PercentualMulta = 0;
    t2.ValorMoraJuros = Dinheiro();
    t2.DataDesconto = QDate(2025, 4, 5);
    t2.ValorDesconto = Dinheiro::de(10.5);
    t2.EspecieDoc = QStringLiteral("dm");
    t2.SeuNumero = QStringLiteral("PARC-2");
    t2.Sacado.Pessoa = pJuridica;
    t2.Sacado.NomeSacado = QStringLiteral("Mercado Bom Preço Ltda");
    t2.Sacado.CNPJCPF = QStringLiteral("12.345.678/0001-95");
    const QString nome = b->GerarRemessa(7);
    const QStringList l = linhasDoArquivo(nome);
    // Only the first title has messages, so the order is header, detail, message, detail, trailer.
    ASSERT_EQ(l.size(), 5);  // 2 + titles + message records

    compararRegistro(l[0],
                     campos({"0", "1", "REMESSA", "01", esq("COBRANCA", 15), zs(13) + "4567890",
                             esq("OMBRISA COMERCIO LTDA", 30), "237", esq("BRADESCO", 15), "050325", br(8), "MX",
                             "0000007", br(277), "000001"}),
                     400, "header");
    compararRegistro(l[1],
                     campos({"1", zs(19), "0", "009", "01234", "0012345", "6", br(25), "000", "2", "0200",
                             "00000000123", "9", zs(10), "2", " ", br(10), " ", "2", "  ", "01", "000123/01 ", "100325",
                             "0000000015000", zs(8), "01", "N", "010325", "0000", "0000000000005", "000000", zs(13),
                             zs(13), zs(13), "01", "00012345678909", esq("JOSE DA SILVA", 40),
                             esq("RUA DAS FLORES 100 AP 2", 40), br(12), "01310100",
                             esq(QStringLiteral("PAGAVEL EM QUALQUER BANCO"), 60), "000002"}),
                     400, "detail 1");
    compararRegistro(l[2],
                     campos({"2", esq("SEGUNDA LINHA", 80), esq("TERCEIRA LINHA", 80), br(80), br(80), zs(6), zs(13),
                             zs(6), zs(13), br(7), "009", "01234", "0012345", "6", "00000000123", "9", "000003"}),
                     400, "message 1");
    // Protest 10 days after due with an empty first instruction: 06 and the days; "dm" is not a known kind.
    compararRegistro(l[3],
                     campos({"1", zs(19), "0", "009", "01234", "0012345", "6", esq("PARC-2", 25), "000", "0", "0000",
                             "00000000124", "7", zs(10), "2", " ", br(10), " ", "2", "  ", "01", "000123/02 ", "100425",
                             "0000000015000", zs(8), "DM", "N", "010325", "0610", zs(13), "050425",
                             "0000000001050", zs(13), zs(13), "02", "12345678000195",
                             esq(QStringLiteral("MERCADO BOM PRECO LTDA"), 40), esq("RUA DAS FLORES 100 AP 2", 40),
                             br(12), "01310100", br(60), "000004"}),
                     400, "detail 2");
    compararRegistro(l[4], campos({"9", br(393), "000005"}), 400, "trailer");
}

TEST(BradescoBoleto, InstrucoesENossoNumeroDoBancoNoCnab400) {
    auto b = teste::boletoBradesco();
    auto& t = teste::tituloPadrao(*b);
    // Builds the record anew in a fresh Remessa on each call, so it reflects title and issuer as
    // they are at that moment and first() is the detail.
    auto detalhe = [&] {
        Remessa l;
        b->Banco.GerarRegistroTransacao400(t, l);
        return l.registros().first();
    };
    t.setDataProtesto(QDate(2025, 3, 20));
    t.Instrucao1 = QStringLiteral("7");
    // Instruction 7 is padded to 07 and followed by the 10 days from 10 to 20 March.
    EXPECT_EQ(detalhe().mid(156, 4), QStringLiteral("0710"));
    t.setDataProtesto(QDate());
    t.OcorrenciaOriginal.Tipo = toRemessaOutrasOcorrencias;
    // This occurrence puts 9999 here although Instrucao1 is still 7.
    EXPECT_EQ(detalhe().mid(156, 4), QStringLiteral("9999"));
    EXPECT_EQ(detalhe().mid(108, 2), QStringLiteral("31"));
    t.OcorrenciaOriginal.Tipo = toRemessaRegistrar;
    t.DataBaixa = QDate(2025, 3, 25);
    t.Instrucao2 = QStringLiteral("8");
    // With a write-off date the code comes from Instrucao2, followed by the 15 days from 10 to 25
    // March; the 7 left in Instrucao1 does not show.
    EXPECT_EQ(detalhe().mid(156, 4), QStringLiteral("0815"));

    t.MultaValorFixo = true;
    t.PercentualMulta = 3.75;  // an amount: 2.5 % of 150.00
    // Flag 2, then the rate in hundredths: 3.75 / 150.00 = 2.5 %, written 0250.
    EXPECT_EQ(detalhe().mid(65, 5), QStringLiteral("20250"));

    b->Cedente.ContaDigito = QStringLiteral("5X");
    EXPECT_EQ(detalhe().mid(36, 1), QStringLiteral("5"));
    b->Cedente.ResponEmissao = tbBancoEmite;
    t.setNossoNumero(QStringLiteral("0"));
    // The digit column is zero too: the usual sum, 9 x 7 = 63, has remainder 8 and would have
    // given 3.
    EXPECT_EQ(detalhe().mid(70, 12), QStringLiteral("000000000000"));
    t.setCarteira(QStringLiteral("X1"));
    // A wallet that is not a number becomes zeros, which keeps the later columns in place.
    EXPECT_EQ(detalhe().mid(21, 3), QStringLiteral("000"));
}

TEST(BradescoBoleto, ArquivoCnab240ByteAByte) {
    QTemporaryDir dir;
    auto b = teste::boletoBradesco();
    b->DirArqRemessa = dir.path();
    b->LayoutRemessa = c240;
    teste::tituloPadrao(*b);
    const QStringList l = linhasDoArquivo(b->GerarRemessa(7));
    // One title yields two headers, segments P, Q and R, and two trailers. The batch trailer
    // counts 5 of these records and the file trailer 7.
    ASSERT_EQ(l.size(), 7);
    compararRegistro(l[0],
                     campos({"237", "0000", "0", br(9), "2", "12345678000195", zs(13) + "1234567", "01234", "5",
                             "000000012345", "6", " ", esq("OMBRISA COMERCIO LTDA", 30), esq("BRADESCO", 30), br(10),
                             "1", "05032025", "143015", "000007", "084", "06250", br(20), esq("REMESSA-PRODUCAO", 20),
                             br(29)}),
                     240, "file header");
    compararRegistro(l[1],
                     campos({"237", "0001", "1", "R", "01", "  ", "042", " ", "2", "012345678000195",
                             zs(13) + "1234567", "01234", "5", "000000012345", "6", " ",
                             esq("OMBRISA COMERCIO LTDA", 30), br(40), br(40), "00000007", "05032025", zs(8), br(33)}),
                     240, "batch header");
    compararRegistro(l[2],
                     campos({"237", "0001", "3", "00001", "P", " ", "01", "01234", "5", "000000012345", "6", " ", "009",
                             "00000", "00000000123", "9", "1", "1", "1", "2", "2", esq("000123/01", 15), "10032025",
                             "000000000015000", "00000", "0", "02", "A", "01032025", "1", "11032025",
                             "000000000000005", "0", zs(8), zs(15), zs(15), zs(15), esq("000123/01", 25), "3", "00",
                             "2", "000", "09", zs(10), " "}),
                     240, "segment P");
    compararRegistro(l[3],
                     campos({"237", "0001", "3", "00002", "Q", " ", "01", "1", "000012345678909",
                             esq("JOSE DA SILVA", 40), esq("RUA DAS FLORES 100 AP 2", 40), esq("CENTRO", 15), "01310",
                             "100", esq("SAO PAULO", 15), "SP", "0", zs(15), br(40), "000", br(20), br(8)}),
                     240, "segment Q");
    compararRegistro(l[4],
                     campos({"237", "0001", "3", "00003", "R", " ", "01", "0", zs(8), zs(15), "0", zs(8), zs(15), "2",
                             "11032025", "000000000000200", br(10), br(40), br(40), br(20), zs(8), "000", "00000", " ",
                             zs(12), " ", " ", "3", br(9)}),
                     240, "segment R");
    compararRegistro(l[5],
                     campos({"237", "0001", "5", br(9), "000005", zs(6), zs(17), zs(6), zs(17), zs(6), zs(17), zs(6),
                             zs(17), br(8), br(117)}),
                     240, "batch trailer");
    compararRegistro(l[6], campos({"237", "9999", "9", br(9), "000001", "000007", zs(6), br(205)}), 240, "file trailer");
}

TEST(BradescoBoleto, Cnab240RegrasDosSegmentos) {
    auto b = teste::boletoBradesco();
    auto& t1 = teste::tituloPadrao(*b);
    auto& t2 = teste::tituloPadrao(*b);
    // The segments arrive as one string joined by CRLF without a closing one, hence three parts
    // and no removeLast.
    auto segmentos = [&](const TDUVoTitulo& t) { return b->Banco.GerarRegistroTransacao240(t).split(QStringLiteral("\r\n")); };
    // The second title starts at 3 x 1 + 1 = 4 although t1 has not been generated, so the number
    // does not depend on earlier calls.
    EXPECT_EQ(segmentos(t2).value(0).mid(8, 5), QStringLiteral("00004"));
    EXPECT_EQ(segmentos(t2).size(), 3);
    const QStringList trailers = b->Banco.GerarRegistroTrailler240(2).split(QStringLiteral("\r\n"));
    // Two titles of three segments make 6; the batch adds its header and trailer for 8, and the
    // file its own two for 10.
    EXPECT_EQ(trailers[0].mid(17, 6), QStringLiteral("000008"));
    EXPECT_EQ(trailers[1].mid(23, 6), QStringLiteral("000010"));

    // The two characters are treated differently by record: the file header keeps the first and a
    // blank, the batch header both, segment P only the first.
    b->Cedente.ContaDigito = QStringLiteral("5X");
    const QStringList cab = b->Banco.GerarRegistroHeader240(1).split(QStringLiteral("\r\n"));
    EXPECT_EQ(cab[0].mid(70, 2), QStringLiteral("5 "));
    EXPECT_EQ(cab[1].mid(71, 2), QStringLiteral("5X"));
    EXPECT_EQ(segmentos(t1)[0].mid(35, 1), QStringLiteral("5"));

    // Case is ignored but spaces count: dm gives 02, while DM after a space falls to 99 like the
    // unknown XX.
    const struct {
        const char* especie;
        const char* codigo;
    } especies[] = {{"dm", "02"}, {"DMI", "03"}, {"CPR", "25"}, {"XX", "99"}, {" DM", "99"}};
    for (const auto& e : especies) {
        t1.EspecieDoc = QString::fromLatin1(e.especie);
        EXPECT_EQ(segmentos(t1)[0].mid(106, 2), QString::fromLatin1(e.codigo)) << e.especie;
    }

    t1.setTipoDiasProtesto(diUteis);
    t1.setDataProtesto(QDate(2025, 3, 17));  // 5 working days after Monday 10
    // Code 2 and the days 11, 12, 13, 14 and 17 March; the weekend is skipped, so 05 and not the 7
    // calendar days.
    EXPECT_EQ(segmentos(t1)[0].mid(220, 3), QStringLiteral("205"));
    t1.DataBaixa = QDate(2025, 4, 9);
    // Code 1 with the 30 days from 10 March to 9 April. A write-off on the due date itself, tested
    // next, gives code 2 and no days.
    EXPECT_EQ(segmentos(t1)[0].mid(223, 4), QStringLiteral("1030"));
    t1.DataBaixa = t1.Vencimento();
    EXPECT_EQ(segmentos(t1)[0].mid(223, 4), QStringLiteral("2000"));

    t1.ValorMoraJuros = Dinheiro();
    // No interest is code 3, with the 8 date and 15 value columns zero.
    EXPECT_EQ(segmentos(t1)[0].mid(117, 24), QStringLiteral("3") + zs(23));
    t1.ValorDesconto = Dinheiro::de(5);
    t1.TipoDesconto = tdPercentualAteDataInformada;
    // Code 2 for a percentage, eight zeros for the absent date, and 5.00 as 500 in fifteen
    // columns.
    EXPECT_EQ(segmentos(t1)[0].mid(141, 24), QStringLiteral("200000000000000000000500"));
    t1.DataMulta = QDate(2025, 3, 15);
    EXPECT_EQ(segmentos(t1)[2].mid(65, 9), QStringLiteral("215032025"));
}
