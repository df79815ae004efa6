/*
 * Runs the purchase order routines end to end against a test database, and checks state changes
 * and PDF paths with two tables of cases that need no database. The fixture opens three
 * connections on the same database, seeds two suppliers and two products, and bundles the
 * connections for the routines that save. A test builds an order in memory, posts items into it
 * and only then saves it. Results are read back through a newly opened connection, so work that
 * was left uncommitted would show up as missing rows.
 */
#include "cadastros/sugestao_compra.h"
#include "core/erro.h"
#include "produtos/fornecedor_codigo.h"
#include "produtos/pedido_compra.h"
#include "support/banco_teste.h"
#include "support/registro_alterado.h"

#include <gtest/gtest.h>

namespace {

using core::Moeda;

// GoogleTest builds a new fixture for each test, so every test starts from its own seed. Members
// are built in declaration order and destroyed in reverse: the bundle c must follow the three
// connections it is built from, and those must follow banco so that they go away before the
// database does.
class PedidoCompraBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    produtos::ConexoesProduto c{conexao, econexao2, conn, 0};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
        sql(QStringLiteral("insert into c000009 (CODIGO, NOME, EMAIL) values ('000001', 'DISTRIBUIDORA SUL', '')"));
        sql(QStringLiteral("insert into c000009 (CODIGO, NOME, EMAIL) values ('000002', 'ATACADO NORTE', '')"));
        produto(QStringLiteral("000001"), QStringLiteral("PARAFUSO"), 2.5, 0);
        produto(QStringLiteral("000002"), QStringLiteral("TENIS"), 40, 1);
        // Only product 000002 has USA_GRADE set, and these rows are its sizes. NUMERACAO is the
        // last two digits of the code, so 000103 is stored as size 03, which the grid test expects
        // on its third row.
        for (const char* g : {"000101", "000102", "000103"})
            sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO) values ('%1', '000002', '%2')")
                    .arg(QLatin1String(g), QLatin1String(g).right(2)));
    }
    // Commits at once, because the routines under test also work through the other two
    // connections, which cannot see pending work of this one.
    void sql(const QString& texto) {
        conexao.executar(texto);
        conexao.confirmar();
    }
    // The barcode is a fixed prefix plus the code: 000001 gets 7890000000001, the value a later
    // test types in place of the code. Both products belong to supplier 000001, which is why a
    // purchase suggestion for that supplier lists two rows.
    void produto(const QString& codigo, const QString& nome, double custo, int grade) {
        db::Consulta(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOCUSTO, "
                                             "USA_GRADE, SITUACAO, CODFORNECEDOR) values (:C, :N, :B, 'UN', :P, :G, "
                                             "0, '000001')"))
            .param(QStringLiteral("C"), codigo)
            .param(QStringLiteral("N"), nome)
            .param(QStringLiteral("B"), QStringLiteral("7890000") + codigo)
            .param(QStringLiteral("P"), custo)
            .param(QStringLiteral("G"), grade)
            .executar();
        conexao.confirmar();
    }
    // What another workstation sees.
    QStringList comprometido(const QString& consulta) {
        // Opening the connection here, after the caller's writes, gives it a view of what is
        // committed at this moment; reusing a fixture connection would also show that connection's
        // own pending changes.
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
        db::Consulta q(outra, consulta);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            // A row becomes one string with its columns in select order, so expectations can be
            // written as plain lists such as 000042|2|37.5|1.
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // The text may be a short code, a full code or a barcode, but it must match a product, since
    // the lookup result is dereferenced directly. RECEBIDO is set after the item is filled, so the
    // received quantity given by the test is the one that stays.
    produtos::ItemPedido item(const QString& produto, double qtde, double recebido = 0) {
        produtos::ItemPedido i = produtos::novoItemPedido(econexao2);
        produtos::preencherItem(i, *produtos::produtoPedido(conexao, produto), qtde);
        i.RECEBIDO = recebido;
        return i;
    }
};

