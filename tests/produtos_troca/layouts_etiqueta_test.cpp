/*
 * Checks the printer data built for the label layouts byte by byte or record by record. Most tests
 * pass a queue through stream, which expands it into single labels and renders them; formatos then
 * cuts the result into label formats, and registroPpla checks the shape of a record. The later
 * tests cover the instalment and interest texts, the continuous form and layout 18, whose output
 * depends on a printer language. Texts with prices need the Brazilian formats the fixture sets.
 */
#include "produtos_troca/impressao_etiquetas.h"

#include "core/erro.h"
#include "core/formatos.h"

#include <gtest/gtest.h>

namespace {

using namespace produtos_troca;
using core::Moeda;

Moeda reais(double v) { return Moeda::deDouble(v); }

// The defaults give a label without barcode and size and with "3" as TEXTO. What TEXTO means
// depends on the layout: layouts 6 and 7 take it as the number of instalments, layout 8 prints it
// as a size.
LinhaEtiqueta linha(const QString& cod, const QString& nome, double valor, int qtde, const QString& barra = {},
                    const QString& texto = QStringLiteral("3"), const QString& tamanho = {}) {
    LinhaEtiqueta l;
    l.CODPRODUTO = cod;
    l.PRODUTO = nome;
    l.VALOR = reais(valor);
    l.QTDE = qtde;
    l.CODBARRA = barra;
    l.TEXTO = texto;
    l.TAMANHO = tamanho;
    return l;
}

// Ends each record with CR LF, the last one included, as the streams do.
QByteArray linhas(const QList<QByteArray>& l) {
    QByteArray r;
    for (const QByteArray& x : l)
        r += x + "\r\n";
    return r;
}

// The start of a PPLA stream, which varies just in the label width. The byte 02 stands in a
// literal of its own because a hex escape takes in all hex digits that follow: joined, "c0000"
// would become part of the escape.
QByteArray cabecalho(const char* largura) {
    return linhas({"\x02" "c0000", "\x02" "KI503", "\x02" "O0220", "\x02" "f220", QByteArray("\x02" "KW") + largura,
                   "\x02" "KI7\x01", "\x02" "V0", "\x02" "L", "H13", "PC"});
}

// Expansion and rendering get the same layout, queue and product data. The expansion turns
// quantities into single labels, and the renderer needs the result next to the queue itself.
QByteArray stream(int layout, const QList<LinhaEtiqueta>& fila, const DadosEtiqueta& dados = {},
                  const QHash<QString, DerivadosProduto>& derivados = {}) {
    return streamEtiquetas(layout, fila, derivados, expandirRotulos(layout, fila, derivados, dados), dados);
}

// The label formats of a stream: the lines between "D11" and the "^" trailer.
struct Formato {
    QList<QByteArray> registros;
    // The text after "^" and after "Q", kept as bytes so that leading zeros can be compared.
    QByteArray contagem, quantidade;
};
// "D11" opens a format, "^" gives its count and "Q" gives its quantity and closes it. Lines
// outside an open format, such as the header, "A2", "E" and the empty piece after the last line
// end, are passed over.
QList<Formato> formatos(const QByteArray& s) {
    QList<Formato> r;
    Formato* atual = nullptr;
    for (const QByteArray& l : s.split('\n')) {
        const QByteArray x = l.endsWith('\r') ? l.chopped(1) : l;
        if (x == "D11") {
            r.append(Formato{});
            // The pointer is taken anew after each append, because growing the list may move the
            // earlier elements.
            atual = &r.last();
        } else if (atual && x.startsWith('^')) {
            atual->contagem = x.mid(1);
        } else if (atual && x.startsWith('Q')) {
            atual->quantidade = x.mid(1);
            atual = nullptr;
        } else if (atual) {
            atual->registros << x;
        }
    }
    return r;
}

// The published PPLA field record: rotation, font or barcode kind,
// multipliers or bar widths, size or height, then row and column in four digits.
::testing::AssertionResult registroPpla(const QByteArray& r) {
    // The checks below index up to character 15, so a shorter record must be turned away first.
    // Printed text follows from position 15 and is not examined.
    if (r.size() < 15)
        return ::testing::AssertionFailure() << "short record " << r.constData();
    const char rot = r[0], tipo = r[1];
    // Eleven digits from position 4: three for size or height, four for the row, four for the
    // column. In "191100100540023" these are 001, 0054 and 0023.
    const bool digitos = std::all_of(r.begin() + 4, r.begin() + 15, [](char c) { return c >= '0' && c <= '9'; });
    const bool fonte = tipo >= '0' && tipo <= '9';
    const bool barras = tipo == 'A' || tipo == 'a';
    // Only rotations 1 and 3 pass, the two these layouts use. The multipliers may be letters as
    // well as digits, and the cast to uchar keeps isalnum defined for bytes above 127.
    if ((rot != '1' && rot != '3') || !(fonte || barras) || !digitos || !std::isalnum(uchar(r[2])) ||
        !std::isalnum(uchar(r[3])))
        return ::testing::AssertionFailure() << "bad record " << r.constData();
    // Fonts other than 9 have no size of their own, so their three size digits must be 000.
    if (fonte && tipo != '9' && r.mid(4, 3) != "000")
        return ::testing::AssertionFailure() << "a sized font other than 9 in " << r.constData();
    return ::testing::AssertionSuccess();
}

// Prices such as "R$ 1.234,50" depend on the Brazilian formats, which are therefore set before
// each test.
class LayoutsEtiqueta : public ::testing::Test {
protected:
    void SetUp() override { core::adotarFormatosBrasileiros(); }
};

// Positions in the list and layout numbers part ways: position 12 is layout 16, and the 22 entries
// reach number 25. A number without an entry, such as 13, gives position -1. The legend at
// position 7 must keep its trailing space.
TEST_F(LayoutsEtiqueta, ListaTemOsVinteEDoisFormatosNaOrdemComSeusNumeros) {
    ASSERT_EQ(legendasLayouts().size(), 22);
    EXPECT_EQ(numeroLayout(0), 1);
    EXPECT_EQ(numeroLayout(1), 2);
    EXPECT_EQ(numeroLayout(12), 16);
    EXPECT_EQ(numeroLayout(13), 17);
    EXPECT_EQ(numeroLayout(21), 25);
    EXPECT_EQ(posicaoLayout(13), -1);
    EXPECT_TRUE(legendasLayouts()[7].endsWith(QLatin1Char(' ')));
}

TEST_F(LayoutsEtiqueta, Formato2SeteEtiquetasEmTresFormatosComNomeLongoECodigoCurto) {
    // The first name line takes 25 characters, A to Y, and the remaining "12345" goes to the
    // second.
    const QString nome = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY12345");  // 30 characters
    const QByteArray s = stream(2, {linha(QStringLiteral("12"), QStringLiteral("CANETA"), 1.5, 1, QStringLiteral("789")),
                                   linha(QStringLiteral("1234"), nome, 1234.5, 6, QStringLiteral("7891"))});
    // The code 12 is padded to 000012. CANETA fits on one line, yet the record for the second name
    // line is still written, without text.
    const QByteArray um = linhas({"1A4202100150010000012", "111200000610010CANETA", "111200000480010",
                                  "121100000030065R$ 1,50", "121100000030009789"});
    // Builds the five records of the long-named product for one of three slots. Rows stay the same
    // and only the columns move; the table holds one column per record, as their distances between
    // slots are not quite equal, 142 for most but 55 + 152 = 207 for the price.
    auto outro = [&](int slot) {
        const int c[3][5] = {{10, 10, 10, 65, 9}, {152, 152, 152, 207, 151}, {294, 294, 294, 349, 293}};
        auto col = [&](int i) { return QByteArray::number(c[slot][i]).rightJustified(4, '0'); };
        return linhas({"1A420210015" + col(0) + "001234",
                       "11120000061" + col(1) + "ABCDEFGHIJKLMNOPQRSTUVWXY", "11120000048" + col(2) + "12345",
                       "12110000003" + col(3) + "R$ 1.234,50", "12110000003" + col(4) + "7891"});
    };
    const QByteArray fim = linhas({"^07", "Q0001", "E"});
    const QByteArray l = linhas({"\x02" "L"});
    // Seven labels fill rows of 3, 3 and 1. Each format carries the total "^07", not its own
    // number of labels, and is printed once. The header comes once; later formats are opened just
    // by the 02 L line.
    const QByteArray esperado = cabecalho("0425") + linhas({"A2", "D11"}) + um + outro(1) + outro(2) + fim + l +
                                linhas({"A2", "D11"}) + outro(0) + outro(1) + outro(2) + fim + l +
                                linhas({"A2", "D11"}) + outro(0) + fim;
    EXPECT_EQ(s, esperado);
}

TEST_F(LayoutsEtiqueta, Formato1UmPorFileiraComCabecalhoPorLinhaDaFila) {
    DadosEtiqueta d;
    d.fantasia = QStringLiteral("  LOJA X ");
    // With one label per row the five copies are a single format whose "Q0005" makes the printer
    // repeat it. The shop name is trimmed, then centred in its field with spaces.
    const QByteArray s = stream(1, {linha(QStringLiteral("000007"), QStringLiteral("ARROZ"), 1234.5, 5)}, d);
    EXPECT_EQ(s, cabecalho("0437") + linhas({"A2", "D11", "123200000960022ARROZ",
                                              "103200000120028       LOJA X      ",
                                              "125400000390076R$ 1.234,50", "^5", "Q0005", "E"}));
}

// Layouts 1 and 10 write their header per queue line, so no line means no bytes. The layouts with
// several labels per row write it once up front, even for an empty queue; their widths differ.
TEST_F(LayoutsEtiqueta, FilaVaziaUmPorFileiraNaoEscreveETresPorFileiraSoOCabecalho) {
    EXPECT_TRUE(stream(1, {}).isEmpty());
    EXPECT_TRUE(stream(10, {}).isEmpty());
    for (int layout : {2, 5, 8, 9, 11, 17, 19})
        EXPECT_EQ(stream(layout, {}), cabecalho("0425")) << layout;
    EXPECT_EQ(stream(6, {}), cabecalho("0394"));
    EXPECT_EQ(stream(12, {}), cabecalho("0343"));
}

TEST_F(LayoutsEtiqueta, CadaFormatoPplaTemRegistrosBemFormadosNasColunasDeCadaEtiqueta) {
    struct Caso {
        int layout;
        const char* largura;
        int porFileira;
        QList<int> deslocamentos;  // column of the first record in each slot
    };
    // Layout, width in the header, labels per row, and starting columns from left to right.
    // Layouts 1 and 10 have a single slot.
    const QList<Caso> casos = {{2, "0425", 3, {10, 152, 294}},  {5, "0425", 3, {10, 152, 294}},
                               {8, "0425", 3, {16, 158, 300}},  {9, "0425", 3, {10, 152, 294}},
                               {11, "0425", 3, {33, 172, 311}}, {17, "0425", 3, {16, 158, 300}},
                               {19, "0425", 3, {18, 159, 300}}, {6, "0394", 2, {165, 362}},
                               {7, "0394", 2, {23, 220}},       {12, "0343", 2, {61, 226}},
                               {10, "0425", 1, {15}},           {1, "0437", 1, {22}}};
    DadosEtiqueta d;
    d.fantasia = QStringLiteral("LOJA");
    d.taxa07 = 0.1;
    for (const Caso& c : casos) {
        const QByteArray s = stream(c.layout, {linha(QStringLiteral("42"), QStringLiteral("CAMISA"), 10, 4)}, d);
        ASSERT_TRUE(s.startsWith(cabecalho(c.largura))) << c.layout;
        const QList<Formato> f = formatos(s);
        // Rounds up: 4 labels need (4 + 2) / 3 = 2 formats three across and (4 + 1) / 2 = 2 two
        // across. One across, a single format is repeated.
        const int esperados = c.porFileira == 1 ? 1 : (4 + c.porFileira - 1) / c.porFileira;
        ASSERT_EQ(f.size(), esperados) << c.layout;
        for (const Formato& x : f) {
            // One across, the count is bare and the quantity is that of the queue line; otherwise
            // the count has two digits and each format is printed once.
            EXPECT_EQ(x.contagem, c.porFileira == 1 ? QByteArray("4") : QByteArray("04")) << c.layout;
            EXPECT_EQ(x.quantidade, c.porFileira == 1 ? QByteArray("0004") : QByteArray("0001")) << c.layout;
            for (const QByteArray& r : x.registros)
                EXPECT_TRUE(registroPpla(r)) << c.layout;
        }
        // the first record of each label of the first format sits in that slot's column
        const int porEtiqueta = f[0].registros.size() / c.porFileira;
        for (int slot = 0; slot < c.porFileira; ++slot)
            EXPECT_EQ(f[0].registros[slot * porEtiqueta].mid(11, 4).toInt(), c.deslocamentos[slot]) << c.layout;
        // The sum equals the number of formats: one line from the header and one before each
        // further format.
        EXPECT_EQ(s.count("\x02L\r\n"), 1 + esperados - 1) << c.layout;  // header's, then between formats
    }
}

TEST_F(LayoutsEtiqueta, EtiquetaSemNomeNoMeioOuNaDireitaContaMasNaoImprime) {
    // The nameless label in the middle keeps its place: two labels of 5 records are printed, the
    // count stays 03, and C starts at column 294 of the third slot, not at 152.
    const QByteArray s = stream(2, {linha(QStringLiteral("1"), QStringLiteral("A"), 1, 1),
                                   linha(QStringLiteral("2"), QString(), 1, 1),
                                   linha(QStringLiteral("3"), QStringLiteral("C"), 1, 1)});
    const QList<Formato> f = formatos(s);
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].registros.size(), 10);
    EXPECT_EQ(f[0].contagem, "03");
    EXPECT_EQ(f[0].registros[5], "1A4202100150294000003");
    const QByteArray r = stream(6, {linha(QStringLiteral("1"), QStringLiteral("A"), 1, 1),
                                   linha(QStringLiteral("2"), QString(), 1, 1)});
    // One label of layout 6 has 17 records, so the nameless right one adds none.
    EXPECT_EQ(formatos(r)[0].registros.size(), 17);
}

