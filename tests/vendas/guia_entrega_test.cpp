// The delivery guide's text models byte for byte, its quantity rules and the
// lines it hands the posting.
#include "arquivos_impressao.h"
#include "platform/impressora_bruta.h"
#include "vendas/entrega.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vendas::CabecalhoGuia;
using vendas::FormatoGuia;
using vendas::LinhaGuia;
using vendas::ModeloGuia;

namespace {

// The day and time are passed into the guide rather than read from the clock, so its bytes stay
// the same on each run. The day is one after the sale's 20/03, which tells the two dates apart:
// the roll model is expected to print the sale's date with this time, "20/03/2025 14:05".
const QDate kHoje(2025, 3, 21);
const QTime kHora(14, 5, 33);

// The sale code goes in without padding and the roll model prints it as "004821". The accented
// names exercise the accent removal.
CabecalhoGuia cabecalho(bool avulsa = false) {
    CabecalhoGuia c;
    c.avulsa = avulsa;
    c.codvenda = QStringLiteral("4821");
    c.dataVenda = QDate(2025, 3, 20);
    c.codcaixa = QStringLiteral("000002");
    c.vendedor = QStringLiteral("MARIA");
    c.codcliente = QStringLiteral("17");
    c.nomeCliente = QStringLiteral("JOSÉ DA CONCEIÇÃO E FAMÍLIA DE SOUZA");
    // The eleven strings are matched by position, including the empty tenth one, so a new or moved
    // field in the client's type shifts the values after it and changes the reference files.
    c.cliente = {QStringLiteral("000017"), QStringLiteral("JOSÉ DA CONCEIÇÃO"), QStringLiteral("AV. BRASIL 200"),
                 QStringLiteral("VILA NOVA"),  QStringLiteral("POUSO ALEGRE"),  QStringLiteral("MG"),
                 QStringLiteral("37550-000"),  QStringLiteral("3421-0000"),     QStringLiteral("99999-1111"),
                 QString(),                    QStringLiteral("PERTO DA PRAÇA")};
    return c;
}

FormatoGuia formato() {
    FormatoGuia f;
    f.fantasia = QStringLiteral("LOJA DA ESQUINA");
    f.endereco = QStringLiteral("RUA DAS FLORES, 10 - CENTRO");
    f.cidade = QStringLiteral("SÃO JOÃO/MG");
    f.cep = QStringLiteral("37000-000");
    f.telefone = QStringLiteral("(35) 3333-4444");
    // The mask is written with comma for thousands and point for decimals, but the output is
    // Brazilian: 1234.5 prints as "1.234,50".
    f.mascaraQtde = QStringLiteral("###,###,##0.00");
    // This is the number of fed lines the roll test looks for after "ASSINATURA"; changing it
    // moves the offsets counted back from the end of the copy.
    f.subirPapel = 3;
    return f;
}

// n lines with something delivered, one with nothing between them (never printed).
std::vector<LinhaGuia> linhas(int n) {
    std::vector<LinhaGuia> r;
    for (int i = 1; i <= n; ++i) {
        LinhaGuia l;
        l.item = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        l.codigo = QString::number(100 + i);
        // The name is longer than its column, so the item line keeps its 79 characters only if the
        // name is cut.
        l.produto = QStringLiteral("PRODUTO NÚMERO %1 COM NOME BEM COMPRIDO QUE PASSA DA LARGURA DO CAMPO").arg(i);
        l.unidade = i % 2 ? QStringLiteral("UN") : QStringLiteral("M");
        // Sold and delivered are equal, so each of these lines has something to print; the first
        // one gives 1234.5.
        l.qtdeVendida = l.qtdeEntregue = 1234.5 * i;
        r.push_back(l);
        if (i == 2) {
            // The copy goes in after the second line, so for n of 2 or more the vector holds n + 1
            // elements while n lines print. With n = 1 it is not added.
            LinhaGuia zero = l;
            zero.codigo = QStringLiteral("999");
            zero.qtdeEntregue = 0;
            zero.qtdeSaldo = zero.qtdeVendida;
            r.push_back(zero);
        }
    }
    return r;
}

QByteArray guia(ModeloGuia m, int itens, int copias, bool avulsa = false) {
    return vendas::montarGuia(m, cabecalho(avulsa), linhas(itens), formato(), copias, kHoje, kHora);
}

// Counts the lines that contain the text, not its occurrences: a line holding it twice adds one.
int contar(const QList<QByteArray>& l, const QByteArray& trecho) {
    int n = 0;
    for (const QByteArray& x : l)
        n += x.contains(trecho) ? 1 : 0;
    return n;
}

}  // namespace

