/*
 * Runs postarVenda, which writes a closed sale to the database, and conferirSplit, which checks
 * how a sale is paid, against expected rows, messages and dialogs. The fixture prepares the
 * settings and builds a sale of 100; a test changes its items or payments, posts it and reads the
 * tables back. A sale that breaks a rule ends in RecusaVenda, a failed write in core::Erro, and in
 * both cases the tests demand that nothing of it stays. Some tests hold row locks from another
 * connection, where the order of lock, posting, release and join decides what is tested.
 */
#include "caixa/movimento_caixa.h"
#include "core/formatos.h"
#include "core/postagem.h"
#include "support/dialogos_roteiro.h"
#include "vendas/banco_venda.h"
#include "vendas/fechamento_venda.h"
#include "vendas/itens_venda.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <thread>

using core::Moeda;
using vendas::FechamentoVenda;
using vendas::ItemVenda;

namespace {

// The user's text, written out: an assertion against the program's own constant would hide a typo in it.
const QString kTextoErroPostagem = QStringLiteral(
    "Esta venda não poder ser concluída por ter gerado erros! Todos os lançamentos feitos nela serão cancelados!");

// The sign is taken off before parsing and applied to the result, so "-50" becomes the negative of
// 50. The parse result is dereferenced unchecked, so the rest must be a text that deTexto accepts.
Moeda reais(const char* t) {
    return t[0] == '-' ? -*Moeda::deTexto(QString::fromLatin1(t + 1)) : *Moeda::deTexto(QString::fromLatin1(t));
}

// TOTAL follows from quantity and unit price, so a negative quantity gives a negative total: -1 at
// 10 is -10. PISCOFINS is set to S, which makes the posting compute both taxes; a test that wants
// an untaxed item overrides it with N.
ItemVenda item(const char* numero, const char* produto, double qtde, const char* unitario, int tipo = 0) {
    ItemVenda i;
    i.ITEM = QString::fromLatin1(numero);
    i.CODPRODUTO = QString::fromLatin1(produto);
    i.PRODUTO = QStringLiteral("PRODUTO ") + i.CODPRODUTO;
    i.CODBARRAS = QStringLiteral("7890000000017");
    i.NUMERACAO = QStringLiteral("UN");
    i.QTDE = qtde;
    i.UNITARIO = reais(unitario);
    i.TOTAL = i.UNITARIO * qtde;
    i.TIPO = tipo;
    i.CST = QStringLiteral("000");
    i.ALIQUOTA = 18;
    i.CODSUBGRUPO = QStringLiteral("000001");
    i.PISCOFINS = QStringLiteral("S");
    return i;
}

// Gives a test a database ready for a posting, the builders for a sale, and postar, which passes
// both connections on. The sale it builds has no payment, so the tests fill in the amounts they
// are about.
class FechamentoVendaTeste : public ::testing::Test {
protected:
    teste::BancoVenda b;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        // The expected rows rest on these settings: accounts 000010 for cash and 000011 for
        // credit, tax rates of 0.65 and 3 percent, region 000003, and card brand 001 with 3
        // percent commission and 30 days on credit. Desk 000099 must be open on 2025-01-05, the
        // day of the sale, or the posting is refused.
        for (const char* s : {
                 "update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011'",
                 "update c000004 set PIS = 0.65, COFINS = 3 where CODIGO = '000001'",
                 "update c000007 set CODREGIAO = '000003' where CODIGO = '000001'",
                 "update c000045 set DATA = '2025-01-05', SITUACAO = 1 where CODIGO = '000099'",
                 "insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO, COMISSAO_CREDITO, REC_CREDITO, "
                 "COMISSAO_DEBITO, REC_DEBITO) values ('001', 'VISTO', 1, 3, 30, 0, 1)",
                 "insert into c000013 (NUMERO, BANCO, FINANCEIRA) values ('050', 'FINANCIA SA', 1)",
             })
            b.executar(QString::fromLatin1(s));
    }

    // Sale "000123" of 100,00 on desk 000099, the desk date 05/01/2025 at 14:30.
    FechamentoVenda venda() {
        FechamentoVenda f;
        f.codigo = QStringLiteral("000123");
        f.data = QDateTime(QDate(2025, 1, 5), QTime(14, 30));
        f.codcaixa = QStringLiteral("000099");
        f.codvendedor = QStringLiteral("000001");
        f.codcliente = QStringLiteral("000001");
        f.nomeCliente = QStringLiteral("JOAO CLIENTE");
        f.codregiao = QStringLiteral("000003");
        // Ten units at 10 match the subtotal and total below. A test that changes the items sets
        // the totals again.
        f.itens = {item("001", "000123", 10, "10")};
        f.valores.rsubtotal = f.valores.rtotal = reais("100");
        // Accounts and rates are read back from the database rather than typed here, so the sale
        // uses what SetUp stored.
        const vendas::ConfigFechamento c = vendas::lerConfigFechamento(b.conexao);
        f.planoVendaAv = c.planoVendaAv;
        f.planoVendaAp = c.planoVendaAp;
        f.pis = c.pis;
        f.cofins = c.cofins;
        return f;
    }

    static financeiro::LinhaPlano prestacao(int n, const QDate& vencimento, const char* valor,
                                            const char* tipo = "CARTEIRA") {
        // Filled by position, so the order must stay number, due date, amount, document, kind. The
        // document is the sale code and the number without padding, as in 000123/1, while the
        // posted row's code has two digits, as in 000123/01.
        return {n, QDateTime(vencimento, QTime(0, 0)), reais(valor),
                QStringLiteral("000123/%1").arg(n), QString::fromLatin1(tipo)};
    }

    // The same sale paid every way, with a cheque row and a delivery row: every
    // table the posting writes gets a row.
    FechamentoVenda vendaDeTodoJeito() {
        FechamentoVenda f = venda();
        // The five payments add up to the total: 10 + 10 + 20 + 40 + 20 = 100. An amount changed
        // here needs another to balance it.
        f.valores.rdinheiro = reais("10");
        f.valores.rchequeav = reais("10");
        f.valores.rcartaocred = reais("20");
        f.valores.rcrediario = reais("40");
        f.valores.rfinanceira = reais("20");
        // The plan covers just the 40 on credit; the cash of 10 is no part of it.
        f.plano = {prestacao(1, {2025, 2, 5}, "40")};
        f.cadastroCartao = true;
        // Brand 001, as stored by SetUp, in two instalments.
        f.credito = {QStringLiteral("001"), 2};
        f.financeiraCodigo = QStringLiteral("050");
        f.financeiraNome = QStringLiteral("FINANCIA SA");
        f.financeiraData = QDate(2025, 2, 4);
        caixa::Cheque ch;
        ch.codigo = QStringLiteral("000777");
        ch.codcliente = f.codcliente;
        ch.codvenda = f.codigo;
        ch.emissao = ch.vencimento = QDate(2025, 1, 5);
        ch.codbanco = QStringLiteral("001");
        ch.numero = QStringLiteral("123456");
        ch.valor = reais("10");
        f.cheques = {ch};
        // Ten sold and four handed over at the sale. The tests that post this sale set
        // CONTROLA_ENTREGA to 1 first.
        f.entregas = {{QStringLiteral("000123"), 10, 4, {}}};
        return f;
    }

    // The table name is put into the SQL text, because a parameter can stand for a value but not
    // for a table.
    int contar(const char* tabela) {
        return int(b.real(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(tabela))));
    }

    vendas::VendaPostada postar(const FechamentoVenda& f) {
        return vendas::postarVenda(b.conexao, b.econexao2, f);
    }
};

