/*
 * Seeds a small store with sales around 10 and 11 March 2026 and checks what the sales reports
 * make of it: rows and their order, header lines, chosen template, printed text, spreadsheet and
 * screen. Most tests take the request from pedido(), change a field or two, hand it to the dataset
 * functions and compare one column, joined into a string, with a literal worked out from semear().
 * A change to a seeded row therefore moves expectations in several tests. The ABC and commission
 * tests add rows in April and May, so the March seed stays out of their sums. The screen tests
 * reach the database through the global module, which has to be installed before a screen is
 * built.
 */
#include "vendas_admin/relatorios_venda.h"
#include "vendas_admin/ui/lista_venda2.h"

#include "core/formatos.h"
#include "core/modulo.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "vendas_admin/relatorios_venda_base.h"
#include "support/dialogos_roteiro.h"
#include "support/leitor_planilha.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using teste::coluna;
using teste::pedido;

using vendas_admin::PedidoRelatorioVenda;

const QDate k10{2026, 3, 10}, k11{2026, 3, 11};

// Runs one statement exactly as written, with no bound parameters. Callers put the quotes into the
// text themselves, which is also how they write a NULL: the word null goes in without quotes.
void executar(db::Conexao& c, const QString& sql) { db::Consulta(c, sql).executar(); }

