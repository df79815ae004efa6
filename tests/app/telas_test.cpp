// Every screen of the program at a shop's 1366×768 display, in the program's
// own font and style: each command button, and each button of every ribbon
// tab, lies inside the desktop the taskbar leaves. A picture of each screen
// goes to telas/ in the build folder for a look.
#include "compras/ui/compra.h"
#include "compras/ui/compra_menu.h"
#include "compras/ui/lista_notacompra.h"
#include "compras/ui/nota_fiscal_servico.h"
#include "sped/ui/exporta.h"
#include "compras/ui/importa_nfe.h"
#include "compras/ui/download_xml.h"
#include "compras/ui/manifestacao.h"
#include "sped/ui/revisao_sintegra.h"
#include "sped/ui/sintegra_gerar.h"
#include "compras/ui/compra_item.h"
#include "compras/ui/produto_gradef.h"
#include "compras/ui/produto_preco.h"
#include "compras/ui/produto_rentabilidade.h"
#include "compras/ui/produto_serial.h"
#include "cadastros/ui/cfop.h"
#include "cadastros/ui/grades_fiscais.h"
#include "cadastros/ui/listas_fiscais.h"
#include "fiscal/ui/notafiscal_pagamento.h"
#include "fiscal/ui/nfe_configuracao.h"
#include "fiscal/ui/nfe_resposta.h"
#include "fiscal/ui/nfe_status.h"
#include "fiscal/ui/notafiscal_cancelar.h"
#include "fiscal/ui/notafiscal_importacupom.h"
#include "fiscal/item_nota.h"
#include "fiscal/ui/notafiscal.h"
#include "fiscal/ui/notafiscal_menu.h"
#include "fiscal/ui/notafiscal_impressao.h"
#include "fiscal/ui/lista_notasaida.h"
#include "fiscal/ui/memorando.h"
#include "fiscal/ui/memorando_impressao.h"
#include "fiscal/ui/memorando_menu.h"
#include "fiscal/ui/correcao.h"
#include "fiscal/ui/integracaonfe_emporium.h"
#include "fiscal/ui/inutiliza_numeracao.h"
#include "app/faixa.h"
#include "app/principal.h"
#include "app/frmtransf_dados.h"
#include "cadastros/ui/fornecedor.h"
#include "cadastros/ui/fornecedor_compras.h"
#include "cadastros/ui/funcionario.h"
#include "cadastros/ui/grupo_servico.h"
#include "cadastros/ui/lista_relatorio.h"
#include "cadastros/ui/servico.h"
#include "cadastros/ui/transportador.h"
#include "caixa/ui/banco.h"
#include "caixa/ui/cadastros_caixa.h"
#include "caixa/ui/cheque_avulso.h"
#include "caixa/ui/contacorrente.h"
#include "caixa/ui/contaspagar.h"
#include "caixa/ui/contaspagar_pgto.h"
#include "caixa/ui/caixa.h"
#include "financeiro/ui/cartao.h"
#include "financeiro/ui/cheque.h"
#include "caixa/ui/relatorios_caixa.h"
#include "financeiro/ui/boleto.h"
#include "financeiro/ui/contasreceber_boleto.h"
#include "financeiro/ui/contasreceber_cedente.h"
#include "financeiro/ui/cliente_financeiro.h"
#include "prevenda/ui/duplicata_impressao.h"
#include "prevenda/ui/prevenda.h"
#include "prevenda/ui/prevenda_contasreceber.h"
#include "prevenda/ui/prevenda_fechamento.h"
#include "prevenda/ui/prevenda_impressao.h"
#include "prevenda/ui/prevenda_impressao_loja.h"
#include "produtos/ui/composicao.h"
#include "produtos_troca/ui/balanca.h"
#include "produtos_troca/ui/etiquetador.h"
#include "produtos_troca/ui/produto_exportar.h"
#include "produtos_troca/ui/produto_falta.h"
#include "produtos_troca/ui/produto_importar.h"
#include "produtos_troca/ui/produto_pdv.h"
#include "produtos/ui/cor_tamanho.h"
#include "produtos/ui/grupo.h"
#include "produtos/ui/industrializacao.h"
#include "produtos/ui/loc_producao.h"
#include "produtos/ui/receita.h"
#include "produtos/ui/inventario.h"
#include "produtos/ui/lista_produto.h"
#include "produtos/ui/localizar_produtos.h"
#include "produtos/ui/marca.h"
#include "produtos/ui/produto.h"
#include "core/ui/multiloja_selecao.h"
#include "produtos/ui/mensagem_inventario.h"
#include "produtos/ui/produto_atualizapreco.h"
#include "produtos/ui/produto_balanco.h"
#include "produtos/ui/produto_consultapreco.h"
#include "produtos/ui/produto_consultaserial.h"
#include "produtos/ui/produto_farma_preco.h"
#include "produtos/ui/produto_validade.h"
#include "produtos/ui/produto_serial.h"
#include "produtos/ui/produto_autopecas.h"
#include "produtos/ui/produto_farmacia.h"
#include "produtos/ui/produto_ligth.h"
#include "produtos/ui/xloc_autopecas.h"
#include "produtos/ui/produto_total.h"
#include "produtos/ui/baixa_estoque.h"
#include "produtos/ui/baixa_localizar.h"
#include "produtos/ui/fornecedor_codigo.h"
#include "produtos/ui/produto_grade_pedido.h"
#include "produtos/ui/produto_pedido.h"
#include "produtos/ui/produto_pedido_item.h"
#include "produtos/ui/webcam.h"
#include "produtos/ui/xloc_produto.h"
#include "vendas/ui/notas_venda_impressao.h"
#include "vendas/ui/venda_impressao.h"
#include "core/acesso.h"
#include "core/cript.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "core/ui/aplicacao.h"
#include "core/ui/cadastro.h"
#include "core/ui/calc.h"
#include "app/config.h"
#include "core/ui/dialog.h"
#include "core/ui/estilo.h"
#include "core/ui/frmatualiza_banco.h"
#include "core/ui/frmcopia_arquivo.h"
#include "app/frmempresa.h"
#include "core/ui/frmgerenciamento.h"
#include "core/ui/frmsenha.h"
#include "core/ui/frmsenha_caixa.h"
#include "core/ui/frmtroca_senha.h"
#include "core/ui/frmupdater.h"
#include "app/frmusuario.h"
#include "core/ui/frmusuario_log.h"
#include "core/ui/mensagem_memo.h"
#include "db/motor.h"
#include "platform/caminhos.h"
#include "platform/terminal.h"
#include "produtos/ui/localizar_produtos.h"
#include "produtos/ui/produto_movimentar.h"
#include "programa_teste.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "produtos/ui/seletores_item.h"
#include "vendas/ui/seletores_venda.h"
#include "vendas/ui/venda.h"
#include "vendas/ui/entrega.h"
#include "vendas/ui/venda_entrega.h"
#include "vendas/ui/venda_fechamento.h"
#include "vendas/ui/venda_inicio.h"
#include "vendas/ui/lista_abc_marca_grupo.h"
#include "vendas/ui/lista_frete.h"
#include "orcamentos/ui/historico.h"
#include "orcamentos/ui/orcamento.h"
#include "orcamentos/ui/orcamento_abrir.h"
#include "orcamentos/ui/orcamento_impressao.h"
#include "orcamentos/ui/os_item.h"
#include "vendas/ui/orcamento_localizar.h"
#include "vendas/ui/venda_devolucao.h"
#include "vendas/ui/venda_fechamento_especial.h"
#include "vendas/ui/venda_item.h"
#include "cadastros/ui/cidade.h"
#include "cadastros/ui/cliente.h"
#include "cadastros/ui/cliente_inicio.h"
#include "cadastros/ui/cnae.h"
#include "cadastros/ui/loc_cliente.h"
#include "cadastros/ui/loc_contacorrente.h"
#include "cadastros/ui/loc_fornecedor.h"
#include "cadastros/ui/loc_funci.h"
#include "cadastros/ui/loc_grupo_servico.h"
#include "cadastros/ui/loc_regiao.h"
#include "cadastros/ui/loc_setor.h"
#include "cadastros/ui/loc_transportador.h"
#include "cadastros/ui/loc_veiculo.h"
#include "cadastros/ui/regiao.h"
#include "cadastros/ui/setor.h"
#include "cadastros/ui/xloc_cidade.h"
#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_cliente_veiculo.h"
#include "cadastros/ui/xloc_cnae.h"
#include "cadastros/ui/xloc_convenio.h"
#include "cadastros/ui/xloc_empresa.h"
#include "cadastros/ui/xloc_fornecedor.h"
#include "cadastros/ui/xloc_funcionario.h"
#include "cadastros/ui/xloc_gruposervico.h"
#include "cadastros/ui/xloc_servico.h"
#include "cadastros/ui/xloc_transportador.h"
#include "cadastros/ui/xloc_veiculo.h"
#include "cadastros/ui/veiculo.h"
#include "os/ui/agenda.h"
#include "cadastros/ui/agenda_personalizada.h"
#include "cadastros/ui/extrato_abastecimento.h"
#include "caixa/ui/relatorio_plano.h"
#include "financeiro/ui/condpgto.h"
#include "financeiro/ui/formapgto.h"
#include "financeiro/ui/formas.h"
#include "financeiro/ui/venda_contasreceber.h"
#include "financeiro/ui/venda_troco.h"
#include "financeiro/ui/xloc_financeira.h"
#include "financeiro/ui/contasreceber.h"
#include "os/ui/lista_os.h"
#include "os/ui/os_menu.h"
#include "vendas_admin/ui/lista_venda2.h"
#include "vendas_admin/ui/notas_venda.h"
#include "os/ui/os_impressao.h"
#include "os/ui/os_tela.h"
#include "financeiro/ui/recebimento.h"
#include "financeiro/ui/recebimento_recibo.h"
#include "financeiro/ui/convenio.h"
#include "financeiro/ui/financeira.h"
#include "financeiro/ui/lancamento_manual.h"
#include "financeiro/ui/renegociacao.h"
#include "financeiro/ui/contasreceber_duplicata.h"
#include "financeiro/ui/contasreceber_impressao.h"
#include "financeiro/ui/contasreceber_tipoboleto.h"
#include "financeiro/ui/lista_receber2.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a 1366×768 desktop leaves to windows above a 40-pixel taskbar.
const QRect kDesktop(0, 0, 1366, 768 - 40);

// Returns the screen as a plain QWidget pointer, which gives the entries of the table below one
// common type. The arguments are forwarded as they came, so an object passed by name can reach a
// constructor that takes a reference. The screen outlives the lambda that calls this, which is why
// objects handed over by reference are static in the lambdas or locals of the test.
template <typename T, typename... A>
std::unique_ptr<QWidget> tela(A&&... a) {
    return std::make_unique<T>(std::forward<A>(a)...);
}

