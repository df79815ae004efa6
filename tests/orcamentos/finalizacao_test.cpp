/*
 * Posts stored quotes as a sale, an invoice or a return invoice and reads the tables back as text,
 * fixing what the posting writes, refuses and undoes. The usual path is prepararBanco for the
 * registers, orcamento for a quote, pedido for the request, finalizar for the posting and linhas
 * for the comparison. The posting works on two connections: an explicit transaction that holds the
 * rows, and an auto-commit one for the codes, which stay spent after a rollback. The registers
 * must be committed first, because pedido reads the open desk from them. The workstation race
 * builds its own connections, two per thread.
 */
#include "orcamentos/finalizacao.h"

#include "core/codigos.h"
#include "core/erro.h"
#include "core/formatos.h"
#include "db/erro.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"
#include "vendas/inicio.h"

#include <gtest/gtest.h>

#include <QDir>
#include <atomic>
#include <thread>

namespace {

using core::Moeda;
using orcamentos::Finalizacao;
using orcamentos::PedidoFinalizacao;
using orcamentos::Recusa;
using orcamentos::Rota;

// today for the postings: the desk's business date is the day before
const QDateTime kAgora{QDate{2026, 3, 10}, QTime{15, 42, 7}};
// 64 characters, longer than the 60 kept in the cash history, so the cut shows in the results. It
// must stay equal to the name prepararBanco stores for client 000001.
const QString kNomeLongo =
    QStringLiteral("JOAO CLIENTE DE OLIVEIRA SANTOS E SILVA DA COSTA PEREIRA LTDA ME");

// Turns a database error into a test failure that shows the statement, and lets the test go on. It
// does not commit; callers do that themselves.
void executar(db::Conexao& c, const QString& sql) {
    try {
        db::Consulta(c, sql).executar();
    } catch (const db::Erro& x) {
        ADD_FAILURE() << x.detalhe().toStdString() << " in " << sql.toStdString();
    }
}

// Also called by the server test, which has no fixture, so it takes the connection as a parameter.
void prepararBanco(db::Conexao& c) {
    // The values the expected results depend on: invoice counter 41, a store in SP, desk 000099
    // open with a business date one day before kAgora, one client in the store's state and one
    // outside it. The sale accounts are 000010 and 000011. The products differ in one point each:
    // 000123 has a price row, 000400 is under PIS/COFINS but has none, 000200 has one but is
    // outside PIS/COFINS, and 000300 works by batch, with stocks of 10 and 4.
    for (const char* s : {
             "update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011', CADASTRO_PRODUTO = 'NORMAL', "
             "IND_CFOP_VENDA_DENTRO = '5102', IND_CFOP_VENDA_FORA = '6102', IND_CFOP_DEVOLUCAO_DENTRO = '5202', "
             "IND_CFOP_DEVOLUCAO_FORA = '6202'",
             "update c000004 set NOTAFISCAL = '41', UF = 'SP', CRT = '1', ENDERECO_NUMERO = '10', CONHECIMENTO = 1 "
             "where CODIGO = '000001'",
             "update c000045 set DATA = '2026-03-09', SITUACAO = 1 where CODIGO = '000099'",
             "insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA VENDEDORA', 1, 1)",
             "insert into c000007 (CODIGO, NOME, UF, SITUACAO) values ('000001', 'JOAO CLIENTE DE OLIVEIRA SANTOS E "
             "SILVA DA COSTA PEREIRA LTDA ME', 'SP', 1)",
             "insert into c000007 (CODIGO, NOME, UF, SITUACAO) values ('000002', 'MARIA DE FORA', 'RJ', 1)",
             // PIS/COFINS from the price row; one without a price row; one outside PIS/COFINS
             "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, CST, ALIQUOTA, PISCOFINS, "
             "CODSUBGRUPO, IND_CFOP, CLASSIFICACAO_FISCAL, CSOSN) values ('000123', '7890000000017', 'ARROZ', 'UN', "
             "0, '000', 18, 'S', '000007', '5405', '10063021', '102')",
             "insert into c000026 (CODIGO, CODPRODUTO, PIS_ENTRADA_P, COFINS_ENTRADA_P) values ('000001', '000123', "
             "1.65, 7.6)",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CST, ALIQUOTA, PISCOFINS) values ('000400', "
             "'FEIJAO', 'KG', 0, '040', 7, 'S')",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CST, ALIQUOTA, PISCOFINS) values ('000200', "
             "'OLEO', 'UN', 0, '060', 12, 'N')",
             "insert into c000026 (CODIGO, CODPRODUTO, PIS_ENTRADA_P, COFINS_ENTRADA_P) values ('000002', '000200', "
             "1.65, 7.6)",
             // batch-controlled, with a batch code longer than the old 13 and 10 columns
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, USA_LOTE, PISCOFINS) values ('000300', "
             "'VACINA', 'UN', 0, 1, 'N')",
             "insert into c000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) values ('000001', '000300', "
             "'LOTE-2026-03-ABCDEFGHIJ-001', 10)",
             "insert into c000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) values ('000002', '000300', 'OUTRO', 4)",
         })
        executar(c, QString::fromUtf8(s));
    // The other connections of a test see the registers only after this commit.
    c.confirmar();
}

// One quote item; its total is derived as qtde times unitario, so a test cannot give one that
// disagrees.
struct Item {
    const char* produto;
    double qtde;
    double unitario;
    const char* lote = "";
};
// One line of the payment plan. Its position in the list becomes the instalment number.
struct Linha {
    const char* tipo;
    double valor;
    QDate vencimento;
};

// A stored quote as the quote screen leaves it: header, items and plan.
void orcamento(db::Conexao& c, const char* codigo, const char* cliente, std::initializer_list<Item> itens,
               std::initializer_list<Linha> plano, double desconto = 0, int geraNf = 0) {
    // Summed from the items, so the header always agrees with its rows: 150 + 50 gives 200, and a
    // discount of 20 leaves a total of 180.
    double subtotal = 0;
    int n = 0;
    for (const Item& i : itens) {
        subtotal += i.qtde * i.unitario;
        db::Consulta q(c, QStringLiteral("insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, QTDE, UNITARIO, "
                                         "DESCONTO, ACRESCIMO, TOTAL, LOTE) values (:o, :i, :p, :q, :u, 0, 0, :t, :l)"));
        // Items are numbered from "001" in the order given. The product is stored as written,
        // registered or not, which lets a test quote a missing one.
        q.param(QStringLiteral("o"), QString::fromLatin1(codigo))
            .param(QStringLiteral("i"), core::zerarcodigo(QString::number(++n), 3))
            .param(QStringLiteral("p"), QString::fromLatin1(i.produto))
            .param(QStringLiteral("q"), i.qtde)
            .param(QStringLiteral("u"), i.unitario)
            .param(QStringLiteral("t"), i.qtde * i.unitario)
            .param(QStringLiteral("l"), QString::fromLatin1(i.lote))
            .executar();
    }
    // Plan lines have a count of their own, starting again at 1.
    n = 0;
    for (const Linha& l : plano) {
        db::Consulta q(c, QStringLiteral("insert into c000060 (CODORCAMENTO, PRESTACAO, VALOR, TIPO, VENCIMENTO) "
                                         "values (:o, :n, :v, :t, :d)"));
        q.param(QStringLiteral("o"), QString::fromLatin1(codigo))
            .param(QStringLiteral("n"), ++n)
            .param(QStringLiteral("v"), l.valor)
            .param(QStringLiteral("t"), QString::fromUtf8(l.tipo))
            .param(QStringLiteral("d"), QDateTime(l.vencimento, QTime(0, 0)))
            .executar();
    }
    // The quote's date is fixed eight days before kAgora, so a result shows whether a date was
    // taken from the quote or from the posting.
    db::Consulta q(c, QStringLiteral("insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, DESCONTO, "
                                     "ACRESCIMO, TOTAL, GERA_NF) values (:o, '2026-03-02 11:00', :c, '000001', :s, "
                                     ":d, 0, :t, :g)"));
    // The total may fall below zero: items of 50 with a discount of 100 store -50, which the
    // refusals test uses.
    q.param(QStringLiteral("o"), QString::fromLatin1(codigo))
        .param(QStringLiteral("c"), QString::fromLatin1(cliente))
        .param(QStringLiteral("s"), subtotal)
        .param(QStringLiteral("d"), desconto)
        .param(QStringLiteral("t"), subtotal - desconto)
        .param(QStringLiteral("g"), geraNf)
        .executar();
    // A committed quote is what another workstation would find; the lock and race tests depend on
    // it.
    c.confirmar();
}

// Fixture with a fresh prepared database and the two connections the posting takes.
class Finalizacoes : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last, after both connections are gone.
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    // Auto-commit: a code drawn here is spent at once and does not come back when the transaction
    // on c is rolled back.
    db::Conexao e{db::Modo::AutoCommit};

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        c.abrir(banco.parametros());
        e.abrir(banco.parametros());
        prepararBanco(c);
    }

    // Fields are joined by "|" and rows by ";", so one string fixes count, order and values of a
    // result. Queries without a where clause therefore also prove that there are no further rows.
    QString linhas(const QString& sql) { return teste::linhasConsulta(c, sql); }
    QString linhas(const char* sql) { return linhas(QString::fromUtf8(sql)); }

    // A request with the values most tests share. numeroMostrado is 41, the counter set by
    // prepararBanco, so the number shown and the number issued agree unless a test changes one of
    // them.
    PedidoFinalizacao pedido(const char* codigo, Rota rota) {
        PedidoFinalizacao p;
        p.codigo = QString::fromLatin1(codigo);
        p.rota = rota;
        // Throws a Recusa when the desk is closed, so the request cannot be built without an open
        // one.
        p.caixa = orcamentos::caixaDaFinalizacao(c, QStringLiteral("000099"));
        p.agora = kAgora;
        p.numeroMostrado = 41;
        return p;
    }
    Finalizacao finalizar(const PedidoFinalizacao& p) { return orcamentos::postarFinalizacao(c, e, p); }
};