// Two days of sales: 000010 and 000011 on the 10th, 000012 (cancelled) and 000009 (no situation written) on the
// 11th, 000013 on the 12th; their items, a kind-99 exit and a cancelled item.
void semear(db::Conexao& c, const QString& prefixo = {}) {
    // The prefix goes into the codes of sales, items, conditional items and receivables, but not
    // into those of clients, salesmen and products. A second store seeded with "B" thus has the
    // same register and sales that can be told apart, such as B000010 beside 000010.
    for (const char* s : {"insert into c000007 (CODIGO, NOME) values ('000001', 'ANA')",
                          "insert into c000007 (CODIGO, NOME) values ('000123', 'BRUNO')",
                          "insert into c000008 (CODIGO, NOME) values ('000001', 'MARIA')",
                          "insert into c000008 (CODIGO, NOME) values ('000002', 'JOAO')",
                          "insert into c000025 (CODIGO, PRODUTO, UNIDADE, CODGRUPO, CODMARCA, CODFORNECEDOR, PRECOCUSTO) "
                          "values ('000100', 'CAMISA', 'UN', '000001', '000001', '000001', 10)",
                          "insert into c000025 (CODIGO, PRODUTO, UNIDADE, CODGRUPO, CODMARCA, CODFORNECEDOR, PRECOCUSTO) "
                          "values ('000101', 'CALCA', 'UN', '000002', '000002', '000002', 30)"})
        executar(c, QString::fromUtf8(s));
    // code, date, client, salesman, desk, situation, total, cash, credit card
    const struct {
        // situacao is text because it is spliced in without quotes: "1" and "2" become numbers and
        // "null" becomes a real NULL. Sale 000009 depends on this to stand for a sale with no
        // situation written.
        const char *codigo, *data, *cliente, *vendedor, *caixa, *situacao;
        double total, dinheiro, cartao;
    } vendas[] = {{"000010", "2026-03-10 09:00", "000001", "000001", "000001", "1", 100, 100, 0},
                  {"000011", "2026-03-10 10:00", "000123", "000002", "000002", "1", 50, 0, 50},
                  {"000012", "2026-03-11 00:00", "000001", "000002", "000001", "2", 70, 70, 0},
                  {"000009", "2026-03-11 23:59", "000123", "000001", "000003", "null", 30, 30, 0},
                  {"000013", "2026-03-12 08:00", "000001", "000001", "000001", "1", 999, 999, 0}};
    // The first arg() call fills %1 to %7 in one pass, and the later calls each take the lowest
    // marker left. %8 occurs twice, so SUBTOTAL and TOTAL receive the same value.
    for (const auto& v : vendas)
        executar(c, QStringLiteral("insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, SITUACAO, "
                                   "SUBTOTAL, TOTAL, MEIO_DINHEIRO, MEIO_CARTAOCRED) values ('%1%2', '%3', '%4', '%5', "
                                   "'%6', %7, %8, %8, %9, %10)")
                        .arg(prefixo, QLatin1String(v.codigo), QLatin1String(v.data), QLatin1String(v.cliente),
                             QLatin1String(v.vendedor), QLatin1String(v.caixa), QLatin1String(v.situacao))
                        .arg(v.total)
                        .arg(v.dinheiro)
                        .arg(v.cartao));
    // code, sale, product, client, salesman, kind, qty, unit, discount, total, stock effect, situation, CST, date
    const struct {
        // nota has to name one of the sales above, since some reports choose items by their sale.
        // Sale 000011 is active and paid by card, so its item M3 is the one found when the
        // commission report is asked for credit card.
        const char *codigo, *nota, *produto, *cliente, *vendedor;
        int movimento;
        // total is qtde x unitario - desconto, for example M3: 1 x 25 - 5 = 20. estoque is signed:
        // negative when the item left stock, 0 for M4, the exit that wrote nothing off.
        double qtde, unitario, desconto, total, estoque;
        const char *situacao, *cst, *data;
    } itens[] = {
        {"M1", "000010", "000100", "000001", "000001", 2, 2, 20, 0, 40, -2, "1", "060", "2026-03-10 09:00"},
        {"M2", "000010", "000101", "000001", "000001", 2, 1, 60, 0, 60, -1, "1", "000", "2026-03-10 09:00"},
        {"M3", "000011", "000100", "000123", "000002", 2, 1, 25, 5, 20, -1, "null", "000", "2026-03-10 10:00"},
        {"M4", "000011", "000100", "000123", "000002", 99, 1, 30, 0, 30, 0, "1", "000", "2026-03-10 10:00"},
        {"M5", "000012", "000101", "000001", "000002", 2, 1, 70, 0, 70, -1, "2", "000", "2026-03-11 00:00"},
        {"M6", "000013", "000100", "000001", "000001", 2, 1, 20, 0, 20, -1, "1", "000", "2026-03-12 08:00"},
    };
    // %1 is used for both the item's code and its sale's code, so a prefixed item still points at
    // the prefixed sale. The argument order must follow the markers: six strings, six numbers,
    // then situation, CST and date as %13 to %15.
    for (const auto& m : itens)
        executar(c, QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, CODCLIENTE, CODVENDEDOR, MOVIMENTO, "
                                   "QTDE, UNITARIO, DESCONTO, TOTAL, MOVIMENTO_ESTOQUE, SITUACAO, CST, DATA) values "
                                   "('%1%2', '%1%3', '%4', '%5', '%6', %7, %8, %9, %10, %11, %12, %13, '%14', '%15')")
                        .arg(prefixo, QLatin1String(m.codigo), QLatin1String(m.nota), QLatin1String(m.produto),
                             QLatin1String(m.cliente), QLatin1String(m.vendedor))
                        .arg(m.movimento)
                        .arg(m.qtde)
                        .arg(m.unitario)
                        .arg(m.desconto)
                        .arg(m.total)
                        .arg(m.estoque)
                        .arg(QLatin1String(m.situacao), QLatin1String(m.cst), QLatin1String(m.data)));
    // conditional items: due on the 11th, 10th, 12th (outside), and a plain sale due in the period
    for (const char* k : {"('K1', '000100', '000001', 50, '2026-03-11')", "('K2', '000101', '000001', 51, '2026-03-12')",
                          "('K3', '000101', '000123', 52, '2026-03-10')", "('K4', '000101', '000123', 2, '2026-03-10')"})
        executar(c, QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, CODCLIENTE, MOVIMENTO, VENCIMENTO) values ") +
                        QString::fromLatin1(k).replace(QStringLiteral("('K"), QStringLiteral("('") + prefixo + QLatin1Char('K')));
    // The subgroup differs from the product's group, 000002, so a report that filters by subgroup
    // can be told from one that filters by group. Only CALCA gets it, and the per-day report asked
    // for 000009 must return M2 alone.
    executar(c, QStringLiteral("update c000025 set CODSUBGRUPO = '000009' where CODIGO = '000101'"));
    // ANA registered in the period, BRUNO before it
    executar(c, QStringLiteral("update c000007 set DATA_CADASTRO = '2026-03-10 08:00' where CODIGO = '000001'"));
    // In the goals report this leaves one sale to a new client for each salesman: 000010 for MARIA
    // and 000012 for JOAO, both to ANA. The sales to BRUNO count only in CLIENTES_TODOS, which is
    // 2 for both.
    executar(c, QStringLiteral("update c000007 set DATA_CADASTRO = '2025-01-01' where CODIGO = '000123'"));
    // rates: MARIA 5 %, JOAO none; receivables paid on the 10th and 11th, one on the 12th, one open
    executar(c, QStringLiteral("update c000008 set COMISSAO = 5 where CODIGO = '000001'"));
    // pagamento carries its own quotes, so R4 can pass a bare null. The amounts differ on purpose
    // in R1 (40 due, 42 paid), which keeps the columns for the amount due and the amount paid from
    // being mistaken for each other.
    const struct {
        const char *codigo, *cliente, *vendedor, *pagamento;
        double original, pago;
    } contas[] = {{"R1", "000001", "000001", "'2026-03-11'", 40, 42},
                  {"R2", "000123", "000002", "'2026-03-10 15:00'", 25, 25},
                  {"R3", "000001", "000001", "'2026-03-12'", 10, 10},
                  {"R4", "000001", "000001", "null", 99, 0}};
    // All four receivables get SITUACAO 2, so what separates them in the reports is the payment
    // date: R1 and R2 fall in the period, R3 a day after it, and R4 has none.
    for (const auto& r : contas) {
        executar(c, QStringLiteral("insert into c000049 (CODIGO, CODCLIENTE, CODVENDEDOR, DATA_PAGAMENTO, VALOR_ORIGINAL, "
                                   "VALOR_PAGO, SITUACAO) values ('%1%2', '%3', '%4', %5, %6, %7, 2)")
                        .arg(prefixo, QLatin1String(r.codigo), QLatin1String(r.cliente), QLatin1String(r.vendedor),
                             QLatin1String(r.pagamento))
                        .arg(r.original)
                        .arg(r.pago));
        // A payment row is written only where something was paid. R4 has 0 and a null date, so it
        // stays without one.
        if (r.pago > 0)
            executar(c, QStringLiteral("insert into c000050 (CODCONTA, DATA, VALOR_PAGO, CODCLIENTE) values ('%1%2', %3, "
                                       "%4, '%5')")
                            .arg(prefixo, QLatin1String(r.codigo), QLatin1String(r.pagamento))
                            .arg(r.pago)
                            .arg(QLatin1String(r.cliente)));
    }
}


// Fixture for the tests that call the report functions directly. The connections conexao and
// local, the database banco, the folder pasta and textoPdf() come from the base class; this class
// adds its seed and a shortcut for reading one column.
class RelatoriosVenda : public teste::BaseRelatoriosVenda {
protected:
    // The :: is needed. Without it the name would find this member first, and the call would
    // recurse without end instead of reaching the seeding function above.
    void semear(db::Conexao& c) override { ::semear(c); }
    // Reads one column of one dataset as a single string, values in row order. A dataset index
    // past the end gives a marker text, so a report with too few datasets fails its comparison
    // instead of reading out of range. It uses the overload without the local connection; the ABC
    // and commission tests pass local as well.
    QString col(const PedidoRelatorioVenda& p, const char* campo, size_t conjunto = 0) {
        const auto d = vendas_admin::datasetsRelatorioVenda(conexao, p);
        return conjunto < d.size() ? coluna(d[conjunto], campo) : QStringLiteral("<sem conjunto>");
    }
};

