/*
 * Drives the sale windows with key presses and button clicks against a seeded test database, then
 * checks the field texts, the dialogs raised, the releases asked for and the rows left in the
 * tables. The fixture installs a global module, a release callback and a blank sale context before
 * a test, and the windows read and change that shared state. A scripted dialog double supplies
 * answers and keeps a list of calls, so a test clears that list before a step whose dialogs it
 * counts. Modal entry windows are operated from a zero-delay timer queued before the click that
 * opens them.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "produtos/ui/seletores_item.h"
#include "vendas/ui/seletores_venda.h"
#include "vendas/ui/venda.h"
#include "vendas/ui/venda_inicio.h"
#include "vendas/ui/venda_item.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Setup order matters: the module needs open connections before it is installed, and the seed rows
// go through the installed module. Members outlive TearDown, so the database and the dialog script
// are still there while the globals are being cleared.
class TelasVenda : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    // Release requests in the order asked, as operation and level. The callback records a request
    // before answering with concede, so refused ones are listed too; refusal is the default until
    // a test sets concede.
    std::vector<std::pair<QString, int>> liberacoes;
    bool concede = false;

    void SetUp() override {
        // The expected texts depend on this format, for example 10,000 for a quantity of ten and
        // 500,00 for a limit of five hundred.
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->vterminal = QStringLiteral("001");
        m->vmascara_valor = QStringLiteral("###,###,##0.00");
        m->vmascara_qtde = QStringLiteral("###,###,##0.000");
        core::definirModulo(std::move(m));
        core::definirAutentica([this](const QString& op, int nivel) {
            liberacoes.emplace_back(op, nivel);
            return concede;
        });
        // The context is a global that tests write to, such as natoperacao in the return test;
        // without this reset the next test would inherit those values.
        vendas::contextoVenda() = vendas::ContextoVenda{};
        for (const char* s : {
                 "insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA VENDEDORA', 1, 1)",
                 "insert into c000007 (CODIGO, NOME, CPF, SITUACAO, LIMITE, ENDERECO, BAIRRO) values ('000001', "
                 "'JOAO CLIENTE', '123.456.789-09', 1, 500, 'RUA A, 10', 'CENTRO')",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, ALIQUOTA, ESTOQUE) "
                 "values ('000123', '7890000000017', 'ARROZ TIPO 1', 'UN', 0, 10, '000', 18, 10)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, ESTOQUE) "
                 "values ('000124', '7890000000055', 'FEIJAO PRETO', 'KG', 0, 7.5, 10)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, ESTOQUE) "
                 "values ('000125', '7890000000062', 'MACARRAO ESPAGUETE', 'UN', 0, 4.25, 10)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, ESTOQUE) "
                 "values ('000126', '7890000000079', 'SAL SEM ESTOQUE', 'UN', 0, 2, 0)",
                 "update c000045 set DATA = '2025-03-20', SITUACAO = 1 where CODIGO = '000099'",
             }) {
            // The last statement is an update, so it relies on desk 000099 already existing in the
            // test database. The date it sets is the one the sale header later shows as
            // 20/03/2025.
            db::Consulta q(core::frmmodulo().Conexao, QString::fromLatin1(s));
            q.executar();
        }
        // Until this commit the seed rows belong to an open transaction on Conexao, and a second
        // connection such as econexao2 would not see them.
        core::frmmodulo().Conexao.confirmar();
    }
    void TearDown() override {
        // The callback captured this fixture, so it has to be dropped before the fixture is
        // destroyed.
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }

    // A failed ASSERT returns from this helper alone; the calling test carries on with its next
    // line.
    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // setText replaces the whole content without emitting textEdited, so a lookup under test has
    // to be triggered by the Return key, not by typing.
    static void digitarEnter(QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->setText(texto);
        QTest::keyClick(campo, Qt::Key_Return);
    }
    static void fotografar(QWidget& w, const char* nome) {
        const QString pasta = QDir::current().absoluteFilePath(QStringLiteral("telas"));
        QDir().mkpath(pasta);
        w.grab().save(pasta + QLatin1Char('/') + QString::fromLatin1(nome) + QStringLiteral(".png"));
    }
    // A cell without an item reads as empty text, so a comparison fails normally instead of
    // dereferencing null.
    QString celula(QTableWidget* g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); }
};

TEST_F(TelasVenda, InicioDaVendaItensPorCodigoDeBarrasENomeRemocaoETotais) {
    std::unique_ptr<vendas::Tfrmvenda> venda;
    vendas::Tfrmvenda_inicio inicio(QStringLiteral("000099"));
    // Stands in for the opening of the sale window. The window is built here, when the start
    // screen calls back, so it receives the context as that screen has filled it; the outer
    // pointer keeps it alive after the callback.
    inicio.abrirVenda = [&](QWidget*) { venda = std::make_unique<vendas::Tfrmvenda>(vendas::contextoVenda()); };
    ativar(inicio);
    fotografar(inicio, "Tfrmvenda_inicio");
    EXPECT_EQ(inicio.windowTitle(), QStringLiteral("Pedido de Venda"));
    digitarEnter(inicio.evendedor, QStringLiteral("1"));
    EXPECT_EQ(inicio.enomevendedor->text(), QStringLiteral("ANA VENDEDORA"));
    // A short code is enough: 1 is completed with zeros to 000001, and the client's address is
    // then loaded.
    digitarEnter(inicio.ecliente, QStringLiteral("1"));
    EXPECT_EQ(inicio.ecliente->text(), QStringLiteral("000001"));
    EXPECT_EQ(inicio.eendereco->text(), QStringLiteral("Endereços: RUA A, 10 CENTRO"));
    inicio.bgravar->click();
    // If no sale was opened, the first dialog's text usually tells why, so it goes into the
    // failure message; the empty check avoids indexing an empty list.
    ASSERT_TRUE(venda) << (dialogos->chamadas.empty() ? std::string() : dialogos->chamadas[0].texto.toStdString());
    EXPECT_EQ(inicio.result(), QDialog::Accepted);
    // The client's LIMITE of 500 is held in cents, hence 50000.
    EXPECT_EQ(vendas::contextoVenda().vcredito_cliente, core::Moeda::deCentavos(50000));

    ativar(*venda);
    EXPECT_EQ(venda->lvenda_codigo->text(), QStringLiteral("000001"));
    EXPECT_EQ(venda->lvenda_data->text(), QStringLiteral("20/03/2025"));
    EXPECT_EQ(venda->lcliente_limite->text(), QStringLiteral("500,00"));
    EXPECT_EQ(venda->lvendedor_nome->text(), QStringLiteral("ANA VENDEDORA"));

    // three items in one opening of the entry: two by barcode (the second 2 kg), one by name
    bool entrou = false;
    // The click on bincluir blocks in the entry window's own event loop, so this is queued first
    // and runs inside that loop. It must end with reject, or the click would not return. An ASSERT
    // in here leaves just the lambda, which is why entrou is checked afterwards.
    QTimer::singleShot(0, [&] {
        auto* item = qobject_cast<vendas::Tfrmvenda_item_2*>(QApplication::activeModalWidget());
        ASSERT_TRUE(item);
        entrou = true;
        QApplication::setActiveWindow(item);
        fotografar(*item, "Tfrmvenda_item_2");
        digitarEnter(item->eproduto, QStringLiteral("7890000000017"));
        EXPECT_EQ(item->eproduto->text(), QStringLiteral("ARROZ TIPO 1"));
        EXPECT_EQ(item->restoque->text(), QStringLiteral("10,000"));
        item->bgravar->click();
        digitarEnter(item->eproduto, QStringLiteral("7890000000055"));
        digitarEnter(item->rqtde, QStringLiteral("2"));
        // 2 kg at 7,50 each.
        EXPECT_EQ(item->rtotal->text(), QStringLiteral("15,00"));
        item->bgravar->click();
        digitarEnter(item->eproduto, QStringLiteral("MACARR"));
        EXPECT_EQ(item->eproduto->text(), QStringLiteral("MACARRAO ESPAGUETE"));
        QTest::keyClick(item->bgravar, Qt::Key_Return);
        // no stock and no release: nothing is taken
        digitarEnter(item->eproduto, QStringLiteral("7890000000079"));
        EXPECT_TRUE(item->eproduto->text().isEmpty());
        // The refused product left the field empty, so this click has nothing to save and produces
        // the single dialog checked below.
        item->bgravar->click();
        item->reject();
    });
    venda->bincluir->click();
    ASSERT_TRUE(entrou);
    // One request in all: the three products with stock ask for no release, and the fourth is
    // refused because concede is still false.
    EXPECT_EQ(liberacoes, (std::vector<std::pair<QString, int>>{{QStringLiteral("Venda Sem Estoque"), 4}}));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Favor informar o produto!"));
    QTableWidget* g = venda->wwDBGrid1;
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(celula(g, 1, 2), QStringLiteral("FEIJAO PRETO"));
    EXPECT_EQ(celula(g, 1, 8), QStringLiteral("15,00"));
    EXPECT_EQ(celula(g, 1, 10), QStringLiteral("50,00"));  // MIX: 2 of 4
    // 10,00 + 15,00 + 4,25.
    EXPECT_EQ(venda->rtotal->text(), QStringLiteral("29,25"));
    fotografar(*venda, "Tfrmvenda");

    // remove the beans: the rest renumbered, totals and MIX follow
    dialogos->chamadas.clear();
    // Queues the Yes for the confirmation; the list is cleared first so that the count below
    // covers this removal alone.
    dialogos->respostas = {true};
    g->setCurrentCell(1, 0);
    venda->bexcluir->click();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Confirma a exclusão do registro?"));
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(celula(g, 1, 0), QStringLiteral("002"));
    EXPECT_EQ(celula(g, 1, 2), QStringLiteral("MACARRAO ESPAGUETE"));
    // One unit of the two that remain, so the share is again 50 although the quantities changed.
    EXPECT_EQ(celula(g, 0, 10), QStringLiteral("50,00"));
    EXPECT_EQ(venda->ritem->text(), QStringLiteral("2"));
    EXPECT_EQ(venda->rqtde->text(), QStringLiteral("2,000"));
    EXPECT_EQ(venda->rtotal->text(), QStringLiteral("14,25"));

    // a price that is no number keeps the price; F9 gives up the sale
    dialogos->chamadas.clear();
    dialogos->textos = {QStringLiteral("dez")};
    venda->alterarPreco(0);
    EXPECT_EQ(celula(g, 0, 7), QStringLiteral("10,00"));
    // The first call is the prompt that receives the scripted text, the second is the complaint
    // about it.
    ASSERT_EQ(dialogos->chamadas.size(), 2u);
    EXPECT_EQ(dialogos->chamadas[1].texto, QStringLiteral("'dez' não é um valor válido!"));
    dialogos->respostas = {true};
    venda->bcancelarClick();
    EXPECT_FALSE(venda->isVisible());
    db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select count(*) as N from CL00001"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("N")), 0);
}

TEST_F(TelasVenda, DevolucaoPedeFornecedorESemTerminalNadaApaga) {
    vendas::contextoVenda().natoperacao = QStringLiteral("devolucao");
    bool abriu = false;
    vendas::Tfrmvenda_inicio inicio(QStringLiteral("000099"));
    inicio.abrirVenda = [&](QWidget*) { abriu = true; };
    ativar(inicio);
    EXPECT_EQ(inicio.lcliente->text(), QStringLiteral("Fornecedor:"));
    // Checked after the window is shown, since a child of a hidden window reports not visible in
    // any case.
    EXPECT_FALSE(inicio.combobox1->isVisible());
    digitarEnter(inicio.evendedor, QStringLiteral("000001"));
    inicio.bgravar->click();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Favor informar o Fornecedor!"));
    EXPECT_FALSE(abriu);
    // The refusal must leave the button usable, so that the operator can fill in the supplier and
    // try again.
    EXPECT_TRUE(inicio.bgravar->isEnabled());
    // cancelling the start draws no sale code
    inicio.bcancelar->click();
    EXPECT_FALSE(inicio.isVisible());
    {
        db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select count(*) as N from c000000 where CODIGO = '000048'"));
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(q.inteiro(QStringLiteral("N")), 0);
    }

    // a sale screen without a terminal number says so and deletes nothing
    {
        // A committed item of terminal 001 acts as the witness: if opening the sale cleared the
        // table, the final count would be 0 instead of 1.
        db::Consulta q(core::frmmodulo().Conexao,
                       QStringLiteral("insert into CL00001 (ITEM, CODPRODUTO, QTDE, TERMINAL) values ('001', '000123', 1, '001')"));
        q.executar();
        core::frmmodulo().Conexao.confirmar();
    }
    // Has to come before the sale window is built and shown, because the missing number is what
    // makes it close.
    core::frmmodulo().vterminal.clear();
    dialogos->chamadas.clear();
    vendas::Tfrmvenda venda(vendas::contextoVenda());
    venda.show();
    // Lets the event loop run for a moment, so that work queued by showing the window is done
    // before its visibility is checked.
    QTest::qWait(20);
    EXPECT_FALSE(venda.isVisible());
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Não foi configurado o número do terminal! Esta venda será finalizada!"));
    db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select count(*) as N from CL00001"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("N")), 1);
}

TEST_F(TelasVenda, TabelaDePrecosSoSaiComUmaEscolha) {
    vendas::ContextoVenda& c = vendas::contextoVenda();
    c.cod_produto = QStringLiteral("000123");
    vendas::Tfrm_tb_preco menu(core::frmmodulo().Conexao, c);
    ativar(menu);
    fotografar(menu, "Tfrm_tb_preco");
    // Escape must not close this menu, as the sale needs a price type; a choice key such as F7
    // closes it and leaves its value in the shared context.
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_TRUE(menu.isVisible());
    QTest::keyClick(&menu, Qt::Key_F7);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(c.tipo_preco, QStringLiteral("vr2"));

    produtos::Tfrmvenda_grade grade({{QStringLiteral("000001"), QStringLiteral("P"), {}, QStringLiteral("AZUL"), 3}});
    ativar(grade);
    QTest::keyClick(grade.grade, Qt::Key_Escape);
    EXPECT_EQ(grade.vescolha_confirmada, 0);
    EXPECT_FALSE(grade.escolhido());
    // The same object is shown again, so the earlier Escape must not keep the new choice from
    // counting.
    ativar(grade);
    QTest::keyClick(grade.grade, Qt::Key_Return);
    ASSERT_TRUE(grade.escolhido());
    EXPECT_EQ(grade.escolhido()->numeracao, QStringLiteral("P"));

    produtos::Tfrmloc_venda_produto_auto pecas(core::frmmodulo().Conexao);
    pecas.eproduto->setText(QStringLiteral("ARROZ"));
    ativar(pecas);
    fotografar(pecas, "Tfrmloc_venda_produto_auto");
    // The text was set before showing, and ARROZ matches one of the four seeded products.
    EXPECT_EQ(pecas.DBGRID1->rowCount(), 1);
    QTest::keyClick(&pecas, Qt::Key_F4);
    EXPECT_EQ(pecas.combo_referencia->currentText(), QStringLiteral("INÍCIO"));
    QTest::keyClick(pecas.DBGRID1, Qt::Key_Return);
    EXPECT_EQ(pecas.escolhido(), QStringLiteral("000123"));
}

TEST_F(TelasVenda, GradePeloCodigoDeBarrasSerialVendidoEDescontoAcimaDoLimite) {
    for (const char* sql : {
             "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_GRADE, ESTOQUE) "
             "values ('000200', '7890000000024', 'CAMISA POLO', 'UN', 0, 50, 1, 5)",
             "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE, COR) values "
             "('000001', '000200', 'P', '2000000000015', 3, 'AZUL')",
             "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_SERIAL, ESTOQUE) "
             "values ('000300', '7890000000031', 'CELULAR X', 'UN', 0, 900, 1, 2)",
             "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values ('000002', '000300', 'SN-002', 2)",
             "update c000001 set DESCONTO_PRODUTO = 10",
         }) {
        db::Consulta q(core::frmmodulo().Conexao, QString::fromLatin1(sql));
        q.executar();
    }
    core::frmmodulo().Conexao.confirmar();
    // Takes the place of the start screen, which this test skips: the sale gets its code directly
    // in the context.
    vendas::contextoVenda().cabecalho.lvenda_codigo = QStringLiteral("000009");
    vendas::Tfrmvenda venda(vendas::contextoVenda());
    ativar(venda);
    bool entrou = false;
    QTimer::singleShot(0, [&] {
        auto* item = qobject_cast<vendas::Tfrmvenda_item_2*>(QApplication::activeModalWidget());
        ASSERT_TRUE(item);
        entrou = true;
        QApplication::setActiveWindow(item);
        // a sold serial finds its product and stops there
        digitarEnter(item->eproduto, QStringLiteral("SN-002"));
        EXPECT_TRUE(item->eproduto->text().isEmpty());
        // the grid barcode brings its row; 15 % over a limit of 10 asks the release, refused
        digitarEnter(item->eproduto, QStringLiteral("2000000000015"));
        EXPECT_EQ(item->lserial->text(), QStringLiteral("P"));
        digitarEnter(item->rqtde, QStringLiteral("2"));
        digitarEnter(item->rdesconto1, QStringLiteral("15"));
        // 2 x 50,00 is 100,00, and 15 % of that is 15,00.
        EXPECT_EQ(item->rdesconto2->text(), QStringLiteral("15,00"));
        item->bgravar->click();
        // The first click was refused and kept the entry open with its values; with the release
        // now granted, the same click goes through. That gives two requests but one refusal
        // dialog.
        concede = true;
        item->bgravar->click();
        item->reject();
    });
    venda.bincluir->click();
    ASSERT_TRUE(entrou);
    std::vector<QString> textos;
    for (const auto& c : dialogos->chamadas)
        textos.push_back(c.titulo + QLatin1Char('|') + c.texto);
    EXPECT_EQ(textos, (std::vector<QString>{QStringLiteral("Atenção|Serial não encontrado!"),
                                            QStringLiteral("Erro!|Acesso não permitido!")}));
    EXPECT_EQ(liberacoes, (std::vector<std::pair<QString, int>>{{QStringLiteral("Desconto Item"), 4},
                                                                {QStringLiteral("Desconto Item"), 4}}));
    ASSERT_EQ(venda.itens().size(), 1);
    const vendas::ItemVenda& i = venda.itens().front();
    EXPECT_EQ(i.TIPO, vendas::kItemGrade);
    EXPECT_EQ(i.SERIAL, QStringLiteral("P"));
    EXPECT_EQ(i.CODGRADE, QStringLiteral("000001"));
    // 100,00 less the 15,00 discount, in cents.
    EXPECT_EQ(i.TOTAL, core::Moeda::deCentavos(8500));
    db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select ESTOQUE from c000021 where CODIGO = '000001'"));
    ASSERT_TRUE(q.proxima());
    // The grid row started with 3 and 2 were taken, so stock is lowered when the item is entered,
    // without the sale being closed.
    EXPECT_EQ(q.real(QStringLiteral("ESTOQUE")), 1.0);
}

}  // namespace
