/*
 * Two modal dialogs edit a production order: one holds the heading, the item list and the notes,
 * the other adds items to it. The first works on its own copy, pedido_, which reaches the database
 * only through gravar, so leaving with Esc drops the changes. The second receives that same order
 * by reference: entrarProduto searches, tomarProduto fills produto_ and valores_, sairCampo
 * updates valores_ as fields are left, and confirmar appends the finished item. In both, an event
 * filter on the line edits handles the focus colour and the Enter key.
 */
#include "produtos/ui/industrializacao_pedido.h"

#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_funcionario.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "platform/mascara.h"
#include "produtos/ui/telas_comuns.h"
#include "produtos/ui/xloc_produto.h"
#include "produtos/produto_venda.h"
#include "produtos/ui/seletores_item.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

// The decimal number beside it is the same colour with red in the lowest byte: 168 * 65536 + 255 *
// 256 + 255 = 11075583.
const QColor kCorFocoItem(255, 255, 168);  // 11075583
const QColor kCorFocoPedido(248, 250, 160);

// Amounts are shown with two decimals here whatever the settings' masks say; only quantity and
// unit price follow the settings.
QString dinheiro(core::Moeda v) { return core::textoMascara(v, QStringLiteral("###,###,##0.00")); }
// The mask is read from the settings at each call, and an empty one falls back to three decimals.
QString mascaraQtde() {
    const QString m = core::frmmodulo().vmascara_qtde;
    return m.isEmpty() ? QStringLiteral("###,###,##0.000") : m;
}
// the unit price keeps the settings' value mask up to three decimals
QString mascaraUnitario() {
    // Both conditions must hold: with 4 decimals set, or with an empty mask, the price is shown
    // with two decimals.
    const core::Tfrmmodulo& m = core::frmmodulo();
    return m.vcasas_valor <= 3 && !m.vmascara_valor.isEmpty() ? m.vmascara_valor : QStringLiteral("###,###,##0.00");
}

// Losing the focus brings back the base colour of the style's standard palette, not the colour the
// field had before. A read-only field gets that base colour even while it has the focus.
void pintarFoco(QLineEdit* w, bool foco, const QColor& cor) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, foco && !w->isReadOnly() ? cor : w->style()->standardPalette().color(QPalette::Base));
    w->setPalette(p);
}

}  // namespace

