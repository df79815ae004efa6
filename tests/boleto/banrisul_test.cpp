/*
 * Checks the Banrisul layout: its bank data, the pair of check digits it uses, the printed boxes
 * and barcode, and the CNAB 400 and CNAB 240 files. The digit pair closes both the our-number and
 * the barcode's last 25 digits, so an error there spreads to the records as well. Two contrasting
 * titles, one with a fine and one with protest, discount and rebate, pass through both file
 * layouts. Running totals and sequence numbers live in the layout between calls, so two tests fail
 * a run on purpose and then check that the next file starts from zero.
 */
#include "apoio.h"
#include "boleto/bancos/banrisul.h"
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

namespace {

// Branch, account and beneficiary code are replaced after the switch of bank; the name, CNPJ and
// clock from the Bradesco builder stay and show up in the expected headers.
std::unique_ptr<TDUVoBoleto> boletoBanrisul() {
    auto b = teste::boletoBradesco();
    b->Banco.setTipoCobranca(cobBanrisul);
    auto& c = b->Cedente;
    c.setAgencia(QStringLiteral("1102"));
    c.AgenciaDigito.clear();  // this bank takes a branch without digit
    c.CodigoCedente = QStringLiteral("900015046");
    c.setConta(QStringLiteral("1234567"));
    c.ContaDigito = QStringLiteral("8");
    return b;
}

// The reference is valid while cobBanrisul stays selected; with another layout the cast would
// yield null.
TDUVoBanrisul& layout(TDUVoBoleto& b) { return *dynamic_cast<TDUVoBanrisul*>(b.Banco.BancoClass()); }

// A scratch folder for each call means no earlier file can affect the name. File number 7 is what
// the 240 headers show as 00000007. The file object is declared after the folder, so it is closed
// before the folder is deleted.
QStringList remessa(TDUVoBoleto& b, TDUVoLayoutRemessa tipo) {
    QTemporaryDir pasta;
    b.DirArqRemessa = pasta.path();
    b.LayoutRemessa = tipo;
    QFile f(b.GerarRemessa(7));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList r = core::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    r.removeLast();
    return r;
}

// The second title of the files below: no fine, a protest, a discount and a rebate, another payer.
TDUVoTitulo& segundoTitulo(TDUVoBoleto& b) {
    // The due date stays 10 March, so the protest on 15 March is five days on. Interest counted
    // from the due date itself gives 00 days in the 400 record, against 01 for the first title.
    auto& t = teste::tituloPadrao(b);
    t.setNossoNumero(QStringLiteral("265"));
    t.setValorDocumento(Dinheiro::de(50.50));
    t.NumeroDocumento = QStringLiteral("000123/02");
    t.PercentualMulta = 0;
    t.setCodigoMora(QStringLiteral("1"));
    t.DataMoraJuros = t.Vencimento();
    t.setDataProtesto(QDate(2025, 3, 15));
    t.ValorDesconto = Dinheiro::de(5);
    t.ValorAbatimento = Dinheiro::de(1.25);
    t.Sacado.Pessoa = pJuridica;
    // The punctuation here and in the CEP is deliberate input: the records must hold digits only,
    // 11222333000181 and 90010150.
    t.Sacado.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    t.Sacado.NomeSacado = QStringLiteral("Loja Azul Ltda");
    t.Sacado.CEP = QStringLiteral("90010-150");
    return t;
}

}  // namespace

TEST(BanrisulBoleto, IdentidadeNaFabrica) {
    auto b = boletoBanrisul();
    ASSERT_NE(dynamic_cast<TDUVoBanrisul*>(b->Banco.BancoClass()), nullptr);
    EXPECT_EQ(b->Banco.Numero(), 41);
    EXPECT_EQ(b->Banco.Digito(), 8);
    EXPECT_EQ(b->Banco.Nome(), QStringLiteral("Banrisul"));
    EXPECT_EQ(b->Banco.TamanhoConta(), 7);
    EXPECT_EQ(b->Banco.TamanhoCarteira(), 1);
    EXPECT_EQ(b->Banco.CodigosMoraAceitos(), QStringLiteral("01"));
    ASSERT_EQ(b->Banco.OrientacoesBanco().size(), 1);
    EXPECT_TRUE(b->Banco.OrientacoesBanco()[0].startsWith(QStringLiteral("SAC")));
    EXPECT_TRUE(b->Banco.OrientacoesBanco()[0].contains(QStringLiteral("\r\nOUVIDORIA")));
    auto& t = b->CriarTituloNaLista();
    // Short numbers are filled with zeros to eight digits, and a ninth digit is refused rather
    // than cut.
    t.setNossoNumero(QStringLiteral("123"));
    EXPECT_EQ(t.NossoNumero(), QStringLiteral("00000123"));
    try {
        t.setNossoNumero(QStringLiteral("123456789"));
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Tamanho Máximo do Nosso Número é: 8"));
    }
}