// Buttons that belong to a control (tab scrollers, clear buttons, spin
// arrows) are no commands of the screen.
bool botaoDeComando(const QAbstractButton* b) {
    // The immediate parent alone decides here; deeper nesting is the business of rolaComOCorpo. A
    // button without a parent passes as a command, because qobject_cast of a null pointer gives
    // null.
    const QWidget* p = b->parentWidget();
    // The clear button of a line edit, for example, is a tool button whose parent is the
    // QLineEdit. Without this test it would be measured as if it were a command like Gravar.
    return !qobject_cast<const QTabBar*>(p) && !qobject_cast<const QLineEdit*>(p)
        && !qobject_cast<const QAbstractSpinBox*>(p) && !qobject_cast<const QAbstractScrollArea*>(p);
}

// Inside a scrolling body a button is reached by scrolling; outside one it
// must be in sight as the screen opens.
bool rolaComOCorpo(const QWidget* w) {
    // Walks all the way up, so a button deep inside nested panels is still found to be in a
    // scrolling body. A scroll area sitting directly in a PaginaFaixa doesn't count: the ribbon's
    // buttons must be in sight without scrolling, so foraDaTela goes on measuring them.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const PaginaFaixa*>(p->parentWidget()))
            return true;
    return false;
}

// The folder hangs on the directory the test is started from, not on the place of the executable.
// mkpath also succeeds when the folder is already there, so calling this for each picture does no
// harm.
QString pastaFotos() {
    const QString pasta = QDir::current().filePath(QStringLiteral("telas"));
    QDir().mkpath(pasta);
    return pasta;
}

// grab() draws the widget into a pixmap, and the .png ending chooses the format. A picture of the
// same name from an earlier run is overwritten. A failed save is reported with its path but
// doesn't stop the test, so the remaining screens are still looked at.
void fotografar(QWidget& w, const QString& nome) {
    const QString arquivo = pastaFotos() + QLatin1Char('/') + nome + QStringLiteral(".png");
    EXPECT_TRUE(w.grab().save(arquivo)) << arquivo.toStdString();
}

// The window inside the desktop and every command button inside the window
// and in sight; the names of those that are not.
QStringList foraDaTela(QWidget& w) {
    // Collects all offenders instead of stopping at the first, so one run shows everything that
    // doesn't fit on a screen. An empty list means the screen passes, and the callers compare with
    // QStringList() so that a failure prints the names.
    QStringList fora;
    // frameGeometry includes the title bar and borders, which also take room on the desktop. The
    // buttons further down are measured against w.rect(), the inside of the window without the
    // frame.
    const QRect janela = w.frameGeometry();
    // The whole frame must lie inside. A window 1366 pixels wide fits at x = 0 but not at x = 1,
    // since its last column would then be 1366 and the desktop ends at 1365. The text reads like
    // "janela 1400x700+0+0", size first and position after.
    if (!kDesktop.contains(janela))
        fora << QStringLiteral("janela %1x%2+%3+%4").arg(janela.width()).arg(janela.height()).arg(janela.x()).arg(janela.y());
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        // isVisibleTo asks whether the button would show with the window, so buttons on a closed
        // tab or in a hidden panel are passed over; a caller that wants them measured must bring
        // up that page first. The last condition keeps push buttons and tool buttons and drops
        // check boxes and radio buttons, which also derive from QAbstractButton.
        if (!b->isVisibleTo(&w) || !botaoDeComando(b) || rolaComOCorpo(b)
            || !(qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)))
            continue;
        // The button's own position is relative to its parent. Mapping it to the window puts
        // buttons from different panels into one coordinate system, the one w.rect() uses.
        const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
        // every ancestor must show the whole button, not only the window
        bool visivel = w.rect().contains(r);
        // A panel clips its children, so a button can lie inside the window and still be cut off.
        // With an 80-pixel button at x = 950 in a panel that covers 0 to 999, the button ends at
        // 1029 and is reported, although the window reaches 1365. The loop ends at the first
        // ancestor that cuts it, and the window itself was tested above.
        for (QWidget* p = b->parentWidget(); visivel && p && p != &w; p = p->parentWidget())
            visivel = QRect(p->mapTo(&w, QPoint(0, 0)), p->size()).contains(r);
        // The caption takes the place of a missing object name, so that the failure still tells
        // which button is meant.
        if (!visivel)
            fora << (b->objectName().isEmpty() ? b->text() : b->objectName());
    }
    return fora;
}

// The nearest block a reader takes as one: a group box, a page of a stack, the window.
QWidget* blocoDe(QWidget* w) {
    // For a stack the test is made on the parent of p, so what comes back is the page and not the
    // stack, and two pages of one stack are different blocks. The pages of a QTabWidget count as
    // well, because it keeps them in a QStackedWidget of its own.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QGroupBox*>(p) || qobject_cast<QStackedWidget*>(p->parentWidget()))
            return p;
    // Reached for a widget without a parent; for any other the climb ends at the latest at its
    // window.
    return nullptr;
}