using teste::Muda;

// The expected strings check order as well as choice: with TODAS, 000012 (00:00 on the 11th) comes
// before 000009 (23:59), so date goes before code. That 000009 is listed at all shows that the end
// date covers its whole day.
TEST_F(RelatoriosVenda, LinhasEscolhidasEOrdem) {
    using namespace vendas_admin;
    // Totals trace back to the seed. Per salesman, MARIA has 100 + 30 = 130 and JOAO 50 + 70 =
    // 120, the cancelled 70 included. Commission is 5 % of 40 and of 60, giving 2 and 3 for MARIA,
    // and 0 for JOAO's items because he has no rate. The summary's 22.5 is the plain mean of the
    // prices 20 and 25, not weighted by quantity; grouped by price, the same shirt splits into 40
    // and 20.
    const struct {
        const char* caso;
        int relatorio;
        Muda muda;
        const char* campo;
        const char* esperado;
        // Index of the dataset to read. It defaults to the first, so only cases about a second
        // one, such as the analytic report's items or the receivables, have to give it.
        size_t conjunto = 0;
    } casos[] = {
        // sales: by date, then code; a sale with no situation written is active
        {"ativas", kSintetica, [](auto&) {}, "CODIGO", "000010 000011 000009"},
        {"todas", kSintetica, [](auto& p) { p.situacao = QStringLiteral("TODAS"); }, "CODIGO",
         "000010 000011 000012 000009"},
        {"canceladas", kSintetica, [](auto& p) { p.situacao = QStringLiteral("CANCELADAS"); }, "CODIGO", "000012"},
        {"ultimo dia inteiro", kSintetica, [](auto& p) { p.inicio = k11; }, "CODIGO", "000009"},
        {"cliente pelo codigo", kSintetica, [](auto& p) { p.cliente = QStringLiteral("000123 BRUNO"); }, "CODIGO",
         "000011 000009"},
        {"cliente com aspas", kSintetica, [](auto& p) { p.cliente = QStringLiteral("' or '1'='1"); }, "CODIGO", ""},
        {"vendedor", kSintetica, [](auto& p) { p.vendedor = QStringLiteral("000002 JOAO"); }, "CODIGO", "000011"},
        {"caixa", kSintetica, [](auto& p) { p.caixa = 3; }, "CODIGO", "000009"},
        {"forma", kSintetica, [](auto& p) { p.formaPagamento = QStringLiteral("CARTAO DE CREDITO"); }, "CODIGO",
         "000011"},
        {"valor na forma", kSintetica, [](auto& p) { p.formaPagamento = QStringLiteral("DINHEIRO"); }, "VALOR_FORMA",
         "100 30"},
        {"nomes", kSintetica, [](auto&) {}, "NOMECLIENTE", "ANA BRUNO BRUNO"},
        // analytic: the sales, then every sold item of the period by date and sale
        {"analitica vendas", kAnalitica, [](auto&) {}, "CODIGO", "000010 000011 000009"},
        {"analitica itens", kAnalitica, [](auto&) {}, "CODIGO", "M1 M2 M3 M5", 1},
        {"analitica produto", kAnalitica, [](auto& p) { p.produto = QStringLiteral("000101 CALCA"); }, "CODIGO",
         "M2 M5", 1},
        // items: the movement's own situation
        {"itens ativos", kVendasProdutos, [](auto&) {}, "CODIGO", "M1 M2 M3"},
        {"baixados e nao", kVendasProdutos, [](auto& p) { p.baixadosENao = true; }, "CODIGO", "M1 M2 M3 M4"},
        {"marca", kVendasProdutos, [](auto& p) { p.marca = QStringLiteral("000002 X"); }, "CODIGO", "M2"},
        {"grupo do produto", kVendasProdutos, [](auto& p) { p.grupo = QStringLiteral("000001 G"); }, "CODIGO", "M1 M3"},
        {"fornecedor", kVendasProdutos, [](auto& p) { p.fornecedor = QStringLiteral("000002 F"); }, "CODIGO", "M2"},
        {"cst", kVendasProdutos, [](auto& p) { p.cst = QStringLiteral("060"); }, "CODIGO", "M1"},
        {"descricao", kVendasProdutos, [](auto&) {}, "PRODUTO", "CAMISA CALCA CAMISA"},
        // product summary: kinds 2 and 9 that left stock
        {"resumo", kResumoProdutos, [](auto&) {}, "CODPRODUTO", "000100 000101"},
        {"resumo qtde", kResumoProdutos, [](auto&) {}, "TOTAL_QTDE", "3 1"},
        // average price 22.5 x 3 - 5
        {"resumo total", kResumoProdutos, [](auto&) {}, "TOTAL_GERAL", "62.5 60"},
        {"resumo por preco", kResumoProdutos, [](auto& p) { p.agruparPorPreco = true; }, "TOTAL_GERAL", "40 20 60"},
        {"resumo com 99", kResumoProdutos, [](auto& p) { p.baixadosENao = true; }, "TOTAL_QTDE", "4 1"},
        // per salesman: no situation condition
        {"vendedores", kResumoVendedor, [](auto&) {}, "TOTAL", "130 120"},
        {"vendedores caixa", kResumoVendedor, [](auto& p) { p.caixa = 1; }, "TOTAL", "100 70"},
        // commission: every sold item, at its salesman's rate
        {"comissao", kVendasComissao, [](auto&) {}, "CODIGO", "M1 M2 M3 M5"},
        {"comissao valor", kVendasComissao, [](auto&) {}, "VALOR_COMISSAO", "2 3 0 0"},
        {"comissao forma", kVendasComissao, [](auto& p) { p.formaPagamento = QStringLiteral("CARTAO DE CREDITO"); },
         "CODIGO", "M3"},
        {"comissao grupo", kVendasComissao, [](auto& p) { p.grupo = QStringLiteral("000002 G"); }, "CODIGO", "M2 M5"},
        // sales and receipts: the cash-like means per salesman, and the receivables paid in the period
        {"recebimento vendas", kVendasRecebimento, [](auto&) {}, "TOTAL", "130 120"},
        {"recebimento contas", kVendasRecebimento, [](auto&) {}, "CODIGO", "R2 R1", 1},
        {"recebimento cliente", kVendasRecebimento, [](auto& p) { p.cliente = QStringLiteral("000001 ANA"); }, "CODIGO",
         "R1", 1},
        {"resumo recebimento vendas", kResumoRecebimento, [](auto&) {}, "VENDAS", "130 120"},
        {"resumo recebimento original", kResumoRecebimento, [](auto&) {}, "ORIGINAL", "40 25"},
        {"resumo recebimento pago", kResumoRecebimento, [](auto&) {}, "PAGO", "42 25"},
        // conditional: kinds 50 to 52 due in the period, by client name
        {"condicional", kCondicional, [](auto&) {}, "CODIGO", "K1 K3"},
        {"condicional cliente", kCondicional, [](auto& p) { p.cliente = QStringLiteral("000001 ANA"); }, "CODIGO", "K1"},
        // goals: at once and on term, sales and those to clients registered in the period
        {"metas a vista", kMetas, [](auto&) {}, "TOTAL_AVISTA", "130 70"},
        {"metas a prazo", kMetas, [](auto&) {}, "TOTAL_APRAZO", "0 50"},
        {"metas vendas", kMetas, [](auto&) {}, "CLIENTES_TODOS", "2 2"},
        {"metas novos", kMetas, [](auto&) {}, "CLIENTES_NOVOS", "1 1"},
        // per day: the sale's situation, not the item's; the group choice is the subgroup
        {"por dia", kProdutosPorDia, [](auto&) {}, "CODIGO", "M1 M2 M3"},
        {"por dia canceladas", kProdutosPorDia, [](auto& p) { p.situacao = QStringLiteral("CANCELADAS"); }, "CODIGO",
         "M5"},
        {"por dia subgrupo", kProdutosPorDia, [](auto& p) { p.grupo = QStringLiteral("000009 S"); }, "CODIGO", "M2"},
    };
    // Every case starts from a fresh request, so a filter set by one case cannot leak into the
    // next. The database is only read here, which lets all the cases share one seed.
    for (const auto& c : casos) {
        PedidoRelatorioVenda p = pedido(c.relatorio);
        c.muda(p);
        EXPECT_EQ(col(p, c.campo, c.conjunto), QString::fromUtf8(c.esperado)) << c.caso;
    }
}

