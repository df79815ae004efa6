/*
 * Checks the printed voucher of an exchange at two levels: the bytes built in memory and the bytes
 * that reach the printer's target. One sample exchange feeds all the tests, which change a field
 * where they need another case. The built stream is compared with stored files and then line by
 * line, so that a difference can be traced to a column. The printing test takes the builder's
 * output as its expected value and so relies on the first test for the layout.
 */
#include "core/formatos.h"
#include "platform/impressora_bruta.h"
#include "vendas/fechamento_especial.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::Moeda;

namespace {

// The text has to be a valid amount with a decimal comma, since the result is dereferenced at
// once.
Moeda reais(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// Several values are chosen to be changed by the layout: the code 77 is padded to 000077, the
// salesman's name is cut to 13 characters and the accents are dropped.
vendas::DadosComprovanteTroca troca() {
    vendas::DadosComprovanteTroca d;
    d.emitente.fantasia = QStringLiteral("LOJA DA ESQUINA");
    d.emitente.endereco = QStringLiteral("RUA DAS FLORES, 10");
    d.emitente.cidade = QStringLiteral("SÃO JOÃO");
    d.emitente.cep = QStringLiteral("37000-000");
    d.emitente.telefone = QStringLiteral("(35) 3333-4444");
    d.codigo = QStringLiteral("77");
    d.data = QStringLiteral("20/03/2025");
    d.vendedor = QStringLiteral("MARIA APARECIDA SOUZA");
    d.cliente.codigo = QStringLiteral("000017");
    d.cliente.nome = QStringLiteral("JOSÉ DA CONCEIÇÃO");
    d.cliente.endereco = QStringLiteral("AV. BRASIL 200");
    d.cliente.bairro = QStringLiteral("VILA NOVA");
    d.cliente.cidade = QStringLiteral("POUSO ALEGRE");
    d.cliente.uf = QStringLiteral("MG");
    d.cliente.cep = QStringLiteral("37550-000");
    d.retirado = QStringLiteral("ANA RETIRA");
    // a short name, a name longer than its 21 columns with an accent, a numbering longer than two
    d.itens = {{QStringLiteral("123"), QStringLiteral("ARROZ"), QString(), 1, QStringLiteral("UN"), reais("10"), reais("10")},
               {QStringLiteral("000200"), QStringLiteral("CAMISETA ALGODÃO MANGA CURTA"), QString(), -2,
                QStringLiteral("UNID"), reais("15,005"), reais("-30,01")}};
    // The sum of the two items: 10,00 - 30,01 = -20,01, where the returned item is -2 x 15,005.
    // The credit is the same amount with the sign turned.
    d.subtotal = reais("-20,01");
    d.credito = reais("20,01");
    return d;
}

// A file that cannot be opened reads as empty, so a missing reference file shows up as a failed
// comparison.
QByteArray lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compared byte for byte with files checked in next to the test;
// OMBRISA_GERAR_CUPONS=1 writes them again after a deliberate change.
void conferir(const QString& nome, const QByteArray& bytes) {
    const QString caminho = QStringLiteral(CUPONS_DIR "/") + nome;
    // Being set is enough, whatever the value. The block closes the file before it is read back
    // below, so the comparison sees all the bytes written.
    if (qEnvironmentVariableIsSet("OMBRISA_GERAR_CUPONS")) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    EXPECT_EQ(lerArquivo(caminho), bytes) << nome.toStdString();
}

// The expected texts hold decimal commas and day-first dates, so the Brazilian formats are set
// before each test. The fixed hour keeps the stream the same on every run; its seconds are not
// printed.
class ComprovanteTroca : public ::testing::Test {
protected:
    void SetUp() override { core::adotarFormatosBrasileiros(); }
    QTime hora{9, 5, 42};
};

TEST_F(ComprovanteTroca, UmaEDuasViasConformeOsArquivos) {
    const QByteArray uma = vendas::montarComprovanteTroca(troca(), 3, 1, hora);
    const QByteArray duas = vendas::montarComprovanteTroca(troca(), 3, 2, hora);
    conferir(QStringLiteral("troca_uma_via.prn"), uma);
    conferir(QStringLiteral("troca_duas_vias.prn"), duas);

    // Splitting at the line feed leaves the carriage return on each piece, which is why the
    // expected lines end in one.
    const QList<QByteArray> linhas = uma.split('\n');
    const QByteArray condensado("\x0F\x1B\x48\x14", 4), grande("\x12\x1B\x47\x14", 4);
    // Stops the test before the indexes below could run past the list; 29 line ends give 30
    // pieces.
    ASSERT_GE(linhas.size(), 30);
    const auto b = [](int n) { return QByteArray(n, ' '); };
    // The shop's name is centred in 30 columns: 15 are left over, 8 before and 7 after.
    EXPECT_EQ(linhas[0], grande + b(8) + "LOJA DA ESQUINA" + b(7) + '\r');
    EXPECT_EQ(linhas[4], condensado + QByteArray(52, '-') + '\r');
    EXPECT_EQ(linhas[5], condensado + "No. 000077  Emis: 20/03/2025 09:05  Vd: MARIA APARECI\r");
    EXPECT_EQ(linhas[11], grande + "   DEVOLUCAO DE MERCADORIA\r");
    // the name laid left in blanks; quantity and total in their masks, the unit cut to two
    EXPECT_EQ(linhas[15], condensado + "000123 ARROZ" + b(16) + ' ' + b(6) + "1,00 UN" + b(5) + "10,00\r");
    // The name has 28 characters and is cut to 21, ending in MANG; the unit UNID is cut to UN.
    EXPECT_EQ(linhas[16], condensado + "000200 CAMISETA ALGODAO MANG " + b(5) + "-2,00 UN" + b(4) + "-30,01\r");
    EXPECT_EQ(linhas[18], condensado + "                             | SUBTOTAL  |    -20,01\r");
    EXPECT_EQ(linhas[19], condensado + "                             | CREDITO   |     20,01\r");
    EXPECT_EQ(linhas[24], condensado + "         ------------------------------------       \r");
    EXPECT_EQ(linhas[25], condensado + "                      Assinatura\r");
    // 26 lines of the voucher, then the feed: 3 after the first copy, 14 after the second
    EXPECT_EQ(uma.count("\r\n"), 26 + 3);
    // A feed line is the four-byte prefix plus CR LF, 6 bytes, so taking 3 x 6 = 18 off the single
    // copy leaves the bare voucher for the second one.
    EXPECT_EQ(duas, uma + uma.left(uma.size() - 3 * 6) + QByteArray(condensado + "\r\n").repeated(14));
    EXPECT_TRUE(vendas::montarComprovanteTroca(troca(), 3, 0, hora).isEmpty());
}

// Only the code changes, and the client's name stays filled in, so it is the code 999999 that
// makes the line show who collected the goods. mid(4) skips the control prefix.
TEST_F(ComprovanteTroca, ClienteAvulsoMostraQuemRetirou) {
    vendas::DadosComprovanteTroca d = troca();
    d.cliente.codigo = QStringLiteral("999999");
    const QList<QByteArray> linhas = vendas::montarComprovanteTroca(d, 0, 1, hora).split('\n');
    EXPECT_EQ(linhas[7].mid(4), "Cliente...: 999999 ANA RETIRA" + QByteArray(22, ' ') + '\r');
}

TEST_F(ComprovanteTroca, RazaoOuZeroViasNaoImprimem) {
    QTemporaryDir dir;
    const QString alvo = dir.filePath(QStringLiteral("bobina.prn"));
    {
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    // Neither call may touch the target: the first has the flag off despite two copies, the second
    // has the flag on but no copies.
    vendas::imprimirComprovanteTroca(alvo, false, 2, troca(), 0, hora);
    vendas::imprimirComprovanteTroca(alvo, true, 0, troca(), 0, hora);
    EXPECT_EQ(lerArquivo(alvo), QByteArray("anterior"));
    // Here the copies come before the data and the feed after it, while the builder takes feed,
    // then copies. The earlier content has to be replaced, not added to.
    vendas::imprimirComprovanteTroca(alvo, true, 2, troca(), 3, hora);
    EXPECT_EQ(lerArquivo(alvo), vendas::montarComprovanteTroca(troca(), 3, 2, hora));
    // The folder does not exist, so the target cannot be opened and the failure has to reach the
    // caller as an exception.
    EXPECT_THROW(vendas::imprimirComprovanteTroca(dir.filePath(QStringLiteral("nao/existe/x.prn")), true, 1, troca(), 0,
                                                  hora),
                 platform::ErroImpressora);
}

}  // namespace