TEST(BanrisulBoleto, DigitosAsbace) {
    auto b = boletoBanrisul();
    // First digit: module 10 with weights 2, 1 from the right; second: module 11 with weights 2 to 7.
    // 12345678: weights up to 9 would leave remainder 1, not 6. 00000265: d1 9 leaves remainder 1, so it
    // becomes 0 and the second digit is computed again (49 mod 11 = 5, 11 - 5 = 6).
    const struct {
        // For 12345678 the products, with two-digit ones reduced to their digit sum, add up to 38,
        // so the first digit is 2. It joins the key for the second: 123456782 gives 160, which
        // leaves 6 modulo 11, and 11 - 6 = 5.
        const char *chave, *digitos;
    } casos[] = {{"00000123", "00"}, {"12345678", "25"}, {"87654321", "63"}, {"00000265", "06"}, {"", "00"}};
    for (const auto& c : casos)
        EXPECT_EQ(layout(*b).CalculaDigitosChaveASBACE(QLatin1String(c.chave)), QLatin1String(c.digitos)) << c.chave;
    // A letter in the key raises an error that quotes the key, so the user can find the wrong
    // field.
    try {
        layout(*b).CalculaDigitosChaveASBACE(QStringLiteral("11A2"));
        FAIL();
    } catch (const Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("\"11A2\""))) << e.texto().toStdString();
    }
}

// The last 25 barcode digits of the first case are 2, 1, branch 1102, the first seven digits of
// the beneficiary code (9000150), our-number 00000123, 40 and the digit pair 06 computed over the
// 23 digits before it. The leading 2 becomes 1 when the bank issues the slip.
TEST(BanrisulBoleto, CaixasCodigoDeBarrasELinha) {
    auto b = boletoBanrisul();
    auto& t = teste::tituloPadrao(*b);
    EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QStringLiteral("00000123.00"));
    EXPECT_EQ(b->Banco.MontarCampoCodigoCedente(t), QStringLiteral("1102/900015.0.46"));
    // The branch digit is printed when present but does not enter the barcode, whose expected
    // values still have just 1102.
    b->Cedente.AgenciaDigito = QStringLiteral("7");
    EXPECT_EQ(b->Banco.MontarCampoCodigoCedente(t), QStringLiteral("1102-7/900015.0.46"));

    const struct {
        TDUVoResponEmissao emissao;
        const char *nosso, *campo, *barras;
    } casos[] = {
        {tbCliEmite, "123", "00000123.00", "04199101600000150002111029000150000001234006"},
        {tbBancoEmite, "265", "00000265.06", "04191101600000150001111029000150000002654013"},
    };
    for (const auto& c : casos) {
        b->Cedente.ResponEmissao = c.emissao;
        t.setNossoNumero(QLatin1String(c.nosso));
        EXPECT_EQ(b->Banco.MontarCampoNossoNumero(t), QLatin1String(c.campo));
        const QString cb = b->Banco.MontarCodigoBarras(t);
        EXPECT_EQ(cb, QLatin1String(c.barras));
        EXPECT_EQ(teste::conferirLinhaDigitavel(b->Banco.MontarLinhaDigitavel(cb, t), cb), QString()) << c.nosso;
    }
    // The letter O would otherwise be carried into a numeric barcode; the error must name the
    // branch.
    b->Cedente.setAgencia(QStringLiteral("11O2"));  // a letter typed for a zero
    try {
        b->Banco.MontarCodigoBarras(t);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("agência"))) << e.texto().toStdString();
    }
}