TEST_F(RelatoriosVenda, LinhasDoCabecalho) {
    using namespace vendas_admin;
    const struct {
        const char* caso;
        int relatorio;
        Muda muda;
        // Counted from 1 like the template's line names, while the LINHA array starts at 0, so the
        // check below subtracts one.
        int linha;  // LINHA1 .. LINHA7
        const char* esperado;
    } casos[] = {
        {"titulo", kAnalitica, [](auto&) {}, 1, "RELAÇÃO DE VENDAS ANALÍTICA"},
        {"periodo", kSintetica, [](auto&) {}, 2, "PERÍODO: 10/03/2026 A 11/03/2026"},
        {"cliente", kSintetica, [](auto& p) { p.cliente = QStringLiteral("000123 BRUNO"); }, 3, "CLIENTE: 000123 BRUNO"},
        {"vendedor", kSintetica, [](auto& p) { p.vendedor = QStringLiteral("000002 JOAO"); }, 4, "VENDEDOR: 000002 JOAO"},
        // the last chosen of salesman, supplier and brand
        {"vendedor e marca", kVendasProdutos,
         [](auto& p) { p.vendedor = QStringLiteral("000002 JOAO"), p.marca = QStringLiteral("000001 M"); }, 4,
         "MARCA: 000001 M"},
        {"produto e cst", kVendasProdutos,
         [](auto& p) { p.produto = QStringLiteral("000100 CAMISA"), p.cst = QStringLiteral("060"); }, 5,
         "PRODUTO: 000100 CAMISACST: 060"},
        {"caixa", kVendasProdutos, [](auto& p) { p.produto = QStringLiteral("000100 CAMISA"), p.caixa = 3; }, 5,
         "CAIXA 3   "},
        {"situacao", kSintetica, [](auto& p) { p.caixa = 3; }, 5, "CAIXA 3     SITUAÇÃO: ATIVAS"},
        {"forma", kSintetica, [](auto& p) { p.formaPagamento = QStringLiteral("CREDIARIO"); }, 6,
         "FORMA DE PAGAMENTO: CREDIARIO"},
        {"sem forma", kSintetica, [](auto&) {}, 6, ""},
        {"grupo", kVendasProdutos, [](auto& p) { p.grupo = QStringLiteral("000001 G"); }, 7, "GRUPO: 000001 G"},
        {"subgrupo por dia", kProdutosPorDia, [](auto& p) { p.grupo = QStringLiteral("000009 S"); }, 7,
         "SUBGRUPO: 000009 S"},
        {"situacao por dia", kProdutosPorDia, [](auto&) {}, 5, "  SITUAÇÃO: ATIVAS"},
    };
    for (const auto& c : casos) {
        PedidoRelatorioVenda p = pedido(c.relatorio);
        c.muda(p);
        EXPECT_EQ(linhaRelatorioVenda(p).LINHA[size_t(c.linha - 1)], QString::fromUtf8(c.esperado)) << c.caso;
    }
    EXPECT_EQ(logRelatorioVenda(kResumoProdutos), QStringLiteral("Abriu Relatorio Vendas - RESUMO DE VENDAS DE PRODUTOS"));
    // the commission report has no title
    EXPECT_EQ(linhaRelatorioVenda(pedido(kVendasComissao)).LINHA[0], QString());
    // The logged name is written without accents, unlike the printed titles. The screen test
    // expects this same text in the log table.
    EXPECT_EQ(logRelatorioVenda(kSintetica), QStringLiteral("Abriu Relatorio Vendas - RELACAO SINTETICA"));
}

