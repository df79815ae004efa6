/*
 * Checks Santander's printed fields, barcode and both remittance layouts against whole expected
 * records. Each test turns the boleto from apoio.h into a Santander one, generates a file and
 * compares its lines with records put together by campos from the padding helpers esq, br and zs.
 * Generating also writes back into the titles, so some checks read the title after the file. The
 * CNAB 240 tests share boletoSantander240 for the issuer and linhas240 for generating and reading.
 */
#include "apoio.h"
#include "boleto/erro.h"
#include "core/codigo_pagina.h"
#include "febraban.h"

#include <QDir>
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
    // 123 gives 3×2 + 2×3 + 1×4 = 16, remainder 5, digit 11 − 5 = 6. The number is printed with 12
    // positions before the digit.
    for (const auto& c : casos) {
        t.setNossoNumero(QLatin1String(c.nosso));
        EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QLatin1String(c.campo)) << c.nosso;
    }
    t.setNossoNumero(QStringLiteral("123"));
    t.setCarteira(QStringLiteral("5"));
    // Called for its effect on the title, so the result is dropped: wallet 5 is replaced by 101 in
    // the title itself.
    b->Banco.MontarCampoNossoNumero(t);
    EXPECT_EQ(t.Carteira(), QStringLiteral("101"));
    EXPECT_EQ(b->Banco.MontarCampoCodigoCedente(t), QStringLiteral("1234-5/1234567"));
    const QString cb = b->Banco.MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.left(4), QStringLiteral("0339"));
    // The free field is 25 positions: a fixed 9, the issuer's code in 7, our number with its digit
    // in 13, a 0 and the wallet in 3. Starting at 19, it ends the 44.
    EXPECT_EQ(cb.mid(19), QStringLiteral("9") + "1234567" + "0000000001236" + "0" + "101");
    // An empty text means that the typed line and the barcode agree.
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
    // The file ends in CR LF, so the split leaves an empty last entry. Removing it makes the list
    // hold records only.
    r.removeLast();
    // Header, first detail, its three message records, second detail and trailer.
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r[0], campos({"01REMESSA01", esq("COBRANCA", 15), "00000000000000012345", esq("OMBRISA COMERCIO LTDA", 30),
                            "033", esq("SANTANDER", 15), "050325", zs(16), br(275), "000", "000001"}));
    // Our number has 7 positions here, not the 12 of the printed box, and its digit stays 6.
    // Amounts are in cents without a separator: 10.00 is 0000000001000. The 06 is the instruction
    // filled in for the protest, and the 05 near the end is its days, from 10 to 15 March.
    EXPECT_EQ(r[1], campos({"1", "02", "12345678000195", "12345000000000000000", br(25), "0000123", "6", "000000", " ",
                            "4", "0200", "00", zs(13), br(4), "110325", "5", "01", esq("000123/01", 10), "100325",
                            "0000000001000", "033", "12345", "01", "N", "010325", "06", "00", "0000000000005",
                            "000000", zs(13), zs(13), zs(13), "01", "00012345678909", esq("JOSE DA SILVA", 40),
                            esq("RUA DAS FLORES 100", 40), esq("CENTRO", 12), "01310100", esq("SAO PAULO", 15), "SP",
                            br(30), " I", "5", "6", br(6), "05", " ", "000002"}));
    // The instruction chosen while writing is stored in the title, not just in the record.
    EXPECT_EQ(t.Instrucao1, QStringLiteral("06"));
    // Each message has a record of its own after the detail, in capitals, and takes a number in
    // the file's sequence.
    EXPECT_EQ(r[2], campos({"2", br(16), "00000000000000012345", br(10), "01", esq("LINHA 1", 50), br(283), "I", "5",
                            "6", br(9), "000003"}));
    EXPECT_EQ(r[4].right(6), QStringLiteral("000005"));
    // Second detail: wallet 102 writes 4 where the first title's 101 wrote 5.
    EXPECT_EQ(r[5].mid(107, 1), QStringLiteral("4"));
    EXPECT_EQ(r[5].mid(142, 5), QStringLiteral("00000"));
    // A kind of document with no code in the layout, such as X, is written as given, padded on the
    // left.
    EXPECT_EQ(r[5].mid(147, 2), QStringLiteral(" X"));
    // 10.00 + 15.50 = 25.50, written as 2550 cents. The record count and the trailer's own number
    // are both 7.
    EXPECT_EQ(r[6], campos({"9", "000007", "0000000002550", zs(374), "000007"}));
}