TEST(BanrisulRemessa400, HeaderDetalhesETrailerComTotal) {
    auto b = boletoBanrisul();
    b->Cedente.ResponEmissao = tbBancoReemite;
    auto& um = teste::tituloPadrao(*b);
    // Just the first message line reaches the 400 record, in capitals and padded to 32 columns.
    um.Mensagem = {QStringLiteral("pagar em dia"), QStringLiteral("segunda linha")};
    auto& dois = segundoTitulo(*b);
    dois.CaracTitulo = tcVinculada;
    // This occurrence turns the record code from 01 into 02, and the title is still added to the
    // trailer total.
    dois.OcorrenciaOriginal.Tipo = toRemessaBaixar;
    dois.DataDesconto = QDate(2025, 3, 8);
    const QStringList r = remessa(*b, c400);
    ASSERT_EQ(r.size(), 4);
    for (const QString& l : r)
        EXPECT_EQ(l.size(), 400);
    EXPECT_EQ(r[0], campos({"01REMESSA", br(17), "1102900015046", br(7), esq("OMBRISA COMERCIO LTDA", 30),
                            "041BANRISUL", br(7), "050325", br(294), "000001"}));
    // No protest: instruction 23; a fine: instruction 18 and 2.0 % as 020; interest from the day after: 01 day.
    // Numeric fields without a value (discount date and amounts, protest days) are zeros, never blanks.
    EXPECT_EQ(r[1], campos({"1", br(16), "1102900015046", br(7), br(25), "00000123", "00", esq("PAGAR EM DIA", 32),
                            br(3), "1", "01", esq("000123/01", 10), "100325", "0000000015000", "041", br(5), "04",
                            "A", "010325", "23", "18", "0", "000000000005", zs(6), zs(13), zs(13), zs(13), "01",
                            "00012345678909", esq("JOSE DA SILVA", 35), br(5), esq("RUA DAS FLORES 100 AP 2", 40),
                            br(7), "020", "01", "01310100", esq("SAO PAULO", 15), "SP", br(18), "00", br(23),
                            "000002"}));
    // The run writes the chosen interest code and instructions back into the title.
    EXPECT_EQ(um.CodigoMora(), QStringLiteral("0"));
    EXPECT_EQ(um.Instrucao1, QStringLiteral("23"));
    EXPECT_EQ(um.Instrucao2, QStringLiteral("18"));
    // A protest 5 days after the due date: instruction 09 and the days at 370.
    EXPECT_EQ(r[2], campos({"1", br(16), "1102900015046", br(7), br(25), "00000265", "06", br(32), br(3), "C", "02",
                            esq("000123/02", 10), "100325", "0000000005050", "041", br(5), "04", "A", "010325", "09",
                            "00", "1", "000000000005", "080325", "0000000000500", zs(13), "0000000000125", "02",
                            "11222333000181", esq("LOJA AZUL LTDA", 35), br(5), esq("RUA DAS FLORES 100 AP 2", 40),
                            br(7), zs(3), "00", "90010150", esq("SAO PAULO", 15), "SP", br(18), "05", br(23),
                            "000003"}));
    EXPECT_EQ(dois.Instrucao1, QStringLiteral("09"));
    // The total is 150.00 + 50.50 = 200.50, in cents.
    EXPECT_EQ(r[3], campos({"9", br(26), "0000000020050", br(354), "000004"}));
}

TEST(BanrisulRemessa400, TotalRecomecaDepoisDeUmaRemessaQueFalhou) {
    auto b = boletoBanrisul();
    teste::tituloPadrao(*b);
    auto& ruim = segundoTitulo(*b);
    ruim.Sacado.CNPJCPF = QStringLiteral("12.ABC.345/01DE-35");
    // The first title is valid and comes before the bad one, so the run can already hold a partial
    // total when the letters in the CNPJ stop it.
    EXPECT_THROW(remessa(*b, c400), Erro);
    ruim.Sacado.CNPJCPF = QStringLiteral("11222333000181");
    const QStringList r = remessa(*b, c400);
    ASSERT_EQ(r.size(), 4);
    // An amount carried over from the failed run would come on top of 200.50.
    EXPECT_EQ(r[3].mid(27, 13), QStringLiteral("0000000020050"));
}