// A new order is numbered by its code; a typed number is zero-padded; the
// save refuses an order without items and otherwise commits order, items
// and totals together; the number search finds it typed short.
TEST_F(PedidoCompraBanco, NumeracaoGravacaoEBusca) {
    // The date is fixed because the searches further down look for 04/05/2026 and expect nothing
    // on the following day.
    produtos::PedidoCompra p = produtos::novoPedido(econexao2, QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
    EXPECT_EQ(p.CODIGO, QStringLiteral("000001"));
    EXPECT_EQ(p.NUMERO, p.CODIGO);
    EXPECT_EQ(p.SITUACAO, produtos::PedidoAberto);
    // Only NUMERO changes to 000042; CODIGO stays 000001, so the checks below can tell the key of
    // the order from the number the user typed.
    p.NUMERO = produtos::numeroPedido(QStringLiteral("42"));
    EXPECT_EQ(p.NUMERO, QStringLiteral("000042"));
    p.CODFORNECEDOR = QStringLiteral("000001");
    // FAIL returns from the test instead of throwing, so the catch cannot hide a save that went
    // through. The count afterwards shows that the refused save left no order row behind.
    try {
        produtos::gravarPedido(c, p, true);
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Não há nenhum produto lançado para esta nota! Impossível GRAVAR!"));
    }
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000037")), QStringList{"0"});

    // The flag marks a new item, and the zero amount is its previous total, as there is none yet.
    // Posting the same product twice keeps two items: 10 x 2.50 = 25.00 and 5 x 2.50 = 12.50,
    // which gives ITENS 2 and TOTAL_NOTA 37.50.
    produtos::postarItem(p, item(QStringLiteral("1"), 10, 4), true, Moeda());
    produtos::postarItem(p, item(QStringLiteral("7890000000001"), 5, 5), true, Moeda());  // by barcode
    produtos::gravarPedido(c, p, true);
    EXPECT_EQ(comprometido(QStringLiteral("select NUMERO, ITENS, TOTAL_NOTA, SITUACAO from c000037")),
              QStringList{"000042|2|37.5|1"});
    EXPECT_EQ(comprometido(QStringLiteral("select CODNOTA, CODPRODUTO, QTDE, TOTAL, RECEBIDO from c000038 order by CODIGO")),
              (QStringList{"000001|000001|10|25|4", "000001|000001|5|12.5|5"}));

    const auto lido = produtos::lerPedido(conexao, p.CODIGO);
    ASSERT_TRUE(lido);
    // Ordered is 10 + 5 = 15, received is 4 + 5 = 9, and 6 are still missing.
    const produtos::TotaisPedido t = produtos::totalizarPedido(*lido);
    EXPECT_DOUBLE_EQ(t.pedido, 15);
    EXPECT_DOUBLE_EQ(t.recebido, 9);
    EXPECT_DOUBLE_EQ(t.falta, 6);
    EXPECT_EQ(lido->fornecedor, QStringLiteral("DISTRIBUIDORA SUL"));

    const auto achados = produtos::localizarPedidos(conexao, produtos::BuscaPedido::Numero, QStringLiteral("42"));
    ASSERT_EQ(achados.size(), 1);
    EXPECT_EQ(achados[0].CODIGO, p.CODIGO);
    EXPECT_EQ(produtos::localizarPedidos(conexao, produtos::BuscaPedido::Data, QStringLiteral("04/05/2026")).size(), 1);
    EXPECT_TRUE(produtos::localizarPedidos(conexao, produtos::BuscaPedido::Data, QStringLiteral("05/05/2026")).isEmpty());
    EXPECT_EQ(produtos::localizarPedidos(conexao, produtos::BuscaPedido::Fornecedor,
                                         QStringLiteral("000001-DISTRIBUIDORA SUL")).size(), 1);
    // An impossible date is an error, unlike 05/05/2026 above, which is a valid date that simply
    // finds no order.
    EXPECT_THROW(produtos::localizarPedidos(conexao, produtos::BuscaPedido::Data, QStringLiteral("31/02/2026")), core::Erro);

    // a second order "000042" of the same supplier is a duplicate; of another supplier it is not
    EXPECT_EQ(produtos::pedidoMesmoNumero(conexao, QStringLiteral("000001"), QStringLiteral("000042"), QStringLiteral("000002")),
              std::optional<QString>(p.CODIGO));
    EXPECT_FALSE(produtos::pedidoMesmoNumero(conexao, QStringLiteral("000002"), QStringLiteral("000042"), QStringLiteral("000002")));
    // The last argument is the code of the order being checked, and that order is left out of the
    // comparison. Without this, saving order 000001 again would report it as a duplicate of
    // itself.
    EXPECT_FALSE(produtos::pedidoMesmoNumero(conexao, QStringLiteral("000001"), QStringLiteral("000042"), p.CODIGO));
}

// Altering and deleting items keeps TOTAL_NOTA and ITENS; a received
// quantity above the ordered one is refused with the system's text.
TEST_F(PedidoCompraBanco, ItensMantemTotaisDoPedido) {
    produtos::PedidoCompra p = produtos::novoPedido(econexao2, QDateTime::currentDateTime());
    produtos::ItemPedido a = item(QStringLiteral("000001"), 4);
    produtos::postarItem(p, a, true, Moeda());
    produtos::ItemPedido b = item(QStringLiteral("000001"), 2);
    produtos::postarItem(p, b, true, Moeda());
    EXPECT_EQ(p.TOTAL_NOTA, Moeda::deCentavos(1500));

    // The old total must be taken before recalcularItem overwrites it, because postarItem needs it
    // when an existing item changes. Here the order goes from 15.00 to 15.00 - 10.00 + 25.00 =
    // 30.00, and ITENS stays 2 since nothing was added.
    const Moeda antes = a.TOTAL;
    a.QTDE = 10;
    produtos::recalcularItem(a);
    produtos::postarItem(p, a, false, antes);
    EXPECT_EQ(p.ITENS, 2);
    EXPECT_EQ(p.TOTAL_NOTA, Moeda::deCentavos(3000));
    // Removing b takes its 2 x 2.50 = 5.00 out of the total, leaving 25.00 and one item.
    produtos::excluirItemPedido(p, b.CODIGO);
    EXPECT_EQ(p.ITENS, 1);
    EXPECT_EQ(p.TOTAL_NOTA, Moeda::deCentavos(2500));

    a.RECEBIDO = 11;
    try {
        produtos::conferirRecebido(a);
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Quantiade recebida está maior que a lançada! Favor corrigir!"));
    }
    // The limit is inclusive: receiving exactly the 10 ordered passes, while 11 was refused.
    a.RECEBIDO = 10;
    EXPECT_NO_THROW(produtos::conferirRecebido(a));
}

// A grid item of 10 split 4/3/3 with 4/3/0 received closes with RECEBIDO 7;
// an unequal split stays open; a cancelled new item takes only its own rows;
// the split is committed with the order and goes with its deletion.
TEST_F(PedidoCompraBanco, GradeDoItemSomaEGravaComOPedido) {
    produtos::PedidoCompra p = produtos::novoPedido(econexao2, QDateTime::currentDateTime());
    p.CODFORNECEDOR = QStringLiteral("000001");
    produtos::ItemPedido i = item(QStringLiteral("000002"), 10);
    ASSERT_TRUE(i.usaGrade);
    // The pointers refer to rows held by the order itself, so quantities written through g are
    // what saldoGrade and fecharGradeItem find in p. Use them before the order gains more grid
    // rows, as a growing list may move its elements.
    QList<produtos::GradePedido*> g = produtos::abrirGradeItem(conexao, econexao2, p, i);
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(g[0]->CODIGO, QStringLiteral("000001"));  // the document grid counter "000033"
    EXPECT_EQ(g[2]->NUMERACAO, QStringLiteral("03"));
    // Three rows took numbers 1 to 3, and the counter already stands committed at 4 although the
    // order is not saved. Numbers are therefore used up by opening a grid, and an abandoned order
    // leaves a gap.
    EXPECT_EQ(comprometido(QStringLiteral("select SEQUENCIA from c000000 where CODIGO = '000033'")), QStringList{"4"});
    g[0]->QTDE = 4;
    g[1]->QTDE = 3;
    // The difference is split minus ordered: 4 + 3 + 0 = 7 against 10 gives -3. Negative means
    // that pieces still have to be distributed.
    EXPECT_DOUBLE_EQ(produtos::saldoGrade(p, i).diferenca(), -3);
    try {
        produtos::fecharGradeItem(p, i);
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), produtos::kGradeNaoConfere);
        EXPECT_TRUE(e.texto().endsWith(QStringLiteral("no campo \"QTDE\".")));
    }
    g[2]->QTDE = 3;
    g[0]->QTDE_REC = 4;
    g[1]->QTDE_REC = 3;
    produtos::fecharGradeItem(p, i);
    EXPECT_DOUBLE_EQ(i.RECEBIDO, 7);
    // reopening reads the same rows, it makes no new ones
    EXPECT_EQ(produtos::abrirGradeItem(conexao, econexao2, p, i).size(), 3);
    // Posting comes after the close because the close is what sets RECEBIDO to 7 on this local
    // item; the value checked in c000038 further down depends on that order.
    produtos::postarItem(p, i, true, Moeda());

    produtos::ItemPedido outro = item(QStringLiteral("000002"), 2);
    ASSERT_EQ(produtos::abrirGradeItem(conexao, econexao2, p, outro).size(), 3);
    // This item was opened but never posted, so only its grid rows are in the order. They are
    // found by the item's code, and the order drops from six rows back to three.
    produtos::descartarItemNovo(p, outro.CODIGO);
    EXPECT_EQ(p.grades.size(), 3);

    produtos::gravarPedido(c, p, true);
    // Each row carries the code of its item and the size code seeded in c000021, which ties the
    // stored split to both sides.
    EXPECT_EQ(comprometido(QStringLiteral("select CODITEM, CODGRADE, QTDE, QTDE_REC from c000039 order by CODIGO")),
              (QStringList{i.CODIGO + "|000101|4|4", i.CODIGO + "|000102|3|3", i.CODIGO + "|000103|3|0"}));
    EXPECT_EQ(comprometido(QStringLiteral("select RECEBIDO from c000038")), QStringList{"7"});
    const auto lido = produtos::lerPedido(conexao, p.CODIGO);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->grades.size(), 3);
    EXPECT_EQ(lido->grades[0].NUMERACAO, QStringLiteral("01"));

    // all zeros: the split is not used, and closes
    produtos::PedidoCompra q = *lido;
    // A sum of 0 against 10 would be off by -10, but a split with every QTDE at zero counts as not
    // filled in. The received quantities are still 4, 3 and 0 here, so they do not prevent the
    // close.
    for (produtos::GradePedido& r : q.grades)
        r.QTDE = 0;
    produtos::ItemPedido j = q.itens[0];
    EXPECT_NO_THROW(produtos::fecharGradeItem(q, j));

    // Deletion needs only the order's code. The order had one item and three grid rows, and the
    // single row from rdb$database shows all three tables empty in one query.
    produtos::excluirPedido(c, p.CODIGO);
    EXPECT_EQ(comprometido(QStringLiteral("select (select count(*) from c000037), (select count(*) from c000038), "
                                          "(select count(*) from c000039) from rdb$database")),
              QStringList{"0|0|0"});
}