TEST_F(LayoutsEtiqueta, CamposDosFormatosDeDadosDoProduto) {
    DadosEtiqueta d;
    d.fantasia = QStringLiteral("LOJA");
    QHash<QString, DerivadosProduto> der;
    // The product data is found by product code; here the queue and the hash use the same six
    // digits.
    der[QStringLiteral("000001")].localizacao = QStringLiteral("CORREDOR 12 PRATELEIRA B");
    der[QStringLiteral("000001")].ultima_compra = QDate(2026, 3, 5);
    der[QStringLiteral("000001")].precocusto = reais(12.5);
    der[QStringLiteral("000001")].marca = QStringLiteral("MARCA");
    const QList<LinhaEtiqueta> fila = {
        linha(QStringLiteral("000001"), QStringLiteral("CANETA"), 2, 1, QStringLiteral("789"), QStringLiteral("38"),
              QStringLiteral("M"))};
    const QList<Formato> f11 = formatos(stream(11, fila, d, der));
    // The last purchase of 2026-03-05 is printed as 20260305 without separators, directly after
    // the column 0102.
    EXPECT_EQ(f11[0].registros[5], "19110010054010220260305");
    EXPECT_EQ(f11[0].registros[4], "191100100540023CORREDOR 12 PRATELEIRA B");
    const QList<Formato> nunca = formatos(stream(11, {linha(QStringLiteral("000002"), QStringLiteral("X"), 2, 1)}, d));
    // Product 000002 has no entry in the hash, so there is no purchase date, and 18991230 is
    // printed in its place.
    EXPECT_EQ(nunca[0].registros[5], "19110010054010218991230");
    const QList<Formato> f17 = formatos(stream(17, fila, d, der));
    // The cost of 12.50 is printed in letters, A for 0, B for 1, C for 2 and F for 5, with the
    // comma kept.
    EXPECT_EQ(f17[0].registros[4], "191100100650085BC,FA");
    // The text says "Cod:", but the value is the barcode 789, not the product code.
    EXPECT_EQ(f17[0].registros[1], "191100200640010Cod: 789");
    const QList<Formato> f19 = formatos(stream(19, fila, d, der));
    // Layout 19 prints the headings and their values as separate records: 789 comes from the
    // barcode and M from TAMANHO.
    EXPECT_EQ(f19[0].registros, (QList<QByteArray>{"1A4202000000018000001", "121100000560018REF:",
                                                   "121100000370017TAM:", "141100000520043789",
                                                   "191100400310042M"}));
    const QList<Formato> f5 = formatos(stream(5, fila, d, der));
    EXPECT_EQ(f5[0].registros[2], "111200000480010CORREDOR 12 PRATELEIRA B");
    EXPECT_EQ(f5[0].registros[4], "121100000030009");
    const QList<Formato> f8 = formatos(stream(8, fila, d, der));
    // Layout 8 takes the size from TEXTO, 38, where layout 19 uses TAMANHO.
    EXPECT_EQ(f8[0].registros[4], "191100100650085Tam: 38");
    const QList<Formato> f10 = formatos(stream(10, fila, d, der));
    EXPECT_EQ(f10[0].registros, (QList<QByteArray>{"191100600730015CANETA", "192200500240116R$ 2,00",
                                                   "191100300310018000001", "191100200640017LOJA",
                                                   "191100400040018MARCA"}));
}

