/*
 * Drives the sale-closing, change, delivery and cancellation windows with GoogleTest and Qt
 * against a test database, then reads the tables and printer files back to check what was posted.
 * The fixture fills a module and the shared sale context, seeds the master data and builds an open
 * sale worth 25,00. Modal windows block their caller, so a test queues the code that will operate
 * a window before making the call that opens it, nested once more when that window opens another.
 * Dialogs are answered from a script and recorded, and the tests compare that record with the
 * messages they expect.
 */
#include "caixa/movimento_caixa.h"
#include "core/acesso.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "financeiro/ui/venda_contasreceber.h"
#include "financeiro/ui/venda_troco.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/janela_modal.h"
#include "vendas/itens_venda.h"
#include "produtos/produto_venda.h"
#include "vendas/ui/entrega.h"
#include "vendas/ui/venda.h"
#include "vendas/ui/venda_entrega.h"
#include "vendas/ui/venda_fechamento.h"
#include "vendas_admin/ui/notas_venda.h"
#include "vendas/ui/venda_impressao.h"
#include "vendas/ui/venda_inicio.h"

#include <QApplication>
#include <QComboBox>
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
#include <memory>
#include <optional>

namespace {

// The parsed value is dereferenced without a check, so the text has to be one that deTexto
// accepts, such as "12.50".
core::Moeda reais(const char* t) { return *core::Moeda::deTexto(QString::fromLatin1(t)); }

// The print choice opens after the commit, behind other dialogs: waits for
// it, prints "03 - Bobina" and closes it.
void imprimirBobinaNaEscolha() {
    // The timer lives on the heap because this function returns at once, while the print choice
    // appears later inside the event loop of another call. The handler disposes of it when it has
    // finished.
    auto* relogio = new QTimer;
    // The counter is shared with the handler, which goes on running after this function's locals
    // are gone.
    auto tentativas = std::make_shared<int>(0);
    QObject::connect(relogio, &QTimer::timeout, [relogio, tentativas] {
        auto* d = qobject_cast<vendas::Tfrmvenda_impressaoCP*>(QApplication::activeModalWidget());
        // Only ticks without the print choice in front are counted, because the increment is
        // skipped when d is set. With a tick every 5 ms, 2000 of them give about ten seconds; then
        // the wait ends without reporting a failure itself.
        if (!d && ++*tentativas < 2000)
            return;
        // The timer stops before the clicks below, which may run an event loop of their own and
        // would otherwise let another tick enter this handler. Deletion is deferred because the
        // code is running inside the timer's own signal.
        relogio->stop();
        relogio->deleteLater();
        if (!d)
            return;
        // Indexes count from zero, so 2 picks the third model.
        d->combo_modelo->setCurrentIndex(2);
        d->bgravar->click();
        // A choice left open would keep its caller blocked, so it is rejected if the click did not
        // close it.
        if (d->isVisible())
            d->reject();
    });
    relogio->start(5);
}

// Shared setting for the tests: a database, scripted dialogs and a temporary folder for printed
// output. banco is declared first and so destroyed last, and TearDown drops the module, which
// holds connections to that database, before any member goes away.
class TelasFechamento : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;
    // Path of a plain file used as the printer target. SetUp does not create it, so its existence
    // shows that something was printed.
    QString impressora;

