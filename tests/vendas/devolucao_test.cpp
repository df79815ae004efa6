/*
 * Runs the sale's rules for returned goods, for closing a sale whose total is not positive and for
 * importing quotes against a test database, and checks the rows they leave behind. Sold and
 * returned items go into the work table CL00001 under a terminal, numbered from a counter in the
 * shared sale context; a closing then reads those rows back and posts them to stock, sales,
 * instalments and cash. Each fixture builds on the return fixture and adds its own rows after the
 * base setup. Most tests have a second half about refusals, where the message must match and the
 * tables must be as they were before.
 */
#include "core/formatos.h"
#include "vendas/banco_venda.h"
#include "vendas/devolucao.h"
#include "vendas/fechamento_especial.h"
#include "vendas/itens_venda.h"
#include "vendas/orcamento_importacao.h"

#include <gtest/gtest.h>

#include <functional>

using core::Moeda;
using vendas::ItemVenda;
using vendas::NovoItem;

namespace {

// Dereferences the parsed amount without a check, so the literal has to parse.
Moeda reais(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// b is the database and ctx the open sale. The tests change both as they go, so item numbers and
// stock in a later step depend on the steps before it.
class Trocas : public ::testing::Test {
protected:
    teste::BancoVenda b;
    vendas::ContextoVenda ctx;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        ctx.vterminal_venda = QStringLiteral("001");
        ctx.cabecalho.lvenda_codigo = QStringLiteral("000077");
        ctx.cabecalho.lcliente_codigo = QStringLiteral("000001");
        ctx.cabecalho.lcliente_nome = QStringLiteral("JOAO CLIENTE");
        ctx.cabecalho.lvendedor_codigo = QStringLiteral("000001");
        ctx.cabecalho.lcaixa_codigo = QStringLiteral("000099");
        // The sale day is held twice, as a date and as text, and both must name the same day.
        // Serials sold or given back to their buyer are stamped with this header's client, sale
        // number and date.
        ctx.cabecalho.data = QDate(2025, 3, 20);
        ctx.cabecalho.lvenda_data = QStringLiteral("20/03/2025");
    }

    // Takes back a product at its current sale price. The product must exist, since the lookup is
    // dereferenced unchecked. lancarTroca moves ctx.vproximo_item on by itself, so unlike vender
    // this helper must not do it.
    ItemVenda devolver(const char* produto, double qtde, NovoItem::Tipo tipo = NovoItem::Tipo::Simples,
                       const char* escolhido = "", const char* serial = "", const char* desconto = "0") {
        vendas::Troca t;
        t.produto = *produtos::lerProdutoAtivo(b.conexao, QString::fromLatin1(produto));
        t.tipo = tipo;
        t.codigoEscolhido = QString::fromLatin1(escolhido);
        t.serialOuGrade = QString::fromLatin1(serial);
        t.qtde = qtde;
        t.unitario = t.produto.precovenda;
        t.desconto = reais(desconto);
        return vendas::lancarTroca(b.conexao, t, ctx);
    }
    // inserirItem leaves the counter alone, so the helper advances it after each row. The counter
    // belongs to ctx and not to the terminal: a sale at terminal 002 also uses up a number of
    // terminal 001. A negative quantity gives a negative total and is how a test makes a row of
    // kind 7.
    ItemVenda vender(const char* produto, double qtde, NovoItem::Tipo tipo = NovoItem::Tipo::Simples,
                     const char* escolhido = "", const QString& terminal = QStringLiteral("001")) {
        const auto p = produtos::lerProdutoAtivo(b.conexao, QString::fromLatin1(produto));
        NovoItem n;
        n.tipo = tipo;
        n.codigoEscolhido = QString::fromLatin1(escolhido);
        n.item.CODPRODUTO = p->codigo;
        n.item.PRODUTO = p->produto;
        n.item.QTDE = qtde;
        n.item.UNITARIO = p->precovenda;
        n.item.TOTAL = p->precovenda * qtde;
        const ItemVenda i = vendas::inserirItem(b.conexao, terminal, n, ctx);
        ++ctx.vproximo_item;
        return i;
    }
    // Joins the first column of each row with semicolons, so the SQL has to put all it wants to
    // show into one column and give an order when there can be several rows. No rows give an empty
    // string, which the tests use as "nothing was written".
    QString linhas(const QString& sql) {
        QStringList l;
        db::Consulta q(b.conexao, sql);
        while (q.proxima())
            l << q.texto(q.nomeColuna(0));
        b.conexao.confirmar();
        return l.join(QLatin1Char(';'));
    }
    double real(const QString& sql) { return b.real(sql); }
    QString texto(const QString& sql) { return b.texto(sql); }
    double grade(const char* codigo) {
        return real(QStringLiteral("select ESTOQUE from c000021 where CODIGO = '%1'").arg(QString::fromLatin1(codigo)));
    }
    // Shows situation, client name, client code, sale, sale date and price of a serial. Each
    // column that may be null has a coalesce because one null would turn the whole concatenation
    // into null; a price of -1 therefore means null and 0 a stored zero.
    QString serial(const char* codigo) {
        return texto(QStringLiteral("select SITUACAO || '|' || coalesce(CLIENTE, '-') || '|' || coalesce(CODCLIENTE, '-') "
                                    "|| '|' || coalesce(CODVENDA, '-') || '|' || coalesce(cast(cast(DATAVENDA as date) "
                                    "as varchar(10)), '-') || '|' || cast(coalesce(PRECOVENDA, -1) as integer) "
                                    "from c000022 where CODIGO = '%1'")
                         .arg(QString::fromLatin1(codigo)));
    }
};

// Two pieces at 10 less a discount of 1,5 come back as −18,50. Quantity and total are stored
// negative while the discount stays positive, so plain sums over the rows give the right sale
// total.
TEST_F(Trocas, ItemDevolvidoEntraNegativoComoTipo10EBaixaOTotal) {
    vender("000123", 3);
    const ItemVenda i = devolver("000123", 2, NovoItem::Tipo::Simples, "", "", "1,5");
    EXPECT_EQ(i.ITEM, QStringLiteral("002"));
    EXPECT_EQ(ctx.vproximo_item, 3);
    EXPECT_EQ(texto(QStringLiteral("select QTDE || '|' || TOTAL || '|' || DESCONTO || '|' || TIPO || '|' || "
                                   "coalesce(CODBARRAS, 'nulo') || coalesce(PISCOFINS, 'nulo') || "
                                   "coalesce(CODSUBGRUPO, 'nulo') from CL00001 where ITEM = '002'")),
              QStringLiteral("-2.000000000000000|-18.50000000000000|1.500000000000000|10|nulonulonulo"));
    const auto t = vendas::totalizar(vendas::lerItens(b.conexao, QStringLiteral("001")));
    EXPECT_EQ(t.rtotal, reais("11,5"));  // 30 sold − 18,50 back
    EXPECT_EQ(t.rqtde, 1.0);

    // nothing at or below zero comes back, and nothing is written
    for (double q : {0.0, -1.0}) {
        // ADD_FAILURE lets the loop go on to the next quantity, where FAIL would leave the test.
        try {
            devolver("000123", q);
            ADD_FAILURE() << q;
        } catch (const vendas::RecusaVenda& r) {
            EXPECT_EQ(r.texto(), QStringLiteral("Favor informar uma quantidade válida!"));
        }
    }
    EXPECT_EQ(real(QStringLiteral("select count(*) from CL00001")), 2.0);
}

// The return puts the goods back into stock as soon as the item is entered, without waiting for
// the sale to be closed.
TEST_F(Trocas, GradeESerialVoltamAoEstoqueNoCommitDoItem) {
    devolver("000200", 2, NovoItem::Tipo::Grade, "000002", "M");
    devolver("000300", 1, NovoItem::Tipo::Serial, "000002", "SN-002");
    // A second connection cannot see uncommitted changes, so finding the new stock and situation
    // through it proves that both returns were committed.
    db::Conexao outra;
    outra.abrir(b.banco.parametros());
    db::Consulta q(outra, QStringLiteral("select (select ESTOQUE from c000021 where CODIGO = '000002') as G, "
                                         "(select SITUACAO from c000022 where CODIGO = '000002') as S from rdb$database"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.real(QStringLiteral("G")), 2.0);
    EXPECT_EQ(q.inteiro(QStringLiteral("S")), 1);
    // Back in stock the serial has situation 1 and no buyer, sale or date left; its price becomes
    // 0, not null.
    EXPECT_EQ(serial("000002"), QStringLiteral("1|-|-|-|-|0"));

    // a serial back in stock cannot come back a second time
    try {
        devolver("000300", 1, NovoItem::Tipo::Serial, "000002", "SN-002");
        FAIL();
    } catch (const vendas::RecusaVenda& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Este serial já voltou ao estoque! O item não foi lançado."));
    }
    EXPECT_EQ(real(QStringLiteral("select count(*) from CL00001")), 2.0);
    // SN-002 was the one sold serial of this product, so once it is back there is none left to
    // offer for a return.
    EXPECT_EQ(vendas::seriaisVendidosDoProduto(b.conexao, QStringLiteral("000300")).size(), 0);
}

// Undoing a return has to reverse its stock effect as well as delete the row: the grid balance
// falls from 2 to 0, and the serial is sold again to the client in the header, which is why
// removerItem and cancelarItens are given it.
TEST_F(Trocas, RemoverOuCancelarATrocaDesfazADevolucao) {
    devolver("000200", 2, NovoItem::Tipo::Grade, "000002", "M");
    devolver("000300", 1, NovoItem::Tipo::Serial, "000002", "SN-002");
    ASSERT_EQ(grade("000002"), 2.0);
    vendas::removerItem(b.conexao, QStringLiteral("001"), QStringLiteral("001"), &ctx.cabecalho);
    EXPECT_EQ(grade("000002"), 0.0);
    vendas::cancelarItens(b.conexao, QStringLiteral("001"), &ctx.cabecalho);
    EXPECT_EQ(serial("000002"), QStringLiteral("2|JOAO CLIENTE|000001|000077|2025-03-20|900"));
    EXPECT_EQ(real(QStringLiteral("select count(*) from CL00001")), 0.0);

    // the returned serial was sold again at another terminal: the return can no longer be undone
    devolver("000300", 1, NovoItem::Tipo::Serial, "000002", "SN-002");
    // The counter is not set back by a removal or a cancellation. The two earlier returns took 001
    // and 002, so the return just entered is item 003, the number removed in the loop below.
    vender("000300", 1, NovoItem::Tipo::Serial, "000002", QStringLiteral("002"));
    const QString antes = serial("000002");
    // Runs removal first and cancellation second over the same leftover row. Both must refuse,
    // because undoing the return would take the serial away from the buyer at terminal 002; the
    // row and the serial therefore survive the first round for the second.
    for (int cancelar = 0; cancelar < 2; ++cancelar) {
        try {
            if (cancelar)
                vendas::cancelarItens(b.conexao, QStringLiteral("001"), &ctx.cabecalho);
            else
                vendas::removerItem(b.conexao, QStringLiteral("001"), QStringLiteral("003"), &ctx.cabecalho);
            ADD_FAILURE() << cancelar;
        } catch (const vendas::RecusaVenda& r) {
            EXPECT_EQ(r.texto(), QStringLiteral("O serial SN-002 desta devolução já foi vendido novamente! A devolução "
                                                "não pode ser desfeita."));
        }
    }
    EXPECT_EQ(real(QStringLiteral("select count(*) from CL00001 where TERMINAL = '001'")), 1.0);
    EXPECT_EQ(serial("000002"), antes);
    // a new sale screen still starts: the leftover goes, the serial stays with its buyer
    vendas::limparTerminal(b.conexao, b.econexao2, QStringLiteral("001"));
    EXPECT_EQ(real(QStringLiteral("select count(*) from CL00001 where TERMINAL = '001'")), 0.0);
    EXPECT_EQ(serial("000002"), antes);
}

// Looking up a returned product takes the text as typed: 123 finds nothing although 000123 exists.
// The full code, a barcode, a serial and a grid barcode are all accepted.
TEST_F(Trocas, BuscaDoProdutoDevolvidoNaoCompletaOCodigo) {
    using R = produtos::BuscaProduto::Resultado;
    // An empty produto means that no product is expected; a null QString compares equal to an
    // empty one. A grid row without stock still reports its product, along with a result of its
    // own.
    struct Caso {
        const char* texto;
        R resultado;
        const char* produto;
    } casos[] = {
        {"123", R::Nenhum, ""},
        {"000123", R::Produto, "000123"},
        {"7890000000017", R::Produto, "000123"},
        {"SN-001", R::Produto, "000300"},
        {"2000000000022", R::GradeSemEstoque, "000200"},  // grid row M has no stock
        {"2000000000015", R::Produto, "000200"},
    };
    for (const Caso& c : casos) {
        const auto r = vendas::buscarProdutoTroca(b.conexao, QString::fromLatin1(c.texto), false);
        EXPECT_EQ(r.resultado, c.resultado) << c.texto;
        EXPECT_EQ(r.produto ? r.produto->codigo : QString(), QString::fromLatin1(c.produto)) << c.texto;
    }
    // the item entry still pads
    EXPECT_EQ(produtos::buscarProduto(b.conexao, QStringLiteral("123"), false).resultado, R::Produto);
    // only sold serials can come back
    const auto vendidos = vendas::seriaisVendidosDoProduto(b.conexao, QStringLiteral("000300"));
    ASSERT_EQ(vendidos.size(), 1);
    EXPECT_EQ(vendidos.front().serial, QStringLiteral("SN-002"));
    // The serial with this code is still in stock, so it does not count as sold.
    EXPECT_FALSE(vendas::serialVendido(b.conexao, QStringLiteral("000001")));
}

// Adds what a closing needs: an open cash day, an account and a client region. The fixture has the
// same name as the struct it tests, so the struct has to be written with its namespace here.
class FechamentoEspecial : public Trocas {
protected:
    void SetUp() override {
        Trocas::SetUp();
        // The cash day is one day after the sale on purpose of telling them apart: cash entries
        // must carry 2025-03-21, while movements, sale and instalment carry 2025-03-20.
        b.executar(QStringLiteral("update c000045 set DATA = '2025-03-21', SITUACAO = 1 where CODIGO = '000099'"));
        b.executar(QStringLiteral("update c000001 set PLANO_OUTRAS_ENTRADAS = '100001'"));
        b.executar(QStringLiteral("update c000007 set CODREGIAO = '000004' where CODIGO = '000001'"));
    }
    // Reads the work rows at the moment of the call, so enter the items first; rows added later
    // are not part of the closing. The region is looked up from the client, the credit is passed
    // as a positive amount.
    vendas::FechamentoEspecial fechamento(vendas::OpcaoFechamento opcao, const char* credito) {
        vendas::FechamentoEspecial f;
        f.codvenda = QStringLiteral("000077");
        f.data = QDate(2025, 3, 20);
        f.codcliente = QStringLiteral("000001");
        f.nomecliente = QStringLiteral("JOAO CLIENTE");
        f.codregiao = vendas::lerClienteFechamento(b.conexao, f.codcliente).codregiao;
        f.codvendedor = QStringLiteral("000001");
        f.codcaixa = QStringLiteral("000099");
        f.terminal = QStringLiteral("001");
        f.opcao = opcao;
        f.credito = reais(credito);
        f.itens = vendas::lerItens(b.conexao, f.terminal);
        return f;
    }
    // Lists the stock movements in posting order. A null MOVIMENTO shows as -1, which is what a
    // row of kind 7 gets.
    QString movimentos() {
        return linhas(QStringLiteral("select CODPRODUTO || ' ' || coalesce(MOVIMENTO, -1) || ' ' || cast(QTDE as integer) "
                                     "|| ' ' || cast(MOVIMENTO_ESTOQUE as integer) || ' ' || cast(TOTAL as integer) || ' ' "
                                     "|| CODNOTA || NUMERONOTA || CODCLIENTE || CODVENDEDOR || ' ' || "
                                     "cast(cast(DATA as date) as varchar(10)) from c000032 order by CODIGO"));
    }
};

// The three options post the same stock movements and differ in the money. Zerar writes no sale,
// instalment or cash row. Credito writes a sale of 20, an instalment of −20 and a cash row with
// neither entry nor exit. Devolucao writes a sale of −20 and a cash exit of 20, with no
// instalment.
TEST_F(FechamentoEspecial, CadaOpcaoGravaSeusLancamentos) {
    // An empty string means that the table must have no rows for that option.
    struct Caso {
        vendas::OpcaoFechamento opcao;
        const char* venda;   // c000048
        const char* parcela; // c000049
        const char* caixa;   // c000044
    } casos[] = {
        {vendas::OpcaoFechamento::Zerar, "", "", ""},
        {vendas::OpcaoFechamento::Credito, "000077 2025-03-20 000001 000001 000099 20 20 TROCA DE MERCAD.- CREDIT.VALOR",
         "000077/01 000077 -20 -20 CRED.TROCA CREDIARIO 1 0 000004 2025-03-20 2025-03-20",
         "000099 000099 2025-03-21 0 0 -20 100001 4 Crédito Troca - Venda No. 000077 - JOAO CLIENTE"},
        {vendas::OpcaoFechamento::Devolucao, "000077 2025-03-20 000001 000001 000099 -20 -20 TROCA DE MERCAD.- DEVOL. VALOR",
         "", "000099 000099 2025-03-21 0 20 -20 100001 3 Devol. Valor Troca - Venda No. 000077 - JOAO CLIENTE"},
    };
    for (const Caso& c : casos) {
        // The cases share one database, so the tables and the grid balance are reset by hand. The
        // product balances in c000100 are not reset, so they are compared with a value read within
        // the same case.
        for (const char* s : {"delete from c000032", "delete from c000048", "delete from c000049", "delete from c000044",
                              "delete from CL00001", "update c000021 set ESTOQUE = 3 where CODIGO = '000001'"})
            b.executar(QString::fromLatin1(s));
        // The work rows are gone, so numbering starts again at 001.
        ctx.vproximo_item = 1;
        // one item sold, one of kind 7, two returned (the grid one at a full discount): the total is −20
        vender("000123", 1);
        // The total works out as 10 − 10 − (50 − 50) − 20 = −20.
        vender("000123", -1);
        devolver("000200", 1, NovoItem::Tipo::Grade, "000001", "P", "50");
        devolver("000123", 2);
        // Read after the items are entered and before posting, so the difference found later is
        // the work of the posting alone.
        const double saldo = real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'"));
        const auto f = fechamento(c.opcao, "20");
        // The expected rows below are written for a total of −20, so there is no point in going on
        // with another one.
        ASSERT_EQ(vendas::totalizar(f.itens).rtotal, reais("-20"));

        vendas::postarFechamentoEspecial(b.conexao, b.econexao2, f);
        // Quantities and totals are posted without sign; the direction is in MOVIMENTO_ESTOQUE, −1
        // for the sold piece and positive for what comes back.
        EXPECT_EQ(movimentos(),
                  QStringLiteral("000123 2 1 -1 10 000077000077000001000001 2025-03-20;"
                                 "000123 -1 1 1 10 000077000077000001000001 2025-03-20;"
                                 "000200 7 1 1 0 000077000077000001000001 2025-03-20;"
                                 "000123 7 2 2 20 000077000077000001000001 2025-03-20"));
        // sold 1, the kind-7 row and the return of 2 add: 10 − 1 + 1 + 2
        EXPECT_EQ(real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'")), saldo + 2);
        EXPECT_EQ(linhas(QStringLiteral("select CODIGO || ' ' || cast(cast(DATA as date) as varchar(10)) || ' ' || "
                                        "CODCLIENTE || ' ' || CODVENDEDOR || ' ' || CODCAIXA || ' ' || cast(TOTAL as "
                                        "integer) || ' ' || cast(SUBTOTAL as integer) || ' ' || OBS from c000048")),
                  QString::fromUtf8(c.venda));
        EXPECT_EQ(linhas(QStringLiteral("select CODIGO || ' ' || CODVENDA || ' ' || cast(VALOR_ORIGINAL as integer) || ' ' "
                                        "|| cast(VALOR_ATUAL as integer) || ' ' || DOCUMENTO || ' ' || TIPO || ' ' || "
                                        "SITUACAO || ' ' || FILTRO || ' ' || CODREGIAO || ' ' || "
                                        "cast(cast(DATA_EMISSAO as date) as varchar(10)) || ' ' || "
                                        "cast(cast(DATA_VENCIMENTO as date) as varchar(10)) from c000049")),
                  QString::fromUtf8(c.parcela));
        EXPECT_EQ(linhas(QStringLiteral("select CODCAIXA || ' ' || CODOPERADOR || ' ' || cast(cast(DATA as date) as "
                                        "varchar(10)) || ' ' || cast(ENTRADA as integer) || ' ' || cast(SAIDA as "
                                        "integer) || ' ' || cast(VALOR as integer) || ' ' || CODCONTA || ' ' || "
                                        "MOVIMENTO || ' ' || HISTORICO from c000044")),
                  QString::fromUtf8(c.caixa));
        // the posted rows leave the terminal: the next sale has nothing to give back
        EXPECT_EQ(real(QStringLiteral("select count(*) from CL00001")), 0.0);
    }
}

// Makes the insert into the cash table fail through a trigger. Credito writes to all four tables,
// so this one failure has to leave each of them empty and the product balance unchanged.
TEST_F(FechamentoEspecial, FalhaNoLancamentoNaoDeixaNada) {
    devolver("000200", 2, NovoItem::Tipo::Grade, "000001", "P");
    b.econexao2.executar(QStringLiteral("create exception E_TESTE 'recusado pelo banco'"));
    b.econexao2.executar(QStringLiteral("create trigger T_TESTE for c000044 before insert as begin exception E_TESTE; end"));
    const double saldo = real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000200'"));
    EXPECT_ANY_THROW(vendas::postarFechamentoEspecial(b.conexao, b.econexao2,
                                                      fechamento(vendas::OpcaoFechamento::Credito, "100")));
    for (const char* tabela : {"c000032", "c000048", "c000049", "c000044"})
        EXPECT_EQ(real(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(tabela))), 0.0) << tabela;
    EXPECT_EQ(real(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000200'")), saldo);
    EXPECT_EQ(real(QStringLiteral("select count(*) from CL00001")), 1.0);  // the sale can still be closed
    // The return itself was committed when the item was entered, so the failed closing leaves its
    // 2 pieces in the grid: 3 + 2 = 5.
    EXPECT_EQ(grade("000001"), 5.0);
}

// What no screen sends and a closed cash day: refused before anything stays,
// the work rows still there for the sale to be closed.
TEST_F(FechamentoEspecial, RecusasDaPostagem) {
    // This single row serves all the cases, because each refusal must leave it in place.
    devolver("000200", 2, NovoItem::Tipo::Grade, "000001", "P");
    // Most cases damage the closing in memory, and a new one is read for each. The last case
    // closes the cash day in the database and nothing opens it again, so cases added later belong
    // before it. The credit is given in ten-thousandths: 10000000000000000 / 10000 is one
    // trillion.
    const struct {
        const char* nome;
        std::function<void(vendas::FechamentoEspecial&)> mudar;
        const char* texto;
    } casos[] = {
        {"quantidade 1e300", [](auto& f) { f.itens[0].QTDE = -1e300; },
         "A quantidade do item 001 (produto 000200) está fora do limite aceito!"},
        {"produto excluído", [](auto& f) { f.itens[0].CODPRODUTO = QStringLiteral("000999"); },
         "Produto 000999 não encontrado!"},
        {"cliente excluído", [](auto& f) { f.codcliente = QStringLiteral("000077"); }, "Cliente 000077 não encontrado!"},
        {"crédito de um trilhão", [](auto& f) { f.credito = Moeda::deDecimilesimos(10000000000000000); },
         "O valor do crédito está fora do limite aceito!"},
        {"dia do caixa fechado",
         [this](auto&) { b.executar(QStringLiteral("update c000045 set SITUACAO = 2 where CODIGO = '000099'")); },
         "O caixa 000099 está fechado! Nada foi gravado; abra o caixa para prosseguir."},
    };
    for (const auto& c : casos) {
        auto f = fechamento(vendas::OpcaoFechamento::Devolucao, "100");
        c.mudar(f);
        try {
            vendas::postarFechamentoEspecial(b.conexao, b.econexao2, f);
            ADD_FAILURE() << c.nome;
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(c.texto)) << c.nome;
        }
        // Devolucao writes no instalment, so the three tables it does write are the ones to look
        // at.
        for (const char* tabela : {"c000032", "c000048", "c000044"})
            EXPECT_EQ(real(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(tabela))), 0.0)
                << c.nome << " " << tabela;
        EXPECT_EQ(real(QStringLiteral("select count(*) from CL00001")), 1.0) << c.nome;
    }
}

// A credit from zero up to and including the proposed amount passes. One cent more, or anything
// negative, needs a release: with 20 proposed, 20 passes while 20,01 and −0,01 do not.
TEST(CreditoDaTroca, ForaDoPropostoPedeLiberacao) {
    const struct {
        const char *credito, *proposto;
        bool fora;
    } casos[] = {{"20", "20", false}, {"19,99", "20", false}, {"0", "20", false}, {"0", "0", false},
                 {"20,01", "20", true}, {"-0,01", "20", true}, {"1", "0", true}};
    for (const auto& c : casos)
        EXPECT_EQ(vendas::creditoForaDoProposto(reais(c.credito), reais(c.proposto)), c.fora)
            << c.credito << " / " << c.proposto;
    // movement kinds by row kind
    for (int t : {0, 1, 2, 20, 21, 22})
        EXPECT_EQ(vendas::movimentoDoItem(t), 2) << t;
    // Kind 10 is what a plain return is stored as; these kinds post as movement 7 where sold rows
    // post as 2.
    for (int t : {10, 11, 12})
        EXPECT_EQ(vendas::movimentoDoItem(t), 7) << t;
    // No value comes back for these kinds, and their posted row then has a null MOVIMENTO.
    for (int t : {4, 7, 3})
        EXPECT_FALSE(vendas::movimentoDoItem(t)) << t;
}

// Quote 000010 is the one the tests import. Its items are worth 95 + 30 + 875 = 1000, the total in
// its header. The other two quotes exist to be left out of the client's list, one for its GERA_NF
// and one for its client.
class ImportacaoOrcamento : public Trocas {
protected:
    void SetUp() override {
        Trocas::SetUp();
        for (const char* s : {
                 "insert into c000056 (CODIGO, CODCLIENTE, DATA, TOTAL, GERA_NF) values ('000010', '000001', "
                 "'2025-03-01', 1000, 0)",
                 "insert into c000056 (CODIGO, CODCLIENTE, TOTAL, GERA_NF) values ('000011', '000001', 5, 1)",
                 "insert into c000056 (CODIGO, CODCLIENTE, TOTAL, GERA_NF) values ('000012', '999999', 5, 0)",
                 // a grid product, then a plain one, then a serial, in entry order
                 "insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, CODBARRA, PRODUTO, UNIDADE, QTDE, UNITARIO, "
                 "TOTAL, DESCONTO, SERIAL, CODGRADE) values ('000010', '001', '000200', '2000000000015', 'CAMISA POLO', "
                 "'UN', 2, 50, 95, 5, 'P', '000001')",
                 "insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, CODBARRA, PRODUTO, UNIDADE, QTDE, UNITARIO, "
                 "TOTAL, DESCONTO) values ('000010', '002', '000123', '7890000000017', 'ARROZ TIPO 1', 'UN', 3, 10, 30, 0)",
                 "insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, PRODUTO, UNIDADE, QTDE, UNITARIO, TOTAL, "
                 "SERIAL, CODGRADE) values ('000010', '003', '000300', 'CELULAR X', 'UN', 1, 875, 875, 'SN-001', '000001')",
             })
            b.executar(QString::fromLatin1(s));
        // Starting at 3 keeps the new item numbers 003 to 005 apart from the quote's own 001 to
        // 003, so a copied number would be noticed.
        ctx.vproximo_item = 3;
    }
    // A snapshot of the quote's items, taken before and after an import to show that the import
    // does not alter them.
    QString quote() {
        return linhas(QStringLiteral("select ITEM || CODPRODUTO || cast(QTDE as integer) || coalesce(CODGRADE, '') || "
                                     "coalesce(UNIDADE, '') from c000057 order by CODORCAMENTO, ITEM"));
    }
    // An import is all or nothing. A refusal caused by the last item must also leave no trace of
    // the ones before it: the counter stays at 3, the import flag is back at 0, the grid still has
    // its 3 pieces and no work row remains.
    void recusado(const QString& texto) {
        const QString antes = quote();
        try {
            vendas::importarOrcamento(b.conexao, QStringLiteral("000010"), ctx);
            ADD_FAILURE() << "imported";
        } catch (const vendas::RecusaVenda& r) {
            EXPECT_EQ(r.texto(), texto);
        }
        EXPECT_EQ(ctx.importando_orcamento, 0);
        EXPECT_EQ(ctx.vproximo_item, 3);
        EXPECT_EQ(real(QStringLiteral("select count(*) from CL00001")), 0.0);
        EXPECT_EQ(grade("000001"), 3.0);
        EXPECT_EQ(quote(), antes);
    }
};

TEST_F(ImportacaoOrcamento, ItensComGradeESerialNumaTransacaoEOOrcamentoIntacto) {
    const auto lista = vendas::orcamentosDoCliente(b.conexao, QStringLiteral("000001"));
    ASSERT_EQ(lista.size(), 1);  // GERA_NF 1 and other clients' quotes are not offered
    EXPECT_EQ(lista.front().codigo, QStringLiteral("000010"));
    EXPECT_EQ(lista.front().cliente, QStringLiteral("JOAO CLIENTE"));
    EXPECT_TRUE(vendas::orcamentosDoCliente(b.conexao, QStringLiteral("000002")).isEmpty());

    const QString antes = quote();
    const auto escritos = vendas::importarOrcamento(b.conexao, QStringLiteral("000010"), ctx);
    ASSERT_EQ(escritos.size(), 3);
    EXPECT_EQ(ctx.vproximo_item, 6);
    EXPECT_EQ(ctx.importando_orcamento, 0);
    // The kind follows the goods: 2 for the grid item, 0 for the plain one, 1 for the serial. For
    // a grid item SERIAL holds the size. PISCOFINS is filled in although the quote rows have none,
    // whereas a returned item leaves it null.
    EXPECT_EQ(linhas(QStringLiteral("select ITEM || ':' || CODPRODUTO || ':' || TIPO || ':' || coalesce(SERIAL, '') || ':' "
                                    "|| coalesce(CODGRADE, '') || ':' || cast(TOTAL as integer) || ':' || "
                                    "cast(DESCONTO as integer) || ':' || PISCOFINS || ':' || TERMINAL from CL00001 "
                                    "order by ITEM")),
              QStringLiteral("003:000200:2:P:000001:95:5:N:001;004:000123:0:::30:0:S:001;"
                             "005:000300:1:SN-001:000001:875:0:N:001"));
    // Importing takes the goods out of stock at once: 3 − 2 = 1 in the grid, and the serial is
    // marked as sold to the client of the current sale at the quoted 875.
    EXPECT_EQ(grade("000001"), 1.0);
    EXPECT_EQ(serial("000001"), QStringLiteral("2|JOAO CLIENTE|000001|000077|2025-03-20|875"));
    EXPECT_EQ(quote(), antes);
}

TEST_F(ImportacaoOrcamento, RecusasNaoImportamNada) {
    // a serial sold since the quote was made
    b.executar(QStringLiteral("update c000022 set SITUACAO = 2 where CODIGO = '000001'"));
    recusado(QStringLiteral("O serial SN-001 deste orçamento não está mais em estoque!\n"
                            "Nenhum item do orçamento foi importado."));
    // Puts the serial back into stock, so that the next refusal comes from the balance.
    b.executar(QStringLiteral("update c000022 set SITUACAO = 1 where CODIGO = '000001'"));

    // more than the balance holds (a product without a balance row is not tested)
    b.executar(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 2 where CODPRODUTO = '000123'"));
    b.executar(QStringLiteral("delete from c000100 where CODPRODUTO = '000200'"));
    recusado(QStringLiteral("Existe produtos sem estoque disponível neste orçamento,\n"
                            "E as configurações não permitem vendas sem estoque!!!"));
    // Brings the balance up to the 3 pieces quoted, so that stock is no longer the reason for a
    // refusal.
    b.executar(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 3 where CODPRODUTO = '000123'"));

    // The unit OS is what makes an item count as a service. Only one quote has items, so the item
    // number is enough to find the row.
    b.executar(QStringLiteral("update c000057 set UNIDADE = 'OS' where ITEM = '002'"));
    recusado(QStringLiteral("Existe Serviços neste orçamento,\nFavor retirar para prosseguir!!!"));

    // selling without stock allowed lets both through
    b.executar(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 0 where CODPRODUTO = '000123'"));
    // The balance is 0 and the unit is still OS, so this one setting lifts both refusals. All
    // three items arrive, which also shows that the refused attempts left nothing in the way.
    b.executar(QStringLiteral("update c000001 set ESTOQUE_NEGATIVO = 1"));
    EXPECT_EQ(vendas::importarOrcamento(b.conexao, QStringLiteral("000010"), ctx).size(), 3);
}

}  // namespace