// Each template laid out over the fixture: title, period and the rows in their order.
TEST_F(RelatoriosVenda, CadaModeloImprimeSuasLinhas) {
    using namespace vendas_admin;
    // Amounts are in Brazilian format and the last one is often the report's total: 100 + 50 + 30
    // = 180,00 for the active sales, 40 + 60 + 20 = 120,00 for the active items, 62,50 + 60,00 =
    // 122,50 for the summary. A name listed twice stands for two printed rows.
    const struct {
        int relatorio;
        Muda muda;
        const char* modelo;
        QStringList emOrdem;
    } casos[] = {
        {kSintetica, [](auto&) {}, "rel\\f000033.fr3", {"000010", "000011", "000009", "180,00"}},
        {kSintetica, [](auto& p) { p.formaPagamento = QStringLiteral("DINHEIRO"); }, "rel\\f000033_2.fr3",
         {"000010", "000009", "130,00"}},
        {kAnalitica, [](auto&) {}, "REL\\F000034.fr3", {"000010", "CAMISA", "CALCA", "000011", "CAMISA", "000009"}},
        {kVendasProdutos, [](auto&) {}, "REL\\F000036.fr3", {"000010", "CAMISA", "000010", "CALCA", "000011", "CAMISA", "120,00"}},
        {kResumoProdutos, [](auto&) {}, "REL\\F000032b.fr3", {"CAMISA", "62,50", "CALCA", "60,00", "122,50"}},
        {kResumoProdutos, [](auto& p) { p.agruparPorPreco = true; }, "REL\\F000032.fr3",
         {"CAMISA", "40,00", "CAMISA", "20,00", "CALCA"}},
        {kResumoVendedor, [](auto&) {}, "rel\\f000037.fr3", {"MARIA", "130,00", "JOAO", "120,00", "250,00"}},
        {kVendasComissao, [](auto&) {}, "rel\\f000038.fr3", {"CAMISA", "2,00", "CALCA", "3,00", "190,00", "5,00"}},
        {kVendasRecebimento, [](auto&) {}, "rel\\f000099.fr3",
         {"MARIA", "130,00", "JOAO", "120,00", "CONTAS RECEBIDAS", "R2", "BRUNO", "R1", "ANA", "42,00"}},
        {kResumoRecebimento, [](auto&) {}, "rel\\f000099_1.fr3", {"MARIA", "130,00", "40,00", "42,00", "JOAO"}},
        {kCondicional, [](auto&) {}, "REL\\F000158.fr3", {"ANA", "CAMISA", "BRUNO", "CALCA"}},
        {kMetas, [](auto&) {}, "rel\\f000181.fr3", {"MARIA", "130,00", "JOAO", "70,00", "50,00"}},
        {kProdutosPorDia, [](auto&) {}, "rel\\F000183.fr3",
         {"10/03/2026", "CAMISA", "CALCA", "CAMISA", "120,00", "120,00"}},
        {kCurvaABC, [](auto&) {}, "rel\\f000039.fr3", {"CALCA", "70,00", "A", "CAMISA", "30,00", "B", "100,00"}},
    };
    for (const auto& c : casos) {
        PedidoRelatorioVenda p = pedido(c.relatorio);
        c.muda(p);
        // The template depends on the whole request, not just on the report number. Choosing a
        // payment form moves the synthetic report to f000033_2, and grouping by price moves the
        // product summary from F000032b to F000032.
        EXPECT_EQ(modeloRelatorioVenda(p), QString::fromLatin1(c.modelo));
        const QString texto = textoPdf(p);
        // The title is taken from the request rather than written out per case. For
        // kVendasComissao it is empty, and an empty string is contained in any text, so that
        // report needs no case of its own here.
        EXPECT_TRUE(texto.contains(linhaRelatorioVenda(p).LINHA[0])) << c.modelo << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("PERÍODO: 10/03/2026 A 11/03/2026"))) << c.modelo;
        teste::esperarEmOrdem(texto, c.emOrdem, c.modelo);
    }
}