// The order comes in as const and is copied into pedido_, so the caller's object stays as it was
// whatever happens here. The order of the steps matters: the widgets are created and laid out,
// then the event filters and lookups are set, and last the fields are filled from pedido_.
Tfrmindustrializacao_pedido::Tfrmindustrializacao_pedido(db::Conexao& conexao, db::Conexao& econexao2,
                                                         const PedidoProducao& pedido, bool novo, QWidget* pai)
    : QDialog(pai), conexao_(conexao), econexao2_(econexao2), pedido_(pedido), novo_(novo) {
    setObjectName(QStringLiteral("frmindustrializacao_pedido"));
    setWindowTitle(novo ? QStringLiteral("Industrialização | Inclusão de Pedido")
                        : QStringLiteral("Industrialização | Alteração de Pedido"));
    resize(1000, 620);
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    epedido = campoTela(QStringLiteral("epedido"), true);
    edata = campoTela(QStringLiteral("edata"));
    core::campoData(edata);
    ecliente = campoTela(QStringLiteral("ecliente"));
    // Six characters match the length that entrarCliente passes to zerarcodigo.
    ecliente->setMaxLength(6);
    lcliente = new QLabel;
    bloc_cliente = botaoTela(QStringLiteral("F6"), QStringLiteral("bloc_cliente"));
    econdicao = campoTela(QStringLiteral("econdicao"));
    econdicao->setMaxLength(100);
    erepresentante = campoTela(QStringLiteral("erepresentante"));
    erepresentante->setMaxLength(6);
    lrepresentante = new QLabel;
    bloc_representante = botaoTela(QStringLiteral("F6"), QStringLiteral("bloc_representante"));
    ltelefone = new QLabel;
    eentrega = campoTela(QStringLiteral("eentrega"));
    core::campoData(eentrega);
    eresponsavel = campoTela(QStringLiteral("eresponsavel"));
    eresponsavel->setMaxLength(100);
    core::campoMaiusculas(econdicao);
    core::campoMaiusculas(eresponsavel);
    for (QLineEdit* e : {ecliente, erepresentante}) {
        core::larguraPara(e, QStringLiteral("0000000"));
        // The maximum is derived from the minimum width, so larguraPara has to run first.
        e->setMaximumWidth(e->minimumWidth() + 16);
    }
    for (QPushButton* b : {bloc_cliente, bloc_representante})
        b->setMaximumWidth(40);
    g->addWidget(new QLabel(QStringLiteral("PEDIDO :")), 0, 0);
    g->addWidget(epedido, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Data Abertura Pedido.:")), 0, 2);
    g->addWidget(edata, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Previsão de Entrega.:")), 0, 4);
    g->addWidget(eentrega, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Cliente.:")), 1, 0);
    g->addWidget(ecliente, 1, 1);
    g->addWidget(bloc_cliente, 1, 2);
    g->addWidget(lcliente, 1, 3, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Representante.:")), 2, 0);
    g->addWidget(erepresentante, 2, 1);
    g->addWidget(bloc_representante, 2, 2);
    g->addWidget(lrepresentante, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Telefone.:")), 2, 4);
    g->addWidget(ltelefone, 2, 5);
    g->addWidget(new QLabel(QStringLiteral("Condição de pagamento.:")), 3, 0);
    g->addWidget(econdicao, 3, 1, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Responsável.:")), 4, 0);
    g->addWidget(eresponsavel, 4, 1, 1, 5);
    g->setColumnStretch(3, 1);
    l->addLayout(g);

    abas = new QTabWidget;
    gitens = new QTableWidget(0, 9);
    gitens->setObjectName(QStringLiteral("gitens"));
    gitens->setHorizontalHeaderLabels({QStringLiteral("ITEM"), QStringLiteral("PRODUTO"), QStringLiteral("Referência"),
                                       QStringLiteral("COR"), QStringLiteral("TAMANHO"), QStringLiteral("QTDE"),
                                       QStringLiteral("VALOR"), QStringLiteral("DESCONTO"), QStringLiteral("TOTAL")});
    gitens->setSelectionBehavior(QAbstractItemView::SelectRows);
    gitens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gitens->verticalHeader()->hide();
    gitens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    abas->addTab(gitens, QStringLiteral("Produtos"));
    auto* obs = new QWidget;
    auto* fo = new QFormLayout(obs);
    for (int i = 0; i < 5; ++i) {
        // The five fields eobs1 to eobs5 stand for pedido_.OBS[0] to OBS[4]; the constructor and
        // lerCampos rely on the same index in both.
        eobs[size_t(i)] = campoTela(QStringLiteral("eobs%1").arg(i + 1));
        eobs[size_t(i)]->setMaxLength(100);
        fo->addRow(QString(), eobs[size_t(i)]);
    }
    abas->addTab(obs, QStringLiteral("Observações"));
    l->addWidget(abas, 1);

    auto* rodape = new QHBoxLayout;
    bincluir = botaoTela(QStringLiteral("Incluir"), QStringLiteral("bincluir"));
    balterar = botaoTela(QStringLiteral("Alterar"), QStringLiteral("balterar"));
    bexcluir = botaoTela(QStringLiteral("Excluir"), QStringLiteral("bexcluir"));
    for (QPushButton* b : {bincluir, balterar, bexcluir})
        rodape->addWidget(b);
    rodape->addStretch();
    litens = new QLabel;
    lpecas = new QLabel;
    ltotal = new QLabel;
    for (QLabel* r : {litens, lpecas, ltotal}) {
        r->setMinimumWidth(60);
        r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    rodape->addWidget(new QLabel(QStringLiteral("Itens.:")));
    rodape->addWidget(litens);
    rodape->addWidget(new QLabel(QStringLiteral("Peças.:")));
    rodape->addWidget(lpecas);
    rodape->addWidget(new QLabel(QStringLiteral("Total do Pedido - R$:")));
    rodape->addWidget(ltotal);
    l->addLayout(rodape);
    auto* comandos = new QHBoxLayout;
    comandos->addStretch();
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), QStringLiteral("bgravar"));
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), QStringLiteral("bcancelar"));
    comandos->addWidget(bgravar);
    comandos->addWidget(bcancelar);
    l->addLayout(comandos);

    // findChildren sees only widgets that already have this dialog as an ancestor, and the layouts
    // give them that parent. The loop must therefore stay after the last addLayout and addWidget;
    // a line edit added later would get neither focus colour nor Enter handling.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->installEventFilter(this);

    // The lookups return an empty optional when nothing was chosen, and entrarCliente and
    // entrarRepresentante then put the stored code back.
    localizarCliente = [this] { return codigoDaPesquisa<cadastros::Tfrmxloc_cliente>(this); };
    localizarRepresentante = [this] { return codigoDaPesquisa<cadastros::Tfrmxloc_Funcionario>(this); };
    // The result of exec is not needed: the dialog appends items to p as they are confirmed, so
    // one opening may add none, one or several, and closing it with Esc does not take back those
    // already confirmed.
    incluirItens = [this](PedidoProducao& p) {
        Tfrmindustrializacao_pedido_inclui d(conexao_, p, this);
        d.exec();
    };
    connect(bloc_cliente, &QPushButton::clicked, this, [this] {
        // This is the code that entrarCliente takes as a request for the search, so the button, F6
        // and a typed 000000 all follow the same path.
        ecliente->setText(QStringLiteral("000000"));
        entrarCliente();
    });
    connect(bloc_representante, &QPushButton::clicked, this, [this] {
        erepresentante->setText(QStringLiteral("000000"));
        entrarRepresentante();
    });
    connect(bincluir, &QPushButton::clicked, this, &Tfrmindustrializacao_pedido::incluirItem);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmindustrializacao_pedido::excluirItem);
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);

    // From here on the fields mirror pedido_. Names and telephone come from the order itself,
    // without a new query for client or representative.
    epedido->setText(pedido_.PEDIDO);
    core::mostrarData(edata, pedido_.DATA_PEDIDO.date());
    core::mostrarData(eentrega, pedido_.DATA_ENTREGA.date());
    ecliente->setText(pedido_.CODCLIENTE);
    lcliente->setText(pedido_.cliente);
    erepresentante->setText(pedido_.CODREPRESENTANTE);
    lrepresentante->setText(pedido_.representante);
    ltelefone->setText(pedido_.telefone);
    econdicao->setText(pedido_.CONDICAO_PAGAMENTO);
    eresponsavel->setText(pedido_.RESPONSAVEL);
    for (int i = 0; i < 5; ++i)
        eobs[size_t(i)]->setText(pedido_.OBS[size_t(i)]);
    mostrarItens();
    edata->setFocus();
}

// Redraws the whole list and the totals from pedido_, and has to run after each change to the
// items. Renumbering comes first so that the ITEM column has no gap after a removal. Row i shows
// pedido_.itens[i], which excluirItem relies on.
void Tfrmindustrializacao_pedido::mostrarItens() {
    renumerarItensPedido(pedido_);
    gitens->setRowCount(int(pedido_.itens.size()));
    for (int i = 0; i < pedido_.itens.size(); ++i) {
        const ItemPedidoProducao& it = pedido_.itens.at(i);
        const QStringList v = {QString::number(it.ITEM), it.produto, it.codbarra, it.COR, it.TAMANHO,
                               QString::number(it.QUANTIDADE), dinheiro(it.VALOR), dinheiro(it.DESCONTO),
                               dinheiro(it.TOTAL)};
        for (int c = 0; c < v.size(); ++c) {
            auto* w = new QTableWidgetItem(v.at(c));
            // Columns 5 to 8 hold quantity, price, discount and total, so they are aligned as
            // numbers.
            if (c >= 5)
                w->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the cell and deletes the one it replaces, so redrawing
            // does not leak.
            gitens->setItem(i, c, w);
        }
    }
    // The totals are computed from the order, not from the formatted cells, so the display masks
    // cannot affect them.
    const TotaisPedidoProducao t = totalizarPedidoProducao(pedido_);
    litens->setText(QString::number(t.itens));
    lpecas->setText(platform::formatarMascara(double(t.pecas), QStringLiteral("###,###,##0")));
    ltotal->setText(dinheiro(t.total));
}

// Copies the heading fields and notes into pedido_ just before saving. Client and representative
// are left out because entrarCliente and entrarRepresentante store them, together with their
// names, once the code has been found.
void Tfrmindustrializacao_pedido::lerCampos() {
    pedido_.DATA_PEDIDO = QDateTime(core::lerCampoData(edata).data, QTime(0, 0));
    const QDate entrega = core::lerCampoData(eentrega).data;
    // An empty delivery date has to become a null QDateTime. Joining an invalid date with midnight
    // would give a value that is invalid but not null.
    pedido_.DATA_ENTREGA = entrega.isValid() ? QDateTime(entrega, QTime(0, 0)) : QDateTime();
    pedido_.CONDICAO_PAGAMENTO = econdicao->text();
    pedido_.RESPONSAVEL = eresponsavel->text();
    for (int i = 0; i < 5; ++i)
        pedido_.OBS[size_t(i)] = eobs[size_t(i)]->text();
}

// Resolves the code in the field to a client. pedido_ changes only at the end, code and name
// together, so a cancelled search, an unknown code or a refused question leaves the order's client
// as it was.
void Tfrmindustrializacao_pedido::entrarCliente() {
    QString codigo = core::zerarcodigo(ecliente->text().trimmed(), 6);
    if (codigo == QStringLiteral("000000")) {
        const std::optional<QString> escolhido = localizarCliente();
        if (!escolhido) {
            ecliente->setText(pedido_.CODCLIENTE);
            return;
        }
        // A code picked in the search goes through the same query and the same question as a typed
        // one.
        codigo = *escolhido;
    }
    const std::optional<ClientePedido> c = clientePedido(conexao_, codigo);
    if (!c) {
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Cliente não cadastrado!"));
        ecliente->clear();
        return;
    }
    // A client flagged as inconsistent may still be used, but only if the user agrees; otherwise
    // the field returns to the code held in the order.
    if (c->inconsistente &&
        !core::dialogos().pergunta(QStringLiteral("Aviso"), kClienteInconsistente, true, core::IconePergunta::Aviso)) {
        ecliente->setText(pedido_.CODCLIENTE);
        return;
    }
    pedido_.CODCLIENTE = c->CODIGO;
    pedido_.cliente = c->NOME;
    ecliente->setText(c->CODIGO);
    lcliente->setText(c->NOME);
    econdicao->setFocus();
}

// Follows the same steps as entrarCliente, with no question to answer, and also takes over the
// telephone. The focus then goes to the button that adds items, as the next step of filling in an
// order.
void Tfrmindustrializacao_pedido::entrarRepresentante() {
    QString codigo = core::zerarcodigo(erepresentante->text().trimmed(), 6);
    if (codigo == QStringLiteral("000000")) {
        const std::optional<QString> escolhido = localizarRepresentante();
        if (!escolhido) {
            erepresentante->setText(pedido_.CODREPRESENTANTE);
            return;
        }
        codigo = *escolhido;
    }
    const std::optional<RepresentantePedido> r = representantePedido(conexao_, codigo);
    if (!r) {
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Representante não cadastrado!"));
        erepresentante->clear();
        return;
    }
    pedido_.CODREPRESENTANTE = r->CODIGO;
    pedido_.representante = r->NOME;
    pedido_.telefone = r->TELEFONE;
    erepresentante->setText(r->CODIGO);
    lrepresentante->setText(r->NOME);
    ltelefone->setText(r->TELEFONE);
    bincluir->setFocus();
}

void Tfrmindustrializacao_pedido::incluirItem() {
    incluirItens(pedido_);
    // Redrawn however the dialog was closed, since items confirmed before an Esc are already in
    // the order.
    mostrarItens();
}

void Tfrmindustrializacao_pedido::excluirItem() {
    const int i = gitens->currentRow();
    // currentRow is -1 when no row is current, for example with an empty list.
    if (i < 0 || i >= pedido_.itens.size())
        return;
    // The permission is asked only once there is a row to remove, so an empty list never brings up
    // the request.
    if (!operacaoLiberada(QStringLiteral("Excluir Item")))
        return;
    // This changes the order in memory only; the database sees the removal when gravar runs.
    excluirItemPedidoProducao(pedido_, i);
    mostrarItens();
}

// Reads the fields, saves, and closes the dialog only on success. On a failure it returns false
// and the dialog stays open with everything typed, so the user can correct it and try again.
bool Tfrmindustrializacao_pedido::gravar() {
    lerCampos();
    try {
        gravarPedidoProducao(conexao_, econexao2_, pedido_, novo_);
    } catch (const core::Erro& e) {
        // A core::Erro is shown as a warning, while a database failure below is shown as an error.
        core::dialogos().aviso(QStringLiteral("Aviso"), e.texto());
        return false;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    accept();
    return true;
}

bool Tfrmindustrializacao_pedido::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QLineEdit*>(o);
    // The focus events are only observed: they go on to the base class, so the line edit still
    // handles them.
    if (w && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        pintarFoco(w, e->type() == QEvent::FocusIn, kCorFocoPedido);
    if (w && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // F6 clicks the search button beside the field, and so also overwrites the typed code with
        // 000000. In the other fields the key passes through.
        if (k->key() == Qt::Key_F6 && (w == ecliente || w == erepresentante)) {
            (w == ecliente ? bloc_cliente : bloc_representante)->click();
            return true;
        }
        // Enter is consumed here, since a QDialog would otherwise use it to press its default
        // button. In the two code fields it runs the search, which moves the focus itself on
        // success; elsewhere it acts like Tab.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (w == ecliente)
                entrarCliente();
            else if (w == erepresentante)
                entrarRepresentante();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Esc is left to QDialog, whose default handling is to reject, the same as the cancel button.
void Tfrmindustrializacao_pedido::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Builds the item form and ends with limpar, which sets the starting state and therefore needs all
// the fields to exist. The dialog keeps working on the order it was given, so the order must
// outlive it.
Tfrmindustrializacao_pedido_inclui::Tfrmindustrializacao_pedido_inclui(db::Conexao& conexao, PedidoProducao& pedido,
                                                                       QWidget* pai)
    : QDialog(pai), conexao_(conexao), pedido_(pedido) {
    setObjectName(QStringLiteral("frmindustrializacao_pedido_inclui"));
    setWindowTitle(QStringLiteral("Industrialização | Inclusão de Pedido"));
    resize(640, 300);
    terminal = core::frmmodulo().vterminal;
    auto* g = new QGridLayout(this);
    eproduto = campoTela(QStringLiteral("eproduto"));
    core::campoMaiusculas(eproduto);
    eestoque = campoTela(QStringLiteral("eestoque"), true);
    lserial = new QLabel;
    lfornecedor = new QLabel;
    ctamanho = new QComboBox;
    ctamanho->setObjectName(QStringLiteral("ctamanho"));
    ccor = new QComboBox;
    ccor->setObjectName(QStringLiteral("ccor"));
    // Sizes and colours are loaded once per dialog; limpar only returns the selection to the first
    // entry.
    ctamanho->addItems(tamanhosPedido(conexao_));
    ccor->addItems(coresPedido(conexao_));
    equantidade = campoTela(QStringLiteral("equantidade"));
    eunitario = campoTela(QStringLiteral("eunitario"));
    epercentual = campoTela(QStringLiteral("epercentual"));
    edesconto = campoTela(QStringLiteral("edesconto"));
    esubtotal = campoTela(QStringLiteral("esubtotal"), true);
    etotal = campoTela(QStringLiteral("etotal"), true);
    for (QLineEdit* e : {eestoque, equantidade, eunitario, epercentual, edesconto, esubtotal, etotal})
        core::campoNumerico(e);
    g->addWidget(new QLabel(QStringLiteral("Produto:")), 0, 0);
    g->addWidget(eproduto, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Estoque:")), 0, 4);
    g->addWidget(eestoque, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Seria/Nº:")), 1, 0);
    g->addWidget(lserial, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Fornecedor:")), 1, 2);
    g->addWidget(lfornecedor, 1, 3, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Tamanho:")), 2, 0);
    g->addWidget(ctamanho, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Cor:")), 2, 2);
    g->addWidget(ccor, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Quantidade:")), 3, 0);
    g->addWidget(equantidade, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Valor Unitário:")), 3, 2);
    g->addWidget(eunitario, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("Subtotal")), 3, 4);
    g->addWidget(esubtotal, 3, 5);
    g->addWidget(new QLabel(QStringLiteral("Desconto:")), 4, 0);
    g->addWidget(epercentual, 4, 1);
    g->addWidget(edesconto, 4, 3);
    g->addWidget(new QLabel(QStringLiteral("Valor Total:")), 4, 4);
    g->addWidget(etotal, 4, 5);
    auto* b = new QHBoxLayout;
    b->addStretch();
    bconfirmar = botaoTela(QStringLiteral("Confirmar"), QStringLiteral("bconfirmar"));
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), QStringLiteral("bcancelar"));
    b->addWidget(bconfirmar);
    b->addWidget(bcancelar);
    g->addLayout(b, 5, 0, 1, 6);
    g->setColumnStretch(3, 1);
    g->setRowStretch(6, 1);

    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->installEventFilter(this);

    // Lets the user pick among products by name, with the typed text already in the search field.
    // The setting cadastroProduto decides which search screen opens, and an empty result means
    // that nothing was chosen.
    localizarProdutoNome = [this](const QString& texto) -> std::optional<QString> {
        core::Tfrmmodulo& m = core::frmmodulo();
        if (lerConfigItem(conexao_).cadastroProduto == QStringLiteral("PECAS")) {
            // Cleared first so that a product left in the shared module by an earlier search is
            // not still there when this one opens.
            m.vproduto_localizado.clear();
            Tfrmloc_venda_produto_auto d(conexao_, this);
            d.eproduto->setText(texto);
            d.exec();
            const QString c = d.codigoAtual();
            return c.isEmpty() ? std::nullopt : std::optional<QString>(c);
        }
        return codigoDaPesquisa<Tfrmxloc_produto>(this, [&](Tfrmxloc_produto& d) { d.loc->setText(texto); });
    };
    connect(bconfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    limpar();
}

// Returns the form to its empty state, both at the start and after each confirmed item. produto_
// must be reset before the focus moves: the field losing it calls sairCampo, which does nothing
// without a product, whereas with one it would complain about the emptied quantity or price.
void Tfrmindustrializacao_pedido_inclui::limpar() {
    produto_.reset();
    valores_ = ValoresItemPedido{};
    for (QLineEdit* e : {eproduto, eestoque, equantidade, eunitario, epercentual, edesconto, esubtotal, etotal})
        e->clear();
    lserial->clear();
    lfornecedor->clear();
    // Undoes the lock that tomarProduto puts on the quantity of a product with a serial.
    equantidade->setEnabled(true);
    // With no sizes registered the list is empty and has no entry 0 to select; the item then gets
    // an empty size. The same goes for the colour.
    if (ctamanho->count() > 0)
        ctamanho->setCurrentIndex(0);
    if (ccor->count() > 0)
        ccor->setCurrentIndex(0);
    eproduto->setFocus();
}

// Rewrites all the value fields from valores_, so the screen shows the parsed and recalculated
// numbers rather than the raw text. The percentage gets a % sign that sairCampo has to strip
// again.
void Tfrmindustrializacao_pedido_inclui::mostrarValores() {
    equantidade->setText(platform::formatarMascara(valores_.quantidade, mascaraQtde()));
    eunitario->setText(core::textoMascara(valores_.unitario, mascaraUnitario()));
    epercentual->setText(platform::formatarMascara(valores_.percentual, QStringLiteral("###,###,##0.00")) +
                         QLatin1Char('%'));
    edesconto->setText(dinheiro(valores_.desconto));
    esubtotal->setText(dinheiro(valores_.subtotal));
    etotal->setText(dinheiro(valores_.total));
}

// Loads an active product, settles its grid or serial, and makes it the current item. A preset
// that came with the search avoids the selection dialog. produto_ and valores_ are set only after
// these choices succeed, and true is returned only then.
bool Tfrmindustrializacao_pedido_inclui::tomarProduto(const QString& codigo, const QString& serialPreset,
                                                      const QString& gradePreset) {
    const std::optional<ProdutoVenda> p = lerProdutoAtivo(conexao_, codigo);
    if (!p) {
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
        eproduto->clear();
        return false;
    }
    const bool negativo = core::frmmodulo().vestoque_negativo;
    // Shown in lserial when the product uses neither grid nor serial.
    QString escolha = QStringLiteral("---");
    bool serial = false;
    // The grid is tested first, so a product with both flags set is treated as a grid product and
    // no serial is asked for.
    if (p->usa_grade) {
        std::optional<LinhaGradeVenda> g;
        if (!gradePreset.isEmpty()) {
            g = gradePorCodigo(conexao_, gradePreset);
            if (!g) {
                core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Grade não encontrada!"));
                eproduto->clear();
                return false;
            }
        } else {
            const QList<LinhaGradeVenda> linhas = gradesDoProduto(conexao_, p->codigo, negativo);
            if (linhas.isEmpty()) {
                core::dialogos().erro(
                    QStringLiteral("Erro"),
                    QStringLiteral("Não foi encontrado nenhum registro de grade para este produto!"));
                limpar();
                return false;
            }
            Tfrmvenda_grade d(linhas, this);
            d.exec();
            g = d.escolhido();
            // Closing the selection without a choice abandons the product quietly: no message, and
            // the focus returns to the product field.
            if (!g) {
                eproduto->setFocus();
                return false;
            }
        }
        escolha = g->numeracao;
    } else if (p->usa_serial) {
        std::optional<SerialVenda> s;
        if (!serialPreset.isEmpty()) {
            s = serialEmEstoque(conexao_, serialPreset);
            if (!s) {
                core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Serial não encontrado!"));
                eproduto->clear();
                return false;
            }
        } else {
            const QList<SerialVenda> linhas = seriaisDoProduto(conexao_, p->codigo);
            if (linhas.isEmpty()) {
                core::dialogos().aviso(
                    QStringLiteral("Atenção"),
                    QStringLiteral("Produto utiliza controle de serial mas não tem nenhum serial cadastrado!"));
                eproduto->clear();
                return false;
            }
            Tfrmvenda_serial d(linhas, this);
            d.exec();
            s = d.escolhido();
            if (!s) {
                eproduto->setFocus();
                return false;
            }
        }
        escolha = s->serial;
        serial = true;
    }
    ItemPedidoProducao item;
    item.CODPRODUTO = p->codigo;
    item.produto = p->produto;
    item.codbarra = p->codbarra;
    // From this point sairCampo and confirmar regard a product as chosen.
    produto_ = item;
    valores_ = ValoresItemPedido{};
    // A new item starts with one piece at the product's sale price. That price may be zero; it is
    // accepted here and refused in confirmar.
    valores_.quantidade = 1;
    valores_.unitario = p->precovenda;
    valores_.recalcular();
    eproduto->setText(p->produto);
    lfornecedor->setText(p->fornecedor);
    lserial->setText(escolha);
    eestoque->setText(platform::formatarMascara(estoqueDisponivel(conexao_, terminal, p->codigo),
                                                QStringLiteral("###,###,##0.000")));
    // A serial stands for a single piece, so the quantity stays at the 1 set above and cannot be
    // edited.
    equantidade->setEnabled(!serial);
    mostrarValores();
    ctamanho->setFocus();
    return true;
}

// Searches for the typed text and acts on the kind of match. A blank field does nothing, so Enter
// there leaves the focus where it is.
void Tfrmindustrializacao_pedido_inclui::entrarProduto() {
    const QString texto = eproduto->text().trimmed();
    if (texto.isEmpty())
        return;
    const bool negativo = core::frmmodulo().vestoque_negativo;
    const BuscaProduto b = buscarProduto(conexao_, texto, negativo);
    switch (b.resultado) {
    case BuscaProduto::Resultado::Produto:
        tomarProduto(b.produto->codigo, b.serialPreset, b.gradePreset);
        return;
    case BuscaProduto::Resultado::GradeSemEstoque:
        core::dialogos().erro(QStringLiteral("Atenção!"),
                              QStringLiteral("Este produto não possue estoque para esta grade!"));
        eproduto->clear();
        return;
    case BuscaProduto::Resultado::VariosNomes: {
        const std::optional<QString> escolhido = localizarProdutoNome(texto);
        // If the name search is closed without a choice, the first product with that name is
        // taken. The presets are empty, so tomarProduto asks for grid or serial itself.
        tomarProduto(escolhido.value_or(b.primeiroDoNome), QString(), QString());
        return;
    }
    case BuscaProduto::Resultado::Nenhum:
        // No match leaves the switch and reaches the warning below; the other cases return on
        // their own.
        break;
    }
    core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
    eproduto->clear();
    eproduto->setFocus();
}

// Takes the text of the field being left into valores_ and redraws all the values. It runs on
// focus loss, on Enter in the discount and from confirmar. Text that is not a number counts as
// zero, which is refused for quantity and price but accepted as no discount.
void Tfrmindustrializacao_pedido_inclui::sairCampo(QLineEdit* w) {
    if (!produto_)
        return;
    if (w == equantidade) {
        // the order keeps whole pieces: the typed quantity is rounded where it is typed,
        // so the subtotal and the stored quantity agree
        valores_.quantidade = quantidadeItemPedido(core::numeroDigitado(w->text().trimmed()).value_or(0));
        if (valores_.quantidade == 0) {
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("Quantidade do Produto Não Informado!Verifique"));
            mostrarValores();
            equantidade->setFocus();
            return;
        }
        valores_.recalcular();
    } else if (w == eunitario) {
        valores_.unitario = core::Moeda::deDigitado(w->text().trimmed()).value_or(core::Moeda());
        if (valores_.unitario.ehZero()) {
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("Valor Unitário do Produto Não Informado!Verifique"));
            mostrarValores();
            eunitario->setFocus();
            return;
        }
        valores_.recalcular();
    } else if (w == epercentual) {
        QString t = w->text().trimmed();
        // mostrarValores adds the sign, so a field showing 10% has to be parsed as 10.
        t.remove(QLatin1Char('%'));
        // The values are brought up to date before the typed discount is applied, for the
        // percentage here and for the amount below.
        valores_.recalcular();
        valores_.sairPercentual(core::numeroDigitado(t.trimmed()).value_or(0));
    } else if (w == edesconto) {
        valores_.recalcular();
        valores_.sairDesconto(core::Moeda::deDigitado(w->text().trimmed()).value_or(core::Moeda()));
    } else {
        // Leaving the product field or a read-only field changes no value, so nothing is redrawn.
        return;
    }
    mostrarValores();
}

// Checks the form, appends the item to the order and clears the form for the next one; the dialog
// stays open. Each refusal returns false and leaves the product and values in place.
bool Tfrmindustrializacao_pedido_inclui::confirmar() {
    if (!produto_) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Favor informar o produto!"));
        eproduto->setFocus();
        return false;
    }
    // a field still being typed counts
    if (auto* w = qobject_cast<QLineEdit*>(focusWidget()))
        sairCampo(w);
    // a quantity of 0 was told when its field was left; a price of 0 may come with the product
    if (valores_.quantidade == 0)
        return false;
    if (valores_.unitario.ehZero()) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Valor Unitário do Produto Não Informado!Verifique"));
        eunitario->setFocus();
        return false;
    }
    // The discount is checked last, so a permission is requested only for an item that is
    // otherwise complete.
    if (descontoPedeLiberacao(valores_.percentual, lerConfigItem(conexao_).descontoProduto) &&
        !operacaoLiberada(QStringLiteral("Desconto Item")))
        return false;
    valores_.recalcular();
    // produto_ holds just the identification of the product; size, colour and values are added to
    // this copy at confirmation.
    ItemPedidoProducao item = *produto_;
    item.TAMANHO = ctamanho->currentText();
    item.COR = ccor->currentText();
    item.QUANTIDADE = quantidadeItemPedido(valores_.quantidade);
    item.VALOR = valores_.unitario;
    item.DESCONTO = valores_.desconto;
    item.TOTAL = valores_.total;
    adicionarItemPedido(pedido_, item);
    ++incluidos_;
    limpar();
    return true;
}

bool Tfrmindustrializacao_pedido_inclui::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QLineEdit*>(o);
    if (!w)
        return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        pintarFoco(w, e->type() == QEvent::FocusIn, kCorFocoItem);
        // Opening a popup or switching windows also takes the focus away, but the user has not
        // finished the field then. Without this test, a warning box shown by sairCampo could
        // itself trigger another validation. isVisible keeps the check from running while the
        // dialog is not on screen.
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason &&
            static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason && isVisible())
            sairCampo(w);
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return QDialog::eventFilter(o, e);
        if (w == eproduto) {
            entrarProduto();
        } else if (w == equantidade || w == eunitario || w == epercentual) {
            // The quantity is tested even when Enter comes from price or percentage, so the
            // keyboard cannot move past these fields with a quantity of zero.
            if (core::numeroDigitado(equantidade->text().trimmed()).value_or(0) == 0) {
                core::dialogos().aviso(QStringLiteral("Atenção"),
                                       QStringLiteral("Favor informar uma quantidade válida!"));
                return true;
            }
            // No call to sairCampo is needed here: moving the focus raises FocusOut, which takes
            // over the value.
            focusNextChild();
        } else if (w == edesconto) {
            sairCampo(edesconto);
            // The focus goes straight to the confirm button instead of the next field in the tab
            // order.
            bconfirmar->setFocus();
        } else {
            focusNextChild();
        }
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmindustrializacao_pedido_inclui::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Clearing before closing drops produto_, so the focus changes that follow find no product
        // and raise no warning about a half-filled field.
        limpar();
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace produtos
