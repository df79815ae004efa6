// The purchase order, write-off and supplier reference screens, offscreen.
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "produtos/ui/baixa_estoque.h"
#include "produtos/ui/baixa_localizar.h"
#include "produtos/ui/cor_tamanho.h"
#include "produtos/ui/fornecedor_codigo.h"
#include "produtos/ui/produto_grade_pedido.h"
#include "produtos/ui/produto_pedido.h"
#include "produtos/ui/produto_pedido_item.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the screens against a database filled in SetUp, with dialogs answered from a script instead
// of a person. GoogleTest builds a new fixture object for each test, so liberar and the script
// start afresh. Members are destroyed in reverse order after TearDown has run, so banco outlives
// the others.
class TelasPedido : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Keeps the dialogs raised in chamadas and takes the answers to questions from respostas, so a
    // test queues its answers before the call that asks.
    teste::RoteiroInstalado roteiro;
    QTemporaryDir pasta;
    // Returned by the authorisation callback, which reads it at the moment of each call; a test
    // can therefore refuse an action and allow the same one a line later.
    bool liberar = true;

    void SetUp() override {
        // Expected texts such as "425,00" depend on the number format of the process, so it is set
        // before any screen exists.
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        m->vmascara_valor = QStringLiteral("###,###,##0.00");
        m->vmascara_qtde = QStringLiteral("###,###,##0.00");
        // Ownership moves to the core here and m is null afterwards. The fields must be filled in
        // before this line, and sql() works only after it, since it goes through frmmodulo().
        core::definirModulo(std::move(m));
        // The callback captures the fixture itself, which is why TearDown has to clear it before
        // the fixture is destroyed.
        core::definirAutentica([this](const QString&, int) { return liberar; });
        platform::definirDiretorioAplicacao(pasta.path());
        // QFile::copy does not create directories, so rel must exist before the templates are
        // copied into it. OMBRISA_FONTES has to name the tree that holds them.
        QDir().mkpath(pasta.filePath(QStringLiteral("rel")));
        for (const char* r : {"f000132.xml", "f000069_2.xml", "f000069_FILIAL.xml"})
            QFile::copy(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/rel/") + QLatin1String(r),
                        pasta.filePath(QStringLiteral("rel/")) + QLatin1String(r));
        sql(QStringLiteral("insert into c000009 (CODIGO, NOME) values ('000001', 'DISTRIBUIDORA SUL')"));
        sql(QStringLiteral("insert into c000009 (CODIGO, NOME) values ('000012', 'ATACADO DOZE')"));
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000005', 'MARIA')"));
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000003', 'JOAO')"));
        // Cost 2.5 and price 4 are the base of later totals: the order values 10 units at cost as
        // 25, the write-off values 3 units at price as 12.
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, USA_GRADE, SITUACAO, "
                           "CODFORNECEDOR, ESTOQUE) values ('000001', 'PARAFUSO', 'UN', 2.5, 4, 0, 0, '000001', 50)"));
        // USA_GRADE is 1 here and 0 for the first product; that is what makes the item dialog
        // offer its size grid for this one.
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, USA_GRADE, SITUACAO, "
                           "CODFORNECEDOR, ESTOQUE) values ('000002', 'TENIS', 'PR', 40, 80, 1, 0, '000001', 50)"));
        // The last two digits of each code become the size, so 000101 gets NUMERACAO 01. Three
        // sizes mean three rows in the grid window.
        for (const char* g : {"000101", "000102", "000103"})
            sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO) values ('%1', '000002', '%2')")
                    .arg(QLatin1String(g), QLatin1String(g).right(2)));
    }
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
        platform::definirDiretorioAplicacao({});
    }
    // Commits at once, because the module's other connections and the one in comprometido() would
    // not see a pending insert.
    void sql(const QString& texto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(texto);
        c.confirmar();
    }
    // Reads through a connection of its own, so a check covers what a screen has committed and not
    // what it still holds open. Each row becomes one text with its columns joined by a bar; a null
    // column gives an empty part.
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
    // Text of the latest dialog, or an empty string when none was raised, since back() on an empty
    // list is undefined. An older text stays the latest until another dialog follows it.
    QString ultimo() { return roteiro->chamadas.empty() ? QString() : roteiro->chamadas.back().texto; }
    // Takes a picture only if OMBRISA_RETRATOS names a directory; in an ordinary run it leaves the
    // window untouched. The integer arithmetic gives 910 by 512.
    static void retrato(QWidget& w, const char* nome) {
        if (const QByteArray p = qgetenv("OMBRISA_RETRATOS"); !p.isEmpty()) {
            w.resize(1366 * 2 / 3, 768 * 2 / 3);
            w.grab().save(QString::fromUtf8(p + "/" + nome + ".png"));
        }
    }
    // Makes the cell current before changing it, as a user's edit would. The ASSERT leaves only
    // this helper when the cell is missing; the calling test carries on with its next line.
    static void digitar(QTableWidget* g, int linha, int coluna, const QString& texto) {
        ASSERT_TRUE(g->item(linha, coluna)) << linha << "," << coluna;
        g->setCurrentCell(linha, coluna);
        g->item(linha, coluna)->setText(texto);
    }
};