// The class comes from each product's own share of the whole profit, at today's cost.
TEST_F(RelatoriosVenda, CurvaABCPelaParticipacaoDeCadaProduto) {
    using namespace vendas_admin;
    // Takes the request by value, so setting the report number leaves the caller's copy alone.
    // Values are joined with a bar so that empty ones remain visible: "A|" is a first product of
    // class A and a second with no class. at(0) throws if no dataset comes back.
    const auto abc = [this](PedidoRelatorioVenda p, const char* campo) {
        p.relatorio = kCurvaABC;
        const auto d = datasetsRelatorioVenda(conexao, local, p);
        QStringList r;
        for (int i = 0; i < int(d.at(0).linhas.size()); ++i)
            r << d[0].valor(i, QString::fromLatin1(campo)).toString();
        return r.join(QLatin1Char('|'));
    };
    // 000101: 130 sold less 2 x 30 of cost; 000100: 60 less 3 x 10; the exit that wrote off no stock is left out
    EXPECT_EQ(abc(pedido(), "CODIGO"), QStringLiteral("000101|000100"));
    // The 130 sold of 000101 is M2's 60 plus M5's 70, so a cancelled item counts here. 000100 has
    // M1's 40 plus M3's 20. The profits are 70 and 30 of a total of 100, which makes them the
    // percentages too.
    EXPECT_EQ(abc(pedido(), "VALOR2"), QStringLiteral("70|30"));
    EXPECT_EQ(abc(pedido(), "VALOR1"), QStringLiteral("2|3"));
    EXPECT_EQ(abc(pedido(), "CAMPO3"), QStringLiteral("A|B"));
    PedidoRelatorioVenda marca = pedido();
    marca.marca = QStringLiteral("000001 M");
    // Shares are taken over the products selected, not over the whole store. With the brand filter
    // 000100 stands alone, so its share rises from 30 to 100 and its class from B to A.
    EXPECT_EQ(abc(marca, "CAMPO3"), QStringLiteral("A"));
    EXPECT_EQ(abc(marca, "VALOR3"), QStringLiteral("100"));  // the table was refilled, not added to

    // In the first two cases the profits add up to 10000, so a share is the profit divided by 100.
    // They pin the borders: 70 is A and 69.9 is B, 20.09 is B and 19.99 is C. Two halves are both
    // B, since shares are not accumulated. A product with no profit gets neither class nor share,
    // and nor does any product when the profits add up to zero.
    const struct {
        const char* caso;
        std::vector<double> lucros;
        const char* classes;
        const char* participacoes;
    } casos[] = {
        {"69,9 e 20,09", {6990, 2009, 1001}, "B|B|C", "69.9|20.09|10.01"},
        {"70 e 19,99", {7000, 1999, 1001}, "A|C|C", "70|19.99|10.01"},
        {"metade cada", {50, 50}, "B|B", "50|50"},
        {"sem lucro", {100, 0}, "A|", "100|"},
        {"lucros que se anulam", {100, -100}, "|", "|"},
    };
    // Each case gets a day of its own in April 2026. The day goes into the product codes, the item
    // dates and the requested period, so cases do not see each other's rows although they stay in
    // the database.
    int dia = 1;
    for (const auto& c : casos) {
        db::Conexao e{db::Modo::AutoCommit};
        e.abrir(banco.parametros());
        int n = 0;
        for (double lucro : c.lucros) {
            // Builds a six-digit code from a 2, the day in two digits and a counter in three: the
            // first product of day 1 is 201001. The leading 2 keeps it apart from the seed's
            // 000100 and 000101.
            const QString produto = QStringLiteral("2%1%2").arg(dia, 2, 10, QLatin1Char('0')).arg(++n, 3, 10, QLatin1Char('0'));
            // With a cost of 0 the item's total is its profit, so the case table can give profits
            // directly, including zero and negative ones.
            executar(e, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOCUSTO) values ('%1', 'P', 0)").arg(produto));
            executar(e, QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, MOVIMENTO, QTDE, TOTAL, DATA) "
                                       "values ('A%1', 'X', '%1', 2, 1, %2, '2026-04-%3')")
                            .arg(produto)
                            .arg(lucro)
                            .arg(dia, 2, 10, QLatin1Char('0')));
        }
        PedidoRelatorioVenda p = pedido();
        // The increment comes after the day has been used for both ends of the period. It has to
        // stay behind the inserts above, which must carry the same day.
        p.inicio = p.fim = QDate(2026, 4, dia++);
        EXPECT_EQ(abc(p, "CAMPO3"), QString::fromUtf8(c.classes)) << c.caso;
        EXPECT_EQ(abc(p, "VALOR3"), QString::fromUtf8(c.participacoes)) << c.caso;
    }
    // Called directly with a value just under the border, which shows that the share is not
    // rounded to 70 before the class is chosen.
    EXPECT_EQ(classeABC(69.99), QStringLiteral("B"));
}