// Every kind in the plan, in an order unlike the cash book's; a long client name.
TEST_F(Finalizacoes, VendaComTodasAsFormasDePagamento) {
    // The plan adds up to the total of 200: the five other kinds give 100, and two of 33.3333 with
    // one of 33.3334 give the rest. The four-place values force rounding: CARTEIRA totals 66.6666
    // and posts as 66.67, split into 33.33 and 33.34 so that the instalments add up to the cash
    // row.
    orcamento(c, "000050", "000001", {{"000123", 2, 100}},
              {{"CARTEIRA", 33.3333, {2026, 4, 10}},
               {"DINHEIRO", 20, {2026, 3, 10}},
               {"CHEQUE PRÉ-DATADO", 15, {2026, 4, 20}},
               {"CARTÃO DE CRÉDITO", 25, {2026, 4, 10}},
               {"CHEQUE Á VISTA", 10, {2026, 3, 10}},
               {"CARTÃO DE DÉBITO", 30, {2026, 3, 11}},
               {"CARTEIRA", 33.3333, {2026, 5, 10}},
               {"BOLETO BANCÁRIO", 33.3334, {2026, 6, 10}}});
    // Among the receivables only the cash part counts as paid: 20 as ENTRADA. The cheques and
    // cards get cash rows but no receivable, and "CR" and "BL" number their instalments
    // separately, each from 01.
    const Finalizacao r = finalizar(pedido("000050", Rota::Venda));
    const QString v = r.codvenda;
    ASSERT_FALSE(v.isEmpty());
    // The quote now carries the sale's code, while its invoice field stays empty on this route.
    EXPECT_EQ(linhas("select CODVENDA, coalesce(CODNF, '') from c000056"), v + QStringLiteral("|"));

    // cash rows in the order 3, 5, 6, 8, 7, 4, 4, on the desk's date; money enters only in cash
    const QString historico = (QStringLiteral("Venda No. ") + v + QStringLiteral(" - ") + kNomeLongo).left(60);
    // The bank slip shares movement 4 with CARTEIRA but keeps a row and a history text of its own.
    const QString boleto = (QStringLiteral("Venda BOLETO No. ") + v + QStringLiteral(" - ") + kNomeLongo).left(60);
    // ENTRADA is filled for money alone; the other kinds record their amount in VALOR with ENTRADA
    // at 0. Money and the cheque at sight go to account 000010, the remaining kinds to 000011.
    EXPECT_EQ(linhas("select MOVIMENTO, ENTRADA, SAIDA, VALOR, CODCONTA, CODCAIXA, CODOPERADOR, cast(DATA as date), "
                     "HISTORICO from c000044 order by CODIGO"),
              QStringList({QStringLiteral("3|20|0|20|000010|000099|000099|2026-03-09|") + historico,
                           QStringLiteral("5|0|0|10|000010|000099|000099|2026-03-09|") + historico,
                           QStringLiteral("6|0|0|15|000011|000099|000099|2026-03-09|") + historico,
                           QStringLiteral("8|0|0|30|000011|000099|000099|2026-03-09|") + historico,
                           QStringLiteral("7|0|0|25|000011|000099|000099|2026-03-09|") + historico,
                           QStringLiteral("4|0|0|66.67|000011|000099|000099|2026-03-09|") + historico,
                           QStringLiteral("4|0|0|33.33|000011|000099|000099|2026-03-09|") + boleto})
                  .join(QLatin1Char(';')));
    // Checks the test itself: with a shorter name the history would not have been cut at all.
    EXPECT_EQ(historico.size(), 60);

    // the sale row: listed as active, with the client's name and the time
    EXPECT_EQ(linhas("select CODIGO, NRVENDA, cast(DATA as date), HORA, CODCLIENTE, CLIENTE, CODVENDEDOR, CODCAIXA, "
                     "TOTAL, SUBTOTAL, MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, "
                     "MEIO_CREDIARIO, MEIO_CONVENIO, MEIO_FINANCEIRA, coalesce(NUMERO_CUPOM_FISCAL, ''), CUPOM_FISCAL, "
                     "SITUACAO, SIT_NFE from c000048 where SITUACAO = 1"),
              v + QStringLiteral("|") + v + QStringLiteral("|2026-03-10|15:42:07|000001|") + kNomeLongo +
                  QStringLiteral("|000001|000099|200|200|20|10|15|25|30|100|0|0||0|1|0"));

    // receivables: the paid down payment under the bare sale code with the last
    // row's date and kind; "CR" and "BL" rows in cents, the remainder on the kind's last
    EXPECT_EQ(linhas("select CODIGO, CODVENDA, DOCUMENTO, TIPO, SITUACAO, VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, "
                     "cast(DATA_EMISSAO as date), cast(DATA_VENCIMENTO as date), CODCAIXA, CODCLIENTE, CODVENDEDOR, "
                     "coalesce(CODREGIAO, ''), FILTRO from c000049 order by VALOR_ORIGINAL desc, CODIGO"),
              QStringList({QStringLiteral("CR%1/02|%1|CR%1/02|CARTEIRA|1|33.34|0|33.34|2026-03-02|2026-05-10|000099|"
                                          "000001|000001||0"),
                           QStringLiteral("BL%1/01|%1|BL%1/01|BOLETO BANCÁRIO|1|33.33|0|33.33|2026-03-02|2026-06-10|"
                                          "000099|000001|000001||0"),
                           QStringLiteral("CR%1/01|%1|CR%1/01|CARTEIRA|1|33.33|0|33.33|2026-03-02|2026-04-10|000099|"
                                          "000001|000001||0"),
                           QStringLiteral("%1|%1|ENTRADA|BOLETO BANCÁRIO|2|20|20|0|2026-03-02|2026-06-10|000099|"
                                          "000001|000001||0")})
                  .join(QLatin1Char(';'))
                  .arg(v));
    // The client's last purchase takes the day of the posting, not the quote's day nor the desk's
    // business date.
    EXPECT_EQ(linhas("select cast(DATA_ULTIMACOMPRA as date) from c000007 where CODIGO = '000001'"),
              QStringLiteral("2026-03-10"));
}