// An order made on the screen: header, a plain item and a grid item split
// over its sizes, saved whole; reopened it shows the same; its state moves
// with F4 and F10; an alteration left with Esc changes nothing.
TEST_F(TelasPedido, PedidoIncluidoGravadoEReaberto) {
    {
        produtos::Tfrmproduto_pedido t;
        t.show();
        EXPECT_EQ(t.lstatus->text(), QStringLiteral("---"));
        // Stands in for opening the item dialog: incluirItem() calls it with the order and a new
        // item, and the body plays the user. The ASSERT macros return from the lambda alone, so it
        // has to return void.
        t.editarItem = [&](produtos::PedidoCompra& p, const produtos::ItemPedido& item, bool novo) {
            produtos::Tfrmproduto_pedido_item d(produtos::conexoesDoPrograma(), p, item, novo, &t);
            d.show();
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Pedido de Compra - Edição do Item n.: ") + item.CODIGO);
            ASSERT_EQ(d.sugestoes().size(), 2);  // the supplier's two products
            d.eproduto->setText(QStringLiteral("1"));
            ASSERT_TRUE(d.sairProduto());
            // Receiving 11 of 10 ordered is refused and the dialog stays usable; 4 of 10 is
            // accepted by the next gravar().
            d.eqtde->setText(QStringLiteral("10"));
            d.erecebido->setText(QStringLiteral("11"));
            EXPECT_FALSE(d.gravar());
            EXPECT_EQ(ultimo(), QStringLiteral("Quantiade recebida está maior que a lançada! Favor corrigir!"));
            d.erecebido->setText(QStringLiteral("4"));
            ASSERT_TRUE(d.gravar());
            // the next item: a grid product split 4/3/3 with 4/3/0 received
            d.eproduto->setText(QStringLiteral("2"));
            ASSERT_TRUE(d.sairProduto());
            EXPECT_FALSE(d.bgrade->isHidden());
            // The quantity has to reach the item before the grid opens, because the grid compares
            // the sum of its sizes with it.
            d.eqtde->setText(QStringLiteral("10"));
            d.valoresAlterados();
            {
                // This is a separate item, so what the grid window writes into it does not show in
                // the dialog; the received quantity is typed into erecebido by hand further down.
                produtos::ItemPedido i = d.item();
                produtos::Tfrmproduto_grade_pedido g(core::frmmodulo().Conexao, core::frmmodulo().econexao2, p, i, &d);
                g.show();
                ASSERT_EQ(g.grade->rowCount(), 3);
                digitar(g.grade, 0, 1, QStringLiteral("4"));
                digitar(g.grade, 1, 1, QStringLiteral("3"));
                // Only 4 + 3 = 7 of the 10 units are split so far, so closing is refused and the
                // difference reads -3,00. The third size brings the sum to 10.
                EXPECT_FALSE(g.fechar());
                EXPECT_TRUE(ultimo().startsWith(QStringLiteral("Os valores digitados nesta grade não confere")));
                EXPECT_EQ(g.ldiferenca->text(), QStringLiteral("-3,00"));
                digitar(g.grade, 2, 1, QStringLiteral("3"));
                digitar(g.grade, 0, 2, QStringLiteral("4"));
                digitar(g.grade, 1, 2, QStringLiteral("3"));
                retrato(g, "pedido_grade");
                EXPECT_TRUE(g.fechar());
                // Column 2 holds the received units: 4 + 3, with the last size left empty, gives
                // 7.
                EXPECT_DOUBLE_EQ(i.RECEBIDO, 7);
                d.erecebido->setText(QStringLiteral("7"));
            }
            retrato(d, "pedido_item");
            ASSERT_TRUE(d.gravar());
            // A successful gravar() moves the dialog on to another new item, so one incluirItem()
            // call yields two items and the dialog has to be left explicitly.
            d.reject();
        };
        t.incluir();
        ASSERT_TRUE(t.editando());
        EXPECT_EQ(t.ecodigo->text(), QStringLiteral("000001"));
        EXPECT_EQ(t.enumero->text(), QStringLiteral("000001"));
        EXPECT_EQ(t.lstatus->text(), QStringLiteral("Aberto"));
        t.enumero->setText(QStringLiteral("42"));
        t.sairNumero();
        EXPECT_EQ(t.enumero->text(), QStringLiteral("000042"));
        t.efornecedor->setText(QStringLiteral("1"));
        t.sairFornecedor();
        EXPECT_EQ(t.lfornecedor->text(), QStringLiteral("DISTRIBUIDORA SUL"));
        // An order without items is refused and the screen stays in editing, so the same order can
        // go on to receive its items.
        t.gravar();
        EXPECT_TRUE(t.editando());
        EXPECT_EQ(ultimo(), QStringLiteral("Não há nenhum produto lançado para esta nota! Impossível GRAVAR!"));
        t.incluirItem();
        EXPECT_EQ(t.gitens->rowCount(), 2);
        // 10 x 2,50 for the plain item plus 10 x 40,00 for the grid item makes 425,00.
        EXPECT_EQ(t.etotal->text(), QStringLiteral("425,00"));
        retrato(t, "pedido");
        t.gravar();
        EXPECT_FALSE(t.editando());
    }
    EXPECT_EQ(comprometido(QStringLiteral("select NUMERO, CODFORNECEDOR, ITENS, TOTAL_NOTA from c000037")),
              QStringList{"000042|000001|2|425"});
    // One row for each of the three sizes, and the received units 4, 3 and 0 add up to 7.
    EXPECT_EQ(comprometido(QStringLiteral("select count(*), sum(QTDE_REC) from c000039")), QStringList{"3|7"});

    // A new window, opened after the first one is destroyed, has to take the order from the
    // database alone.
    produtos::Tfrmproduto_pedido t;
    t.show();
    EXPECT_EQ(t.enumero->text(), QStringLiteral("000042"));
    EXPECT_EQ(t.gitens->rowCount(), 2);
    EXPECT_EQ(t.gitens->item(1, 6)->text(), QStringLiteral("7,00"));
    t.totalizar();
    // 20 units were ordered over both items and 4 + 7 = 11 received, which leaves 9 missing.
    EXPECT_EQ(t.ltotal_pedido->text(), QStringLiteral("20,00"));
    EXPECT_EQ(t.ltotal_falta->text(), QStringLiteral("9,00"));

    // The same call works in both directions: an open order becomes "Cancelado", and a cancelled
    // one goes back to "Aberto" once the queued answer is yes. Closing in between is refused
    // because the order is not open.
    t.cancelarPedido();
    EXPECT_EQ(t.lstatus->text(), QStringLiteral("Cancelado"));
    t.fecharPedido();
    EXPECT_EQ(ultimo(), QStringLiteral("Este pedido não está aberto!"));
    roteiro->respostas.push_back(true);
    t.cancelarPedido();
    EXPECT_EQ(t.lstatus->text(), QStringLiteral("Aberto"));
    // A refused authorisation must leave the state as it was, so the label is checked as well as
    // the message.
    liberar = false;
    t.fecharPedido();
    EXPECT_EQ(ultimo(), QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(t.lstatus->text(), QStringLiteral("Aberto"));
    liberar = true;

    // an item deleted in an alteration left with Esc stays in the order
    t.alterar();
    t.gitens->setCurrentCell(0, 0);
    t.excluirItem();
    EXPECT_EQ(t.gitens->rowCount(), 1);
    // reject() is what Esc triggers. The row is gone from the screen but both items must still be
    // in the table.
    t.reject();
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000038")), QStringList{"2"});

    platform::Documento impresso;
    t.mostrarRelatorio = [&](const platform::Documento& d) { impresso = d; };
    produtos::Tfrmproduto_pedido t2;
    // The handler catches the finished document in place of showing it, which lets the printed
    // texts be inspected.
    t2.mostrarRelatorio = [&](const platform::Documento& d) { impresso = d; };
    t2.imprimir();
    // Has to be an ASSERT, because the loop below indexes the first page.
    ASSERT_FALSE(impresso.paginas.empty());
    QStringList textos;
    for (const platform::Operacao& o : impresso.paginas[0])
        textos << o.texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("Nº 000042")));
    EXPECT_TRUE(textos.contains(QStringLiteral("TENIS")));

    // searching by number finds it typed short
    EXPECT_EQ(t2.buscar(produtos::BuscaPedido::Numero, QStringLiteral("42")).size(), 1);
}