// The class name stands in for a missing object name, so a failure may read "QLineEdit ->
// QComboBox". It then tells the kinds of the two fields but not which ones they are.
QString nomeDe(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The Tab chain through the inputs as a keyboard user meets it on the page
// shown: no tab bar, and inside one block each stop below the one before, or
// right of it on its row (command buttons answer the screen's keys).
QStringList tabulacaoForaDeOrdem(QWidget& w) {
    // First the stops are gathered in the order the Tab key takes them, and then neighbours are
    // compared by position. Because skipped widgets never enter the list, two neighbours in it are
    // two consecutive stops among the inputs.
    QList<QWidget*> cadeia;
    QWidget* x = &w;
    // The focus chain is a ring through the widgets of the window, and the walk ends when it comes
    // back to w. The limit of 5000 steps keeps the test from hanging should the ring never lead
    // back there.
    for (int i = 0; i < 5000; ++i) {
        x = x->nextInFocusChain();
        if (x == &w)
            break;
        // Keeps what Tab would really stop at: shown, enabled and with the TabFocus bit, which
        // StrongFocus contains too. A widget with a focus proxy is left out because the proxy
        // takes the focus in its place; the line edit inside a spin box is one, and the spin box
        // itself is the stop that counts.
        if (x->window() == &w && x->isVisibleTo(&w) && x->isEnabled() && (x->focusPolicy() & Qt::TabFocus)
            && !x->focusProxy() && !qobject_cast<QPushButton*>(x) && !qobject_cast<QToolButton*>(x))
            cadeia << x;
    }
    // the fields of an order the screen declares its own (the order its rules
    // give, not the reading order) may step out of the reading order
    QSet<QWidget*> proprios;
    // The cast reaches the orders a TelaCadastro declares. All their fields go into one set, so it
    // matters that a field belongs to some declared order, not to which one. For another kind of
    // window the set stays empty and every pair is held to the reading order.
    if (auto* cadastro = dynamic_cast<core::TelaCadastro*>(&w))
        for (const QList<QWidget*>& ordem : cadastro->ordensProprias())
            for (QWidget* campo : ordem)
                proprios.insert(campo);
    QStringList fora;
    for (qsizetype i = 0; i < cadeia.size(); ++i) {
        // A tab bar in the chain is reported wherever it stands, even as the first stop, since
        // this comes before the test that passes over the first element.
        if (qobject_cast<QTabBar*>(cadeia[i]))
            fora << QStringLiteral("aba ") + nomeDe(cadeia[i]);
        // The test for i == 0 must stay first, because the others read the element at i - 1. A
        // step into another block is free, as a block to the right may begin higher than the last
        // one ended. One field with an order of its own is enough to excuse the step, whether it
        // leaves that field or arrives there.
        if (i == 0 || blocoDe(cadeia[i - 1]) != blocoDe(cadeia[i]) || proprios.contains(cadeia[i - 1])
            || proprios.contains(cadeia[i]))
            continue;
        // Both fields are mapped to the window, since fields of one block may sit in different
        // inner panels and their own coordinates couldn't be compared.
        const QRect a(cadeia[i - 1]->mapTo(&w, QPoint(0, 0)), cadeia[i - 1]->size());
        const QRect b(cadeia[i]->mapTo(&w, QPoint(0, 0)), cadeia[i]->size());
        // Fields on one row needn't share the same top. With a at top 100 and 20 high, its rows
        // run from 100 to 119; a field b with its centre at 113 is on that row, one with its
        // centre at 125 is on a lower one.
        const bool mesmaLinha = b.center().y() >= a.top() && b.center().y() <= a.bottom();
        // Going up is wrong, and so is going left on the same row. A step to a lower row passes at
        // any horizontal position, which is what happens at the end of a row. In the example
        // above, a centre at 95 would be reported whatever its x.
        if (b.center().y() < a.top() || (mesmaLinha && b.left() < a.left()))
            fora << nomeDe(cadeia[i - 1]) + QStringLiteral(" -> ") + nomeDe(cadeia[i]);
    }
    return fora;
}

class Telas : public teste::ProgramaInstalado {
protected:
    // Returns the main window with the admin user logged in. It leaves showing the window to the
    // caller, because one test wants it maximized and the other wants it narrow.
    std::unique_ptr<TfrmPrincipal> janelaLogada() {
        auto w = janela();
        // The login is modal, so FormShow doesn't return until it is answered. The timer is
        // therefore set before the call; at zero milliseconds it fires as soon as the dialog's own
        // event loop runs, and fills in the dialog from there.
        QTimer::singleShot(0, [] {
            // If another kind of modal window is on top, or none at all, the cast gives null and
            // the check below fails. That check leaves the lambda alone, not the test.
            auto* j = qobject_cast<core::Tfrmsenha*>(QApplication::activeModalWidget());
            ASSERT_NE(j, nullptr);
            j->EditUsuario->setText(QStringLiteral("admin"));
            // The password must be the one SetUp gave to definirAdmin, or the login is refused.
            j->EditSenha->setText(QStringLiteral("1234"));
            j->bentrar->click();
        });
        // FormShow is called directly, so the login runs at this point and the window comes back
        // ready for use.
        w->FormShow();
        return w;
    }
};

// Guards the ground the other tests stand on. The sizes they measure depend on the screen, the
// font and the style, so if one of these is off, their results say little about the program's
// screens.
TEST_F(Telas, ODesktopEOProprioDoPrograma) {
    // The offscreen screen is made 1366 by 728 in main, with no taskbar of its own, so the area it
    // leaves to windows must equal kDesktop exactly.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), kDesktop);
    EXPECT_EQ(QApplication::font().pointSize(), 8);
    EXPECT_EQ(QApplication::style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 6);
}

// A body taller than the desktop, with a command button below it.
std::unique_ptr<QDialog> telaAlta() {
    // The layouts hand the widgets to the dialog as children, so the returned pointer owns the
    // whole tree and nothing else has to be deleted.
    auto d = std::make_unique<QDialog>();
    auto* l = new QVBoxLayout(d.get());
    auto* corpo = new QWidget;
    auto* campos = new QVBoxLayout(corpo);
    // Sixty fields are far more than the desktop can show: at 20 pixels each they would need 1200
    // pixels, without the spaces between them, against the 728 available.
    for (int i = 0; i < 60; ++i)
        campos->addWidget(new QLineEdit);
    // Only the fields go into the scrolling area. The button is added to the outer layout, below
    // the area, so it has to stay in sight while the fields scroll.
    l->addWidget(core::areaRolavel(corpo));
    auto* gravar = new QPushButton(QStringLiteral("Gravar"));
    // foraDaTela reports this name if the button is cut off.
    gravar->setObjectName(QStringLiteral("gravar"));
    l->addWidget(gravar);
    return d;
}

TEST_F(Telas, UmaTelaMaiorQueODesktopCabeERolaPorDentro) {
    // Qt's own choice (two thirds of the desktop) grows to what the body asks,
    // as far as there is room; a size the screen gave itself is cut down
    for (const bool redimensionada : {false, true}) {
        // Adds false or true to a failure message, which tells whether the dialog had been given a
        // size of its own.
        SCOPED_TRACE(redimensionada);
        auto d = telaAlta();
        if (redimensionada)
            d->resize(2000, 2000);
        // The size of 2000 by 2000 is set before this call, so the fitting to the desktop has to
        // deal with it as the window is shown.
        d->show();
        // The geometry is settled once the window system has put the window up, so nothing is
        // measured before that. The wait gives up after a time limit, and the check then ends the
        // test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        EXPECT_EQ(foraDaTela(*d), QStringList());
        // Integer arithmetic makes this 728 * 9 / 10 = 655, so the dialog must be at least 656
        // pixels high inside its frame. Together with the check above this holds it between two
        // bounds: it uses the room there is and doesn't exceed it.
        EXPECT_GT(d->height(), kDesktop.height() * 9 / 10);
        // A visible bar shows that the fields kept their height and scroll. Had they been squeezed
        // to fit, the two checks above could pass all the same.
        EXPECT_TRUE(d->findChild<QScrollArea*>()->verticalScrollBar()->isVisible());
    }
}

// Builds the screens of the table one after another on the same database and the same module. What
// an entry writes to either is therefore still there for the entries below it, and moving an entry
// can change the state in which others open.
TEST_F(Telas, CadaTelaCabeComSeusBotoesDeComando) {
    // The objects declared from here to the table are used by the lambdas through references. They
    // must stay outside the lambdas, because a screen lives on in the loop after its lambda has
    // returned.
    core::Tfrmmodulo& m = core::frmmodulo();
    core::SessaoAcesso sessao(m.conn);
    // the rights screen lists the main window's actions
    TfrmPrincipal principal;
    // The terminal and the date are filled in by hand, since here no sale comes before the payment
    // plan screen to supply them.
    financeiro::PlanoVenda planoVenda;
    planoVenda.terminal = QStringLiteral("001");
    planoVenda.dataVenda = QDate::currentDate();
    // The same order goes to the item screen and the grid screen, so a change one of them made to
    // it would be seen by the other.
    produtos::PedidoCompra pedidoTela;
    produtos::ItemPedido itemTela;
    // Gathers the module's connections once for the four screens that ask for this environment.
    // They share the one object.
    financeiro::AmbienteFinanceira financeira{m.Conexao, m.econexao2, m.conn, m.ConexaoLocal, 0, {}};
    financeiro::AmbienteConvenio convenio = financeiro::ambienteConvenioDoPrograma(0);
    const financeiro::Conexoes conexoesReceber{m.Conexao, m.econexao2, m.conn};
    // DUVoNFe1 of this object serves both the numbering screen and the configuration panel, so it
    // has to exist for the whole run of the loop.
    fiscal::ComponentesNFe componentesNFe;
    // Each entry pairs a name with a function that builds the screen, so nothing is built until
    // the loop reaches it. The name appears in failures and becomes the file name of the picture,
    // so it must be unique, or the later picture replaces the earlier one. A new screen is covered
    // by adding an entry, with any larger state it can take set up in the lambda.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> telas = {
        {"TfrmCidade", [] { return tela<cadastros::TfrmCidade>(); }},
        {"Tfrmcliente", [] { return tela<cadastros::Tfrmcliente>(); }},
        {"Tfrmcliente_inicio", [] { return tela<cadastros::Tfrmcliente_inicio>(); }},
        {"TfrmCnae", [] { return tela<cadastros::TfrmCnae>(); }},
        {"Tfrmloc_cliente", [] { return tela<cadastros::Tfrmloc_cliente>(); }},
        {"Tfrmloc_contacorrente", [] { return tela<cadastros::Tfrmloc_contacorrente>(); }},
        {"TfrmLoc_fornecedor", [] { return tela<cadastros::TfrmLoc_fornecedor>(); }},
        {"Tfrmloc_funci", [] { return tela<cadastros::Tfrmloc_funci>(); }},
        {"Tfrmloc_grupo_servico", [] { return tela<cadastros::Tfrmloc_grupo_servico>(); }},
        {"Tfrmloc_regiao", [] { return tela<cadastros::Tfrmloc_regiao>(); }},
        {"Tfrmloc_setor", [] { return tela<cadastros::Tfrmloc_setor>(); }},
        {"Tfrmloc_transportador", [] { return tela<cadastros::Tfrmloc_transportador>(); }},
        {"Tfrmloc_veiculo", [] { return tela<cadastros::Tfrmloc_veiculo>(); }},
        {"Tfrmregiao", [] { return tela<cadastros::Tfrmregiao>(); }},
        {"TfrmSetor", [] { return tela<cadastros::TfrmSetor>(); }},
        {"Tfrmxloc_cidade", [] { return tela<cadastros::Tfrmxloc_cidade>(); }},
        {"Tfrmxloc_cliente", [] { return tela<cadastros::Tfrmxloc_cliente>(); }},
        {"Tfrmxloc_cliente_veiculo", [] { return tela<cadastros::Tfrmxloc_cliente_veiculo>(); }},
        {"Tfrmxloc_cnae", [] { return tela<cadastros::Tfrmxloc_cnae>(); }},
        {"Tfrmxloc_convenio", [] { return tela<cadastros::Tfrmxloc_convenio>(); }},
        {"Tfrmxloc_empresa", [] { return tela<cadastros::Tfrmxloc_empresa>(); }},
        {"Tfrmxloc_fornecedor", [] { return tela<cadastros::Tfrmxloc_fornecedor>(); }},
        {"Tfrmxloc_Funcionario", [] { return tela<cadastros::Tfrmxloc_Funcionario>(); }},
        {"Tfrmxloc_gruposervico", [] { return tela<cadastros::Tfrmxloc_gruposervico>(); }},
        {"Tfrmxloc_servico", [] { return tela<cadastros::Tfrmxloc_servico>(); }},
        {"Tfrmxloc_transportador", [] { return tela<cadastros::Tfrmxloc_transportador>(); }},
        {"Tfrmxloc_veiculo", [] { return tela<cadastros::Tfrmxloc_veiculo>(); }},
        {"Tfrmveiculo", [] { return tela<cadastros::Tfrmveiculo>(); }},
        {"Tfrmcliente_veiculo", [] { return tela<cadastros::Tfrmcliente_veiculo>(); }},
        {"Tfrmagendav2", [] { return tela<cadastros::Tfrmagendav2>(); }},
        {"Tfrmagendav2_agendamento", [] {
             // The callbacks are empty functions. The loop shows the screen and looks at it
             // without pressing its buttons.
             return tela<cadastros::Tfrmagendav2_agendamento>(cadastros::Tfrmagendav2_agendamento::Modo::Novo,
                                                               std::function<void()>{}, cadastros::AutenticaCaixa{});
         }},
        {"Tfrmagenda", [] { return tela<cadastros::Tfrmagenda>(1); }},
        {"Tfrmextratoabastecimento", [] { return tela<cadastros::Tfrmextratoabastecimento>(QStringLiteral("LOJA")); }},
        {"Tfrmlista_planocontas2", [] { return tela<caixa::Tfrmlista_planocontas2>(); }},
        {"Tfrmlista_caixa2", [] { return tela<caixa::Tfrmlista_caixa2>(); }},
        {"TfrmFluxo_Caixa", [] { return tela<caixa::TfrmFluxo_Caixa>(); }},
        {"TfrmDRE", [] { return tela<caixa::TfrmDRE>(); }},
        {"Tfrmlista_pagar2", [] { return tela<caixa::Tfrmlista_pagar2>(); }},
        {"Tfrmcliente_financeiro", [] { return tela<financeiro::Tfrmcliente_financeiro>(); }},
        {"Tfrmprocesso", [] { return tela<financeiro::Tfrmprocesso>(10); }},
        {"Tfrmboleto", [] { return tela<financeiro::Tfrmboleto>(); }},
        {"Tfrmlista_cliente_financeiro", [] {
             // Request and interest settings are left at their defaults, which is enough to open
             // the window and measure it.
             return tela<financeiro::Tfrmlista_cliente_financeiro>(financeiro::PedidoRelatorioFinanceiro{},
                                                                   financeiro::ConfiguracaoJuros{});
         }},
        {"Tfrmfornecedor", [] { return tela<cadastros::Tfrmfornecedor>(); }},
        {"Tfrmfornecedor_compras",
         [] { return tela<cadastros::Tfrmfornecedor_compras>(QStringLiteral("000001"), QStringLiteral("FORNECEDOR")); }},
        {"Tfrmfuncionario", [] { return tela<cadastros::Tfrmfuncionario>(); }},
        {"Tfrmtransportador", [] { return tela<cadastros::Tfrmtransportador>(); }},
        {"Tfrmservico", [] { return tela<cadastros::Tfrmservico>(); }},
        {"Tfrmgrupo_servico", [] { return tela<cadastros::Tfrmgrupo_servico>(); }},
        {"Tfrmlista_cliente2", [] { return tela<cadastros::Tfrmlista_cliente2>(); }},
        {"Tfrmlista_funcionario2", [] { return tela<cadastros::Tfrmlista_funcionario2>(); }},
        {"Tfrmlista_fornecedor2", [] { return tela<cadastros::Tfrmlista_fornecedor2>(); }},
        {"Tfrmlista_transportador2", [] { return tela<cadastros::Tfrmlista_transportador2>(); }},
        {"Tfrmlista_servicos2", [] { return tela<cadastros::Tfrmlista_servicos2>(); }},
        {"Tfrmlista_servicos_periodicos", [] { return tela<cadastros::Tfrmlista_servicos_periodicos>(); }},
        {"Tfrmproduto", [] { return tela<produtos::Tfrmproduto>(); }},
        {"Tfrmbalanca", [] { return tela<produtos_troca::Tfrmbalanca>(); }},
        {"Tfrmproduto_pdv", [] { return tela<produtos_troca::Tfrmproduto_pdv>(); }},
        {"Tfrmproduto_pdv2", [] { return tela<produtos_troca::Tfrmproduto_pdv2>(); }},
        {"Tfrmproduto_exportar", [] { return tela<produtos_troca::Tfrmproduto_exportar>(); }},
        {"Tfrmproduto_importar", [] { return tela<produtos_troca::Tfrmproduto_importar>(); }},
        {"Tfrmproduto_falta", [] { return tela<produtos_troca::Tfrmproduto_falta>(); }},
        {"Tfrmetiquetador", [] {
             // The panel has to be opened before the screen is returned, because foraDaTela passes
             // over buttons in a hidden panel.
             auto t = std::make_unique<produtos_troca::Tfrmetiquetador>();
             t->pimprimir->show();  // the print panel, its largest state
             // The pointer is moved out, since a unique_ptr can't be copied. From here on the loop
             // owns the screen and destroys it at the end of its pass.
             return std::unique_ptr<QWidget>(std::move(t));
         }},
        {"Tfrmcompra_menu", [] { return tela<compras::Tfrmcompra_menu>(); }},
        {"Tfrmnotafiscal_menu", [] { return tela<fiscal::Tfrmnotafiscal_menu>(); }},
        {"TfrmNFE_legenda", [] { return tela<fiscal::TfrmNFE_legenda>(); }},
        {"Tfrmmemorando_menu", [] { return tela<fiscal::Tfrmmemorando_menu>(); }},
        {"Tfrmmemorando", [] {
             return std::unique_ptr<QWidget>(
                 std::make_unique<fiscal::Tfrmmemorando>(1, std::vector<fiscal::Memorando>{}, std::nullopt));
         }},
        {"Tfrmmemorando_impressao", [] {
             return std::unique_ptr<QWidget>(std::make_unique<fiscal::Tfrmmemorando_impressao>(fiscal::ImpressaoMemorando{}));
         }},
        {"TfrmStatus", [] {
             auto t = std::make_unique<fiscal::TfrmStatus>();
             // The unique_ptr is the owner here. With this attribute set, closing the window would
             // delete it too, and the same object would be destroyed twice.
             t->setAttribute(Qt::WA_DeleteOnClose, false);
             // A real message is put in so that the window is measured with text in its label.
             t->lblStatus->setText(QStringLiteral("Enviando dados da NFe, Aguarde..."));
             return std::unique_ptr<QWidget>(std::move(t));
         }},
        {"pn_nfe_log", [] {
             // A panel and not a window of its own class name, so the picture is called
             // pn_nfe_log. It becomes a top-level window here because it has no parent, and is
             // measured like the others.
             auto t = std::make_unique<fiscal::PainelRespostaNFe>();
             // Gives the panel a short status reply to display, so that it is looked at with
             // content. The reply is a literal, and no service is asked for it.
             t->mostrarResposta(QStringLiteral("<retConsStatServ versao=\"4.00\"><tpAmb>1</tpAmb><cStat>107</cStat>"
                                               "<xMotivo>Servico em Operacao</xMotivo></retConsStatServ>"));
             return std::unique_ptr<QWidget>(std::move(t));
         }},
        {"TfrmCorrecao", [] { return tela<fiscal::TfrmCorrecao>(); }},
        {"Tfrminutiliza_numeracao", [&] { return tela<fiscal::Tfrminutiliza_numeracao>(componentesNFe.DUVoNFe1); }},
        {"Tfrmintegracaonfe_emporium", [] {
             fiscal::AcessoPdv a;  // no server there: the window shows its reason and stays
             // The loopback address keeps the attempt on this machine, so the entry doesn't depend
             // on a network.
             a.servidor = QStringLiteral("127.0.0.1");
             a.porta = 1;
             return tela<fiscal::Tfrmintegracaonfe_emporium>(a);
         }},
        {"Tfrmnotafiscal_cancelar", [] { return tela<fiscal::Tfrmnotafiscal_cancelar>(); }},
        {"Tfrmnotafiscal_importacupom", [] { return tela<fiscal::Tfrmnotafiscal_importacupom>(fiscal::NotaSaida{}); }},
        {"Tfrmnotafiscal", [] {
             // A note with number, date and items shows the screen as it looks in use. An empty
             // one would leave the item list without rows in the picture.
             fiscal::NotaSaida n;
             n.codigo = QStringLiteral("000001");
             n.numero = QStringLiteral("000123");
             n.modelo = QStringLiteral("55");
             n.data = n.dataSaida = QDate::currentDate();
             // Makes three lines with the codes 000121, 000122 and 000123 and the quantities 1, 2
             // and 3. At 19.90 each the line totals are 19.90, 39.80 and 59.70, which add up to
             // 119.40.
             for (int k = 1; k <= 3; ++k) {
                 fiscal::ItemNota i;
                 i.item = k;
                 i.codProduto = QStringLiteral("00012%1").arg(k);
                 i.produto = QStringLiteral("PRODUTO DE EXEMPLO %1").arg(k);
                 i.qtde = k;
                 i.unitario = core::Moeda::deCentavos(1990);
                 // The amount is worked out in whole cents, 1990 * k, so no rounding comes in.
                 // Subtotal and total are equal because the line has no discount or surcharge.
                 i.subtotal = i.total = core::Moeda::deCentavos(1990 * k);
                 // The position -1 names no existing line, as each item here is a new one. Going
                 // through aplicarItem rather than filling the list by hand lets the note take in
                 // the item by the program's own rules.
                 fiscal::aplicarItem(n, -1, i);
             }
             return tela<fiscal::Tfrmnotafiscal>(n, fiscal::kNotaNova);
         }},
        {"Tfrmnotafiscal_impressao", [] {
             return tela<fiscal::Tfrmnotafiscal_impressao>(fiscal::ImpressaoNota(), fiscal::FormatoItensNota());
         }},
        {"Tfrmlista_notasaida", [] { return tela<fiscal::Tfrmlista_notasaida>(); }},
        {"Tfrmimporta_nfe", [this] {
             // a supplier's note on screen, the state the user reviews (no authority to ask: imported all the same)
             dialogos->respostas = {true};
             db::Conexao& c = core::frmmodulo().Conexao;
             c.executar(QStringLiteral("update c000004 set CNPJ = '11.222.333/0001-81' where CODIGO = '000001'"));
             // The change is committed before the import starts, since another connection or
             // transaction wouldn't see it otherwise.
             c.confirmar();
             // The sample note is read from the source tree, whose root must be given in
             // OMBRISA_FONTES. Without the variable the path would begin with /tests and point at
             // the root of the file system.
             auto t = std::make_unique<compras::Tfrmimporta_nfe>(
                 nullptr, qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/tests/compras/xml/nota_fornecedor.xml"));
             // The import runs before the window is shown, so the answer it needs has to be
             // waiting in dialogos already; that is why respostas is set at the top of this entry.
             t->importar();
             return std::unique_ptr<QWidget>(std::move(t));
         }},
        {"TfrmManifestacao", [] {
             // a listed note, as after a sync
             db::Conexao& c = core::frmmodulo().Conexao;
             // The row is written before the screen is built, so that it is there when the screen
             // reads the table, whether in its constructor or when it is shown.
             c.executar(QStringLiteral("insert into NOTAS_MANIFESTACAO (CHAVE_NOTA, DATA_ENTRADA, EMITENTE, VALOR_NF, "
                                       "SIT_NF, SIT_CONF) values ('35261212345678000195550010000001231123456781', "
                                       "CURRENT_DATE, 'DISTRIBUIDORA SAO JORGE & FILHOS LTDA', 1308.55, '0', '4')"));
             // Until the commit the row is visible inside its own transaction alone.
             c.confirmar();
             return tela<compras::TfrmManifestacao>();
         }},
        {"TfrmDownloadXMLNFe", [] { return tela<compras::TfrmDownloadXMLNFe>(); }},
        {"Tfrmsintegra_gerar",
         [this] {
             // The settings file lies in the test's folder and is the same one janela() gives to
             // the main window, so whatever the screen keeps there goes away with pasta.
             return tela<sped::Tfrmsintegra_gerar>(std::function<void()>{}, nullptr,
                                                   pasta.filePath(QStringLiteral("terminal.ini")));
         }},
        {"Tfrmsintegra_gerar_registros",
         [this] {
             // the review of a build: two purchases, one of them marked
             db::Conexao& c = core::frmmodulo().Conexao;
             // The first purchase is complete, with client, state registration, date and ICMS
             // values. Its TURBO is 1, which makes it the marked one of the two.
             c.executar(QStringLiteral("insert into SINTEGRA_ENTRADA (CODIGO, TIPO, NOTAFISCAL, CFOP, SERIE, ESPECIE, "
                                       "MODELO_NF, CODIGO_CLIENTE, CNPJ_CLIENTE, IE_CLIENTE, UF_IE_CLIENTE, "
                                       "DATA_ESCRITURACAO, VALOR_CONTABIL, TURBO, ALIQUOTA_ICMS, BASE_ICMS, "
                                       "NOTA_CANCELADA) values ('1', 'E', '004512', '1102', '1', 'NFE', '55', 10, "
                                       "'11222333000181', '110042490114', 'SP', '2024-02-03', 1530.75, 1, 18, 1530.75, "
                                       "'N')"));
             // The second purchase has TURBO 0 and names neither client nor date, so the review is
             // also shown with a row that has gaps.
             c.executar(QStringLiteral("insert into SINTEGRA_ENTRADA (CODIGO, TIPO, NOTAFISCAL, CFOP, SERIE, MODELO_NF, "
                                       "VALOR_CONTABIL, TURBO) values ('2', 'E', '004513', '1403', '1', '55', 89.9, 0)"));
             c.confirmar();
             // A second copy of the screen from the entry above, this time built after the rows
             // exist.
             auto t = std::make_unique<sped::Tfrmsintegra_gerar>(std::function<void()>{}, nullptr,
                                                                 pasta.filePath(QStringLiteral("terminal.ini")));
             // Only the current page of the stack is visible, so the review page must be brought
             // up for its buttons to be measured. The entry above has already looked at the page
             // the screen opens with.
             t->paginas->setCurrentWidget(t->revisao);
             return std::unique_ptr<QWidget>(std::move(t));
         }},
        {"Tfrmlista_entrada_sintegra", [] { return tela<sped::Tfrmlista_entrada_sintegra>(sped::PedidoListaSintegra{}); }},
        {"Tfrmexporta", [] { return tela<sped::Tfrmexporta>(); }},
        {"Tfrmcfop", [] { return tela<fiscal::Tfrmcfop>(); }},
        {"Tfrmcst", [] { return tela<fiscal::Tfrmcst>(); }},
        {"Tfrmmodelo_fiscal", [] { return tela<fiscal::Tfrmmodelo_fiscal>(); }},
        {"TfrmAliquota", [] { return tela<fiscal::TfrmAliquota>(); }},
        {"Tfrmloc_aliquota", [] { return tela<fiscal::Tfrmloc_aliquota>(); }},
        {"TfrmNcm", [] { return tela<fiscal::TfrmNcm>(); }},
        {"Tfrmnotafiscal_pagamento", [] {
             // The note carries a code and an amount, 25000 cents or 250.00, as both the products
             // and the total. The payment screen therefore has something to divide.
             fiscal::NotaSaida n;
             n.codigo = QStringLiteral("000001");
             n.valorProdutos = n.totalNota = core::Moeda::deCentavos(25000);
             auto t = std::make_unique<fiscal::Tfrmnotafiscal_pagamento>(n, QStringLiteral("000001"));
             // the card lists, its largest state
             for (QWidget* w : std::initializer_list<QWidget*>{t->cb_credito, t->cb_debito, t->spin_credito,
                                                               t->spin_debito, t->lcredito, t->ldebito})
                 w->show();
             return std::unique_ptr<QWidget>(std::move(t));
         }},
        {"PainelConfiguracaoNFe", [&] {
             // A panel that normally sits inside another window; without a parent it is shown as a
             // window, and the size it gets must be set by hand.
             auto t = std::make_unique<fiscal::PainelConfiguracaoNFe>(componentesNFe.DUVoNFe1);
             // its largest state, as wide as the list's tab
             t->ckHabIntegracao->setChecked(true);
             // The height hint is asked after the box is checked, so that it is the hint for that
             // state. The width of 1340 leaves 26 pixels of the 1366 for the frame.
             t->resize(1340, t->sizeHint().height());
             return std::unique_ptr<QWidget>(std::move(t));
         }},
        {"Tfrmcompra", [] {
             // The screen receives the purchase by reference and is still in use after the lambda
             // ends, so the purchase can't be a local. Being static, the pointer keeps it alive
             // for as long as the loop needs it.
             static std::unique_ptr<compras::Compra> compra;
             // Assigned on each call and not in the static's initializer, which would run just
             // once. The purchase is thus built on the connections of the module that is current
             // now.
             compra = std::make_unique<compras::Compra>(core::frmmodulo().Conexao, core::frmmodulo().econexao2);
             // Starts a new purchase dated today, so the screen opens on a record being entered.
             compra->incluir(QDate::currentDate());
             return tela<compras::Tfrmcompra>(*compra);
         }},
        {"Tfrmcompra_item", [] {
             static std::unique_ptr<compras::Compra> compra;
             // This pointer is separate from the one in the entry above although both have the
             // same name, as each lambda has its own statics. The two purchases don't disturb each
             // other.
             compra = std::make_unique<compras::Compra>(core::frmmodulo().Conexao, core::frmmodulo().econexao2);
             compra->incluir(QDate::currentDate());
             // The item screen opens over a purchase that already has its header, here a number
             // and a total of 100.00 to check against.
             compra->nota.numero = QStringLiteral("000001");
             compra->nota.conf_totalnota = core::Moeda::deDouble(100);
             return tela<compras::Tfrmcompra_item>(*compra, true);
         }},
        {"Tfrmproduto_gradeF", [] {
             // Two sizes with 10 and 14 pieces add up to the 24.0 passed as the quantity, so the
             // grid opens with its sum already matching. The list is static because the screen
             // works on it after the lambda has returned.
             static QList<compras::LinhaGradeCompra> linhas{{{}, {}, QStringLiteral("P"), 10}, {{}, {}, QStringLiteral("M"), 14}};
             return tela<compras::Tfrmproduto_gradeF>(linhas, 24.0);
         }},
        {"Tfrmproduto_serial", [] {
             // One serial number for a quantity of 2.0, so the screen opens with an entry in the
             // list and one still to come. Both lists are static because they are handed over by
             // name and the screen stays open.
             static QList<compras::SerialCompra> seriais{{{}, QStringLiteral("SN-1"), 1, 1}};
             static QStringList excluidos;
             return tela<compras::Tfrmproduto_serial>(seriais, excluidos, 2.0, false);
         }},
        {"Tfrmproduto_rentabilidade", [] {
             static compras::ItemEntrada item;
             static compras::NotaEntrada nota;
             // A quantity is set because the rest of the item stays at its defaults. Item and note
             // are static since the screen goes on using them once the lambda is over.
             item.qtde = 100;
             return tela<compras::Tfrmproduto_rentabilidade>(core::frmmodulo().Conexao, item, nota);
         }},
        {"Tfrmproduto_preco", [] {
             compras::PrecoCompra p;
             return tela<compras::Tfrmproduto_preco>(p, core::Moeda{}, core::Moeda{}, QString());
         }},
        {"Tfrmlista_notacompra", [] { return tela<compras::Tfrmlista_notacompra>(); }},
        {"TfrmNotaFiscalServico", [] {
             auto t = std::make_unique<compras::TfrmNotaFiscalServico>();
             t->abrirEndereco = [](const QUrl&) { return true; };  // no browser in a test
             return std::unique_ptr<QWidget>(std::move(t));
         }},
        {"Tfrmproduto_ligth", [] { return tela<produtos::Tfrmproduto_ligth>(); }},
        {"Tfrmproduto_auto", [] { return tela<produtos::Tfrmproduto_auto>(); }},
        {"Tfrmproduto_farma", [] { return tela<produtos::Tfrmproduto_farma>(); }},
        {"Tfrmloc_produto_auto", [] { return tela<produtos::Tfrmloc_produto_auto>(); }},
        {"Tfrmproduto_total", [] { return tela<produtos::Tfrmproduto_total>(core::Moeda{}, core::Moeda{}); }},
        {"TfrmInventario", [] { return tela<produtos::TfrmInventario>(); }},
        {"Tfrminventario_ficha", [&] {
             // December 2025, given with its last day and with the day after it. The period
             // crosses the turn of the year, so the following day falls in January 2026.
             return tela<produtos::Tfrminventario_ficha>(
                 m.Conexao, produtos::PeriodoInventario{2025, 12, QDate(2025, 12, 31), QDate(2026, 1, 1)});
         }},
        {"Tfrmdados_inventario", [] { return tela<produtos::Tfrmdados_inventario>(); }},
        {"Tfrmlista_produto2", [] { return tela<produtos::Tfrmlista_produto2>(); }},
        {"Tfrmgrupo", [] { return tela<produtos::Tfrmgrupo>(); }},
        {"Tfrmmarca", [] { return tela<produtos::Tfrmmarca>(); }},
        {"Tfrmcomposicao", [] { return tela<produtos::Tfrmcomposicao>(); }},
        {"Tfrmloc_receita", [] { return tela<produtos::Tfrmloc_receita>(); }},
        {"Tfrmreceita", [] { return tela<produtos::Tfrmreceita>(); }},
        {"Tfrmindustrializacao", [] { return tela<produtos::Tfrmindustrializacao>(); }},
        {"Tfrmloc_materiaprima", [] { return tela<produtos::Tfrmloc_materiaprima>(); }},
        {"Tfrmloc_produto_industria", [] { return tela<produtos::Tfrmloc_produto_industria>(); }},
        {"Tfrmcor", [] { return tela<produtos::Tfrmcor>(produtos::conexoesDoPrograma()); }},
        {"Tfrmtamanho", [] { return tela<produtos::Tfrmtamanho>(produtos::conexoesDoPrograma()); }},
        {"Tfrmproduto_balanco", [&] { return tela<produtos::Tfrmproduto_balanco>(m.Conexao); }},
        {"TfrmProduto_serial_ficha", [] { return tela<produtos::TfrmProduto_serial_ficha>(QStringLiteral("000001")); }},
        {"Tfrmxloc_produto", [] { return tela<produtos::Tfrmxloc_produto>(); }},
        {"Tfrmwebcam", [] { return tela<produtos::Tfrmwebcam>(); }},
        {"Tfrmproduto_pedido", [] { return tela<produtos::Tfrmproduto_pedido>(); }},
        {"Tfrmproduto_pedido_item", [&] {
             // The order belongs to the test and is shared with the grid entry below, while the
             // item is a fresh temporary made for this screen.
             return tela<produtos::Tfrmproduto_pedido_item>(produtos::conexoesDoPrograma(), pedidoTela,
                                                            produtos::ItemPedido{}, true);
         }},
        {"Tfrmproduto_grade_pedido", [&] {
             return tela<produtos::Tfrmproduto_grade_pedido>(m.Conexao, m.econexao2, pedidoTela, itemTela);
         }},
        {"Tfrmfornecedor_codigo", [] { return tela<produtos::Tfrmfornecedor_codigo>(); }},
        {"Tfrmbaixa_estoque", [] { return tela<produtos::Tfrmbaixa_estoque>(); }},
        {"Tfrmbaixa_localizar", [] { return tela<produtos::Tfrmbaixa_localizar>(); }},
        {"Tfrmproduto_atualizapreco", [&] { return tela<produtos::Tfrmproduto_atualizapreco>(m.Conexao); }},
        {"Tfrmproduto_consultapreco", [&] { return tela<produtos::Tfrmproduto_consultapreco>(m.Conexao); }},
        {"TfrmProduto_consultaserial", [&] { return tela<produtos::TfrmProduto_consultaserial>(m.Conexao); }},
        {"TfrmConsultaLote", [&] { return tela<produtos::TfrmConsultaLote>(m.Conexao); }},
        {"Tfrmproduto_farma_preco", [&] { return tela<produtos::Tfrmproduto_farma_preco>(m.Conexao); }},
        {"Tfrmproduto_validade", [&] { return tela<produtos::Tfrmproduto_validade>(m.Conexao, m.ConexaoLocal); }},
        {"Tfrmmensagem_inventario", [] { return tela<produtos::Tfrmmensagem_inventario>(); }},
        {"Tfrmmultiloja_selecao", [] { return tela<core::Tfrmmultiloja_selecao>(); }},
        {"Tfrmxloc_grupo", [] { return tela<produtos::Tfrmxloc_grupo>(); }},
        {"Tfrmxloc_marca", [] { return tela<produtos::Tfrmxloc_marca>(); }},
        {"Tfrmxloc_subgrupo", [] { return tela<produtos::Tfrmxloc_subgrupo>(); }},
        {"Tfrmloc_grupo", [] { return tela<produtos::Tfrmloc_grupo>(); }},
        {"Tfrmloc_subgrupo", [] { return tela<produtos::Tfrmloc_subgrupo>(); }},
        {"Tfrmloc_marca", [] { return tela<produtos::Tfrmloc_marca>(); }},
        {"Tfrmplano", [&] { return tela<caixa::Tfrmplano>(m.Conexao); }},
        {"TfrmCaixa_operador", [&] { return tela<caixa::TfrmCaixa_operador>(m.Conexao); }},
        {"Tfrmcaixa", [&] { return tela<caixa::Tfrmcaixa>(m.Conexao, m.econexao2, QStringLiteral("000099")); }},
        {"Tfrmcaixa_ficha",
         [&] { return tela<caixa::Tfrmcaixa_ficha>(m.Conexao, m.econexao2, caixa::Caixa{}, caixa::Lancamento{}); }},
        {"Tfrmcaixa_abertura", [&] { return tela<caixa::Tfrmcaixa_abertura>(m.Conexao, m.econexao2); }},
        {"Tfrmcaixa_abertura_individual",
         [&] { return tela<caixa::Tfrmcaixa_abertura_individual>(m.Conexao, m.econexao2, caixa::Caixa{}); }},
        {"Tfrmcaixa_fechamento", [&] {
             return tela<caixa::Tfrmcaixa_fechamento>(m.Conexao, m.econexao2, caixa::Totais{}, QDate::currentDate());
         }},
        {"Tfrmbanco", [] { return tela<caixa::Tfrmbanco>(); }},
        {"Tfrmlista_banco2", [] { return tela<caixa::Tfrmlista_banco2>(); }},
        {"Tfrmcontacorrente", [] { return tela<caixa::Tfrmcontacorrente>(); }},
        {"Tfrmcontacorrente_ficha", [] { return tela<caixa::Tfrmcontacorrente_ficha>(caixa::ContaCorrente{}, true); }},
        {"Tfrmcontacorrente_lancamento", [] {
             return tela<caixa::Tfrmcontacorrente_lancamento>(caixa::LancamentoBanco{}, true, caixa::ContaCorrente{});
         }},
        {"Tfrmcontacorrente_lancamento2", [] {
             return tela<caixa::Tfrmcontacorrente_lancamento2>(caixa::LancamentoBanco{}, caixa::ContaCorrente{});
         }},
        {"Tfrmcontaspagar", [] { return tela<caixa::Tfrmcontaspagar>(caixa::AutenticaCaixa{}); }},
        {"Tfrmcontaspagar_ficha", [] { return tela<caixa::Tfrmcontaspagar_ficha>(QStringLiteral("001")); }},
        {"Tfrmcontaspagar_fichaAlteracao", [] { return tela<caixa::Tfrmcontaspagar_fichaAlteracao>(caixa::ContaPagar{}); }},
        {"Tfrmcontaspagar_data", [] { return tela<caixa::Tfrmcontaspagar_data>(caixa::ContaPagar{}); }},
        {"Tfrmcontaspagar_nf", [] { return tela<caixa::Tfrmcontaspagar_nf>(caixa::NotaCompra{}); }},
        {"Tfrmcontaspagar_pgto", [] {
             // The list holds one blank account, because this screen pays accounts chosen
             // beforehand and is opened here for a single one.
             return tela<caixa::Tfrmcontaspagar_pgto>(QList<caixa::ContaPagar>{caixa::ContaPagar{}}, caixa::Caixa{});
         }},
        {"Tfrmcontaspagar_cheque", [] { return tela<caixa::Tfrmcontaspagar_cheque>(QSet<QString>{}); }},
        {"Tfrmcheque_avulso", [] {
             return tela<caixa::Tfrmcheque_avulso>(QString(), QString(), core::Moeda(), core::Moeda());
         }},
        {"Tfrmcheque_conta", [] { return tela<caixa::Tfrmcheque_conta>(QList<caixa::ContaCheque>{}); }},
        {"TfrmCartao", [] { return tela<financeiro::TfrmCartao>(); }},
        {"Tfrmcartao_ficha", [] { return tela<financeiro::Tfrmcartao_ficha>(core::Moeda(), QString()); }},
        {"Tfrmcartao_alterar", [] { return tela<financeiro::Tfrmcartao_alterar>(financeiro::Cartao{}); }},
        {"TfrmCartao_PGTO", [] { return tela<financeiro::TfrmCartao_PGTO>(financeiro::Cartao{}); }},
        {"TfrmContasreceber_banco", [] {
             return tela<financeiro::TfrmContasreceber_banco>(financeiro::TfrmContasreceber_banco::Modo::Receber,
                                                              QDate::currentDate(), QString(), QString());
         }},
        {"Tfrmlista_cartao", [] { return tela<financeiro::Tfrmlista_cartao>(); }},
        {"Tfrmcheque_menu", [] { return tela<financeiro::Tfrmcheque_menu>(); }},
        {"Tfrmcheque", [] { return tela<financeiro::Tfrmcheque>(financeiro::ChequeCarteira{}, true); }},
        {"Tfrmcheque_baixa", [] { return tela<financeiro::Tfrmcheque_baixa>(financeiro::ChequeCarteira{}); }},
        {"Tfrmlista_cheque2", [] { return tela<financeiro::Tfrmlista_cheque2>(); }},
        {"Tfrmsuprimentocaixa", [&] { return tela<caixa::Tfrmsuprimentocaixa>(m.Conexao, m.econexao2, caixa::Caixa{}); }},
        {"Tfrmsangriacaixa", [&] { return tela<caixa::Tfrmsangriacaixa>(m.Conexao, m.econexao2, caixa::Caixa{}); }},
        {"TfrmOs_menu", [&] {
             // The environment is written out by hand from the module's connections, with the
             // callbacks left empty.
             return tela<os::TfrmOs_menu>(os::AmbienteOS{m.Conexao, m.econexao2, m.conn, 0, 1, QStringLiteral("000099"),
                                                         {}, {}, {}});
         }},
        {"Tfrmnotas_venda", [] {
             return tela<vendas_admin::Tfrmnotas_venda>(vendas_admin::ambienteDoPrograma(nullptr, 0, {}, {}));
         }},
        {"Tfrmlista_venda2", [&] {
             return tela<vendas_admin::Tfrmlista_venda2>(
                 vendas_admin::AmbienteRelatorioVenda{m.Conexao, m.ConexaoLocal, m.conn, 0});
         }},
        {"Tfrmlista_os", [&] {
             return tela<os::Tfrmlista_os>(os::AmbienteRelatorioOS{m.Conexao, m.ConexaoLocal, m.conn, 0});
         }},
        {"TfrmLista_ABC_Marca_Grupo", [&] {
             return tela<vendas::TfrmLista_ABC_Marca_Grupo>(
                 vendas::AmbienteRelatorioVendas{m.Conexao, m.econexao2, m.ConexaoLocal, m.conn, 0});
         }},
        {"Tfrmlista_frete", [&] {
             return tela<vendas::Tfrmlista_frete>(
                 vendas::AmbienteRelatorioVendas{m.Conexao, m.econexao2, m.ConexaoLocal, m.conn, 0});
         }},
        {"Tfrmos", [&] {
             // The order is filled just enough to look like a stored one, with code, date and
             // status. The date is fixed, so that this part of the picture stays the same from run
             // to run.
             os::Ordem o;
             o.ordem.CODIGO = QStringLiteral("000001");
             o.ordem.DATA = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
             o.ordem.SITUACAO = os::kAguardando;
             return tela<os::Tfrmos>(os::AmbienteOS{m.Conexao, m.econexao2, m.conn, 0, 1, QStringLiteral("000099"),
                                                    {}, {}, QStringLiteral("001")},
                                     o, false);
         }},
        {"TfrmOS_Auto", [&] {
             os::Ordem o;
             // The vehicle mark is what sets this order apart from the one in the entry above;
             // code, date and status are the same.
             o.veiculo = true;
             o.ordem.CODIGO = QStringLiteral("000001");
             o.ordem.DATA = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
             o.ordem.SITUACAO = os::kAguardando;
             return tela<os::TfrmOS_Auto>(os::AmbienteOS{m.Conexao, m.econexao2, m.conn, 0, 3,
                                                         QStringLiteral("000099"), {}, {}, QStringLiteral("001")},
                                          o, false);
         }},
        {"Tfrmos_fechamento", [&] {
             // Static, because the closing screen is given the order by name and is still open
             // after the lambda has ended. The fields are set again on each call, as a static
             // keeps its old values.
             static os::Ordem o;
             o.ordem.CODIGO = QStringLiteral("000001");
             o.ordem.DATA = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
             return tela<os::Tfrmos_fechamento>(
                 os::ContextoFechamento{m.Conexao, m.econexao2, QStringLiteral("001"), {}, QStringLiteral("000099"),
                                        false, 0, {}},
                 o);
         }},
        {"Tfrmos_fechamento_auto", [&] {
             // Each of these lambdas has its own static order, so the vehicle mark set here
             // doesn't reach the closing screen above or the print screen below.
             static os::Ordem o;
             o.veiculo = true;
             o.ordem.CODIGO = QStringLiteral("000001");
             return tela<os::Tfrmos_fechamento_auto>(
                 os::ContextoFechamento{m.Conexao, m.econexao2, QStringLiteral("001"), {}, QStringLiteral("000099"),
                                        false, 0, {}},
                 o);
         }},
        {"Tfrmos_impressao", [&] {
             static os::Ordem o;
             o.ordem.CODIGO = QStringLiteral("000001");
             return tela<os::Tfrmos_impressao>(m.Conexao, m.econexao2, QStringLiteral("001"), 1, o, false);
         }},
        {"Tfrmos_contasreceber", [&] {
             // A plan for an order of 100.00 with a fixed date, which keeps the due dates in the
             // picture from moving with the day of the run.
             return tela<os::Tfrmos_contasreceber>(m.econexao2, QStringLiteral("001"), QStringLiteral("000001"),
                                                   QDate(2026, 3, 10), core::Moeda::deDouble(100));
         }},
        {"Tfrmos_contasreceber_auto", [&] {
             return tela<os::Tfrmos_contasreceber_auto>(m.econexao2, QStringLiteral("001"), QStringLiteral("000001"),
                                                        QDate(2026, 3, 10), core::Moeda::deDouble(100));
         }},
        {"Tfrmcontasreceber", [&] {
             return tela<financeiro::Tfrmcontasreceber>(financeiro::AmbienteReceber{
                 {m.Conexao, m.econexao2, m.conn}, {}, QStringLiteral("001"), 0, 4, {}, {}, {}, nullptr, {}, {}});
         }},
        {"Tfrmcontasreceber_alterar", [&] {
             return tela<financeiro::Tfrmcontasreceber_alterar>(financeiro::Conexoes{m.Conexao, m.econexao2, m.conn},
                                                                financeiro::Operador{}, financeiro::ParcelaAlteravel{});
         }},
        {"Tfrmcontasreceber_pgto", [&] {
             // The local connection goes in as a pointer and the other three as a group. What the
             // screen would normally get from its caller is left empty.
             financeiro::AberturaPagamento a{{m.Conexao, m.econexao2, m.conn}, &m.ConexaoLocal, {}, {}, {}, {}, {}, 0,
                                             {}, {}, {}, {}};
             // The structure was made for this screen alone, so it is moved into the constructor
             // and not used again here.
             return tela<financeiro::Tfrmcontasreceber_pgto>(std::move(a));
         }},
        {"Tfrmcontasreceber_recibo", [&] { return tela<financeiro::Tfrmcontasreceber_recibo>(financeiro::DadosRecibo{}); }},
        {"Tfrmcontasreceber_ficha",
         [&] { return tela<financeiro::Tfrmcontasreceber_ficha>(conexoesReceber, QStringLiteral("000099"), financeiro::Autentica{}); }},
        {"Tfrmcontasreceber_ficha_varios",
         [&] { return tela<financeiro::Tfrmcontasreceber_ficha_varios>(conexoesReceber, financeiro::Autentica{}); }},
        {"Tfrmcontasreceber_renegociar", [&] {
             return tela<financeiro::Tfrmcontasreceber_renegociar>(conexoesReceber, financeiro::Renegociacao{},
                                                                   financeiro::ValoresRenegociacao{});
         }},
        {"Tfrmcontasreceber_boleto", [&] {
             return tela<financeiro::Tfrmcontasreceber_boleto>(conexoesReceber, financeiro::Renegociacao{},
                                                               financeiro::ValoresRenegociacao{},
                                                               QStringList{QStringLiteral("000123/01, 000123/02")});
         }},
        {"Tfrmcontasreceber_cedente",
         [] { return tela<financeiro::Tfrmcontasreceber_cedente>(QStringLiteral("000001"), QStringList{}); }},
        {"Tfrmcontasreceber_duplicata", [&] {
             return tela<financeiro::Tfrmcontasreceber_duplicata>(conexoesReceber, m.ConexaoLocal, financeiro::Renegociacao{},
                                                                  financeiro::ValoresRenegociacao{});
         }},
        {"Tfrmcontasreceber_tipoboleto", [] { return tela<financeiro::Tfrmcontasreceber_tipoboleto>(); }},
        {"Tfrmcontasreceber_impressao", [] { return tela<financeiro::Tfrmcontasreceber_impressao>(0); }},
        {"Tfrmlista_receber2", [] { return tela<financeiro::Tfrmlista_receber2>(); }},
        {"TfrmFinanceira", [&] { return tela<financeiro::TfrmFinanceira>(financeira); }},
        {"Tfrmfinanceira_ficha", [&] { return tela<financeiro::Tfrmfinanceira_ficha>(financeira); }},
        {"Tfrmfinanceira_alterar",
         [&] { return tela<financeiro::Tfrmfinanceira_alterar>(financeira, financeiro::CreditoFinanceira{}); }},
        {"TfrmFinanceira_Pgto",
         [&] { return tela<financeiro::TfrmFinanceira_Pgto>(financeira, financeiro::CreditoFinanceira{}); }},
        {"Tfrmlista_financeira", [&] { return tela<financeiro::Tfrmlista_financeira>(financeira); }},
        {"Tfrmconvenio", [&] { return tela<financeiro::Tfrmconvenio>(convenio); }},
        {"Tfrmconvenio_receber", [&] { return tela<financeiro::Tfrmconvenio_receber>(convenio); }},
        {"Tfrmconvenio_pgto",
         [&] { return tela<financeiro::Tfrmconvenio_pgto>(convenio, financeiro::PagamentoConvenio{}); }},
        {"Tfrmcontasreceber_juros",
         [&] { return tela<financeiro::Tfrmcontasreceber_juros>(m.Conexao, financeiro::ConfiguracaoJuros{}); }},
        {"Tfrmcalc", [] { return tela<core::Tfrmcalc>(); }},
        {"Tfrmconfig", [] { return tela<core::Tfrmconfig>(); }},
        {"Tfrmtransf_dados", [] { return tela<core::Tfrmtransf_dados>(); }},
        {"TfrmDialog", [] { return tela<core::TfrmDialog>(); }},
        {"TfrmAtualizaBanco", [] {
             // The wait is 60 * 60 * 1000 = 3,600,000 milliseconds, one hour. It is set before the
             // window is shown, so the window is hidden and gone long before the time is up.
             auto t = std::make_unique<core::TfrmAtualizaBanco>();
             t->esperaMs = 60 * 60 * 1000;  // only looked at, never run
             return std::unique_ptr<QWidget>(std::move(t));
         }},
        {"Tfrmcopia_arquivo", [] { return tela<core::Tfrmcopia_arquivo>(); }},
        {"Tfrmempresa", [&] { return tela<core::Tfrmempresa>(m, false, core::FuncaoAutentica{}); }},
        {"Tfrmfilial", [&] { return tela<core::Tfrmfilial>(m.Conexao, m.econexao2, core::FuncaoAutentica{}); }},
        {"Tfrmloc_filial", [&] { return tela<core::Tfrmloc_filial>(m.Conexao); }},
        {"TfrmGerenciamento", [&] { return tela<core::TfrmGerenciamento>(m.conn, &principal); }},
        {"Tfrmsenha", [] { return tela<core::Tfrmsenha>(core::Tfrmsenha::Verificador([](const QString&, const QString&) { return core::ResultadoLogin{}; })); }},
        {"Tfrmsenha_caixa", [&] { return tela<core::Tfrmsenha_caixa>(m.Conexao); }},
        {"TfrmTrocaSenha", [&] { return tela<core::TfrmTrocaSenha>(sessao); }},
        {"TFrmUpdater", [] { return tela<core::TFrmUpdater>(); }},
        {"Tfrmusuario", [] { return tela<core::Tfrmusuario>(); }},
        {"Tfrmusuario_log", [&] { return tela<core::Tfrmusuario_log>(m.Conexao, m.ConexaoLocal); }},
        {"TKernel_MensagemMemo", [] { return tela<core::TKernel_MensagemMemo>(); }},
        {"Tfrmproduto_movimentar", [&] { return tela<produtos::Tfrmproduto_movimentar>(m.Conexao, m.econexao2); }},
        {"Tfrmvenda_contasreceber",
         [&] { return tela<financeiro::Tfrmvenda_contasreceber>(m.econexao2, planoVenda); }},
        {"TfrmFormaPgto", [] { return tela<financeiro::TfrmFormaPgto>(); }},
        {"Tfrmcondpgto", [] { return tela<financeiro::Tfrmcondpgto>(); }},
        {"TfrmFormas", [] { return tela<financeiro::TfrmFormas>(); }},
        {"Tfrmvenda_troco", [] { return tela<financeiro::Tfrmvenda_troco>(); }},
        {"Tfrmxloc_financeira", [] { return tela<financeiro::Tfrmxloc_financeira>(); }},
        {"Tfrmvenda_inicio", [] { return tela<vendas::Tfrmvenda_inicio>(QStringLiteral("000099")); }},
        {"Tfrmloc_funci_venda", [] { return tela<vendas::Tfrmloc_funci_venda>(); }},
        {"Tfrmvenda", [&] {
             // Set before contextoVenda() is called, so that the context is made with the terminal
             // in place. The module is shared, so the entries after this one run with terminal 001
             // too.
             m.vterminal = QStringLiteral("001");
             return tela<vendas::Tfrmvenda>(vendas::contextoVenda());
         }},
        {"Tfrmvenda_fechamento", [] {
             // The item list is empty, but the total is given separately as 2500 cents, so the
             // closing screen has 25.00 to settle.
             return tela<vendas::Tfrmvenda_fechamento>(vendas::contextoVenda(), QList<vendas::ItemVenda>{},
                                                       core::Moeda::deCentavos(2500));
         }},
        {"Tfrmvenda_obs", [] { return tela<vendas::Tfrmvenda_obs>(vendas::contextoVenda().vobs_venda); }},
        {"TfrmVenda_Entrega", [] {
             // The header is blank and one product line is added, two units of one item. The line
             // goes through linhasGuia, which gives the rows in the form the screen takes.
             auto t = std::make_unique<vendas::TfrmVenda_Entrega>(vendas::CabecalhoGuia{});
             t->definirLinhas(vendas::linhasGuia(
                 {{QStringLiteral("001"), QStringLiteral("000001"), QStringLiteral("ARROZ TIPO 1"), QStringLiteral("UN"), 2}}));
             return std::unique_ptr<QWidget>(std::move(t));
         }},
        {"Tfrmentrega", [] { return tela<vendas::Tfrmentrega>(); }},
        {"TfrmEntrega_ficha", [] { return tela<vendas::TfrmEntrega_ficha>(vendas::ClienteEncontrado{}); }},
        {"Tfrmvenda_item_2", [] { return tela<vendas::Tfrmvenda_item_2>(vendas::contextoVenda(), nullptr); }},
        {"Tfrmvenda_devolucao", [] { return tela<vendas::Tfrmvenda_devolucao>(vendas::contextoVenda(), nullptr); }},
        {"Tfrmvenda_fechamento_especial", [] {
             return tela<vendas::Tfrmvenda_fechamento_especial>(vendas::contextoVenda(), QList<vendas::ItemVenda>{},
                                                                QString());
         }},
        {"TfrmPrevenda", [&] {
             // Set again rather than taken over from the sale entry, so this one doesn't depend on
             // its place in the table.
             m.vterminal = QStringLiteral("001");
             return tela<prevenda::TfrmPrevenda>(QStringLiteral("000099"), QStringLiteral("CAIXA GERAL"));
         }},
        {"Tfrmprevenda_fechamento", [] {
             prevenda::EntradaFechamento e;
             // The assignment runs from right to left and gives all three amounts 25.00. The cash
             // part equals the total, so the sale opens fully paid in cash with nothing left over.
             e.prevenda.SUBTOTAL = e.prevenda.TOTAL = e.prevenda.MEIO_DINHEIRO = core::Moeda::deCentavos(2500);
             return tela<prevenda::Tfrmprevenda_fechamento>(e);
         }},
        {"Tfrmprevenda_fechamento_loja", [] {
             prevenda::EntradaFechamento e;
             // The same amounts as in the entry above, so the pictures of the two closing screens
             // can be compared side by side.
             e.prevenda.SUBTOTAL = e.prevenda.TOTAL = e.prevenda.MEIO_DINHEIRO = core::Moeda::deCentavos(2500);
             return tela<prevenda::Tfrmprevenda_fechamento_loja>(e);
         }},
        {"Tfrmprevenda_impressao_loja", [] { return tela<prevenda::Tfrmprevenda_impressao_loja>(prevenda::VendaNotaLoja{}); }},
        {"Tfrmprevenda_nf_loja", [] { return tela<prevenda::Tfrmprevenda_nf_loja>(); }},
        {"Tfrmdados_cliente", [] {
             // The client record is given by name to a screen that stays open after the lambda, so
             // it is static. The blank order beside it is a temporary.
             static prevenda::ClienteOrcamento registro;
             registro.CODIGO = QStringLiteral("000001");
             registro.NOME = QStringLiteral("JOAO CLIENTE");
             return tela<prevenda::Tfrmdados_cliente>(registro, prevenda::Prevenda{});
         }},
        {"Tfrmprevenda_impressao", [] {
             return tela<prevenda::Tfrmprevenda_impressao>(prevenda::Prevenda{}, prevenda::ClienteOrcamento{});
         }},
        {"Tfrmprevenda_contasreceber", [&] {
             return tela<prevenda::Tfrmprevenda_contasreceber>(m.Conexao, m.econexao2, prevenda::PedidoPlano{});
         }},
        {"TfrmDuplicata_Impressao", [] {
             return tela<prevenda::TfrmDuplicata_Impressao>(QStringLiteral("000001"), core::Moeda::deCentavos(2500));
         }},
        {"TfrmOrcamento_localizar", [] { return tela<vendas::TfrmOrcamento_localizar>(); }},
        {"TfrmOrcamento_Abrir", [] { return tela<orcamentos::TfrmOrcamento_Abrir>(); }},
        {"TfrmHistorico", [] { return tela<orcamentos::TfrmHistorico>(); }},
        {"TfrmOrcamento", [&] {
             // The terminal is put in place before the screen is built, as its constructor takes
             // no arguments through which it could be told.
             m.vterminal = QStringLiteral("001");
             return tela<orcamentos::TfrmOrcamento>();
         }},
        {"Tfrmorcamento_impressao", [] {
             return tela<orcamentos::Tfrmorcamento_impressao>(QStringLiteral("000001"), std::function<void()>());
         }},
        {"TfrmOS_item", [] {
             // The budget must outlive the lambda, because the item screen is handed it by name.
             // It is empty, as for a first item.
             static orcamentos::Orcamento orcamento;
             return tela<orcamentos::TfrmOS_item>(vendas::contextoVenda(), orcamento);
         }},
        {"Tfrmorcamento_grade", [] {
             return tela<orcamentos::Tfrmorcamento_grade>(QList<produtos::LinhaGradeVenda>{
                 {QStringLiteral("000001"), QStringLiteral("P"), QString(), QStringLiteral("AZUL"), 3}});
         }},
        {"TfrmOrcamento_serial", [] {
             return tela<orcamentos::TfrmOrcamento_serial>(
                 QList<produtos::SerialVenda>{{QStringLiteral("000001"), QStringLiteral("SN-1")}});
         }},
        {"Tfrm_tb_preco", [&] { return tela<vendas::Tfrm_tb_preco>(m.Conexao, vendas::contextoVenda()); }},
        {"Tfrmvenda_grade", [] {
             return tela<produtos::Tfrmvenda_grade>(QList<produtos::LinhaGradeVenda>{
                 {QStringLiteral("000001"), QStringLiteral("P"), QString(), QStringLiteral("AZUL"), 3}});
         }},
        {"Tfrmvenda_serial", [] {
             return tela<produtos::Tfrmvenda_serial>(
                 QList<produtos::SerialVenda>{{QStringLiteral("000001"), QStringLiteral("SN-0001")}});
         }},
        {"Tfrmvenda_impressaoCP", [&] { return tela<vendas::Tfrmvenda_impressaoCP>(m.Conexao, vendas::DadosCupom{}); }},
        {"Tfrmnotas_venda_impressao",
         [&] { return tela<vendas::Tfrmnotas_venda_impressao>(m.Conexao, vendas::DadosCupom{}); }},
        {"Tfrmloc_venda_produto_auto",
         [&] { return tela<produtos::Tfrmloc_venda_produto_auto>(m.Conexao); }},
        {"Tfrmloc_produto_ligth", [] {
             auto t = std::make_unique<produtos::Tfrmloc_produto_ligth>();
             // The search runs before the screen is shown, so it is measured in the state after a
             // search and not as it first opens.
             t->pesquisar(core::Referencia::Parte, QStringLiteral("A"));
             return std::unique_ptr<QWidget>(std::move(t));
         }},
    };
    for (const auto& [nome, criar] : telas) {
        // Puts the screen's name on each failure in this pass, including those raised inside
        // fotografar, which would otherwise not tell which screen was open.
        SCOPED_TRACE(nome);
        // The pointer lives in the loop body, so a screen is destroyed before the next one is
        // built and two of them never compete for focus or connections.
        std::unique_ptr<QWidget> w = criar();
        w->show();
        // A window that doesn't come up ends the whole test here, and the entries after it aren't
        // visited. The checks below report and carry on, so a layout error on one screen doesn't
        // hide those on others.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // Lets events posted during the opening be handled, such as pending layout requests, so
        // the positions measured next are the settled ones.
        QApplication::processEvents();
        EXPECT_EQ(foraDaTela(*w), QStringList());
        // The tab order is checked for the record screens alone. For others the cast gives null
        // and the fit to the desktop is all that is asked.
        if (dynamic_cast<core::TelaCadastro*>(w.get())) {
            EXPECT_EQ(tabulacaoForaDeOrdem(*w), QStringList());
        }
        // Taken after the checks and regardless of their result, so a screen that failed has its
        // picture too.
        fotografar(*w, QString::fromLatin1(nome));
        // hide() sends no close event, so a screen that asks a question on closing doesn't stop
        // the loop.
        w->hide();
    }
}

TEST_F(Telas, AJanelaPrincipalAbreMaximizadaEMostraCadaAbaDaFaixaInteira) {
    // The ribbon is examined with the admin user logged in, in the state that user gets to see.
    auto w = janelaLogada();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QApplication::processEvents();
    EXPECT_TRUE(w->isMaximized());
    // Stricter than lying inside the desktop: the maximized window must cover it exactly, 1366 by
    // 728 with its frame.
    EXPECT_EQ(w->frameGeometry(), kDesktop);
    for (int i = 0; i < w->dxRibbon1->count(); ++i) {
        SCOPED_TRACE(w->dxRibbon1->tabText(i).toStdString());
        // A page gets its layout when it is brought to the front, so the tab is selected and the
        // events are handled before anything on it is measured.
        w->dxRibbon1->setCurrentIndex(i);
        QApplication::processEvents();
        auto* pagina = qobject_cast<PaginaFaixa*>(w->dxRibbon1->widget(i));
        ASSERT_NE(pagina, nullptr);
        // The right arrow is there to scroll a tab that is too wide. Hidden, it shows that this
        // one fits at full width.
        EXPECT_FALSE(pagina->setaDireita->isVisible());
        // The part of the page that can be seen, in window coordinates. The buttons are mapped to
        // the same coordinates, so the two rectangles can be compared directly.
        const QRect vista(pagina->area->viewport()->mapTo(w.get(), QPoint(0, 0)), pagina->area->viewport()->size());
        // The search begins at the scrolled content and takes in its buttons at any depth. There
        // is no test for visibility, so a hidden button would have to be in place and have an icon
        // as well.
        for (QToolButton* b : pagina->area->widget()->findChildren<QToolButton*>()) {
            const QRect r(b->mapTo(w.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(vista.contains(r)) << b->text().toStdString();
            // a caption with an icon, as the commands are told apart by both
            EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
        }
        // Looks at the window once more as a whole. The ribbon's scroll areas are exempt in
        // rolaComOCorpo, so its buttons are also tested against each of their ancestors.
        EXPECT_EQ(foraDaTela(*w), QStringList());
        // The pictures count from 1, so the tab at index 0 becomes principal_1.
        fotografar(*w, QStringLiteral("principal_") + QString::number(i + 1));
    }
    // the application menu "Controle"
    w->preencherEmpresa();
    w->menuControle->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->menuControle));
    // The menu is shown and measured as a window in its own right, so its frame too must lie
    // inside the desktop.
    EXPECT_EQ(foraDaTela(*w->menuControle), QStringList());
    fotografar(*w->menuControle, QStringLiteral("Controle"));
    w->menuControle->hide();
    // The answer is queued before the call to close(), which asks its question while it runs.
    // Queued later, it would come too late for that dialog.
    dialogos->respostas.push_back(true);
    w->close();
}

TEST_F(Telas, UmaAbaMaisLargaQueAJanelaRolaComAsSetas) {
    auto w = janelaLogada();
    // Shown in the normal state, since a maximized window would not take on the size set next.
    w->showNormal();
    // At 520 pixels the first tab is wider than the window, which brings the arrows out. On the
    // 1366-pixel desktop the test above asks for the opposite.
    w->resize(520, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTest::qWait(20);  // the arrows appearing lay the tab out once more
    auto* pagina = qobject_cast<PaginaFaixa*>(w->dxRibbon1->widget(0));
    ASSERT_NE(pagina, nullptr);
    // If the arrow were missing, the rest would have nothing to click, so the test stops here.
    ASSERT_TRUE(pagina->setaDireita->isVisible());
    // The arrows must stay reachable in the narrow window. On failure the right edge is printed:
    // in a window 520 pixels wide it may be 519 at most.
    for (QToolButton* seta : {pagina->setaEsquerda, pagina->setaDireita})
        EXPECT_TRUE(QRect(QPoint(0, 0), w->size()).contains(QRect(seta->mapTo(w.get(), QPoint(0, 0)), seta->size())))
            << QRect(seta->mapTo(w.get(), QPoint(0, 0)), seta->size()).right();
    // The tab opens at its left end, where there is nothing to scroll back to.
    EXPECT_FALSE(pagina->setaEsquerda->isEnabled());
    QToolButton* ultimo = w->findChild<QToolButton*>(QStringLiteral("btAction20"));
    // Measured in the viewport's own coordinates, where the visible part begins at 0,0. Scrolling
    // moves the content, so the button's mapped position changes with each click and has to be
    // worked out again at each call. A button cut off at the edge doesn't count as in view.
    const auto emVista = [&] {
        const QRect vista(QPoint(0, 0), pagina->area->viewport()->size());
        return vista.contains(QRect(ultimo->mapTo(pagina->area->viewport(), QPoint(0, 0)), ultimo->size()));
    };
    // Shows that the button really is out of sight at first. Without this, the check after the
    // clicks would prove nothing about the scrolling.
    EXPECT_FALSE(emVista());
    // Clicks until the arrow is disabled at the right end. The limit of 20 keeps the loop from
    // running on if the arrow never became disabled.
    for (int i = 0; i < 20 && pagina->setaDireita->isEnabled(); ++i)
        pagina->setaDireita->click();
    EXPECT_TRUE(emVista());
    // With the tab scrolled, the way back must be open. This is the counterpart of the check made
    // before the first click.
    EXPECT_TRUE(pagina->setaEsquerda->isEnabled());
    fotografar(*w, QStringLiteral("principal_estreita"));
    // As in the test above, the answer to the closing question has to be waiting before close() is
    // called.
    dialogos->respostas.push_back(true);
    w->close();
}

}  // namespace

// Sets up the screen, the platform and the locale before the application object exists, and the
// database engine before the first test. This order has to be kept, as each step is read by the
// one that follows. Google Test goes first and takes its own options out of argv, so that Qt isn't
// given them.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // the offscreen screen is the desktop a 1366×768 display leaves above its taskbar
    QTemporaryDir pasta;
    // The file lies in a temporary folder that lives until main returns, so it is there when the
    // platform plugin reads it.
    QFile tela(pasta.filePath(QStringLiteral("tela.json")));
    if (!tela.open(QIODevice::WriteOnly))
        return 1;
    // The placeholders become 1366 and 728. With 96 dots per inch and a pixel ratio of 1, a font
    // of 8 points is 8 * 96 / 72, about 10.7 pixels high, on whatever machine the tests run.
    tela.write(QStringLiteral(R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": %1, "height": %2,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(kDesktop.width())
                   .arg(kDesktop.height())
                   .toUtf8());
    // Closing writes out what is still buffered. The plugin opens the file by name later and would
    // otherwise find it incomplete.
    tela.close();
    // Must be set before the application is constructed, because that is when Qt picks and loads
    // its platform plugin. It replaces a value already in the environment, so the tests don't open
    // windows on a real display.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + tela.fileName()).toLocal8Bit());
    // Numbers and dates formatted with the default locale come out alike on each machine. It is
    // set before the application so that it holds from the start.
    QLocale::setDefault(QLocale::c());
    // Widgets can't be created without an application object. Declared here, it stays alive until
    // all tests have run.
    core::Aplicacao app(argc, argv);
    // The engine is made ready before the tests start, since the fixture opens databases in its
    // SetUp.
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    return RUN_ALL_TESTS();
}