namespace {

// Issuer shared by the CNAB 240 tests. Titles are left to each test, because their number and kind
// decide how many segments are written.
std::unique_ptr<TDUVoBoleto> boletoSantander240() {
    auto b = teste::boletoBradesco();
    b->Banco.setTipoCobranca(cobSantander);
    b->LayoutRemessa = c240;
    auto& c = b->Cedente;
    c.Nome = QStringLiteral("Ombrisa Comércio Ltda");
    c.CodigoTransmissao = QStringLiteral("12345");
    c.setAgencia(QStringLiteral("1234"));
    c.AgenciaDigito = QStringLiteral("5");
    c.setConta(QStringLiteral("1234567"));
    c.ContaDigito = QStringLiteral("8");
    return b;
}

// Generates file number 7 in a folder that is deleted on return, so the boleto is left pointing at
// a folder that no longer exists; a later call sets a new one. An unreadable file gives an empty
// list, which the callers' size checks catch.
QStringList linhas240(TDUVoBoleto& b) {
    QTemporaryDir pasta;
    b.DirArqRemessa = pasta.path();
    QFile f(b.GerarRemessa(7));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList r = core::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    r.removeLast();
    return r;
}

}  // namespace

TEST(SantanderRemessa240, RegistroEBaixaNumeradosNoLote) {
    auto b = boletoSantander240();
    auto& um = teste::tituloPadrao(*b);  // a 2 % fine without a date: segment R on the day after the due date
    um.SeuNumero = QStringLiteral("SN-1");
    um.Instrucao1 = QStringLiteral("7");
    um.Mensagem = {QStringLiteral("linha um")};
    um.Sacado.SacadoAvalista.Pessoa = pJuridica;
    um.Sacado.SacadoAvalista.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    um.Sacado.SacadoAvalista.NomeAvalista = QStringLiteral("AVAL LTDA");
    auto& dois = teste::tituloPadrao(*b);
    // A write-off request: it needs one segment where a registration writes four.
    dois.OcorrenciaOriginal.Tipo = toRemessaBaixar;
    dois.setNossoNumero(QStringLiteral("10"));
    dois.EspecieDoc = QStringLiteral("12");
    dois.setDataProtesto(QDate(2025, 3, 20));
    dois.Instrucao1 = QStringLiteral("9");
    dois.Instrucao2 = QStringLiteral(" 3 ");
    dois.DataBaixa = QDate(2025, 4, 9);
    dois.setCodigoMora(QStringLiteral("2"));
    dois.ValorMoraJuros = Dinheiro::de(1.5);
    dois.DataMoraJuros = {};
    dois.TipoDesconto = tdValorFixoAteDataInformada;
    dois.ValorDesconto = Dinheiro::de(10);
    dois.DataDesconto = QDate(2025, 3, 8);

    const QStringList r = linhas240(*b);
    // File and batch headers, P, Q, R and S of the first title, P of the second, then the two
    // trailers.
    ASSERT_EQ(r.size(), 9);
    for (const QString& l : r)
        EXPECT_EQ(l.size(), 240);
    EXPECT_EQ(r[0], campos({"033", "0000", "0", br(8), "2", "012345678000195", br(10) + "12345", br(25),
                            esq("OMBRISA COMERCIO LTDA", 30), esq("BANCO SANTANDER", 30), br(10), "1", "05032025",
                            br(6), "000007", "040", br(74)}));
    EXPECT_EQ(r[1], campos({"033", "0001", "1", "R", "01", br(2), "030", " ", "2", "012345678000195", br(20),
                            br(10) + "12345", br(5), esq("OMBRISA COMERCIO LTDA", 30), br(40), br(40), "00000007",
                            "05032025", br(41)}));
    // The 1 after the blank-padded 01032025 is the interest code, followed by its date and 0.05 as
    // 5 cents. The account fills nine positions, 001234567, with its digit apart.
    EXPECT_EQ(r[2], campos({"033", "0001", "3", "00001", "P", " ", "01", "1234", "5", "001234567", "8", "001234567",
                            "8", br(2), "0000000001236", "1", "2", "1", br(2), esq("000123/01", 15), "10032025",
                            "000000000015000", "0000", "0", " ", "02", "A", "01032025", "1", "11032025",
                            "000000000000005", "0", zs(8), zs(15), zs(15), zs(15), esq("SN-1", 25), "0", "00", "2",
                            "0", "00", "00", br(11)}));
    // With no protest asked for, the 7 given is replaced by 0, and the second instruction, left
    // unset, becomes 2. Both changes stay in the title.
    EXPECT_EQ(um.Instrucao1, QStringLiteral("0"));
    EXPECT_EQ(um.Instrucao2, QStringLiteral("2"));
    // Documents are stripped of punctuation and padded to 15 digits, and the postal code is split
    // into 01310 and 100.
    EXPECT_EQ(r[3], campos({"033", "0001", "3", "00002", "Q", " ", "01", "1", "000012345678909",
                            esq("JOSE DA SILVA", 40), esq("RUA DAS FLORES 100 AP 2", 40), esq("CENTRO", 15), "01310",
                            "100", esq("SAO PAULO", 15), "SP", "2", "011222333000181", esq("AVAL LTDA", 40), "000",
                            "000", "000", "000", br(19)}));
    // The 2 % fine is written with two decimals, as 200, and dated 11 March, the day after the due
    // date. Unlike CNAB 400, the message keeps its small letters.
    EXPECT_EQ(r[4], campos({"033", "0001", "3", "00003", "R", " ", "01", "0", zs(8), zs(15), br(24), "2", "11032025",
                            "000000000000200", br(10), esq("linha um", 40), br(40), br(61)}));
    // Segment S is written even with no message left for it, its five slots blank.
    EXPECT_EQ(r[5], campos({"033", "0001", "3", "00004", "S", " ", "01", "2", br(200), br(22)}));
    // A write-off: segment P alone. Interest code 2 goes through the bank's interest places (2): 1.50 → 150.
    EXPECT_EQ(r[6], campos({"033", "0001", "3", "00005", "P", " ", "02", "1234", "5", "001234567", "8", "001234567",
                            "8", br(2), "0000000000108", "1", "2", "1", br(2), esq("000123/01", 15), "10032025",
                            "000000000015000", "0000", "0", " ", "12", "A", "01032025", "2", zs(8),
                            "000000000000150", "1", "08032025", "000000000001000", zs(15), zs(15), br(25), "9", "10",
                            "3", "0", "30", "00", br(11)}));
    EXPECT_EQ(dois.Instrucao2, QStringLiteral("3"));
    // This 000007 is not the file number: it counts the batch's records, r[1] to r[7]. The file
    // trailer counts one batch and all 9 records.
    EXPECT_EQ(r[7], campos({"033", "0001", "5", br(9), "000007", br(217)}));
    EXPECT_EQ(r[8], campos({"033", "9999", "9", br(9), "000001", "000009", br(211)}));
}