// A write-off made on the screen: items typed in place (code, unknown code,
// free name), saved open, altered, then finalised; reopened it is final and
// cannot be altered; a transfer prints with the branch template.
TEST_F(TelasPedido, BaixaIncluidaFinalizadaEReaberta) {
    {
        produtos::Tfrmbaixa_estoque t;
        t.show();
        t.incluir();
        ASSERT_TRUE(t.editando());
        EXPECT_EQ(t.DBEdit1->text(), QStringLiteral("000001"));
        t.DBDateEdit1->setText(QStringLiteral("01/07/2026"));
        t.ecliente->setText(QStringLiteral("5"));
        t.sairCliente();
        EXPECT_EQ(t.lcliente->text(), QStringLiteral("MARIA"));
        t.evendedor->setText(QStringLiteral("3"));
        t.sairVendedor();
        EXPECT_EQ(t.lvendedor->text(), QStringLiteral("JOAO"));
        // TIPO is stored as the list position plus one: index 1 is saved as 2 below, and index 4
        // as 5 for the transfer.
        t.wwdbComboBox1->setCurrentIndex(1);  // "GARANTIA DE SERVIÇO"
        ASSERT_EQ(t.grade->rowCount(), 1);
        digitar(t.grade, 0, 0, QStringLiteral("1"));
        // Lets events queued by the edit run before the row is read; the same pause follows the
        // other cell edits.
        QCoreApplication::processEvents();
        EXPECT_EQ(t.grade->item(0, 1)->text(), QStringLiteral("PARAFUSO"));
        digitar(t.grade, 0, 3, QStringLiteral("3"));
        QCoreApplication::processEvents();
        EXPECT_EQ(t.grade->item(0, 7)->text(), QStringLiteral("12,00"));
        // Row 1 is there because filling the first row added an empty one after it. An unknown
        // code raises the message and is wiped from the cell, so the row can be used again.
        digitar(t.grade, 1, 0, QStringLiteral("77"));
        QCoreApplication::processEvents();
        EXPECT_EQ(ultimo(), QStringLiteral("Produto não cadastrado!"));
        EXPECT_EQ(t.grade->item(1, 0)->text(), QString());
        digitar(t.grade, 1, 1, QStringLiteral("ABRACADEIRA"));
        QCoreApplication::processEvents();
        // A name typed without a code gets 999999. The row count of 3 is two items plus the empty
        // row for the next.
        EXPECT_EQ(t.grade->item(1, 0)->text(), QStringLiteral("999999"));
        EXPECT_EQ(t.grade->rowCount(), 3);
        retrato(t, "baixa_estoque");
        // The answers are used up in the order the questions come: finalise first, print second.
        roteiro->respostas = {false, false};  // not finalised, not printed
        t.gravar();
        EXPECT_FALSE(t.editando());
        // An unfinalised document has FINALIZADO 1. The total is 3 x 4,00 = 12, to which the free
        // item adds nothing, and no stock movement exists yet.
        EXPECT_EQ(comprometido(QStringLiteral("select FINALIZADO, TIPO, TOTAL from c000096")), QStringList{"1|2|12"});
        EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000032")), QStringList{"0"});

        t.alterar();
        ASSERT_TRUE(t.editando());
        t.grade->setCurrentCell(1, 0);
        // Answers the question about deleting the row. Of the rows, the screw and the empty one
        // remain.
        roteiro->respostas = {true};
        t.excluirProduto();
        EXPECT_EQ(t.grade->rowCount(), 2);
        platform::Documento impresso;
        t.mostrarRelatorio = [&](const platform::Documento& d) { impresso = d; };
        roteiro->respostas = {true, true};  // finalised and printed
        t.gravar();
        EXPECT_FALSE(impresso.paginas.empty());
    }
    // Finalising writes the movement: the document code with BE appended, and -3 because three
    // units leave the stock. The deleted free item has no row.
    EXPECT_EQ(comprometido(QStringLiteral("select CODNOTA, SERIAL, MOVIMENTO, MOVIMENTO_ESTOQUE from c000032")),
              QStringList{"000001BE|001|18|-3"});

    produtos::Tfrmbaixa_estoque t;
    t.show();
    EXPECT_EQ(t.DBEdit1->text(), QStringLiteral("000001"));
    // While browsing there is no empty row at the end, so the count equals the number of items.
    EXPECT_EQ(t.grade->rowCount(), 1);
    EXPECT_EQ(t.wwdbComboBox1->currentText(), QStringLiteral("GARANTIA DE SERVIÇO"));
    t.alterar();
    EXPECT_FALSE(t.editando());
    EXPECT_EQ(ultimo(), QStringLiteral("Impossível Alterar ,movimento já finalizado"));

    // a branch transfer: the store in place of the client
    t.incluir();
    t.wwdbComboBox1->setCurrentIndex(4);
    EXPECT_EQ(t.lcliente_rotulo->text(), QStringLiteral("Filial"));
    EXPECT_FALSE(t.dbedtfilial->isHidden());
    sql(QStringLiteral("insert into c000004 (CODIGO, FILIAL) values ('000002', 'LOJA CENTRO')"));
    t.dbedtfilial->setText(QStringLiteral("2"));
    // The same leave handler serves client and branch; with the transfer type chosen it completes
    // the short code and looks it up among the branches.
    t.sairCliente();
    EXPECT_EQ(t.dbedtempresa->text(), QStringLiteral("LOJA CENTRO"));
    digitar(t.grade, 0, 0, QStringLiteral("2"));
    QCoreApplication::processEvents();
    roteiro->respostas = {false, false};
    t.gravar();
    // For a transfer the branch code is stored in CODCLIENTE as well as in CODFILIAL.
    EXPECT_EQ(comprometido(QStringLiteral("select CODCLIENTE, CODFILIAL, TIPO from c000096 where CODIGO = '000002'")),
              QStringList{"000002|000002|5"});
    platform::Documento impresso;
    t.mostrarRelatorio = [&](const platform::Documento& d) { impresso = d; };
    t.imprimir();
    ASSERT_FALSE(impresso.paginas.empty());
    QStringList textos;
    for (const platform::Operacao& o : impresso.paginas[0])
        textos << o.texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("TRANSFERÊNCIA FILIAL")));

    // the search by number hands the document back to the screen
    produtos::Tfrmbaixa_localizar l;
    // The search window is used without being shown; localizar() must find a row before escolher()
    // can set codigo().
    l.enumero->setText(QStringLiteral("1"));
    ASSERT_TRUE(l.localizar());
    l.escolher();
    EXPECT_EQ(l.codigo(), QStringLiteral("000001"));
    t.irPara(l.codigo());
    EXPECT_EQ(t.DBEdit1->text(), QStringLiteral("000001"));
}