// 5 % and 3 % of the parts of each sale and receipt the sale gives; the whole-number columns round halves to even.
TEST_F(RelatoriosVenda, ComissaoPorVendaAVistaERecebimentos) {
    using namespace vendas_admin;
    // The rows below are dated 1 May 2026, away from the March seed. P5 and P3 are the percentages
    // of an amount that earn 5 % and 3 %: for C1, 40 % of 1000 is 400 and earns 20, and 60 % is
    // 600 and earns 18, 38 in all.
    db::Conexao e{db::Modo::AutoCommit};
    e.abrir(banco.parametros());
    executar(e, QStringLiteral("insert into c000048 (CODIGO, DATA, CODVENDEDOR, SUBTOTAL, MEIO_DINHEIRO, P5, P3) "
                               "values ('C1', '2026-05-01', '000001', 1000, 1000, 40, 60)"));
    // a credit part: only the 300 taken at once count
    executar(e, QStringLiteral("insert into c000048 (CODIGO, DATA, CODVENDEDOR, SUBTOTAL, MEIO_DINHEIRO, MEIO_CREDIARIO, "
                               "P5) values ('C2', '2026-05-01', '000002', 1000, 300, 700, 100)"));
    // nothing taken at once: no commission on the sale
    executar(e, QStringLiteral("insert into c000048 (CODIGO, DATA, CODVENDEDOR, SUBTOTAL, MEIO_CREDIARIO, P5) "
                               "values ('C3', '2026-05-01', '000001', 500, 500, 100)"));
    // Chosen so that both commissions end in a half: 5 % of 50 is 2.5 and 3 % of 50 is 1.5.
    // Rounding halves to even gives 2 for both, where rounding them up would give 3 and 2. The
    // payment time of 17:00 also checks that the day is taken whole.
    executar(e, QStringLiteral("insert into c000049 (CODIGO, CODVENDEDOR, SITUACAO, DATA_PAGAMENTO, VALOR_PAGO, P5, P3) "
                               "values ('C4', '000002', 2, '2026-05-01 17:00', 50, 100, 100)"));
    executar(e, QStringLiteral("insert into c000049 (CODIGO, CODVENDEDOR, SITUACAO, DATA_PAGAMENTO, VALOR_PAGO, P5) "
                               "values ('C5', '000002', 1, '2026-05-01', 80, 100)"));  // not settled
    PedidoRelatorioVenda p = pedido(kComissao);
    p.inicio = p.fim = QDate(2026, 5, 1);
    // Captures the request by reference, so the salesman set further down takes effect in the
    // second call without building the lambda again.
    const auto linhas = [&] {
        // The dataset is copied out on purpose. The returned list is a temporary, and a reference
        // to its element would dangle once this statement ends.
        const platform::Dataset d = datasetsRelatorioVenda(conexao, local, p).at(0);
        QStringList r;
        for (int i = 0; i < int(d.linhas.size()); ++i) {
            QStringList l;
            for (const char* c : {"CODVENDEDOR", "NOMEVENDEDOR", "TIPO", "VALOR_5", "COMISSAO_5", "VALOR_3", "COMISSAO_3",
                                  "TOTAL_COMISSAO"})
                l << d.valor(i, QString::fromLatin1(c)).toString();
            r << l.join(QLatin1Char('|'));
        }
        return r;
    };
    // C3 leaves no trace: MARIA's row holds C1's amounts alone. JOAO has two rows, because sales
    // and receipts are kept apart by TIPO, and C5's 80 is in neither.
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("000001|MARIA|VENDA A VISTA|400|20|600|18|38"),
                                     QStringLiteral("000002|JOAO|VENDA A VISTA|300|15|0|0|15"),
                                     QStringLiteral("000002|JOAO|RECEBIMENTOS|50|2|50|2|4")}));
    p.vendedor = QStringLiteral("000001 MARIA");
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("000001|MARIA|VENDA A VISTA|400|20|600|18|38")});
    EXPECT_EQ(modeloRelatorioVenda(p), QStringLiteral("REL\\F000120.fr3"));
    const QString texto = textoPdf(p);
    EXPECT_TRUE(texto.contains(QStringLiteral("RELATÓRIO DE COMISSÕES"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("MARIA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("38,00"))) << texto.toStdString();
}

TEST_F(RelatoriosVenda, PlanilhaTemAsLinhasEColunasDoRelatorio) {
    PedidoRelatorioVenda p = pedido(vendas_admin::kResumoVendedor);
    const QString arquivo = pasta.filePath(QStringLiteral("vendedores.xlsx"));
    // The export writes datasets that have already been read and takes the request for the header
    // lines, so rows and header must come from the same p.
    vendas_admin::exportarRelatorioVenda(local, p, vendas_admin::datasetsRelatorioVenda(conexao, p), arquivo);
    const QStringList linhas = teste::lerPlanilha(arquivo).split(QLatin1Char('\n'));
    // Stops the test here if the sheet is too short, because linhas[4] is read below. Each line is
    // the sheet's name, a bar and the cells; an n in front of a cell marks a number, so n130 shows
    // that the total was not stored as text.
    ASSERT_GE(linhas.size(), 5);
    EXPECT_EQ(linhas.mid(0, 3), (QStringList{QStringLiteral("fsvenda2|CODVENDEDOR;VENDEDOR;QUANTIDADE;TOTAL"),
                                             QStringLiteral("fsvenda2|000001;MARIA;n2;n130"),
                                             QStringLiteral("fsvenda2|000002;JOAO;n2;n120")}));
    // the header lines go along on a sheet of their own
    EXPECT_TRUE(linhas[4].startsWith(QStringLiteral("fxrelatorio|RESUMO DE VENDAS POR VENDEDOR;PERÍODO: 10/03/2026 A 11/03/2026")))
        << linhas[4].toStdString();
}

// Two stores: the first's rows, then the second's, each read on a connection of its own; the caller's
// connection stays on its database, also when a store cannot be read.
TEST_F(RelatoriosVenda, VariasLojasUmaAposAOutra) {
    teste::BancoTeste loja2;
    {
        // The inner block closes this connection before the stores are read, and AutoCommit has
        // stored the rows by then, so the reader's own connection finds them.
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(loja2.parametros());
        ::semear(c, QStringLiteral("B"));
    }
    const QString arquivoAntes = conexao.parametros().arquivo;
    // Takes connection parameters, not open connections. The rows of both stores come back in one
    // dataset, and the order is kept per store: B000010 has the same date as 000010 but follows
    // all of the first store's rows.
    const auto d = vendas_admin::datasetsDasLojas({banco.parametros(), loja2.parametros()}, pedido());
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(coluna(d[0], "CODIGO"), QStringLiteral("000010 000011 000009 B000010 B000011 B000009"));

    // Only the file name changes, so the failure comes from the database that does not exist. The
    // first store is readable, yet the whole call throws instead of returning its rows alone.
    db::Parametros ausente = loja2.parametros();
    ausente.arquivo = loja2.pasta() + QStringLiteral("/nao_existe.fdb");
    EXPECT_ANY_THROW(vendas_admin::datasetsDasLojas({banco.parametros(), ausente}, pedido()));
    EXPECT_EQ(conexao.parametros().arquivo, arquivoAntes);
    EXPECT_EQ(col(pedido(), "CODIGO"), QStringLiteral("000010 000011 000009"));
}

// The screen: its defaults, a preview with its log line, the product summary's question, the spreadsheet and a
// file that cannot be written.
class TelaRelatoriosVenda : public ::testing::Test {
protected:
    // Declared first and so destroyed last among the members. TearDown has already dropped the
    // module and its connections by the time the database goes away.
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    QTemporaryDir pasta;
    // Collects the documents that the screen would display, so a test can count previews without
    // opening a window.
    std::vector<platform::Documento> mostrados;

    // The steps depend on each other: the module's connections are opened on the test database,
    // the module is handed over with std::move, and only then is it reached through frmmodulo().
    // All four connections point at the same database, so whatever one of them commits is there
    // for the others. The application folder comes from the environment variable OMBRISA_FONTES.
    void SetUp() override {
        core::adotarFormatosBrasileiros();
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        auto m = std::make_unique<core::Tfrmmodulo>();
        for (db::Conexao* c : {&m->Conexao, &m->econexao2, &m->conn, &m->ConexaoLocal})
            c->abrir(banco.parametros());
        core::definirModulo(std::move(m));
        db::Conexao& c = core::frmmodulo().econexao2;
        semear(c);
        // An update, so row 000099 has to exist in the test database beforehand. Its date is the
        // one the test expects in both date fields when the screen opens.
        executar(c, QStringLiteral("update c000045 set SITUACAO = 1, DATA = '2026-03-10' where CODIGO = '000099'"));
    }
    void TearDown() override { core::definirModulo(nullptr); }

    // Builds the screen on the module's connections, so SetUp must have run. The callback keeps a
    // pointer to the fixture, and the screen must be gone before TearDown drops the module; as a
    // local variable of the test, it is.
    std::unique_ptr<vendas_admin::Tfrmlista_venda2> tela() {
        core::Tfrmmodulo& m = core::frmmodulo();
        auto t = std::make_unique<vendas_admin::Tfrmlista_venda2>(
            vendas_admin::AmbienteRelatorioVenda{m.Conexao, m.ConexaoLocal, m.conn, 7});
        t->mostrar = [this](const platform::Documento& d) { mostrados.push_back(d); };
        return t;
    }
    // Reads the log on a connection of its own, so it sees what the screen has committed and not
    // what is still pending. Each entry gives the message, a bar and the level, as in
    // "...SINTETICA|0".
    QString log() {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        return teste::linhasConsulta(outra, QStringLiteral("select UCMsg, UCNivel from UCLog order by UCData, UCMsg"));
    }
};

TEST_F(TelaRelatoriosVenda, VisualizaPerguntaEGravaPlanilha) {
    auto t = tela();
    EXPECT_EQ(t->windowTitle(), QStringLiteral("VENDAS | Relatórios"));
    EXPECT_EQ(t->edatai->date(), k10);
    EXPECT_EQ(t->edataf->date(), k10);
    EXPECT_EQ(t->cbsituacao->currentText(), QStringLiteral("ATIVAS"));
    EXPECT_EQ(t->cbforma->currentText(), QStringLiteral("TODAS"));
    EXPECT_EQ(t->cbrelatorio->currentIndex(), 0);
    EXPECT_TRUE(t->cbsubgrupo->isHidden());

    t->bvisualizar->click();
    ASSERT_EQ(mostrados.size(), 1u);
    EXPECT_EQ(log(), QStringLiteral("Abriu Relatorio Vendas - RELACAO SINTETICA|0"));

    // the product summary asks how to group; "no" is one row per product
    t->cbrelatorio->setCurrentIndex(vendas_admin::kResumoProdutos);
    // Answers are queued before the click, because the question is asked and answered while
    // click() runs. false is the "no".
    roteiro->respostas.push_back(false);
    t->bvisualizar->click();
    ASSERT_EQ(mostrados.size(), 2u);
    ASSERT_FALSE(roteiro->chamadas.empty());
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Agrupar..."));
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Deseja agrupar os produtos por preço vendido?"));

    // a salesman without a rate: the warning, and the report all the same
    t->cbrelatorio->setCurrentIndex(vendas_admin::kVendasRecebimento);
    t->edataf->setDate(k11);
    t->bvisualizar->click();
    // The count rises from 2 to 3, which shows that the warning does not stop the preview. JOAO
    // (000002) triggers it because the seed gives a commission rate to MARIA alone.
    EXPECT_EQ(mostrados.size(), 3u);
    EXPECT_EQ(roteiro->chamadas.back().tipo, QStringLiteral("aviso"));
    EXPECT_EQ(roteiro->chamadas.back().texto,
              QStringLiteral("O vendedor com o código: 000002 está sem comissão!\rFavor verificar!"));

    // the spreadsheet under the name given (the extension added)
    t->cbrelatorio->setCurrentIndex(vendas_admin::kSintetica);
    t->edataf->setDate(k11);
    roteiro->textos.push_back(pasta.filePath(QStringLiteral("vendas")));
    t->bexcel->click();
    const QString planilha = teste::lerPlanilha(pasta.filePath(QStringLiteral("vendas.xlsx")));
    // Sale 000009 is dated 23:59 on the 11th, so finding it shows that the export follows the end
    // date now on the screen and not the day it opened with.
    EXPECT_TRUE(planilha.contains(QStringLiteral("fsvenda|000009;"))) << planilha.toStdString();
    EXPECT_EQ(mostrados.size(), 3u);

    // a file that cannot be written: its reason shown, nothing left behind
    const size_t antes = roteiro->chamadas.size();
    // The folder "nao" does not exist in the temporary directory, which is what makes the writing
    // fail.
    roteiro->textos.push_back(pasta.filePath(QStringLiteral("nao/existe.xlsx")));
    t->bexcel->click();
    ASSERT_EQ(roteiro->chamadas.size(), antes + 2);  // the file choice, then the error
    EXPECT_EQ(roteiro->chamadas.back().tipo, QStringLiteral("erro"));
    // Only the start of the message is compared, since the rest is the reason for the failure and
    // may vary.
    EXPECT_TRUE(roteiro->chamadas.back().texto.startsWith(QStringLiteral("Não foi possível gravar a planilha")));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("nao/existe.xlsx"))));

    // cancelling the file choice writes nothing and logs nothing
    const QString antesLog = log();
    // Both queued file names have been used by now, so this click finds no answer and the file
    // choice counts as cancelled.
    t->bexcel->click();
    EXPECT_EQ(log(), antesLog);
}

}  // namespace