TEST(SantanderRemessa240, MensagensEProtestoEmDiasUteis) {
    auto b = boletoSantander240();
    auto& t = teste::tituloPadrao(*b);
    t.Instrucao1 = QStringLiteral("7");
    t.setTipoDiasProtesto(diUteis);
    t.setDiasDeProtesto(5);
    for (int i = 1; i <= 8; ++i)
        t.Mensagem.append(QStringLiteral("linha %1").arg(i));
    const QStringList r = linhas240(*b);
    ASSERT_EQ(r.size(), 8);
    // Code 2, for business days, then 05 days; it replaces the 7 given as the instruction.
    EXPECT_EQ(r[2].mid(220, 3), QStringLiteral("205"));
    EXPECT_EQ(r[4].mid(99, 80), esq("linha 1", 40) + esq("linha 2", 40));
    // R takes the first two messages and S the next five, at 40 columns each. The eighth adds no
    // record, as the 8 lines show.
    EXPECT_EQ(r[5].mid(18, 200), esq("linha 3", 40) + esq("linha 4", 40) + esq("linha 5", 40) + esq("linha 6", 40) +
                                     esq("linha 7", 40));
}

TEST(SantanderRemessa240, RecusasNaoGravamENovoArquivoComecaDoUm) {
    auto b = boletoSantander240();
    teste::tituloPadrao(*b);
    auto& ruim = teste::tituloPadrao(*b);
    QTemporaryDir pasta;
    b->DirArqRemessa = pasta.path();
    // The second title is the bad one in each case. The kind of document is matched with its case,
    // so dm is refused though DM is accepted.
    const struct {
        const char *especie, *baixa, *mensagem;
    } casos[] = {
        {"DMI", "", "Espécie de documento informada incorretamente!"},
        {"dm", "", "Espécie de documento informada incorretamente!"},
        {"DM", "4", "Código de Baixa/Devolução informado incorretamente!"},
    };
    for (const auto& c : casos) {
        ruim.EspecieDoc = QLatin1String(c.especie);
        ruim.Instrucao2 = QLatin1String(c.baixa);
        try {
            b->GerarRemessa(1);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.especie;
        } catch (const Erro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(c.mensagem));
        }
        EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // The last case left the kind as DM, so a valid write-off code is all that is needed to accept
    // the title.
    ruim.Instrucao2 = QStringLiteral("1");
    const QStringList r = linhas240(*b);
    ASSERT_EQ(r.size(), 12);
    // The refused attempts must leave no counter behind: the batch starts at 1 again, and the
    // second title's P is number 5, after the first one's four segments.
    EXPECT_EQ(r[2].mid(8, 6), QStringLiteral("00001P"));
    EXPECT_EQ(r[6].mid(8, 6), QStringLiteral("00005P"));
    // The batch holds 8 segments, its header and its trailer, 10 records; the two file records
    // make 12.
    EXPECT_EQ(r[10].mid(17, 6), QStringLiteral("000010"));
    EXPECT_EQ(r[11].mid(23, 6), QStringLiteral("000012"));
}