TEST_F(LayoutsEtiqueta, ValorComQuebraDeLinhaNaoAbreComandoNovo) {
    // A line end in the name would close the record, and the 02 after it would start a printer
    // command that changes the label width.
    const QByteArray s = stream(2, {linha(QStringLiteral("1"), QStringLiteral("A\r\n\x02" "KW9999"), 1, 1)});
    EXPECT_FALSE(s.contains("\x02" "KW9999"));
    // Text spilling onto a line of its own would show up here as a malformed record.
    for (const Formato& f : formatos(s))
        for (const QByteArray& r : f.registros)
            EXPECT_TRUE(registroPpla(r));
}

TEST_F(LayoutsEtiqueta, ConfeccaoFormato6PrecoAVistaEParcelas) {
    DadosEtiqueta d;
    d.fantasia = QStringLiteral("LOJA");
    d.homepage = QStringLiteral("www.loja");
    // A price of 100 with TEXTO "4" gives round numbers: 90,00 in cash after 10 percent off, or
    // four times 25,00.
    const QList<LinhaEtiqueta> fila = {linha(QStringLiteral("7"), QStringLiteral("VESTIDO"), 100, 3,
                                             QStringLiteral("REF1"), QStringLiteral("4"), QStringLiteral("P"))};
    const QByteArray s = stream(6, fila, d);
    const QList<Formato> f = formatos(s);
    // Three labels two across need two formats, the second holding the third label alone.
    ASSERT_EQ(f.size(), 2);
    const QList<QByteArray> esquerda = f[0].registros.mid(0, 17);
    EXPECT_EQ(esquerda, (QList<QByteArray>{
                            "322100000390165LOJA", "311200000550176www.loja", "321100001140191REF: REF1",
                            "321100000680192CODIGO:000007", "321100001140078TAM:P", "3A6302501630178000007",
                            "321100002600189A PRAZO:", "321100002210190REF:REF1 VESTIDO",
                            "321100002050190CODIGO:000007", "321100002050081TAM:P", "321100000840191VESTIDO",
                            "321100000990191", "321100002410190A VISTA:", "321100002400139R$ 90,00",
                            "311100002380085(10% DESC.)", "321100002600139R$ 100,00", "311100002580084(4 x R$25,00)"}));
    const QList<QByteArray> direita = f[0].registros.mid(17);
    ASSERT_EQ(direita.size(), 17);
    // The right label repeats the left one record by record, 197 columns further on; 165 becomes
    // 362, for instance.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(direita[i].mid(11, 4).toInt(), esquerda[i].mid(11, 4).toInt() + 197) << i;
    EXPECT_EQ(f[1].registros.size(), 17);  // the third label alone
    EXPECT_EQ(f[0].contagem, "03");
}

