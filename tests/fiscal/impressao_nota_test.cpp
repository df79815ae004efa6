/*
 * Checks how an invoice on a paper form is split into pages, stored and printed. The pagination
 * tests work on rows built in memory. The database tests seed an invoice with semear and call
 * prepararImpressaoNota, which writes rows to cl00004 and report values to L000003 and returns an
 * ImpressaoNota; the text and page documents are built from that object and the same connections,
 * so the preparation has to come first. The numbered list needs only the invoice code. The last
 * fixture drives the invoice screen and its print dialog, with layout, model and target taken from
 * c000001.
 */
#include "fiscal/impressao_nota.h"
#include "fiscal/ui/notafiscal.h"
#include "fiscal/ui/notafiscal_impressao.h"

#include "core/erro.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/janela_modal.h"
#include "support/servidor_firebird.h"
#include "support/texto_pdf.h"
#include "vendas/arquivos_impressao.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>

namespace {

using core::Moeda;
using fiscal::ConfigNotaPapel;
using fiscal::ItemPaginado;
using fiscal::LinhaNotaPapel;

// In order: the form size, the counter where the skip ends, the counter of the carry mark and that
// of the subtotal marks, as configurar() sets them in the NF_ columns. A form size of 20 holds 19
// rows, and the skip to 40 adds the 20 rows of counters 21 to 40, so two forms take 19 + 20 + 19 =
// 58 rows.
const ConfigNotaPapel kExemplo{20, 40, 22, 30};
const QString kMarcas = QStringLiteral("XXXXXXXXXX");

// Runs one statement and leaves the transaction open; the caller commits, as semear does once
// after all its inserts.
void executar(db::Conexao& c, const QString& sql) { db::Consulta(c, sql).executar(); }

// Only the code is filled in, I1 to In, so an item's position can be read straight from the
// summary; n = 0 gives an empty vector.
std::vector<ItemPaginado> itens(int n) {
    std::vector<ItemPaginado> r(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        r[size_t(k)].linha.CODPRODUTO = QStringLiteral("I%1").arg(k + 1);
    return r;
}

// Each row as a short word: the item's code, "c:" and a complement line,
// T (carry-in), M (the "TRANSPORTAR" mark), S (subtotal marks), - (blank).
QStringList resumo(const std::vector<LinhaNotaPapel>& linhas) {
    QStringList r;
    for (const LinhaNotaPapel& l : linhas) {
        // The order of these tests matters: a complement row carries a code of six blanks, which
        // is not empty, so it has to be caught before the item branch or it would pass for an item
        // with a blank code. The two kinds of mark differ in TEXTO6, empty for M and filled for S.
        if (l.PRODUTO == fiscal::kLinhaTransportado)
            r << QStringLiteral("T");
        else if (l.TOTAL == QLatin1String("TRANSPORTAR") && l.TEXTO4 == kMarcas && l.TEXTO6.isEmpty())
            r << QStringLiteral("M");
        else if (l.TEXTO1 == kMarcas && l.TEXTO6 == kMarcas)
            r << QStringLiteral("S");
        else if (l.CODPRODUTO == QLatin1String("      "))
            r << QStringLiteral("c:") + l.PRODUTO;
        else if (!l.CODPRODUTO.isEmpty())
            r << l.CODPRODUTO;
        else
            r << QStringLiteral("-");
    }
    return r;
}

QStringList repetir(const QString& t, int n) {
    QStringList r;
    for (int k = 0; k < n; ++k)
        r << t;
    return r;
}

// Both ends are included, so faixa(18, 20) gives I18, I19 and I20; a start past the end gives an
// empty list.
QStringList faixa(int de, int ate) {
    QStringList r;
    for (int k = de; k <= ate; ++k)
        r << QStringLiteral("I%1").arg(k);
    return r;
}

// The skip of the worked example: counters 21 to 40, the mark at 22, the
// subtotal at 30.
QStringList saltoExemplo() {
    // One blank for counter 21, the mark at 22, seven blanks for 23 to 29, the subtotal at 30 and
    // ten blanks for 31 to 40: 20 rows in all. This fits kExemplo only; a case with another skip
    // spells out its own rows.
    return QStringList{QStringLiteral("-"), QStringLiteral("M")} + repetir(QStringLiteral("-"), 7) +
           QStringList{QStringLiteral("S")} + repetir(QStringLiteral("-"), 10);
}

// The page carry, row by row: the worked example, a form filled exactly, a
// skip that equals the form, no items, complement rows counted, a form that
// fills up inside a complement, the sale invoice's uncounted row, and the
// export memorandum's example.
TEST(PaginasNotaPapel, TransporteEntreFormularios) {
    // The item is chosen by qual, which counts from 1 like the codes, hence the - 1 below. It must
    // lie between 1 and n, because the index is not checked.
    auto comComplemento = [](int n, int qual, QStringList linhas) {
        std::vector<ItemPaginado> v = itens(n);
        v[size_t(qual - 1)].complemento = std::move(linhas);
        return v;
    };
    // This row goes after the 19 items of a full form and must not open a second one, so its case
    // expects 20 rows and not 58.
    LinhaNotaPapel desconto;
    desconto.CODPRODUTO = QStringLiteral("D");
    // The expected lists can be checked by counting, since each form is padded to 19 rows and a
    // second one spends its first row on the carry-in. In the two-line complement case, 3 items +
    // 2 complement rows + 14 items fill the first form, and the carry-in + 3 items + 15 blanks
    // fill the second.
    const struct {
        const char* caso;
        std::vector<ItemPaginado> itens;
        ConfigNotaPapel config;
        // Set only in the case of the uncounted row; the other cases leave the optional empty and
        // no row is added.
        std::optional<LinhaNotaPapel> semContar;
        QStringList esperado;
    } casos[] = {
        {"worked example, 20 items", itens(20), kExemplo, {},
         faixa(1, 19) + saltoExemplo() + QStringList{QStringLiteral("T"), QStringLiteral("I20")} +
             repetir(QStringLiteral("-"), 17)},
        {"19 items fill one form", itens(19), kExemplo, {}, faixa(1, 19)},
        {"skip equal to the form", itens(20), {20, 20, 22, 30}, {},
         faixa(1, 19) + QStringList{QStringLiteral("T"), QStringLiteral("I20")} + repetir(QStringLiteral("-"), 17)},
        {"no items", {}, kExemplo, {}, repetir(QStringLiteral("-"), 19)},
        {"two-line complement counted", comComplemento(20, 3, {QStringLiteral("UM"), QStringLiteral("DOIS")}),
         kExemplo, {},
         faixa(1, 3) + QStringList{QStringLiteral("c:UM"), QStringLiteral("c:DOIS")} + faixa(4, 17) + saltoExemplo() +
             QStringList{QStringLiteral("T")} + faixa(18, 20) + repetir(QStringLiteral("-"), 15)},
        {"form full inside a complement", comComplemento(19, 19, {QStringLiteral("A"), QStringLiteral("B")}),
         kExemplo, {},
         faixa(1, 19) + saltoExemplo() +
             QStringList{QStringLiteral("T"), QStringLiteral("c:A"), QStringLiteral("c:B")} +
             repetir(QStringLiteral("-"), 16)},
        {"uncounted row after a full form", itens(19), kExemplo, desconto, faixa(1, 19) + QStringList{QStringLiteral("D")}},
        {"20/25/22/23, 25 items", itens(25), {20, 25, 22, 23}, {},
         faixa(1, 19) +
             QStringList{QStringLiteral("-"), QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("-"),
                         QStringLiteral("-"), QStringLiteral("T")} +
             faixa(20, 25) + repetir(QStringLiteral("-"), 12)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(resumo(fiscal::paginarLinhasNota(c.itens, c.config, c.semContar)), c.esperado) << c.caso;

    // The codes are joined with a slash in the order given, and the third one, 5405, does not
    // appear in the result.
    EXPECT_EQ(fiscal::listaCfop({QStringLiteral("5102"), QStringLiteral("6102"), QStringLiteral("5405")}),
              QStringLiteral("5102/6102"));
    // An empty code adds neither text nor a slash, and a repeated one is written once.
    EXPECT_EQ(fiscal::listaCfop({QStringLiteral("5102"), QString(), QStringLiteral("5102")}), QStringLiteral("5102"));
    // A true result means that the settings are refused: a skip of 19 would end before the form of
    // 20 does. The skip of 40 in kExemplo passes.
    EXPECT_TRUE(fiscal::conferirConfigNotaPapel({20, 19, 22, 30}));
    EXPECT_FALSE(fiscal::conferirConfigNotaPapel(kExemplo));
}

TEST(PaginasNotaPapel, ComplementoQuebradoEmLinhas) {
    // With no blank to break at, the 70 characters are cut at the width of 59 and the other 11 go
    // to the next row. The case of 50 letters, a blank and 10 letters is 61 long and breaks at the
    // blank, which is dropped.
    const QString longa = QString(70, QLatin1Char('Z'));
    // CR LF and LF both end a line, and lines that are empty or hold only blanks give no row, so
    // they use up no space on the form.
    const struct {
        QString texto;
        QStringList linhas;
    } casos[] = {
        {QStringLiteral("LOTE 12\r\nVALIDADE 03/2027"), {QStringLiteral("LOTE 12"), QStringLiteral("VALIDADE 03/2027")}},
        {QStringLiteral("\n\nA\n \n"), {QStringLiteral("A")}},
        {QString(50, QLatin1Char('a')) + QStringLiteral(" bbbbbbbbbb"),
         {QString(50, QLatin1Char('a')), QStringLiteral("bbbbbbbbbb")}},
        {longa, {longa.left(59), longa.mid(59)}},
        {QString(), {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(fiscal::quebrarComplemento(c.texto), c.linhas) << c.texto.toStdString();
}

// An invoice of `n` items (CFOPs 5102, with 6102 at item 2 and 5405 at item 5;
// item 2 with serial and grid, item 3 with a two-line complement, item 4
// without unit price, item 6 with a long description, item 7 the vehicle
// product 777777), its client, carrier and nature.
void semear(db::Conexao& c, const char* codigo, const char* numero, const char* movimento, int n,
            double desconto = 0) {
    const QString cod = QString::fromLatin1(codigo);
    // The shared records use update or insert, so a second call for another invoice, as in the
    // two-station test, finds them in place and does not fail. The header and the items are plain
    // inserts, so each call is given a code of its own.
    for (const char* s : {
             "update or insert into c000007 (CODIGO, NOME, CPF, ENDERECO, BAIRRO, CEP, CIDADE, TELEFONE1, UF, RG) "
             "values ('000001', 'JOSÉ DA SILVA', '123.456.789-09', 'RUA DAS FLORES, 12', 'CENTRO', '01001-000', "
             "'SÃO PAULO', '(11) 3333-4444', 'SP', '12.345.678-9') matching (CODIGO)",
             "update or insert into c000010 (CODIGO, NOME, CPF, RG, ENDERECO, CIDADE, UF) values ('000001', "
             "'TRANSPORTES RAPIDO LTDA', '11.222.333/0001-81', '110.042.490.114', 'AV. BRASIL, 900', "
             "'CAMPINAS', 'SP') matching (CODIGO)",
             "update or insert into c000030 (CFOP, NATUREZA) values ('5102', 'VENDA DE MERCADORIA') "
             "matching (CFOP)",
             "update or insert into c000025 (CODIGO, PRODUTO, UNIDADE, CLASSIFICACAO_FISCAL, CSOSN, CODBARRA) "
             "values ('000123', 'ARROZ TIPO 1', 'UN', '10063021', '102', '7891234567895') matching (CODIGO)",
             "update or insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000124', "
             "'PARAFUSO SEXTAVADO ZINCADO DE ACO CARBONO COM ROSCA INTEIRA M8 X 40 MM', 'CX') matching (CODIGO)",
             "update or insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('777777', 'VEICULO', 'UN') "
             "matching (CODIGO)",
         })
        executar(c, QString::fromUtf8(s));
    // These amounts are fixed and do not follow n: the header says 210 of products while twenty
    // items add up to 195. The tests lean on freight 10 plus insurance 0.01 for the additions of
    // 10,01, on DESCONTO_ITEM 4.5 when DESCONTO is 0, and on a second duplicate that has a number
    // but the value 0.
    executar(c, QStringLiteral("insert into c000061 (CODIGO, NUMERO, CFOP, DATA, CODCLIENTE, CODTRANSPORTADOR, "
                               "MOVIMENTO, SITUACAO, DESCONTO, DESCONTO_ITEM, FRETE, SEGURO, ICMS_SUB, "
                               "VALOR_PRODUTOS, TOTAL_NOTA, BASE_CALCULO, VALOR_ICMS, FATURAMENTO_NUMERO1, "
                               "FATURAMENTO_VALOR1, FATURAMENTO_DATA1, FATURAMENTO_NUMERO2, FATURAMENTO_VALOR2, "
                               "INF1) values ('%1', '%2', '5102', timestamp '2026-03-09 10:00:00', '000001', "
                               "'000001', '%3', 1, %4, 4.5, 10, 0.01, 0, 210, 220.01, 200, 36, '%2/1', 110, "
                               "'2026-04-09', '%2/2', 0, 'DOCUMENTO EMITIDO POR ME OU EPP')")
                        .arg(cod, QLatin1String(numero), QLatin1String(movimento))
                        .arg(desconto));
    // With n = 20 the totals are 15 for item 1, 0 for item 4 and 10 for each of the other 18,
    // which makes 195. The quantities are 1.5 + 19 x 1 = 20.5.
    for (int k = 1; k <= n; ++k) {
        const char* cfop = k == 2 ? "6102" : k == 5 ? "5405" : "5102";
        const bool parafuso = k == 6;
        // Each arg() call fills the lowest placeholder number still left, so the calls must stay
        // in the order %1 to %11. The last four placeholders have no quotes in the statement
        // because they may receive null; a text value brings its own quotes. The item key joins
        // the invoice code and k, so item 12 of N1 is N112.
        executar(c, QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE, UNITARIO, TOTAL, "
                                   "CFOP, CST, ICMS, IPI, CLASSIFICACAO_FISCAL, SERIAL, GRADE, CODGRADE, "
                                   "COMPLEMENTO) values ('%1%2', '%1', %2, '%3', %4, %5, %6, '%7', '000', 18, 0, "
                                   "'10063021', %8, %9, %10, %11)")
                        .arg(cod)
                        .arg(k)
                        .arg(parafuso ? QStringLiteral("000124") : k == 7 ? QStringLiteral("777777")
                                                                         : QStringLiteral("000123"))
                        .arg(k == 1 ? 1.5 : 1.0)
                        .arg(k == 4 ? 0.0 : 10.0)
                        .arg(k == 4 ? 0.0 : k == 1 ? 15.0 : 10.0)
                        .arg(QLatin1String(cfop))
                        .arg(k == 2 ? QStringLiteral("'SN998'") : QStringLiteral("null"))
                        .arg(k == 2 ? QStringLiteral("'G'") : QStringLiteral("null"))
                        .arg(k == 2 ? QStringLiteral("'GR0001'") : QStringLiteral("null"))
                        .arg(k == 3 ? QStringLiteral("'LOTE 12' || ascii_char(13) || ascii_char(10) || "
                                                     "'VALIDADE 03/2027'")
                                    : QStringLiteral("null")));
    }
    // One commit covers the shared records, the header and the items, so the other connections can
    // read them.
    c.confirmar();
}

// Invoice N1 of 20 items, exit, printed on connections of its own.
class ImpressaoNotaTeste : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so keeping banco first means that both connections
    // are gone before the database they are open on.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao local{db::Modo::Explicito};
    QTemporaryDir pasta;

    void SetUp() override {
        // Must come before anything is formatted, because the expected texts use the decimal
        // comma, as in 1,500 and R$ 4,50.
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        local.abrir(banco.parametros());
        semear(conexao, "N1", "000042", "S", 20);
    }

    fiscal::ImpressaoNota preparar(const char* codigo = "N1") {
        return fiscal::prepararImpressaoNota(conexao, local, QString::fromLatin1(codigo), kExemplo,
                                             fiscal::FormatoItensNota());
    }
};

// The preparation: the rows written to cl00004 (item columns, complement
// rows, the carry), the L000003 lines and the total quantity.
TEST_F(ImpressaoNotaTeste, PreparacaoGravaLinhasERelatorio) {
    const fiscal::ImpressaoNota imp = preparar();
    // Read back from the table, so the checks below cover what was stored and not only the
    // returned object. The size is asserted first because later lines index into the list.
    const std::vector<LinhaNotaPapel> l = fiscal::lerLinhasNota(local);
    ASSERT_EQ(l.size(), imp.linhas.size());
    // 17 items and two complement rows fill the first form; items 18 to 20 follow the carry-in
    EXPECT_EQ(resumo(l).mid(0, 5), (QStringList{QStringLiteral("000123"), QStringLiteral("000123"),
                                               QStringLiteral("000123"), QStringLiteral("c:LOTE 12"),
                                               QStringLiteral("c:VALIDADE 03/2027")}));
    // From index 19 come the 20 rows of the skip, then the carry-in at 39 and item 18 at 40, which
    // makes the 22 rows compared.
    const QStringList segundaFolha = saltoExemplo() + QStringList{QStringLiteral("T"), QStringLiteral("000123")};
    EXPECT_EQ(resumo(l).mid(19, 22), segundaFolha);
    EXPECT_EQ(l.size(), 58u);
    const LinhaNotaPapel& primeiro = l[0];
    // The description is followed by a blank and the serial, then a blank and the grid. Item 1 has
    // neither, which leaves the two trailing blanks; item 2 has both.
    EXPECT_EQ(primeiro.PRODUTO, QStringLiteral("ARROZ TIPO 1  "));
    EXPECT_EQ(primeiro.QTDE, QStringLiteral("1,500"));
    EXPECT_EQ(primeiro.UNITARIO, QStringLiteral("10,0000"));
    EXPECT_EQ(primeiro.TOTAL, QStringLiteral("15,00"));
    EXPECT_EQ(primeiro.CF, QStringLiteral("10063021"));
    EXPECT_EQ(primeiro.STR, QStringLiteral("000"));
    EXPECT_EQ(primeiro.UN, QStringLiteral("UN"));
    EXPECT_EQ(primeiro.ICMS, QStringLiteral("18"));
    EXPECT_EQ(primeiro.TEXTO8, QStringLiteral("5102"));
    EXPECT_EQ(l[1].PRODUTO, QStringLiteral("ARROZ TIPO 1 SN998 G"));
    EXPECT_EQ(l[1].TEXTO7, QStringLiteral("GR0001"));
    // item 4 has no unit price nor total: both blank
    EXPECT_TRUE(l[5].UNITARIO.isEmpty() && l[5].TOTAL.isEmpty());
    // Only the zero price and total turn blank; the quantity of the same item is still written.
    EXPECT_EQ(l[5].QTDE, QStringLiteral("1,000"));
    // a description longer than the column is cut to it
    EXPECT_EQ(l[7].PRODUTO.size(), 60);

    // no discount on the header: the items' discount; CFOPs in item order
    EXPECT_EQ(imp.relatorio.LINHA[3], QStringLiteral("DESCONTO INCONDICIONAL : R$ 4,50"));
    EXPECT_EQ(imp.relatorio.LINHA[7], QStringLiteral("5102/6102"));
    // 175 + 10 + 10 in three groups, the additions 10,01 split in cents so the summary adds up to 205,01
    EXPECT_EQ(imp.relatorio.LINHA[4], QStringLiteral(" CFOP 5102  = R$ 178,34 /  CFOP 5405  = R$ 13,34 /  CFOP 6102  "
                                                     "= R$ 13,33 / "));
    // The three groups fit in LINHA[4], so this one stays empty. Their shares of 10,01 are 3,34,
    // 3,34 and 3,33, given out in ascending CFOP order and equal in size whatever each group sold:
    // 175 + 3,34 = 178,34 for 5102.
    EXPECT_TRUE(imp.relatorio.LINHA[5].isEmpty());
    EXPECT_DOUBLE_EQ(imp.quantidadeTotal, 20.5);
    // The stored report row has to agree with the one returned in memory, index by index.
    const core::LinhaRelatorio gravada = core::lerLinhaRelatorio(local);
    EXPECT_EQ(gravada.LINHA[3], imp.relatorio.LINHA[3]);
    EXPECT_EQ(gravada.LINHA[4], imp.relatorio.LINHA[4]);
    EXPECT_EQ(gravada.LINHA[7], imp.relatorio.LINHA[7]);

    // a skip shorter than the form is refused before anything is written
    EXPECT_THROW(fiscal::prepararImpressaoNota(conexao, local, QStringLiteral("N1"), {20, 10, 0, 0},
                                               fiscal::FormatoItensNota()),
                 core::Erro);
    // These are still the rows of the first preparation: the refused call neither cleared nor
    // replaced them.
    EXPECT_EQ(fiscal::lerLinhasNota(local).size(), 58u);
    // the settings' masks when cod_nfi is 1
    const fiscal::FormatoItensNota f = fiscal::formatoItensNota(1, QStringLiteral("0.00"), QStringLiteral("0.0"));
    // The joined text splits into 0.00 for the quantity and 0.0 for both the unit price and the
    // total, so the second mask serves two columns.
    EXPECT_EQ(f.qtde + f.unitario + f.total, QStringLiteral("0.000.00.0"));
    // With cod_nfi 0 the price mask passed in is ignored and the default one with four decimals is
    // returned.
    EXPECT_EQ(fiscal::formatoItensNota(0, QStringLiteral("0.00"), QStringLiteral("0.0")).unitario,
              QStringLiteral("###,###,##0.0000"));
}

// Route 02 byte for byte: the number after 125 blanks, the entry mark in
// column 99, a zero duplicate blank, a description cut to 59, the carry rows
// of cl00004 in their place.
TEST_F(ImpressaoNotaTeste, FormularioTextoDaNotaDeEntrada) {
    executar(conexao, QStringLiteral("update c000061 set MOVIMENTO = 'E' where CODIGO = 'N1'"));
    conexao.confirmar();
    const fiscal::ImpressaoNota imp = preparar();
    // The time is passed in and not read from the clock, so the bytes can be compared with a
    // stored document; it comes out at the end of the line with index 37.
    const QByteArray doc = fiscal::documentoNotaTexto(conexao, local, imp, QTime(14, 25, 41));
    teste::conferirImpressaoEm(QStringLiteral(DADOS_FISCAL_DIR), QStringLiteral("nota_saida_formulario.prn"), doc);

    const QList<QByteArray> l = teste::linhasImpressao(doc);
    // 48 lines come before the rows, each row takes two and 76 lines follow. F is the index of the
    // first line after the rows, 48 + 116 = 164, and the whole document has 240 lines. Row r,
    // counted from 0, starts at 48 + 2 * r.
    const int F = 48 + 2 * 58;
    ASSERT_EQ(l.size(), F + 76);
    // The digits must stay in a literal of their own: written straight after \x14 they would be
    // read as part of the hexadecimal escape.
    EXPECT_EQ(l[3], QByteArray(125, ' ') + "\x12\x1bG\x14" + "000042" + "\x0f\x1bH\x14");
    EXPECT_EQ(l[4], QByteArray(98, ' ') + "X");
    EXPECT_TRUE(l[37].endsWith("14:25:41  "));
    EXPECT_EQ(l[43].mid(32, 15).trimmed(), QByteArray("110,00"));
    EXPECT_EQ(l[43].mid(102, 16), QByteArray(16, ' '));
    // item 6 at row 8: its description cut to 59
    EXPECT_EQ(l[48 + 2 * 7].mid(10, 59), QByteArray("PARAFUSO SEXTAVADO ZINCADO DE ACO CARBONO COM ROSCA INTEIRA"));
    // The stored row keeps 60 characters of the description but this column prints 59; the blanks
    // after it show that nothing spills over.
    EXPECT_EQ(l[48 + 2 * 7].mid(69, 2), QByteArray("  "));
    EXPECT_EQ(l[48 + 2 * 3].mid(10, 7), QByteArray("LOTE 12"));
    // Rows 0 to 18 are the first form, so the mark, second row of the skip, is row 20, and the
    // carry-in that follows the skip is row 39.
    EXPECT_EQ(l[48 + 2 * 20].mid(105, 18).trimmed(), QByteArray("TRANSPORTAR"));
    EXPECT_EQ(l[48 + 2 * 39].mid(10, 31), QByteArray("*** T R A N S P O R T A D O ***"));
    EXPECT_EQ(l[F].left(24).trimmed(), QByteArray("200,00"));
    // The line with the invoice number is printed again in the closing part, with the same bytes.
    EXPECT_EQ(l[F + 60], l[3]);
}

// Route 01: the marks and the quantity in L000003, and the rendered page
// holding the invoice, its client, carrier, lines and report values.
TEST_F(ImpressaoNotaTeste, PaginaDaNotaComOsValores) {
    // The page template is looked up under the application directory, so this has to be set before
    // the page is laid out.
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    fiscal::ImpressaoNota imp = preparar();
    // Laying out the page also writes the movement mark and the total quantity to the report row,
    // which is why the row is read only afterwards.
    const platform::Documento doc = fiscal::documentoNotaPagina(conexao, local, imp);
    const core::LinhaRelatorio gravada = core::lerLinhaRelatorio(local);
    EXPECT_EQ(gravada.LINHA[8], QStringLiteral("X"));
    EXPECT_TRUE(gravada.LINHA[9].isEmpty());
    // Asserted because the next line dereferences the value.
    ASSERT_TRUE(gravada.VALOR[0]);
    EXPECT_EQ(*gravada.VALOR[0], Moeda::deDouble(20.5));
    const QString texto = teste::textoPdf(doc, pasta);
    for (const char* esperado : {"000042", "JOSÉ DA SILVA", "TRANSPORTES RAPIDO LTDA", "VENDA DE MERCADORIA",
                                 "ARROZ TIPO 1 SN998 G", "VALIDADE 03/2027", "TRANSPORTAR", "DESCONTO INCONDICIONAL : R$ 4,50",
                                 "5102/6102", "R$ 13,34", "20,500", "220,01"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();

    // an entry invoice marks the other box; a missing template names its file
    executar(conexao, QStringLiteral("update c000061 set MOVIMENTO = 'E' where CODIGO = 'N1'"));
    conexao.confirmar();
    // Prepared again after the update, since the object in hand was built from the exit invoice.
    imp = preparar();
    // The temporary folder has no template, so the layout has to fail.
    platform::definirDiretorioAplicacao(pasta.path());
    try {
        fiscal::documentoNotaPagina(conexao, local, imp);
        ADD_FAILURE() << "laid out without its template";
    } catch (const platform::ErroRelatorio& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("f000061"))) << e.texto().toStdString();
    }
    // With the templates back, the same object is laid out again after the failure, and the marks
    // must now be swapped: LINHA[8] empty and LINHA[9] with the X.
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    fiscal::documentoNotaPagina(conexao, local, imp);
    EXPECT_TRUE(core::lerLinhaRelatorio(local).LINHA[8].isEmpty());
    EXPECT_EQ(core::lerLinhaRelatorio(local).LINHA[9], QStringLiteral("X"));
}

// Route 03: the numbered list without product 777777, the product's fiscal
// data beside each item, and the discount row.
TEST_F(ImpressaoNotaTeste, ListaPersonalizadaNumerada) {
    executar(conexao, QStringLiteral("update c000061 set DESCONTO = 2.5 where CODIGO = 'N1'"));
    conexao.confirmar();
    // No form settings are passed: the list has no skip, carry-in or padding rows, so its length
    // is 20 items - 1 vehicle + 1 discount = 20.
    const auto linhas = fiscal::linhasPersonalizadas(conexao, local, QStringLiteral("N1"), fiscal::FormatoItensNota());
    ASSERT_EQ(linhas.size(), 20u);  // 19 items and the discount
    EXPECT_EQ(linhas[0].PRODUTO, QStringLiteral("ARROZ TIPO 1"));
    EXPECT_EQ(linhas[0].CLASSIFICACAO_FISCAL, QStringLiteral("10063021"));
    // This code and the barcode below come from the product record in c000025; the item rows that
    // semear inserts hold neither.
    EXPECT_EQ(linhas[0].TEXTO9, QStringLiteral("102"));
    EXPECT_EQ(linhas[0].TEXTO6, QStringLiteral("7891234567895"));
    EXPECT_EQ(linhas[6].QTDE, QStringLiteral("1,000"));  // item 8: 7 was the vehicle
    EXPECT_EQ(linhas[19].PRODUTO, QStringLiteral("D E S C O N T O "));
    // The amount is the header's DESCONTO of 2.5, not the 4.5 in DESCONTO_ITEM.
    EXPECT_EQ(linhas[19].TOTAL, QStringLiteral("2,50"));
    db::Consulta q(local, QStringLiteral("select count(*) as N, max(TEXTO10) as U from cl00004"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("N")), 20);
    // The numbers are text padded with zeros to six digits, so the max() of the text is also the
    // highest number.
    EXPECT_EQ(q.texto(QStringLiteral("U")), QStringLiteral("000020"));
}

// Two workstations through the server preparing at the same time: each keeps
// its own print lines and prints its own report values.
TEST(ImpressaoNotaServidor, DuasEstacoesImprimemCadaUmaASua) {
    // Where no server can be had the test is skipped and not counted as a failure.
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    core::adotarFormatosBrasileiros();
    teste::BancoTeste banco(QDir::tempPath());
    db::Parametros p = banco.parametros();
    p.host = QStringLiteral("127.0.0.1");
    p.senha = teste::senhaServidor();
    // Each station has a main and a local connection, as in the fixture above, which makes four
    // sessions on one database.
    db::Conexao c1{db::Modo::Explicito}, l1{db::Modo::Explicito}, c2{db::Modo::Explicito}, l2{db::Modo::Explicito};
    for (db::Conexao* c : {&c1, &l1, &c2, &l2})
        c->abrir(p);
    semear(c1, "N1", "000042", "S", 20);
    // One item and a header discount of 7 set this invoice apart from N1 in what is checked below:
    // 19 rows against 58, R$ 7,00 against R$ 4,50, and a single CFOP.
    semear(c1, "N2", "000043", "E", 1, 7);
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    const fiscal::FormatoItensNota f;
    // Both preparations finish before either document is built. Preparing and printing one station
    // after the other would not show whether one picks up the other's values.
    fiscal::ImpressaoNota primeira = fiscal::prepararImpressaoNota(c1, l1, QStringLiteral("N1"), kExemplo, f);
    fiscal::ImpressaoNota segunda = fiscal::prepararImpressaoNota(c2, l2, QStringLiteral("N2"), kExemplo, f);
    // the first prints after the second wrote the shared report row
    const QList<QByteArray> texto1 = teste::linhasImpressao(fiscal::documentoNotaTexto(c1, l1, primeira, QTime(9, 0)));
    const QList<QByteArray> texto2 = teste::linhasImpressao(fiscal::documentoNotaTexto(c2, l2, segunda, QTime(9, 0)));
    // The lengths show that the print lines were not mixed: 48 + 116 + 76 = 240 for N1 and 48 + 38
    // + 76 = 162 for N2.
    EXPECT_EQ(texto1.size(), 48 + 2 * 58 + 76);
    EXPECT_EQ(texto2.size(), 48 + 2 * 19 + 76);
    EXPECT_TRUE(texto1[3].contains("000042"));
    EXPECT_TRUE(texto2[3].contains("000043"));
    // The texts of the drawing operations are joined with a bar between them, so an expected value
    // is found only if it lies whole inside one operation.
    auto textoDoc = [](const platform::Documento& d) {
        QStringList t;
        for (const auto& pagina : d.paginas)
            for (const platform::Operacao& op : pagina)
                t << op.texto;
        return t.join(QLatin1Char('|'));
    };
    // The pages are laid out in reverse order, so the first station again works after the second
    // has written the report row.
    const QString pagina2 = textoDoc(fiscal::documentoNotaPagina(c2, l2, segunda));
    const QString pagina1 = textoDoc(fiscal::documentoNotaPagina(c1, l1, primeira));
    EXPECT_TRUE(pagina1.contains(QStringLiteral("5102/6102")));
    EXPECT_TRUE(pagina1.contains(QStringLiteral("R$ 4,50")));
    EXPECT_FALSE(pagina1.contains(QStringLiteral("R$ 7,00")));
    EXPECT_TRUE(pagina1.contains(QStringLiteral("PARAFUSO")));
    EXPECT_TRUE(pagina2.contains(QStringLiteral("R$ 7,00")));
    EXPECT_FALSE(pagina2.contains(QStringLiteral("5102/6102")));
    EXPECT_FALSE(pagina2.contains(QStringLiteral("PARAFUSO")));
}

}  // namespace

namespace {

// The print from the invoice screen, with the settings' layout, model and target.
class TelaImpressaoNota : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;
    // The print target in the settings is a file path in the temporary folder, so a test can read
    // back the bytes printed.
    QString porta;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        // The screen is handed no connection and works on those of the global module. They must be
        // open and the module installed before configurar and the seeding below, which fetch their
        // connection from it.
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        porta = pasta.filePath(QStringLiteral("nota.prn"));
        configurar(porta, 40);
        semear(core::frmmodulo().Conexao, "N1", "000042", "S", 20);
    }
    void TearDown() override {
        // The hook may hold references to locals of a test body that has already ended, and the
        // module has connections open on banco, so both are let go here, before the fixture's
        // members are destroyed.
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    void configurar(const QString& destino, int salto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        // Apart from the skip, the layout is that of kExemplo, so with salto 40 invoice N1 again
        // takes 58 rows, while 10 makes the settings invalid. NF_TIPO 1 makes the dialog open on
        // model 02.
        db::Consulta q(c, QStringLiteral("update c000001 set NF_ITENS_PAGINA = 20, NF_SALTO_PAGINA = :salto, "
                                         "NF_LINHA_TRANSPORTE = 22, NF_LINHA_SUBTOTAL = 30, NF_TIPO = 1, "
                                         "NF_IMPRESSORA = :porta"));
        q.param(QStringLiteral("salto"), salto).param(QStringLiteral("porta"), destino);
        q.executar();
        c.confirmar();
    }
    QStringList mensagens() {
        QStringList r;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas)
            r << c.titulo + QStringLiteral(": ") + c.texto;
        // Emptied on reading, so each call returns only the messages shown since the one before.
        dialogos->chamadas.clear();
        return r;
    }
    // Opens the invoice in print mode; `escolha` works the print choice, then the screen is closed.
    void imprimirPelaTela(std::function<void(fiscal::Tfrmnotafiscal_impressao*)> escolha) {
        // Starts as true so that the check at the end also fails if the dialog never opens; a
        // parent of another type gives true as well.
        bool gravarLigado = true;
        // Registered before the screen opens. The callback runs while abrirNotaFiscal is still at
        // work, so the locals it captures by reference are alive.
        teste::quandoAbrir<fiscal::Tfrmnotafiscal_impressao>([&](fiscal::Tfrmnotafiscal_impressao* d) {
            auto* tela = qobject_cast<fiscal::Tfrmnotafiscal*>(d->parentWidget());
            gravarLigado = !tela || tela->bgravar->isEnabled();
            escolha(d);
            // Left to the event loop, so the screen is not closed from inside the callback of its
            // own child dialog. With tela as the context, Qt drops the call if the screen is
            // destroyed first.
            QTimer::singleShot(0, tela, [tela] { tela->reject(); });
        });
        fiscal::abrirNotaFiscal(nullptr, QStringLiteral("N1"), fiscal::kNotaImpressao);
        EXPECT_FALSE(gravarLigado);
    }
};

// Print mode prints at once: the settings' model 02 to the settings' target.
TEST_F(TelaImpressaoNota, ModoImpressaoNoFormularioDaConfiguracao) {
    imprimirPelaTela([&](fiscal::Tfrmnotafiscal_impressao* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" Aviso de Impressão"));
        EXPECT_EQ(d->combo_modelo->currentText(), QStringLiteral("02 - Fonte MS-DOS"));
        EXPECT_EQ(d->porta, porta);
        // Enter in the model moves to "Imprimir"
        d->combo_modelo->setFocus();
        // Only the focus may move on this key; the print itself starts with the click below.
        QTest::keyClick(d->combo_modelo, Qt::Key_Return);
        EXPECT_EQ(d->focusWidget(), d->bgravar);
        d->bgravar->click();
    });
    const QList<QByteArray> l = teste::linhasImpressao(teste::lerBytes(porta));
    // The same 240 lines as the directly built document for 58 rows, so the screen took the layout
    // from the settings.
    ASSERT_EQ(l.size(), 48 + 2 * 58 + 76);
    // An exit invoice has its mark after 83 blanks, in column 84, where the entry invoice has it
    // in column 99.
    EXPECT_EQ(l[4], QByteArray(83, ' ') + "X");
    EXPECT_TRUE(mensagens().isEmpty());
}

// Model 01 previews the page; a target that cannot be opened shows its text
// and writes nothing; "Alterar" asks its release for every model.
TEST_F(TelaImpressaoNota, PaginaAlvoRuimEAlterar) {
    std::vector<platform::Documento> mostrados;
    imprimirPelaTela([&](fiscal::Tfrmnotafiscal_impressao* d) {
        // Takes the place of the preview, so the document is collected for the checks and no
        // window has to be handled.
        d->mostrar = [&](const platform::Documento& doc) { mostrados.push_back(doc); };
        // Index 0 is model 01, chosen here over the 02 that the settings select.
        d->combo_modelo->setCurrentIndex(0);
        d->bgravar->click();
    });
    ASSERT_EQ(mostrados.size(), 1u);
    EXPECT_FALSE(mostrados[0].paginas.empty());

    // The folders in this path are not created, so the file cannot be opened for writing.
    configurar(pasta.filePath(QStringLiteral("nao/existe/nota.prn")), 40);
    imprimirPelaTela([&](fiscal::Tfrmnotafiscal_impressao* d) { d->bgravar->click(); });
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Erro: "))) << m[0].toStdString();
    // This is the target from SetUp: neither the preview of model 01 nor the failed print may have
    // created it.
    EXPECT_FALSE(QFile::exists(porta));

    QStringList pedidos;
    // Refuses each request and records it as operation/level. It holds a reference to pedidos and
    // stays installed until TearDown clears it.
    core::definirAutentica([&](const QString& operacao, int nivel) {
        pedidos << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
        return false;
    });
    imprimirPelaTela([&](fiscal::Tfrmnotafiscal_impressao* d) {
        d->BitBtn1->click();
        d->reject();
    });
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("Editar Relatórios/4")});
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Erro!: Acesso não permitido!")});

    // settings whose skip ends before the form: told before anything is built
    configurar(porta, 10);
    // Called without the screen or the dialog. The target is good again, so what stops the print
    // is the skip of 10 against a form of 20.
    fiscal::imprimirNotaFiscal(nullptr, QStringLiteral("N1"));
    const QStringList recusa = mensagens();
    ASSERT_EQ(recusa.size(), 1);
    EXPECT_TRUE(recusa[0].contains(QStringLiteral("Configuração da nota fiscal inválida"))) << recusa[0].toStdString();
}

}  // namespace