TEST(PedidoCompraSituacao, CancelarEFecharSegundoOEstado) {
    struct Caso {
        int situacao;
        bool cancelar;
        std::optional<int> nova;
        QString recusa, pergunta;
    };
    // States are 1 open, 2 closed and 3 cancelled, and the table crosses each with both actions.
    // An action on an open order moves it straight on; repeating the action that ended it offers a
    // return to 1 behind a question; the other action is refused and gives no new state.
    const Caso casos[] = {
        {1, true, 3, {}, {}},
        {1, false, 2, {}, {}},
        {3, true, 1, {}, QStringLiteral("Este pedido está cancelado! Deseja ativá-lo?")},
        {3, false, std::nullopt, QStringLiteral("Este pedido não está aberto!"), {}},
        {2, false, 1, {}, QStringLiteral("Este pedido está fechado! Deseja ativá-lo?")},
        {2, true, std::nullopt, QStringLiteral("Este pedido não está aberto!"), {}},
    };
    for (const Caso& k : casos) {
        const auto m = k.cancelar ? produtos::cancelarPedido(k.situacao) : produtos::fecharPedido(k.situacao);
        EXPECT_EQ(m.nova, k.nova) << k.situacao << k.cancelar;
        EXPECT_EQ(m.recusa, k.recusa) << k.situacao << k.cancelar;
        EXPECT_EQ(m.pergunta, k.pergunta) << k.situacao << k.cancelar;
    }
}