    void SetUp() override {
        // The process formats are set before any window is built; the tests type and compare
        // amounts with a decimal comma, such as "12,50".
        core::ajustarFormatosProcesso(core::formatosProcesso());
        // The module is filled in completely before definirModulo takes it over. The sql calls
        // below reach the connection through core::frmmodulo(), so they have to come after that.
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->vterminal = QStringLiteral("001");
        m->vmascara_valor = QStringLiteral("###,###,##0.00");
        m->vmascara_qtde = QStringLiteral("###,###,##0.000");
        impressora = pasta.filePath(QStringLiteral("bobina.txt"));
        m->vporta_impressora = impressora;
        m->vemp_fantasia = QStringLiteral("LOJA MODELO");
        core::definirModulo(std::move(m));
        // Authorization requests that go through this hook are refused, so a step that needed one
        // would not pass unnoticed.
        core::definirAutentica([](const QString&, int) { return false; });
        // The sale context outlives a single test, so it starts again from defaults and no earlier
        // sale shows through.
        vendas::contextoVenda() = vendas::ContextoVenda{};
        // The tests rely on these codes: seller and client 000001, region 000002 (which must
        // reappear on the receivables), products at 10 and 7.5, and desk 000001. The payment
        // condition's percentages add up to 100: 50 + 16.67 + 16.67 + 16.66.
        sql({
            "insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA VENDEDORA', 1, 1)",
            "insert into c000007 (CODIGO, NOME, CPF, SITUACAO, LIMITE, CODREGIAO) values ('000001', 'JOAO CLIENTE', "
            "'123.456.789-09', 1, 500, '000002')",
            "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, ALIQUOTA, ESTOQUE) "
            "values ('000123', '7890000000017', 'ARROZ TIPO 1', 'UN', 0, 10, '000', 18, 10)",
            "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, ESTOQUE) "
            "values ('000124', '7890000000055', 'FEIJAO PRETO', 'KG', 0, 7.5, 10)",
            "insert into c000045 (CODIGO, DESCRICAO, SITUACAO) values ('000001', 'CAIXA 01', 3)",
            "update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011', VENDA_LIMITE_CLIENTE = 1, "
            "VENDA_QTDE_VIAS_NOTA = 1, CONTROLA_ENTREGA = 0, IMPRIME_DUPLICATA = 0",
            // half now, the rest in three monthly instalments of the store credit
            "insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000001', 'ENTRADA + 3X', 4)",
            "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, TIPO) values "
            "('000001', '000001', 1, 0, 50, 'DINHEIRO')",
            "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, TIPO) values "
            "('000002', '000001', 2, 30, 16.67, 'CARTEIRA')",
            "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, TIPO) values "
            "('000003', '000001', 3, 60, 16.67, 'CARTEIRA')",
            "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, TIPO) values "
            "('000004', '000001', 4, 90, 16.66, 'CARTEIRA')",
        });
    }
    // Undoes the process-wide settings made in SetUp, so the next test does not inherit this one's
    // hook or module.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Runs the commands in order on the module's main connection and commits once at the end, so
    // the windows under test find the data already committed.
    void sql(std::initializer_list<const char*> comandos) {
        for (const char* s : comandos) {
            db::Consulta q(core::frmmodulo().Conexao, QString::fromLatin1(s));
            q.executar();
        }
        core::frmmodulo().Conexao.confirmar();
    }
    // Gives one string per row with the fields joined by "|", which lets a whole result be
    // compared with a list. Values appear as their plain text, so 25,00 reads "25" and a date
    // reads "2025-03-20".
    QStringList linhas(const QString& consulta) {
        QStringList r;
        db::Consulta q(core::frmmodulo().Conexao, consulta);
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        q.fechar();
        // Commits even after a plain read, so that the query does not leave a transaction open on
        // the connection the windows also use.
        core::frmmodulo().Conexao.confirmar();
        return r;
    }
    // Logs in, opens the general desk and desk 000001 and starts a sale of two
    // items (1 x 10,00 and 2 x 7,50) on it.
    std::unique_ptr<vendas::Tfrmvenda> vendaDeDoisItens() {
        // Returns null when the sale window was not opened or a product is not found, so callers
        // assert the result before using it. The new sale's data stays in vendas::contextoVenda(),
        // which the tests read afterwards.
        core::Tfrmmodulo& m = core::frmmodulo();
        core::definirAdmin(m.Conexao, m.econexao2, QStringLiteral("1234"));
        core::SessaoAcesso sessao(m.Conexao);
        EXPECT_EQ(sessao.VerificaLogin(QStringLiteral("admin"), QStringLiteral("1234")), core::ResultadoLogin::Aceito);
        // This date is the day of the sale in the expectations: the delivery rows and the first
        // receivable carry 2025-03-20, and the instalments are counted from it.
        caixa::abrirCaixaGeral(m.Conexao, m.econexao2, QDate(2025, 3, 20), core::Moeda(), core::Moeda());
        caixa::abrirCaixaIndividual(m.Conexao, m.econexao2, QStringLiteral("000001"), core::Moeda());

        std::unique_ptr<vendas::Tfrmvenda> venda;
        vendas::Tfrmvenda_inicio inicio(QStringLiteral("000001"));
        // The start window calls this hook to open the sale. The hook keeps the new window in the
        // local pointer, so the test owns it after the start window is gone.
        inicio.abrirVenda = [&](QWidget*) { venda = std::make_unique<vendas::Tfrmvenda>(vendas::contextoVenda()); };
        ativar(inicio);
        digitarEnter(inicio.evendedor, QStringLiteral("1"));
        digitarEnter(inicio.ecliente, QStringLiteral("1"));
        inicio.bgravar->click();
        // The pointer is still empty if the start window refused the seller or the client and
        // never called the hook.
        if (!venda)
            return nullptr;
        vendas::ContextoVenda& ctx = vendas::contextoVenda();
        // A leftover observation is planted on purpose, so the check after activation proves that
        // it was cleared and not merely empty from the start.
        ctx.vobs_venda = QStringLiteral("NOTA DA VENDA ANTERIOR");
        ativar(*venda);
        EXPECT_TRUE(ctx.vobs_venda.isEmpty());  // a new sale starts without the last observation
        // The items go straight to the database instead of through the window's fields, so the
        // loop advances vproximo_item itself after each one; otherwise the second item would be
        // inserted with the same next-item value as the first.
        for (const auto& [produto, qtde] : {std::pair{"000123", 1.0}, std::pair{"000124", 2.0}}) {
            const auto p = produtos::lerProdutoAtivo(m.Conexao, QString::fromLatin1(produto));
            if (!p)
                return nullptr;
            vendas::NovoItem n;
            n.item.CODPRODUTO = p->codigo;
            n.item.PRODUTO = p->produto;
            n.item.QTDE = qtde;
            n.item.UNITARIO = p->precovenda;
            n.item.TOTAL = p->precovenda * qtde;
            vendas::inserirItem(m.Conexao, ctx.vterminal_venda, n, ctx);
            ++ctx.vproximo_item;
        }
        // The window did not see the direct insertions and has to read the items again. Its total
        // is then 1 x 10 + 2 x 7,50 = 25,00.
        venda->recarregar();
        EXPECT_EQ(venda->rtotal->text(), QStringLiteral("25,00"));
        return venda;
    }
    // ASSERT_TRUE returns only from this helper. If activation fails the test is marked as failed,
    // but the caller carries on with its next line.
    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // setText replaces the content without keystrokes; the Return key is what makes the window
    // process the value, so both steps are needed.
    static void digitarEnter(QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->setText(texto);
        QTest::keyClick(campo, Qt::Key_Return);
    }
    // Saves a picture of the window under "telas" in the current directory, creating the folder if
    // needed. The result of the save is not checked, so a picture that cannot be written does not
    // fail the test.
    static void fotografar(QWidget& w, const char* nome) {
        const QString dir = QDir::current().absoluteFilePath(QStringLiteral("telas"));
        QDir().mkpath(dir);
        w.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(nome) + QStringLiteral(".png"));
    }
};