TEST_F(FechamentoVendaTeste, DinheiroECrediarioEmDuasComEntradaPaga) {
    FechamentoVenda f = venda();
    f.valores.rdinheiro = reais("30");
    f.valores.rcrediario = reais("70");
    // Two instalments of 35 cover the credit part, and the 30 in cash becomes the down payment.
    f.plano = {prestacao(1, {2025, 2, 5}, "35"), prestacao(2, {2025, 3, 5}, "35")};
    f.obs = QStringLiteral("ENTREGAR A TARDE");
    postar(f);

    db::Consulta v(b.conexao, QStringLiteral("select DATA, MEIO_DINHEIRO, MEIO_CREDIARIO, TOTAL, SAT, SIT_NFE, "
                                             "CUPOM_FISCAL, SITUACAO, OBS, COD_FINANCEIRA from c000048"));
    ASSERT_TRUE(v.proxima());
    EXPECT_EQ(v.dataHora(QStringLiteral("DATA")), QDateTime(QDate(2025, 1, 5), QTime(14, 30)));
    EXPECT_EQ(v.moeda(QStringLiteral("MEIO_DINHEIRO")), reais("30"));
    EXPECT_EQ(v.moeda(QStringLiteral("MEIO_CREDIARIO")), reais("70"));
    EXPECT_EQ(v.inteiro(QStringLiteral("SAT")), 0);
    EXPECT_EQ(v.inteiro(QStringLiteral("SIT_NFE")), 0);
    EXPECT_EQ(v.inteiro(QStringLiteral("CUPOM_FISCAL")), 0);
    EXPECT_EQ(v.inteiro(QStringLiteral("SITUACAO")), 1);  // the column's default
    EXPECT_EQ(v.texto(QStringLiteral("OBS")), QStringLiteral("ENTREGAR A TARDE"));
    EXPECT_TRUE(v.texto(QStringLiteral("COD_FINANCEIRA")).isEmpty());
    // A second row would mean that the sale was written twice.
    EXPECT_FALSE(v.proxima());
    // Closes the cursor before the next query runs on the same connection.
    v.fechar();

    QStringList caixa;
    db::Consulta c(b.conexao, QStringLiteral("select MOVIMENTO, CODCONTA, ENTRADA, VALOR, HISTORICO, CODCAIXA, "
                                             "CODOPERADOR from c000044 order by CODIGO"));
    while (c.proxima())
        caixa << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                     .arg(c.inteiro(QStringLiteral("MOVIMENTO")))
                     .arg(c.texto(QStringLiteral("CODCONTA")), c.moeda(QStringLiteral("ENTRADA")).texto(2),
                          c.moeda(QStringLiteral("VALOR")).texto(2), c.texto(QStringLiteral("HISTORICO")),
                          c.texto(QStringLiteral("CODCAIXA")), c.texto(QStringLiteral("CODOPERADOR")));
    c.fechar();
    // Cash and credit give one desk row apiece. The credit row has 70.00 as VALOR but 0.00 as
    // ENTRADA, since no money came in; the totals checked further down depend on that difference.
    EXPECT_EQ(caixa, (QStringList{
                         QStringLiteral("3|000010|30.00|30.00|Venda No. 000123 - JOAO CLIENTE|000099|000099"),
                         QStringLiteral("4|000011|0.00|70.00|Venda Crediario No. 000123 - JOAO CLIENTE|000099|000099"),
                     }));

    QStringList receber;
    db::Consulta r(b.conexao, QStringLiteral("select CODIGO, CODVENDA, SITUACAO, VALOR_ORIGINAL, VALOR_PAGO, "
                                             "VALOR_ATUAL, DOCUMENTO, CODREGIAO, DATA_EMISSAO, DATA_VENCIMENTO "
                                             "from c000049 order by CODIGO"));
    while (r.proxima())
        receber << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                       .arg(r.texto(QStringLiteral("CODIGO")), r.texto(QStringLiteral("CODVENDA")))
                       .arg(r.inteiro(QStringLiteral("SITUACAO")))
                       .arg(r.moeda(QStringLiteral("VALOR_ORIGINAL")).texto(2),
                            r.moeda(QStringLiteral("VALOR_PAGO")).texto(2), r.moeda(QStringLiteral("VALOR_ATUAL")).texto(2),
                            r.texto(QStringLiteral("DOCUMENTO")), r.texto(QStringLiteral("CODREGIAO")),
                            r.data(QStringLiteral("DATA_VENCIMENTO")).toString(Qt::ISODate));
    r.fechar();
    // The plan has no row for the down payment, so the posting adds one: code /00, SITUACAO 2,
    // 30.00 paid and 0.00 left, due on the day of the sale. The two instalments stay at SITUACAO 1
    // with their 35.00 still to be paid.
    EXPECT_EQ(receber, (QStringList{
                           QStringLiteral("000123/00|000123|2|30.00|30.00|0.00|ENTRADA|000003|2025-01-05"),
                           QStringLiteral("000123/01|000123|1|35.00|0.00|35.00|000123/1|000003|2025-02-05"),
                           QStringLiteral("000123/02|000123|1|35.00|0.00|35.00|000123/2|000003|2025-03-05"),
                       }));
    // An ordinary sale stamps the client with its date; the return to a supplier, tested further
    // down, must not.
    EXPECT_EQ(b.texto(QStringLiteral("select cast(DATA_ULTIMACOMPRA as date) from c000007 where CODIGO = '000001'")),
              QStringLiteral("2025-01-05"));

    const caixa::Totais t = caixa::totaisDoDia(b.conexao, QStringLiteral("000099"), QDate(2025, 1, 5));
    b.conexao.confirmar();
    // The balance holds the 30 received and leaves out the 70 on credit, which shows up under
    // movement 4 instead.
    EXPECT_EQ(t.saldo(), reais("30"));
    EXPECT_EQ(t.movimento(4), reais("70"));
}

TEST_F(FechamentoVendaTeste, SoDinheiroNaoGeraParcela) {
    FechamentoVenda f = venda();
    f.valores.rdinheiro = reais("100");
    postar(f);
    EXPECT_EQ(contar("c000044"), 1);
    EXPECT_EQ(b.real(QStringLiteral("select ENTRADA from c000044 where MOVIMENTO = 3")), 100.0);
    // Without a credit part the cash is no down payment, so no /00 row is written, and without a
    // card there is nothing in c000124.
    EXPECT_EQ(contar("c000049"), 0);
    EXPECT_EQ(contar("c000124"), 0);
}

// The plan's own down payment row is the "/00": written once, never twice.
TEST_F(FechamentoVendaTeste, EntradaDoPlanoGravadaUmaVez) {
    FechamentoVenda f = venda();
    f.valores.rdinheiro = reais("20");
    f.valores.rcrediario = reais("80");
    // Row number 0 is the down payment itself and equals the cash of 20. The posting must use it
    // as the /00 row instead of adding its own beside it.
    f.plano = {prestacao(0, {2025, 1, 5}, "20", "DINHEIRO"), prestacao(1, {2025, 2, 5}, "80")};
    postar(f);
    // The kind DINHEIRO is the one given in the plan row, which shows where the /00 row came from.
    // Sorting in the inner select fixes the order of the joined text.
    EXPECT_EQ(b.texto(QStringLiteral("select list(CODIGO || ':' || SITUACAO || ':' || TIPO, ' ') from "
                                     "(select CODIGO, SITUACAO, TIPO from c000049 order by CODIGO)")),
              QStringLiteral("000123/00:2:DINHEIRO 000123/01:1:CARTEIRA"));
}