// A supplier's name never takes the PDF out of its folder.
TEST(PedidoCompraPdf, NomeDoFornecedorViraNomeDeArquivoSeguro) {
    // Each slash, backslash or colon becomes one underscore, and so does each pair of dots. Thus
    // ../../etc/passwd yields four underscores before etc, and four dots yield two.
    const struct {
        QString fornecedor, arquivo;
    } casos[] = {
        {QStringLiteral("DISTRIBUIDORA SUL"), QStringLiteral("/app/PDF/000042-DISTRIBUIDORA SUL.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("/app/PDF/000042-____etc_passwd.pdf")},
        {QStringLiteral("A/B\\C:D"), QStringLiteral("/app/PDF/000042-A_B_C_D.pdf")},
        {QStringLiteral("C:\\Windows"), QStringLiteral("/app/PDF/000042-C__Windows.pdf")},
        {QStringLiteral("...."), QStringLiteral("/app/PDF/000042-__.pdf")},
    };
    for (const auto& k : casos) {
        const QString a = produtos::arquivoPdfPedido(QStringLiteral("/app"), QStringLiteral("000042"), k.fornecedor);
        EXPECT_EQ(a, k.arquivo) << k.fornecedor.toStdString();
        EXPECT_TRUE(a.startsWith(QStringLiteral("/app/PDF/")));
        // The prefix /app/PDF/ is 9 characters long, so the rest is the file name alone and must
        // hold no separator.
        EXPECT_FALSE(a.mid(9).contains(QLatin1Char('/')));
    }
}

// The suggestion row chosen fills the item: 30 sold against 12 in stock
// suggests 18, at cost 2.50 that is 45.00.
TEST_F(PedidoCompraBanco, SugestaoEscolhidaPreencheOItem) {
    struct {
        // The moment is taken once so that both movements share it. Ten days back lies well inside
        // the 90-day window asked for below.
        QDateTime data = QDateTime::currentDateTime().addDays(-10);
    } m;
    db::Consulta(conexao, QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE, "
                                         "DATA) values ('0000000001', '000001', 2, 30, -30, :D)"))
        .param(QStringLiteral("D"), m.data)
        .executar();
    // This movement is in the period too, but its type 5 is not a sale: vendas must stay at 30,
    // not 37.
    db::Consulta(conexao, QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE, "
                                         "DATA) values ('0000000002', '000001', 5, 7, 7, :D)"))
        .param(QStringLiteral("D"), m.data)
        .executar();
    conexao.confirmar();
    // Stock is set after the movements are committed, so 12 stands whatever they did to it. The
    // suggestion is then 30 - 12 = 18.
    sql(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 12 where CODPRODUTO = '000001'"));
    const auto l = produtos::sugestaoCompra(conexao, QStringLiteral("000001"), QDate::currentDate().addDays(-90),
                                            QDate::currentDate());
    // The supplier's other product had no movement in the period and is listed all the same.
    ASSERT_EQ(l.size(), 2);
    const produtos::SugestaoCompra& s = l[0];
    ASSERT_EQ(s.CODIGO, QStringLiteral("000001"));
    EXPECT_DOUBLE_EQ(s.vendas, 30);
    EXPECT_DOUBLE_EQ(s.estoque, 12);
    EXPECT_DOUBLE_EQ(s.sugestao, 18);
    produtos::ItemPedido i = produtos::novoItemPedido(econexao2);
    produtos::preencherItem(i, produtos::ProdutoPedido{s.CODIGO, s.CODBARRA, s.PRODUTO, s.UNIDADE, s.PRECOCUSTO, false},
                            s.sugestao);
    EXPECT_DOUBLE_EQ(i.QTDE, 18);
    EXPECT_EQ(i.TOTAL, Moeda::deCentavos(4500));
}

// A reference is unique per supplier and product; another product may use
// it; an unknown supplier is refused; a change keeps its row.
TEST_F(PedidoCompraBanco, ReferenciasDeFornecedor) {
    produtos::ReferenciaFornecedor r{QStringLiteral("000001"), QStringLiteral("000001"), QStringLiteral("AB-10"),
                                     Moeda::deCentavos(250), {}};
    // No previous version means a new reference, so the identical second call is refused as a
    // duplicate instead of overwriting the first.
    produtos::gravarReferencia(conexao, r, std::nullopt);
    try {
        produtos::gravarReferencia(conexao, r, std::nullopt);
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Referência já cadastrada para este fornecedor!"));
    }
    produtos::ReferenciaFornecedor outro = r;
    outro.CODPRODUTO = QStringLiteral("000002");
    produtos::gravarReferencia(conexao, outro, std::nullopt);
    produtos::ReferenciaFornecedor semFornecedor = r;
    semFornecedor.CODFORNECEDOR = QStringLiteral("000099");
    semFornecedor.CODIGO = QStringLiteral("X");
    try {
        produtos::gravarReferencia(conexao, semFornecedor, std::nullopt);
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Fornecedor não cadastrado!"));
    }
    produtos::ReferenciaFornecedor alterada = r;
    alterada.PRECO = Moeda::deCentavos(300);
    // Passing the row as it was read turns the save into a change of that row, so the unchanged
    // supplier, product and code do not count as a duplicate.
    produtos::gravarReferencia(conexao, alterada, r);
    const auto l = produtos::referenciasProduto(conexao, QStringLiteral("000001"));
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].PRECO, Moeda::deCentavos(300));
    EXPECT_EQ(l[0].fornecedor, QStringLiteral("DISTRIBUIDORA SUL"));
    produtos::excluirReferencia(conexao, alterada);
    // The test never commits on its own, so what another connection sees here was committed by the
    // reference routines themselves.
    EXPECT_EQ(comprometido(QStringLiteral("select CODPRODUTO from FORNECEDOR_CODIGO")), QStringList{"000002"});
}