// The cashier logs in, the desks are opened, and a sale of two items is paid
// half in cash and half in three instalments of store credit.
TEST_F(TelasFechamento, VendaMetadeDinheiroMetadeCrediarioEmTres) {
    core::Tfrmmodulo& m = core::frmmodulo();
    std::unique_ptr<vendas::Tfrmvenda> venda = vendaDeDoisItens();
    ASSERT_TRUE(venda);
    vendas::ContextoVenda& ctx = vendas::contextoVenda();
    // The code is read now because closing the sale also closes this window; the expected rows and
    // texts below are built from it.
    const QString codigo = venda->lvenda_codigo->text();
    const QDate hoje(2025, 3, 20);

    // An ASSERT inside a lambda leaves only that lambda, so these flags let the test body confirm
    // that both windows really came up and stop if they did not.
    bool fechou = false, planejou = false;
    // The zero timer fires once an event loop runs, which happens inside the modal window opened
    // by bfinalizarClick below. It must therefore be queued before that call.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<vendas::Tfrmvenda_fechamento*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        fechou = true;
        ativar(*f);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("PEDIDO DE VENDA | Fechamento"));
        EXPECT_EQ(f->rtotal->text(), QStringLiteral("25,00"));
        // an observation longer than the column cannot be typed
        QTimer::singleShot(0, [&] {
            auto* obs = qobject_cast<vendas::Tfrmvenda_obs*>(QApplication::activeModalWidget());
            ASSERT_TRUE(obs);
            // Of the 60 characters, 50 remain in the field. The window is closed through
            // bcancelar, and the check below still expects the 50 in the context; the stored sale
            // is later checked for the same length.
            obs->Edit1->setText(QString(60, QLatin1Char('A')));
            obs->bcancelar->click();
        });
        f->bobsClick();
        EXPECT_EQ(ctx.vobs_venda, QString(50, QLatin1Char('A')));
        digitarEnter(f->rdinheiro, QStringLiteral("12,50"));
        digitarEnter(f->rcrediario, QStringLiteral("12,50"));
        EXPECT_EQ(f->rsoma->text(), QStringLiteral("25,00"));
        EXPECT_EQ(f->rdiferenca->text(), QStringLiteral("0,00"));
        fotografar(*f, "Tfrmvenda_fechamento");
        // Queued before bgravar is clicked, because the click opens the receivables window and
        // does not return until that window is closed.
        QTimer::singleShot(0, [&] {
            auto* p = qobject_cast<financeiro::Tfrmvenda_contasreceber*>(QApplication::activeModalWidget());
            ASSERT_TRUE(p);
            planejou = true;
            p->tipoEntrada = [] { return QStringLiteral("DINHEIRO"); };  // the entry picker's choice
            p->combocondpgto->setCurrentText(QStringLiteral("ENTRADA + 3X"));
            // asked about the typed cash, the cashier lets the condition split the whole total
            dialogos->respostas = {false};
            p->planoDaCondicaoEscolhida();
            ASSERT_EQ(dialogos->chamadas.size(), 1u);
            EXPECT_TRUE(dialogos->chamadas[0].texto.startsWith(
                QStringLiteral("Já foram informados R$ 12,50 em outras formas de pagamento.")));
            // The expected question is removed from the record, so whatever is found there later
            // is an unexpected dialog and can be reported as a failure.
            dialogos->chamadas.clear();
            p->confirmar();
            // Still visible means that confirmar refused the plan. The recorded messages explain
            // why, and rejecting the window lets the blocked call return instead of hanging the
            // test.
            if (p->isVisible()) {
                for (const auto& c : dialogos->chamadas)
                    ADD_FAILURE() << c.titulo.toStdString() << ": " << c.texto.toStdString();
                p->reject();
            }
        });
        f->bgravar->click();
        if (f->isVisible()) {  // never left hanging on a stop
            for (const auto& c : dialogos->chamadas)
                ADD_FAILURE() << c.titulo.toStdString() << ": " << c.texto.toStdString();
            f->reject();
        }
    });
    imprimirBobinaNaEscolha();
    // Blocks until the closing is over; the queued lambdas and the print choice all run inside
    // this call.
    venda->bfinalizarClick();
    ASSERT_TRUE(fechou);
    ASSERT_TRUE(planejou);
    EXPECT_TRUE(ctx.vvenda_finalizada);
    EXPECT_FALSE(venda->isVisible());
    for (const auto& c : dialogos->chamadas)
        ADD_FAILURE() << c.titulo.toStdString() << ": " << c.texto.toStdString();

    EXPECT_EQ(linhas(QStringLiteral("select CODCAIXA, TOTAL, MEIO_DINHEIRO, MEIO_CREDIARIO, SITUACAO, char_length(OBS) "
                                    "from c000048 where CODIGO = '%1'")
                         .arg(codigo)),
              QStringList{QStringLiteral("000001|25|12.5|12.5|1|50")});
    // Both halves are posted with a VALOR of 12.5, but the store credit has an ENTRADA of 0
    // because no money came in for it. The day's totals further down agree: the balance is 12.50
    // and movement 4 holds the other 12.50.
    EXPECT_EQ(linhas(QStringLiteral("select MOVIMENTO, ENTRADA, VALOR, HISTORICO from c000044 where CODCAIXA = "
                                    "'000001' order by CODIGO")),
              (QStringList{QStringLiteral("3|12.5|12.5|Venda No. %1 - JOAO CLIENTE").arg(codigo),
                           QStringLiteral("4|0|12.5|Venda Crediario No. %1 - JOAO CLIENTE").arg(codigo)}));
    // Due dates are the sale day plus 0, 30, 60 and 90 days. 16.67% of 25 is 4.1675, stored as
    // 4.17 twice, and the last instalment is 4.16, so the four add up to exactly 25.00. The entry
    // has status 2, the later ones 1.
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, SITUACAO, VALOR_ORIGINAL, cast(DATA_VENCIMENTO as date), TIPO, "
                                    "CODREGIAO from c000049 order by CODIGO")),
              (QStringList{QStringLiteral("%1/00|2|12.5|2025-03-20|DINHEIRO|000002").arg(codigo),
                           QStringLiteral("%1/01|1|4.17|2025-04-19|CARTEIRA|000002").arg(codigo),
                           QStringLiteral("%1/02|1|4.17|2025-05-19|CARTEIRA|000002").arg(codigo),
                           QStringLiteral("%1/03|1|4.16|2025-06-18|CARTEIRA|000002").arg(codigo)}));
    // The stock movement is negative on a sale: one unit of the first product and two of the
    // second leave the shelf.
    EXPECT_EQ(linhas(QStringLiteral("select CODPRODUTO, MOVIMENTO, MOVIMENTO_ESTOQUE from c000032 order by CUPOM_ITEM")),
              (QStringList{QStringLiteral("000123|2|-1"), QStringLiteral("000124|2|-2")}));
    const caixa::Totais t = caixa::totaisDoDia(m.Conexao, QStringLiteral("000001"), hoje);
    m.Conexao.confirmar();
    EXPECT_EQ(t.saldo(), reais("12.50"));
    EXPECT_EQ(t.movimento(4), reais("12.50"));

    // the receipt went to the sale printer target
    QFile bobina(impressora);
    ASSERT_TRUE(bobina.open(QIODevice::ReadOnly));
    const QByteArray bytes = bobina.readAll();
    EXPECT_TRUE(bytes.contains(codigo.toLatin1()));
    EXPECT_TRUE(bytes.contains("LOJA MODELO"));
}