// Ten-thousandths with the remainder on the last: the rows add up to the card amount.
TEST_F(FechamentoVendaTeste, CartaoEmTresComComissao) {
    FechamentoVenda f = venda();
    f.cadastroCartao = true;
    f.valores.rcartaocred = reais("100");
    f.credito = {QStringLiteral("001"), 3};
    postar(f);
    QStringList linhas;
    db::Consulta q(b.conexao, QStringLiteral("select BANCO, VALOR, COMISSAO, LIQUIDO, DATA_RECEBIMENTO, SITUACAO, TIPO, "
                                             "PARCELA, VALOR_TOTAL, DATA_VENDA from c000124 order by PARCELA"));
    // Adds up the stored rows, so a remainder lost in the division would show as 99.9999 against
    // 100.
    Moeda soma;
    while (q.proxima()) {
        soma += q.moeda(QStringLiteral("VALOR"));
        linhas << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                      .arg(q.texto(QStringLiteral("BANCO")), q.moeda(QStringLiteral("VALOR")).texto(4),
                           q.moeda(QStringLiteral("COMISSAO")).texto(4), q.moeda(QStringLiteral("LIQUIDO")).texto(4),
                           q.data(QStringLiteral("DATA_RECEBIMENTO")).toString(Qt::ISODate),
                           q.texto(QStringLiteral("SITUACAO")), q.texto(QStringLiteral("TIPO")))
                      .arg(q.inteiro(QStringLiteral("PARCELA")))
                      .arg(q.moeda(QStringLiteral("VALOR_TOTAL")).texto(2));
    }
    q.fechar();
    // 100 / 3 gives 33.3333 twice and 33.3334 last. Three percent of 33.3333 is 0.999999, stored
    // as 1.0000, which leaves 32.3333 net. The receipt dates are 30, 60 and 90 days after 5
    // January, not the same day of the following months.
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral("001|33.3333|1.0000|32.3333|2025-02-04|ABERTO|CREDITO|1|100.00"),
                          QStringLiteral("001|33.3333|1.0000|32.3333|2025-03-06|ABERTO|CREDITO|2|100.00"),
                          QStringLiteral("001|33.3334|1.0000|32.3334|2025-04-05|ABERTO|CREDITO|3|100.00"),
                      }));
    EXPECT_EQ(soma, reais("100"));
    // The desk gets the card amount whole, under movement 7; the split into instalments exists
    // just in c000124.
    EXPECT_EQ(b.real(QStringLiteral("select VALOR from c000044 where MOVIMENTO = 7")), 100.0);
}

TEST_F(FechamentoVendaTeste, FinanceiraGravaCreditoENaVenda) {
    FechamentoVenda f = venda();
    f.valores.rfinanceira = reais("100");
    f.financeiraCodigo = QStringLiteral("050");
    f.financeiraNome = QStringLiteral("FINANCIA SA");
    f.financeiraProposta = QStringLiteral("P-77");
    f.financeiraBordero = QStringLiteral("B-9");
    f.financeiraData = QDate(2025, 2, 4);
    const vendas::VendaPostada p = postar(f);
    // The code of the finance entry is drawn during the posting and handed back. The queries below
    // use it to show that the sale row and the finance row point at each other.
    ASSERT_FALSE(p.financeiraLancto.isEmpty());
    EXPECT_EQ(b.texto(QStringLiteral("select HISTORICO from c000044 where MOVIMENTO = 42")),
              QStringLiteral("Venda Financeira FINANCIA SA No. 000123 - JOAO CLIENTE"));
    // The entry starts with SITUACAO 1 and nothing paid, and takes as payment date the one typed
    // for the finance company, not the date of the sale.
    EXPECT_EQ(b.texto(QStringLiteral("select CODBANCO || '|' || SITUACAO || '|' || VALOR_PAGO || '|' || PROPOSTA || "
                                     "'|' || BORDERO || '|' || CODVENDA || '|' || cast(DATA_PGTO as date) from c000123 "
                                     "where CODIGO = '%1'")
                          .arg(p.financeiraLancto)),
              QStringLiteral("050|1|0.000000000000000|P-77|B-9|000123|2025-02-04"));
    EXPECT_EQ(b.texto(QStringLiteral("select COD_FINANCEIRA || '|' || COD_FINANCEIRA_LANCTO from c000048")),
              QStringLiteral("050|") + p.financeiraLancto);
}

// One row per item by its kind; the signed quantity is -QTDE whatever the kind.
TEST_F(FechamentoVendaTeste, MovimentosPorTipoDeItem) {
    FechamentoVenda f = venda();
    // Kind 1 carries a serial number and kind 2 a grid code. The items with kinds 10 and 7 have
    // negative quantities, so they bring goods back into stock.
    ItemVenda serial = item("002", "000300", 1, "900", 1);
    serial.SERIAL = QStringLiteral("SN-001");
    ItemVenda grade = item("003", "000200", 1, "50", 2);
    grade.CODGRADE = QStringLiteral("000001");
    grade.PISCOFINS = QStringLiteral("N");
    ItemVenda troca = item("004", "000123", -1, "10", 10);
    f.itens = {item("001", "000123", 2, "10"), serial, grade, troca, item("005", "000123", -2, "10", 7),
               item("006", "000123", 1, "10", 4)};
    f.valores.rsubtotal = f.valores.rtotal = reais("940");
    f.valores.rdinheiro = reais("940");
    postar(f);
    QStringList linhas;
    db::Consulta q(b.conexao, QStringLiteral("select CODNOTA, NUMERONOTA, CUPOM_ITEM, CUPOM_MODELO, MOVIMENTO, QTDE, "
                                             "MOVIMENTO_ESTOQUE, SERIAL, CODGRADE, PIS, COFINS, CODBARRA, UNIDADE, DATA "
                                             "from c000032 order by CUPOM_ITEM"));
    // A null MOVIMENTO is shown as a dash, so it cannot be mistaken for an empty text or a 0.
    while (q.proxima())
        linhas << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|")
                          .arg(q.texto(QStringLiteral("CODNOTA")), q.texto(QStringLiteral("NUMERONOTA")),
                               q.texto(QStringLiteral("CUPOM_ITEM")), q.texto(QStringLiteral("CUPOM_MODELO")),
                               q.ehNulo(QStringLiteral("MOVIMENTO")) ? QStringLiteral("-")
                                                                     : q.texto(QStringLiteral("MOVIMENTO")))
                          .arg(q.real(QStringLiteral("QTDE")))
                          .arg(q.real(QStringLiteral("MOVIMENTO_ESTOQUE")))
                          .arg(q.texto(QStringLiteral("SERIAL")), q.texto(QStringLiteral("CODGRADE"))) +
                      QStringLiteral("%1|%2|%3")
                          .arg(q.moeda(QStringLiteral("PIS")).texto(4), q.moeda(QStringLiteral("COFINS")).texto(4),
                               q.data(QStringLiteral("DATA")).toString(Qt::ISODate));
    q.fechar();
    // Kinds 0, 1 and 2 give movement 2, kinds 10 and 7 give movement 7, and kind 4 leaves it null.
    // The taxes follow the signed total: 20 gives 0.13 and 0.60, and -10 gives -0.065 and -0.30.
    // The item marked N gets 0 for both.
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral("000123|000000|001|2D|2|2|-2|||0.1300|0.6000|2025-01-05"),
                          QStringLiteral("000123|000000|002|2D|2|1|-1|SN-001||5.8500|27.0000|2025-01-05"),
                          QStringLiteral("000123|000000|003|2D|2|1|-1||000001|0.0000|0.0000|2025-01-05"),
                          QStringLiteral("000123|000000|004|2D|7|-1|1|||-0.0650|-0.3000|2025-01-05"),
                          QStringLiteral("000123|000000|005|2D|7|-2|2|||-0.1300|-0.6000|2025-01-05"),
                          QStringLiteral("000123|000000|006|2D|-|1|-1|||0.0650|0.3000|2025-01-05"),
                      }));
}