// Desk B read a reference, desk A then changed its price or deleted it: B's
// save is refused and A's work stays.
TEST_F(PedidoCompraBanco, ReferenciaAlteradaEmOutraMesaRecusaAGravacao) {
    // Connection a plays desk A, and the fixture's conexao plays desk B.
    db::Conexao a{db::Modo::Explicito};
    a.abrir(banco.parametros());
    const produtos::ReferenciaFornecedor r{QStringLiteral("000001"), QStringLiteral("000001"), QStringLiteral("AB-10"),
                                           Moeda::deCentavos(250), {}};
    produtos::gravarReferencia(a, r, std::nullopt);
    // The case is given as steps for the shared checker: B's read, which hands back B's pending
    // save, then A's change, A's deletion, the price as another connection sees it, and B's
    // rollback.
    const teste::RegistroDeDuasMesas caso{
        "referencia",
        [&] {
            const produtos::ReferenciaFornecedor lida = produtos::referenciasProduto(conexao, r.CODPRODUTO).value(0);
            // Ends the transaction of the read, so B holds nothing open while A works, as with a
            // user who leaves a form on the screen.
            conexao.confirmar();
            // The row is captured by value because the returned function runs after this lambda
            // has ended; a reference would dangle.
            return std::function<void()>([this, lida] {
                produtos::ReferenciaFornecedor b = lida;
                // B changes the code while A changes the price, so the refusal cannot depend on
                // both desks touching the same field.
                b.CODIGO = lida.CODIGO + QStringLiteral("-B");
                produtos::gravarReferencia(conexao, b, lida);
            });
        },
        [&] {
            // A reads afresh each time and passes that row as the previous version, so its own
            // save is accepted. Adding 1.00 to the current price, 2.50 to 3.50 the first time,
            // makes every call a real change.
            produtos::ReferenciaFornecedor mudada = produtos::referenciasProduto(a, r.CODPRODUTO).value(0);
            const produtos::ReferenciaFornecedor lida = mudada;
            mudada.PRECO = mudada.PRECO + Moeda::deCentavos(100);
            produtos::gravarReferencia(a, mudada, lida);
        },
        [&] { produtos::excluirReferencia(a, produtos::referenciasProduto(a, r.CODPRODUTO).value(0)); },
        [&] { return teste::valorEmOutraMesa(banco.parametros(), QStringLiteral("select PRECO from FORNECEDOR_CODIGO")); },
        [this] { conexao.desfazer(); }};
    teste::conferirRegistroDeDuasMesas(caso);
}

}  // namespace