// Cash above the total: the change window shows the difference and the cash
// posted is the total.
TEST_F(TelasFechamento, TrocoDoDinheiroAMais) {
    std::unique_ptr<vendas::Tfrmvenda> venda = vendaDeDoisItens();
    ASSERT_TRUE(venda);
    // Stays empty if the change window never opens, so the comparison after the sale also proves
    // that it appeared.
    QString troco;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<vendas::Tfrmvenda_fechamento*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        // 30 against a total of 25,00 leaves 5,00 of change. The posted MEIO_DINHEIRO and ENTRADA
        // must both be 25, not the 30 handed over.
        digitarEnter(f->rdinheiro, QStringLiteral("30"));
        QTimer::singleShot(0, [&] {
            auto* t = qobject_cast<financeiro::Tfrmvenda_troco*>(QApplication::activeModalWidget());
            ASSERT_TRUE(t);
            troco = t->ltroco->text();
            fotografar(*t, "Tfrmvenda_troco");
            t->bok->click();
        });
        f->bgravar->click();
        if (f->isVisible())
            f->reject();
    });
    imprimirBobinaNaEscolha();
    venda->bfinalizarClick();
    EXPECT_EQ(troco, QStringLiteral("5,00"));
    EXPECT_EQ(linhas(QStringLiteral("select MEIO_DINHEIRO from c000048")), QStringList{QStringLiteral("25")});
    EXPECT_EQ(linhas(QStringLiteral("select MOVIMENTO, ENTRADA from c000044 where CODCAIXA = '000001'")),
              QStringList{QStringLiteral("3|25")});
    // A sale paid entirely in cash creates no receivables.
    EXPECT_TRUE(linhas(QStringLiteral("select CODIGO from c000049")).isEmpty());
}