TEST(GuiaEntrega, ModelosDeTextoByteAByte) {
    // Each row pairs a reference file with the arguments that rebuild it. Razao with 18 and 19
    // items sits on both sides of the page break, and Bobina with two copies covers the join
    // between them.
    const struct {
        const char* arquivo;
        ModeloGuia modelo;
        int itens, copias;
        bool avulsa;
    } casos[] = {
        {"guia_razao_18.prn", ModeloGuia::Razao, 18, 1, false},
        {"guia_razao_19.prn", ModeloGuia::Razao, 19, 1, false},
        {"guia_carta_3.prn", ModeloGuia::Carta, 3, 1, false},
        {"guia_bobina_2_vias.prn", ModeloGuia::Bobina, 2, 2, false},
        {"guia_razao_avulsa.prn", ModeloGuia::Razao, 2, 1, true},
        {"guia_bobina_avulsa.prn", ModeloGuia::Bobina, 1, 1, true},
    };
    for (const auto& c : casos)
        teste::conferirImpressao(QString::fromLatin1(c.arquivo), guia(c.modelo, c.itens, c.copias, c.avulsa));
}

TEST(GuiaEntrega, PaginasDoFormularioEItensImpressos) {
    // 18 items fill one half page; the 19th starts a second one after the header
    for (int itens : {18, 19}) {
        const QList<QByteArray> l = teste::linhasImpressao(guia(ModeloGuia::Razao, itens, 1));
        // With 18 items the size is 26 + 7 = 33 lines; with 19 it is 2 * 26 + 7 + 7 = 66. The
        // second page counts its full 18 lines although one item is left for it, so short pages
        // are filled up to keep the form aligned.
        const int paginas = itens == 18 ? 1 : 2;
        EXPECT_EQ(contar(l, "**** Continua na proxima pagina ****"), paginas - 1) << itens;
        EXPECT_EQ(contar(l, "CODIGO PRODUTO"), paginas) << itens;
        // the line with nothing delivered never prints
        EXPECT_EQ(contar(l, "000999"), 0);
        // header 8 + the page's lines + footer 7, a break adding its 7 lines and the header again
        EXPECT_EQ(l.size(), paginas * (8 + 18) + 7 + (paginas - 1) * 7) << itens;
    }
    const QList<QByteArray> l = teste::linhasImpressao(guia(ModeloGuia::Razao, 19, 1));
    // The search compares whole lines, so the six leading bytes, the 43 spaces and the message
    // must all match exactly.
    const int quebra = int(l.indexOf(QByteArray("\x1B\x50\x12\x1B\x48\x14") + QByteArray(43, ' ') +
                                     "**** Continua na proxima pagina ****"));
    // A search that finds nothing gives -1, and the indexes below would then read the wrong lines,
    // so the test has to stop here.
    ASSERT_GT(quebra, 0);
    for (int k = 1; k <= 5; ++k)
        EXPECT_TRUE(l[quebra + k].isEmpty());
    EXPECT_TRUE(l[quebra + 6].contains("GUIA DE ENTREGA --> VENDA NR.: "));
    // the item line: code, name, unit at column 66, quantity right-aligned to 79
    const QByteArray item = l[8].mid(6);
    EXPECT_EQ(item.size(), 79);
    EXPECT_EQ(item.left(7), QByteArray("000101 "));
    // Column 66 counted from 1 is index 65.
    EXPECT_EQ(item.mid(65, 2), QByteArray("UN"));
    EXPECT_EQ(item.right(11), QByteArray("   1.234,50"));
    // accents removed from the fields; the footer's "ç" is the printer's 0x87
    const QByteArray tudo = guia(ModeloGuia::Carta, 1, 1);
    // The hex escape ends at "o" because that is not a hex digit; a letter from a to f in its
    // place would be absorbed into the escape.
    EXPECT_TRUE(tudo.contains(QByteArray("Reconhe\x87o que recebi")));
    // The full sheet is filled up as well: one item still takes 51 lines, and the total of 66
    // equals two half pages of the Razao model.
    EXPECT_EQ(teste::linhasImpressao(tudo).size(), 8 + 51 + 7);
}