// A return to the supplier: plain items keep an empty kind and the supplier's
// code touches no client row.
TEST_F(FechamentoVendaTeste, DevolucaoSemTipoENaoTocaCliente) {
    FechamentoVenda f = venda();
    f.natoperacao = QStringLiteral("devolucao");
    // The item has kind 4, which leaves the movement null; the query turns the null into -1 so
    // that it can be compared. The stock still goes down by 3.
    f.itens = {item("001", "000123", 3, "10", 4)};
    f.valores.rsubtotal = f.valores.rtotal = f.valores.rdinheiro = reais("30");
    postar(f);
    EXPECT_EQ(b.texto(QStringLiteral("select coalesce(MOVIMENTO, -1) || '|' || MOVIMENTO_ESTOQUE from c000032")),
              QStringLiteral("-1|-3.000000000000000"));
    // Client 000001 exists and has the same code as the supplier here, so a posting that took the
    // code for a client's would have stamped this row.
    EXPECT_TRUE(b.texto(QStringLiteral("select DATA_ULTIMACOMPRA from c000007 where CODIGO = '000001'")).isEmpty());
}

TEST_F(FechamentoVendaTeste, RecusasAntesDeGravar) {
    // mudar breaks one rule in a sale that is otherwise paid with 100 in cash, and texto is the
    // message expected for it. nome just labels a failure.
    struct Caso {
        const char* nome;
        std::function<void(FechamentoVenda&)> mudar;
        const char* texto;
    };
    // The limit cases use 10000000000000000 ten-thousandths, which is 1000000000000, one trillion.
    // The quantity cases check that a huge or infinite number is refused before it takes part in
    // the arithmetic.
    const std::vector<Caso> casos = {
        {"observação longa", [](FechamentoVenda& f) { f.obs = QString(51, QLatin1Char('X')); },
         "A observação da venda aceita no máximo 50 caracteres!"},
        {"retirado longo", [](FechamentoVenda& f) { f.retirado = QString(51, QLatin1Char('X')); },
         "O nome de quem retira a mercadoria aceita no máximo 50 caracteres!"},
        {"financeira sem data",
         [](FechamentoVenda& f) {
             // The two halves add up to 100, so the payment is right and the missing date is the
             // one thing left to refuse.
             f.valores.rdinheiro = reais("50");
             f.valores.rfinanceira = reais("50");
             f.financeiraCodigo = QStringLiteral("050");
         },
         "Data de pagamento da financeira inválida!"},
        {"bandeira inexistente",
         [](FechamentoVenda& f) {
             f.cadastroCartao = true;
             f.valores.rcartaocred = reais("100");
             // The stored code is 001. The short form 1 must not match it, as codes are compared
             // in full.
             f.credito = {QStringLiteral("1"), 1};
         },
         "Bandeira do cartão de Crédito não encontrada! Favor verificar!"},
        {"parcelas zero",
         [](FechamentoVenda& f) {
             f.cadastroCartao = true;
             f.valores.rcartaodeb = reais("100");
             // The brand exists this time, so the refusal comes from the zero instalments.
             f.debito = {QStringLiteral("001"), 0};
         },
         "Favor informar a quantidade de parcelas do cartão de Débito!"},
        // what no screen sends, handed to the function directly
        {"quantidade 1e300", [](FechamentoVenda& f) { f.itens[0].QTDE = 1e300; },
         "A quantidade do item 001 (produto 000123) está fora do limite aceito!"},
        {"quantidade infinita", [](FechamentoVenda& f) { f.itens[0].QTDE = -HUGE_VAL; },
         "A quantidade do item 001 (produto 000123) está fora do limite aceito!"},
        {"total do item de um trilhão",
         [](FechamentoVenda& f) { f.itens[0].TOTAL = Moeda::deDecimilesimos(10000000000000000); },
         "Os valores do item 001 (produto 000123) estão fora do limite aceito!"},
        {"dinheiro de um trilhão",
         [](FechamentoVenda& f) { f.valores.rdinheiro = Moeda::deDecimilesimos(10000000000000000); },
         "O valor de dinheiro está fora do limite aceito!"},
        {"crediário negativo com dinheiro a mais",
         [](FechamentoVenda& f) {
             // 200 - 100 = 100 equals the total, so a check of the sum alone would let the
             // negative credit through.
             f.valores.rdinheiro = reais("200");
             f.valores.rcrediario = reais("-100");
         },
         "O valor de crediário não pode ser negativo! Favor verificar!"},
        {"cartão negativo", [](FechamentoVenda& f) { f.valores.rcartaocred = reais("-0.01"); },
         "O valor de cartão de crédito não pode ser negativo! Favor verificar!"},
        {"dinheiro negativo sem pagamento a mais",
         [](FechamentoVenda& f) {
             // -50 + 100 = 50 does not reach the total, so the negative cash cannot be the change
             // of an overpayment.
             f.valores.rdinheiro = reais("-50");
             f.valores.rchequeav = reais("100");
         },
         "O valor de dinheiro não pode ser negativo! Favor verificar!"},
        {"desconto acima do subtotal",
         [](FechamentoVenda& f) {
             // A discount and a surcharge of 100.01 cancel out and leave the total at 100, so the
             // discount has to be compared with the subtotal by itself.
             f.valores.rdesconto2 = reais("100.01");
             f.valores.racrescimo2 = reais("100.01");
         },
         "O desconto não pode ser maior que o subtotal da venda! Favor verificar!"},
        {"cliente excluído", [](FechamentoVenda& f) { f.codcliente = QStringLiteral("000077"); },
         "Cliente 000077 não encontrado!"},
        {"fornecedor excluído",
         [](FechamentoVenda& f) {
             // With this operation the code is looked up among the suppliers, so the message names
             // a supplier instead of a client.
             f.natoperacao = QStringLiteral("devolucao");
             f.codcliente = QStringLiteral("000088");
         },
         "Fornecedor 000088 não encontrado!"},
        {"caixa excluído", [](FechamentoVenda& f) { f.codcaixa = QStringLiteral("000055"); },
         "Caixa 000055 não encontrado!"},
        {"produto excluído", [](FechamentoVenda& f) { f.itens[0].CODPRODUTO = QStringLiteral("000999"); },
         "Produto 000999 não encontrado!"},
    };
    for (const Caso& c : casos) {
        FechamentoVenda f = venda();
        // The cash is set before mudar runs, so a case can replace it or leave it.
        f.valores.rdinheiro = reais("100");
        c.mudar(f);
        try {
            postar(f);
            // Reached just when the posting went through. An exception of another type is not
            // caught and fails the test as well.
            ADD_FAILURE() << c.nome;
        } catch (const vendas::RecusaVenda& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(c.texto)) << c.nome;
        }
        // Commits instead of rolling back: a row left pending on this connection would become
        // permanent and show in the counts below.
        b.conexao.confirmar();
        EXPECT_EQ(contar("c000048") + contar("c000044"), 0) << c.nome;
        // The refusal also comes before c000000 gets its rows for 000044 and 000032, so it leaves
        // no trace there either.
        EXPECT_EQ(b.real(QStringLiteral("select count(*) from c000000 where CODIGO in ('000044', '000032')")), 0.0)
            << c.nome;
    }
}

