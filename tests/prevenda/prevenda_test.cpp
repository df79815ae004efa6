/*
 * Exercises the closing of pre-sales on a test database. Pre-sales are recorded as the point of
 * sale would, read back with listarPrevendas and lerItens, turned into a FechamentoPrevenda and
 * handed to postarPrevenda; SQL queries then compare the rows left behind. One connection writes
 * for the point of sale and others list and post, so a pre-sale must be recorded before a closing
 * can be built from it. Failure tests add a raising trigger or a second desk and look for
 * leftovers. The rest checks payments, instalment plans, duplicata sheets and credit, with dialogs
 * answered from a script.
 */
#include "core/codigos.h"
#include "core/erro.h"
#include "core/formatos.h"
#include "prevenda/nota_loja.h"
#include "prevenda/prevenda.h"
#include "support/dialogos_roteiro.h"
#include "support/leituras.h"
#include "support/pdv_prevenda.h"
#include "vendas/banco_venda.h"
#include "vendas/itens_venda.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using core::Moeda;
using prevenda::FechamentoPrevenda;

namespace {

// The user's text, written out: an assertion against the program's own constant would hide a typo in it.
const QString kTextoErroPostagem = QStringLiteral(
    "Esta venda não poder ser concluída por ter gerado erros! Todos os lançamentos feitos nela serão cancelados!");

// Amounts are typed as doubles and go through the same conversion on both sides of an assertion,
// so the comparisons are exact Moeda against Moeda with no tolerance. Four decimals matter in
// places: 99.9995 and 34.4262 must stay distinct from their rounded cents.
Moeda reais(double v) { return Moeda::deDouble(v); }

// Shared ground for the database tests: a fresh fixture per test, so codes such as 000321 and
// 000015 can be reused freely between tests but not within one. The helpers follow the order of a
// real closing: gravar() records, unica() or listarPrevendas reads the header, fechamento() builds
// the posting from it, and the test then fills in how it is paid.
class PrevendaTeste : public ::testing::Test {
protected:
    teste::BancoVenda b;
    // A connection of its own for the point of sale, apart from b.conexao, which lists and posts.
    // It is in explicit mode, so a statement run directly on it stays invisible to the other
    // connection until confirmar(), as the raw insert in ExcluirETrocarCliente shows.
    db::Conexao pdv{db::Modo::Explicito};
    // Handed to gravarPrevendaPdv on each recording and kept in the fixture rather than in a test,
    // so that the pre-sales of one test share a single counter.
    int proximoItem = 1;

    // The formats are set first, then pdv is opened on the same database as b, then the seed is
    // completed. The values here come back in the assertions: 000010 and 000011 are the accounts
    // expected on the cash and crediário rows of c000044, 000003 and 000099 are the region and
    // cash desk that fechamento() fills in, and bank 050 pays the financed part of the failure
    // test.
    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        pdv.abrir(b.banco.parametros());
        for (const char* s : {
                 "update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011'",
                 "update c000007 set CODREGIAO = '000003' where CODIGO = '000001'",
                 "update c000045 set DATA = '2025-01-05', SITUACAO = 1 where CODIGO = '000099'",
                 "insert into c000013 (NUMERO, BANCO, FINANCEIRA) values ('050', 'FINANCIA SA', 1)",
             })
            b.executar(QString::fromLatin1(s));
    }

    // Pre-sale "000015" of two products, 100,00 in all, recorded by the point of sale.
    teste::PrevendaPdv prevendaPdv(const char* codigo = "000015") {
        // Lines are product, quantity and unit price: 6 x 10 + 1 x 40 = 100, the total that most
        // closings below have to pay. The quantity 6 is also what the stock checks rely on.
        // Nothing is stored yet; a test may still change type, date, payments or items before
        // calling gravar().
        teste::PrevendaPdv p;
        p.codigo = QString::fromLatin1(codigo);
        p.data = QDateTime(QDate(2025, 1, 5), QTime(10, 12, 30));
        p.itens = {{QStringLiteral("000123"), 6, 10}, {QStringLiteral("000200"), 1, 40}};
        return p;
    }

    void gravar(const teste::PrevendaPdv& p) { teste::gravarPrevendaPdv(pdv, p, proximoItem); }

    // Builds the closing from the header as it was read, without any form of payment: a test has
    // to fill in f.valores, and f.plano when it uses crediário or convênio, or the posting refuses
    // a positive total. The sale code is fixed at 000321, so a second sale in the same test must
    // replace it, as the tests do with 000322 and 000323.
    FechamentoPrevenda fechamento(const prevenda::Prevenda& p) {
        FechamentoPrevenda f;
        f.prevenda = p.CODIGO;
        f.codigo = QStringLiteral("000321");
        f.data = QDate(2025, 1, 5);
        f.codcaixa = QStringLiteral("000099");
        f.codvendedor = p.CODVENDEDOR;
        f.codcliente = p.CODCLIENTE;
        f.nomeCliente = p.cliente;
        f.codregiao = QStringLiteral("000003");
        f.valores.rsubtotal = p.SUBTOTAL;
        f.valores.rtotal = p.TOTAL;
        // Items are looked up by number and date together, so they must carry the header's date.
        // They are copied into the closing here: a change made to c000075 afterwards is not in
        // f.itens, which is why the grid codes are set before this helper is called.
        f.itens = prevenda::lerItens(b.conexao, p.CODIGO, p.DATA);
        // The accounts are read back from the configuration row prepared in SetUp instead of being
        // typed here, so the expected 000010 and 000011 also show that lerConfigFechamento
        // delivers them.
        const vendas::ConfigFechamento c = vendas::lerConfigFechamento(b.conexao);
        f.planoVendaAv = c.planoVendaAv;
        f.planoVendaAp = c.planoVendaAp;
        return f;
    }

    // Precondition: exactly one open pre-sale. Tests that record a second one call it only after
    // the first was closed, or read the list themselves. EXPECT_EQ is used because the ASSERT_
    // macros return without a value and do not compile in a function that returns one.
    prevenda::Prevenda unica() {
        const std::vector<prevenda::Prevenda> l = prevenda::listarPrevendas(b.conexao);
        EXPECT_EQ(l.size(), 1u);
        return l.front();
    }

    // The argument is whatever follows "from", so it may be a bare table name or a table with its
    // condition, as in "c000025 where DATA_ULTIMAVENDA is not null".
    int contar(const QString& sql) { return int(b.real(QStringLiteral("select count(*) from ") + sql)); }

    // One instalment row as the screen's grid would hold it. The document is derived from the
    // number, so instalment 2 is 000321/2, and it keeps the prefix 000321 even in a closing whose
    // sale code was changed. CARTEIRA is the default type; a convênio plan has to pass CONVENIO
    // itself.
    static financeiro::LinhaPlano prestacao(int n, const QDate& vencimento, double valor,
                                            const char* tipo = "CARTEIRA") {
        // Positional initialisation: the values must stay in the order of LinhaPlano's fields,
        // number, due date, amount, document, type.
        return {n, QDateTime(vencimento, QTime(0, 0)), reais(valor), QStringLiteral("000321/%1").arg(n),
                QString::fromLatin1(tipo)};
    }
};

// Three pre-sales are recorded and two come back, because TIPO 9 marks a quote. The same list then
// serves to check the item lookup and the position the screen should return to after a refresh.
TEST_F(PrevendaTeste, ListaItensEPosicaoAposReler) {
    gravar(prevendaPdv("000015"));
    teste::PrevendaPdv orcamento = prevendaPdv("000016");
    orcamento.tipo = 9;
    gravar(orcamento);
    teste::PrevendaPdv outraData = prevendaPdv("000017");
    // The items are dated a day before their header, so a lookup with the header's date must find
    // none. The payments 60 and 40 are there for formaDaPrevenda: with both present it names the
    // crediário, while the first pre-sale, with no payment recorded, gives an empty text.
    outraData.dataItens = outraData.data.addDays(-1);
    outraData.crediario = 60;
    outraData.dinheiro = 40;
    gravar(outraData);

    std::vector<prevenda::Prevenda> l = prevenda::listarPrevendas(b.conexao);
    ASSERT_EQ(l.size(), 2u);  // the quote is not listed
    EXPECT_EQ(l[0].CODIGO, QStringLiteral("000015"));
    EXPECT_EQ(l[0].cliente, QStringLiteral("JOAO CLIENTE"));
    EXPECT_EQ(l[0].vendedor, QStringLiteral("ANA VENDEDORA"));
    EXPECT_EQ(l[0].TOTAL, reais(100));
    EXPECT_EQ(prevenda::formaDaPrevenda(l[0]), QString());
    EXPECT_EQ(prevenda::formaDaPrevenda(l[1]), QStringLiteral("CREDIÁRIO"));

    const std::vector<prevenda::ItemPrevenda> itens = prevenda::lerItens(b.conexao, l[0].CODIGO, l[0].DATA);
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(itens[0].PRODUTO, QStringLiteral("ARROZ TIPO 1"));
    EXPECT_EQ(itens[0].CST, QStringLiteral("000"));
    EXPECT_EQ(itens[0].QTDE, 6);
    // items of another date belong to another pre-sale: none to close here
    EXPECT_TRUE(prevenda::lerItens(b.conexao, l[1].CODIGO, l[1].DATA).empty());

    // the refresh keeps the same pre-sale current by its code after an earlier one left
    gravar(prevendaPdv("000010"));
    // The list is now 000010, 000015, 000017, so 000015 has moved from position 0 to 1 and the
    // search by code has to win over the old position. A code that is gone falls back to the old
    // position cut to the last row: 7 in a list of three becomes 2. An empty list has no position
    // and gives -1.
    l = prevenda::listarPrevendas(b.conexao);
    EXPECT_EQ(l[prevenda::posicaoAposReler(l, QStringLiteral("000015"), 0)].CODIGO, QStringLiteral("000015"));
    EXPECT_EQ(prevenda::posicaoAposReler(l, QStringLiteral("000099"), 7), 2);  // gone: the same place, kept inside
    EXPECT_EQ(prevenda::posicaoAposReler({}, QStringLiteral("000015"), 0), -1);
}

