/*
 * Drives the price and composition pages of the product screen, and the recipe screen, by clicks,
 * keys and cell edits against a test database. The pages keep their changes in memory and put the
 * product into editing; the product's own save writes them and its cancel drops them. The tests
 * therefore compare what the widgets show with what a second connection can read, before and after
 * saving. Most then open a new window to check that the stored values come back. The fixture sets
 * up the shared module and the authorisation callback, which have to be in place before any window
 * is built.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "produtos/preco.h"
#include "produtos/ui/composicao.h"
#include "produtos/ui/produto.h"
#include "produtos/ui/produto_composicao.h"
#include "produtos/ui/produto_preco.h"
#include "produtos/ui/xloc_produto.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Unlike a screen-only test, each case seeds its own products through produto() and sql(), as the
// costs and prices are the figures being checked. liberar decides what the authorisation callback
// answers.
class PaginasPrecoComposicao : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    bool liberar = true;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->cod_usuario = QStringLiteral("000001");
        // The module is handed over with its connections already open, and m is null from here on.
        core::definirModulo(std::move(m));
        core::definirAutentica([this](const QString&, int) { return liberar; });
    }
    // The callback holds a pointer to the fixture and the module holds connections to banco, so
    // both are dropped before the members are destroyed.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Committed immediately so that windows reading through another connection, and
    // comprometido(), find the data.
    void sql(const QString& texto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(texto);
        c.confirmar();
    }
    // Opens its own connection on each call, so changes a page merely holds, or has not committed,
    // stay out of the result. Columns are joined by a bar and a null becomes an empty text:
    // "000002|" is a code with no quantity.
    QStringList comprometido(const QString& consulta) {
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
        db::Consulta q(outra, consulta);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // Types into the field as a user would and leaves it.
    static void digitar(QLineEdit* e, const QString& texto) {
        ASSERT_TRUE(e);
        // The focus events are sent directly, so the field reacts even when the window is not
        // active. sendEvent returns after delivery, so a check may follow at once.
        QFocusEvent entrada(QEvent::FocusIn);
        QApplication::sendEvent(e, &entrada);
        // With everything selected, the first key replaces the old content instead of adding to
        // it. Key clicks also raise the signals of a user's edit, which setText() does not do in
        // full.
        e->selectAll();
        QTest::keyClicks(e, texto);
        // Leaving the field is the moment when the pages complete short codes and recalculate, so
        // the tests look at results only after this event.
        QFocusEvent saida(QEvent::FocusOut);
        QApplication::sendEvent(e, &saida);
    }
    // Does nothing unless OMBRISA_RETRATOS names a directory for the pictures, so no check may
    // rely on the size it sets.
    static void retrato(QWidget& w, const char* nome) {
        if (const QByteArray pasta = qgetenv("OMBRISA_RETRATOS"); !pasta.isEmpty()) {
            w.resize(1366 * 2 / 3, 768 * 2 / 3);
            w.grab().save(QString::fromUtf8(pasta + "/" + nome + ".png"));
        }
    }
    // The two texts fill %1 and %2 together; each later arg() then takes the lowest marker left,
    // so cost must come before price.
    void produto(const char* codigo, const char* nome, double custo, double venda) {
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, "
                           "IND_CFOP_VENDA_DENTRO, SITUACAO) values ('%1', '%2', 'UN', %3, %4, '5102', 0)")
                .arg(QLatin1String(codigo), QLatin1String(nome))
                .arg(custo)
                .arg(venda));
    }
};

// Created on the page, worked out from the purchase and applied to the
// product, the build-up is written only with the product's save; a
// recalculation from the product's cost is dropped by the cancel.
// "CALCULAR LUCRO" and the editing keys F7 and F5 reach the price page; F5 creates the build-up.
TEST_F(PaginasPrecoComposicao, CalcularLucroEF5NaEdicaoLevamAoCalculo) {
    produto("000001", "PARAFUSO", 100, 150);
    produtos::Tfrmproduto t;
    t.show();
    // The cast gives null if page 1 is of another type, and the ASSERT stops the test before the
    // pointer is used.
    auto* pg = qobject_cast<produtos::PaginaCalculoPreco*>(t.pagina(1));
    ASSERT_TRUE(pg);
    t.alterar();
    ASSERT_TRUE(t.editando());
    t.bcalcular_lucro->click();
    EXPECT_EQ(t.paginas->currentWidget(), pg);
    // Going back to the first page makes the next check meaningful, because the click has already
    // brought the price page to the front.
    t.paginas->setCurrentIndex(0);
    QTest::keyClick(&t, Qt::Key_F7);
    EXPECT_EQ(t.paginas->currentWidget(), pg);
    // Index 0 of capa is the state without a build-up and index 1 the calculation; F7 only goes to
    // the page, while F5 also creates the build-up.
    EXPECT_EQ(pg->capa->currentIndex(), 0);
    QTest::keyClick(&t, Qt::Key_F5);
    EXPECT_EQ(pg->capa->currentIndex(), 1);
    t.cancelar();
}

TEST_F(PaginasPrecoComposicao, CalculoDePrecoCriadoAplicadoGravadoEReaberto) {
    produto("000001", "PARAFUSO", 100, 150);
    {
        produtos::Tfrmproduto t;
        t.show();
        auto* pg = qobject_cast<produtos::PaginaCalculoPreco*>(t.pagina(1));
        ASSERT_TRUE(pg);
        t.paginas->setCurrentWidget(pg);
        EXPECT_EQ(t.paginas->tabText(t.paginas->indexOf(pg)), QStringLiteral("Cálculo Preço"));
        EXPECT_EQ(pg->capa->currentIndex(), 0);
        // 150 over a cost of 100 is a profit of 50 percent.
        EXPECT_EQ(pg->llucro->text(), QStringLiteral("50"));

        // Prices can be applied only while the product is being edited; here it is not, so the
        // call ends in a message.
        pg->atualizarPrecos();
        EXPECT_EQ(roteiro->chamadas.back().texto, QString::fromUtf8(produtos::kProdutoForaDeEdicao));

        // Creating the build-up puts the product into editing by itself and starts from its cost
        // of 100 as the last purchase value.
        pg->bcriar->click();
        ASSERT_TRUE(t.editando());
        EXPECT_EQ(pg->capa->currentIndex(), 1);
        EXPECT_EQ(pg->campo(QStringLiteral("VALOR_ULTIMA_COMPRA"))->text(), QStringLiteral("100,00"));
        // Percentages are taken on the purchase value: 5% gives 5,00 and 18% gives 18,00. The
        // entry ICMS is subtracted, so the cost is 100 + 5 - 18 + 10 = 97,00.
        digitar(pg->campo(QStringLiteral("IPI_P")), QStringLiteral("5"));
        digitar(pg->campo(QStringLiteral("ICMS_ENTRADA_P")), QStringLiteral("18"));
        digitar(pg->campo(QStringLiteral("FRETE")), QStringLiteral("10"));
        EXPECT_EQ(pg->campo(QStringLiteral("IPI"))->text(), QStringLiteral("5,00"));
        EXPECT_EQ(pg->campo(QStringLiteral("ICMS_ENTRADA"))->text(), QStringLiteral("18,00"));
        EXPECT_EQ(pg->campo(QStringLiteral("CUSTO_COMPRA"))->text(), QStringLiteral("97,00"));
        // Entered last because the new price is worked out from the cost reached by the fields
        // above.
        digitar(pg->campo(QStringLiteral("LUCRO_P")), QStringLiteral("10"));
        EXPECT_EQ(pg->campo(QStringLiteral("NOVO_PRECO_VENDA"))->text(), QStringLiteral("107,00"));
        // The build-up still exists only on the page, so its table must be empty at this point.
        EXPECT_TRUE(comprometido(QStringLiteral("select CODIGO from c000026")).isEmpty());
        // Copies the new price into the product's field on the screen; the database gets it with
        // gravar().
        pg->atualizarPrecos();
        EXPECT_EQ(t.campo(QStringLiteral("PRECOVENDA"))->text(), QStringLiteral("107,00"));
        retrato(t, "produto_calculo_preco");
        t.gravar();
        ASSERT_FALSE(t.editando());
    }
    // Applying the build-up changes the sale price to 107 and leaves PRECOCUSTO at 100, although
    // the calculated purchase cost is 97.
    EXPECT_EQ(comprometido(QStringLiteral("select PRECOCUSTO, PRECOVENDA, PRECOVENDA_NOVO from c000025")),
              QStringList{"100|107|107"});
    EXPECT_EQ(comprometido(QStringLiteral("select CODPRODUTO, VALOR_ULTIMA_COMPRA, FRETE, IPI, ICMS_ENTRADA, "
                                          "CUSTO_COMPRA, LUCRO_P, NOVO_PRECO_VENDA, PRECO_AUTOMATICO from c000026")),
              QStringList{"000001|100|10|5|18|97|10|107|1"});

    produtos::Tfrmproduto t;
    t.show();
    auto* pg = qobject_cast<produtos::PaginaCalculoPreco*>(t.pagina(1));
    t.paginas->setCurrentWidget(pg);
    // A product with a stored build-up opens directly on the calculation, without the create
    // button.
    EXPECT_EQ(pg->capa->currentIndex(), 1);
    EXPECT_EQ(pg->campo(QStringLiteral("NOVO_PRECO_VENDA"))->text(), QStringLiteral("107,00"));
    EXPECT_EQ(pg->llucro->text(), QStringLiteral("7"));
    // typed while browsing: the product goes into editing and the cursor stays
    QApplication::setActiveWindow(&t);
    QLineEdit* frete = pg->campo(QStringLiteral("FRETE"));
    // Real focus is needed here, not the events sent by digitar(), because the check is that
    // entering edit mode does not move the cursor away.
    frete->setFocus();
    frete->selectAll();
    QTest::keyClicks(frete, QStringLiteral("12"));
    EXPECT_TRUE(t.editando());
    EXPECT_EQ(QApplication::focusWidget(), frete);
    // The field has not been left, so the text is still as typed; formatting to two decimals comes
    // on leaving. After the cancel it shows the stored 10,00.
    EXPECT_EQ(frete->text(), QStringLiteral("12"));
    t.cancelar();
    EXPECT_EQ(frete->text(), QStringLiteral("10,00"));
    t.alterar();
    digitar(t.campo(QStringLiteral("PRECOCUSTO")), QStringLiteral("90"));
    // divisor: 90 / (100 - 10) %
    EXPECT_EQ(pg->campo(QStringLiteral("NOVO_PRECO_VENDA"))->text(), QStringLiteral("100,00"));
    // Measured on the product's current price, not the new one: (107 - 90) / 90 is 18.8 percent,
    // shown without its fraction.
    EXPECT_EQ(pg->llucro->text(), QStringLiteral("18"));
    t.cancelar();
    EXPECT_EQ(comprometido(QStringLiteral("select NOVO_PRECO_VENDA from c000026")), QStringList{"107"});
    EXPECT_EQ(pg->campo(QStringLiteral("NOVO_PRECO_VENDA"))->text(), QStringLiteral("107,00"));

    // a cost of 0 shows no profit percentage
    sql(QStringLiteral("update c000025 set PRECOCUSTO = 0"));
    // The row was changed behind the screen, so going to the same code again is what reloads it.
    // There is no percentage to show because the cost is the divisor.
    t.irPara(QStringLiteral("000001"));
    EXPECT_EQ(pg->llucro->text(), QString());
}

TEST_F(PaginasPrecoComposicao, RemarcadosDeHojeDoMenuDoProduto) {
    produto("000001", "PARAFUSO", 4, 6);
    produtos::Tfrmproduto t;
    t.show();
    QAction* acao = nullptr;
    // The action is found by its exact caption, so renaming the menu entry makes the ASSERT below
    // fail.
    for (QAction* a : t.menuTabelas->actions())
        if (a->text() == QStringLiteral("Atualizar Preços de Vendas Remarcados"))
            acao = a;
    ASSERT_TRUE(acao);
    liberar = false;
    acao->trigger();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Acesso não permitido!"));
    liberar = true;
    // Once authorised, the action asks for confirmation, so a yes is queued before each trigger.
    // With no price change dated today it ends in a message.
    roteiro->respostas.push_back(true);
    acao->trigger();
    EXPECT_EQ(roteiro->chamadas.back().texto, QString::fromUtf8(produtos::kSemRemarcacaoHoje));
    sql(QStringLiteral("insert into c000026 (CODIGO, CODPRODUTO, DATA_ALTERACAO, NOVO_PRECO_VENDA) values "
                       "('000001', '000001', current_timestamp, 6.5)"));
    roteiro->respostas.push_back(true);
    acao->trigger();
    // The old price of 6 moves to PRECOVENDA_ANTERIOR as 6.5 takes its place. The field checked
    // next shows that the open screen is refreshed too.
    EXPECT_EQ(comprometido(QStringLiteral("select PRECOVENDA, PRECOVENDA_ANTERIOR from c000025")), QStringList{"6.5|6"});
    EXPECT_EQ(t.campo(QStringLiteral("PRECOVENDA"))->text(), QStringLiteral("6,50"));
}

// The recipe typed in short, an item's quantity, a component added and a
// row changed twice: held while the user works, written with the save.
TEST_F(PaginasPrecoComposicao, ComposicaoGuardadaAteGravarEReaberta) {
    produto("000001", "KIT", 1, 2);
    produto("000002", "PARAFUSO", 1, 2);
    produto("000003", "PORCA", 1, 2);
    sql(QStringLiteral("insert into c000024 (CODIGO, RECEITA) values ('000007', 'MONTAGEM')"));
    // The table holds two kinds of row. In a recipe's item, CODRECEITA is set and PRODUTO is the
    // component.
    sql(QStringLiteral("insert into c000027 (CODIGO, CODRECEITA, PRODUTO, QTDE) values ('000050', '000007', '000002', 1)"));
    // In a product's own component, CODRECEITA stays null, PRODUTO is the product being composed
    // and CODPRODUTO the component.
    sql(QStringLiteral("insert into c000027 (CODIGO, PRODUTO, CODPRODUTO, QTDE) values ('000060', '000001', '000003', 1)"));
    {
        produtos::Tfrmproduto t;
        t.show();
        t.irPara(QStringLiteral("000001"));
        auto* pg = qobject_cast<produtos::PaginaComposicao*>(t.pagina(4));
        ASSERT_TRUE(pg);
        t.paginas->setCurrentWidget(pg);
        ASSERT_EQ(pg->itens_composicao->rowCount(), 1);
        EXPECT_EQ(pg->itens_composicao->item(0, 1)->text(), QStringLiteral("PORCA"));

        // Leaving the field completes 7 to 000007, fetches the recipe's name and items, and puts
        // the product into editing.
        digitar(pg->ecodreceita, QStringLiteral("7"));
        EXPECT_TRUE(t.editando());
        EXPECT_EQ(pg->ecodreceita->text(), QStringLiteral("000007"));
        EXPECT_EQ(pg->lreceita->text(), QStringLiteral("MONTAGEM"));
        ASSERT_EQ(pg->itens_receita->rowCount(), 1);
        pg->itens_receita->item(0, 2)->setText(QStringLiteral("4"));

        pg->incluirComponente(QStringLiteral("000002"));
        ASSERT_EQ(pg->itens_composicao->rowCount(), 2);
        pg->itens_composicao->item(0, 2)->setText(QStringLiteral("2"));
        // The second change must replace the first, not add another row beside it.
        pg->itens_composicao->item(0, 2)->setText(QStringLiteral("3"));
        // A changed component is held under a new code in place of 000060; the code is kept here
        // to be compared with the stored row after the save.
        const QString terceiro = pg->composicao().at(0).codigo;
        EXPECT_NE(terceiro, QStringLiteral("000060"));

        liberar = false;
        pg->itens_composicao->setCurrentCell(1, 0);
        pg->excluirLinha();
        EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Acesso não permitido!"));
        EXPECT_EQ(pg->itens_composicao->rowCount(), 2);
        // The seeded rows all have quantity 1, so any other value would mean that an edit had been
        // written before the save.
        EXPECT_TRUE(comprometido(QStringLiteral("select CODIGO from c000027 where QTDE <> 1")).isEmpty());
        retrato(t, "produto_composicao");
        t.gravar();
        ASSERT_FALSE(t.editando());
        // Exactly one row for this component, under the new code and with the last quantity, shows
        // that 000060 was replaced and the intermediate 2 left no trace.
        EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, QTDE from c000027 where CODPRODUTO = '000003'")),
                  QStringList{terceiro + QStringLiteral("|3")});
    }
    EXPECT_EQ(comprometido(QStringLiteral("select CODRECEITA from c000025 where CODIGO = '000001'")),
              QStringList{"000007"});
    // A recipe's item, unlike a component, is updated under its existing code.
    EXPECT_EQ(comprometido(QStringLiteral("select QTDE from c000027 where CODIGO = '000050'")), QStringList{"4"});
    // The component added without a quantity is stored as null, hence the empty part after the
    // bar. The expected list is in parentheses because the macro would otherwise split it at the
    // comma.
    EXPECT_EQ(comprometido(QStringLiteral("select CODPRODUTO, QTDE from c000027 where PRODUTO = '000001' and "
                                          "CODRECEITA is null order by CODPRODUTO")),
              (QStringList{"000002|", "000003|3"}));

    // reopened; "Limpar" released and then cancelled writes nothing
    produtos::Tfrmproduto t;
    t.show();
    t.irPara(QStringLiteral("000001"));
    auto* pg = qobject_cast<produtos::PaginaComposicao*>(t.pagina(4));
    t.paginas->setCurrentWidget(pg);
    EXPECT_EQ(pg->ecodreceita->text(), QStringLiteral("000007"));
    EXPECT_EQ(pg->itens_composicao->rowCount(), 2);
    liberar = true;
    // Clearing empties the list on the page only, so the cancel can bring both components back.
    // The final count of 3 is the recipe's item plus these two.
    pg->limpar();
    EXPECT_TRUE(t.editando());
    EXPECT_EQ(pg->itens_composicao->rowCount(), 0);
    t.cancelar();
    EXPECT_EQ(pg->itens_composicao->rowCount(), 2);
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000027")), QStringList{"3"});
}

TEST_F(PaginasPrecoComposicao, ReceitaIncluidaComItemGravadaEReaberta) {
    produto("000002", "PARAFUSO", 1, 2);
    core::Tfrmmodulo& m = core::frmmodulo();
    {
        produtos::Tfrmcomposicao t;
        t.show();
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Receita / Composição de Produtos"));
        t.incluir();
        ASSERT_TRUE(t.editando());
        EXPECT_FALSE(t.bincluir_produto->isHidden());
        // Has to be queued before incluirProduto(), which blocks while its dialog is open; the
        // timer fires inside the dialog's own event loop. The choice goes back through vretorno1,
        // and accept() lets the blocked call return.
        QTimer::singleShot(0, [&m] {
            auto* d = qobject_cast<produtos::Tfrmxloc_produto*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            m.vretorno1 = QStringLiteral("000002");
            d->accept();
        });
        t.incluirProduto();
        ASSERT_EQ(t.grade->rowCount(), 1);
        EXPECT_EQ(t.grade->item(0, 1)->text(), QStringLiteral("PARAFUSO"));
        // A recipe without a name is not saved, and the item already added stays in the grid for
        // the second attempt.
        t.gravar();
        EXPECT_TRUE(t.editando());  // no name
        t.ereceita->setText(QStringLiteral("MONTAGEM"));
        retrato(t, "composicao");
        t.gravar();
        ASSERT_FALSE(t.editando());
    }
    // The trailing bar is the null quantity of an item whose quantity was never typed.
    EXPECT_EQ(comprometido(QStringLiteral("select r.CODIGO, r.RECEITA, i.PRODUTO, i.QTDE from c000024 r join c000027 i "
                                          "on i.CODRECEITA = r.CODIGO")),
              QStringList{"000001|MONTAGEM|000002|"});

    produtos::Tfrmcomposicao t;
    t.show();
    EXPECT_EQ(t.ereceita->text(), QStringLiteral("MONTAGEM"));
    ASSERT_EQ(t.grade->rowCount(), 1);
    t.alterar();
    // Typed with a decimal comma; the cancel returns the cell to empty, and the saved repeat is
    // stored as 2.5.
    t.grade->item(0, 2)->setText(QStringLiteral("2,5"));
    t.cancelar();
    EXPECT_EQ(t.grade->item(0, 2)->text(), QString());
    t.alterar();
    t.grade->item(0, 2)->setText(QStringLiteral("2,5"));
    t.gravar();
    EXPECT_EQ(comprometido(QStringLiteral("select QTDE from c000027")), QStringList{"2.5"});

    // deleting the recipe keeps its items
    t.excluir();
    EXPECT_TRUE(comprometido(QStringLiteral("select CODIGO from c000024")).isEmpty());
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000027")), QStringList{"1"});
}

}  // namespace