// Discount and surcharge: a percentage gives its amount over the subtotal, an
// amount its percentage, and the total follows both.
TEST_F(TelasFechamento, DescontoEAcrescimoNosDoisSentidos) {
    std::unique_ptr<vendas::Tfrmvenda> venda = vendaDeDoisItens();
    ASSERT_TRUE(venda);
    bool abriu = false;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<vendas::Tfrmvenda_fechamento*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        abriu = true;
        // 10% of the 25,00 subtotal is 2,50, leaving 22,50.
        digitarEnter(f->rdesconto1, QStringLiteral("10"));
        EXPECT_EQ(f->rdesconto2->text(), QStringLiteral("2,50"));
        EXPECT_EQ(f->rtotal->text(), QStringLiteral("22,50"));
        // The surcharge percentage is taken over the 25,00 subtotal, not the discounted 22,50: 5 /
        // 25 = 20%. The total becomes 25 - 2,50 + 5 = 27,50.
        digitarEnter(f->racrescimo2, QStringLiteral("5"));
        EXPECT_EQ(f->racrescimo1->text(), QStringLiteral("20,000%"));
        EXPECT_EQ(f->rtotal->text(), QStringLiteral("27,50"));
        // Typing an amount replaces the earlier 10%: 5 / 25 = 20%, and the total is 25 - 5 + 5 =
        // 25,00.
        digitarEnter(f->rdesconto2, QStringLiteral("5"));
        EXPECT_EQ(f->rdesconto1->text(), QStringLiteral("20,000%"));
        EXPECT_EQ(f->rtotal->text(), QStringLiteral("25,00"));
        // The closing is abandoned, so nothing is printed and no print helper is needed here.
        f->reject();
    });
    venda->bfinalizarClick();
    EXPECT_TRUE(abriu);
}

// A printer target that cannot be opened: its text is shown and the sale stays posted.
TEST_F(TelasFechamento, ImpressoraInacessivelMostraOErro) {
    core::frmmodulo().vporta_impressora = QStringLiteral("/nonexistent/x.txt");
    // The print routine is called directly with a receipt that has only its code filled in; no
    // sale is made in this test. The model choice still opens, so the helper has to be started
    // first.
    vendas::DadosCupom d;
    d.codigo = QStringLiteral("000321");
    imprimirBobinaNaEscolha();
    vendas::imprimirVendaFechada(nullptr, d);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_TRUE(dialogos->chamadas[0].texto.contains(QStringLiteral("/nonexistent/x.txt")))
        << dialogos->chamadas[0].texto.toStdString();
}

