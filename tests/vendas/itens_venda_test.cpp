/*
 * Checks how a sale's item rows and the stock they take move together, and how products are found
 * and priced for those rows. Most item tests go through lancar, which reads the product, builds a
 * NovoItem as the screen would and hands it to inserirItem together with the shared context. That
 * context carries the next item number from one call to the next, so a test that moves on to
 * another terminal sets it back to 1. Removing, cancelling and clearing are then checked by
 * reading the item rows, the grid stock and the serial's situation back from the database.
 */
#include "core/formatos.h"
#include "vendas/banco_venda.h"
#include "vendas/itens_venda.h"
#include "produtos/produto_venda.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using core::Moeda;
using vendas::ItemVenda;
using vendas::NovoItem;

namespace {

// The text must be a valid amount with a decimal point, since the result is dereferenced without a
// test.
Moeda reais(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

class ItensVenda : public ::testing::Test {
protected:
    teste::BancoVenda b;
    vendas::ContextoVenda ctx;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        // These header values are copied into the serial's row when one is sold, and the first
        // test reads them back from there.
        ctx.cabecalho.lvenda_codigo = QStringLiteral("000077");
        ctx.cabecalho.lcliente_codigo = QStringLiteral("000001");
        ctx.cabecalho.lcliente_nome = QStringLiteral("JOAO CLIENTE");
        ctx.cabecalho.data = QDate(2025, 3, 20);
    }

    // The item entry's write, as the screen hands it over.
    ItemVenda lancar(const QString& terminal, const QString& produto, double qtde, NovoItem::Tipo tipo = NovoItem::Tipo::Simples,
                     const QString& escolhido = {}, db::Conexao* conexao = nullptr) {
        // The product is read through the fixture's connection even when another one is given;
        // that one is used just for the write.
        const auto p = produtos::lerProdutoAtivo(b.conexao, produto);
        EXPECT_TRUE(p.has_value());
        NovoItem n;
        n.tipo = tipo;
        // For a grid item this is the code of the grid row, for a serial item that of the serial's
        // row; a simple item leaves it empty.
        n.codigoEscolhido = escolhido;
        n.item.CODPRODUTO = p->codigo;
        n.item.PRODUTO = p->produto;
        n.item.QTDE = qtde;
        n.item.UNITARIO = p->precovenda;
        // There is no discount here, and a negative quantity gives a negative total.
        n.item.TOTAL = p->precovenda * qtde;
        // The serial number is built from the last digit of the chosen code, so "000001" becomes
        // "SN-001".
        n.item.SERIAL = tipo == NovoItem::Tipo::Serial ? QStringLiteral("SN-00") + escolhido.right(1) : QString();
        const ItemVenda i = vendas::inserirItem(conexao ? *conexao : b.conexao, terminal, n, ctx);
        // This is reached only when the insert succeeds: a refusal throws before it, so a refused
        // item does not use up a number.
        ++ctx.vproximo_item;
        return i;
    }
    double estoqueGrade(const char* codigo) {
        return b.real(QStringLiteral("select ESTOQUE from c000021 where CODIGO = '%1'").arg(QString::fromLatin1(codigo)));
    }
    // 1 is a serial free for sale and 2 a sold one.
    int situacaoSerial(const char* codigo) {
        return static_cast<int>(
            b.real(QStringLiteral("select SITUACAO from c000022 where CODIGO = '%1'").arg(QString::fromLatin1(codigo))));
    }
    QStringList itens(const char* terminal) {
        QStringList l;
        // Each row becomes "item:product", such as "001:000123", so one comparison covers the
        // numbering, the order and the content.
        for (const ItemVenda& i : vendas::lerItens(b.conexao, QString::fromLatin1(terminal)))
            l << i.ITEM + QLatin1Char(':') + i.CODPRODUTO;
        return l;
    }
};

TEST_F(ItensVenda, GradeESerialMudamOEstoqueNoMesmoCommitDoItem) {
    // The same day as cabecalho.data, here as text; the serial's row is expected to hold it as
    // 2025-03-20.
    ctx.cabecalho.lvenda_data = QStringLiteral("20/03/2025");
    const ItemVenda g = lancar(QStringLiteral("001"), QStringLiteral("000200"), 2, NovoItem::Tipo::Grade, QStringLiteral("000001"));
    EXPECT_EQ(g.TIPO, vendas::kItemGrade);
    EXPECT_EQ(g.CODGRADE, QStringLiteral("000001"));
    // The grid row starts with 3, and selling 2 leaves 1.
    EXPECT_EQ(estoqueGrade("000001"), 1.0);
    const ItemVenda s = lancar(QStringLiteral("001"), QStringLiteral("000300"), 1, NovoItem::Tipo::Serial, QStringLiteral("000001"));
    EXPECT_EQ(s.TIPO, vendas::kItemSerial);
    EXPECT_EQ(situacaoSerial("000001"), 2);
    EXPECT_EQ(b.texto(QStringLiteral("select CLIENTE || '|' || CODCLIENTE || '|' || CODVENDA || '|' || "
                                     "cast(cast(DATAVENDA as date) as varchar(10)) || '|' || cast(PRECOVENDA as integer) "
                                     "from c000022 where CODIGO = '000001'")),
              QStringLiteral("JOAO CLIENTE|000001|000077|2025-03-20|900"));
    // committed: another connection sees both
    db::Conexao outra;
    outra.abrir(b.banco.parametros());
    db::Consulta q(outra, QStringLiteral("select count(*) as N from CL00001 where TERMINAL = '001'"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("N")), 2);

    // a plain item of a return, and a negative quantity over it
    ctx.natoperacao = QStringLiteral("devolucao");
    EXPECT_EQ(lancar(QStringLiteral("001"), QStringLiteral("000123"), 1).TIPO, vendas::kItemDevolucao);
    // The sign takes precedence over the operation: still within a return, a quantity of -1 makes
    // the item negative and not a return.
    EXPECT_EQ(lancar(QStringLiteral("001"), QStringLiteral("000123"), -1).TIPO, vendas::kItemNegativo);
}

TEST_F(ItensVenda, UltimaUnidadeDisputadaPorDoisTerminais) {
    db::Conexao outra;
    outra.abrir(b.banco.parametros());
    // the grid row P has 3: the other terminal takes all of it first
    lancar(QStringLiteral("002"), QStringLiteral("000200"), 3, NovoItem::Tipo::Grade, QStringLiteral("000001"), &outra);
    // The grid row is now at 0, so the stock has to be checked at the moment of the write; the
    // refusal must leave both the items and the stock as they were.
    try {
        lancar(QStringLiteral("001"), QStringLiteral("000200"), 1, NovoItem::Tipo::Grade, QStringLiteral("000001"));
        FAIL() << "sold a grid row without stock";
    } catch (const vendas::RecusaVenda& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Esta grade não tem mais estoque! O item não foi lançado."));
    }
    EXPECT_EQ(estoqueGrade("000001"), 0.0);
    EXPECT_TRUE(itens("001").isEmpty());  // neither row nor stock change

    // the serial: one holds it uncommitted while the other tries; the second
    // waits for the first and then finds it sold
    db::Transacao t(outra);
    {
        // The condition on SITUACAO makes the update the test itself: one affected row means that
        // this transaction took the serial. The block ends the statement before the transaction is
        // confirmed.
        db::Consulta q(t, QStringLiteral("update c000022 set SITUACAO = 2 where CODIGO = '000001' and SITUACAO = 1"));
        ASSERT_EQ(q.executar(), 1);
    }
    // The commit comes from another thread because the insert below blocks this one while the row
    // is locked. The 200 ms give that insert time to start waiting before the lock is released.
    std::thread primeiro([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        t.confirmar();
    });
    try {
        lancar(QStringLiteral("001"), QStringLiteral("000300"), 1, NovoItem::Tipo::Serial, QStringLiteral("000001"));
        ADD_FAILURE() << "sold a serial twice";
    } catch (const vendas::RecusaVenda& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Este serial já foi vendido! O item não foi lançado."));
    }
    // The thread uses t by reference and must finish before t goes away; destroying a thread that
    // was not joined would also end the process.
    primeiro.join();
    EXPECT_TRUE(itens("001").isEmpty());

    // selling without stock allowed lets the grid row go below zero
    NovoItem n;
    n.tipo = NovoItem::Tipo::Grade;
    n.codigoEscolhido = QStringLiteral("000002");
    // With this flag the insert skips the refusal seen above, and the grid row 000002, which has
    // no stock, goes from 0 to -1.
    n.semEstoqueLiberado = true;
    n.item.CODPRODUTO = QStringLiteral("000200");
    n.item.QTDE = 1;
    vendas::inserirItem(b.conexao, QStringLiteral("001"), n, ctx);
    EXPECT_EQ(estoqueGrade("000002"), -1.0);
}

TEST_F(ItensVenda, CadaTerminalSoMexeNasSuasLinhasEDevolveOQueElasTomaram) {
    // terminal 001 left a sale unfinished: a grid row lowered by 2 and a serial sold
    lancar(QStringLiteral("001"), QStringLiteral("000200"), 2, NovoItem::Tipo::Grade, QStringLiteral("000001"));
    lancar(QStringLiteral("001"), QStringLiteral("000300"), 1, NovoItem::Tipo::Serial, QStringLiteral("000001"));
    // a negative grid item: kind 7, still undone by its grid row
    lancar(QStringLiteral("001"), QStringLiteral("000200"), -1, NovoItem::Tipo::Grade, QStringLiteral("000002"));
    // Numbering starts again for the other terminal, whose single row is expected as item 001.
    ctx.vproximo_item = 1;
    lancar(QStringLiteral("002"), QStringLiteral("000200"), 1, NovoItem::Tipo::Grade, QStringLiteral("000001"));
    for (const char* t : {"001", "002"})
        b.econexao2.executar(QStringLiteral("insert into cl00002 (PRESTACAO, VALOR, TERMINAL) values (1, 5, '%1')")
                                 .arg(QString::fromLatin1(t)));
    // Grid row 000001 went from 3 to 0, with 2 taken by terminal 001 and 1 by terminal 002. Row
    // 000002 rose from 0 to 1, as a quantity of -1 puts stock back.
    EXPECT_EQ(estoqueGrade("000001"), 0.0);
    EXPECT_EQ(estoqueGrade("000002"), 1.0);

    // no terminal number: the message, nothing deleted
    try {
        vendas::limparTerminal(b.conexao, b.econexao2, QString());
        FAIL();
    } catch (const vendas::RecusaVenda& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Não foi configurado o número do terminal! Esta venda será finalizada!"));
    }
    // Three rows of terminal 001 and one of 002: the missing number is refused before anything is
    // deleted.
    EXPECT_EQ(b.real(QStringLiteral("select count(*) from CL00001")), 4.0);

    vendas::limparTerminal(b.conexao, b.econexao2, QStringLiteral("001"));
    EXPECT_TRUE(itens("001").isEmpty());
    EXPECT_EQ(itens("002"), QStringList{QStringLiteral("001:000200")});
    EXPECT_EQ(estoqueGrade("000001"), 2.0);  // 001's 2 back, 002's 1 still taken
    // Undoing the negative item takes back the unit it had added, 1 - 1 = 0.
    EXPECT_EQ(estoqueGrade("000002"), 0.0);
    EXPECT_EQ(situacaoSerial("000001"), 1);
    // The sale's data must return to null and not to empty text: coalesce turns a null into
    // 'nulo', and an empty string would not show up that way.
    EXPECT_EQ(b.texto(QStringLiteral("select coalesce(CLIENTE, 'nulo') || coalesce(CODVENDA, 'nulo') from c000022 "
                                     "where CODIGO = '000001'")),
              QStringLiteral("nulonulo"));
    // The instalments are on the second connection and are cleared by terminal too, so those of
    // 002 remain.
    EXPECT_EQ(b.real(QStringLiteral("select count(*) from cl00002 where TERMINAL = '002'")), 1.0);
    EXPECT_EQ(b.real(QStringLiteral("select count(*) from cl00002 where TERMINAL = '001'")), 0.0);

    // a cancel gives back exactly once: the rows go with it
    vendas::cancelarItens(b.conexao, QStringLiteral("002"));
    vendas::limparTerminal(b.conexao, b.econexao2, QStringLiteral("002"));
    EXPECT_EQ(estoqueGrade("000001"), 3.0);
}

TEST_F(ItensVenda, RemocaoRenumeraEDevolveOEstoque) {
    lancar(QStringLiteral("001"), QStringLiteral("000123"), 1);
    lancar(QStringLiteral("001"), QStringLiteral("000200"), 2, NovoItem::Tipo::Grade, QStringLiteral("000001"));
    lancar(QStringLiteral("001"), QStringLiteral("000300"), 1, NovoItem::Tipo::Serial, QStringLiteral("000001"));
    // The numbering goes back to 1, so terminal 002 gets its own item 001.
    ctx.vproximo_item = 1;
    lancar(QStringLiteral("002"), QStringLiteral("000123"), 1);
    // Item 002 is the grid row in the middle. Its 2 units return to the stock and the serial moves
    // up from 003 to 002, so the numbers stay without gaps and the next one is 3.
    vendas::removerItem(b.conexao, QStringLiteral("001"), QStringLiteral("002"));
    EXPECT_EQ(itens("001"), (QStringList{QStringLiteral("001:000123"), QStringLiteral("002:000300")}));
    EXPECT_EQ(estoqueGrade("000001"), 3.0);
    EXPECT_EQ(vendas::proximoItem(vendas::lerItens(b.conexao, QStringLiteral("001"))), 3);
    // the other terminal's "002" is not this terminal's
    vendas::removerItem(b.conexao, QStringLiteral("001"), QStringLiteral("002"));
    // The second call with the same number hits the serial, which the renumbering had moved to
    // 002, and frees it again.
    EXPECT_EQ(situacaoSerial("000001"), 1);
    EXPECT_EQ(itens("002"), QStringList{QStringLiteral("001:000123")});

    // After both removals terminal 001 has one row left, one unit of 000123 at 10.
    const auto t = vendas::totalizar(vendas::lerItens(b.conexao, QStringLiteral("001")));
    EXPECT_EQ(t.ritem, 1);
    EXPECT_EQ(t.rtotal, reais("10"));
}

TEST_F(ItensVenda, TrocaDePrecoMantemOTotalComODesconto) {
    // The item is built by hand because lancar sets no discount: 2 * 10 - 1 = 19.
    NovoItem n;
    n.item.CODPRODUTO = QStringLiteral("000123");
    n.item.QTDE = 2;
    n.item.UNITARIO = reais("10");
    n.item.DESCONTO = reais("1");
    n.item.TOTAL = reais("19");
    vendas::inserirItem(b.conexao, QStringLiteral("001"), n, ctx);
    // Reads the row from the database at each use, so the checks see what was stored and not a
    // copy kept in memory.
    auto unitario = [&] { return vendas::lerItens(b.conexao, QStringLiteral("001")).front(); };

    struct Caso {
        const char* digitado;
        bool permite;
        const char* unitario;
        const char* total;
        // Null marks a change that must be accepted; otherwise this is the exact text of the
        // refusal.
        const char* recusa;
    };
    // The cases share one item, so their order matters: the two refused ones must leave 10 and 19
    // untouched, and the accepted one comes last. The discount stays as an amount when the price
    // changes, 2 * 12.50 - 1 = 24.
    const Caso casos[] = {
        {"12,50", false, "10", "19", "Não é permitido alterar o preço unitário!"},
        {"abc", true, "10", "19", "'abc' não é um valor válido!"},
        {"12,50", true, "12.5", "24", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        try {
            vendas::alterarUnitario(b.conexao, QStringLiteral("001"), QStringLiteral("001"),
                                    QString::fromLatin1(c.digitado), c.permite);
            // Getting here means that no refusal was thrown, so the case must not expect one.
            EXPECT_EQ(c.recusa, nullptr);
        } catch (const vendas::RecusaVenda& r) {
            ASSERT_NE(c.recusa, nullptr);
            EXPECT_EQ(r.texto(), QString::fromUtf8(c.recusa));
        }
        EXPECT_EQ(unitario().UNITARIO, reais(c.unitario));
        EXPECT_EQ(unitario().TOTAL, reais(c.total));
    }
}

TEST_F(ItensVenda, EstoqueDisponivelDesteTerminalNoLimiteExato) {
    // The balance of 1.01 less this terminal's 1 leaves 0.01, the smallest amount that still
    // counts as enough. Subtracting the other terminal's unit as well would give -0.99.
    b.executar(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 1.01 where CODPRODUTO = '000123'"));
    lancar(QStringLiteral("001"), QStringLiteral("000123"), 1);
    lancar(QStringLiteral("002"), QStringLiteral("000123"), 1);  // another terminal's: not subtracted
    const double d = produtos::estoqueDisponivel(b.conexao, QStringLiteral("001"), QStringLiteral("000123"));
    EXPECT_TRUE(vendas::estoqueSuficiente(d)) << d;
    // Just below the limit of 0.01, so this is refused although it is above zero.
    EXPECT_FALSE(vendas::estoqueSuficiente(0.009));
    EXPECT_FALSE(vendas::estoqueSuficiente(0.0));
    EXPECT_TRUE(vendas::estoqueSuficiente(0.3 - 0.29));  // 0.01 as a binary fraction falls short of it
    // no balance row: 0, so any quantity in the sale makes it negative
    b.executar(QStringLiteral("delete from c000100 where CODPRODUTO = '000123'"));
    EXPECT_EQ(produtos::estoqueDisponivel(b.conexao, QStringLiteral("001"), QStringLiteral("000123")), -1.0);
}

TEST_F(ItensVenda, BuscaDoProdutoNaOrdemDoQueFoiDigitado) {
    using R = produtos::BuscaProduto::Resultado;
    // A second active name beginning with ARROZ makes that search ambiguous.
    b.executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO) values ('000500', 'ARROZ INTEGRAL', 'UN', 0)"));
    struct Caso {
        const char* texto;
        // Tells the search to accept a grid row without stock; the same barcode is run with both
        // values.
        bool negativo;
        R resultado;
        const char* produto;
        const char* serial;
        const char* grade;
    };
    // The same box is tried as barcode, product code without its leading zeros, serial number,
    // grid barcode and name. Names are matched with upper and lower case kept apart, so "arroz"
    // finds nothing, and the quote in "A'B" is ordinary text.
    const Caso casos[] = {
        {"7890000000017", false, R::Produto, "000123", "", ""},
        {"123", false, R::Produto, "000123", "", ""},
        {"SN-002", false, R::Produto, "000300", "000002", ""},  // a sold serial still finds its product
        {"2000000000015", false, R::Produto, "000200", "", "000001"},
        {"2000000000022", false, R::GradeSemEstoque, "000200", "", "000002"},
        {"2000000000022", true, R::Produto, "000200", "", "000002"},
        {"CAMISA", false, R::Produto, "000200", "", ""},
        {"ARROZ", false, R::VariosNomes, "", "", ""},  // the inactive one is not among them
        {"7890000000048", false, R::Nenhum, "", "", ""},
        {"arroz", false, R::Nenhum, "", "", ""},
        {"A'B", false, R::Nenhum, "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const auto r = produtos::buscarProduto(b.conexao, QString::fromLatin1(c.texto), c.negativo);
        EXPECT_EQ(r.resultado, c.resultado);
        // A grid row without stock still brings its product and grid code along with the result,
        // so the caller knows what was refused; several names or no match bring no product.
        EXPECT_EQ(r.produto ? r.produto->codigo : QString(), QString::fromLatin1(c.produto));
        EXPECT_EQ(r.serialPreset, QString::fromLatin1(c.serial));
        EXPECT_EQ(r.gradePreset, QString::fromLatin1(c.grade));
    }
    // With several matches the search returns no product, just the code of the first one, here the
    // row inserted at the start.
    EXPECT_EQ(produtos::buscarProduto(b.conexao, QStringLiteral("ARROZ"), false).primeiroDoNome,
              QStringLiteral("000500"));
}

// A lightning-promotion copy sells at its price up to its end moment; a
// minute after it the copy is no longer found and the name gives the product
// at its normal price.
TEST_F(ItensVenda, PromocaoRelampagoSoAteOFim) {
    using R = produtos::BuscaProduto::Resultado;
    b.executar(QStringLiteral("insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA) "
                              "values ('000700', '7891000007001', 'FEIJAO PRETO', 'UN', 0, 10)"));
    // The copy has the same name as the normal product but its own code, barcode and price of 8.
    b.executar(QStringLiteral("insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA) "
                              "values ('000701', '9781000007011', 'FEIJAO PRETO', 'UN', 0, 8)"));
    // Moves the end of the promotion relative to the real clock. One minute to either side leaves
    // room for a slow run without changing the outcome.
    const auto fimEm = [this](int segundos) {
        b.executar(QStringLiteral("update c000025 set DATA_PROMO_RELAMPAGO = '%1' where CODIGO = '000701'")
                       .arg(QDateTime::currentDateTime().addSecs(segundos).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    };
    struct Caso {
        int fim;  // seconds from now
        const char* texto;
        R resultado;
        const char* produto;
        const char* preco;
    };
    // While the promotion runs the shared name matches two products and is ambiguous. After it
    // ends the copy's code and barcode find nothing, and the name leads to 000700 at 10.
    const Caso casos[] = {
        {60, "701", R::Produto, "000701", "8"},
        {60, "9781000007011", R::Produto, "000701", "8"},
        {60, "FEIJAO", R::VariosNomes, "", "0"},
        {-60, "701", R::Nenhum, "", "0"},
        {-60, "9781000007011", R::Nenhum, "", "0"},
        {-60, "FEIJAO", R::Produto, "000700", "10"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.fim).arg(QString::fromLatin1(c.texto)).toStdString());
        fimEm(c.fim);
        const auto r = produtos::buscarProduto(b.conexao, QString::fromLatin1(c.texto), false);
        EXPECT_EQ(r.resultado, c.resultado);
        EXPECT_EQ(r.produto ? r.produto->codigo : QString(), QString::fromLatin1(c.produto));
        // Without a product the price compared is an empty Moeda, which equals the "0" in the
        // table.
        EXPECT_EQ(r.produto ? r.produto->precovenda : core::Moeda(), reais(c.preco));
    }
}

TEST_F(ItensVenda, PrecoPelaTabelaEscolhida) {
    const auto p = produtos::lerProdutoAtivo(b.conexao, QStringLiteral("000123"));
    ASSERT_TRUE(p);
    // No table or an unknown one, such as "xx9", falls back to the normal price of 10. The table
    // "vr5" is known and gives its own 0 instead of falling back.
    const std::pair<const char*, const char*> casos[] = {{"", "10"}, {"at2", "8.5"}, {"vr5", "0"}, {"xx9", "10"}};
    for (const auto& [tabela, preco] : casos)
        EXPECT_EQ(produtos::precoDaTabela(*p, QString::fromLatin1(tabela)), reais(preco)) << tabela;
}

TEST_F(ItensVenda, PesquisaDePecasPorInicioOuParte) {
    b.executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, SITUACAO, CODBARRA) values ('000600', 'FILTRO DE AR', 0, 'REF-1')"));
    b.executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, SITUACAO) values ('000601', 'ELEMENTO FILTRO', 0)"));
    b.executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, SITUACAO) values ('000602', 'FILTRO VELHO', 1)"));
    auto codigos = [&](const produtos::FiltroAuto& f) {
        QStringList l;
        for (const auto& a : produtos::pesquisarAuto(b.conexao, f))
            l << a.codigo;
        return l;
    };
    produtos::FiltroAuto f;
    f.produto = QStringLiteral("FILTRO");
    f.inicio = true;
    // Product 000602 also begins with FILTRO but has SITUACAO 1, so it stays out of the result.
    EXPECT_EQ(codigos(f), QStringList{QStringLiteral("000600")});
    f.inicio = false;
    // Searching within the name adds 000601. It comes first because the list follows the name,
    // ELEMENTO before FILTRO, and not the code.
    EXPECT_EQ(codigos(f), (QStringList{QStringLiteral("000601"), QStringLiteral("000600")}));
    // The filters add up: the name still matches both products, and the reference, compared with
    // CODBARRA, leaves the one with REF-1.
    f.referencia = QStringLiteral("REF");
    EXPECT_EQ(codigos(f), QStringList{QStringLiteral("000600")});
    // Clears the reference and the other fields, so that the empty result below comes from the "%"
    // alone.
    f = {};
    f.produto = QStringLiteral("%");
    EXPECT_TRUE(codigos(f).isEmpty());  // no wildcard: the text as typed
}

}  // namespace
