/*
 * Edits one purchase-order item on a working copy, item_, and posts it to the order in memory when
 * gravar() has passed its checks. The product comes from a typed code, the lookup or a row of the
 * purchase suggestion; leaving a field reads the typed text into item_ and then repaints the
 * figures derived from it. After saving a new item the screen stays open with the next one, while
 * an altered item closes it. The order is held by reference, so it must outlive the dialog, and
 * its supplier must be set beforehand because the constructor already queries the suggestion for
 * it.
 */
#include "produtos/ui/produto_pedido_item.h"

#include "core/dialogos.h"
#include "core/codigos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "platform/mascara.h"
#include "produtos/ui/produto_grade_pedido.h"
#include "produtos/ui/telas_comuns.h"
#include "produtos/ui/xloc_produto.h"

#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

// Without the main module, or when the module's mask is empty, figures fall back to two decimals.
// Quantities and money each take their own mask, so qtde() and valor() must not be swapped.
QString mascara(bool quantidade) {
    const QString m = core::temModulo() ? (quantidade ? core::frmmodulo().vmascara_qtde : core::frmmodulo().vmascara_valor)
                                        : QString();
    return m.isEmpty() ? QStringLiteral("###,###,##0.00") : m;
}
QString qtde(double v) { return platform::formatarMascara(v, mascara(true)); }
QString valor(const core::Moeda& v) { return platform::formatarMascara(v.toDouble(), mascara(false)); }

}  // namespace