// A plan of cash only writes no "CR"/"BL" rows; a kind whose total is zero has no cash row.
TEST_F(Finalizacoes, SoDinheiro) {
    // The second client has a short name, so the history text appears whole.
    orcamento(c, "000051", "000002", {{"000123", 1, 100}}, {{"DINHEIRO", 100, {2026, 3, 10}}});
    const QString v = finalizar(pedido("000051", Rota::Venda)).codvenda;
    // No where clause: one row back means the kinds with a zero total wrote nothing.
    EXPECT_EQ(linhas("select MOVIMENTO, ENTRADA, VALOR, CODCONTA, HISTORICO from c000044"),
              QStringLiteral("3|100|100|000010|Venda No. %1 - MARIA DE FORA").arg(v));
    // The money is the paid entry, with nothing left open and no instalment rows beside it.
    EXPECT_EQ(linhas("select CODIGO, DOCUMENTO, SITUACAO, VALOR_PAGO, VALOR_ATUAL, TIPO from c000049"),
              QStringLiteral("%1|ENTRADA|2|100|0|DINHEIRO").arg(v));
}

// One movement per item whose product exists, numbered past a deleted one;
// PIS/COFINS from the price row, never a value left in memory; batches.
TEST_F(Finalizacoes, MovimentosELotes) {
    // The product exists while the quote is stored and is deleted afterwards, which leaves an item
    // that points to nothing.
    executar(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, SITUACAO) values ('000999', 'APAGADO', 0)"));
    c.confirmar();
    // The order matters. 000400, which has no price row, comes after 000123, so rates carried over
    // from the earlier item would show in its movement. The quantities 2.5 and 3.5 are the two
    // halves that tell rounding to even (2 and 4) from rounding up (3 and 4). The totals 100 + 10
    // + 25 + 20 + 35 + 30 + 10 make the 230 of the plan.
    orcamento(c, "000052", "000001",
              {{"000123", 2, 50},
               {"000999", 1, 10},
               {"000300", 2.5, 10, "LOTE-2026-03-ABCDEFGHIJ-001"},
               {"000400", 1, 20},
               {"000300", 3.5, 10, "OUTRO"},
               {"000200", 1, 30},
               {"000300", 1, 10, "SEM-ESTOQUE"}},
              {{"DINHEIRO", 230, {2026, 3, 10}}});
    executar(c, QStringLiteral("delete from c000025 where CODIGO = '000999'"));
    c.confirmar();
    const QString v = finalizar(pedido("000052", Rota::Venda)).codvenda;
    // Seven items give six movements numbered 001 to 006 without a gap, since a skipped item uses
    // up no number. MOVIMENTO_ESTOQUE is the quantity with its sign turned. PIS and COFINS are
    // filled for 000123 alone: 000400 has no price row, and 000200 has one but is marked N.
    EXPECT_EQ(linhas("select CUPOM_ITEM, CODNOTA, NUMERONOTA, CODPRODUTO, QTDE, UNITARIO, TOTAL, MOVIMENTO, "
                     "MOVIMENTO_ESTOQUE, CFOP, UNIDADE, CST, ALIQUOTA, coalesce(CODSUBGRUPO, ''), "
                     "coalesce(CODBARRA, ''), PIS, COFINS, CREDITO_ICMS, coalesce(LOTE_FABRICACAO, ''), "
                     "coalesce(CUPOM_NUMERO, ''), coalesce(CUPOM_MODELO, ''), CODCLIENTE, CODVENDEDOR, "
                     "cast(DATA as date) from c000032 order by CUPOM_ITEM"),
              QStringList({QStringLiteral("001|%1|000052|000123|2|50|100|2|-2|5403|UN|000|18|000007|7890000000017|1.65|"
                                          "7.6|0||||000001|000001|2026-03-10"),
                           QStringLiteral("002|%1|000052|000300|2.5|10|25|2|-2.5|5403|UN||0|||0|0|0|"
                                          "LOTE-2026-03-ABCDEFGHIJ-001|||000001|000001|2026-03-10"),
                           QStringLiteral("003|%1|000052|000400|1|20|20|2|-1|5403|KG|040|7|||0|0|0||||000001|000001|"
                                          "2026-03-10"),
                           QStringLiteral("004|%1|000052|000300|3.5|10|35|2|-3.5|5403|UN||0|||0|0|0|OUTRO|||000001|"
                                          "000001|2026-03-10"),
                           QStringLiteral("005|%1|000052|000200|1|30|30|2|-1|5403|UN|060|12|||0|0|0||||000001|000001|"
                                          "2026-03-10"),
                           QStringLiteral("006|%1|000052|000300|1|10|10|2|-1|5403|UN||0|||0|0|0|SEM-ESTOQUE|||"
                                          "000001|000001|2026-03-10")})
                  .join(QLatin1Char(';'))
                  .arg(v));
    // the record keeps halves to even; the batch stock moves by the exact quantity
    EXPECT_EQ(linhas("select CODPRODUTO, LOTE, CODORCAMENTO, QTDE, coalesce(CODNOTA, ''), CODVENDA from c000130 "
                     "order by CODIGO"),
              QStringList({QStringLiteral("000300|LOTE-2026-03-ABCDEFGHIJ-001|000052|2||%1"),
                           QStringLiteral("000300|OUTRO|000052|4||%1"),
                           QStringLiteral("000300|SEM-ESTOQUE|000052|1||%1")})
                  .join(QLatin1Char(';'))
                  .arg(v));
    // 10 - 2.5 = 7.5 and 4 - 3.5 = 0.5, using the unrounded quantities. The batch SEM-ESTOQUE has
    // no stock row, and the posting does not create one.
    EXPECT_EQ(linhas("select LOTE, ESTOQUE from c000131 order by CODIGO"),
              QStringLiteral("LOTE-2026-03-ABCDEFGHIJ-001|7.5;OUTRO|0.5"));
}