TEST_F(LayoutsEtiqueta, ConfeccaoFormato7JurosVariantesELinhaExtra) {
    DadosEtiqueta d;
    d.taxa07 = 0.10;
    // Renders a single label with the given TEXTO and returns its records. It holds d by
    // reference, so settings changed later would apply to later calls.
    auto registros = [&](const QString& texto) {
        return formatos(stream(7, {linha(QStringLiteral("7"), QStringLiteral("SAIA"), 100, 1, QStringLiteral("R9"),
                                         texto)},
                               d))[0]
            .registros;
    };
    QList<QByteArray> r = registros(QStringLiteral("3"));
    // 100 on terms against 90 in cash is 11.11 percent more; spread over 3 months this gives 3.70.
    EXPECT_TRUE(r.contains("121100000100026Taxa de Juros 3,70% a.m."));
    EXPECT_TRUE(r.contains("121100000270115(3 x R$33,33)"));
    EXPECT_TRUE(r.contains("141100000600020R$ 90,00"));
    EXPECT_TRUE(r.contains("121100002080019CODIGO:000007"));
    EXPECT_EQ(r.size(), 16);  // no extra line with ETIQUETA_07 0
    r = registros(QString());
    // An empty TEXTO means no division: the full 11,11 is shown, and the instalment record is
    // written without text.
    EXPECT_TRUE(r.contains("121100000100026Taxa de Juros 11,11% a.m."));
    EXPECT_TRUE(r.contains("121100000270115"));
    // etiqueta07 adds a line with the location, and etiqueta07_1 changes the code line from
    // "CODIGO:000007" to "REF : R9".
    d.etiqueta07 = 2;
    d.etiqueta07_1 = 1;
    QHash<QString, DerivadosProduto> der;
    // The key is the code as it stands in the queue, "7", not the padded form that is printed.
    der[QStringLiteral("7")].localizacao = QStringLiteral("GONDOLA 3");
    r = formatos(stream(7, {linha(QStringLiteral("7"), QStringLiteral("SAIA"), 100, 2, QStringLiteral("R9"))}, d,
                        der))[0]
            .registros;
    EXPECT_TRUE(r.contains("111100000730117GONDOLA 3"));
    EXPECT_TRUE(r.contains("121100002080019REF : R9"));
    EXPECT_TRUE(r.contains("111100000730314GONDOLA 3"));  // the right label at +197
    // This switch selects another arrangement: 12 records a label, the right one 157 columns on
    // instead of 197, and the location line is dropped even though etiqueta07 is still 2.
    d.etiqueta07_2 = 1;
    r = formatos(stream(7, {linha(QStringLiteral("7"), QStringLiteral("SAIA"), 100, 2)}, d, der))[0].registros;
    EXPECT_EQ(r.size(), 24);
    EXPECT_EQ(r[0], "122200001860006");
    EXPECT_EQ(r[12].left(15), "122200001860163");  // +157
    EXPECT_FALSE(r.contains("111100000730117GONDOLA 3"));
}

