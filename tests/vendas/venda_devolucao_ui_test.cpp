/*
 * Drives the sale screen and the three windows it opens, for returned items, for closing a sale
 * that ends in credit and for looking up a quote, by clicks and keys against a test database. Each
 * test opens the sale on the shared sale context, acts inside a modal window through naTela, and
 * then checks the screen, the tables, the dialogs raised and, for receipts, the bytes sent to the
 * printer port. The module and the context are global, so they must be in place before a screen is
 * built and the screen must be gone before they are removed.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "vendas/devolucao.h"
#include "vendas/ui/orcamento_localizar.h"
#include "vendas/ui/venda.h"
#include "vendas/ui/venda_devolucao.h"
#include "vendas/ui/venda_fechamento_especial.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fixture that stands in for the running program: it installs the global module, replaces the
// supervisor's password prompt with a recorded answer and sends printing to a file in a temporary
// folder.
class TelasTroca : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    // Every request for a release, with its operation and level, in the order made. concede is the
    // answer given, refused unless a test changes it.
    std::vector<std::pair<QString, int>> liberacoes;
    bool concede = false;
    QTemporaryDir pasta;
    // Held by pointer so that TearDown can destroy the screen at a chosen moment, before the
    // module.
    std::unique_ptr<vendas::Tfrmvenda> venda;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->vterminal = QStringLiteral("001");
        m->vmascara_valor = QStringLiteral("###,###,##0.00");
        m->vmascara_qtde = QStringLiteral("###,###,##0.000");
        // A plain file takes the place of the printer port, so a test can read back exactly what
        // was printed or force a failure with a path that does not exist.
        m->vporta_impressora = pasta.filePath(QStringLiteral("bobina.prn"));
        m->vemp_fantasia = QStringLiteral("LOJA DA ESQUINA");
        // Ownership passes to the core here and m is empty afterwards. The sql helper works
        // through core::frmmodulo(), so the inserts can only come after this line.
        core::definirModulo(std::move(m));
        core::definirAutentica([this](const QString& op, int nivel) {
            liberacoes.emplace_back(op, nivel);
            return concede;
        });
        // Product 000123 is the plain one, at a price of 10 with 10 in stock. Product 000200 is
        // sold by grid, and its only grid row has no stock. The two updates change rows that must
        // already exist in the test database; cash register 000099 is the one named in the sale
        // context below.
        for (const char* s : {
                 "insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA VENDEDORA', 1, 1)",
                 "insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE, ENDERECO, BAIRRO) values ('000001', "
                 "'JOAO CLIENTE', 1, 500, 'RUA A, 10', 'CENTRO')",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, ALIQUOTA, ESTOQUE) "
                 "values ('000123', '7890000000017', 'ARROZ TIPO 1', 'UN', 0, 10, '000', 18, 10)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_GRADE, ESTOQUE) "
                 "values ('000200', '7890000000024', 'CAMISA POLO', 'UN', 0, 50, 1, 5)",
                 "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE, COR) values "
                 "('000002', '000200', 'M', '2000000000022', 0, 'AZUL')",
                 "update c000045 set DATA = '2025-03-20', SITUACAO = 1 where CODIGO = '000099'",
                 "update c000001 set PLANO_OUTRAS_ENTRADAS = '100001', DESCONTO_PRODUTO = 10",
             })
            sql(QString::fromLatin1(s));
        vendas::ContextoVenda& c = vendas::contextoVenda();
        // The context is one shared object, so it is reset first; otherwise a finished flag or an
        // item number from an earlier test would carry over.
        c = vendas::ContextoVenda{};
        vendas::CabecalhoVenda& h = c.cabecalho;
        h.lvenda_codigo = QStringLiteral("000077");
        h.lvenda_data = QStringLiteral("20/03/2025");
        h.data = QDate(2025, 3, 20);
        h.lcaixa_codigo = QStringLiteral("000099");
        h.lvendedor_codigo = QStringLiteral("000001");
        h.lvendedor_nome = QStringLiteral("ANA VENDEDORA");
        h.lcliente_codigo = QStringLiteral("000001");
        h.lcliente_nome = QStringLiteral("JOAO CLIENTE");
    }
    // The order matters: the screen goes first, while the module still exists, and the release
    // callback is cleared because it captures this fixture.
    void TearDown() override {
        venda.reset();
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }

    // Commits at once, so the change does not wait in the transaction of the connection that the
    // module offers to the screens.
    void sql(const QString& s) {
        db::Consulta q(core::frmmodulo().Conexao, s);
        q.executar();
        core::frmmodulo().Conexao.confirmar();
    }
    // Returns the first column of the first row, or -1 when there is no row, a value that no test
    // here expects. The commit ends the transaction the read opened.
    double numero(const QString& s) {
        db::Consulta q(core::frmmodulo().Conexao, s);
        const double v = q.proxima() ? q.real(q.nomeColuna(0)) : -1;
        core::frmmodulo().Conexao.confirmar();
        return v;
    }
    void abrirVenda() {
        venda = std::make_unique<vendas::Tfrmvenda>(vendas::contextoVenda());
        ativar(*venda);
    }
    // A returned item written as the returns screen writes it.
    void devolver(const char* produto, double qtde) {
        // Needs the sale screen open, since it ends by reloading it, and a code that SetUp
        // inserted as an active product, because the result of the lookup is used directly. The
        // price is the product's own, without a discount.
        vendas::Troca t;
        t.produto = *produtos::lerProdutoAtivo(core::frmmodulo().Conexao, QString::fromLatin1(produto));
        t.qtde = qtde;
        t.unitario = t.produto.precovenda;
        vendas::lancarTroca(core::frmmodulo().Conexao, t, vendas::contextoVenda());
        venda->recarregar();
    }
    // Focus and key events need an active window. ASSERT_TRUE works only in a function returning
    // void and leaves just this function, not the test that called it.
    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Focus comes first, so that Return reaches a field that is really being edited; the screens
    // react to the key and not to the text being set.
    static void digitarEnter(QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->setText(texto);
        QTest::keyClick(campo, Qt::Key_Return);
    }
    static void fotografar(QWidget& w, const char* nome) {
        // The pictures go to a "telas" folder under the working directory and serve for viewing
        // only; no check depends on them.
        const QString dir = QDir::current().absoluteFilePath(QStringLiteral("telas"));
        QDir().mkpath(dir);
        w.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(nome) + QStringLiteral(".png"));
    }
    // Runs `passo` on the modal screen of type T the click opens.
    template <class T, class F>
    bool naTela(QPushButton* botao, F passo) {
        bool abriu = false;
        // Queued before the click because the click does not return while the modal window is
        // open. The timer fires inside that window's own event loop, which is the only point where
        // the step can run.
        QTimer::singleShot(0, [&] {
            auto* t = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!t)
                return;
            abriu = true;
            QApplication::setActiveWindow(t);
            passo(*t);
            // Closes a window the step left open; without this the click would never return. The
            // result tells whether a window of type T was found, so callers assert it.
            if (t->isVisible())
                t->reject();
        });
        botao->click();
        return abriu;
    }
    // Hands over the texts and empties the record, so each check sees only the dialogs raised
    // since the previous one.
    QStringList textos() {
        QStringList l;
        for (const auto& c : dialogos->chamadas)
            l << c.texto;
        dialogos->chamadas.clear();
        return l;
    }
};

// The whole path of a sale made of one return: two units at 10 are entered, the sale shows -20,00,
// and the closing turns that into a credit of 20,00 with a printed receipt. The three wrong
// entries each leave the window open with one message.
TEST_F(TelasTroca, TrocaSozinhaFechaComCreditoEImprimeOComprovante) {
    abrirVenda();
    ASSERT_TRUE(naTela<vendas::Tfrmvenda_devolucao>(venda->bitbtn1, [&](vendas::Tfrmvenda_devolucao& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Venda - Devolução de Item"));
        digitarEnter(d.eproduto, QStringLiteral("123"));  // the code as typed: no padding
        digitarEnter(d.eproduto, QStringLiteral("2000000000022"));  // grid row without stock
        digitarEnter(d.eproduto, QStringLiteral("7890000000017"));
        EXPECT_EQ(d.eproduto->text(), QStringLiteral("ARROZ TIPO 1"));
        EXPECT_EQ(d.restoque->text(), QStringLiteral("10,000"));
        digitarEnter(d.rqtde, QStringLiteral("0"));
        digitarEnter(d.rqtde, QStringLiteral("2"));
        EXPECT_EQ(d.rtotal->text(), QStringLiteral("20,00"));
        fotografar(d, "Tfrmvenda_devolucao");
        d.bgravar->click();
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Produto não encontrado!"),
                                     QStringLiteral("Este produto não possue estoque para esta grade!"),
                                     QStringLiteral("Favor informar uma quantidade válida!")}));
    // A return is kept as a negative line: 2 x 10 shows as -20,00 in total and -2,000 in quantity.
    // TIPO 10 marks the line in the table of open items.
    EXPECT_EQ(venda->rtotal->text(), QStringLiteral("-20,00"));
    EXPECT_EQ(venda->wwDBGrid1->item(0, 6)->text(), QStringLiteral("-2,000"));
    EXPECT_EQ(numero(QStringLiteral("select TIPO from CL00001")), 10.0);

    // With a negative total the finish button opens the special closing, which proposes the credit
    // as a positive amount.
    ASSERT_TRUE(naTela<vendas::Tfrmvenda_fechamento_especial>(
        venda->bfinalizar, [&](vendas::Tfrmvenda_fechamento_especial& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("VENDA - Fechamento Especial"));
            EXPECT_EQ(f.rcredito->text(), QStringLiteral("20,00"));
            EXPECT_TRUE(f.RadioButton1->isChecked());
            EXPECT_TRUE(f.rrazao->isChecked());
            fotografar(f, "Tfrmvenda_fechamento_especial");
            // Enter: the value, then the options, then "Confirmar"
            digitarEnter(f.rcredito, QStringLiteral("20,00"));
            EXPECT_TRUE(f.RadioButton1->hasFocus());
            QTest::keyClick(f.RadioButton1, Qt::Key_Return);
            EXPECT_TRUE(f.bgravar->hasFocus());
            // This option keeps the credit on the customer's account: the entry 000077/01 in
            // c000049 holds -20.
            f.RadioButton2->setChecked(true);
            f.rbobina->setChecked(true);
            f.evias->setValue(1);
            // The clock is fixed so that the receipt does not depend on the time of the run.
            f.relogio = [] { return QTime(9, 5); };
            f.bgravar->click();
            EXPECT_FALSE(f.isVisible());
        }));
    EXPECT_TRUE(textos().isEmpty());
    EXPECT_FALSE(venda->isVisible());
    EXPECT_TRUE(vendas::contextoVenda().vvenda_finalizada);
    EXPECT_EQ(numero(QStringLiteral("select VALOR_ATUAL from c000049 where CODIGO = '000077/01'")), -20.0);
    // The goods come back, so the stock movement is +2 although the sale line shows -2. The table
    // of open items is empty once the sale is posted.
    EXPECT_EQ(numero(QStringLiteral("select MOVIMENTO_ESTOQUE from c000032 where MOVIMENTO = 7")), 2.0);
    EXPECT_EQ(numero(QStringLiteral("select count(*) from CL00001")), 0.0);
    QFile impresso(core::frmmodulo().vporta_impressora);
    ASSERT_TRUE(impresso.open(QIODevice::ReadOnly));
    const QByteArray bytes = impresso.readAll();
    // Compared as raw bytes because the receipt is plain text in fixed columns: unaccented
    // letters, padding by spaces and CR LF at each line end.
    EXPECT_TRUE(bytes.contains("   DEVOLUCAO DE MERCADORIA\r\n"));
    EXPECT_TRUE(bytes.contains("000123 ARROZ TIPO 1               -2,00 UN    -20,00\r\n"));
    EXPECT_TRUE(bytes.contains("| CREDITO   |     20,00\r\n"));
}

// Takes one closing through three outcomes: a credit that is not released, a refusal by the
// database and, after that is lifted, a posting whose printing fails.
TEST_F(TelasTroca, FalhaOuCreditoSemLiberacaoDeixamAsTelasAbertas) {
    abrirVenda();
    devolver("000123", 2);
    sql(QStringLiteral("create exception E_TESTE 'recusado pelo banco'"));
    // Makes each insert into c000044 fail. That is the table written when the credit is paid out
    // through RadioButton3, so the posting breaks after it has begun.
    sql(QStringLiteral("create trigger T_TESTE for c000044 before insert as begin exception E_TESTE; end"));
    ASSERT_TRUE(naTela<vendas::Tfrmvenda_fechamento_especial>(
        venda->bfinalizar, [&](vendas::Tfrmvenda_fechamento_especial& f) {
            // more than the sale gives back needs the supervisor
            f.RadioButton3->setChecked(true);
            // The sale gives back 20,00, so 25,00 is above the proposed credit and asks for a
            // level 4 release, refused at first.
            f.rcredito->setText(QStringLiteral("25,00"));
            f.bgravar->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(liberacoes, (std::vector<std::pair<QString, int>>{{QStringLiteral("Liberar venda"), 4}}));
            EXPECT_EQ(textos(), QStringList{QStringLiteral("O valor do crédito não pode ser maior que o proposto nem "
                                                           "negativo!")});
            // released, the database refuses: the error, nothing kept, both screens open
            concede = true;
            f.bgravar->click();
            EXPECT_TRUE(f.isVisible());
            const QStringList t = textos();
            ASSERT_EQ(t.size(), 1);
            EXPECT_TRUE(t.front().contains(QStringLiteral("recusado pelo banco"))) << t.front().toStdString();
        }));
    EXPECT_TRUE(venda->isVisible());
    EXPECT_FALSE(vendas::contextoVenda().vvenda_finalizada);
    // The failed posting must leave no rows in any of these tables, while the returned item stays
    // open, so the user can try again.
    for (const char* tabela : {"c000032", "c000048", "c000044"})
        EXPECT_EQ(numero(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(tabela))), 0.0) << tabela;
    EXPECT_EQ(numero(QStringLiteral("select count(*) from CL00001")), 1.0);

    // posted, the printer cannot be reached: its text, and both screens close
    sql(QStringLiteral("drop trigger T_TESTE"));
    // The folder in this path does not exist, so opening the port fails. Printing comes after the
    // posting, and its failure must not undo it: the 20 in SAIDA is kept.
    core::frmmodulo().vporta_impressora = pasta.filePath(QStringLiteral("nao/existe/bobina.prn"));
    ASSERT_TRUE(naTela<vendas::Tfrmvenda_fechamento_especial>(
        venda->bfinalizar, [&](vendas::Tfrmvenda_fechamento_especial& f) {
            f.RadioButton3->setChecked(true);
            f.rbobina->setChecked(true);
            f.evias->setValue(2);
            f.bgravar->click();
            EXPECT_FALSE(f.isVisible());
        }));
    // Two copies were asked for, yet the failure is reported only once.
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(dialogos->chamadas[0].texto.contains(QStringLiteral("bobina.prn")))
        << dialogos->chamadas[0].texto.toStdString();
    EXPECT_FALSE(venda->isVisible());
    EXPECT_EQ(numero(QStringLiteral("select SAIDA from c000044")), 20.0);
}

// The price field stays locked in the returns window even with ALTERAR_UNITARIO on. The 15 percent
// discount is above the DESCONTO_PRODUTO of 10 stored in SetUp, so saving needs a release.
TEST_F(TelasTroca, DevolucaoRespeitaDescontoEPrecoDoItem) {
    sql(QStringLiteral("update c000001 set ALTERAR_UNITARIO = 1"));
    abrirVenda();
    ASSERT_TRUE(naTela<vendas::Tfrmvenda_devolucao>(venda->bitbtn1, [&](vendas::Tfrmvenda_devolucao& d) {
        digitarEnter(d.eproduto, QStringLiteral("7890000000017"));
        EXPECT_FALSE(d.runitario->isEnabled());
        d.rdesconto1->setFocus();
        d.rdesconto1->setText(QStringLiteral("15"));
        // Leaving the percentage field is what computes the amount: 15 percent of 10 is 1,50.
        d.rdesconto2->setFocus();
        EXPECT_EQ(d.rdesconto2->text(), QStringLiteral("1,50"));
        d.bgravar->click();
        EXPECT_TRUE(d.isVisible());
        concede = true;
        d.bgravar->click();
        EXPECT_FALSE(d.isVisible());
    }));
    // Each click on save asks again; a refusal is not remembered. Only the refused attempt raises
    // a message.
    EXPECT_EQ(liberacoes, (std::vector<std::pair<QString, int>>{{QStringLiteral("Desconto Item"), 4},
                                                                {QStringLiteral("Desconto Item"), 4}}));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Acesso não permitido!")});
    // One unit at 10 less 1,50, as a return: -8,50.
    EXPECT_EQ(venda->rtotal->text(), QStringLiteral("-8,50"));
}

// Imports a quote into the open sale and then shows that leaving the lookup changes nothing.
TEST_F(TelasTroca, OrcamentoImportadoPelaConsulta) {
    abrirVenda();
    // With no quote stored the button gives only a message and opens no window, so a plain click
    // is enough and naTela is not needed.
    venda->AdvGlowButton1->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Não foi encontrado nenhum registro!")});
    sql(QStringLiteral("insert into c000056 (CODIGO, CODCLIENTE, DATA, TOTAL, GERA_NF) values ('000010', '000001', "
                       "'2025-03-01', 30, 0)"));
    // Three units at 10 make the 30 of the quote's header, the amount expected both in the lookup
    // and in the sale.
    sql(QStringLiteral("insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, PRODUTO, UNIDADE, QTDE, UNITARIO, TOTAL) "
                       "values ('000010', '001', '000123', 'ARROZ TIPO 1', 'UN', 3, 10, 30)"));
    ASSERT_TRUE(naTela<vendas::TfrmOrcamento_localizar>(venda->AdvGlowButton1, [&](vendas::TfrmOrcamento_localizar& l) {
        EXPECT_EQ(l.windowTitle(), QStringLiteral("Venda - Localizar"));
        ASSERT_EQ(l.grade->rowCount(), 1);
        EXPECT_EQ(l.grade->item(0, 2)->text(), QStringLiteral("JOAO CLIENTE"));
        EXPECT_EQ(l.grade->item(0, 3)->text(), QStringLiteral("30,00"));
        fotografar(l, "TfrmOrcamento_localizar");
        // Return on the grid picks the current row and closes the window.
        QTest::keyClick(l.grade, Qt::Key_Return);
    }));
    EXPECT_EQ(core::frmmodulo().cod_orcamento, QStringLiteral("000010"));
    EXPECT_EQ(venda->rtotal->text(), QStringLiteral("30,00"));
    EXPECT_EQ(venda->wwDBGrid1->item(0, 0)->text(), QStringLiteral("001"));
    // The import flag must be back at 0 once the items are in, and the next item number is 2
    // because the quote's one item took 001.
    EXPECT_EQ(vendas::contextoVenda().importando_orcamento, 0);
    EXPECT_EQ(vendas::contextoVenda().vproximo_item, 2);
    fotografar(*venda, "Tfrmvenda_orcamento");

    // leaving the lookup with Esc imports nothing
    ASSERT_TRUE(naTela<vendas::TfrmOrcamento_localizar>(venda->AdvGlowButton1, [&](vendas::TfrmOrcamento_localizar& l) {
        QTest::keyClick(l.grade, Qt::Key_Escape);
    }));
    // The code of the earlier import is cleared as well, so it cannot be mistaken for a new
    // choice, and the sale still has its single item.
    EXPECT_TRUE(core::frmmodulo().cod_orcamento.isEmpty());
    EXPECT_EQ(venda->ritem->text(), QStringLiteral("1"));
}

}  // namespace
