/*
 * Checks the bank side of a slip that is shared by the layouts: due-date factor, barcode check
 * digit, typeable line, switching of bank, payment place and the default remittance file name.
 * Most cases run on a component with no bank chosen, which still answers the general calculations
 * but throws Erro when asked for remittance records. Calls go through b.Banco, which hands them to
 * the layout object of the current bank type, so changing the type changes the answers. The file
 * name cases use a scratch folder, because the name depends on which files already exist there.
 */
#include "apoio.h"
#include "boleto/erro.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace boleto;

// The factor counts days from 7 October 1997, so that day itself gives 0000, the same text as a
// null date. It reaches 9999 on 21 February 2025 and restarts at 1000 the next day: 10 March is 16
// days later, hence 1016.
TEST(BancoBoleto, FatorDeVencimentoComReinicioDe2025) {
    TDUVoBoleto b;
    const struct {
        QDate data;
        const char* fator;
    } casos[] = {
        {QDate(), "0000"},           {QDate(2000, 7, 3), "1000"},  {QDate(2019, 11, 5), "8064"},
        {QDate(2025, 2, 21), "9999"}, {QDate(2025, 2, 22), "1000"}, {QDate(2025, 3, 10), "1016"},
        {QDate(1997, 10, 8), "0001"}, {QDate(1997, 10, 7), "0000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(b.Banco.BancoClass()->GerarFatorVencimento(c.data), QString::fromLatin1(c.fator)) << c.data.toString(Qt::ISODate).toStdString();
    // Before the base date the factor would read as "no due date" or as a date of the next cycle.
    for (const QDate& d : {QDate(1997, 10, 6), QDate(1990, 1, 1), QDate(2000, 7, 3).addDays(-9000)})
        EXPECT_THROW(b.Banco.BancoClass()->GerarFatorVencimento(d), boleto::Erro) << d.toString(Qt::ISODate).toStdString();
}

// The input is the 43 digits without the check digit. The digit is 11 minus the weighted sum
// modulo 11, and results of 10 or 11 become 1. In the last case the sum is 391, which leaves 6, so
// the digit is 5.
TEST(BancoBoleto, DigitoDoCodigoDeBarrasNuncaZero) {
    TDUVoBoleto b;
    auto* l = b.Banco.BancoClass();
    // Weights 2..9 from the right over a single 1 in each place give every remainder.
    const struct {
        const char* codigo;
        const char* digito;
    } casos[] = {
        {"0000000000000000000000000000000000000000000", "1"},  // remainder 0
        {"0000000000000000000000000000000000000000005", "1"},  // 10, remainder 10 → 11 − 10 = 1
        {"0000000000000000000000000000000000000000001", "9"},  // 2, remainder 2
        {"0000000000000000000000000000000000000000006", "1"},  // 12, remainder 1
        {"2379101600000150001234090000000012300123450", "5"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(l->CalcularDVCodigoBarras(QString::fromLatin1(c.codigo)), QString::fromLatin1(c.digito)) << c.codigo;
}

TEST(BancoBoleto, LinhaDigitavelDeQualquerCodigo) {
    TDUVoBoleto b;
    auto& t = b.CriarTituloNaLista();
    const QString cb = QStringLiteral("23795101600000150001234090000000012300123450");
    // After the first 19 digits, the remaining 25 split into 5, 10 and 10. Field one is 2379 plus
    // 12340 and a module 10 digit: the weighted digits add up to 35, so 5 completes the next ten.
    // The barcode's own digit and the 14 digits of factor and amount follow unchanged.
    const QString linha = b.Banco.MontarLinhaDigitavel(cb, t);
    EXPECT_EQ(linha, QStringLiteral("23791.23405 90000.000019 23001.234501 5 10160000015000"));
    // 47 digits, three dots and four spaces make 54 characters.
    EXPECT_EQ(linha.size(), 54);
    EXPECT_EQ(linha.count(QRegularExpression(QStringLiteral("\\d"))), 47);
    // A code that starts with another bank number goes through the same component; here just the
    // separators and the copied digits are compared.
    const QString outro = QStringLiteral("00193373700000001000500940144816060680935031");
    const QString l2 = b.Banco.MontarLinhaDigitavel(outro, t);
    EXPECT_EQ(l2.size(), 54);
    EXPECT_EQ(l2.mid(5, 1), QStringLiteral("."));
    EXPECT_EQ(l2.mid(17, 1), QStringLiteral("."));
    EXPECT_EQ(l2.mid(30, 1), QStringLiteral("."));
    EXPECT_EQ(l2.mid(38, 1), outro.mid(4, 1));
    EXPECT_EQ(l2.mid(40), outro.mid(5, 14));
}

TEST(BancoBoleto, MesmoTipoMantemLayoutOutroTipoReinicia) {
    TDUVoBoleto b;
    b.Banco.setTipoCobranca(cobBradesco);
    auto* layout = b.Banco.BancoClass();
    // Values that differ from the Bradesco defaults of 11 and 2 show whether the layout was kept
    // or rebuilt.
    b.Banco.setTamanhoMaximoNossoNum(5);
    b.Banco.setCasasDecimaisMoraJuros(4);
    b.Banco.setTipoCobranca(cobBradesco);
    EXPECT_EQ(b.Banco.BancoClass(), layout);
    EXPECT_EQ(b.Banco.TamanhoMaximoNossoNum(), 5);
    // Going through another type discards the settings made above; choosing the same type twice
    // does not.
    b.Banco.setTipoCobranca(cobNenhum);
    b.Banco.setTipoCobranca(cobBradesco);
    EXPECT_EQ(b.Banco.TamanhoMaximoNossoNum(), 11);
    EXPECT_EQ(b.Banco.CasasDecimaisMoraJuros(), 2);
    EXPECT_EQ(b.Banco.Numero(), 237);
    EXPECT_EQ(b.Banco.Digito(), 2);
    EXPECT_EQ(b.Banco.Nome(), QStringLiteral("Bradesco"));
}

TEST(BancoBoleto, LocalPagamentoPadraoSegueOBancoODigitadoFica) {
    TDUVoBoleto b;
    EXPECT_EQ(b.Banco.LocalPagamento(), QStringLiteral("Pagar preferencialmente nas agencias do Não definido"));
    b.Banco.setTipoCobranca(cobBradesco);
    EXPECT_EQ(b.Banco.LocalPagamento(), QStringLiteral("Pagar preferencialmente nas agencias do Bradesco"));
    // A new title starts with the payment place that the bank has at that moment.
    EXPECT_EQ(b.CriarTituloNaLista().LocalPagamento, QStringLiteral("Pagar preferencialmente nas agencias do Bradesco"));
    // Trailing blanks are dropped, and from here on the typed text wins over the one built from
    // the bank name.
    b.Banco.setLocalPagamento(QStringLiteral("Em qualquer banco   "));
    b.Banco.setTipoCobranca(cobNenhum);
    EXPECT_EQ(b.Banco.LocalPagamento(), QStringLiteral("Em qualquer banco"));
}

TEST(BancoBoleto, RemessaSemBancoNaoImplementada) {
    TDUVoBoleto b;
    Remessa l;
    try {
        b.Banco.GerarRegistroHeader400(1, l);
        FAIL();
    } catch (const Erro& e) {
        // The message has several lines, and the two spaces before "para" are part of the expected
        // text.
        EXPECT_EQ(e.texto().split(u'\n').first(),
                  QStringLiteral("Função GerarRemessa400 não implementada  para o banco Não definido"));
        EXPECT_EQ(e.texto().split(u'\n').value(1), QStringLiteral("Ajude no desenvolvimento do DUVoECF. "));
    }
    EXPECT_THROW(b.Banco.GerarRegistroHeader240(1), Erro);
}

TEST(BancoBoleto, NomePadraoDoArquivoDeRemessa) {
    QTemporaryDir dir;
    auto b = teste::boletoBradesco();
    // The folder ends in a slash here and has none in the next test; the joined path has a single
    // slash either way.
    b->DirArqRemessa = dir.path() + QStringLiteral("/");
    EXPECT_EQ(b->Banco.CalcularNomeArquivoRemessa(), dir.path() + QStringLiteral("/cb050301.rem"));
    // The temporary QFile closes at the end of the statement and leaves an empty file, which is
    // enough to make number 01 count as taken.
    QFile(dir.path() + QStringLiteral("/cb050301.rem")).open(QIODevice::WriteOnly);
    EXPECT_EQ(b->Banco.CalcularNomeArquivoRemessa(), dir.path() + QStringLiteral("/cb050302.rem"));
    // A name given by the user replaces the cbDDMMNN pattern, and its leading backslash does not
    // survive as a second separator.
    b->NomeArqRemessa = QStringLiteral("\\E050001.REM");
    EXPECT_EQ(b->Banco.CalcularNomeArquivoRemessa(), dir.path() + QStringLiteral("/E050001.REM"));
}

TEST(BancoBoleto, NomePadraoEsgotadoNoDiaDaErroEmVezDeLaco) {
    QTemporaryDir dir;
    auto b = teste::boletoBradesco();
    b->DirArqRemessa = dir.path();
    // The sequence has two digits, so 99 files use up the names of the day.
    for (int n = 1; n <= 99; ++n)
        QFile(dir.path() + QStringLiteral("/cb0503%1.rem").arg(n, 2, 10, QChar(u'0'))).open(QIODevice::WriteOnly);
    try {
        b->Banco.CalcularNomeArquivoRemessa();
        FAIL();
    } catch (const Erro& e) {
        EXPECT_TRUE(e.texto().startsWith(QStringLiteral("Todos os nomes de arquivo de remessa do dia (cb050301.rem a cb050399.rem) já existem")))
            << e.texto().toStdString();
    }
}