// The point of sale's quotes (TIPO 9) pile up over the years while the open
// pre-sales stay few: the list every desk re-reads reads the open ones only,
// in code order, those of no TIPO and of other TIPOs alike.
TEST_F(PrevendaTeste, ListaLeSoAsPrevendasAbertas) {
    // Fills codes 000100 to 002099 with quotes in one server-side block, which avoids 2000 round
    // trips. The open pre-sales recorded next lie on both sides of that range, 000050 below it and
    // 009000 above, so reading in code order alone would have to walk through all the quotes.
    b.conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin while (i < 2000) do begin "
                                      "insert into c000074 (CODIGO, DATA, TIPO) values (lpad(:i + 100, 6, '0'), "
                                      "'2025-01-05', 9); i = i + 1; end end"));
    // The rows must be committed before the measurement, and before the other connection records
    // its pre-sales.
    b.conexao.confirmar();
    gravar(prevendaPdv("009000"));
    gravar(prevendaPdv("000050"));
    // A null TIPO is the case a plain "TIPO <> 9" would lose, since in SQL a comparison with null
    // is not true. The next row, with TIPO 12, covers the values above 9, which a condition
    // written only as "less than 9" would drop.
    b.executar(QStringLiteral("insert into c000074 (CODIGO, DATA) values ('008000', '2025-01-05')"));
    b.executar(QStringLiteral("insert into c000074 (CODIGO, DATA, TIPO) values ('008001', '2025-01-05', 12)"));

    // The count is a difference between two readings on the same connection, so the work done by
    // the setup does not enter. Four pre-sales with their client and salesman stay well below 50
    // reads, while a scan over the quotes would pass 2000; the margin leaves room for system reads
    // without hiding a scan.
    const qint64 antes = teste::linhasLidas(b.conexao);
    const std::vector<prevenda::Prevenda> l = prevenda::listarPrevendas(b.conexao);
    const qint64 lidas = teste::linhasLidas(b.conexao) - antes;
    QStringList codigos;
    for (const prevenda::Prevenda& p : l)
        codigos << p.CODIGO;
    EXPECT_EQ(codigos, QStringList({"000050", "008000", "008001", "009000"}));
    EXPECT_EQ(l.front().cliente, QStringLiteral("JOAO CLIENTE"));
    // each pre-sale with its client and salesman
    EXPECT_LT(lidas, 50);
}