Tfrmproduto_pedido_item::Tfrmproduto_pedido_item(const ConexoesProduto& c, PedidoCompra& pedido,
                                                 const ItemPedido& item, bool novo, QWidget* pai)
    : QDialog(pai), c_(c), pedido_(pedido), novo_(novo) {
    setObjectName(QStringLiteral("frmproduto_pedido_item"));
    resize(900, 560);
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    eproduto = new QLineEdit;
    bproduto = new QPushButton(QStringLiteral("..."));
    lproduto = new QLabel;
    lunidade = new QLabel;
    eqtde = new QLineEdit;
    eunitario = new QLineEdit;
    etotal = new QLineEdit;
    // The total cannot be typed: valoresAlterados() paints it from item_, and lerValores() does
    // not read this field back.
    etotal->setReadOnly(true);
    erecebido = new QLineEdit;
    efalta = new QLineEdit;
    for (QLineEdit* e : {eqtde, eunitario, etotal, erecebido, efalta})
        core::campoNumerico(e);
    bgrade = new QPushButton(QStringLiteral("Pedir pela Grade de Números"));
    lsinal = new QLabel(QStringLiteral("?"));
    lsinal->setToolTip(QStringLiteral("Este produto não pode ser alterado,\ndevido ele possuir uma grade de preços\nou um "
                                      "controle de Seriais, neste caso\nserá necessário excluir o item para que\no "
                                      "sistema possa refazer a grade/seriais\natribuidos a ele."));
    eproduto->setObjectName(QStringLiteral("eproduto"));
    eqtde->setObjectName(QStringLiteral("eqtde"));
    eunitario->setObjectName(QStringLiteral("eunitario"));
    erecebido->setObjectName(QStringLiteral("erecebido"));
    bgrade->setObjectName(QStringLiteral("bgrade"));
    auto* linhaProduto = new QHBoxLayout;
    linhaProduto->addWidget(eproduto);
    linhaProduto->addWidget(bproduto);
    linhaProduto->addWidget(lproduto, 1);
    g->addWidget(new QLabel(QStringLiteral("Produto:")), 0, 0);
    g->addLayout(linhaProduto, 0, 1, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Unidade:")), 0, 6);
    g->addWidget(lunidade, 0, 7);
    g->addWidget(new QLabel(QStringLiteral("Quantidade:")), 1, 0);
    g->addWidget(eqtde, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Unitário-R$:")), 1, 2);
    g->addWidget(eunitario, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Total-R$:")), 1, 4);
    g->addWidget(etotal, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Recebido:")), 2, 0);
    g->addWidget(erecebido, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Falta:")), 2, 2);
    g->addWidget(efalta, 2, 3);
    g->addWidget(bgrade, 2, 4, 1, 2);
    g->addWidget(lsinal, 2, 6);
    l->addLayout(g);

    auto* periodo = new QHBoxLayout;
    dinicio = new QDateEdit(QDate::currentDate().addDays(-90));
    dfim = new QDateEdit(QDate::currentDate());
    for (QDateEdit* d : {dinicio, dfim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    ldias = new QLabel;
    lestoque = new QLabel;
    lvendas = new QLabel;
    lfornecedor = new QLabel(pedido_.fornecedor);
    periodo->addWidget(new QLabel(QStringLiteral("Período de Vendas :")));
    periodo->addWidget(new QLabel(QStringLiteral("Início:")));
    periodo->addWidget(dinicio);
    periodo->addWidget(new QLabel(QStringLiteral("Fim:")));
    periodo->addWidget(dfim);
    periodo->addWidget(ldias);
    periodo->addSpacing(20);
    periodo->addWidget(new QLabel(QStringLiteral("ESTOQUE:")));
    periodo->addWidget(lestoque);
    periodo->addWidget(new QLabel(QStringLiteral("VENDAS:")));
    periodo->addWidget(lvendas);
    periodo->addStretch();
    periodo->addWidget(lfornecedor);
    l->addLayout(periodo);
    l->addWidget(new QLabel(QStringLiteral("Sugestão de Compra")));
    gsugestao = new QTableWidget(0, 5);
    gsugestao->setObjectName(QStringLiteral("gsugestao"));
    gsugestao->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Cód.Barra"), QStringLiteral("Produto"),
                                          QStringLiteral("UN"), QStringLiteral("Sugestão")});
    gsugestao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gsugestao->setSelectionBehavior(QAbstractItemView::SelectRows);
    gsugestao->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    gsugestao->verticalHeader()->hide();
    l->addWidget(gsugestao, 1);
    progresso = new QProgressBar;
    l->addWidget(progresso);
    auto* botoes = new QHBoxLayout;
    bgravar = new QPushButton(QStringLiteral("F2 | Gravar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    botoes->addWidget(bgravar);
    botoes->addWidget(bcancelar);
    botoes->addStretch();
    l->addLayout(botoes);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then click one
    // of them. Enter is used here to walk through the fields, as eventFilter() arranges.
    for (QPushButton* b : {bproduto, bgrade, bgravar, bcancelar})
        b->setAutoDefault(false);

    // The handlers call this member at the moment of the click or of leaving the field, so a
    // function assigned after construction is the one that runs.
    escolherProduto = [this] { return codigoDaPesquisa<Tfrmxloc_produto>(this); };
    connect(bproduto, &QPushButton::clicked, this, [this] {
        if (const auto cod = escolherProduto()) {
            eproduto->setText(*cod);
            sairProduto();
        }
    });
    connect(bgrade, &QPushButton::clicked, this, &Tfrmproduto_pedido_item::abrirGrade);
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmproduto_pedido_item::reject);
    connect(gsugestao, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { escolherSugestao(linha); });
    // The current row is -1 when nothing is selected, and rows can go away while lerSugestao()
    // refills the table. The index is therefore checked against sugestoes_ before use, and both
    // labels are cleared when it does not fit.
    connect(gsugestao, &QTableWidget::currentCellChanged, this, [this](int linha) {
        const bool ok = linha >= 0 && linha < sugestoes_.size();
        lestoque->setText(ok ? qtde(sugestoes_.at(linha).estoque) : QString());
        lvendas->setText(ok ? qtde(sugestoes_.at(linha).vendas) : QString());
    });
    for (QDateEdit* d : {dinicio, dfim})
        connect(d, &QDateEdit::editingFinished, this, &Tfrmproduto_pedido_item::lerSugestao);
    for (QWidget* w : {static_cast<QWidget*>(eproduto), static_cast<QWidget*>(eqtde), static_cast<QWidget*>(eunitario),
                       static_cast<QWidget*>(erecebido), static_cast<QWidget*>(efalta),
                       static_cast<QWidget*>(gsugestao)})
        w->installEventFilter(this);

    iniciarItem(item);
    lerSugestao();
}

// Starts the editing of one item. gravar() calls it again for each further new item, so everything
// that depends on the item is set here and not in the constructor.
void Tfrmproduto_pedido_item::iniciarItem(const ItemPedido& item) {
    item_ = item;
    // postarItem() receives this beside the item as the total it had before editing. A new item
    // starts from zero; an altered one from the total it was opened with, for example 150.00 even
    // if the screen now shows 180.00.
    totalAnterior_ = novo_ ? core::Moeda() : item.TOTAL;
    setWindowTitle(QStringLiteral("Pedido de Compra - Edição do Item n.: ") + item_.CODIGO);
    eproduto->setReadOnly(!novo_);
    bproduto->setEnabled(novo_);
    // An existing item with a grid keeps its quantity locked, and lsinal carries the explanation
    // in its tooltip. A new item with a grid can still have its quantity typed.
    const bool gradeTravada = !novo_ && item_.usaGrade;
    eqtde->setReadOnly(gradeTravada);
    lsinal->setVisible(gradeTravada);
    mostrarItem();
}

// Repaints every field from item_, so text typed but not yet taken in by lerValores() is lost.
// Call lerValores() first where that text matters, as abrirGrade() does.
void Tfrmproduto_pedido_item::mostrarItem() {
    eproduto->setText(item_.CODPRODUTO);
    lproduto->setText(item_.PRODUTO);
    lunidade->setText(item_.UNIDADE);
    eqtde->setText(qtde(item_.QTDE));
    eunitario->setText(valor(item_.UNITARIO));
    etotal->setText(valor(item_.TOTAL));
    erecebido->setText(qtde(item_.RECEBIDO));
    efalta->setText(qtde(item_.falta()));
    bgrade->setVisible(item_.usaGrade);
}

// Runs at opening and again when either date is edited. The day count is a plain difference
// without the first day: from 01/03 to 31/03 it shows 30, and a start later than the end gives a
// negative number.
void Tfrmproduto_pedido_item::lerSugestao() {
    ldias->setText(QString::number(dinicio->date().daysTo(dfim->date())));
    // The list is replaced before the table is resized, because resizing can change the current
    // cell and its handler then looks the row up in this list.
    sugestoes_ = sugestaoCompra(c_.Conexao, pedido_.CODFORNECEDOR, dinicio->date(), dfim->date());
    progresso->setMaximum(int(sugestoes_.size()));
    gsugestao->setRowCount(int(sugestoes_.size()));
    for (int i = 0; i < sugestoes_.size(); ++i) {
        const SugestaoCompra& s = sugestoes_.at(i);
        const QStringList v = {s.CODIGO, s.CODBARRA, s.PRODUTO, s.UNIDADE,
                               platform::formatarMascara(s.sugestao, QStringLiteral("###,###,###0.000"))};
        for (int c = 0; c < 5; ++c)
            gsugestao->setItem(i, c, new QTableWidgetItem(v.at(c)));
        gsugestao->item(i, 4)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        progresso->setValue(i + 1);
    }
}

// A text that gives no number leaves the earlier value in item_ rather than setting zero. The
// total and the missing quantity are not read, since both are worked out from item_.
void Tfrmproduto_pedido_item::lerValores() {
    if (const auto q = core::numeroDigitado(eqtde->text()))
        item_.QTDE = *q;
    if (const auto u = core::Moeda::deDigitado(eunitario->text()))
        item_.UNITARIO = *u;
    if (const auto r = core::numeroDigitado(erecebido->text()))
        item_.RECEBIDO = *r;
}

// Turns the typed code into a product and fills item_ with it. It answers false when the lookup is
// cancelled or the product does not exist, and item_ is then unchanged. An existing item keeps its
// product, so there is nothing to do for it.
bool Tfrmproduto_pedido_item::sairProduto() {
    if (!novo_)
        return true;
    QString t = eproduto->text().trimmed();
    // Short codes are filled with zeros to six places, so "123" becomes "000123" and an empty
    // field becomes "000000", which opens the lookup below. Longer text is searched as typed.
    if (t.size() <= 6)
        t = core::zerarcodigo(t, 6);
    if (t == QLatin1String("000000")) {
        if (const auto cod = escolherProduto())
            t = *cod;
        else
            return false;
    }
    const std::optional<ProdutoPedido> p = produtoPedido(c_.Conexao, t);
    if (!p) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
        eproduto->setFocus();
        return false;
    }
    preencherItem(item_, *p);
    daSugestao_ = false;
    mostrarItem();
    eqtde->setFocus();
    return true;
}

// The row supplies just the code and the suggested quantity; the product itself is read again from
// the database. Nothing happens when altering an existing item, whose product is fixed, or when
// the product is no longer found.
void Tfrmproduto_pedido_item::escolherSugestao(int linha) {
    if (!novo_ || linha < 0 || linha >= sugestoes_.size())
        return;
    const SugestaoCompra& s = sugestoes_.at(linha);
    const std::optional<ProdutoPedido> p = produtoPedido(c_.Conexao, s.CODIGO);
    if (!p)
        return;
    preencherItem(item_, *p, s.sugestao);
    // Remembered so that gravar() puts the cursor back on the suggestion list, ready for the next
    // row. sairProduto() clears it for a product chosen by code.
    daSugestao_ = true;
    mostrarItem();
    eqtde->setFocus();
}

// The typed figures must reach item_ before it is recalculated. Just the two derived fields are
// repainted, which leaves the text the user typed in the others as it stands.
void Tfrmproduto_pedido_item::valoresAlterados() {
    lerValores();
    recalcularItem(item_);
    etotal->setText(valor(item_.TOTAL));
    efalta->setText(qtde(item_.falta()));
}

// conferirRecebido() refuses a figure by throwing. The message is shown, the cursor returns to the
// field, and the false answer also stops gravar().
bool Tfrmproduto_pedido_item::sairRecebido() {
    lerValores();
    try {
        conferirRecebido(item_);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Aviso"), e.texto());
        erecebido->setFocus();
        return false;
    }
    efalta->setText(qtde(item_.falta()));
    return true;
}

void Tfrmproduto_pedido_item::abrirGrade() {
    if (item_.CODPRODUTO.isEmpty())
        return;
    // The typed figures are taken in before the grid opens because mostrarItem() repaints the
    // fields afterwards, whether the grid was confirmed, cancelled or failed on the database.
    lerValores();
    try {
        Tfrmproduto_grade_pedido d(c_.Conexao, c_.econexao2, pedido_, item_, this);
        d.exec();
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    mostrarItem();
    erecebido->setFocus();
}

// Checks the item, posts it to the order and decides whether the screen goes on. A false answer
// means nothing was posted and the cursor is on the field to correct.
bool Tfrmproduto_pedido_item::gravar() {
    // F2 can be pressed with the cursor still inside a field, when no leaving event has read its
    // text yet, so all figures are read and recalculated here first.
    valoresAlterados();
    if (item_.CODPRODUTO.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
        eproduto->setFocus();
        return false;
    }
    if (!sairRecebido())
        return false;
    postarItem(pedido_, item_, novo_, totalAnterior_);
    if (!novo_) {
        accept();
        return true;
    }
    try {
        // novo_ stays true, so the next item starts with an earlier total of zero. If a new item
        // cannot be obtained, the one just posted is kept: accept() closes the screen without
        // passing through reject(), which would discard by item code.
        iniciarItem(novoItemPedido(c_.econexao2));
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        accept();
        return true;
    }
    if (daSugestao_)
        gsugestao->setFocus();
    else
        eproduto->setFocus();
    return true;
}

// ESC arrives here as well as the cancel button. After a save item_ is already the next, unposted
// item, so closing discards that one's code and leaves the posted items alone.
void Tfrmproduto_pedido_item::reject() {
    // a new item cancelled takes its own split rows with it
    if (novo_)
        descartarItemNovo(pedido_, item_.CODIGO);
    QDialog::reject();
}

void Tfrmproduto_pedido_item::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Tfrmproduto_pedido_item::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent*>(e)->reason();
        // A message box, another window or a popup taking the focus does not count as leaving the
        // field; otherwise the error messages shown by these checks could set off the same checks
        // again.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) {
            // The lookup runs when the text differs from the code already loaded. Passing through
            // a blank field while item_ has no product therefore opens nothing, whereas retyping
            // "123" over "000123" searches again.
            if (o == eproduto && novo_ && eproduto->text().trimmed() != item_.CODPRODUTO)
                sairProduto();
            else if (o == eqtde || o == eunitario || o == efalta)
                valoresAlterados();
            else if (o == erecebido)
                sairRecebido();
        }
    } else if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter on the suggestion takes the row; on unit cost or received it jumps to the save
            // button; elsewhere it moves to the next field. Answering true keeps the key from
            // going any further.
            if (o == gsugestao) {
                escolherSugestao(gsugestao->currentRow());
                return true;
            }
            if (o == eunitario || o == erecebido)
                bgravar->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace produtos