TEST_F(LayoutsEtiqueta, ConfeccaoSemDivisaoPorZeroNemNumeroInvalido) {
    struct Caso {
        double preco, taxa;
        QString texto;
        QString parcelas, juros;
    };
    // With price 0, or a rate of 1.0 that brings the cash price to 0, there is no base for the
    // interest, so its text is empty while the instalments are still given. A count of 0 drops the
    // instalments and leaves the interest undivided. For 99.90 in three parts the result is 33,30.
    const QList<Caso> casos = {
        {100, 0.10, QStringLiteral("4"), QStringLiteral("(4 x R$25,00)"), QStringLiteral("2,78")},
        {0, 0.10, QStringLiteral("3"), QStringLiteral("(3 x R$0,00)"), QString()},
        {100, 1.0, QStringLiteral("3"), QStringLiteral("(3 x R$33,33)"), QString()},
        {100, 0.10, QStringLiteral("0"), QString(), QStringLiteral("11,11")},
        {99.9, 0.10, QStringLiteral("3"), QStringLiteral("(3 x R$33,30)"), QStringLiteral("3,70")},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(textoParcelas(reais(c.preco), c.texto, false), c.parcelas) << c.preco << c.texto.toStdString();
        EXPECT_EQ(textoJurosMensais(reais(c.preco), c.taxa, c.texto), c.juros) << c.preco << c.taxa;
    }
    // a count that is no number leaves both texts out instead of stopping half-way
    EXPECT_EQ(textoParcelas(reais(10), QStringLiteral("três"), true), QString());
    EXPECT_EQ(textoJurosMensais(reais(10), 0.1, QStringLiteral("três")), QString());
    // In the label itself the two records remain and just lose their values: the instalments have
    // no text, and the interest line ends after "Taxa de Juros ".
    const QList<Formato> f = formatos(stream(7, {linha(QStringLiteral("2"), QStringLiteral("B"), 10, 1, {},
                                                       QStringLiteral("três"))},
                                             DadosEtiqueta{}));
    EXPECT_TRUE(f[0].registros.contains("121100000270115"));
    EXPECT_TRUE(f[0].registros.contains("121100000100026Taxa de Juros "));
}