// Each item is compared with the stock by itself; quantities of the same product on several rows
// are not added up. The function gives no value when nothing is missing and the message for the
// screen otherwise.
TEST_F(PrevendaTeste, EstoqueComparadoItemAItem) {
    b.executar(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 5 where CODPRODUTO = '000123'"));
    b.executar(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 9 where CODPRODUTO = '000200'"));
    // Only the three fields that the message and the comparison need are filled in.
    auto item = [](const char* p, const char* nome, double q) {
        prevenda::ItemPrevenda i;
        i.CODPRODUTO = QString::fromLatin1(p);
        i.PRODUTO = QString::fromLatin1(nome);
        i.QTDE = q;
        return i;
    };
    // The item in short supply stands second: 1 against 9 passes, then 6 against 5 fails, so the
    // message shows that the search goes past the first row.
    const std::vector<prevenda::ItemPrevenda> seis = {item("000200", "CAMISA POLO", 1),
                                                      item("000123", "ARROZ TIPO 1", 6)};
    // Two rows of 3 against a stock of 5: each fits alone, although together they ask for 6. This
    // pins the row-by-row comparison.
    const std::vector<prevenda::ItemPrevenda> tresETres = {item("000123", "ARROZ TIPO 1", 3),
                                                           item("000123", "ARROZ TIPO 1", 3)};
    // With negative stock allowed the same 6 against 5 gives no message; the setting is then
    // switched back so that the following checks do compare.
    b.executar(QStringLiteral("update c000001 set ESTOQUE_NEGATIVO = 1"));
    EXPECT_FALSE(prevenda::faltaDeEstoque(b.conexao, seis));
    b.executar(QStringLiteral("update c000001 set ESTOQUE_NEGATIVO = 0"));
    EXPECT_EQ(prevenda::faltaDeEstoque(b.conexao, seis),
              QStringLiteral("O produto 000123 - ARROZ TIPO 1 não possue estoque suficiente!\nQuantidade vendida: 6\n"
                             "Quantidade em Estoque: 5"));
    EXPECT_FALSE(prevenda::faltaDeEstoque(b.conexao, tresETres));
    // a product without a balance row has none
    EXPECT_EQ(prevenda::faltaDeEstoque(b.conexao, {item("999998", "SEM SALDO", 1)}),
              QStringLiteral("O produto 999998 - SEM SALDO não possue estoque suficiente!\nQuantidade vendida: 1\n"
                             "Quantidade em Estoque: 0"));
}

// Cash 30 and crediário 70 in two: the sale, its cash rows with crediário last,
// the paid "/00" and the open "/01" and "/02", the movements and the dates; the
// header gone, the items kept.
TEST_F(PrevendaTeste, DinheiroECrediarioEmDuas) {
    gravar(prevendaPdv());
    // The plan adds to 70, the crediário part alone, because the 30 in cash is the down payment
    // and gets its own "/00" receivable. 30 + 70 covers the total of 100 exactly, so no change
    // enters the rows.
    FechamentoPrevenda f = fechamento(unica());
    f.valores.rdinheiro = reais(30);
    f.valores.rcrediario = reais(70);
    f.plano = {prestacao(1, {2025, 2, 5}, 35), prestacao(2, {2025, 3, 5}, 35)};
    // The balance is read before the posting, since the seed's value is not known here; afterwards
    // it must be lower by exactly the 6 sold.
    const double saldo = b.real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'"));
    const prevenda::PrevendaPostada r = prevenda::postarPrevenda(b.conexao, b.econexao2, f);

    // Outside store mode the posting returns a six-character code and the sale row keeps the same
    // one, as the end of the next query shows. Store mode leaves it empty.
    EXPECT_EQ(r.financeiraLancto.size(), 6);
    // Joining columns with || gives null as soon as one of them is null, which would blank the
    // whole line. OBS therefore goes through coalesce and must show "nulo", while
    // NUMERO_CUPOM_FISCAL is joined bare and must be an empty text, not null.
    EXPECT_EQ(b.texto(QStringLiteral(
                  "select CODIGO || '|' || DATA || '|' || CODCLIENTE || '|' || CODVENDEDOR || '|' || CODCAIXA || '|' || "
                  "TOTAL || '|' || MEIO_DINHEIRO || '|' || MEIO_CREDIARIO || '|' || coalesce(OBS, 'nulo') || '|' || "
                  "NUMERO_CUPOM_FISCAL || '|' || COD_FINANCEIRA_LANCTO from c000048")),
              QStringLiteral("000321|2025-01-05 00:00:00.0000|000001|000001|000099|100.0000000000000|"
                             "30.00000000000000|70.00000000000000|nulo||") +
                  r.financeiraLancto);
    // The inner select orders the rows before list() joins them, so the text also fixes the order
    // in which they were coded: movement 3 for cash on account 000010, then 4 for crediário on
    // 000011.
    EXPECT_EQ(b.texto(QStringLiteral("select list(MOVIMENTO || ':' || VALOR || ':' || CODCONTA || ':' || HISTORICO, "
                                     "' ; ') from (select * from c000044 order by CODIGO)")),
              QStringLiteral("3:30.00000000000000:000010:Venda No. 000321 - JOAO CLIENTE ; "
                             "4:70.00000000000000:000011:Venda No. 000321 - JOAO CLIENTE"));
    // SITUACAO 2 is the paid down payment and 1 the open instalments. The codes are the sale code
    // with a two-digit suffix, whereas DOCUMENTO keeps the plan's own text, 000321/1.
    EXPECT_EQ(b.texto(QStringLiteral("select list(CODIGO || ':' || SITUACAO || ':' || VALOR_ORIGINAL || ':' || "
                                     "DOCUMENTO, ' ; ') from (select * from c000049 order by CODIGO)")),
              QStringLiteral("000321/00:2:30.00000000000000:ENTRADA ; 000321/01:1:35.00000000000000:000321/1 ; "
                             "000321/02:1:35.00000000000000:000321/2"));
    EXPECT_EQ(b.texto(QStringLiteral("select list(CUPOM_ITEM || ':' || CODNOTA || ':' || NUMERONOTA || ':' || "
                                     "MOVIMENTO || ':' || CUPOM_MODELO || ':' || ALIQUOTA || ':' || DATA, ' ; ') from "
                                     "(select * from c000032 order by CUPOM_ITEM)")),
              QStringLiteral("001:000321:000321:2:2D:18.00000000000000:2025-01-05 00:00:00.0000 ; "
                             "002:000321:000321:2:2D:0.000000000000000:2025-01-05 00:00:00.0000"));
    EXPECT_EQ(b.real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'")), saldo - 6);
    EXPECT_EQ(contar(QStringLiteral("c000025 where DATA_ULTIMAVENDA = '2025-01-05'")), 2);
    EXPECT_EQ(contar(QStringLiteral("c000074")), 0);
    EXPECT_EQ(contar(QStringLiteral("c000075")), 2);
    EXPECT_TRUE(prevenda::listarPrevendas(b.conexao).empty());
}

// What no screen sends is refused before anything is drawn or written, the pre-sale kept.
TEST_F(PrevendaTeste, RecusasAntesDeGravar) {
    gravar(prevendaPdv());
    const prevenda::Prevenda p = unica();
    // A row is a name for the failure output, a change applied to a closing that would otherwise
    // be accepted, and the refusal expected from that change.
    struct Caso {
        const char* nome;
        std::function<void(FechamentoPrevenda&)> mudar;
        const char* texto;
    };
    // Several rows would fail on more than one count, so the texts also fix which check speaks
    // first. With the card at -10 the payments add to only 90, yet the negative value is reported;
    // a total out of range is far above the 100 paid, yet the limit is reported. The rows for
    // crediário empty the cash first, so that the payments match the total and only the plan is
    // wrong.
    const Caso casos[] = {
        {"cartão negativo", [](FechamentoPrevenda& f) { f.valores.rcartaocred = reais(-10); },
         "O valor de cartão de crédito não pode ser negativo! Favor verificar!"},
        {"financeira sem empresa", [](FechamentoPrevenda& f) { f.valores.rfinanceira = reais(10); },
         "É necessário informar a Instituição Financeira para prosseguir com esta forma de pagamento!"},
        {"desconto acima do subtotal", [](FechamentoPrevenda& f) { f.valores.rdesconto2 = reais(101); },
         "O desconto não pode ser maior que o subtotal da venda! Favor verificar!"},
        {"dinheiro 1 em 100", [](FechamentoPrevenda& f) { f.valores.rdinheiro = reais(1); },
         "O Somatório dos valores pagos é inferior ao total da venda!"},
        {"crediário sem plano",
         [](FechamentoPrevenda& f) {
             f.valores.rdinheiro = Moeda();
             f.valores.rcrediario = reais(100);
         },
         "Os valores informados nas parcelas não confere com o valor total desta venda! Favor verificar!"},
        {"crediário de 100 num plano de 0,01",
         [](FechamentoPrevenda& f) {
             // Here a plan exists but adds to 0,01 against 100 of crediário, so checking only that
             // the plan is not empty would let it through.
             f.valores.rdinheiro = Moeda();
             f.valores.rcrediario = reais(100);
             f.plano = {prestacao(1, {2025, 2, 5}, 0.01)};
         },
         "Os valores informados nas parcelas não confere com o valor total desta venda! Favor verificar!"},
        {"total fora do limite", [](FechamentoPrevenda& f) { f.valores.rtotal = Moeda::deDecimilesimos(9100000000000000000); },
         "O valor de total está fora do limite aceito!"},
    };
    for (const Caso& c : casos) {
        // A new closing for each row, since the change alters it. The header p can be reused
        // because no refusal may have removed the pre-sale.
        FechamentoPrevenda f = fechamento(p);
        f.valores.rdinheiro = reais(100);
        c.mudar(f);
        try {
            prevenda::postarPrevenda(b.conexao, b.econexao2, f);
            ADD_FAILURE() << c.nome;
        } catch (const vendas::RecusaVenda& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(c.texto)) << c.nome;
        }
    }
    // Checked once after the loop: no sale from any of the rows, and the pre-sale still waiting.
    EXPECT_EQ(contar(QStringLiteral("c000048")), 0);
    EXPECT_EQ(contar(QStringLiteral("c000074")), 1);
}

// Only cash: no receivable at all; only convênio: the plan becomes receivables.
TEST_F(PrevendaTeste, ReceberSoComCrediarioOuConvenio) {
    gravar(prevendaPdv("000015"));
    gravar(prevendaPdv("000016"));
    // The list is read once for both closings. Posting 000015 removes only its own header, so
    // l[1], which is 000016, is still good for the second.
    std::vector<prevenda::Prevenda> l = prevenda::listarPrevendas(b.conexao);
    FechamentoPrevenda a = fechamento(l[0]);
    a.valores.rdinheiro = reais(100);
    prevenda::postarPrevenda(b.conexao, b.econexao2, a);
    EXPECT_EQ(contar(QStringLiteral("c000049")), 0);

    // 90 in convênio and 10 in cash. Unlike a crediário sale, the cash part gets no "/00"
    // receivable: the expected rows are only the three instalments of 30.
    FechamentoPrevenda c = fechamento(l[1]);
    c.codigo = QStringLiteral("000322");
    c.valores.rconvenio = reais(90);
    c.valores.rdinheiro = reais(10);
    c.plano = {prestacao(1, {2025, 2, 5}, 30, "CONVENIO"), prestacao(2, {2025, 3, 5}, 30, "CONVENIO"),
               prestacao(3, {2025, 4, 5}, 30, "CONVENIO")};
    prevenda::postarPrevenda(b.conexao, b.econexao2, c);
    EXPECT_EQ(b.texto(QStringLiteral("select list(CODIGO || ':' || TIPO || ':' || VALOR_ATUAL, ' ; ') from "
                                     "(select * from c000049 order by CODIGO)")),
              QStringLiteral("000322/01:CONVENIO:30.00000000000000 ; 000322/02:CONVENIO:30.00000000000000 ; "
                             "000322/03:CONVENIO:30.00000000000000"));
    // The first sale also wrote a cash row, so the filter on the sale code in HISTORICO keeps only
    // this one's: 3 for the cash and 40 for the convênio.
    EXPECT_EQ(b.texto(QStringLiteral("select list(MOVIMENTO, ',') from (select * from c000044 where HISTORICO "
                                     "containing '000322' order by CODIGO)")),
              QStringLiteral("3,40"));
}

// Two desks close the same pre-sale: one sale, and at the second desk the
// message with nothing written; the same when another desk deletes it while
// this one is posting.
TEST_F(PrevendaTeste, FechadaUmaVezSo) {
    gravar(prevendaPdv());
    // The second desk gets the same pair of connections that postarPrevenda takes elsewhere: an
    // explicit one for the sale and an auto-commit one for drawing codes, so that a code drawn
    // does not depend on the sale's transaction.
    db::Conexao outro{db::Modo::Explicito};
    outro.abrir(b.banco.parametros());
    db::Conexao outroCodigos{db::Modo::AutoCommit};
    outroCodigos.abrir(b.banco.parametros());

    FechamentoPrevenda f = fechamento(unica());
    f.valores.rdinheiro = reais(100);
    // Both closings are built while the pre-sale is still open, as two screens showing it would
    // hold it. Only the sale code differs, so the refusal of f cannot come from a repeated code.
    FechamentoPrevenda g = f;
    g.codigo = QStringLiteral("000322");
    prevenda::postarPrevenda(outro, outroCodigos, g);
    try {
        prevenda::postarPrevenda(b.conexao, b.econexao2, f);
        ADD_FAILURE() << "closed twice";
    } catch (const vendas::RecusaVenda& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Esta pré-venda já foi fechada ou excluída em outro caixa! Nada foi gravado."));
    }
    // One cash row and two items: what the first desk wrote, with nothing added by the refused
    // one.
    EXPECT_EQ(contar(QStringLiteral("c000048")), 1);
    EXPECT_EQ(contar(QStringLiteral("c000044")), 1);
    EXPECT_EQ(contar(QStringLiteral("c000032")), 2);

    // deleted at another desk while this one posts: it waits for that desk and refuses
    gravar(prevendaPdv("000016"));
    // The closing must be built before the deletion below, because it needs the header and the
    // items to be readable.
    FechamentoPrevenda h = fechamento(unica());
    h.codigo = QStringLiteral("000323");
    h.valores.rdinheiro = reais(100);
    db::repetirEmConflito(outro, [&] {});
    {
        // The deletion is run but not committed, so the other desk holds the row when this one
        // starts to post. It has to happen before the thread starts, or the posting might get to
        // the row first and there would be nothing to wait for. The braces end the query before
        // the thread commits on its connection.
        db::Consulta q(outro, QStringLiteral("delete from c000074 where CODIGO = '000016'"));
        q.executar();
    }
    // The commit comes from a second thread because the main one is blocked inside postarPrevenda.
    // The 300 ms give the posting time to reach the locked row; until the join, only this thread
    // uses the connection "outro".
    std::thread confirma([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outro.confirmar();
    });
    // An EXPECT_ macro, not ASSERT_: the test must go on to the join, since destroying a thread
    // that was not joined ends the program.
    EXPECT_THROW(prevenda::postarPrevenda(b.conexao, b.econexao2, h), vendas::RecusaVenda);
    confirma.join();
    EXPECT_EQ(contar(QStringLiteral("c000048")), 1);
    EXPECT_EQ(contar(QStringLiteral("c000032")), 2);
}

// Each write fails in turn: nothing stays, the header deletion included, the
// pre-sale is still listed, and the codes drawn stay spent.
TEST_F(PrevendaTeste, FalhaEmCadaGravacaoNaoDeixaNada) {
    // Created once and raised by the trigger that each round sets up. The triggers run before the
    // write, so the chosen statement fails at its first row.
    b.executar(QStringLiteral("create exception FALHA_TESTE 'falha injetada'"));
    gravar(prevendaPdv());
    const prevenda::Prevenda p = unica();
    const double saldo = b.real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'"));
    // Table and event of the write that fails in each round. The closing below has to reach all of
    // them: if a table were not written, its trigger would not fire, the posting would succeed and
    // the round would report a failure.
    const std::vector<std::pair<const char*, const char*>> alvos = {
        {"c000074", "delete"}, {"c000048", "insert"}, {"c000044", "insert"}, {"c000123", "insert"},
        {"c000049", "insert"}, {"c000040", "insert"}, {"c000032", "insert"}, {"c000025", "update"},
    };
    for (const auto& [tabela, evento] : alvos) {
        b.executar(QStringLiteral("create trigger T_FALHA for %1 before %2 as begin exception FALHA_TESTE; end")
                       .arg(QString::fromLatin1(tabela), QString::fromLatin1(evento)));
        // Four forms of payment, 10 + 10 + 60 + 20 = 100, together with a plan, a cheque and the
        // financing company, so that a single closing writes to every table in the list. A form
        // removed from here would leave its target without a write.
        FechamentoPrevenda f = fechamento(p);
        f.valores.rdinheiro = reais(10);
        f.valores.rchequeav = reais(10);
        f.valores.rcrediario = reais(60);
        f.valores.rfinanceira = reais(20);
        f.financeiraCodigo = QStringLiteral("050");
        f.financeiraNome = QStringLiteral("FINANCIA SA");
        f.financeiraData = QDate(2025, 2, 4);
        f.plano = {prestacao(1, {2025, 2, 5}, 60)};
        caixa::Cheque ch;
        ch.codigo = QStringLiteral("000777");
        ch.codcliente = f.codcliente;
        ch.codvenda = f.codigo;
        ch.emissao = ch.vencimento = QDate(2025, 1, 5);
        ch.codbanco = QStringLiteral("001");
        ch.numero = QStringLiteral("123456");
        ch.valor = reais(10);
        f.cheques = {ch};
        // Draws a code itself, so there are three draws per round: if this one gives 7, the failed
        // posting takes 8 and the draw after it must give 9. A result of 8 would mean the
        // posting's code was returned. As this holds for each target, the code is drawn before the
        // write that fails.
        const QString antes = core::codificaBloco(b.econexao2, QStringLiteral("000123"), 1).first();
        try {
            prevenda::postarPrevenda(b.conexao, b.econexao2, f);
            ADD_FAILURE() << tabela;
        } catch (const core::Erro& e) {
            // The general text replaces the database error, so the injected "falha injetada" must
            // not reach the user. Refusals have other texts, which this comparison would expose.
            EXPECT_EQ(e.texto(), kTextoErroPostagem) << tabela;
        }
        // Dropped before the checks and before the next round, which creates a trigger with the
        // same name.
        b.executar(QStringLiteral("drop trigger T_FALHA"));
        // The products table c000025 is not in this list because it holds the seed's products; its
        // last sale date and the stock are compared separately below.
        for (const char* t : {"c000048", "c000044", "c000123", "c000049", "c000040", "c000032"})
            EXPECT_EQ(contar(QString::fromLatin1(t)), 0) << tabela << " " << t;
        EXPECT_EQ(contar(QStringLiteral("c000025 where DATA_ULTIMAVENDA is not null")), 0) << tabela;
        EXPECT_EQ(b.real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'")), saldo);
        EXPECT_EQ(prevenda::listarPrevendas(b.conexao).size(), 1u) << tabela;
        // the finance-credit code drawn by the failed posting is not handed out again
        const QString depois = core::codificaBloco(b.econexao2, QStringLiteral("000123"), 1).first();
        EXPECT_EQ(depois.toInt(), antes.toInt() + 2) << tabela;
    }
}

// The store mode on crediário 300 and cash 100: the sale is a coupon's with
// its commission shares, the open instalments carry them and the paid down
// payment does not; a grid item lowers its grid row past 0 and its movement
// names it, a grid code without a row changes nothing and is not kept; the last
// sale dates stay as they were.
TEST_F(PrevendaTeste, LojaComissoesGradeEParcelas) {
    // The rates must be set before fechamento() reads the items. 5 and 3 fall on the two sides of
    // the split between P5 and P3.
    b.executar(QStringLiteral("update c000025 set COMISSAO = 5 where CODIGO = '000123'"));
    b.executar(QStringLiteral("update c000025 set COMISSAO = 3 where CODIGO = '000200'"));
    teste::PrevendaPdv pdvLoja = prevendaPdv();
    // 24 x 10 = 240 at rate 5 and 4 x 40 = 160 at rate 3, 400 in all. The shares are percentages
    // of the subtotal: 240 / 400 gives P5 = 60 and 160 / 400 gives P3 = 40.
    pdvLoja.itens = {{QStringLiteral("000123"), 24, 10}, {QStringLiteral("000200"), 4, 40}};
    gravar(pdvLoja);
    // Grid codes are put on the recorded items directly, between recording and reading. 999999 has
    // no row in c000021, 000002 has one.
    b.executar(QStringLiteral("update c000075 set CODGRADE = '999999' where CODPRODUTO = '000123'"));
    b.executar(QStringLiteral("update c000075 set CODGRADE = '000002' where CODPRODUTO = '000200'"));
    FechamentoPrevenda f = fechamento(unica());
    f.loja = true;
    f.valores.rdinheiro = reais(100);
    f.valores.rcrediario = reais(300);
    f.plano = {prestacao(1, {2025, 2, 5}, 100), prestacao(2, {2025, 3, 5}, 100), prestacao(3, {2025, 4, 5}, 100)};
    const prevenda::PrevendaPostada r = prevenda::postarPrevenda(b.conexao, b.econexao2, f);

    EXPECT_TRUE(r.financeiraLancto.isEmpty());
    EXPECT_EQ(b.texto(QStringLiteral("select CUPOM_FISCAL || '|' || P5 || '|' || P3 || '|' || NUMERO_CUPOM_FISCAL || "
                                     "'|' || coalesce(OBS, '') || '|' || TOTAL from c000048")),
              QStringLiteral("1|60.00000000000000|40.00000000000000|||400.0000000000000"));
    // The paid "/00" shows "nulo" for both shares and the three open instalments carry 60 and 40.
    // The shares are turned into text before coalesce so that "nulo" can stand in their place.
    EXPECT_EQ(b.texto(QStringLiteral("select list(CODIGO || ':' || SITUACAO || ':' || coalesce(P5 || '', 'nulo') || ':' || "
                                     "coalesce(P3 || '', 'nulo') || ':' || coalesce(NUMERO_CUPOM, ''), ' ; ') from "
                                     "(select * from c000049 order by CODIGO)")),
              QStringLiteral("000321/00:2:nulo:nulo: ; "
                             "000321/01:1:60.00000000000000:40.00000000000000: ; "
                             "000321/02:1:60.00000000000000:40.00000000000000: ; "
                             "000321/03:1:60.00000000000000:40.00000000000000:"));
    // The unknown grid code ends up as an empty text, not null: null would have shown as "nulo".
    // The known one is kept on the movement.
    EXPECT_EQ(b.texto(QStringLiteral("select list(CUPOM_ITEM || ':' || coalesce(CODGRADE, 'nulo'), ' ; ') from "
                                     "(select * from c000032 order by CUPOM_ITEM)")),
              QStringLiteral("001: ; 002:000002"));
    // Row 000002 is lowered by the 4 sold and ends at -4, so the grid stock may go below zero; row
    // 000001 keeps its 3 because no item names it.
    EXPECT_EQ(b.texto(QStringLiteral("select list(CODIGO || ':' || ESTOQUE, ' ; ') from "
                                     "(select * from c000021 order by CODIGO)")),
              QStringLiteral("000001:3.000000000000000 ; 000002:-4.000000000000000"));
    EXPECT_EQ(contar(QStringLiteral("c000025 where DATA_ULTIMAVENDA is not null")), 0);
    EXPECT_EQ(contar(QStringLiteral("c000074")), 0);

    // the shares themselves: the plain sums without a subtotal, no rounding
    std::vector<prevenda::ItemPrevenda> itens(3);
    // The three rates show where the split lies: 5 and 7 count for P5, 4.99 already counts for P3.
    // That gives 10 + 0.5 = 10.5 on one side and 20 on the other.
    itens[0].COMISSAO = 5, itens[0].TOTAL = reais(10);
    itens[1].COMISSAO = 4.99, itens[1].TOTAL = reais(20);
    itens[2].COMISSAO = 7, itens[2].TOTAL = reais(0.5);
    const prevenda::Comissoes semSubtotal = prevenda::comissoes(itens, Moeda());
    EXPECT_EQ(semSubtotal.p5, reais(10.5));
    EXPECT_EQ(semSubtotal.p3, reais(20));
    // With a subtotal of 30.5 the same sums become percentages: 10.5 / 30.5 = 34.4262 and 20 /
    // 30.5 = 65.5738. A zero subtotal, as above, cannot be divided by and gives the plain sums
    // instead.
    const prevenda::Comissoes terco = prevenda::comissoes(itens, reais(30.5));
    EXPECT_EQ(terco.p5, reais(34.4262));
    EXPECT_EQ(terco.p3, reais(65.5738));
}

// The store mode's own writes fail in turn: nothing stays, the grid stock
// and the header included.
TEST_F(PrevendaTeste, LojaFalhaEmCadaGravacaoNaoDeixaNada) {
    b.executar(QStringLiteral("create exception FALHA_TESTE 'falha injetada'"));
    b.executar(QStringLiteral("update c000004 set NOTAFISCAL = '120' where CODIGO = '000001'"));
    teste::PrevendaPdv troca = prevendaPdv();
    // One unit given back at 10 lowers the total from 100 to 90, which the 30 in cash and 60 in
    // crediário below pay exactly. It also gives the exchange pair a returned item for its entry
    // invoice.
    troca.itens.push_back({QStringLiteral("000123"), -1, 10});
    gravar(troca);
    b.executar(QStringLiteral("update c000075 set CODGRADE = '000001' where CODPRODUTO = '000200'"));
    const prevenda::Prevenda p = unica();
    // Only writes that the store mode adds or shares. c000048 appears twice, for its insert and
    // for an update; as the table starts empty, that update can only meet a row the same posting
    // inserted, so its round fails late, with much already written.
    const std::vector<std::pair<const char*, const char*>> alvos = {
        {"c000074", "delete"}, {"c000048", "insert"}, {"c000044", "insert"}, {"c000049", "update"},
        {"c000021", "update"}, {"c000032", "insert"}, {"c000004", "update"}, {"c000061", "insert"},
        {"c000062", "insert"}, {"c000048", "update"},
    };
    for (const auto& [tabela, evento] : alvos) {
        b.executar(QStringLiteral("create trigger T_FALHA for %1 before %2 as begin exception FALHA_TESTE; end")
                       .arg(QString::fromLatin1(tabela), QString::fromLatin1(evento)));
        FechamentoPrevenda f = fechamento(p);
        f.loja = true;
        f.valores.rdinheiro = reais(30);
        f.valores.rcrediario = reais(60);
        f.plano = {prestacao(1, {2025, 2, 5}, 60)};
        prevenda::VendaNotaLoja v;
        v.codigo = f.codigo;
        v.itens = f.itens;
        // The invoices are prepared with the trigger already in place and outside the try.
        // Preparing must therefore not write to the target table, or the exception would escape
        // and fail the test. The callback accepts the proposed number as it is.
        f.notas = *prevenda::prepararNotasLoja(b.conexao, b.econexao2, prevenda::ModeloNotaLoja::Troca, v,
                                               [](const QString& proposto) { return proposto; }, QTime(9, 0));
        try {
            prevenda::postarPrevenda(b.conexao, b.econexao2, f);
            ADD_FAILURE() << tabela;
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), kTextoErroPostagem) << tabela;
        }
        b.executar(QStringLiteral("drop trigger T_FALHA"));
        for (const char* t : {"c000048", "c000044", "c000049", "c000032", "c000061", "c000062"})
            EXPECT_EQ(contar(QString::fromLatin1(t)), 0) << tabela << " " << t;
        // The grid row starts at 3 and one unit is sold from it, so a change that survived the
        // failure would show as 2.
        EXPECT_EQ(b.real(QStringLiteral("select ESTOQUE from c000021 where CODIGO = '000001'")), 3) << tabela;
        // The invoice counter belongs to the same transaction as the sale: a failed posting must
        // leave it at 120, unlike the codes drawn on the other connection, which stay spent.
        EXPECT_EQ(b.texto(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")),
                  QStringLiteral("120"))
            << tabela;
        EXPECT_EQ(prevenda::listarPrevendas(b.conexao).size(), 1u) << tabela;
    }
}

// The store's invoices ride in the closing's posting. The single invoice
// carries every item with its sign (a quantity-0 item at unit price 0), the
// sale's products value, total and discount, and the ICMS of the items with a
// rate; a typed 45 is 000045 and the counter still moves one from its own
// value. The pair on a sale without returned goods writes an empty entry
// invoice. A number another desk took meanwhile writes nothing.
TEST_F(PrevendaTeste, LojaNotasNaPostagem) {
    b.executar(QStringLiteral("update c000004 set NOTAFISCAL = '120' where CODIGO = '000001'"));
    b.executar(QStringLiteral("update c000025 set ALIQUOTA = 18 where CODIGO = '000200'"));
    b.executar(QStringLiteral("update c000025 set ALIQUOTA = 0 where CODIGO = '000123'"));
    teste::PrevendaPdv pdvLoja = prevendaPdv();
    pdvLoja.desconto = 5;
    // 1 x 100, 2 returned at 15 and a zero quantity: 100 - 30 + 0 = 70 of products, less the
    // discount of 5 gives the 65 to pay. Only the first product has a rate, so the ICMS base is
    // 100 and the tax 18, with the return not deducted from the base.
    pdvLoja.itens = {{QStringLiteral("000200"), 1, 100}, {QStringLiteral("000123"), -2, 15},
                     {QStringLiteral("000123"), 0, 10}};
    gravar(pdvLoja);
    const prevenda::Prevenda p = unica();
    FechamentoPrevenda f = fechamento(p);
    f.loja = true;
    f.valores.rdesconto2 = p.DESCONTO;
    f.valores.rdinheiro = p.TOTAL;
    // The returned item is what makes the exchange pair the first choice. Without it, quantities 1
    // and 0 lead to the single invoice, so a zero does not count as goods given back.
    EXPECT_EQ(prevenda::modeloNotaInicial(f.itens), prevenda::ModeloNotaLoja::Troca);
    EXPECT_EQ(prevenda::modeloNotaInicial({f.itens[0], f.itens[2]}), prevenda::ModeloNotaLoja::NotaFiscal);

    // The sale's data for the invoices, filled separately from the closing. It is reused for the
    // two closings further on, where only the code and the items are replaced; the amounts stay
    // those of this first sale.
    prevenda::VendaNotaLoja v;
    v.codigo = f.codigo;
    v.data = f.data;
    v.codcliente = f.codcliente;
    v.subtotal = p.SUBTOTAL;
    v.desconto = p.DESCONTO;
    v.total = p.TOTAL;
    v.itens = f.itens;
    v.vfil_ssimples = QStringLiteral("S");
    QStringList propostos;
    // The callback stands for the number prompt: it notes what was proposed and answers 45. One
    // call is expected, with the counter's 120 padded to 000120, and the answer is padded the same
    // way to 000045.
    f.notas = *prevenda::prepararNotasLoja(
        b.conexao, b.econexao2, prevenda::ModeloNotaLoja::NotaFiscal, v,
        [&](const QString& proposto) {
            propostos << proposto;
            return std::optional<QString>(QStringLiteral("45"));
        },
        QTime(9, 30));
    EXPECT_EQ(propostos, QStringList{QStringLiteral("000120")});
    EXPECT_EQ(contar(QStringLiteral("c000061")), 0);  // asked, not written
    prevenda::postarPrevenda(b.conexao, b.econexao2, f);

    EXPECT_EQ(b.texto(QStringLiteral(
                  "select NUMERO || '|' || CFOP || '|' || MOVIMENTO || '|' || MODELO_NF || '|' || HORA || '|' || "
                  "VALOR_PRODUTOS || '|' || TOTAL_NOTA || '|' || DESCONTO || '|' || BASE_CALCULO || '|' || "
                  "VALOR_ICMS || '|' || INF2 from c000061")),
              QStringLiteral("000045|5102|S|01|09:30|70.00000000000000|65.00000000000000|5.000000000000000|"
                             "100.0000000000000|18.00000000000000|OPTANTE PELO SUPER SIMPLES"));
    EXPECT_EQ(b.texto(QStringLiteral("select list(QTDE || ':' || TOTAL || ':' || UNITARIO || ':' || CFOP || ':' || "
                                     "ICMS || ':' || CODLANCAMENTO, ' ; ') from (select * from c000062 order by CODIGO)")),
              QStringLiteral("1.000000000000000:100.0000000000000:100.0000000000000:5102:18.00000000000000:XXXXXX ; "
                             "-2.000000000000000:-30.00000000000000:15.00000000000000:5102:0.000000000000000:XXXXXX ; "
                             "0.000000000000000:0.000000000000000:0.000000000000000:5102:0.000000000000000:XXXXXX"));
    // The sale keeps the number of its invoice in NUMERO_CUPOM_FISCAL, the field that stays empty
    // when no invoice goes with it.
    EXPECT_EQ(b.texto(QStringLiteral("select NUMERO_CUPOM_FISCAL || '|' || CUPOM_FISCAL from c000048")),
              QStringLiteral("000045|1"));
    EXPECT_EQ(b.texto(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")),
              QStringLiteral("120"));  // a number typed below the counter leaves it

    // the pair without returned goods: an empty entry invoice, two counter steps
    teste::PrevendaPdv semTroca = prevendaPdv("000016");
    gravar(semTroca);
    const prevenda::Prevenda q = unica();
    FechamentoPrevenda g = fechamento(q);
    g.codigo = QStringLiteral("000322");
    g.loja = true;
    g.valores.rdinheiro = q.TOTAL;
    v.codigo = g.codigo;
    v.itens = g.itens;
    g.notas = *prevenda::prepararNotasLoja(b.conexao, b.econexao2, prevenda::ModeloNotaLoja::Troca, v,
                                           [](const QString& proposto) { return proposto; }, QTime(9, 31));
    prevenda::postarPrevenda(b.conexao, b.econexao2, g);
    // The pair takes two numbers in order, 000120 for the entry and 000121 for the exit, leaving
    // the counter at 122. The exit's total is 60 + 40 = 100 from its own two items, although
    // v.total still holds the 65 of the first sale. The sale row then names the exit invoice, not
    // the entry.
    EXPECT_EQ(b.texto(QStringLiteral("select list(NUMERO || ':' || MOVIMENTO || ':' || TOTAL_NOTA || ':' || "
                                     "(select count(*) from c000062 i where i.CODNOTA = n.CODIGO), ' ; ') from "
                                     "(select * from c000061 where NUMERO <> '000045' order by NUMERO) n")),
              QStringLiteral("000120:E:0.000000000000000:0 ; 000121:S:100.0000000000000:2"));
    EXPECT_EQ(b.texto(QStringLiteral("select NUMERO_CUPOM_FISCAL from c000048 where CODIGO = '000322'")),
              QStringLiteral("000121"));
    EXPECT_EQ(b.texto(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")),
              QStringLiteral("122"));

    // another desk took the number between the prompt and the posting
    gravar(prevendaPdv("000017"));
    FechamentoPrevenda h = fechamento(unica());
    h.codigo = QStringLiteral("000323");
    h.loja = true;
    h.valores.rdinheiro = reais(100);
    v.codigo = h.codigo;
    v.itens = h.itens;
    h.notas = *prevenda::prepararNotasLoja(b.conexao, b.econexao2, prevenda::ModeloNotaLoja::NotaFiscal, v,
                                           [](const QString& proposto) { return proposto; }, QTime(9, 32));
    // The rest depends on this number being the one proposed, so the test stops here if it is not.
    // Renumbering 000045 to 000122 then plays the other desk, after the prompt and before the
    // posting.
    ASSERT_EQ(h.notas.front().numero, QStringLiteral("000122"));
    b.executar(QStringLiteral("update c000061 set NUMERO = '000122' where NUMERO = '000045'"));
    try {
        prevenda::postarPrevenda(b.conexao, b.econexao2, h);
        ADD_FAILURE() << "a number used twice";
    } catch (const vendas::RecusaVenda& e) {
        // The refusal names the number, so the user can choose another; it must not be turned into
        // the general posting error.
        EXPECT_EQ(e.texto(), QStringLiteral("A nota fiscal 000122 já foi emitida! Informe outro número."));
    }
    // Still the two earlier sales and their three invoices, with the counter at 122 and the
    // pre-sale open for another attempt.
    EXPECT_EQ(contar(QStringLiteral("c000048")), 2);
    EXPECT_EQ(contar(QStringLiteral("c000061")), 3);
    EXPECT_EQ(b.texto(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")),
              QStringLiteral("122"));
    EXPECT_EQ(prevenda::listarPrevendas(b.conexao).size(), 1u);
}

// Deletion takes the items the screen shows (number and date), not rows of
// another pre-sale that reuse the number; the client change moves header and
// items; both refuse a pre-sale already gone.
// A store-mode pre-sale that is only an exchange (goods given back, nothing
// taken) has a total below zero and no discount: it closes, with no discount
// message in the way.
TEST_F(PrevendaTeste, LojaSoTrocaFecha) {
    teste::PrevendaPdv pdvLoja = prevendaPdv();
    pdvLoja.itens = {{QStringLiteral("000123"), -2, 15}};
    gravar(pdvLoja);
    FechamentoPrevenda f = fechamento(unica());
    f.loja = true;
    // Two units back at 15 make a total of -30. No payment is filled in, and zero is enough to
    // cover a negative total. The discount is also zero, which is greater than a subtotal of -30,
    // so the rule "discount above subtotal" must not be applied to this case as a bare comparison.
    ASSERT_LT(f.valores.rtotal, Moeda());
    EXPECT_NO_THROW(prevenda::postarPrevenda(b.conexao, b.econexao2, f));
    EXPECT_EQ(contar(QStringLiteral("c000048")), 1);
}

TEST_F(PrevendaTeste, ExcluirETrocarCliente) {
    gravar(prevendaPdv());
    teste::PrevendaPdv antiga = prevendaPdv("000015");
    antiga.codigo = QStringLiteral("000015");
    {
        // an old item with the same number on another day, left by an earlier pre-sale
        db::Consulta q(pdv, QStringLiteral("insert into c000075 (CODIGO, CODNOTA, CODPRODUTO, QTDE, DATA, NUMERONOTA, "
                                           "CODCLIENTE) values ('900000', '000015', '000123', 1, '2024-12-01', "
                                           "'000015', '000001')"));
        q.executar();
        pdv.confirmar();
    }
    // Three items now carry the number 000015, but only two have the header's date. The counts
    // below separate them: the client change must touch two, and the row coded 900000 must keep
    // client 000001.
    const prevenda::Prevenda p = unica();
    prevenda::trocarCliente(b.conexao, p.CODIGO, p.DATA, QStringLiteral("999999"));
    EXPECT_EQ(unica().CODCLIENTE, QStringLiteral("999999"));
    EXPECT_EQ(contar(QStringLiteral("c000075 where CODCLIENTE = '999999'")), 2);
    EXPECT_EQ(contar(QStringLiteral("c000075 where CODIGO = '900000' and CODCLIENTE = '000001'")), 1);

    prevenda::excluirPrevenda(b.conexao, p.CODIGO, p.DATA);
    EXPECT_EQ(contar(QStringLiteral("c000074")), 0);
    EXPECT_EQ(b.texto(QStringLiteral("select list(CODIGO) from c000075")), QStringLiteral("900000"));

    // The header no longer exists, so both calls have to raise a refusal instead of quietly
    // changing zero rows. The remaining item with the same number must not make them succeed.
    EXPECT_THROW(prevenda::excluirPrevenda(b.conexao, p.CODIGO, p.DATA), vendas::RecusaVenda);
    EXPECT_THROW(prevenda::trocarCliente(b.conexao, p.CODIGO, p.DATA, QStringLiteral("000001")), vendas::RecusaVenda);
}

// conferirPagamento checks the payments and adjusts them: change is taken out of the cash, so that
// the forms recorded add to the total. The second half follows the discount that needs a release.
TEST(ConferenciaPagamento, TrocoFaltaEDesconto) {
    // Expected outcome per row: whether the closing goes on, the cash left in v afterwards, the
    // change and the message. In the check below only exactly -1 means that no change is given;
    // another negative value, such as -0.0005, is compared as an amount.
    struct Caso {
        const char* nome;
        double total, dinheiro, cartao, desconto;
        bool segue;
        double dinheiroGravado, troco;  // troco < 0: none shown
        const char* mensagem;
    };
    // The cash recorded is the cash paid less the change: 150 - 50 = 100. With 110 on the card and
    // no cash, the change of 10 leaves the cash at -10, and 110 - 10 is again 100. A gap of 0.0005
    // is tolerated and works the other way: the change is -0.0005 and the cash is raised from
    // 99.9995 to 100.
    const Caso casos[] = {
        {"dinheiro 150 em 100", 100, 150, 0, 0, true, 100, 50, ""},
        {"cartão 110 sem dinheiro", 100, 0, 110, 0, true, -10, 10, ""},
        {"exato", 100, 60, 40, 0, true, 60, -1, ""},
        {"dinheiro 80 em 100", 100, 80, 0, 0, false, 80, -1,
         "O Somatório dos valores pagos é inferior ao total da venda!"},
        {"falta de um milésimo passa", 100, 99.9995, 0, 0, true, 100, -0.0005, ""},
    };
    for (const Caso& c : casos) {
        vendas::ValoresVenda v;
        v.rsubtotal = v.rtotal = reais(c.total);
        v.rdinheiro = reais(c.dinheiro);
        v.rcartaocred = reais(c.cartao);
        // v is changed in place, so its cash is read after the call. The limit 0 switches the
        // discount check off, and the callback that refuses would make a release asked by mistake
        // visible.
        const prevenda::ConferenciaPagamento r =
            prevenda::conferirPagamento(v, Moeda(), 0, [](const QString&, int) { return false; });
        EXPECT_EQ(r.segue, c.segue) << c.nome;
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(v.rdinheiro, reais(c.dinheiroGravado)) << c.nome;
        if (c.troco == -1)
            EXPECT_FALSE(r.troco) << c.nome;
        else
            EXPECT_EQ(r.troco, reais(c.troco)) << c.nome;
    }

    // a discount raised at the desk past DESCONTO_TOTALNOTA asks the release at level 3
    std::vector<std::pair<QString, int>> pedidos;
    // Switches the answer of the callback between calls, while the list keeps every request, so
    // the test can tell a pass without a question from a pass that was granted.
    bool concede = false;
    auto liberar = [&](const QString& op, int nivel) {
        pedidos.emplace_back(op, nivel);
        return concede;
    };
    // The same v goes through five calls. Cash is set equal to the total each time, so there is no
    // change or shortage to take out and the discount alone decides the result.
    vendas::ValoresVenda v;
    v.rsubtotal = reais(100);
    v.rdesconto2 = reais(6);
    v.rtotal = v.rdinheiro = reais(94);
    // The second argument is the discount the pre-sale already had. 6 is above the limit of 5, but
    // it was not raised at the desk, so no release is asked.
    EXPECT_TRUE(prevenda::conferirPagamento(v, reais(6), 5, liberar).segue);  // the point of sale's own discount
    EXPECT_TRUE(pedidos.empty());
    v.rdesconto2 = reais(5);
    v.rtotal = v.rdinheiro = reais(95);
    EXPECT_TRUE(prevenda::conferirPagamento(v, Moeda(), 5, liberar).segue);  // within the setting
    EXPECT_TRUE(pedidos.empty());
    // One cent over the limit: 5 passed above, 5.01 asks. Equality is therefore still within the
    // setting.
    v.rdesconto2 = reais(5.01);
    v.rtotal = v.rdinheiro = reais(94.99);
    const prevenda::ConferenciaPagamento recusada = prevenda::conferirPagamento(v, Moeda(), 5, liberar);
    EXPECT_FALSE(recusada.segue);
    EXPECT_EQ(recusada.mensagem, QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0], std::make_pair(QStringLiteral("Desconto Nota"), 3));
    concede = true;
    EXPECT_TRUE(prevenda::conferirPagamento(v, Moeda(), 5, liberar).segue);
    // Set back to refusing, so that the last call can pass only if no release is asked; the count
    // of requests stays at two.
    concede = false;
    EXPECT_TRUE(prevenda::conferirPagamento(v, Moeda(), 0, liberar).segue);  // 0: no limit, as for the sale
    EXPECT_EQ(pedidos.size(), 2u);
}

// The number is padded to six digits, followed by the two-digit year and a letter for the
// instalment's order, 1 to 26 for A to Z. From 27 on there is no letter left and the number ends
// at the year. A number with seven digits is not cut.
TEST(NumeroDuplicata, OrdemAnoELetra) {
    const QDate d(2024, 3, 10);
    EXPECT_EQ(prevenda::numeroDuplicata(15, d, 1), QStringLiteral("000015/24A"));
    EXPECT_EQ(prevenda::numeroDuplicata(15, d, 2), QStringLiteral("000015/24B"));
    EXPECT_EQ(prevenda::numeroDuplicata(15, d, 3), QStringLiteral("000015/24C"));
    EXPECT_EQ(prevenda::numeroDuplicata(15, d, 26), QStringLiteral("000015/24Z"));
    EXPECT_EQ(prevenda::numeroDuplicata(15, d, 27), QStringLiteral("000015/24"));
    EXPECT_EQ(prevenda::numeroDuplicata(1234567, d, 1), QStringLiteral("1234567/24A"));
}

}  // namespace

namespace {

// Adds payment conditions to the base fixture, for the builders that read them from the database.
class PlanoPrevendaTeste : public PrevendaTeste {
protected:
    // The override replaces the base version, so it has to be called first: it prepares the
    // formats, the connection and the seed. Condition 000001 has two instalments of 50 %, the
    // second with 10 % interest; 000002 has a header and no instalments, for the refusal.
    void SetUp() override {
        PrevendaTeste::SetUp();
        for (const char* s : {
                 "insert into c000015 (CODIGO, CONDPGTO) values ('000001', '30/60 COM JUROS')",
                 "insert into c000016 (CODIGO, CODCONDPGTO, DIAS, PERCENTUAL, JUROS) values ('000001', '000001', 30, "
                 "50, 0)",
                 "insert into c000016 (CODIGO, CODCONDPGTO, DIAS, PERCENTUAL, JUROS) values ('000002', '000001', 60, "
                 "50, 10)",
                 "insert into c000015 (CODIGO, CONDPGTO) values ('000002', 'VAZIA')",
             })
            b.executar(QString::fromLatin1(s));
    }
};

// Covers the two ways of building a plan, by number of instalments and by a stored condition, and
// the difference shown when its rows no longer match the amount. A single variable is reassigned,
// so each block of checks speaks of the last plan built.
TEST_F(PlanoPrevendaTeste, BuildersEDiferenca) {
    // The 31st is chosen for the short months. The due dates are 28 February and 30 April, each
    // counted from the desk date; counting on from the previous due date would have slipped to the
    // 28th and stayed there.
    const QDate desk(2025, 1, 31);
    // equal instalments in cents, the remainder on the last, monthly from the desk date
    prevenda::PlanoPrevenda p = prevenda::planoEmParcelas(3, QStringLiteral("000321"), desk, reais(100), Moeda(),
                                                          QStringLiteral("2"));
    ASSERT_EQ(p.linhas.size(), 3u);
    // 100 / 3 is cut to 33.33, and the last row takes what is left: 100 - 66.66 = 33.34. The sum
    // is therefore exact and the difference starts at zero.
    EXPECT_EQ(p.linhas[0].VALOR, reais(33.33));
    EXPECT_EQ(p.linhas[2].VALOR, reais(33.34));
    EXPECT_EQ(p.linhas[0].VENCIMENTO.date(), QDate(2025, 2, 28));
    EXPECT_EQ(p.linhas[2].VENCIMENTO.date(), QDate(2025, 4, 30));
    EXPECT_EQ(p.linhas[1].DOCUMENTO, QStringLiteral("000321/2"));
    EXPECT_EQ(p.linhas[0].TIPO, QStringLiteral("CARTEIRA"));
    EXPECT_EQ(prevenda::diferencaDoPlano(p), Moeda());
    // a row edited in the grid shows in the difference
    p.linhas[1].VALOR = reais(30);
    // 33.33 + 30 + 33.34 = 96.67, which leaves 3.33 of the 100. The difference is positive when
    // the plan falls short.
    EXPECT_EQ(prevenda::diferencaDoPlano(p), reais(3.33));

    // a convênio-only closing plans the convênio; its type by pdv-loj
    p = prevenda::planoEmParcelas(3, QStringLiteral("000321"), desk, Moeda(), reais(90), QStringLiteral("2"));
    EXPECT_EQ(p.linhas[0].VALOR, reais(30));
    EXPECT_EQ(p.linhas[0].TIPO, QStringLiteral("CONVENIO"));
    // Same amounts, with only the last argument changed from 2 to 1: it decides whether a convênio
    // plan is typed CONVENIO or CARTEIRA.
    p = prevenda::planoEmParcelas(3, QStringLiteral("000321"), desk, Moeda(), reais(90), QStringLiteral("1"));
    EXPECT_EQ(p.linhas[0].TIPO, QStringLiteral("CARTEIRA"));

    // by condition: 50 % at 30 days and 50 % plus 10 % interest at 60
    p = prevenda::planoPorCondicao(b.conexao, QStringLiteral("30/60 com juros"), QStringLiteral("000321"),
                                   QDate(2025, 1, 5), reais(200), Moeda(), QStringLiteral("2"));
    ASSERT_EQ(p.linhas.size(), 2u);
    EXPECT_EQ(p.linhas[0].VALOR, reais(100));
    EXPECT_EQ(p.linhas[1].VALOR, reais(110));
    EXPECT_EQ(p.linhas[0].VENCIMENTO.date(), QDate(2025, 2, 4));
    EXPECT_EQ(p.linhas[1].VENCIMENTO.date(), QDate(2025, 3, 6));
    EXPECT_EQ(p.linhas[1].PRESTACAO, 2);
    // The plan's value stays at the 200 being financed although its rows add to 210. The
    // difference must still be zero, so interest added by the condition does not count as a
    // mismatch.
    EXPECT_EQ(p.valor, reais(200));
    EXPECT_EQ(prevenda::diferencaDoPlano(p), Moeda());
    p = prevenda::planoPorCondicao(b.conexao, QStringLiteral("30/60 COM JUROS"), QStringLiteral("000321"),
                                   QDate(2025, 1, 5), Moeda(), reais(100), QStringLiteral("2"));
    EXPECT_EQ(p.linhas[0].VALOR, reais(50));
    EXPECT_EQ(p.linhas[0].TIPO, QStringLiteral("CONVENIO"));

    // An unknown name and a condition without instalments are different refusals. In the second
    // case an empty plan must not be returned, since it would leave the amount without any due
    // date.
    const std::pair<const char*, const char*> recusas[] = {
        {"NENHUMA", "Condição de Pagamento não encontrada!"},
        {"VAZIA", "Esta Condição de Pagamento não possue parcelas! Seu cadastro não foi feito corretamente!"},
    };
    for (const auto& [nome, texto] : recusas) {
        try {
            prevenda::planoPorCondicao(b.conexao, QString::fromLatin1(nome), QStringLiteral("000321"), desk,
                                       reais(100), Moeda(), QStringLiteral("2"));
            ADD_FAILURE() << nome;
        } catch (const vendas::RecusaVenda& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(texto));
        }
    }
}

// One sheet per instalment, numbered through numeroDuplicata with the sequence 15 and the year of
// the desk date.
TEST_F(PlanoPrevendaTeste, FolhasDasDuplicatas) {
    core::Emitente e;
    e.fantasia = QStringLiteral("LOJA");
    e.telefone = QStringLiteral("(16) 3333-0000");
    e.cidade = QStringLiteral("ARARAQUARA");
    e.uf = QStringLiteral("SP");
    financeiro::SacadoDuplicata s;
    s.NOME = QStringLiteral("JOAO CLIENTE");
    const QDate desk(2024, 5, 2);
    // The rows are given out of order, 2, 1, 3. The sheets must come out by instalment, so letter
    // A belongs to the one due on 2 June, and the third, of 30, reads TRINTA REAIS.
    std::vector<financeiro::LinhaPlano> plano = {prestacao(2, {2024, 7, 2}, 35), prestacao(1, {2024, 6, 2}, 35),
                                                 prestacao(3, {2024, 8, 2}, 30)};
    const std::vector<financeiro::FolhaDuplicata> f =
        prevenda::folhasDuplicata(e, s, plano, desk, 15, {QStringLiteral("000321"), QStringLiteral("100,00"), {}});
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].duplicata_numero, QStringLiteral("000015/24A"));
    EXPECT_EQ(f[1].duplicata_numero, QStringLiteral("000015/24B"));
    EXPECT_EQ(f[2].duplicata_numero, QStringLiteral("000015/24C"));
    EXPECT_EQ(f[0].data_vencimento, QStringLiteral("02/06/2024"));
    EXPECT_EQ(f[0].data_emissao, QStringLiteral("02/05/2024"));
    EXPECT_EQ(f[0].emitente_telefone, QStringLiteral("Fone: (16) 3333-0000"));
    // The payer has only a name here, so the place of payment can only come from the issuer's city
    // and state.
    EXPECT_EQ(f[0].sacado_praca, QStringLiteral("ARARAQUARA/SP"));
    EXPECT_EQ(f[2].extenso, QStringLiteral("TRINTA REAIS."));
    EXPECT_EQ(f[0].fatura_numero, QStringLiteral("000321"));
    // An empty plan gives no sheets, not one blank sheet.
    EXPECT_TRUE(prevenda::folhasDuplicata(e, s, {}, desk, 15, {}).empty());
}

}  // namespace