TEST(GuiaEntrega, BobinaAlimentaPapelACadaViaEZeroViasNadaEscreve) {
    const QList<QByteArray> uma = teste::linhasImpressao(guia(ModeloGuia::Bobina, 2, 1));
    const QList<QByteArray> duas = teste::linhasImpressao(guia(ModeloGuia::Bobina, 2, 2));
    // Copies are plain repetitions with nothing before, between or after them, so two copies have
    // exactly twice the lines.
    EXPECT_EQ(duas.size(), 2 * uma.size());
    const QByteArray cond("\x0F\x1B\x48\x14", 4);
    // "ASSINATURA", the three fed lines, two empty ones, then the next copy
    const int fim = int(uma.size());
    EXPECT_EQ(uma[fim - 6], cond + QByteArray("                  ASSINATURA"));
    for (int k = 5; k >= 3; --k)
        EXPECT_EQ(uma[fim - k], cond);
    EXPECT_TRUE(uma[fim - 2].isEmpty() && uma[fim - 1].isEmpty());
    EXPECT_EQ(duas[fim], duas[0]);
    EXPECT_TRUE(uma[5].contains("GUIA DE ENTREGA - No. 004821  Emis: 20/03/2025 14:05"));
    // The four control bytes take no room on paper and are left out of the 52 columns. Lines
    // without the prefix are not measured.
    for (const QByteArray& x : uma) {
        if (x.startsWith(cond)) {
            EXPECT_LE(x.size() - 4, 52) << x.toStdString();
        }
    }

    for (ModeloGuia m : {ModeloGuia::Bobina, ModeloGuia::Razao, ModeloGuia::Carta})
        EXPECT_TRUE(guia(m, 3, 0).isEmpty());
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("porta.txt"));
    // The target starts with old text, so a size of 0 shows that imprimirGuia empties it even when
    // there are no copies to write. It is closed first so that the text has left the buffer.
    QFile antes(alvo);
    ASSERT_TRUE(antes.open(QIODevice::WriteOnly));
    antes.write("restos da impressao anterior");
    antes.close();
    vendas::imprimirGuia(alvo, ModeloGuia::Razao, cabecalho(), linhas(2), formato(), 0, kHoje, kHora);
    EXPECT_EQ(QFileInfo(alvo).size(), 0);
    // The parent folders do not exist, so the target cannot be opened and the failure must reach
    // the caller as an exception.
    EXPECT_THROW(vendas::imprimirGuia(pasta.filePath(QStringLiteral("nao/existe/porta.txt")), ModeloGuia::Razao,
                                      cabecalho(), linhas(2), formato(), 1, kHoje, kHora),
                 platform::ErroImpressora);
}