TEST(BanrisulRemessa240, CabecalhosSegmentosETrailers) {
    auto b = boletoBanrisul();
    auto& um = teste::tituloPadrao(*b);  // a 2 % fine without a date: segment R on the day after the due date
    // The issue date in segment P follows this field: the record shows 5 March although the
    // document date is 1 March.
    um.DataProcessamento = teste::kAgora;
    auto& dois = segundoTitulo(*b);
    dois.DataProcessamento = teste::kAgora;
    // Without an interest date the P segment has zeros for code, date and amount, even though the
    // title has a rate and code 1.
    dois.DataMoraJuros = {};
    dois.DataBaixa = QDate(2025, 4, 9);
    dois.CaracTitulo = tcCaucionada;
    dois.OcorrenciaOriginal.Tipo = toRemessaCancelarInstrucaoProtesto;
    const QStringList r = remessa(*b, c240);
    // Two headers, P, Q and R for the first title, P and Q for the second, which has no fine, and
    // two trailers make nine.
    ASSERT_EQ(r.size(), 9);
    for (const QString& l : r)
        EXPECT_EQ(l.size(), 240);
    EXPECT_EQ(r[0], campos({"041", "0000", "0", br(9), "2", "12345678000195", "0000001234567", br(7), "0", "1102", " ",
                            "000001234567", "8", " ", esq("OMBRISA COMERCIO LTDA", 30), esq("BANRISUL", 30), br(10),
                            "1", "05032025143015", "000007", "040", "00000", br(69)}));
    EXPECT_EQ(r[1], campos({"041", "0001", "1", "R", "01", "00", "020", " ", "2", "012345678000195", "0000001234567",
                            br(7), "01102", " ", "000001234567", "8", " ", br(9) + "OMBRISA COMERCIO LTDA", br(80),
                            "00000007", "05032025", zs(8), br(33)}));
    EXPECT_EQ(r[2], campos({"04100013", "00001", "P ", "01", "01102", " ", "000001234567", "8", " ", "0000012300",
                            br(10), "1", "1020", esq("000123/01", 15), "10032025", "000000000015000", "00000002", "A",
                            "05032025", "1", "11032025", "000000000000005", "0", zs(8), zs(15), zs(15), zs(15),
                            esq("000123/01", 15), br(10), "000", "0", zs(3), "09", zs(10), " "}));
    EXPECT_EQ(r[3], campos({"04100013", "00002", "Q ", "01", "1", "000012345678909", esq("JOSE DA SILVA", 40),
                            esq("RUA DAS FLORES", 40), esq("CENTRO", 15), "01310100", esq("SAO PAULO", 15), "SP",
                            zs(16), br(40), "000", br(28)}));
    // The fine goes out as an amount: 2 % of 150.00 is 3.00, written as 300 cents under code 1.
    EXPECT_EQ(r[4], campos({"04100013", "00003", "R ", "01", zs(48), "1", "11032025", "000000000000300", br(90),
                            zs(28), br(33)}));
    // A write-off 30 days on and no code: code 1; a protest 5 days on; a discount without a date: code 3.
    EXPECT_EQ(r[5], campos({"04100013", "00004", "P ", "19", "01102", " ", "000001234567", "8", " ", "0000026506",
                            br(10), "3", "1020", esq("000123/02", 15), "10032025", "000000000005050", "00000002", "A",
                            "05032025", zs(24), "3", zs(8), "000000000000500", zs(15), "000000000000125",
                            esq("000123/02", 15), br(10), "105", "1", "030", "09", zs(10), " "}));
    EXPECT_EQ(dois.Instrucao2, QStringLiteral("1"));
    EXPECT_EQ(r[6], campos({"04100013", "00005", "Q ", "19", "2", "011222333000181", esq("LOJA AZUL LTDA", 40),
                            esq("RUA DAS FLORES", 40), esq("CENTRO", 15), "90010150", esq("SAO PAULO", 15), "SP",
                            zs(16), br(40), "000", br(28)}));
    // The batch trailer counts five segments plus its two own records, then the two titles and
    // their sum of 200.50.
    EXPECT_EQ(r[7], campos({"04100015", br(9), "000007", "000002", "00000000000020050", zs(77), br(117)}));
    EXPECT_EQ(r[8], campos({"04199999", br(9), "000001", "000009", "000000", br(205)}));
}

TEST(BanrisulRemessa240, CodigoDeBaixaInvalidoENovoArquivoDoZero) {
    auto b = boletoBanrisul();
    teste::tituloPadrao(*b);  // with a fine: P, Q and R
    auto& ruim = segundoTitulo(*b);
    ruim.Instrucao2 = QStringLiteral("5");
    // The folder belongs to the test and not to the helper, because it must still exist after the
    // failure to be searched.
    QTemporaryDir pasta;
    b->DirArqRemessa = pasta.path();
    b->LayoutRemessa = c240;
    try {
        b->GerarRemessa(1);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Código de Baixa/Devolução informado incorretamente!"));
    }
    // Hidden files are listed too, so a partly written or temporary file left behind would also be
    // found.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The next file counts from one, whatever the failed run had counted.
    b->ListadeBoletos[0].PercentualMulta = 0;
    // Code 0 is accepted and copied to column 224 of the second P segment.
    ruim.Instrucao2 = QStringLiteral("0");
    const QStringList r = remessa(*b, c240);
    // With no fines left, each title has P and Q: four segments, six records in the batch and
    // eight in the file.
    ASSERT_EQ(r.size(), 8);
    EXPECT_EQ(r[2].mid(8, 6), QStringLiteral("00001P"));
    EXPECT_EQ(r[5].mid(8, 6), QStringLiteral("00004Q"));
    EXPECT_EQ(r[4].mid(223, 1), QStringLiteral("0"));
    EXPECT_EQ(r[6].mid(17, 29), QStringLiteral("000006000002") + "00000000000020050");
    EXPECT_EQ(r[7].mid(23, 6), QStringLiteral("000008"));
}