namespace {

// Flattens the recorded dialogs into one text, kind, title and message joined by "|" and dialogs
// by " ## ". Comparing it checks the wording, the order and the number of dialogs at once; an
// empty text means that nothing was shown.
QString chamadas(const teste::DialogosRoteiro& d) {
    QStringList r;
    for (const teste::ChamadaDialogo& c : d.chamadas)
        r << c.tipo + QLatin1Char('|') + c.titulo + QLatin1Char('|') + c.texto;
    return r.join(QStringLiteral(" ## "));
}

// The question with 0,00 available, as chamadas() writes it. The line breaks mix \r and \n and the
// comparison is exact, so they must be kept as they stand.
const QString kLimiteZero = QStringLiteral("pergunta|Atenção|Este cliente possue um limite disponível de:\r ---> R$ "
                                           "0,00  <--- \nÉ necessário autorização para prosseguir! \nDeseja continuar?");

// The checkout's credit check: the limit question even for a cash pre-sale,
// never with LIMITE 0; the situations only with VENDA_LIMITE_CLIENTE 1.
TEST_F(PrevendaTeste, CreditoNoFechamentoDaLista) {
    // An open receivable of 100 for the client uses up a limit of 100. In the rows below the
    // available amount is thus the row's limit less 100: 0 for the limited client and -100 for the
    // one without a limit.
    b.executar(QStringLiteral("update c000007 set LIMITE = 100 where CODIGO = '000001'"));
    b.executar(QStringLiteral("insert into c000049 (CODIGO, CODCLIENTE, SITUACAO, VALOR_ATUAL, DATA_VENCIMENTO) "
                              "values ('000900/01', '000001', 1, 100, '2030-01-01')"));
    // A row holds the client's limit and situation, the setting, the scripted answers and
    // releases, and the outcome. The two lists are used up in order: an answer for each question,
    // and a release for each question answered yes.
    struct Caso {
        const char* nome;
        double limite;
        int situacao;
        bool limiteCliente;
        std::vector<bool> respostas;
        std::vector<bool> liberacoes;
        bool liberado;
        QString dialogos;
    };
    const QString bloqueado = QStringLiteral("pergunta|Atenção|Cliente com crédito bloqueado!, Deseja continuar?");
    const QString observacao = QStringLiteral("pergunta|Atenção|Cliente com crédito em Observação!, Deseja continuar?");
    const QString spc = QStringLiteral("pergunta|Atenção|Cliente com nome no SPC!, Deseja continuar?");
    const QString recusado = QStringLiteral(" ## erro|Aviso|Desculpe! Seu acesso não foi autorizado!");
    // A "no" ends the check with no release asked and no further message, while a refused release
    // adds the access error. When both apply, the situation is asked before the limit and each
    // needs its own release; a refusal on the first stops before the second. Situation 4 asks
    // nothing even with the setting on.
    const Caso casos[] = {
        {"limite esgotado, liberado", 100, 1, false, {true}, {true}, true, kLimiteZero},
        {"limite esgotado, não", 100, 1, false, {false}, {}, false, kLimiteZero},
        {"limite esgotado, recusado", 100, 1, false, {true}, {false}, false,
         kLimiteZero + QStringLiteral(" ## erro|Aviso|Desculpe! Seu acesso não foi autorizado!")},
        {"sem limite nada pergunta", 0, 1, false, {}, {}, true, QString()},
        {"bloqueado sem a configuração", 0, 3, false, {}, {}, true, QString()},
        {"bloqueado com a configuração", 0, 3, true, {true}, {true}, true, bloqueado},
        {"bloqueado e limite", 100, 3, true, {true, true}, {true, true}, true,
         bloqueado + QStringLiteral(" ## ") + kLimiteZero},
        {"observação, liberado", 0, 2, true, {true}, {true}, true, observacao},
        {"observação, não", 0, 2, true, {false}, {}, false, observacao},
        {"observação, recusado", 0, 2, true, {true}, {false}, false, observacao + recusado},
        {"observação sem a configuração", 0, 2, false, {}, {}, true, QString()},
        {"SPC, liberado", 0, 5, true, {true}, {true}, true, spc},
        {"SPC, recusado", 100, 5, true, {true}, {false}, false, spc + recusado},  // stops before the limit
        {"inativo não pergunta", 0, 4, true, {}, {}, true, QString()},
    };
    for (const Caso& c : casos) {
        teste::DialogosRoteiro d;
        d.respostas.assign(c.respostas.begin(), c.respostas.end());
        std::vector<bool> liberacoes = c.liberacoes;
        std::vector<std::pair<QString, int>> pedidos;
        // The limit is taken from this object, which varies by row, while the amount owed is read
        // from the database under the client's code.
        vendas::Contraparte cl;
        cl.codigo = QStringLiteral("000001");
        cl.situacao = c.situacao;
        cl.limite = reais(c.limite);
        const vendas::ResultadoCredito r = prevenda::verificarCreditoPrevenda(
            b.conexao, cl, c.limiteCliente, d, [&](const QString& op, int nivel) {
                pedidos.emplace_back(op, nivel);
                // When the list has run out the answer is no, so a release that a row did not
                // foresee shows up as a refusal instead of passing unnoticed.
                const bool sim = !liberacoes.empty() && liberacoes.front();
                if (!liberacoes.empty())
                    liberacoes.erase(liberacoes.begin());
                return sim;
            });
        EXPECT_EQ(r.liberado, c.liberado) << c.nome;
        EXPECT_EQ(chamadas(d), c.dialogos) << c.nome;
        // Checked for the refused rows too: the available amount is filled in even when the
        // situation already stopped the check.
        EXPECT_EQ(r.disponivel, reais(c.limite - 100)) << c.nome;
        // the situation questions carry the error icon, the limit question the warning one
        for (const teste::ChamadaDialogo& ch : d.chamadas) {
            if (ch.tipo == QLatin1String("pergunta")) {
                EXPECT_EQ(ch.icone, ch.texto.startsWith(QStringLiteral("Cliente com")) ? core::IconePergunta::Pare
                                                                                          : core::IconePergunta::Aviso)
                    << c.nome;
            }
        }
        for (const auto& [op, nivel] : pedidos) {
            EXPECT_EQ(op, QStringLiteral("Liberar venda")) << c.nome;
            EXPECT_EQ(nivel, 4) << c.nome;
        }
    }
}

// The closing's credit step: only with crediário or convênio and the setting.
TEST(CreditoFechamento, SituacoesELimite) {
    // Here the client's data is supplied ready-made, the available amount included, so the check
    // runs without a database.
    struct Caso {
        const char* nome;
        double crediario, convenio;
        int situacao;
        double limite, disponivel;
        std::vector<bool> respostas;
        bool libera;
        bool segue;
        const char* dialogos;
    };
    // Unlike the check on the list, situations 3 and 5 end the closing with an error and offer no
    // release, but only when part is paid by crediário or convênio. Situation 2 asks and shows the
    // client's notes. The limit concerns crediário alone: 50 in convênio passes with 10 available,
    // while 50 in crediário asks and then needs a release.
    const Caso casos[] = {
        {"bloqueado em dinheiro passa", 0, 0, 3, 0, 0, {}, false, true, ""},
        {"bloqueado com crediário", 50, 0, 3, 0, 0, {}, false, false,
         "erro|Atenção|Cliente com crédito bloqueado! Não será possível prosseguir com o fechamento!"},
        {"SPC com crediário", 50, 0, 5, 0, 0, {}, false, false,
         "erro|Atenção|Cliente no SPC! Não será possível prosseguir com o fechamento!"},
        {"observação, não", 0, 50, 2, 0, 0, {false}, false, false,
         "pergunta|Crédito em Observação|Cliente está com cadastro em observação: \rDEVE\n\n\n\n\nDeseja prosseguir "
         "com a venda?"},
        {"convênio não vê o limite", 0, 50, 1, 100, 10, {}, false, true, ""},
        {"crediário acima do limite, liberado", 50, 0, 1, 100, 10, {true}, true, true,
         "pergunta|Atenção|Este cliente possue um limite disponível de:\r ---> R$ 10,00  <--- \nÉ necessário "
         "autorização para prosseguir! \nDeseja continuar?"},
    };
    for (const Caso& c : casos) {
        teste::DialogosRoteiro d;
        d.respostas.assign(c.respostas.begin(), c.respostas.end());
        vendas::ValoresVenda v;
        v.rcrediario = reais(c.crediario);
        v.rconvenio = reais(c.convenio);
        vendas::ClienteFechamento cl;
        cl.situacao = c.situacao;
        // Only the first line of the notes is filled; the empty ones still take their line in the
        // message, which explains the run of \n in the expected text.
        cl.obs[0] = QStringLiteral("DEVE");
        cl.limite = reais(c.limite);
        cl.disponivel = reais(c.disponivel);
        // The release is granted only at level 4, so asking at another level would turn the last
        // row into a refusal.
        const bool segue = prevenda::conferirCreditoFechamento(
            v, cl, true, d, [&](const QString&, int nivel) { return nivel == 4 && c.libera; });
        EXPECT_EQ(segue, c.segue) << c.nome;
        EXPECT_EQ(chamadas(d), QString::fromUtf8(c.dialogos)) << c.nome;
    }
    // without VENDA_LIMITE_CLIENTE nothing is asked
    teste::DialogosRoteiro d;
    vendas::ValoresVenda v;
    v.rcrediario = reais(50);
    vendas::ClienteFechamento cl;
    cl.situacao = 3;
    // Situation 3 with crediário was refused above; with the setting off it passes. The empty
    // callback offers nothing to call, so this path must not ask for a release either.
    EXPECT_TRUE(prevenda::conferirCreditoFechamento(v, cl, false, d, {}));
    EXPECT_TRUE(d.chamadas.empty());
}

}  // namespace