// The invoice route: 200/180 shares the 20 as 15 and 5; the header CFOP by the
// client's and the store's states; counter 41 → "000041" → 42.
TEST_F(Finalizacoes, NotaFiscalComVenda) {
    // Items of 150 and 50 carry a discount of 20, shared by value: 150 / 200 x 20 = 15 and 50 /
    // 200 x 20 = 5. The three plan lines of 60 make up the remaining 180. The second item names a
    // batch although its product does not work by batch.
    orcamento(c, "000053", "000001", {{"000123", 1, 150}, {"000400", 1, 50, "X"}},
              {{"DINHEIRO", 60, {2026, 3, 10}}, {"CARTEIRA", 60, {2026, 4, 10}},
               {"BOLETO BANCÁRIO", 60, {2026, 5, 10}}},
              20, 1);
    // The proposal reads the counter without moving it: the posting below still gets 41.
    EXPECT_EQ(orcamentos::numeroNotaProposto(c), QStringLiteral("000041"));
    PedidoFinalizacao p = pedido("000053", Rota::NotaFiscal);
    // This switch is what puts 3 in NFE_SITUACAO on the invoice.
    p.usaNfe = true;
    const Finalizacao r = finalizar(p);
    const QString v = r.codvenda;
    EXPECT_EQ(r.numeroNota, QStringLiteral("000041"));
    // The number shown on the request and the number issued are both 41, so there is no difference
    // to report.
    EXPECT_FALSE(r.numeroDiferente);
    // The counter holds the next number to issue, so it stands one past the invoice just made.
    EXPECT_EQ(linhas("select NOTAFISCAL from c000004 where CODIGO = '000001'"), QStringLiteral("42"));
    // The invoice route also makes a sale, and the quote is marked with both.
    EXPECT_EQ(linhas("select CODVENDA, CODNF from c000056"), v + QStringLiteral("|000041"));
    // VALOR_PRODUTOS and TOTAL_NOTA are both 180, already net of the discount, which has its own
    // column. Client and store are in the same state, hence the 5102 set up for sales inside it.
    EXPECT_EQ(linhas("select CODIGO, CODFILIAL, NUMERO, cast(DATA as date), cast(DATA_SAIDA as date), HORA, "
                     "CODCLIENTE, VALOR_PRODUTOS, TOTAL_NOTA, DESCONTO, SITUACAO, SITUACAO_A, MODELO_NF, SERIE_NF, "
                     "SIT, MOVIMENTO, BAIXA_ESTOQUE, NFE_SITUACAO, coalesce(INF1, ''), coalesce(INF2, ''), "
                     "coalesce(INF3, ''), BASE_CALCULO, VALOR_ICMS, CFOP from c000061"),
              r.codigoNota + QStringLiteral("|000001|000041|2026-03-10|2026-03-10|15:42:07|000001|180|180|20|1|A|01|1|"
                                            "N|S|S|3||||0|0|5102"));
    // SUBTOTAL is before the discount and TOTAL after it, 150 - 15 = 135 and 50 - 5 = 45, adding
    // up to the invoice's 180. CFOP here is the product's own, so it may differ from the header's
    // and is empty for a product without one.
    EXPECT_EQ(linhas("select CODNOTA, CODPRODUTO, QTDE, UNITARIO, DESCONTO, SUBTOTAL, TOTAL, "
                     "coalesce(CLASSIFICACAO_FISCAL, ''), coalesce(CSOSN, ''), coalesce(CODBARRA, ''), "
                     "coalesce(CST, ''), ICMS, coalesce(CFOP, '') from c000062 order by CODIGO"),
              QStringList({r.codigoNota + QStringLiteral("|000123|1|150|15|150|135|10063021|102|7890000000017|000|18|5405"),
                           r.codigoNota + QStringLiteral("|000400|1|50|5|50|45||||040|7|")})
                  .join(QLatin1Char(';')));
    // CARTEIRA and the bank slip fall together: 60 + 60 = 120.
    EXPECT_EQ(linhas("select NUMERO_CUPOM_FISCAL, CUPOM_FISCAL, MEIO_DINHEIRO, MEIO_CREDIARIO from c000048"),
              QStringLiteral("000041|0|60|120"));
    // A single distinct row means both movements carry the same model and number.
    EXPECT_EQ(linhas("select distinct CUPOM_MODELO, CUPOM_NUMERO from c000032"), QStringLiteral("NF|000041"));
    // "CARTEIRA" without "CR" on this route; "BL" kept
    EXPECT_EQ(linhas("select CODIGO, DOCUMENTO, NUMERO_CUPOM from c000049 order by CODIGO"),
              QStringList({QStringLiteral("%1|ENTRADA|000041"), QStringLiteral("%1/01|%1/01|000041"),
                           QStringLiteral("BL%1/01|BL%1/01|000041")})
                  .join(QLatin1Char(';'))
                  .arg(v));
}

// The header CFOP and the number, route by route: typed 7 gives "000007" on
// the invoice, the quote, the sale and the movements, and the counter still
// goes from 41 to 42; the return takes the return CFOPs and no NF-e state.
TEST_F(Finalizacoes, CfopENumeroDaNota) {
    // One posting per case. 000077 is a client with no register row, and 000998 a product with
    // none, which leaves the header CFOP empty. A null digitado leaves the number to the counter.
    struct Caso {
        const char* cliente;
        const char* produto;
        Rota rota;
        bool usaNfe;
        const char* digitado;
        const char* esperado;  // CFOP|NFE_SITUACAO|NUMERO|CODNF|NUMERO_CUPOM_FISCAL|counter
    } casos[] = {
        {"000001", "000123", Rota::NotaFiscal, false, nullptr, "5102||000041|000041|000041|42"},
        // a typed number below the counter leaves it; one above moves it past
        {"000002", "000123", Rota::NotaFiscal, true, "7", "6102|3|000007|000007|000007|41"},
        {"000002", "000123", Rota::NotaFiscal, true, "50", "6102|3|000050|000050|000050|51"},
        {"000077", "000123", Rota::NotaFiscal, true, nullptr, "5102|3|000041|000041|000041|42"},  // no state: not interstate
        {"000001", "000998", Rota::NotaFiscal, false, nullptr, "||000041|000041|000041|42"},
        {"000001", "000123", Rota::Devolucao, true, "7", "5202||000007|000007|000007|41"},
        {"000002", "000123", Rota::Devolucao, false, nullptr, "6202||000041|000041|000041|42"},
        {"000077", "000123", Rota::Devolucao, false, nullptr, "5202||000041|000041|000041|42"},
        {"000001", "000998", Rota::Devolucao, false, nullptr, "||000041|000041|000041|42"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.cliente) + " " + k.produto + " " + (k.rota == Rota::Devolucao ? "dev" : "nf"));
        // The check below joins tables without conditions, so rows of an earlier case would
        // multiply its result. The code counters are not reset, so each case draws new codes.
        for (const char* t : {"c000061", "c000062", "c000048", "c000032", "c000049", "c000044", "c000056", "c000057",
                              "c000060"})
            executar(c, QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // Cases move the counter, so each one starts again from 41.
        executar(c, QStringLiteral("update c000004 set NOTAFISCAL = '41'"));
        c.confirmar();
        orcamento(c, "000060", k.cliente, {{k.produto, 1, 10}}, {{"DINHEIRO", 10, {2026, 3, 10}}}, 0, 1);
        PedidoFinalizacao p = pedido("000060", k.rota);
        p.usaNfe = k.usaNfe;
        // Building a text from a null pointer gives an empty string as well; the test on null
        // keeps the field as the request had it.
        if (k.digitado)
            p.numeroDigitado = QString::fromLatin1(k.digitado);
        finalizar(p);
        // A cross join of four tables gives exactly one row only if each holds one, so this also
        // proves that a single invoice and a single sale were written. Typed 50 leaves the counter
        // at 51; typed 7 leaves it at 41.
        EXPECT_EQ(linhas("select coalesce(n.CFOP, ''), coalesce(n.NFE_SITUACAO, ''), n.NUMERO, o.CODNF, "
                         "v.NUMERO_CUPOM_FISCAL, l.NOTAFISCAL from c000061 n, c000056 o, c000048 v, c000004 l"),
                  QString::fromLatin1(k.esperado));
        // The unregistered product has no movement to look at. Field 2, counted from 0, is the
        // invoice number, and the movement must repeat it.
        if (QLatin1String(k.produto) == QLatin1String("000123")) {
            EXPECT_EQ(linhas("select CUPOM_NUMERO from c000032"), QString::fromLatin1(k.esperado).section('|', 2, 2));
        }
    }
}