// A long sale has its products looked up in groups: a missing code past the
// first groups is still refused, and a sale of existing ones passes.
TEST_F(FechamentoVendaTeste, ProdutoAusenteNumaVendaLonga) {
    // Creates 120 products with the codes 005000 to 005119 in one statement. Code 004999 lies just
    // below them and serves as the missing one.
    b.conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin while (i < 120) do begin "
                                      "insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO, "
                                      "ESTOQUE) values (lpad(:i + 5000, 6, '0'), 'LONGO ' || :i, 'UN', 1, 0, 1000); "
                                      "i = i + 1; end end"));
    // The products must be committed before the postings, which run in transactions of their own.
    b.conexao.confirmar();
    // ausente is the position of the item that gets the missing code. With -1 no position matches,
    // so the sale holds existing products alone.
    auto longa = [&](int ausente) {
        FechamentoVenda f = venda();
        f.itens.clear();
        for (int k = 0; k < 120; ++k) {
            ItemVenda i = item("001", "000123", 1, "1");
            // The item number is padded to three digits, running from 001 to 120.
            i.ITEM = QStringLiteral("%1").arg(k + 1, 3, 10, QLatin1Char('0'));
            i.CODPRODUTO = k == ausente ? QStringLiteral("004999")
                                        : QStringLiteral("%1").arg(k + 5000, 6, 10, QLatin1Char('0'));
            f.itens << i;
        }
        f.valores.rsubtotal = f.valores.rtotal = f.valores.rdinheiro = reais("120");
        return f;
    };
    // Tries the first item, both sides of position 64 and the last item, so a lookup that skips an
    // item at the edge of a group or a shorter last group is noticed.
    for (const int ausente : {0, 63, 64, 119}) {
        try {
            postar(longa(ausente));
            ADD_FAILURE() << ausente;
        } catch (const vendas::RecusaVenda& e) {
            EXPECT_EQ(e.texto(), QStringLiteral("Produto 004999 não encontrado!")) << ausente;
        }
        b.conexao.confirmar();
        EXPECT_EQ(contar("c000048") + contar("c000032"), 0) << ausente;
    }
    // The same sale with no missing code must pass, or the refusals above could come from its
    // length.
    postar(longa(-1));
    b.conexao.confirmar();
    EXPECT_EQ(contar("c000032"), 120);
}

// The cash amount goes below 0 only as the change of an overpayment made with
// other means, as the split leaves it.
TEST_F(FechamentoVendaTeste, DinheiroNegativoComoTrocoPassa) {
    FechamentoVenda f = venda();
    // 150 by cheque less 50 in cash is the total of 100, so the negative amount is the change
    // handed out.
    f.valores.rchequeav = reais("150");
    f.valores.rdinheiro = reais("-50");
    postar(f);
    // The desk row keeps the minus sign, since the money leaves the drawer.
    EXPECT_EQ(b.real(QStringLiteral("select VALOR from c000044 where MOVIMENTO = 3")), -50.0);
}

// The posted sale's work rows leave the terminal with it: clearing the
// terminal afterwards (the next sale screen) gives nothing back, so the sold
// grid stock and serial stay sold. Another terminal's rows stay as they are.
TEST_F(FechamentoVendaTeste, VendaPostadaNaoDevolveEstoqueDoTerminal) {
    vendas::ContextoVenda ctx;
    ctx.cabecalho.lvenda_codigo = QStringLiteral("000123");
    ctx.cabecalho.lcliente_codigo = QStringLiteral("000001");
    ctx.cabecalho.data = QDate(2025, 1, 5);
    // The chosen code 000001 means a row of c000021 for the grid item and a row of c000022 for the
    // serial one; both are read again further down.
    auto novo = [](const char* produto, vendas::NovoItem::Tipo tipo, const char* serial, const char* preco) {
        vendas::NovoItem n;
        n.tipo = tipo;
        n.codigoEscolhido = QStringLiteral("000001");
        n.item.CODPRODUTO = QString::fromLatin1(produto);
        n.item.PRODUTO = n.item.CODPRODUTO;
        n.item.SERIAL = QString::fromLatin1(serial);
        n.item.QTDE = 1;
        n.item.UNITARIO = n.item.TOTAL = reais(preco);
        return n;
    };
    vendas::inserirItens(b.conexao, QStringLiteral("T1"),
                         {novo("000200", vendas::NovoItem::Tipo::Grade, "", "50"),
                          novo("000300", vendas::NovoItem::Tipo::Serial, "SN-001", "900")},
                         ctx);
    // The same context now serves terminal T2, whose items are numbered from 1 again.
    ctx.vproximo_item = 1;
    vendas::inserirItem(b.conexao, QStringLiteral("T2"), novo("000200", vendas::NovoItem::Tipo::Grade, "", "50"), ctx);
    // The grid stock has already gone down when the items were entered, before a sale is posted:
    // one unit for T1 and one for T2 leave 1.
    EXPECT_EQ(b.real(QStringLiteral("select ESTOQUE from c000021 where CODIGO = '000001'")), 1.0);

    FechamentoVenda f = venda();
    f.terminal = QStringLiteral("T1");
    // The items are read from the terminal's work rows, as a sale needs them, and the terminal is
    // named in the sale so that the posting can remove those rows.
    f.itens = vendas::lerItens(b.conexao, f.terminal);
    b.conexao.confirmar();
    f.valores.rsubtotal = f.valores.rtotal = f.valores.rdinheiro = reais("950");
    postar(f);
    // Clearing a terminal gives back what its remaining work rows hold. After the posting T1 must
    // have none, so this call should find nothing to return.
    vendas::limparTerminal(b.conexao, b.econexao2, QStringLiteral("T1"));

    // Still 1. Had the clearing returned T1's unit, the stock would be 2 although the unit was
    // sold.
    EXPECT_EQ(b.real(QStringLiteral("select ESTOQUE from c000021 where CODIGO = '000001'")), 1.0);
    EXPECT_EQ(b.real(QStringLiteral("select SITUACAO from c000022 where CODIGO = '000001'")), 2.0);
    EXPECT_EQ(b.real(QStringLiteral("select count(*) from CL00001 where TERMINAL = 'T1'")), 0.0);
    // T2's sale is still being entered, so its row must outlive both the posting and the clearing
    // of T1.
    EXPECT_EQ(b.real(QStringLiteral("select count(*) from CL00001 where TERMINAL = 'T2'")), 1.0);
}