TEST_F(LayoutsEtiqueta, ConfeccaoFormato12NomeEmDuasLinhasEDireitaMais165) {
    DadosEtiqueta d;
    QHash<QString, DerivadosProduto> der;
    der[QStringLiteral("1")].ultima_compra = QDate(2025, 12, 1);
    const QList<LinhaEtiqueta> fila = {
        linha(QStringLiteral("1"), QStringLiteral("CALCA JEANS MASCULINA AZUL ESCURA"), 150, 1),
        linha(QStringLiteral("2"), QStringLiteral("MEIA"), 5, 1)};
    const QList<Formato> f = formatos(stream(12, fila, d, der));
    ASSERT_EQ(f.size(), 1);
    const QList<QByteArray>& r = f[0].registros;
    // The first name line holds 24 characters, so the cut falls inside AZUL; the rest goes to
    // record 6, some records later.
    EXPECT_EQ(r[1], "121100001700012CALCA JEANS MASCULINA AZ");
    EXPECT_EQ(r[6], "121100001580012UL ESCURA");
    EXPECT_EQ(r[7], "19110000136011120251201");
    // Each label has 9 records, so 9 + n is record n of the right label, at column 12 + 165 = 177.
    // MEIA needs no second line, but its record is still there.
    EXPECT_EQ(r[9 + 1], "121100001700177MEIA");
    EXPECT_EQ(r[9 + 6], "121100001580177");
}