// The return invoice: the observation lines go to INF1..INF3; the sale row
// has no payment; no cash row, receivable or client date; the movements skip
// a service and keep their numbering.
TEST_F(Finalizacoes, NotaDeDevolucao) {
    // 150 + 30 + 20 less the discount of 20 gives 180. S00001 has no product row and stands for
    // the service; the batch item is there to show that a return leaves batches alone.
    orcamento(c, "000054", "000001", {{"000123", 1, 150}, {"S00001", 1, 30}, {"000300", 1, 20, "OUTRO"}},
              {{"DINHEIRO", 100, {2026, 3, 10}}, {"CARTEIRA", 100, {2026, 4, 10}}}, 20);
    // Reads the proposed lines from the quote before anything is posted; the user may change them.
    const auto obs = orcamentos::observacoesDevolucao(c, QStringLiteral("000054"));
    EXPECT_EQ(obs[0], QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP"));
    EXPECT_EQ(obs[1], QStringLiteral("OPTANTE PELO SIMPLES NACIOMAL"));
    EXPECT_EQ(obs[2], QStringLiteral("NAO GERA DIREITO A CREDITO FISCAL DE ICMS , DE ISS E DE IPI"));
    PedidoFinalizacao p = pedido("000054", Rota::Devolucao);
    // One line kept, one changed and one emptied, so the stored text must come from the request
    // and not be proposed afresh.
    p.observacoes = {obs[0], QStringLiteral("LINHA TROCADA"), QString()};
    // Set to show that it has no effect here: NFE_SITUACAO stays empty on a return.
    p.usaNfe = true;
    const Finalizacao r = finalizar(p);
    EXPECT_EQ(linhas("select INF1, INF2, coalesce(INF3, ''), coalesce(NFE_SITUACAO, ''), CFOP, DESCONTO, "
                     "VALOR_PRODUTOS, TOTAL_NOTA from c000061"),
              QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP|LINHA TROCADA|||5202|20|180|180"));
    // The service is on the invoice with the two products, three items in all, though it makes no
    // stock movement.
    EXPECT_EQ(linhas("select count(*) from c000062"), QStringLiteral("3"));
    // The sale row keeps 180 and 200 as total and subtotal while all its payment columns stay 0,
    // despite the plan on the quote.
    EXPECT_EQ(linhas("select TOTAL, SUBTOTAL, MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, "
                     "MEIO_CARTAODEB, MEIO_CREDIARIO, NUMERO_CUPOM_FISCAL, SITUACAO, SIT_NFE, CLIENTE from c000048"),
              QStringLiteral("180|200|0|0|0|0|0|0|000041|1|0|") + kNomeLongo);
    // The service leaves no gap between 001 and 002, and the batch of the quote item is not copied
    // to the movement.
    EXPECT_EQ(linhas("select CUPOM_ITEM, CODPRODUTO, coalesce(LOTE_FABRICACAO, '') from c000032 order by CUPOM_ITEM"),
              QStringLiteral("001|000123|;002|000300|"));
    // The batch stocks still add up to 10 + 4 = 14, so nothing was taken from them or put back.
    EXPECT_EQ(linhas("select (select count(*) from c000044), (select count(*) from c000049), "
                     "(select count(*) from c000130), (select count(*) from c000007 where DATA_ULTIMACOMPRA is not "
                     "null), (select sum(ESTOQUE) from c000131) from rdb$database"),
              QStringLiteral("0|0|0|0|14"));
    EXPECT_EQ(linhas("select CODVENDA, CODNF from c000056"), r.codvenda + QStringLiteral("|000041"));

    // A quote that holds nothing but the service proposes three empty lines.
    orcamento(c, "000055", "000001", {{"S00001", 1, 30}}, {{"DINHEIRO", 30, {2026, 3, 10}}});
    const auto vazias = orcamentos::observacoesDevolucao(c, QStringLiteral("000055"));
    EXPECT_EQ(vazias, (std::array<QString, 3>{}));
}

// The refusals write nothing and draw no code.
TEST_F(Finalizacoes, Recusas) {
    // One quote for each reason to refuse. This one and 000073 are sound quotes that get marked as
    // sold or invoiced by hand.
    orcamento(c, "000070", "000001", {{"000123", 1, 10}}, {{"DINHEIRO", 10, {2026, 3, 10}}});
    orcamento(c, "000071", "000001", {{"000123", 1, 10}}, {});
    // An empty kind and a blank one both count as invalid, the second even with a value of zero,
    // hence the 2 in the message.
    orcamento(c, "000072", "000001", {{"000123", 1, 10}},
              {{"DINHEIRO", 5, {2026, 3, 10}}, {"", 5, {2026, 3, 10}}, {" ", 0, {2026, 3, 10}}});
    executar(c, QStringLiteral("update c000056 set CODVENDA = '000900' where CODIGO = '000070'"));
    orcamento(c, "000073", "000001", {{"000123", 1, 10}}, {{"DINHEIRO", 10, {2026, 3, 10}}});
    executar(c, QStringLiteral("update c000056 set CODNF = '000033' where CODIGO = '000073'"));
    // a kind the finish does not post would be paid nowhere
    orcamento(c, "000074", "000001", {{"000123", 1, 100}}, {{"DINHEIRO", 5, {2026, 3, 10}}, {"PIX", 95, {2026, 3, 10}}});
    // a total below zero would pay money out of the drawer with nobody's release
    orcamento(c, "000075", "000001", {{"000123", 1, 50}}, {{"DINHEIRO", -50, {2026, 3, 10}}}, 100);
    c.confirmar();
    // Quote, route and the exact text expected. The same quote is tried on several routes where
    // the wording differs or where the rule has to hold for more than the plain sale.
    struct Caso {
        const char* codigo;
        Rota rota;
        const char* texto;
    } casos[] = {
        {"000070", Rota::Venda, "Já Foi Gerado Venda Para Esse Orçamento!"},
        {"000070", Rota::NotaFiscal, "Já Foi Gerado Venda Para Esse Orçamento,Impossível gerar NF!"},
        {"000070", Rota::Devolucao, "Já Foi Gerado Venda Para Esse Orçamento,Impossível gerar NF!"},
        {"000073", Rota::Venda, "Já Foi Gerado Nota Fiscal Para Esse Orçamento!"},
        {"000073", Rota::NotaFiscal, "Já Foi Emitido Uma Nota Fiscal Para Esse Orçamento!"},
        {"000071", Rota::Venda, " Defina as Formas de Pagamento!"},
        {"000071", Rota::Devolucao, " Defina as Formas de Pagamento!"},
        {"000072", Rota::Venda, "Existe 2 Formas de Pagamento Inválida!"},
        {"000074", Rota::Venda,
         "A parcela 2 tem a forma de pagamento \"PIX\", que a finalização não lança! Altere a forma de pagamento "
         "desta parcela."},
        {"000074", Rota::NotaFiscal,
         "A parcela 2 tem a forma de pagamento \"PIX\", que a finalização não lança! Altere a forma de pagamento "
         "desta parcela."},
        {"000075", Rota::Venda, "O total deste orçamento é negativo! A finalização precisa da liberação do supervisor."},
    };
    // Taken after the quotes are stored and compared once all refusals are done: a check made
    // after drawing a code would move one of these counters.
    const QString contadores = linhas("select CODIGO, SEQUENCIA from c000000 order by CODIGO");
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.codigo);
        try {
            // Reaching the next line means the quote was posted. Only Recusa is caught here, so a
            // database error would not pass for a refusal.
            finalizar(pedido(k.codigo, k.rota));
            ADD_FAILURE() << "posted";
        } catch (const Recusa& r) {
            EXPECT_EQ(r.texto(), QString::fromUtf8(k.texto));
            EXPECT_EQ(r.titulo(), QStringLiteral("Atenção!"));
        }
    }
    EXPECT_EQ(linhas("select (select count(*) from c000048), (select NOTAFISCAL from c000004 where CODIGO = "
                     "'000001') from rdb$database"),
              QStringLiteral("0|41"));
    EXPECT_EQ(linhas("select CODIGO, SEQUENCIA from c000000 order by CODIGO"), contadores);
    // released, the negative quote pays its money out
    PedidoFinalizacao liberado = pedido("000075", Rota::Venda);
    // The supervisor's release lifts the one refusal for a negative total.
    liberado.liberadoNegativo = true;
    finalizar(liberado);
    // 50 - 100 = -50, posted as a money movement with its sign kept.
    EXPECT_EQ(linhas("select MOVIMENTO, VALOR from c000044"), QStringLiteral("3|-50"));

    // the product-screen variants each route takes; any other is told, not ended in silence
    struct Variante {
        // cadastro is the product-screen setting, and segue says whether the route goes on with
        // it. FARMA passes for the sale and the invoice but not for the return; an empty setting
        // is refused like an unknown one.
        const char* cadastro;
        Rota rota;
        bool segue;
    } variantes[] = {
        {"NORMAL", Rota::Venda, true},       {"FARMA", Rota::Venda, true},       {"LIGHT", Rota::Venda, false},
        {"PECAS", Rota::NotaFiscal, false},  {"FARMA", Rota::NotaFiscal, true},  {"NORMAL", Rota::Devolucao, true},
        {"FARMA", Rota::Devolucao, false},   {"", Rota::Venda, false},
    };
    for (const Variante& k : variantes) {
        SCOPED_TRACE(k.cadastro);
        if (k.segue)
            EXPECT_NO_THROW(orcamentos::conferirCadastroProduto(QString::fromLatin1(k.cadastro), k.rota));
        else
            EXPECT_THROW(orcamentos::conferirCadastroProduto(QString::fromLatin1(k.cadastro), k.rota), Recusa);
    }

    // a closed desk
    executar(c, QStringLiteral("update c000045 set SITUACAO = 2 where CODIGO = '000099'"));
    c.confirmar();
    // The desk check is called directly, since pedido would throw before any posting began. Its
    // title has no exclamation mark, unlike that of the refusals above.
    try {
        orcamentos::caixaDaFinalizacao(c, QStringLiteral("000099"));
        ADD_FAILURE();
    } catch (const Recusa& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Este caixa está fechado! Favor verificar..."));
        EXPECT_EQ(r.titulo(), QStringLiteral("Atenção"));
    }
}