// Delivery control on: the guide comes up before the posting; one item leaves
// now and the other stays pending. The deliveries screen shows both lines of
// the sale, and a later delivery hands over the rest.
TEST_F(TelasFechamento, GuiaDaVendaEEntregaPosterior) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // Delivery control is switched on before the sale window is created, so the whole sale runs
    // under the new settings.
    sql({"update c000001 set CONTROLA_ENTREGA = 1, ENTREGA_IMPRESSAO = 1, ENTREGA_VIAS = 1, BOBINA_SUBIRPAPEL = 0"});
    std::unique_ptr<vendas::Tfrmvenda> venda = vendaDeDoisItens();
    ASSERT_TRUE(venda);
    const QString codigo = venda->lvenda_codigo->text();
    // The guide gets a file of its own, so its text can be checked apart from the receipt, which
    // goes to the usual target.
    const QString guiaArquivo = pasta.filePath(QStringLiteral("guia.txt"));
    bool guiou = false;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<vendas::Tfrmvenda_fechamento*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        digitarEnter(f->rdinheiro, QStringLiteral("25"));
        // Registered before bgravar is clicked, because the guide opens inside that click.
        teste::quandoAbrir<vendas::TfrmVenda_Entrega>([&](vendas::TfrmVenda_Entrega* g) {
            guiou = true;
            EXPECT_EQ(g->windowTitle(), QStringLiteral("VENDA | Controle de Entrega"));
            EXPECT_EQ(g->cbmodelo->currentText(), QStringLiteral("2 - RAZÃO MATRICIAL"));
            ASSERT_EQ(g->grade->rowCount(), 2);
            EXPECT_EQ(g->grade->item(0, 0)->text(), QStringLiteral("001"));
            EXPECT_EQ(g->grade->item(1, 1)->text(), QStringLiteral("000124"));
            // Column 5 is the quantity leaving now and column 6 what stays pending. A quantity
            // above the one sold is cut back, here from 7 to 1; setting 0 of 2 on the second line
            // leaves 2 pending.
            g->grade->item(0, 5)->setData(Qt::EditRole, 7.0);  // more than sold: back to 1
            EXPECT_EQ(g->grade->item(0, 5)->data(Qt::EditRole).toDouble(), 1.0);
            g->grade->item(1, 5)->setData(Qt::EditRole, 0.0);
            EXPECT_EQ(g->grade->item(1, 6)->data(Qt::EditRole).toDouble(), 2.0);
            fotografar(*g, "TfrmVenda_Entrega");
            // The printer target is swapped only around the F2 key, which prints the guide, and
            // then restored so that the receipt printed afterwards lands in its own file.
            const QString porta = m.vporta_impressora;
            m.vporta_impressora = guiaArquivo;
            QTest::keyClick(g, Qt::Key_F2);
            m.vporta_impressora = porta;
            if (g->isVisible())
                g->reject();
        });
        f->bgravar->click();
        if (f->isVisible())
            f->reject();
    });
    imprimirBobinaNaEscolha();
    venda->bfinalizarClick();
    ASSERT_TRUE(guiou);
    for (const auto& c : dialogos->chamadas)
        ADD_FAILURE() << c.titulo.toStdString() << ": " << c.texto.toStdString();
    // Both items get a row, even the one with nothing delivered: 0 of 2 is how the pending
    // quantity is recorded.
    EXPECT_EQ(linhas(QStringLiteral("select CODVENDA, CODPRODUTO, QTDE_ENTREGUE, qtde_vendida, CODCLIENTE, "
                                    "DATA_VENDA, DATA_ENTREGA from c000115 order by CODPRODUTO")),
              (QStringList{QStringLiteral("%1|000123|1|1|000001|2025-03-20|2025-03-20T00:00:00.000").arg(codigo),
                           QStringLiteral("%1|000124|0|2|000001|2025-03-20|2025-03-20T00:00:00.000").arg(codigo)}));
    QFile guia(guiaArquivo);
    ASSERT_TRUE(guia.open(QIODevice::ReadOnly));
    const QByteArray bytes = guia.readAll();
    EXPECT_TRUE(bytes.contains("GUIA DE ENTREGA --> VENDA NR.: "));
    EXPECT_TRUE(bytes.contains("ARROZ TIPO 1"));
    EXPECT_FALSE(bytes.contains("FEIJAO PRETO"));  // nothing of it left now

    vendas::Tfrmentrega t;
    ativar(t);
    // No client matches this text, so the screen must show its error and leave the grid empty.
    digitarEnter(t.ecliente, QStringLiteral("zz"));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Cliente não encontrado! Favor verificar!"));
    dialogos->chamadas.clear();
    EXPECT_EQ(t.grade->rowCount(), 0);
    digitarEnter(t.ecliente, QStringLiteral("1"));
    EXPECT_EQ(t.ecodigo->text(), QStringLiteral("000001"));
    EXPECT_EQ(t.ecliente->text(), QStringLiteral("JOAO CLIENTE"));
    ASSERT_EQ(t.grade->rowCount(), 1);  // "A Entregar": the beans
    EXPECT_EQ(t.grade->item(0, 7)->data(Qt::EditRole).toDouble(), 2.0);
    t.rtodas->click();
    ASSERT_EQ(t.grade->rowCount(), 2);
    // Choosing a sale line fills the lower grid with that line's deliveries: one of 1 unit, made
    // at the sale.
    t.grade->setCurrentCell(0, 0);  // the rice: handed over at the sale
    ASSERT_EQ(t.gentregas->rowCount(), 1);
    EXPECT_EQ(t.gentregas->item(0, 1)->data(Qt::EditRole).toDouble(), 1.0);
    fotografar(t, "Tfrmentrega");
    // Back to the pending lines, so that F2 takes only the undelivered product to the delivery
    // form.
    t.rpendentes->click();

    bool fichou = false;
    teste::quandoAbrir<vendas::TfrmEntrega_ficha>([&](vendas::TfrmEntrega_ficha* f) {
        fichou = true;
        ASSERT_EQ(f->grade->rowCount(), 1);
        EXPECT_EQ(f->grade->item(0, 1)->text(), codigo);
        // The limit here is the pending quantity, so 5 is cut back to 2.
        f->grade->item(0, 8)->setData(Qt::EditRole, 5.0);  // what remains is 2
        EXPECT_EQ(f->grade->item(0, 8)->data(Qt::EditRole).toDouble(), 2.0);
        f->cbmodelo->setCurrentIndex(0);
        fotografar(*f, "TfrmEntrega_ficha");
        QTest::keyClick(f, Qt::Key_F2);
        if (f->isVisible())
            f->reject();
    });
    QTest::keyClick(&t, Qt::Key_F2);
    ASSERT_TRUE(fichou);
    for (const auto& c : dialogos->chamadas)
        ADD_FAILURE() << c.titulo.toStdString() << ": " << c.texto.toStdString();
    EXPECT_EQ(t.grade->rowCount(), 0);  // nothing left to deliver
    // The filter passes over rows with nothing delivered, such as the 0 of 2 posted at the sale.
    // The later delivery shows 2 delivered and 0 sold.
    EXPECT_EQ(linhas(QStringLiteral("select QTDE_ENTREGUE, qtde_vendida from c000115 where CODPRODUTO = '000124' "
                                    "and QTDE_ENTREGUE > 0")),
              QStringList{QStringLiteral("2|0")});
    QFile bobina(impressora);
    ASSERT_TRUE(bobina.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bobina.readAll().contains("GUIA DE ENTREGA - AVULSA  Emis: "));
    bobina.close();

    // cancelled in the sales manager: the money leaves the cash book again,
    // the sold stock comes back and the sale's receivables go
    const auto caixa = [&] { return linhas(QStringLiteral("select sum(VALOR) from c000044")); };
    EXPECT_EQ(caixa(), QStringList{QStringLiteral("25")});
    // Asserted first so that the count of 0 after the cancellation means the two stock movements
    // were really removed.
    ASSERT_EQ(linhas(QStringLiteral("select count(*) from c000032 where CODNOTA = '%1'").arg(codigo)),
              QStringList{QStringLiteral("2")});
    core::frmmodulo().conn.abrir(banco.parametros());  // the user log's connection
    // The manager receives its own authorization function, which accepts, unlike the refusing hook
    // set in SetUp.
    vendas_admin::Tfrmnotas_venda gerente(vendas_admin::ambienteDoPrograma(
        nullptr, 1, QStringLiteral("000001"), [](const QString&, int) { return true; }));
    gerente.imprimirVenda = [](const QString&) {};
    ativar(gerente);
    gerente.enumero->setText(codigo);
    gerente.BFILTROClick();
    ASSERT_EQ(gerente.codigoAtual(), codigo);
    dialogos->chamadas.clear();
    // Answers are scripted for up to two questions. The loop at the end fails on any recorded text
    // other than the cancellation question.
    dialogos->respostas = {true, true};
    gerente.bcancelar->click();
    EXPECT_EQ(linhas(QStringLiteral("select SITUACAO from c000048 where CODIGO = '%1'").arg(codigo)),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000032 where CODNOTA = '%1'").arg(codigo)),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000049 where CODVENDA = '%1'").arg(codigo)),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(caixa(), QStringList{QStringLiteral("0")});
    // the cancellation's question, and nothing else
    const QString pergunta = QStringLiteral("Confirma o cancelamento da venda %1?").arg(codigo);
    for (const auto& c : dialogos->chamadas)
        if (c.texto != pergunta)
            ADD_FAILURE() << c.titulo.toStdString() << ": " << c.texto.toStdString();
}