TEST_F(LayoutsEtiqueta, Formato4FormularioContinuoCincoPorFileira) {
    DadosEtiqueta d;
    d.fantasia = QStringLiteral("LOJA");
    // Six labels with five to a row give one full row and a second row with a single label.
    QList<LinhaEtiqueta> fila = {linha(QStringLiteral("12"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"), 3.5, 6)};
    const QByteArray s = stream(4, fila, d);
    // This control sequence comes before every field, blank ones included.
    const QByteArray c("\x1bM\x0f\x1bH\x14");
    const QByteArray loja = c + "LOJA              " + "      ";
    const QByteArray nome = c + "ABCDEFGHIJKLMNOPQR" + "      ";
    // The code is right-aligned in 6 places with spaces, not zeros, and the price in 10. The name
    // above is cut to 18 characters.
    const QByteArray cod = c + "    12" + " " + "   R$ 3,50" + "       ";
    // Unused places in the last row are written as spaces of the same width, 18 for the text lines
    // and 6 + 1 + 10 for code and price.
    const QByteArray branco18 = c + QByteArray(18, ' ');
    const QByteArray branco3 = c + QByteArray(6, ' ') + " " + QByteArray(10, ' ');
    QByteArray esperado = QByteArray("\x1b" "3\r\n\r\n\r\n\r\n\x1b" "2\r\n");
    // The gap after the last label of a row is cut off, 6 characters on the shop and name lines
    // and 7 on the code line.
    esperado += loja + loja + loja + loja + loja.left(loja.size() - 6) + "\r\n";
    esperado += nome + nome + nome + nome + nome.left(nome.size() - 6) + "\r\n";
    esperado += cod + cod + cod + cod + cod.left(cod.size() - 7) + "\r\n\r\n";
    esperado += loja + (branco18 + "      ").repeated(3) + branco18 + "\r\n";
    esperado += nome + (branco18 + "      ").repeated(3) + branco18 + "\r\n";
    esperado += cod + (branco3 + "       ").repeated(3) + branco3 + "\r\n\r\n";
    EXPECT_EQ(s, esperado);
}

TEST_F(LayoutsEtiqueta, Formato18NasQuatroLinguagens) {
    // The 40-character name is long enough to be cut in each language: after 30 characters in PPLA
    // and after 10 in the others.
    const QList<LinhaEtiqueta> fila = {
        linha(QStringLiteral("000001"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD"), 12.9, 2)};
    ConfigLinguagem c;
    c.modelo = ModeloEtiqueta::etqPpla;
    // The two copies appear as "Q0002". Text literals are split between the column and the data to
    // show where the printed text begins.
    EXPECT_EQ(streamLinguagem(fila, c),
              QByteArray("\x02" "f600\r\n\x02" "L\r\nD11\r\n"
                         "122200001900005" "000001 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\r\n"
                         "13320000015" "0300R$\r\n"
                         "1344000001504501" "2,90\r\n"
                         "Q0002\r\nE\r\n"));
    c.modelo = ModeloEtiqueta::etqEpl2;
    EXPECT_EQ(streamLinguagem(fila, c), QByteArray("\nN\n"
                                                   "A20,200,0,1,2,2,N,\"000001 ABCDEFGHIJ\"\n"
                                                   "A60,160,0,3,3,2,N,\"R$\"\n"
                                                   "A180,140,0,3,4,5,N,\"12,90\"\n"
                                                   "P2\n"));
    c.modelo = ModeloEtiqueta::etqPPlb;
    // PPLB must give exactly the bytes of EPL2; the lambda copies the settings and changes just
    // the model.
    EXPECT_EQ(streamLinguagem(fila, c), streamLinguagem(fila, [&] {
                  ConfigLinguagem e = c;
                  e.modelo = ModeloEtiqueta::etqEpl2;
                  return e;
              }()));
    c.modelo = ModeloEtiqueta::etqZPLII;
    // "^FH_" makes the underscore the escape character of the field that follows, which lets the
    // data carry reserved characters as hex codes.
    EXPECT_EQ(streamLinguagem(fila, c), QByteArray("^XA\n"
                                                   "^FO20,200^AAN,18,10^FH_^FD000001 ABCDEFGHIJ^FS\n"
                                                   "^FO60,160^ADN,36,30^FH_^FDR$^FS\n"
                                                   "^FO180,140^ADN,90,40^FH_^FD12,90^FS\n"
                                                   "^PQ2\n^XZ\n"));
    c.dpi = DpiEtiqueta::dpi600;  // positions and sizes keep the label's size
    // Positions and sizes are multiplied by 600/203 and rounded: 20 becomes 59, 200 becomes 591,
    // 18 becomes 53 and 10 becomes 30.
    EXPECT_TRUE(streamLinguagem(fila, c).startsWith("^XA\n^FO59,591^AAN,53,30^FH_^FD000001 ABCDEFGHIJ^FS\n"));
}

TEST_F(LayoutsEtiqueta, Formato18RecusaAntesDeEscreverEEscapaDados) {
    ConfigLinguagem c;
    c.avanco = QString();
    const QList<LinhaEtiqueta> fila = {linha(QStringLiteral("1"), QStringLiteral("A"), 1, 1)};
    // A missing feed value is refused; the value is restored below so that the next checks fail
    // for their own reason.
    EXPECT_THROW(streamLinguagem(fila, c), core::Erro);
    c.avanco = QStringLiteral("600");
    LinhaEtiqueta semQtde = fila[0];
    // The first line is good and the second has no quantity. The call still throws as a whole, so
    // the caller gets no half-finished stream to print.
    semQtde.QTDE.reset();
    EXPECT_THROW(streamLinguagem({fila[0], semQtde}, c), core::Erro);
    c.modelo = ModeloEtiqueta::etqNenhuma;
    EXPECT_THROW(streamLinguagem(fila, c), core::Erro);
    c.modelo = ModeloEtiqueta::etqZPLII;
    // "^" and "~" begin ZPL commands, and "^XZ" would end the label early. They go out as _5E and
    // _7E, their ASCII codes in hex.
    EXPECT_TRUE(streamLinguagem({linha(QStringLiteral("1"), QStringLiteral("A^XZ~"), 1, 1)}, c)
                    .contains("^FD1 A_5EXZ_7E^FS"));
    c.modelo = ModeloEtiqueta::etqEpl2;
    // A quote would end the text and gets a backslash. The line end becomes a space, as "P9" at
    // the start of a line would be a print command.
    EXPECT_TRUE(streamLinguagem({linha(QStringLiteral("1"), QStringLiteral("A\"B\nP9"), 1, 1)}, c)
                    .contains("N,\"1 A\\\"B P9\"\n"));
}

}  // namespace
