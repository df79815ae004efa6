/*
 * Checks the bytes that the Carta and Razao 2 builders produce for a sales document, both against
 * named .prn files and line by line. Sample data comes from one builder for a cash sale with a
 * chosen number of items, which a second builder extends with instalments; tests then alter single
 * fields to reach special cases. The fixture adopts the Brazilian formats and supplies a fixed
 * time, so the expected text does not depend on the clock. Expected lines are control-byte
 * prefixes joined to plain text, and positions are zero-based indexes into the split output.
 */
#include "arquivos_impressao.h"
#include "core/formatos.h"
#include "vendas/formulario_venda.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::Moeda;
using teste::conferirImpressao;
using teste::linhasImpressao;
using vendas::DadosCupom;
using vendas::FormatoCupom;

namespace {

// The result is dereferenced unchecked, so the text must be an amount that deTexto accepts, with a
// decimal comma as in "12,5".
Moeda reais(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// These prefixes take up bytes but no columns: P3 is four bytes long, the Q ones six, so offsets
// into a raw line must skip them first.
const QByteArray P3("\x12\x1B\x48\x14", 4);
const QByteArray Q1("\x1B\x50\x12\x1B\x47\x14", 6);
const QByteArray Q2("\x1B\x50\x12\x1B\x48\x14", 6);
const QByteArray Q3("\x1B\x50\x0F\x1B\x48\x14", 6);

// Each item gets its own code and price so that a misplaced line shows up: item 1 is code 101 at
// 10,01 and item 25 is code 125 at 10,25. Only item 2 has a serial. Cash covers the whole total,
// so changing the means later must keep that sum in mind.
DadosCupom venda(int itens) {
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
    Moeda soma;
    for (int i = 1; i <= itens; ++i) {
        const Moeda unitario = Moeda::deCentavos(1000 + i);
        d.itens.append({QString::number(100 + i), QStringLiteral("PRODUTO NÚMERO %1 COM NOME BEM COMPRIDO").arg(i),
                        i == 2 ? QStringLiteral("SN-42") : QString(), 1, QStringLiteral("UN"), unitario, unitario});
        soma += unitario;
    }
    d.subtotal = soma;
    d.total = soma;
    d.meios[vendas::Dinheiro] = soma;
    return d;
}

// Cash and crediário with eight instalments, so Razão 2 needs its second payment line.
DadosCupom crediario(int itens) {
    DadosCupom d = venda(itens);
    d.meios[vendas::Dinheiro] = reais("10");
    d.meios[vendas::Crediario] = d.total - reais("10");
    // Due dates run from 10/04/2025 to 10/11/2025. The month is 3 + n, so a tenth instalment would
    // give an invalid date. The eight amounts are fixed at 12,50 and do not follow the crediário
    // balance.
    for (int n = 1; n <= 8; ++n)
        d.prestacoes.append({n, QDate(2025, 3 + n, 10), QStringLiteral("4821/%1").arg(n, 2, 10, QLatin1Char('0')),
                             QStringLiteral("CREDIÁRIO"), reais("12,5")});
    return d;
}

class FormularioVenda : public ::testing::Test {
protected:
    void SetUp() override { core::adotarFormatosBrasileiros(); }
    FormatoCupom formato;
    QTime hora{9, 5, 30};
};

TEST_F(FormularioVenda, CartaMatchesItsFilesAndFillsTheItemArea) {
    const QByteArray cinco = vendas::montarFormularioCarta(venda(5), formato, hora);
    const QByteArray vinteCinco = vendas::montarFormularioCarta(crediario(25), formato, hora);
    conferirImpressao(QStringLiteral("carta_5_itens.prn"), cinco);
    conferirImpressao(QStringLiteral("carta_25_itens.prn"), vinteCinco);

    // 14 header lines, the items, then P3-only lines up to 19 before the rule
    const QList<QByteArray> l5 = linhasImpressao(cinco);
    const QByteArray regua = P3 + QByteArray(80, '-');
    // Five items occupy indexes 14 to 18, so padding covers 19 to 32 and the rule lands on 14 + 19
    // = 33.
    for (int i = 19; i < 33; ++i)
        EXPECT_EQ(l5[i], P3) << i;
    EXPECT_EQ(l5[33], regua);
    EXPECT_TRUE(l5.first().startsWith(QByteArray("\x1B\x47\x0E", 3)));
    EXPECT_EQ(l5.last(), P3 + QByteArray("\x0C"));
    EXPECT_EQ(l5.count(P3 + QByteArray("\x0C")), 1);  // one form
    EXPECT_TRUE(l5[5].startsWith(P3 + "Cliente...: 000017 JOS"));

    const QList<QByteArray> l25 = linhasImpressao(vinteCinco);
    // Index 38 is the 25th item; mid skips the four bytes of P3 to reach the code, 125 padded to
    // six digits.
    EXPECT_EQ(l25[14 + 24].mid(4, 6), QByteArray("000125"));
    EXPECT_EQ(l25[14 + 25], regua);  // the rest follows the last item directly
    EXPECT_TRUE(vinteCinco.contains("PRESTACOES"));
}

TEST_F(FormularioVenda, CartaPaymentBlockWithoutAnyOfTheSixMeans) {
    DadosCupom d = venda(1);
    // Subtotal and total stay at 10,01, so the block must still print the crediário row at 0,00
    // and leave the left column blank below it.
    d.meios = {};
    const QList<QByteArray> l = linhasImpressao(vendas::montarFormularioCarta(d, formato, hora));
    const int i = l.indexOf(P3 + "  ** Meios de  Pagamento **  |                            SUBTOTAL  |     10,01");
    // indexOf gives -1 when the line is absent; stopping here keeps the following index reads in
    // range.
    ASSERT_GE(i, 0);
    EXPECT_EQ(l[i + 1], P3 + "Crediario ...... R$     0,00 |" + QByteArray(28, ' ') + "DESCONTO  |      0,00");
    EXPECT_EQ(l[i + 2], P3 + QByteArray(29, ' ') + "|" + QByteArray(28, ' ') + "ACRESCIMO |      0,00");
    EXPECT_EQ(l[i + 3], P3 + QByteArray(29, ' ') + "|" + QByteArray(50, '-'));
    EXPECT_EQ(l[i + 4], P3 + QByteArray(29, ' ') + "|" + QByteArray(28, ' ') + "T O T A L |     10,01");
    EXPECT_EQ(l[i + 5], P3 + QByteArray(80, '-'));
}

TEST_F(FormularioVenda, Razao2MatchesItsFiles) {
    DadosCupom serial = venda(3);
    // Replaces the short serial of the second item with one of 30 characters.
    serial.itens[1].serial = QStringLiteral("123456789012345678901234567890");
    const struct {
        const char* arquivo;
        DadosCupom dados;
    } casos[] = {
        {"razao2_16_itens.prn", venda(16)},
        {"razao2_17_itens.prn", venda(17)},
        {"razao2_crediario.prn", crediario(2)},
        {"razao2_serial_30.prn", serial},
    };
    for (const auto& c : casos)
        conferirImpressao(QString::fromLatin1(c.arquivo), vendas::montarRazao2(c.dados, formato, 1, hora));
}

TEST_F(FormularioVenda, Razao2PagesAtSixteenItems) {
    for (const int itens : {15, 16, 17}) {
        SCOPED_TRACE(itens);
        const QList<QByteArray> l = linhasImpressao(vendas::montarRazao2(venda(itens), formato, 1, hora));
        const QByteArray continua = Q2 + QByteArray(43, ' ') + "**** Continua na proxima pagina ****";
        const int quebra = l.indexOf(continua);
        // The break comes as soon as the sixteenth line is filled, so exactly 16 items already
        // give a second page, one without items.
        EXPECT_EQ(quebra >= 0, itens >= 16);
        // 8 header lines; 16 item lines on every page
        const int cabecalho = 8;
        const int segunda = quebra + 8 + cabecalho;
        if (quebra >= 0) {
            // Eight header lines, sixteen items and one more line put the notice at index 25;
            // seven empty lines follow and the next header starts at 33.
            EXPECT_EQ(quebra, cabecalho + 16 + 1);
            for (int i = quebra + 1; i < quebra + 8; ++i)
                EXPECT_TRUE(l[i].isEmpty());
            EXPECT_TRUE(l[quebra + 8].startsWith(Q1 + "LOJA DA ESQU" + Q3));
            const int comItem = itens - 16;
            // With 17 items only the first slot of page two is filled; with 16 all slots are
            // empty, yet the rule keeps its position.
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(l[segunda + i].isEmpty(), i >= comItem) << i;
            EXPECT_EQ(l[segunda + 16], Q2 + QByteArray(80, '-'));
        } else {
            EXPECT_TRUE(l[cabecalho + 15].isEmpty());
            EXPECT_EQ(l[cabecalho + 16], Q2 + QByteArray(80, '-'));
        }
    }
}

TEST_F(FormularioVenda, Razao2HeaderAndPaymentLine) {
    DadosCupom d = crediario(1);
    // With this client code the line shows the retirado name, padded to 32 columns, instead of the
    // client's own name.
    d.cliente.codigo = QStringLiteral("999999");
    const QList<QByteArray> l = linhasImpressao(vendas::montarRazao2(d, formato, 1, hora));
    // Fields are cut to fixed widths: 12 characters of the company name, 13 of the phone, which
    // loses its last digit, and 16 of the seller. The sale code is padded to six digits.
    EXPECT_EQ(l[0], Q1 + "LOJA DA ESQU" + Q3 + " (35) 3333-444" + Q2 + " ORCAMENTO: " + Q1 + "004821" + Q3 +
                        "   DATA: 20/03/2025 09:05 VD: MARIA APARECIDA ");
    EXPECT_EQ(l[2], Q3 + "Cliente...: " + Q1 + "999999 " + QByteArray("ANA RETIRA").leftJustified(32));
    const int i = l.indexOf(Q2 + QByteArray(47, ' ') + "----------- Assinatura ----------");
    ASSERT_GE(i, 3);
    // accents of the fitted means text converted for the printer, no final slash
    EXPECT_EQ(l[i - 3], Q3 + "A Vista/Credi\xA0rio        " + "  " +
                            "10/04/2025 -> 12,50 | 10/05/2025 -> 12,50 | 10/06/2025 -> 12,50 | "
                            "10/07/2025 -> 12,50 | 10/08/2025 -> 12,50 | 10/09/2025 -> 12,50 | ");
    EXPECT_EQ(l[i - 2], Q3 + QByteArray(27, ' ') + "10/10/2025 -> 12,50 | 10/11/2025 -> 12,50 | ");
    EXPECT_TRUE(l[i - 1].isEmpty());

    DadosCupom semMeios = venda(1);
    semMeios.meios = {};
    const QList<QByteArray> s = linhasImpressao(vendas::montarRazao2(semMeios, formato, 1, hora));
    // Without means or instalments the payment line is still printed, as 27 blanks, so the lines
    // below do not move up.
    EXPECT_EQ(s[s.size() - 6], Q3 + QByteArray(27, ' '));
}

TEST_F(FormularioVenda, Razao2CopiesAndNoCopies) {
    const DadosCupom d = venda(2);
    const QByteArray uma = vendas::montarRazao2(d, formato, 1, hora);
    EXPECT_EQ(vendas::montarRazao2(d, formato, 3, hora), uma + uma + uma);
    EXPECT_TRUE(vendas::montarRazao2(d, formato, 0, hora).isEmpty());

    // no copies leaves the target as it was
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("porta.txt"));
    {
        // The inner scope destroys the QFile, which flushes and closes it before the print call
        // touches the same path.
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    vendas::imprimirRazao2(alvo, d, formato, 0, hora);
    EXPECT_EQ(teste::lerBytes(alvo), QByteArray("anterior"));
    // A single copy must replace the earlier content, leaving exactly the bytes that montarRazao2
    // returned.
    vendas::imprimirRazao2(alvo, d, formato, 1, hora);
    EXPECT_EQ(teste::lerBytes(alvo), uma);
}

}  // namespace