TEST(GuiaEntrega, QuantidadesAoSairDaCelula) {
    struct Caso {
        const char* nome;
        QString codvenda;
        double vendida, jaEntregue, digitada;
        double entregue, saldo;
    };
    // the sale's guide: at most what was sold
    for (const Caso& c : {Caso{"parte", {}, 5, 0, 2, 2, 3}, Caso{"acima", {}, 5, 0, 9, 5, 0},
                          Caso{"nada", {}, 5, 0, 0, 0, 5}, Caso{"negativa", {}, 5, 0, -1, 0, 5}}) {
        LinhaGuia l;
        l.qtdeVendida = c.vendida;
        l.qtdeEntregue = c.digitada;
        // The delivered quantity is kept between 0 and the quantity sold, and the balance is
        // recomputed from the result: 9 typed of 5 sold gives 5 and 0, while -1 gives 0 and 5.
        vendas::conferirEntregueGuia(l);
        EXPECT_EQ(l.qtdeEntregue, c.entregue) << c.nome;
        EXPECT_EQ(l.qtdeSaldo, c.saldo) << c.nome;
    }
    // a later delivery: at most what remains; a loose item is never capped
    for (const Caso& c : {Caso{"resta", QStringLiteral("000010"), 5, 2, 2, 2, 1},
                          Caso{"alem", QStringLiteral("000010"), 5, 2, 4, 3, 0},
                          Caso{"avulsa", vendas::kVendaAvulsa, 1, 1, 3, 3, 0},
                          Caso{"avulsa um", vendas::kVendaAvulsa, 1, 1, 1, 1, 0}}) {
        LinhaGuia l;
        // The sale code selects the rule: with kVendaAvulsa the typed 3 stays although the line
        // has 1 sold and 1 already delivered.
        l.codvenda = c.codvenda;
        l.qtdeVendida = c.vendida;
        l.qtdeJaEntregue = c.jaEntregue;
        l.qtdeEntregue = c.digitada;
        // For a real sale the ceiling is sold less already delivered, 5 - 2 = 3: typing 4 leaves 3
        // with balance 0, typing 2 leaves balance 1. The loose item ends with balance 0 whatever
        // was typed.
        vendas::conferirEntregar(l);
        EXPECT_EQ(l.qtdeEntregue, c.entregue) << c.nome;
        EXPECT_EQ(l.qtdeSaldo, c.saldo) << c.nome;
    }
}

TEST(GuiaEntrega, LinhasDaAberturaETodasVaoParaAPostagem) {
    const std::vector<vendas::ItemGuia> itens = {
        {QStringLiteral("002"), QStringLiteral("000200"), QStringLiteral("CAMISA"), QStringLiteral("P"), 2},
        {QStringLiteral("001"), QStringLiteral("000123"), QStringLiteral("ARROZ"), QStringLiteral("UN"), 3},
        {QStringLiteral("003"), QStringLiteral("000300"), QStringLiteral("TROCA"), QStringLiteral("UN"), 0},
        {QStringLiteral("004"), QStringLiteral("000400"), QStringLiteral("DEVOLVIDO"), QStringLiteral("UN"), -1}};
    // Quantities of zero or less are dropped, which leaves two of the four, and the rest are
    // ordered by item number, so 001 comes first although it was given second.
    std::vector<LinhaGuia> l = vendas::linhasGuia(itens);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].item, QStringLiteral("001"));
    EXPECT_EQ(l[0].qtdeEntregue, 3);
    EXPECT_EQ(l[0].qtdeSaldo, 0);
    // A line set to zero by the user is not dropped like one that opens at zero: it still reaches
    // the posting, with 2 sold and 0 delivered, so the pending quantity is recorded.
    l[1].qtdeEntregue = 0;
    vendas::conferirEntregueGuia(l[1]);
    const auto e = vendas::entregasDaGuia(l);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].codproduto, QStringLiteral("000200"));
    EXPECT_EQ(e[1].qtdeVendida, 2);
    EXPECT_EQ(e[1].qtdeEntregue, 0);
    EXPECT_FALSE(e[1].dataEntrega.isValid());  // the sale's day
    EXPECT_TRUE(vendas::entregasDaGuia(vendas::linhasGuia({itens[2]})).empty());
}