// A typed number another invoice of the same model and series holds is
// refused before the posting and by the posting itself; nothing is written.
TEST_F(Finalizacoes, NumeroDigitadoJaUsado) {
    // Two invoices already stored. The first has the model and series that this posting writes;
    // the second differs in the model alone, so its number is still free for use.
    executar(c, QStringLiteral("insert into c000061 (CODIGO, NUMERO, MODELO_NF, SERIE_NF) values ('OUTRA', '000007', "
                               "'01', '1')"));
    executar(c, QStringLiteral("insert into c000061 (CODIGO, NUMERO, MODELO_NF, SERIE_NF) values ('NFE', '000008', "
                               "'55', '1')"));
    c.confirmar();
    // The check fills the typed 7 up to six digits before it compares, and returns the message to
    // show.
    EXPECT_EQ(orcamentos::conferirNumeroDigitado(c, QStringLiteral("7")),
              QStringLiteral("A nota fiscal 000007 já foi emitida! Informe outro número."));
    // No value means the number can be used.
    EXPECT_EQ(orcamentos::conferirNumeroDigitado(c, QStringLiteral("8")), std::nullopt);
    // Text that is not a number gets a message as well instead of being cut to its digits.
    EXPECT_TRUE(orcamentos::conferirNumeroDigitado(c, QStringLiteral("7a")).has_value());
    orcamento(c, "000080", "000001", {{"000123", 1, 10}}, {{"DINHEIRO", 10, {2026, 3, 10}}}, 0, 1);
    PedidoFinalizacao p = pedido("000080", Rota::NotaFiscal);
    // Put on the request without calling the check first, so the refusal has to come from the
    // posting.
    p.numeroDigitado = QStringLiteral("000007");
    try {
        finalizar(p);
        ADD_FAILURE();
    } catch (const core::Erro& x) {
        EXPECT_EQ(x.texto(), QStringLiteral("A nota fiscal 000007 já foi emitida! Informe outro número."));
    }
    // The two invoices are the ones stored above. No sale, an unmoved counter and an unmarked
    // quote show that the refusal undid or preceded every write.
    EXPECT_EQ(linhas("select (select count(*) from c000061), (select count(*) from c000048), (select NOTAFISCAL from "
                     "c000004 where CODIGO = '000001'), (select coalesce(CODVENDA, '') || coalesce(CODNF, '') from "
                     "c000056) from rdb$database"),
              QStringLiteral("2|0|41|"));
}