// However the guide closes every line goes back; a client that cannot be found
// stops the print with its message and the guide stays.
TEST_F(TelasFechamento, GuiaSemImprimirEClienteAusente) {
    vendas::CabecalhoGuia c;
    c.codvenda = QStringLiteral("000010");
    // This client is not among the seeded ones, which is what makes the print fail further down.
    c.codcliente = QStringLiteral("000777");
    const std::vector<vendas::ItemGuia> itens = {
        {QStringLiteral("001"), QStringLiteral("000123"), QStringLiteral("ARROZ"), QStringLiteral("UN"), 2},
        {QStringLiteral("002"), QStringLiteral("000124"), QStringLiteral("FEIJAO"), QStringLiteral("KG"), 3}};
    // Escape closes the guide without printing, yet both lines must come back with their full
    // quantities, 2 and 3.
    teste::quandoAbrir<vendas::TfrmVenda_Entrega>([](vendas::TfrmVenda_Entrega* g) { QTest::keyClick(g, Qt::Key_Escape); });
    const auto todas = vendas::abrirGuiaEntrega(nullptr, c, itens);
    ASSERT_EQ(todas.size(), 2u);
    EXPECT_EQ(todas[1].qtdeEntregue, 3);

    // This guide is never shown; its lines are set and the print handler is called directly. The
    // single recorded dialog also shows that the Escape path above raised none.
    vendas::TfrmVenda_Entrega g(c);
    g.definirLinhas(vendas::linhasGuia(itens));
    g.bimprimirClick();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Houve erro na procura do cliente! Impossível prosseguir!"));
    EXPECT_NE(g.result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(impressora));
}

