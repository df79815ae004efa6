/*
 * Builds receipts from one made-up sale and compares the bytes with stored files, with lines of
 * the expected layout and with what ends up in a print target. The base sale comes without any
 * means of payment, and each test copies it and fills in the payments, charges or instalments it
 * needs. The fixture fixes the time of day and the number formats, so that the same data gives the
 * same bytes on each run. The stored files cover all four receipt models, while the later tests
 * spell out the layout of model A and check that printing replaces the old content of its target.
 */
#include "core/formatos.h"
#include "platform/impressora_bruta.h"
#include "vendas/cupom_venda.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::Moeda;
using vendas::DadosCupom;
using vendas::FormatoCupom;
using vendas::ModeloCupom;

namespace {

// The parsed value is dereferenced without a check, so pass only literals that parse, written with
// a decimal comma as in "1234,5".
Moeda reais(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// The amounts agree with each other: 59,99 + 1851,75 gives the subtotal 1911,74, and taking off
// the discount of 11,74 leaves 1900. Change one and the others must follow, as well as the stored
// receipts.
DadosCupom venda() {
    DadosCupom d;
    d.emitente = {QStringLiteral("LOJA DA ESQUINA"), QStringLiteral("RUA DAS FLORES, 10"), QStringLiteral("CENTRO"),
                  QStringLiteral("SÃO JOÃO"), QStringLiteral("MG"), QStringLiteral("37000-000"),
                  QStringLiteral("(35) 3333-4444")};
    d.codigo = QStringLiteral("4821");
    d.data = QStringLiteral("20/03/2025");
    d.vendedor = QStringLiteral("MARIA APARECIDA SOUZA");
    d.cliente = {QStringLiteral("000017"), QStringLiteral("JOSÉ DA CONCEIÇÃO"), QStringLiteral("AV. BRASIL 200"),
                 QStringLiteral("VILA NOVA"), QStringLiteral("POUSO ALEGRE"), QStringLiteral("MG"),
                 QStringLiteral("37550-000"), QStringLiteral("3421-0000"), QStringLiteral("99999-1111"), QString(),
                 QStringLiteral("123.456.789-09"), QStringLiteral("MG-12.345.678")};
    d.retirado = QStringLiteral("ANA RETIRA");
    // A name longer than its field, a serial, a numbering longer than two and a quantity with decimals.
    d.itens = {{QStringLiteral("123"), QStringLiteral("CAMISETA ALGODÃO MANGA CURTA ESTAMPADA AZUL MARINHO"), QString(), 2,
                QStringLiteral("GG"), reais("29,997"), reais("59,99")},
               {QStringLiteral("000045"), QStringLiteral("TÊNIS CORRIDA"), QStringLiteral("SN-778899"), 1.5,
                QStringLiteral("42A"), reais("1234,5"), reais("1851,75")}};
    d.subtotal = reais("1911,74");
    d.desconto = reais("11,74");
    d.acrescimo = Moeda();
    d.total = reais("1900");
    return d;
}

// A file that cannot be opened reads as empty bytes, so a missing expected receipt shows up as a
// mismatch in conferir.
QByteArray lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The receipts are compared byte for byte with files checked in next to the
// test; OMBRISA_GERAR_CUPONS=1 writes them again after a deliberate change.
void conferir(const QString& nome, const QByteArray& bytes) {
    const QString caminho = QStringLiteral(CUPONS_DIR "/") + nome;
    // The block closes the file when f goes out of scope, so the bytes are on disk before the
    // comparison below reads them back. In this mode the receipt is compared with what was just
    // written.
    if (qEnvironmentVariableIsSet("OMBRISA_GERAR_CUPONS")) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    EXPECT_EQ(lerArquivo(caminho), bytes) << nome.toStdString();
}

// The receipt prints the time, so hora is a constant instead of the clock. Its 59 seconds show
// that the time is cut and not rounded: 14:07:59 prints as 14:07.
class Cupom : public ::testing::Test {
protected:
    void SetUp() override { core::adotarFormatosBrasileiros(); }
    FormatoCupom formato;
    QTime hora{14, 7, 59};
};

TEST_F(Cupom, ReceiptsMatchTheirFiles) {
    // Set for the stored files; the layout test keeps the default and checks how a copy ends
    // without paper feed.
    formato.subirPapel = 2;

    DadosCupom dinheiro = venda();
    dinheiro.meios[vendas::Dinheiro] = reais("1900");

    // All six means are used and add up to the new total: 1911,74 − 11,74 + 10 = 1910 = 100 + 200
    // + 300 + 400 + 500 + 410.
    DadosCupom seis = venda();
    seis.acrescimo = reais("10");
    seis.total = reais("1910");
    const char* const valores[] = {"100", "200", "300", "400", "500", "410"};
    for (int i = 0; i < 6; ++i)
        seis.meios[i] = reais(valores[i]);

    DadosCupom convenio = venda();  // paid by convênio or finance company: none of the six means

    // 400 in cash plus 1500 in instalments make the 1900 of the sale, and the three instalments of
    // 500 make the 1500.
    DadosCupom crediario = venda();
    crediario.cliente.codigo = QStringLiteral("999999");
    crediario.meios[vendas::Dinheiro] = reais("400");
    crediario.meios[vendas::Crediario] = reais("1500");
    crediario.prestacoes = {{1, QDate(2025, 4, 20), QStringLiteral("004821/01"), QStringLiteral("CARTEIRA"), reais("500")},
                            {2, QDate(2025, 5, 20), QStringLiteral("004821/02"), QStringLiteral("CARTEIRA"), reais("500")},
                            {3, QDate(2025, 6, 20), QStringLiteral("004821/03"), QStringLiteral("BOLETO BANCARIO"),
                             reais("500")}};

    // dados is a reference, so the sales above must stay alive while the table is in use.
    const struct {
        const char* arquivo;
        ModeloCupom modelo;
        const DadosCupom& dados;
        int copias;
    } casos[] = {
        {"a_dinheiro.prn", ModeloCupom::A, dinheiro, 1},   {"a_seis_meios.prn", ModeloCupom::A, seis, 1},
        {"a_convenio.prn", ModeloCupom::A, convenio, 1},   {"a_crediario.prn", ModeloCupom::A, crediario, 1},
        {"a_tres_copias.prn", ModeloCupom::A, dinheiro, 3}, {"b_crediario.prn", ModeloCupom::B, crediario, 3},
        {"b_seis_meios.prn", ModeloCupom::B, seis, 1},      {"c_crediario.prn", ModeloCupom::C, crediario, 2},
        {"c_seis_meios.prn", ModeloCupom::C, seis, 1},      {"d_crediario.prn", ModeloCupom::D, crediario, 1},
        {"d_seis_meios.prn", ModeloCupom::D, seis, 1},
    };
    for (const auto& c : casos)
        conferir(QString::fromLatin1(c.arquivo), vendas::montarCupom(c.modelo, c.dados, formato, c.copias, hora));

    // Three copies are one receipt three times over; no copies, nothing.
    const QByteArray uma = vendas::montarCupom(ModeloCupom::A, dinheiro, formato, 1, hora);
    // Holds because nothing in the output depends on the number of copies, neither a header for
    // the whole job nor a counter.
    EXPECT_EQ(vendas::montarCupom(ModeloCupom::A, dinheiro, formato, 3, hora), uma + uma + uma);
    EXPECT_TRUE(vendas::montarCupom(ModeloCupom::A, dinheiro, formato, 0, hora).isEmpty());
}

TEST_F(Cupom, CashOnlyLayout) {
    DadosCupom d = venda();
    d.meios[vendas::Dinheiro] = reais("29,997");
    const QByteArray bytes = vendas::montarCupom(ModeloCupom::A, d, formato, 1, hora);
    // Splitting at the line feed leaves the carriage return at the end of each piece, which is why
    // the expected lines end in \r.
    const QList<QByteArray> linhas = bytes.split('\n');

    // The name has 15 characters in a field of 30, and the odd blank goes to the left: 8 before, 7
    // after.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x12\x1B\x47\x14", 4) + "        LOJA DA ESQUINA       \r"));
    EXPECT_TRUE(linhas[2].startsWith(QByteArray("\x0F\x1B\x48\x14", 4) + QByteArray(49, '-') + "\r"));
    // The sale code 4821 is padded to six digits and the seller's name is cut to 13 characters.
    EXPECT_TRUE(linhas[3].endsWith("No. 004821  Emis: 20/03/2025 14:07  Vd: MARIA APARECI\r"));
    // The amount is rounded half away from zero; the bar stays at column 27.
    const int pagamento = int(linhas.indexOf(QByteArray("\x0F\x1B\x48\x14", 4) +
                                             " ** Meios de Pagamento ** | SUBTOTAL  |  1.911,74\r"));
    // indexOf gives -1 when the line is not found, and the checks below index from this position,
    // so the test has to stop here.
    ASSERT_GT(pagamento, 0);
    EXPECT_TRUE(linhas[pagamento + 1].endsWith("Dinheiro .... R$    30,00 | DESCONTO  |     11,74\r"));
    // Cash is the only payment, so from here on the left half is 26 blanks, which keep the totals
    // in their column.
    EXPECT_TRUE(linhas[pagamento + 2].endsWith(QByteArray(26, ' ') + "| ACRESCIMO |      0,00\r"));
    EXPECT_TRUE(linhas[pagamento + 3].endsWith(QByteArray(26, ' ') + "|" + QByteArray(22, '-') + "\r"));
    EXPECT_TRUE(linhas[pagamento + 4].endsWith(QByteArray(26, ' ') + "| T O T A L |  1.900,00\r"));
    EXPECT_FALSE(bytes.contains("PRESTACOES"));
    // Without paper feed the copy ends with the caption and three empty lines.
    EXPECT_TRUE(bytes.endsWith("Assinatura\r\n\r\n\r\n\r\n"));
}

TEST_F(Cupom, PrintTruncatesTheTargetAndReportsOneThatCannotOpen) {
    QTemporaryDir dir;
    const QString alvo = dir.filePath(QStringLiteral("bobina.txt"));
    {
        // The old content is longer than the receipt, so bytes left behind by a print that did not
        // truncate would show in the comparison. The inner block closes the file before the print
        // opens it.
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'x'));
    }
    DadosCupom d = venda();
    d.meios[vendas::Dinheiro] = reais("1900");
    vendas::imprimirCupom(alvo, ModeloCupom::B, d, formato, 1, hora);
    EXPECT_EQ(lerArquivo(alvo), vendas::montarCupom(ModeloCupom::B, d, formato, 1, hora));
    // Zero copies still open and empty the target: the receipt printed just before is gone.
    vendas::imprimirCupom(alvo, ModeloCupom::A, d, formato, 0, hora);
    EXPECT_TRUE(lerArquivo(alvo).isEmpty());

    EXPECT_THROW(vendas::imprimirCupom(QStringLiteral("/nonexistent/x.txt"), ModeloCupom::A, d, formato, 1, hora),
                 platform::ErroImpressora);
}

}  // namespace