// The cash day is checked inside the posting: a closed desk, a desk already on
// another date, an individual desk whose general desk closed. Nothing of the
// sale is written and the user reads why.
TEST_F(FechamentoVendaTeste, DiaDoCaixaFechadoRecusaAVenda) {
    // Adds an individual desk beside 000099, which acts as the general desk. The third case sells
    // on this desk while the general one is closed.
    b.executar(QStringLiteral("insert into c000045 (CODIGO, DESCRICAO, SITUACAO, DATA) values "
                              "('000001', 'CAIXA 01', 1, '2025-01-05')"));
    const struct {
        const char* nome;
        const char* caixa;
        const char* sql;
        const char* texto;
    } casos[] = {
        {"caixa fechado", "000099", "update c000045 set SITUACAO = 2 where CODIGO = '000099'",
         "O caixa 000099 está fechado! Nada foi gravado; abra o caixa para prosseguir."},
        {"caixa em outro dia", "000099", "update c000045 set DATA = '2025-01-06' where CODIGO = '000099'",
         "O dia 05/01/2025 do caixa 000099 não está mais aberto (o caixa está no dia 06/01/2025)! Nada foi gravado."},
        {"caixa geral fechado", "000001", "update c000045 set SITUACAO = 2 where CODIGO = '000099'",
         "O caixa geral está fechado! Nada foi gravado no caixa 000001."},
    };
    for (const auto& c : casos) {
        // Puts both desks back to open on the day of the sale, so a case does not inherit the
        // state left by the one before it.
        b.executar(QStringLiteral("update c000045 set DATA = '2025-01-05', SITUACAO = 1"));
        b.executar(QString::fromLatin1(c.sql));
        FechamentoVenda f = venda();
        f.codcaixa = QString::fromLatin1(c.caixa);
        f.valores.rdinheiro = reais("100");
        try {
            postar(f);
            ADD_FAILURE() << c.nome;
        } catch (const vendas::RecusaVenda& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(c.texto)) << c.nome;
        }
        for (const char* t : {"c000048", "c000044", "c000032"})
            EXPECT_EQ(contar(t), 0) << c.nome << " " << t;
    }
}

// Another desk closes the day while this one posts: the closing holds the desk
// row, the posting waits through its retry and then reads the closed day
// instead of writing into it.
TEST_F(FechamentoVendaTeste, FechamentoEmOutroTerminalDuranteAPostagem) {
    db::Conexao outro{db::Modo::Explicito};
    outro.abrir(b.banco.parametros());
    {
        // The update stays uncommitted, so this connection holds the lock on the desk row until
        // the thread commits.
        db::Consulta q(outro, QStringLiteral("update c000045 set SITUACAO = 2 where CODIGO = '000099'"));
        q.executar();
    }
    std::thread confirma([&] {
        // The pause makes the posting meet the lock while it is held. It is short enough for the
        // retry to outlast it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outro.confirmar();
    });
    FechamentoVenda f = venda();
    f.valores.rdinheiro = reais("100");
    try {
        postar(f);
        ADD_FAILURE() << "posted into a closed day";
    } catch (const vendas::RecusaVenda& e) {
        // The text is the one for a closed desk, not the general posting error, so the posting
        // read the row again after the wait.
        EXPECT_EQ(e.texto(), QStringLiteral("O caixa 000099 está fechado! Nada foi gravado; abra o caixa para prosseguir."));
    }
    // The thread uses outro by reference, so it must end before that connection goes out of scope.
    // The join also makes sure that the commit is done before the counting.
    confirma.join();
    for (const char* t : {"c000048", "c000044", "c000032"})
        EXPECT_EQ(contar(t), 0) << t;
}

// The workstation's code-draw attachment dies (a server restarted, an
// administrator's tool) as the posting starts: the sale says the connection
// was lost, not the generic failure, writes nothing, and the next try
// reconnects and posts it.
TEST_F(FechamentoVendaTeste, ConexaoPerdidaDizQueFoiPerdidaESeguinteGrava) {
    // In this mode a statement takes effect at once, which the delete below needs in order to cut
    // the connection before the posting starts.
    db::Conexao administrador{db::Modo::AutoCommit};
    administrador.abrir(b.banco.parametros());
    qint64 anexo = 0;
    {
        // Asks the second connection for its own attachment number; the scope closes the query
        // before the attachment is ended.
        db::Consulta q(b.econexao2, QStringLiteral("select current_connection as ID from rdb$database"));
        ASSERT_TRUE(q.proxima());
        anexo = q.inteiro(QStringLiteral("ID"));
    }
    // In Firebird, deleting a row of mon$attachments ends that attachment. The count of 1 confirms
    // that it was found, or the test would go on with a live connection.
    db::Consulta derrubar(administrador, QStringLiteral("delete from mon$attachments where mon$attachment_id = :ID"));
    ASSERT_EQ(derrubar.param(QStringLiteral("ID"), anexo).executar(), 1);
    FechamentoVenda f = venda();
    f.valores.rdinheiro = reais("100");
    try {
        postar(f);
        ADD_FAILURE() << "posted on a dead attachment";
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Conexão com o banco de dados perdida. A operação não foi concluída; "
                                            "tente novamente."));
    }
    EXPECT_EQ(contar("c000048"), 0);
    // The very same sale object is posted again, so the failed try must have left neither the sale
    // nor the connections in a state that blocks it.
    postar(f);
    EXPECT_EQ(contar("c000048"), 1);
    EXPECT_EQ(contar("c000044"), 1);
}

// Another workstation on the same cash desk is in the middle of a posting
// (its cash row written, its commit a moment away): this sale goes through at
// once instead of waiting for it past the retry, and both are kept.
TEST_F(FechamentoVendaTeste, OutroTerminalNoMesmoCaixaNaoPrendeAVenda) {
    db::Conexao outro{db::Modo::Explicito};
    outro.abrir(b.banco.parametros());
    // Set by the thread once its row is written and read by the main thread, hence atomic.
    std::atomic<bool> escreveu{false};
    std::thread postagem([&] {
        core::postar(outro, [&] {
            caixa::Caixa desk;
            desk.codigo = QStringLiteral("000099");
            desk.data = QDate(2025, 1, 5);
            caixa::Lancamento l = caixa::lancamentoNoCaixa(desk, 1, reais("10"), Moeda(), reais("10"),
                                                           QStringLiteral("000010"), QStringLiteral("SUPRIMENTO"));
            // The code is given by hand instead of being drawn. It must not equal the code that
            // the sale's own desk row receives.
            l.codigo = QStringLiteral("900001");
            l.codcaixa = desk.codigo;
            caixa::inserirLancamentos(outro, {l});
            escreveu = true;
            // Keeps the transaction open for 2600 ms, longer than the 2000 ms allowed to the sale
            // below. A sale that waited for this commit would fail the time check.
            std::this_thread::sleep_for(std::chrono::milliseconds(2600));
        });
    });
    // Without this wait the sale could finish before the other desk had written its row, and the
    // test would pass without the two ever meeting.
    while (!escreveu)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    FechamentoVenda f = venda();
    f.valores.rdinheiro = reais("100");
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(postar(f));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(2000));
    postagem.join();
    EXPECT_EQ(contar("c000048"), 1);
    // One row is the other desk's SUPRIMENTO and one is the cash of the sale.
    EXPECT_EQ(contar("c000044"), 2);
}