// A later delivery is saved before its guide is printed: a print that cannot
// be written leaves the delivery saved once and is offered again until the
// user declines or it prints; a loose item keeps the quantity typed.
TEST_F(TelasFechamento, EntregaAvulsaGravaAntesDeImprimirEOfereceDeNovo) {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vporta_impressora = QStringLiteral("/nonexistent/x.txt");
    vendas::TfrmEntrega_ficha f({QStringLiteral("000001"), QStringLiteral("JOAO CLIENTE")});
    // A line that belongs to no sale: it is saved under the sale code 000000, with the date given
    // here as its sale date.
    std::optional<vendas::LinhaGuia> solta = vendas::linhaAvulsa(m.Conexao, QStringLiteral("000124"), QDate(2025, 3, 9));
    ASSERT_TRUE(solta);
    f.definirLinhas({*solta});
    // With no sold quantity to limit it, the 6 stays, and the saved row carries it as both
    // delivered and sold.
    f.grade->item(0, 8)->setData(Qt::EditRole, 6.0);
    EXPECT_EQ(f.grade->item(0, 8)->data(Qt::EditRole).toDouble(), 6.0);
    f.cbmodelo->setCurrentIndex(1);
    // Four dialogs follow: the print error, the question answered yes, the error of the second
    // attempt, and the question answered no.
    dialogos->respostas = {true, false};  // try the print once more, then give up
    f.bgravarClick();
    ASSERT_EQ(dialogos->chamadas.size(), 4u);
    EXPECT_TRUE(dialogos->chamadas[0].texto.contains(QStringLiteral("/nonexistent/x.txt")));
    EXPECT_EQ(dialogos->chamadas[1].texto, QStringLiteral("A entrega foi gravada, mas a guia não foi impressa. "
                                                          "Deseja tentar imprimir a guia novamente?"));
    EXPECT_TRUE(dialogos->chamadas[2].texto.contains(QStringLiteral("/nonexistent/x.txt")));
    // The form is accepted although nothing was printed, because the delivery itself was saved.
    // The single row below shows that the second print attempt did not save it again.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(linhas(QStringLiteral("select CODVENDA, CODPRODUTO, QTDE_ENTREGUE, qtde_vendida, DATA_VENDA from c000115")),
              QStringList{QStringLiteral("000000|000124|6|6|2025-03-09")});
    EXPECT_FALSE(QFile::exists(impressora));

    // with the printer there it prints at once, nothing asked
    dialogos->chamadas.clear();
    m.vporta_impressora = impressora;
    vendas::TfrmEntrega_ficha g({QStringLiteral("000001"), QStringLiteral("JOAO CLIENTE")});
    g.definirLinhas({*solta});
    g.cbmodelo->setCurrentIndex(1);
    g.bgravarClick();
    EXPECT_TRUE(dialogos->chamadas.empty());
    EXPECT_EQ(g.result(), QDialog::Accepted);
    EXPECT_TRUE(QFile::exists(impressora));
}

}  // namespace