// A failure at each write in turn leaves nothing of the posting: no sale,
// cash row, movement, batch record or change, receivable, invoice, counter
// step, client date or quote mark; the codes drawn stay spent.
TEST_F(Finalizacoes, FalhaEmCadaGravacaoNaoDeixaNada) {
    // A named database exception for the triggers to raise. It is committed before a trigger
    // refers to it.
    executar(c, QStringLiteral("create exception FALHA_TESTE 'falha injetada'"));
    c.confirmar();
    // Chosen so that each table in the list gets a write: a batch item for the batch record and
    // stock, CARTEIRA for an open receivable, and a quote marked for invoicing.
    orcamento(c, "000090", "000001", {{"000123", 1, 60}, {"000300", 2, 20, "OUTRO"}},
              {{"DINHEIRO", 50, {2026, 3, 10}}, {"CARTEIRA", 50, {2026, 4, 10}}}, 0, 1);
    // Table and kind of write to break, one at a time. Faults both early and late in the posting
    // must undo everything.
    const char* alvos[][2] = {{"c000056", "update"}, {"c000004", "update"}, {"c000061", "insert"},
                              {"c000062", "insert"}, {"c000044", "insert"}, {"c000048", "insert"},
                              {"c000032", "insert"}, {"c000130", "insert"}, {"c000131", "update"},
                              {"c000007", "update"}, {"c000049", "insert"}};
    // One row of twelve values for the whole effect of a posting, so a single text comparison
    // covers all the tables.
    const QString estado = QStringLiteral(
        "select (select count(*) from c000048), (select count(*) from c000044), (select count(*) from c000032), "
        "(select count(*) from c000130), (select ESTOQUE from c000131 where LOTE = 'OUTRO'), "
        "(select count(*) from c000049), (select count(*) from c000061), (select count(*) from c000062), "
        "(select NOTAFISCAL from c000004 where CODIGO = '000001'), (select count(*) from c000007 where "
        "DATA_ULTIMACOMPRA is not null), (select coalesce(CODVENDA, '') || coalesce(CODNF, '') from c000056), "
        "(select count(*) from c000100 where ESTOQUE_ATUAL <> 0) from rdb$database");
    const QString vazio = QStringLiteral("0|0|0|0|4|0|0|0|41|0||0");
    // Checked before the first fault; otherwise a wrong starting value would make every later
    // comparison meaningless.
    EXPECT_EQ(linhas(estado), vazio);
    QString ultimaVenda;
    for (const auto& [tabela, evento] : alvos) {
        SCOPED_TRACE(tabela);
        // Fires before the write, so the posting stops with its earlier writes pending. The name
        // is reused, which is why the trigger must be dropped before the next round.
        executar(c, QStringLiteral("create trigger T_FALHA for %1 before %2 as begin exception FALHA_TESTE; end")
                        .arg(QLatin1String(tabela), QLatin1String(evento)));
        c.confirmar();
        try {
            finalizar(pedido("000090", Rota::NotaFiscal));
            ADD_FAILURE() << "posted";
        } catch (const db::Erro& x) {
            // Makes sure the error is the injected one and not some other fault that happens to
            // stop the posting.
            EXPECT_TRUE(x.texto().contains(QStringLiteral("falha injetada"))) << x.texto().toStdString();
        }
        // If c still has a transaction open, even its own view must be clean; uncommitted remains
        // would show here before the commit below could make them permanent.
        EXPECT_FALSE(c.emTransacao() && linhas(estado) != vazio);
        // Dropped and committed before the state is read again, so the next round has one fault
        // only.
        executar(c, QStringLiteral("drop trigger T_FALHA"));
        c.confirmar();
        EXPECT_EQ(linhas(estado), vazio);
        // the sale code drawn stays spent: the next attempt gets another
        const QString venda = linhas("select SEQUENCIA from c000000 where CODIGO = '000048'");
        // Compared with the round before: an unchanged sequence would mean the rollback had given
        // the code back.
        EXPECT_NE(venda, ultimaVenda);
        ultimaVenda = venda;
    }
    // and with every fault gone it posts whole
    finalizar(pedido("000090", Rota::NotaFiscal));
    // One sale with two cash rows, two movements and one batch record; the stock falls from 4 to
    // 2, and there are two receivables, an invoice with two items, counter 42 and one client
    // dated. The comparison stops before the quote's marks, which hold a code drawn during the
    // run.
    EXPECT_EQ(linhas(estado).section('|', 0, 9), QStringLiteral("1|2|2|1|2|2|1|2|42|1"));
}

// Two workstations through the server: one quote finalised at once from both
// gives one sale and one refusal; two invoiced quotes at once get two numbers.
TEST(FinalizacaoServidor, DuasEstacoes) {
    // The race needs real connections through a server; without one the test is skipped, not
    // failed.
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    teste::BancoTeste banco(QDir::tempPath());
    db::Parametros p = banco.parametros();
    // With a host set, the same database file is reached through the server, as two workstations
    // would do.
    p.host = QStringLiteral("127.0.0.1");
    p.senha = teste::senhaServidor();
    {
        // The block closes this connection before the threads start, so it holds no transaction
        // during the race.
        db::Conexao c{db::Modo::Explicito};
        c.abrir(p);
        prepararBanco(c);
        orcamento(c, "000100", "000001", {{"000123", 1, 10}}, {{"DINHEIRO", 10, {2026, 3, 10}}});
        // Two different quotes for the invoice race: they do not collide on the quote's row, just
        // on the invoice counter.
        orcamento(c, "000101", "000001", {{"000123", 1, 10}}, {{"DINHEIRO", 10, {2026, 3, 10}}}, 0, 1);
        orcamento(c, "000102", "000001", {{"000123", 1, 10}}, {{"DINHEIRO", 10, {2026, 3, 10}}}, 0, 1);
    }
    // Runs two postings at the same moment and returns what each ended with, as a sale, an invoice
    // number or an error text.
    auto rodar = [&](const char* a, const char* b, Rota rota) {
        // Each thread writes its own element and the array is read after both joins, so it needs
        // no lock.
        QString resultado[2];
        // Counts the threads that are ready; atomic because both change and read it.
        std::atomic<int> prontos{0};
        auto estacao = [&](int v) {
            // Opened inside the thread, so no connection is shared between the two.
            db::Conexao c{db::Modo::Explicito};
            db::Conexao e{db::Modo::AutoCommit};
            c.abrir(p);
            e.abrir(p);
            PedidoFinalizacao pd;
            pd.codigo = QString::fromLatin1(v == 0 ? a : b);
            pd.rota = rota;
            pd.caixa = orcamentos::caixaDaFinalizacao(c, QStringLiteral("000099"));
            pd.agora = kAgora;
            // Both stations show 41, as two screens opened together would, though one of them will
            // be issued 42.
            pd.numeroMostrado = 41;
            ++prontos;
            // Waits until both are connected and have their request ready, so the postings really
            // overlap.
            while (prontos < 2) {
            }
            // Errors are turned into text inside the thread: an exception that leaves a thread
            // function ends the whole program.
            try {
                const Finalizacao r = orcamentos::postarFinalizacao(c, e, pd);
                resultado[v] = rota == Rota::Venda ? QStringLiteral("venda") : r.numeroNota;
            } catch (const core::Erro& x) {
                resultado[v] = x.texto();
            } catch (const db::Erro& x) {
                resultado[v] = x.texto();
            }
        };
        std::thread ta(estacao, 0), tb(estacao, 1);
        ta.join();
        tb.join();
        QStringList r{resultado[0], resultado[1]};
        // Either station may win, so the results are sorted to make the comparison independent of
        // which one did.
        r.sort();
        return r;
    };
    // The losing station must get the ordinary refusal and not a database conflict, so the quote
    // has to be read again once the row is free.
    EXPECT_EQ(rodar("000100", "000100", Rota::Venda),
              (QStringList{QStringLiteral("Já Foi Gerado Venda Para Esse Orçamento!"), QStringLiteral("venda")}));
    EXPECT_EQ(rodar("000101", "000102", Rota::NotaFiscal),
              (QStringList{QStringLiteral("000041"), QStringLiteral("000042")}));
    db::Conexao c{db::Modo::Explicito};
    c.abrir(p);
    // One sale from the first race and two from the second, each paid in money with one cash row.
    // Two invoices take the counter from 41 to 43.
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select (select count(*) from c000048), (select count(*) from "
                                                      "c000044), (select NOTAFISCAL from c000004 where CODIGO = "
                                                      "'000001') from rdb$database")),
              QStringLiteral("3|3|43"));
}

}  // namespace