// Each write of a sale paid every way fails in turn: nothing of the sale stays
// and the stock balance is as it was.
TEST_F(FechamentoVendaTeste, FalhaEmCadaGravacaoNaoDeixaNada) {
    b.executar(QStringLiteral("create exception FALHA_TESTE 'falha injetada'"));
    // Turns delivery control on for the sale's delivery row, so that the trigger on c000115 has an
    // insert to stop.
    b.executar(QStringLiteral("update c000001 set CONTROLA_ENTREGA = 1"));
    // The starting balance is read rather than typed; the checks after the failures and the final
    // 10 units less are relative to it.
    const double saldo = b.real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'"));
    // The client table is listed with an update, because the posting changes the date of the last
    // purchase there and inserts nothing.
    const std::vector<std::pair<const char*, const char*>> alvos = {
        {"c000044", "insert"}, {"c000049", "insert"}, {"c000123", "insert"}, {"c000040", "insert"},
        {"c000048", "insert"}, {"c000124", "insert"}, {"c000032", "insert"}, {"c000007", "update"},
        {"c000115", "insert"},
    };
    for (const auto& [tabela, evento] : alvos) {
        // The trigger raises its exception before the row is written. Table and event go into the
        // text, since a statement that defines a trigger takes no parameters.
        b.executar(QStringLiteral("create trigger T_FALHA for %1 before %2 as begin exception FALHA_TESTE; end")
                       .arg(QString::fromLatin1(tabela), QString::fromLatin1(evento)));
        // This sale is needed here because a plain cash sale would never touch the card, finance,
        // cheque or receivables tables, and their triggers would not fire.
        FechamentoVenda f = vendaDeTodoJeito();
        try {
            postar(f);
            ADD_FAILURE() << tabela;
        } catch (const core::Erro& e) {
            // The user gets the closing's general message, not the injected text of the database
            // exception.
            EXPECT_EQ(e.texto(), kTextoErroPostagem) << tabela;
        }
        // The name is used again in the next round, so the trigger has to go first; it would also
        // stop the successful posting at the end.
        b.executar(QStringLiteral("drop trigger T_FALHA"));
        for (const char* t : {"c000044", "c000049", "c000123", "c000040", "c000048", "c000124", "c000032", "c000115"})
            EXPECT_EQ(contar(t), 0) << tabela << " " << t;
        // An empty date shows that the update of the client row was undone together with the
        // inserts.
        EXPECT_TRUE(b.texto(QStringLiteral("select DATA_ULTIMACOMPRA from c000007 where CODIGO = '000001'")).isEmpty())
            << tabela;
        EXPECT_EQ(b.real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'")), saldo)
            << tabela;
    }
    // without a failure the same sale is written whole, deliveries included
    FechamentoVenda f = venda();
    f.valores.rdinheiro = reais("100");
    f.entregas = {{QStringLiteral("000123"), 10, 4, {}}};
    postar(f);
    // Four delivered and ten sold, as given in the sale, with the date of the sale beside them.
    EXPECT_EQ(b.texto(QStringLiteral("select CODVENDA || '|' || CODPRODUTO || '|' || QTDE_ENTREGUE || '|' || "
                                     "qtde_vendida || '|' || DATA_VENDA from c000115")),
              QStringLiteral("000123|000123|4.000000000000000|10.00000000000000|2025-01-05"));
    EXPECT_EQ(b.real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'")), saldo - 10);
}

// Another desk holds the product's balance row: the posting waits through the
// retry and goes through once the other one commits.
TEST_F(FechamentoVendaTeste, OutroCaixaMesmoProdutoRepeteAteConfirmar) {
    db::Conexao outro{db::Modo::Explicito};
    outro.abrir(b.banco.parametros());
    db::Conexao outroCodigos{db::Modo::AutoCommit};
    outroCodigos.abrir(b.banco.parametros());
    FechamentoVenda a = venda();
    a.codigo = QStringLiteral("000124");
    a.valores.rdinheiro = reais("100");
    FechamentoVenda f = venda();
    f.valores.rdinheiro = reais("100");
    // the other desk's posting writes and holds its transaction open for a moment
    db::repetirEmConflito(outro, [&] {});
    {
        // Setting the column to itself changes no balance but still locks the row until the
        // commit, which is all the test needs.
        db::Consulta q(outro, QStringLiteral("update c000100 set ESTOQUE_ATUAL = ESTOQUE_ATUAL where CODPRODUTO = '000123'"));
        q.executar();
    }
    std::thread confirma([&] {
        // The lock is held for 300 ms, within the time that the posting keeps trying.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outro.confirmar();
    });
    EXPECT_NO_THROW(postar(f));
    confirma.join();
    // One sale and one movement: the attempts that met the lock left nothing behind to be counted
    // twice.
    EXPECT_EQ(contar("c000048"), 1);
    EXPECT_EQ(contar("c000032"), 1);
}

// The other desk keeps the product's balance row locked past the retry: the
// posting gives up with the closing's message, and the rows written before the
// movement met the lock (cash, receivables, card, finance, cheque, sale) are gone
// with it. The same sale goes through once the other desk lets go.
TEST_F(FechamentoVendaTeste, OutroCaixaPrendeAlemDaRepeticaoNadaGravado) {
    b.executar(QStringLiteral("update c000001 set CONTROLA_ENTREGA = 1"));
    const double estoque = b.real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'"));
    // The desk's totals are taken before the failed posting, to be compared with those after it.
    const caixa::Totais antes = caixa::totaisDoDia(b.conexao, QStringLiteral("000099"), QDate(2025, 1, 5));
    // Ends the transaction of that read, so neither the posting nor the later totals work on an
    // old view of the data.
    b.conexao.confirmar();

    // Built before the lock is taken, because building it reads the settings through b.conexao.
    FechamentoVenda f = vendaDeTodoJeito();

    db::Conexao outro{db::Modo::Explicito};
    outro.abrir(b.banco.parametros());
    {
        // This lock stays until the rollback further down, with no thread to release it, so the
        // retry must run out.
        db::Consulta q(outro, QStringLiteral("update c000100 set ESTOQUE_ATUAL = ESTOQUE_ATUAL where CODPRODUTO = '000123'"));
        q.executar();
    }
    // The clock starts before the posting, so the span checked later covers the whole time it kept
    // trying.
    const auto inicio = std::chrono::steady_clock::now();
    try {
        postar(f);
        ADD_FAILURE() << "posted over another desk's lock";
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), kTextoErroPostagem);
    }
    // it kept trying for the retry's span instead of failing at the first conflict
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(1500));
    // Lets go of the balance row. It has to happen before the second posting, which would
    // otherwise meet the same lock.
    outro.desfazer();

    for (const char* t : {"c000048", "c000044", "c000049", "c000032", "c000124", "c000123", "c000040", "c000115"})
        EXPECT_EQ(contar(t), 0) << t;
    EXPECT_EQ(b.real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'")), estoque);
    EXPECT_TRUE(b.texto(QStringLiteral("select DATA_ULTIMACOMPRA from c000007 where CODIGO = '000001'")).isEmpty());
    const caixa::Totais depois = caixa::totaisDoDia(b.conexao, QStringLiteral("000099"), QDate(2025, 1, 5));
    b.conexao.confirmar();
    // The cash row was written before the lock was met, so an unchanged balance shows that it was
    // taken back.
    EXPECT_EQ(depois.saldo(), antes.saldo());

    // nothing half-done stands in the way of the same sale
    postar(f);
    EXPECT_EQ(contar("c000048"), 1);
    // The stock goes down by the 10 units once, although the sale was posted twice.
    EXPECT_EQ(b.real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'")), estoque - 10);
}

// The confirmation's checks in their order, with the texts and the change.
TEST(ConferenciaSplit, PassosDoConfirmar) {
    using vendas::CampoFechamento;
    // One confirmation: montar fills in the payments, settings, client and discount percentage,
    // respostas holds the scripted dialog answers, and libera is what the release request returns.
    // The rest is expected: whether the closing goes on, the last message, the change, the cash to
    // post and the releases asked for.
    struct Caso {
        const char* nome;
        std::function<void(vendas::ValoresVenda&, vendas::ConfigFechamento&, vendas::ClienteFechamento&, double&)> montar;
        std::deque<bool> respostas;
        bool libera;
        bool segue;
        const char* mensagem;  // the last message shown; empty: none
        const char* troco;     // empty: no change window
        const char* dinheiro;  // the cash amount posted
        std::vector<std::pair<QString, int>> liberacoes;
    };
    auto total = [](vendas::ValoresVenda& v, const char* t) { v.rsubtotal = v.rtotal = reais(t); };
    // With nothing typed the total goes to cash. Cash of 150 on 100 gives 50 change and posts 100;
    // a card of 150 gives the same change out of the drawer, so cash becomes -50. Credit of 100.05
    // is within ten cents of the total and passes with 0.05 change, while 100.20 is stopped. A
    // discount of 5 with a limit of 5 needs no release, but 5.001 does.
    const std::vector<Caso> casos = {
        {"nada digitado vai em dinheiro", [&](auto& v, auto&, auto&, double&) { total(v, "100"); }, {}, false, true, "",
         "", "100", {}},
        {"dinheiro a mais dá troco",
         [&](auto& v, auto&, auto&, double&) { total(v, "100"), v.rdinheiro = reais("150"); }, {}, false, true, "",
         "50", "100", {}},
        {"cartão a mais deixa o dinheiro negativo",
         [&](auto& v, auto&, auto&, double&) { total(v, "100"), v.rcartaocred = reais("150"); }, {}, false, true, "",
         "50", "-50", {}},
        {"29,997 pago com 30",
         [&](auto& v, auto&, auto&, double&) {
             // 33.33 - 3.333 = 29.997, a total finer than a cent. Paying 30 must give 0.003 change
             // and post 29.997, so neither figure may be rounded to cents.
             v.rsubtotal = reais("33.33"), v.rdesconto2 = reais("3.333"), v.rtotal = reais("29.997");
             v.rdinheiro = reais("30");
         },
         {}, false, true, "", "0.003", "29.997", {}},
        {"29,997 pago com 29,99",
         [&](auto& v, auto&, auto&, double&) { v.rtotal = reais("29.997"), v.rdinheiro = reais("29.99"); }, {}, false,
         false, "O Somatório dos valores pagos é inferior ao total da venda!", "", "", {}},
        {"crediário com convênio",
         [&](auto& v, auto&, auto&, double&) {
             // 60 + 40 equals the total, so the refusal is for the combination and not for the
             // amount.
             total(v, "100"), v.rcrediario = reais("60"), v.rconvenio = reais("40");
         },
         {}, false, false, "Não é possível efetuar pagamento de convênio em conjunto com crediário! Favor verificar", "",
         "", {}},
        {"crediário 100,20 passa do total",
         [&](auto& v, auto&, auto&, double&) { total(v, "100"), v.rcrediario = reais("100.20"); }, {}, false, false,
         "Os lançamentos em crediário/convênio não pode ultrapassar o valor total da venda! Favor verificar!", "", "",
         {}},
        {"crediário 100,05 fica nos dez centavos",
         [&](auto& v, auto&, auto&, double&) { total(v, "100"), v.rcrediario = reais("100.05"); }, {}, false, true, "",
         "0.05", "-0.05", {}},
        {"desconto no limite sem liberação",
         [&](auto& v, auto& c, auto&, double& d) { total(v, "95"), c.descontoTotalNota = 5, d = 5; }, {}, false, true,
         "", "", "95", {}},
        {"desconto acima do limite recusado",
         [&](auto& v, auto& c, auto&, double& d) { total(v, "95"), c.descontoTotalNota = 5, d = 5.001; }, {}, false,
         false, "Acesso não permitido!", "", "", {{QStringLiteral("Desconto Nota"), 3}}},
        {"limite do cliente com liberação",
         [&](auto& v, auto& c, auto& cl, double&) {
             // The 80 on credit is under the limit of 200 but over the 50 still available. The
             // sale goes on after the scripted yes and a release at level 3; the cash stays 20.
             total(v, "100"), v.rdinheiro = reais("20"), v.rcrediario = reais("80");
             c.limiteCliente = true, cl.limite = reais("200"), cl.disponivel = reais("50");
         },
         {true}, true, true, "", "", "20", {{QStringLiteral("Liberar venda"), 3}}},
        {"cliente bloqueado",
         [&](auto& v, auto& c, auto& cl, double&) {
             // A client with situation 3 is stopped outright: no release is asked for, so nobody
             // can let the sale pass.
             total(v, "100"), v.rcrediario = reais("100"), c.limiteCliente = true, cl.situacao = 3;
         },
         {}, false, false, "Cliente com crédito bloqueado! Não será possível prosseguir com o fechamento!", "", "", {}},
        {"cartão sem bandeira",
         [&](auto& v, auto& c, auto&, double&) { total(v, "100"), v.rcartaodeb = reais("100"), c.cadastroCartao = true; },
         {}, false, false, "Favor selecionar a bandeira do cartão de Débito!", "", "", {}},
    };
    for (const Caso& c : casos) {
        // Installed anew for a case, so the recorded calls and unused answers of the previous one
        // do not carry over.
        teste::RoteiroInstalado dialogos;
        dialogos->respostas = c.respostas;
        vendas::ValoresVenda v;
        vendas::ConfigFechamento config;
        vendas::ClienteFechamento cliente;
        double desconto1 = 0;
        c.montar(v, config, cliente, desconto1);
        // conferirSplit changes v in place, so a copy is kept to check that a stopped confirmation
        // did not.
        const vendas::ValoresVenda antes = v;
        std::vector<std::pair<QString, int>> liberacoes;
        // The callback stands for the release prompt: it notes the operation and level asked for
        // and answers as the case says.
        const vendas::ConferenciaSplit r = vendas::conferirSplit(
            v, desconto1, false, false, config, cliente, *dialogos, [&](const QString& op, int nivel) {
                liberacoes.emplace_back(op, nivel);
                return c.libera;
            });
        EXPECT_EQ(r.segue, c.segue) << c.nome;
        // A question as the last call counts as no message, because it was answered and is not
        // something the user was told.
        const QString ultima = dialogos->chamadas.empty() || dialogos->chamadas.back().tipo == QLatin1String("pergunta")
                                   ? QString()
                                   : dialogos->chamadas.back().texto;
        EXPECT_EQ(ultima, QString::fromUtf8(c.mensagem)) << c.nome;
        // Compared with three decimals so that the 0.003 case is visible. No change is an empty
        // text on both sides, which differs from a change of 0.
        EXPECT_EQ(r.troco ? r.troco->texto(3) : QString(),
                  *c.troco ? reais(c.troco).texto(3) : QString()) << c.nome;
        if (c.segue)
            EXPECT_EQ(v.rdinheiro, reais(c.dinheiro)) << c.nome;
        else
            EXPECT_EQ(v.rdinheiro, antes.rdinheiro) << c.nome;  // a stop leaves the fields as typed
        // Compares the requests themselves, so a release asked for without need fails just like a
        // missing one.
        EXPECT_EQ(liberacoes, c.liberacoes) << c.nome;
    }
}

}  // namespace