// References of one product: a supplier typed short, a duplicate refused,
// an edit left with Esc storing nothing.
TEST_F(TelasPedido, ReferenciasDoProduto) {
    produtos::Tfrmfornecedor_codigo t;
    // The product is passed in as label text, and the saved row carries the code before the dash.
    // It is set ahead of show() so that the list can be read for that product.
    t.lproduto->setText(QStringLiteral("000001-PARAFUSO"));
    t.show();
    t.incluir();
    ASSERT_TRUE(t.editando());
    t.efornecedor->setText(QStringLiteral("12"));
    ASSERT_TRUE(t.sairFornecedor());
    EXPECT_EQ(t.efornecedor->text(), QStringLiteral("000012"));
    EXPECT_EQ(t.lfornecedor->text(), QStringLiteral("ATACADO DOZE"));
    t.ereferencia->setText(QStringLiteral("PF-10"));
    t.epreco->setText(QStringLiteral("3,20"));
    ASSERT_TRUE(t.gravar());
    EXPECT_EQ(t.grade->rowCount(), 1);
    EXPECT_EQ(t.grade->item(0, 3)->text(), QStringLiteral("3,20"));

    t.incluir();
    t.efornecedor->setText(QStringLiteral("12"));
    t.sairFornecedor();
    t.ereferencia->setText(QStringLiteral("PF-10"));
    // The same supplier and reference as the saved row, so the save is refused and editing goes
    // on.
    EXPECT_FALSE(t.gravar());
    EXPECT_EQ(ultimo(), QStringLiteral("Referência já cadastrada para este fornecedor!"));
    t.efornecedor->setText(QStringLiteral("99"));
    EXPECT_FALSE(t.sairFornecedor());
    EXPECT_EQ(ultimo(), QStringLiteral("Fornecedor não cadastrado!"));
    retrato(t, "fornecedor_codigo");
    t.reject();
    // One row proves that neither the duplicate nor the abandoned edit was stored. The price shown
    // as 3,20 is kept as the number 3.2.
    EXPECT_EQ(comprometido(QStringLiteral("select CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO from FORNECEDOR_CODIGO")),
              QStringList{"000012|000001|PF-10|3.2"});

    produtos::Tfrmfornecedor_codigo r;
    r.lproduto->setText(QStringLiteral("000001-PARAFUSO"));
    r.show();
    ASSERT_EQ(r.grade->rowCount(), 1);
    r.grade->setCurrentCell(0, 0);
    // The first attempt is refused and leaves the row; the second, once allowed, empties the list.
    liberar = false;
    r.excluir();
    EXPECT_EQ(ultimo(), QStringLiteral("Acesso não permitido!"));
    liberar = true;
    r.excluir();
    EXPECT_EQ(r.grade->rowCount(), 0);
}

}  // namespace
