/*
 * Checks the raw printer bytes that montarDuplicatas builds for a sale's instalments, and what
 * imprimirDuplicatas does with such forms at a target path. The helpers supply one sale and its
 * plan rows, a test varies the plan, and linhasImpressao cuts the bytes into lines so that the
 * assertions can index them by 91-line form. A warning is collected in a list by the building
 * function and shown in a dialog by the printing one, so the two are tried separately. The
 * expected amounts use the Brazilian separators, which the fixture adopts before a test runs.
 */
#include "arquivos_impressao.h"
#include "core/formatos.h"
#include "financeiro/extenso.h"
#include "platform/impressora_bruta.h"
#include "support/dialogos_roteiro.h"
#include "vendas/duplicata_venda.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::Moeda;
using financeiro::LinhaPlano;
using teste::linhasImpressao;

namespace {

// Dereferences the parse result without a check, so the literal must be one that Moeda::deTexto
// accepts.
Moeda reais(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

LinhaPlano parcela(int n, const QDate& vencimento, const char* valor) {
    LinhaPlano p;
    p.PRESTACAO = n;
    p.VENCIMENTO = QDateTime(vencimento, QTime(0, 0));
    p.VALOR = reais(valor);
    return p;
}

vendas::DadosCupom venda() {
    vendas::DadosCupom d;
    d.emitente.cidade = QStringLiteral("POUSO ALEGRE");
    d.emitente.uf = QStringLiteral("MG");
    d.data = QStringLiteral("05/01/2025");
    d.total = reais("300");
    d.cliente.nome = QStringLiteral("JOAO CLIENTE");
    d.cliente.endereco = QStringLiteral("RUA A, 10");
    d.cliente.cidade = QStringLiteral("ARARAQUAR");
    d.cliente.uf = QStringLiteral("SP");
    d.cliente.cep = QStringLiteral("14800-000");
    d.cliente.cpf = QStringLiteral("123.456.789-09");
    return d;
}

// Built at static initialisation, before SetUp runs, so nothing here may rely on the formats
// adopted there. The three amounts add up to the 300 of venda().
const std::vector<LinhaPlano> kTres = {parcela(1, QDate(2025, 2, 10), "100"), parcela(2, QDate(2025, 3, 12), "100"),
                                       parcela(3, QDate(2025, 4, 11), "100")};

class DuplicataVenda : public ::testing::Test {
protected:
    void SetUp() override { core::adotarFormatosBrasileiros(); }
    teste::RoteiroInstalado dialogos;
};

TEST_F(DuplicataVenda, ThreeFormsOfNinetyOneLines) {
    const QByteArray bytes = vendas::montarDuplicatas(kTres, venda(), QString());
    teste::conferirImpressao(QStringLiteral("duplicatas_tres.prn"), bytes);
    // The first form line is 1B 33 and the second 12 1B 48 14, with CR LF after both: ten bytes in
    // all.
    ASSERT_TRUE(bytes.startsWith(QByteArray("\x1B\x33\x0D\x0A\x12\x1B\x48\x14\x0D\x0A", 10)));

    const QList<QByteArray> l = linhasImpressao(bytes);
    ASSERT_EQ(l.size(), 3 * 91);
    const QByteArray sp2(2, ' '), sp3(3, ' ');
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const int b = f * 91;  // line n of the form is l[b + n - 1]
        EXPECT_EQ(l[b], QByteArray("\x1B\x33"));
        EXPECT_EQ(l[b + 17], QByteArray(67, ' ') + "05  01  2025");
        const QByteArray vencimento = QDate(2025, 2 + f, f == 0 ? 10 : f == 1 ? 12 : 11)
                                          .toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
        // The widths are 2+10+7+10+3+10+3+3+7+1+10 = 66. The blank run of 10 is the sale number's
        // field, empty here, so the instalment number starts with its slash.
        const QByteArray valores = sp2 + "    300,00" + QByteArray(7, ' ') + QByteArray(10, ' ') + sp3 +
                                   "    100,00" + sp3 + "/0" + QByteArray::number(f + 1) + "       " + " " + vencimento;
        EXPECT_EQ(l[b + 26], valores);
        EXPECT_EQ(l[b + 26].size(), 66);
        EXPECT_EQ(l[b + 37], QByteArray(29, ' ') + "JOAO CLIENTE");
        EXPECT_EQ(l[b + 39], QByteArray(29, ' ') + "RUA A, 10");
        EXPECT_EQ(l[b + 42], QByteArray(29, ' ') + "ARARAQUAR" + QByteArray(25, ' ') + "SP" + QByteArray(4, ' ') +
                                 "14800-000");
        EXPECT_EQ(l[b + 44], QByteArray(31, ' ') + "POUSO ALEGRE/MG");
        EXPECT_EQ(l[b + 46], QByteArray(31, ' ') + "123.456.789-09");
        // The words stand in a literal of their own: joined to the escape, the C and E of CEM
        // would be read as more hex digits of \x14.
        EXPECT_EQ(l[b + 59], QByteArray(26, ' ') + "\x0F\x1B\x48\x14" + "CEM REAIS.");
        // These are offsets from the form's first line; a failure prints the offset plus one,
        // which is the line number within the form.
        for (const int vazia : {2, 16, 18, 25, 27, 36, 47, 58, 60, 90})
            EXPECT_TRUE(l[b + vazia].isEmpty()) << vazia + 1;
    }
}

TEST_F(DuplicataVenda, FormsCountFromOneWhateverTheInstalmentNumbers) {
    const std::vector<LinhaPlano> comEntrada = {parcela(0, QDate(2025, 1, 5), "50"),
                                                parcela(1, QDate(2025, 2, 5), "50")};
    const QList<QByteArray> l = linhasImpressao(vendas::montarDuplicatas(comEntrada, venda(), QStringLiteral("123")));
    ASSERT_EQ(l.size(), 2 * 91);
    // Column 45 holds sale number and form number in ten characters. The plan row numbered 0
    // prints as 01, because the count follows the position in the plan.
    EXPECT_EQ(l[26].mid(45, 10), QByteArray("123/01    "));
    EXPECT_EQ(l[91 + 26].mid(45, 10), QByteArray("123/02    "));
    EXPECT_EQ(l[26].mid(19, 10), QByteArray("123       "));
}

TEST_F(DuplicataVenda, AmountOutOfTheWordsRangePrintsWithoutThem) {
    QStringList avisos;
    const QList<QByteArray> l = linhasImpressao(
        vendas::montarDuplicatas({parcela(1, QDate(2025, 2, 10), "1000000")}, venda(), QString(), &avisos));
    ASSERT_EQ(l.size(), 91);
    // The control codes still go out on the words line; just the words are left out. The full
    // amount 1.000.000,00 has twelve characters and its field keeps the first ten.
    EXPECT_EQ(l[59], QByteArray(26, ' ') + "\x0F\x1B\x48\x14");
    EXPECT_EQ(l[26].mid(32, 10), QByteArray("1.000.000,"));  // cut to its field, as every fitted value
    EXPECT_EQ(avisos, QStringList{financeiro::kExtensoForaDoIntervalo});

    // printed, the message is shown and the form still goes out
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("porta.txt"));
    vendas::imprimirDuplicatas(alvo, {parcela(1, QDate(2025, 2, 10), "1000000")}, venda(), QString());
    EXPECT_EQ(linhasImpressao(teste::lerBytes(alvo)).size(), 91);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, financeiro::kExtensoForaDoIntervalo);
}

TEST_F(DuplicataVenda, EmptyPlanLeavesTheTargetAlone) {
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("porta.txt"));
    {
        // The inner scope closes the file, so its bytes are written out before the printing call.
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    vendas::imprimirDuplicatas(alvo, {}, venda(), QString());
    EXPECT_EQ(teste::lerBytes(alvo), QByteArray("anterior"));
    // an empty plan does not even reach a target that cannot be opened
    EXPECT_NO_THROW(vendas::imprimirDuplicatas(QStringLiteral("/nao/existe/porta.txt"), {}, venda(), QString()));
    // The same path with three rows does throw, which shows that the call above passed because its
    // plan was empty.
    EXPECT_THROW(vendas::imprimirDuplicatas(QStringLiteral("/nao/existe/porta.txt"), kTres, venda(), QString()),
                 platform::ErroImpressora);
}

}  // namespace
