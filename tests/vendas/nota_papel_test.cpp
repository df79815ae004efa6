/*
 * Checks printing of sale invoices on continuous forms, from stored invoice to rows to printer
 * bytes. BAPOIOClick reads an invoice through one connection and stores its print rows through
 * another; lerLinhasNota reads them back and montarDocumentoNota turns them into the byte stream.
 * The later tests cover a pair of invoices for an exchange: prepararParNotas asks for the numbers,
 * gravarParNotas writes both invoices, and imprimirParNotas prints them, with emitirParNotas going
 * through the whole sequence. The steps depend on that order, because preparing leaves the
 * database untouched and printing works on invoices already written. Both fixtures share one test
 * database, one client and an invoice counter that starts at 120.
 */
#include "core/formatos.h"
#include "core/postagem.h"
#include "support/dialogos_roteiro.h"
#include "vendas/arquivos_impressao.h"
#include "vendas/banco_venda.h"
#include "vendas/nota_papel.h"

#include <gtest/gtest.h>

#include <QDir>

#include <deque>

using core::Moeda;
using vendas::LinhaNotaPapel;

namespace {

// The first value is the form length and the second the skip to the next form. With 20 and 36 the
// first form holds 19 item rows and the carried-over line lands on row 36. Later forms start 35
// rows apart, so the next one lands on row 71.
const vendas::ConfigNotaPapel kConfig{20, 36, 25, 22};
// Passed in place of the clock, so the printed document has the same bytes on each run and can be
// compared with a stored one.
const QTime kHora(14, 25, 41);

// The text must be a valid amount with a dot for decimals, as in "12.5", since the parsed result
// is dereferenced directly.
Moeda reais(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// Base fixture: a database with one client, one carrier and the two operation codes the invoices
// use, plus a helper that writes an exit invoice.
class NotaPapelTeste : public ::testing::Test {
protected:
    teste::BancoVenda b;
    // A second connection to the same database, which holds the print rows while b.conexao holds
    // the invoices. It is in explicit mode, so its work is grouped in transactions and not
    // committed statement by statement.
    db::Conexao local{db::Modo::Explicito};

    void SetUp() override {
        // Sets the number and date formats for the process before anything is formatted, since the
        // tests compare texts such as 1.234,50 with a decimal comma.
        core::ajustarFormatosProcesso(core::formatosProcesso());
        local.abrir(b.banco.parametros());
        // Adjacent literals join until a comma, so these lines make five statements. They are read
        // as UTF-8 because of accented text such as DEVOLUÇÃO. The last one sets the invoice
        // counter to 120, the first number the pair tests expect to be offered.
        for (const char* s : {
                 "update c000007 set ENDERECO = 'RUA DAS FLORES, 12', BAIRRO = 'CENTRO', CEP = '01001-000', "
                 "CIDADE = 'SÃO PAULO', TELEFONE1 = '(11) 3333-4444', TELEFONE2 = '(11) 99999-0000', UF = 'SP', "
                 "RG = '12.345.678-9' where CODIGO = '000001'",
                 "insert into c000010 (CODIGO, NOME, CPF, RG, ENDERECO, CIDADE, UF) values ('000001', "
                 "'TRANSPORTES RAPIDO LTDA', '11.222.333/0001-81', '110.042.490.114', 'AV. BRASIL, 900', "
                 "'CAMPINAS', 'SP')",
                 "insert into c000030 (CFOP, NATUREZA) values ('5102', 'VENDA DE MERCADORIA ADQUIRIDA')",
                 "insert into c000030 (CFOP, NATUREZA) values ('1202', 'DEVOLUÇÃO DE VENDA')",
                 "update c000004 set NOTAFISCAL = '120' where CODIGO = '000001'",
             })
            b.executar(QString::fromUtf8(s));
    }

    // An exit invoice as the pair writes it, with `n` items of product 000123.
    void notaDeSaida(const char* codigo, int n, const char* desconto = "0", const char* numero = "000042") {
        vendas::NotaPapel nota;
        nota.codigo = QString::fromLatin1(codigo);
        nota.numero = QString::fromLatin1(numero);
        nota.cfop = QStringLiteral("5102");
        nota.movimento = QStringLiteral("S");
        nota.data = QDate(2026, 3, 9);
        nota.hora = QStringLiteral("14:25");
        nota.codcliente = QStringLiteral("000001");
        nota.desconto = reais(desconto);
        for (int k = 0; k < n; ++k) {
            vendas::ItemNotaPapel i;
            // Item codes are the invoice code plus a three-digit index, so N1 gives N1000, N1001
            // and so on. Two invoices with different codes therefore do not clash in the item
            // table.
            i.codigo = QStringLiteral("%1%2").arg(QLatin1String(codigo)).arg(k, 3, 10, QLatin1Char('0'));
            i.codproduto = QStringLiteral("000123");
            i.cst = QStringLiteral("000");
            i.cfop = nota.cfop;
            // Quantity k + 1 makes each row recognisable after layout: the item on row 19 has
            // quantity 19 and total 19 x 12.50 = 237.50.
            i.qtde = k + 1;
            i.total = reais("12.5") * (k + 1);
            i.icms = 18;
            // The invoice total is the sum of the items before the discount. Three items give
            // 12.50 + 25.00 + 37.50 = 75.00, and a discount of 5 is kept in its own field without
            // lowering it.
            nota.totalNota += i.total;
            nota.itens.push_back(i);
        }
        nota.valorProdutos = nota.totalNota;
        // Committing first ends the transaction already open, so the invoice is written in a new
        // one. The commit after the write makes the invoice visible to the other connections.
        b.conexao.confirmar();
        vendas::gravarNotaPapel(b.conexao, nota);
        b.conexao.confirmar();
    }
};

// 45 items and a discount at 20/36/25/22: the 90 rows of the worked example,
// numbered in TEXTO10 in the order they print.
TEST_F(NotaPapelTeste, LinhasComTransporteEntreFormularios) {
    // The 45 items split as 19 + 18 + 8 over three forms. Later forms take 18 because the
    // carried-over line uses one of their rows. The third form ends at row 89, and the discount
    // row inserted after the last item makes it 90.
    notaDeSaida("N1", 45, "3.5");
    vendas::BAPOIOClick(b.conexao, local, QStringLiteral("N1"), kConfig);
    const std::vector<LinhaNotaPapel> l = vendas::lerLinhasNota(local);
    ASSERT_EQ(l.size(), 90u);
    // The lambdas take row numbers counted from 1, as on paper, and turn them into vector indexes.
    auto produto = [&](int linha) { return l[linha - 1].PRODUTO; };
    auto item = [&](int linha) { return l[linha - 1].QTDE; };  // item k has quantity k
    // Each tuple is first row, last row and the item expected on the first row. Row 37 must hold
    // item 20 and row 54 item 20 + 54 - 37 = 37, which shows that no item is lost or repeated
    // across a skip.
    for (auto [de, ate, primeiro] : {std::tuple{1, 19, 1}, {37, 54, 20}, {72, 79, 38}})
        for (int r = de; r <= ate; ++r)
            EXPECT_EQ(item(r), QStringLiteral("%1,000").arg(primeiro + r - de)) << r;
    // The masked subtotal sits below each full form, on row 21 and again 35 rows later on row 56.
    // The third form is the last one and has none.
    for (int subtotal : {21, 56}) {
        EXPECT_EQ(l[subtotal - 1].TEXTO6, QStringLiteral("XXXXXXXXXX")) << subtotal;
        EXPECT_TRUE(l[subtotal - 1].TOTAL.isEmpty());
    }
    // The row that announces the carry-over also repeats 35 rows apart. It fills TOTAL and TEXTO4
    // and leaves TEXTO6 empty, the reverse of the subtotal row, so the two cannot be confused.
    for (int transporte : {24, 59}) {
        EXPECT_EQ(l[transporte - 1].TOTAL, QStringLiteral("TRANSPORTAR")) << transporte;
        EXPECT_EQ(l[transporte - 1].TEXTO4, QStringLiteral("XXXXXXXXXX"));
        EXPECT_TRUE(l[transporte - 1].TEXTO6.isEmpty());
    }
    for (int carrega : {36, 71})
        EXPECT_EQ(produto(carrega), QStringLiteral("*** T R A N S P O R T A D O ***")) << carrega;
    // Item 45 ends on row 79, so the discount follows directly on row 80 and not at the foot of
    // the form.
    EXPECT_EQ(produto(80), QStringLiteral("D E S C O N T O "));
    EXPECT_EQ(l[79].TOTAL, QStringLiteral("3,50"));
    // Samples of the filler: the rows around the subtotal, the last row of each skip, and the rows
    // after the discount down to the end of the form.
    for (int r : {20, 22, 35, 55, 70, 81, 90})
        EXPECT_TRUE(l[r - 1].PRODUTO.isEmpty() && l[r - 1].TOTAL.isEmpty() && l[r - 1].TEXTO1.isEmpty()) << r;
    EXPECT_EQ(l[0].PRODUTO, QStringLiteral("ARROZ TIPO 1"));
    EXPECT_EQ(l[0].UN, QStringLiteral("UN"));
    EXPECT_EQ(l[0].ICMS, QStringLiteral("18"));
    EXPECT_EQ(l[18].TOTAL, QStringLiteral("237,50"));
    // rdb$database is Firebird's one-row system table, so this shows that the main test database
    // still answers queries after the build.
    EXPECT_EQ(b.texto(QStringLiteral("select 1 from rdb$database")), QStringLiteral("1"));
    // Zero-padded codes sort as text in the same order as numbers. A missing or repeated code
    // would change the joined list, so one comparison covers the first row, the carried-over row
    // and the last row.
    db::Consulta q(local, QStringLiteral("select list(TEXTO10, ',') as L from (select TEXTO10 from cl00004 "
                                         "where TEXTO10 in ('000001', '000036', '000090') order by TEXTO10)"));
    q.proxima();
    EXPECT_EQ(q.texto(QStringLiteral("L")), QStringLiteral("000001,000036,000090"));

    // exactly 19 items fill one form with no carry; the 20th starts the skip
    std::vector<vendas::ItemNotaImpresso> itens(19);
    // Calls the layout function directly, without a database, to test the edge between one form
    // and two. The amounts are left at their defaults since the checks look at row count and
    // position.
    EXPECT_EQ(vendas::montarLinhasNota(itens, Moeda(), kConfig).size(), 19u);
    itens.resize(20);
    const auto vinte = vendas::montarLinhasNota(itens, Moeda(), kConfig);
    // One item more than the form holds is enough to bring the carried-over line, at index 35,
    // which is row 36.
    EXPECT_EQ(vinte[35].PRODUTO, QStringLiteral("*** T R A N S P O R T A D O ***"));
    // skip equal to the form: the carry-in follows the full form at once
    const auto junto = vendas::montarLinhasNota(itens, Moeda(), {20, 20, 25, 22});
    // With form and skip both 20, the 19 item rows are followed by the carried-over line on row
    // 20, with no filler between them. This is the shortest skip the layout is tested with.
    EXPECT_EQ(junto[19].PRODUTO, QStringLiteral("*** T R A N S P O R T A D O ***"));
    // An empty invoice still fills a whole form with 19 blank rows, so the fixed parts below the
    // items keep their place on the paper.
    EXPECT_EQ(vendas::montarLinhasNota({}, Moeda(), kConfig).size(), 19u);
}

// A skip that ends before the form is full is refused with a message before
// anything is built; the rows of the last build stay.
TEST_F(NotaPapelTeste, SaltoMenorQueFormularioRecusado) {
    // Builds a good set of rows first, so that the refusal has something it could destroy.
    notaDeSaida("N1", 2);
    vendas::BAPOIOClick(b.conexao, local, QStringLiteral("N1"), kConfig);
    // A try block is used in place of EXPECT_THROW because the message is checked too. ADD_FAILURE
    // records the failure without throwing, so the catch below does not swallow it.
    try {
        vendas::BAPOIOClick(b.conexao, local, QStringLiteral("N1"), {20, 19, 25, 22});
        ADD_FAILURE() << "built with a skip shorter than the form";
    } catch (const core::Erro& e) {
        EXPECT_TRUE(e.texto().startsWith(QStringLiteral("Configuração da nota fiscal inválida"))) << e.texto().toStdString();
    }
    // Two items padded to a full form give 19 rows. Still finding them shows that the settings are
    // checked before the old rows are cleared.
    EXPECT_EQ(vendas::lerLinhasNota(local).size(), 19u);
    EXPECT_FALSE(vendas::conferirConfigNotaPapel({20, 20, 0, 0}));
}

// Each connection keeps its own print lines: one workstation's build neither
// empties nor mixes into another's.
TEST_F(NotaPapelTeste, LinhasDeCadaEstacaoSeparadas) {
    notaDeSaida("N1", 1);
    // 25 items need a second form and there is no discount: 19 rows, the skip up to row 36, then
    // 18 item rows padded to the end, which is 54. The size differs from the 19 rows of N1, so
    // mixed rows would show.
    notaDeSaida("N2", 25, "0", "000043");
    db::Conexao outraLocal{db::Modo::Explicito};
    // Opens the same database as local, so the separation comes from the connection and not from
    // different data.
    outraLocal.abrir(b.banco.parametros());
    vendas::BAPOIOClick(b.conexao, local, QStringLiteral("N1"), kConfig);
    vendas::BAPOIOClick(b.conexao, outraLocal, QStringLiteral("N2"), kConfig);
    EXPECT_EQ(vendas::lerLinhasNota(local).size(), 19u);
    EXPECT_EQ(vendas::lerLinhasNota(outraLocal).size(), 54u);
}

// The form byte for byte (golden file), and the rules read off it: the
// number line, the mark column, F = 48 + 2R, 132-character item lines, the
// blank zero amounts and the Super Simples blanks.
TEST_F(NotaPapelTeste, DocumentoDoFormulario) {
    notaDeSaida("N1", 3, "5");
    // Fills the header fields the helper leaves unset. No where clause is needed, since N1 is the
    // one invoice in the table. Billing 3 is zero while billing 4 has a value, to tell a blank
    // amount from a missing column.
    b.executar(QStringLiteral("update c000061 set CODTRANSPORTADOR = '000001', FATURAMENTO_NUMERO1 = '000042/1', "
                              "FATURAMENTO_VALOR1 = 37.5, FATURAMENTO_DATA1 = '2026-04-09', "
                              "FATURAMENTO_NUMERO3 = '000042/3', FATURAMENTO_VALOR3 = 0, "
                              "FATURAMENTO_NUMERO4 = '000042/4', FATURAMENTO_VALOR4 = 1234.5, BASE_CALCULO = 75, "
                              "VALOR_ICMS = 13.5, PLACA = 'ABC1D23', PLACA_UF = 'SP', FRETE_CONTA = 1, VOL_QTDE = 2, "
                              "VOL_ESPECIE = 'CAIXA', PESO_BRUTO = 12.5, INF1 = 'DOCUMENTO EMITIDO POR ME OU EPP'"));
    vendas::BAPOIOClick(b.conexao, local, QStringLiteral("N1"), kConfig);
    const auto linhas = vendas::lerLinhasNota(local);
    const QByteArray doc =
        vendas::montarDocumentoNota(b.conexao, QStringLiteral("N1"), linhas, vendas::kColunaMarcaSaida, false, kHora);
    // Compares the complete output with the stored sample. The checks below repeat single rules
    // from it, so that a failure points to the rule that was broken.
    teste::conferirImpressao(QStringLiteral("nota_papel_saida.prn"), doc);

    const QList<QByteArray> l = teste::linhasImpressao(doc);
    // Each print row takes two lines after 48 header lines. With 20 rows the footer starts at
    // index 88, and its 76 lines bring the document to 164.
    const int R = static_cast<int>(linhas.size()), F = 48 + 2 * R;
    ASSERT_EQ(R, 20);  // 19 rows and the discount
    ASSERT_EQ(l.size(), F + 76);
    // The literal is split because a hex escape takes in the hex digits that follow it: written
    // together, the 3 would become part of the escape. The closing code further down is split for
    // the same reason.
    EXPECT_EQ(l[0], QByteArray("\x1b"
                               "3"));
    // Looks at the raw bytes because the split lines no longer carry their endings: CR LF must
    // come directly after the opening code.
    EXPECT_EQ(doc.left(4), QByteArray("\x1b"
                                      "3\r\n"));
    EXPECT_EQ(l[1], QByteArray("\x0f\x1bH\x14"));
    // The number starts after 125 spaces, and the control codes before and after it take no
    // column. They switch the type style for the number and then put back the codes seen on line
    // index 1.
    EXPECT_EQ(l[3], QByteArray(125, ' ') + "\x12\x1bG\x14" + "000042" + "\x0f\x1bH\x14");
    // 83 spaces put the exit mark in column 84. The entry mark tested below comes after 98 spaces,
    // in column 99.
    EXPECT_EQ(l[4], QByteArray(83, ' ') + "X");
    // The footer repeats the number line exactly as in the header, so the number is printed at
    // both ends of the form.
    EXPECT_EQ(l[F + 60], l[3]);
    EXPECT_EQ(l[F + 61], QByteArray("\x1b"
                                    "2"));
    // The invoice itself carries just the code 5102. The description beside it is the one SetUp
    // stored in c000030.
    EXPECT_TRUE(l[17].startsWith("VENDA DE MERCADORIA ADQUIRIDA             5102"));
    // Rows keep their full width of 132 characters even when blank, and an empty line follows each
    // one. Changing either would shift the columns or the footer on the preprinted paper.
    for (int k = 48; k < F; k += 2) {
        EXPECT_EQ(l[k].size(), 132) << k;
        EXPECT_TRUE(l[k + 1].isEmpty()) << k;
    }
    EXPECT_EQ(l[48].mid(71, 5), QByteArray("000  "));
    EXPECT_EQ(l[48].mid(105, 18).trimmed(), QByteArray("12,50"));
    EXPECT_EQ(l[54].mid(10, 16), QByteArray("D E S C O N T O "));
    // billing 3 is 0 and prints blank, billing 4 its own value
    EXPECT_EQ(l[45].mid(32, 15), QByteArray(15, ' '));
    EXPECT_EQ(l[45].mid(102, 16).trimmed(), QByteArray("1.234,50"));
    EXPECT_EQ(l[F].left(24).trimmed(), QByteArray("75,00"));
    EXPECT_EQ(l[F].mid(77, 25), QByteArray(25, ' '));  // ST amount 0

    // Reuses the same rows with the entry mark and the Super Simples flag on. The flag blanks the
    // first 103 characters of the first footer line, where the tax base stood, while the 75,00 to
    // their right still prints.
    const QByteArray simples =
        vendas::montarDocumentoNota(b.conexao, QStringLiteral("N1"), linhas, vendas::kColunaMarcaEntrada, true, kHora);
    const QList<QByteArray> s = teste::linhasImpressao(simples);
    EXPECT_EQ(s[4], QByteArray(98, ' ') + "X");
    EXPECT_EQ(s[F].left(103), QByteArray(103, ' '));
    EXPECT_EQ(s[F].mid(103, 25).trimmed(), QByteArray("75,00"));

    // no items: 48 header lines, 19 blank rows of two lines, 76 footer lines
    b.executar(QStringLiteral("delete from c000062"));
    // The print rows are a stored copy of the invoice, so they must be built again after its items
    // are deleted.
    vendas::BAPOIOClick(b.conexao, local, QStringLiteral("N1"), kConfig);
    const QByteArray vazio = vendas::montarDocumentoNota(b.conexao, QStringLiteral("N1"), vendas::lerLinhasNota(local),
                                                         vendas::kColunaMarcaSaida, false, kHora);
    // The header still has its discount of 5, so an invoice without items has 19 blank rows plus
    // the discount row. The length is the same 164 lines as with three items.
    EXPECT_EQ(teste::linhasImpressao(vazio).size(), 48 + 2 * 20 + 76);  // the discount row makes 20
}

// The pair: an entry invoice for the goods given back, an exit invoice for the
// goods sold, both numbers asked before anything is written.
class ParNotasTeste : public NotaPapelTeste {
protected:
    // Path of an ordinary file that takes the place of the printer port, so that the tests can
    // read back what was printed.
    QString porta;
    // The directory and the printed file in it are removed when the fixture is destroyed.
    QTemporaryDir pasta;

    // The base SetUp runs first because it sets the formats, opens the local connection and loads
    // the client and codes used here. The sale row added after it is needed because writing the
    // pair stores a number on it.
    void SetUp() override {
        NotaPapelTeste::SetUp();
        b.executar(QStringLiteral("insert into c000048 (CODIGO, DATA, CODCLIENTE, SUBTOTAL, DESCONTO, TOTAL) values "
                                  "('000010', '2026-03-09', '000001', 120, 2, 118)"));
        porta = pasta.path() + QStringLiteral("/nota.prn");
    }

    // The exchange behind the pair tests. Its items add up to -30 + 100 + 0 + 50 = 120, and the
    // discount of 2 gives the 118 stored in the sale row.
    vendas::VendaTroca venda() const {
        vendas::VendaTroca v;
        v.codigo = QStringLiteral("000010");
        v.data = QDate(2026, 3, 9);
        v.codcliente = QStringLiteral("000001");
        v.desconto = reais("2");
        // The sign of the quantity decides the invoice: -2 goes to the entry, the two positive
        // items to the exit, and the zero quantity to neither. The last item has rate 0, so it
        // adds to the products but not to the tax base.
        v.itens = {{QStringLiteral("000123"), -2, -reais("30"), QStringLiteral("000"), 18},
                   {QStringLiteral("000123"), 1, reais("100"), QStringLiteral("000"), 18},
                   {QStringLiteral("000200"), 0, Moeda(), QStringLiteral("060"), 18},
                   {QStringLiteral("000200"), 1, reais("50"), QStringLiteral("060"), 0}};
        v.vfil_simples = QStringLiteral("S");
        v.vfil_ssimples = QStringLiteral("N");
        return v;
    }
};

// Follows an exchange from the two prompts to the printed file, checking the numbers, both
// headers, the items, the mark on the sale and the counter.
TEST_F(ParNotasTeste, EntradaESaidaComNumerosDigitados) {
    // One answer per prompt: 500 is typed for the entry, and the empty text stands for accepting
    // the number offered for the exit.
    std::deque<QString> digitos{QStringLiteral("500"), QStringLiteral("")};
    QStringList propostos;
    auto pedir = [&](const QString& proposto) -> std::optional<QString> {
        propostos << proposto;
        QString d = digitos.front();
        digitos.pop_front();
        return d.isEmpty() ? proposto : d;
    };
    QStringList eventos;
    // The notice callback records when it runs. The last member, the retry callback, is left empty
    // because no print is expected to fail here.
    vendas::ImpressaoParNotas imp{porta, kConfig, false, kHora, [&] { eventos << QStringLiteral("aviso"); }, {}};
    const auto par = vendas::emitirParNotas(b.conexao, b.econexao2, local, venda(), pedir, imp);
    ASSERT_TRUE(par);
    // counter 120, typed 500: the entry takes 500, 121 is offered next and
    // taken; the counter ends past the highest number taken, never to
    // propose 500 again
    EXPECT_EQ(propostos, (QStringList{QStringLiteral("000120"), QStringLiteral("000121")}));
    EXPECT_EQ(b.texto(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")), QStringLiteral("501"));
    // Two invoices are printed but the notice runs once, between them.
    EXPECT_EQ(eventos, QStringList{QStringLiteral("aviso")});
    // In SQL a null operand makes the whole || chain null and list() skips nulls, so an unset
    // field would drop the invoice from the result. The exit shows products 100 + 50 = 150, but
    // base 100 and tax 18, because just one of its items has a rate.
    EXPECT_EQ(b.texto(QStringLiteral(
                  "select list(NUMERO || ':' || CFOP || ':' || MOVIMENTO || ':' || MODELO_NF || ':' || SERIE_NF || "
                  "':' || SIT || ':' || VALOR_PRODUTOS || ':' || TOTAL_NOTA || ':' || BASE_CALCULO || ':' || "
                  "VALOR_ICMS || ':' || DESCONTO || ':' || INF2, ' ') from (select * from c000061 order by CODIGO)")),
              QStringLiteral("000500:1202:E:01::N:30.00000000000000:30.00000000000000:0.000000000000000:"
                             "0.000000000000000:0.000000000000000:OPTANTE PELO SIMPLES NACIONAL "
                             "000121:5102:S:01::N:150.0000000000000:150.0000000000000:100.0000000000000:"
                             "18.00000000000000:2.000000000000000:OPTANTE PELO SIMPLES NACIONAL"));
    // Returned goods are stored with the sign removed: -2 for -30 becomes 2 for 30, with unit
    // price 15. The entry item has rate 0 although the sale item carried 18, and the zero-quantity
    // item appears on neither invoice.
    EXPECT_EQ(b.texto(QStringLiteral("select list(n.MOVIMENTO || ':' || i.QTDE || ':' || i.TOTAL || ':' || i.UNITARIO "
                                     "|| ':' || i.CFOP || ':' || i.ICMS || ':' || i.CODLANCAMENTO, ' ') from c000062 i "
                                     "join c000061 n on n.CODIGO = i.CODNOTA")),
              QStringLiteral("E:2.000000000000000:30.00000000000000:15.00000000000000:1202:0.000000000000000:XXXXXX "
                             "S:1.000000000000000:100.0000000000000:100.0000000000000:5102:18.00000000000000:XXXXXX "
                             "S:1.000000000000000:50.00000000000000:50.00000000000000:5102:0.000000000000000:XXXXXX"));
    // The sale keeps the number of the exit invoice, not that of the entry.
    EXPECT_EQ(b.texto(QStringLiteral("select NUMERO_CUPOM_FISCAL from c000048 where CODIGO = '000010'")),
              QStringLiteral("000121"));
    EXPECT_EQ(b.texto(QStringLiteral(
                  "select INF1 || '|' || INF3 from c000061 where MOVIMENTO = 'E'")),
              QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP|NAO GERA DIREITO A CREDITO FISCAL DE ICMS E DE ISS"));
    // the file holds the last invoice printed: the exit one, its mark at 84
    EXPECT_EQ(teste::linhasImpressao(teste::lerBytes(porta))[4], QByteArray(83, ' ') + "X");
}

// INF2 by the two flags; neither leaves it unset.
TEST_F(ParNotasTeste, TextoDoSimplesPelasMarcas) {
    // The pairs are the two flags and the text expected in INF2. The dash stands for null, which
    // the query below turns into text so that it can be compared.
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"S", "S", "OPTANTE PELO SUPER SIMPLES"},
        {"S", "N", "OPTANTE PELO SIMPLES NACIONAL"},
        {"N", "N", "-"},
    };
    for (auto [simples, ssimples, esperado] : casos) {
        vendas::VendaTroca v = venda();
        v.vfil_simples = QString::fromLatin1(simples);
        v.vfil_ssimples = QString::fromLatin1(ssimples);
        // The prompt answers 700 for the entry and 701 for the exit. The counter inside the lambda
        // starts again in each round, so the same numbers are typed every time.
        const auto par = vendas::prepararParNotas(b.conexao, b.econexao2, v,
                                                  [n = 0](const QString&) mutable -> std::optional<QString> {
                                                      return QString::number(700 + n++);
                                                  },
                                                  kHora);
        ASSERT_TRUE(par);
        // Preparing has only collected the data; the invoices enter the tables here, with both
        // written inside the same postar call.
        core::postar(b.conexao, [&] { vendas::gravarParNotas(b.conexao, *par); });
        EXPECT_EQ(b.texto(QStringLiteral("select coalesce(INF2, '-') from c000061 where CODIGO = '%1'")
                              .arg(par->saida.codigo)),
                  QString::fromLatin1(esperado));
        // Removing the items and then the headers frees numbers 700 and 701, which would otherwise
        // be refused as already issued in the next round.
        b.executar(QStringLiteral("delete from c000062"));
        b.executar(QStringLiteral("delete from c000061"));
    }
}

// A typed number that is not digits, that an invoice already holds, or that
// the entry invoice took is told and asked again; a cancelled prompt writes
// nothing.
TEST_F(ParNotasTeste, NumeroDigitadoConferido) {
    notaDeSaida("N1", 1);
    // Gives the stored invoice model 01, like those the pair writes, so that its number 000042
    // counts as issued for them.
    b.executar(QStringLiteral("update c000061 set MODELO_NF = '01', SERIE_NF = '' where CODIGO = 'N1'"));
    // Records the dialogs for the checks below, so the messages can be compared without a person
    // to close them.
    teste::RoteiroInstalado roteiro;
    // The first three answers are for the entry: one with a letter, one already issued, one
    // accepted. The last two are for the exit: the entry's own number, then a free one. Short
    // input is padded, so 43 and 000043 are the same number.
    std::deque<std::optional<QString>> respostas{QStringLiteral("12a"), QStringLiteral("42"), QStringLiteral("43"),
                                                  QStringLiteral("000043"), QStringLiteral("44")};
    QStringList propostos;
    auto pedir = [&](const QString& proposto) {
        propostos << proposto;
        auto r = respostas.front();
        respostas.pop_front();
        return r;
    };
    const auto par = vendas::prepararParNotas(b.conexao, b.econexao2, venda(), pedir, kHora);
    ASSERT_TRUE(par);
    EXPECT_EQ(par->entrada.numero, QStringLiteral("000043"));
    EXPECT_EQ(par->saida.numero, QStringLiteral("000044"));
    // the prompt stays with what was typed
    EXPECT_EQ(propostos, (QStringList{QStringLiteral("000120"), QStringLiteral("12a"), QStringLiteral("42"),
                                      QStringLiteral("000121"), QStringLiteral("000043")}));
    QStringList avisos;
    for (const teste::ChamadaDialogo& c : roteiro->chamadas)
        avisos << c.tipo + QStringLiteral(": ") + c.texto;
    EXPECT_EQ(avisos, (QStringList{
                                     QStringLiteral("aviso: O número da nota fiscal deve ter só algarismos (até 6)."),
                                     QStringLiteral("aviso: A nota fiscal 000042 já foi emitida! Informe outro número."),
                                     QStringLiteral("aviso: A nota fiscal de entrada já usa o número 000043! Informe "
                                                    "outro número."),
                                 }));
    // The single invoice is the one written at the start: a prepared pair is not in the table
    // until it is written.
    EXPECT_EQ(b.real(QStringLiteral("select count(*) from c000061")), 1.0);

    // The prompt lambda holds the queue by reference, so it sees the new answers. The entry
    // accepts 50, and the missing value then cancels the exit prompt, which drops the whole pair.
    respostas = {QStringLiteral("50"), std::nullopt};
    EXPECT_FALSE(vendas::prepararParNotas(b.conexao, b.econexao2, venda(), pedir, kHora));
    EXPECT_EQ(b.real(QStringLiteral("select count(*) from c000061")), 1.0);
    // Neither the successful preparation nor the cancelled one moved the counter, so numbers are
    // not used up by prompts alone.
    EXPECT_EQ(b.texto(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")), QStringLiteral("120"));
}

// A printer that cannot be opened: its text is shown and the same invoice is
// offered again; the retry writes nothing, the invoices stay as written.
TEST_F(ParNotasTeste, FalhaDeImpressaoOfereceAMesmaNota) {
    // The parent directories do not exist, so opening this path for writing fails.
    const QString ruim = pasta.path() + QStringLiteral("/nao/existe/nota.prn");
    QStringList falhas, eventos;
    vendas::ImpressaoParNotas imp;
    imp.porta = porta;
    imp.config = kConfig;
    imp.hora = kHora;
    imp.avisoEntreNotas = [&] { eventos << QStringLiteral("aviso"); };
    // the exit invoice fails once, then the printer is back
    vendas::ImpressaoParNotas* alvo = &imp;
    // Mends the port through the pointer and asks for another attempt. This works because
    // imprimirParNotas reads the port from the caller's object again before it retries, and not
    // from a copy made at the start.
    imp.tentarDeNovo = [&](const QString& erro) {
        falhas << erro;
        alvo->porta = porta;
        return true;
    };
    auto pedir = [](const QString& p) -> std::optional<QString> { return p; };
    // Both offered numbers are accepted, 120 and 121, which is why the counter reads 122 further
    // down.
    const auto par = vendas::prepararParNotas(b.conexao, b.econexao2, venda(), pedir, kHora);
    ASSERT_TRUE(par);
    core::postar(b.conexao, [&] { vendas::gravarParNotas(b.conexao, *par); });
    imp.porta = ruim;
    imp.avisoEntreNotas = [&] { eventos << QStringLiteral("aviso"); };
    EXPECT_TRUE(vendas::imprimirParNotas(b.conexao, local, *par, imp));
    // One failure in total: the first attempt meets the bad path, and the repaired port then
    // serves the retry and the second invoice.
    ASSERT_EQ(falhas.size(), 1);
    EXPECT_FALSE(falhas[0].isEmpty());
    // The repeated attempt does not repeat the notice between the invoices.
    EXPECT_EQ(eventos, QStringList{QStringLiteral("aviso")});
    EXPECT_EQ(b.real(QStringLiteral("select count(*) from c000061")), 2.0);
    EXPECT_EQ(b.texto(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")), QStringLiteral("122"));

    // giving up leaves the invoices written and says so
    imp.porta = ruim;
    // Answering false ends the printing with a false result, while the two stored invoices remain
    // as they were.
    imp.tentarDeNovo = [](const QString&) { return false; };
    EXPECT_FALSE(vendas::imprimirParNotas(b.conexao, local, *par, imp));
    EXPECT_EQ(b.real(QStringLiteral("select count(*) from c000061")), 2.0);

    // a layout that would never end is refused before any prompt
    imp.config = {20, 10, 0, 0};
    // Set by the prompt, so it shows whether the layout check came before the first question.
    bool perguntou = false;
    EXPECT_THROW(vendas::emitirParNotas(b.conexao, b.econexao2, local, venda(),
                                        [&](const QString& p) -> std::optional<QString> {
                                            perguntou = true;
                                            return p;
                                        },
                                        imp),
                 core::Erro);
    EXPECT_FALSE(perguntou);
}

}  // namespace