namespace {

// Another workstation holding the quote's row past the retry: the conflict
// reaches the caller, nothing is written and the quote stays open; once the
// row is free the same quote posts.
TEST_F(Finalizacoes, ConflitoDeBloqueioNaoGravaNada) {
    orcamento(c, "000110", "000001", {{"000123", 1, 10}}, {{"DINHEIRO", 10, {2026, 3, 10}}});
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // Left uncommitted on purpose: the open transaction keeps the row locked while the posting
    // tries to mark the quote.
    executar(outra, QStringLiteral("update c000056 set OBS1 = 'EM EDICAO' where CODIGO = '000110'"));
    try {
        finalizar(pedido("000110", Rota::Venda));
        ADD_FAILURE() << "posted";
    } catch (const db::Erro& x) {
        // The caller must be able to tell a lock from other database errors through this test.
        EXPECT_TRUE(x.ehConflitoDeBloqueio()) << x.texto().toStdString();
    }
    // Releases the row and drops the edit, so the quote is as it was stored.
    outra.desfazer();
    EXPECT_EQ(linhas("select (select count(*) from c000048), (select count(*) from c000044), (select count(*) from "
                     "c000049), (select coalesce(CODVENDA, '') from c000056) from rdb$database"),
              QStringLiteral("0|0|0|"));
    // Posting with a new request shows that the failed attempt left neither a mark on the quote
    // nor a lock on its row.
    EXPECT_FALSE(finalizar(pedido("000110", Rota::Venda)).codvenda.isEmpty());
}

}  // namespace

namespace {

// What the cheque and card entries collected before the finish is written by
// its one posting, under the sale code drawn for them: a card row the database
// refuses leaves no sale either, and without a failure the sale has them all.
TEST_F(Finalizacoes, ChequesECartoesNaPostagemDaVenda) {
    executar(c, QStringLiteral("create exception FALHA_TESTE 'falha injetada'"));
    c.confirmar();
    // The two plan lines match the cheque and the card below: 40 + 60 = 100.
    orcamento(c, "000120", "000001", {{"000123", 1, 100}},
              {{"CHEQUE PRÉ-DATADO", 40, {2026, 4, 10}}, {"CARTÃO DE CRÉDITO", 60, {2026, 4, 10}}}, 0, 1);
    PedidoFinalizacao p = pedido("000120", Rota::NotaFiscal);
    // Drawn before the posting, because the cheque and the card already have to carry the sale's
    // code. It comes from the auto-commit connection, so nobody else can draw it.
    p.codvenda = vendas::sortearCodigoVenda(e);
    caixa::Cheque ch;
    // The cheque's code is drawn here by the test, while the card is handed over without one.
    ch.codigo = core::codifica(e, QStringLiteral("000040"));
    ch.codcliente = QStringLiteral("000001");
    ch.codvenda = p.codvenda;
    ch.emissao = ch.vencimento = QDate(2026, 4, 10);
    ch.valor = Moeda::deCentavos(4000);
    p.cheques = {ch};
    financeiro::Cartao cartao;
    cartao.COD_VENDA = p.codvenda;
    cartao.BANCO = QStringLiteral("001");
    cartao.COD_CLIENTE = QStringLiteral("000001");
    cartao.DATA_VENDA = QDate(2026, 3, 10);
    cartao.DATA_RECEBIMENTO = QDate(2026, 4, 10);
    cartao.VALOR = cartao.LIQUIDO = cartao.VALOR_TOTAL = Moeda::deCentavos(6000);
    cartao.SITUACAO = financeiro::kCartaoAberto;
    cartao.TIPO = QStringLiteral("CREDITO");
    cartao.PARCELA = 1;
    p.cartoes = {cartao};
    // Sale, cheques, cards and cash rows, in that order.
    const QString estado = QStringLiteral("select (select count(*) from c000048), (select count(*) from c000040), "
                                          "(select count(*) from c000124), (select count(*) from c000044) "
                                          "from rdb$database");
    // The fault sits on the card rows, so the sale and the cheque must disappear for a failure
    // outside their own tables.
    executar(c, QStringLiteral("create trigger T_FALHA for c000124 before insert as begin exception FALHA_TESTE; end"));
    c.confirmar();
    EXPECT_THROW(finalizar(p), db::Erro);
    executar(c, QStringLiteral("drop trigger T_FALHA"));
    c.confirmar();
    EXPECT_EQ(linhas(estado), QStringLiteral("0|0|0|0"));
    // The same request again, with the same sale code: the rollback left no row under it, so it
    // can still be used.
    const Finalizacao r = finalizar(p);
    EXPECT_EQ(r.codvenda, p.codvenda);
    // Two cash rows, one for the pre-dated cheque and one for the card; neither kind is merged
    // into the other.
    EXPECT_EQ(linhas(estado), QStringLiteral("1|1|1|2"));
    EXPECT_EQ(linhas("select CODVENDA, VALOR from c000040"), p.codvenda + QStringLiteral("|40"));
    EXPECT_EQ(linhas("select COD_VENDA, VALOR from c000124"), p.codvenda + QStringLiteral("|60"));
}

// After the commit, what the cheque and card entries collected is written in
// short postings of its own: the card instalments get their codes and become
// card receivables of the sale.
TEST_F(Finalizacoes, ChequesECartoesDepoisDaPostagem) {
    QList<financeiro::Cartao> cartoes;
    for (int k = 1; k <= 2; ++k) {
        // Inside the loop c is the card and hides the fixture's connection; after the loop c is
        // the connection again.
        financeiro::Cartao c;
        c.COD_VENDA = QStringLiteral("000321");
        c.BANCO = QStringLiteral("001");
        c.COD_CLIENTE = QStringLiteral("000001");
        c.DATA_VENDA = QDate(2026, 3, 10);
        // Instalments fall due one and two months after the sale, each 25 out of a total of 50.
        c.DATA_RECEBIMENTO = QDate(2026, 3, 10).addMonths(k);
        c.VALOR = c.LIQUIDO = Moeda::deCentavos(2500);
        c.VALOR_TOTAL = Moeda::deCentavos(5000);
        c.SITUACAO = financeiro::kCartaoAberto;
        c.TIPO = QStringLiteral("CREDITO");
        c.PARCELA = k;
        cartoes << c;
    }
    // Given both connections, as each instalment still needs a code drawn for it.
    orcamentos::gravarCartoesFinalizacao(c, e, cartoes);
    caixa::Cheque ch;
    ch.codigo = core::codifica(e, QStringLiteral("000040"));
    ch.codcliente = QStringLiteral("000001");
    ch.codvenda = QStringLiteral("000321");
    ch.emissao = ch.vencimento = QDate(2026, 4, 10);
    ch.valor = Moeda::deCentavos(1500);
    // No code connection is passed: the cheque arrives with its code already drawn above.
    orcamentos::gravarChequesFinalizacao(c, {ch});
    // seen from another workstation: committed
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // Two distinct codes show that each instalment got its own, and 25 + 25 = 50.
    EXPECT_EQ(teste::linhasConsulta(outra, QStringLiteral("select count(distinct CODIGO), sum(VALOR), min(COD_VENDA) "
                                                          "from c000124")),
              QStringLiteral("2|50|000321"));
    // The state 1 is not set on the cheque above, so the test also fixes what a new cheque is
    // stored with.
    EXPECT_EQ(teste::linhasConsulta(outra, QStringLiteral("select CODVENDA, VALOR, SITUACAO from c000040")),
              QStringLiteral("000321|15|1"));
}

}  // namespace
