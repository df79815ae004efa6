/*
 * Lists the supplier references of one product and lets the user add, change or delete them in a
 * two-page dialog. The product comes from the text of lproduto, so the opener fills that label
 * before showing the dialog; showing it runs listar, which fills linhas_ and the grid from the
 * database. incluir and alterar open an edit, with the record as read kept in original_, and
 * gravar hands both versions to gravarReferencia. editando_ decides which actions respond, and it
 * changes through editar so that buttons and fields stay in step with it.
 */
#include "produtos/ui/fornecedor_codigo.h"

#include "cadastros/ui/xloc_fornecedor.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/teclado.h"
#include "platform/mascara.h"
#include "produtos/pedido_compra.h"
#include "produtos/ui/telas_comuns.h"

#include <QFormLayout>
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

// Read from the module at each call, so a changed setting applies to the next value formatted. An
// empty setting falls back to a mask with two decimals.
QString mascaraValor() {
    const QString m = core::frmmodulo().vmascara_valor;
    return m.isEmpty() ? QStringLiteral("###,###,##0.00") : m;
}

}  // namespace

Tfrmfornecedor_codigo::Tfrmfornecedor_codigo(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmfornecedor_codigo"));
    setWindowTitle(QStringLiteral("PRODUTOS | Referência de Fornecedores"));
    resize(720, 440);
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("PRODUTO :")));
    lproduto = new QLabel;
    lproduto->setObjectName(QStringLiteral("lproduto"));
    topo->addWidget(lproduto, 1);
    l->addLayout(topo);
    paginas = new QTabWidget;
    grade = new QTableWidget(0, 4);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels(
        {QStringLiteral("CÓDIGO"), QStringLiteral("FORNECEDOR"), QStringLiteral("REREFERÊNCIA"), QStringLiteral("PREÇO")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    paginas->addTab(grade, QStringLiteral("Listagem"));
    auto* cadastro = new QWidget;
    auto* f = new QFormLayout(cadastro);
    efornecedor = new QLineEdit;
    efornecedor->setMaxLength(6);
    efornecedor->setObjectName(QStringLiteral("efornecedor"));
    blocalizar = new QPushButton(QStringLiteral("F6"));
    lfornecedor = new QLabel;
    auto* linha = new QHBoxLayout;
    linha->addWidget(efornecedor);
    linha->addWidget(blocalizar);
    linha->addWidget(lfornecedor, 1);
    f->addRow(QStringLiteral("Fornecedor :"), linha);
    ereferencia = new QLineEdit;
    ereferencia->setMaxLength(20);
    ereferencia->setObjectName(QStringLiteral("ereferencia"));
    f->addRow(QStringLiteral("Referência :"), ereferencia);
    epreco = new QLineEdit;
    epreco->setObjectName(QStringLiteral("epreco"));
    core::campoNumerico(epreco);
    f->addRow(QStringLiteral("Preço :"), epreco);
    paginas->addTab(cadastro, QStringLiteral("Cadastro"));
    l->addWidget(paginas, 1);
    auto* botoes = new QHBoxLayout;
    bincluir = new QPushButton(QStringLiteral("F2 | Incluir"));
    balterar = new QPushButton(QStringLiteral("F3 | Alterar"));
    bexcluir = new QPushButton(QStringLiteral("Del | Excluir"));
    bgravar = new QPushButton(QStringLiteral("F4 | Gravar"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    for (QPushButton* b : {bincluir, balterar, bexcluir, bgravar, bsair}) {
        // In a QDialog an auto-default button can answer an Enter pressed in a field. Switching
        // that off leaves Enter to eventFilter, which moves from field to field.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    // Index 4 puts the stretch after bgravar and before bsair, so the exit button sits apart at
    // the right.
    botoes->insertStretch(4);
    l->addLayout(botoes);
    blocalizar->setAutoDefault(false);
    bincluir->setObjectName(QStringLiteral("bincluir"));
    balterar->setObjectName(QStringLiteral("balterar"));
    bexcluir->setObjectName(QStringLiteral("bexcluir"));
    bgravar->setObjectName(QStringLiteral("bgravar"));

    // The F6 button and sairFornecedor both search through this member, so replacing it changes
    // both paths.
    escolherFornecedor = [this] { return codigoDaPesquisa<cadastros::Tfrmxloc_fornecedor>(this); };
    connect(bincluir, &QPushButton::clicked, this, &Tfrmfornecedor_codigo::incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmfornecedor_codigo::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmfornecedor_codigo::excluir);
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bsair, &QPushButton::clicked, this, &Tfrmfornecedor_codigo::reject);
    // A chosen code goes through sairFornecedor just as a typed one does, so its name is looked up
    // and the focus moves on.
    connect(blocalizar, &QPushButton::clicked, this, [this] {
        if (!editando_)
            return;
        if (const auto cod = escolherFornecedor()) {
            efornecedor->setText(*cod);
            sairFornecedor();
        }
    });
    // going back to the list in the middle of an edit cancels it
    connect(paginas, &QTabWidget::currentChanged, this, [this](int i) {
        // incluir and alterar go to page 1, and gravar ends the edit before returning to page 0,
        // so the dialog's own page changes cancel nothing here.
        if (i == 0 && editando_)
            cancelarEdicao();
    });
    for (QLineEdit* e : {efornecedor, ereferencia, epreco})
        e->installEventFilter(this);
    // Starts in list mode. editar touches the buttons and fields, so it has to run after they are
    // created.
    editar(false);
}

// With "000123-PARAFUSO" in the label the result is "000123"; an empty label gives an empty code.
QString Tfrmfornecedor_codigo::produto() const { return lproduto->text().left(6); }

void Tfrmfornecedor_codigo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    listar();
}

// Row i of the grid shows linhas_[i]. alterar and excluir index linhas_ with the grid's current
// row, so sorting or filtering the grid alone would make them act on the wrong record.
void Tfrmfornecedor_codigo::listar() {
    linhas_ = referenciasProduto(core::frmmodulo().Conexao, produto());
    grade->setRowCount(int(linhas_.size()));
    for (int i = 0; i < linhas_.size(); ++i) {
        const ReferenciaFornecedor& r = linhas_.at(i);
        const QStringList v = {r.CODFORNECEDOR, r.fornecedor, r.CODIGO,
                               platform::formatarMascara(r.PRECO.toDouble(), mascaraValor())};
        for (int c = 0; c < 4; ++c)
            grade->setItem(i, c, new QTableWidgetItem(v.at(c)));
    }
}

// The list actions and the save are enabled in opposition; bsair is left out because leaving is
// possible in both modes.
void Tfrmfornecedor_codigo::editar(bool sim) {
    editando_ = sim;
    bincluir->setEnabled(!sim);
    balterar->setEnabled(!sim);
    bexcluir->setEnabled(!sim);
    bgravar->setEnabled(sim);
    for (QWidget* w : std::initializer_list<QWidget*>{efornecedor, blocalizar, ereferencia, epreco})
        w->setEnabled(sim);
}

void Tfrmfornecedor_codigo::incluir() {
    if (editando_)
        return;
    // Kept for gravar, which selects this row again after saving; it is -1 when no row is current.
    linhaAnterior_ = grade->currentRow();
    // An empty original_ is what tells gravarReferencia that there is no earlier record to compare
    // with.
    original_.reset();
    efornecedor->clear();
    lfornecedor->clear();
    ereferencia->clear();
    epreco->setText(platform::formatarMascara(0, mascaraValor()));
    // The fields are enabled first because a disabled widget does not take the focus.
    editar(true);
    paginas->setCurrentIndex(1);
    efornecedor->setFocus();
}

void Tfrmfornecedor_codigo::alterar() {
    if (editando_)
        return;
    const int l = grade->currentRow();
    // With no usable row, as in an empty list, the change request becomes a new reference.
    if (l < 0 || l >= linhas_.size()) {
        incluir();
        return;
    }
    linhaAnterior_ = l;
    original_ = linhas_.at(l);
    efornecedor->setText(original_->CODFORNECEDOR);
    lfornecedor->setText(original_->fornecedor);
    ereferencia->setText(original_->CODIGO);
    epreco->setText(platform::formatarMascara(original_->PRECO.toDouble(), mascaraValor()));
    editar(true);
    paginas->setCurrentIndex(1);
    efornecedor->setFocus();
}

// Returns true only when the supplier was found and its name shown. A code that comes out as
// "000000" counts as not given and opens the search; leaving the search without a choice returns
// false before any lookup. An unknown code is cleared and the focus goes back to the field.
bool Tfrmfornecedor_codigo::sairFornecedor() {
    const QString cod = core::zerarcodigo(efornecedor->text().trimmed(), 6);
    efornecedor->setText(cod);
    if (cod == QLatin1String("000000")) {
        const auto escolhido = escolherFornecedor();
        if (!escolhido)
            return false;
        efornecedor->setText(*escolhido);
    }
    const auto nome = nomeFornecedor(core::frmmodulo().Conexao, efornecedor->text());
    if (!nome) {
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Fornecedor não cadastrado!"));
        efornecedor->clear();
        lfornecedor->clear();
        efornecedor->setFocus();
        return false;
    }
    lfornecedor->setText(*nome);
    ereferencia->setFocus();
    return true;
}

// Returns true only when the record was written. A refused or failed save leaves the edit open
// with the typed values, except when the stored record has changed meanwhile: then original_ is
// out of date, so the edit is closed and the list read again.
bool Tfrmfornecedor_codigo::gravar() {
    if (!editando_)
        return false;
    ReferenciaFornecedor r;
    r.CODFORNECEDOR = efornecedor->text().trimmed();
    r.CODPRODUTO = produto();
    r.CODIGO = ereferencia->text().trimmed();
    // Text that gives no amount becomes a default Moeda and does not stop the save.
    r.PRECO = core::Moeda::deDigitado(epreco->text()).value_or(core::Moeda());
    try {
        gravarReferencia(core::frmmodulo().Conexao, r, original_);
    } catch (const core::RegistroAlterado& e) {
        // another workstation's change stays; the list shows it again
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        editar(false);
        listar();
        paginas->setCurrentIndex(0);
        grade->setFocus();
        return false;
    } catch (const core::Erro& e) {
        // The field to correct is chosen by how the message begins, so rewording an error that
        // starts with "Fornecedor" would send the focus to the reference.
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        (e.texto().startsWith(QStringLiteral("Fornecedor")) ? efornecedor : ereferencia)->setFocus();
        return false;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    // Has to come before the page change: with editando_ still true, the currentChanged handler
    // would treat the return to the list as a cancel.
    editar(false);
    listar();
    paginas->setCurrentIndex(0);
    grade->setFocus();
    // This restores a position, not a record: after an insertion the same row may hold another
    // reference. Row 5 is skipped if the list now has only 5 rows, 0 to 4.
    if (linhaAnterior_ >= 0 && linhaAnterior_ < grade->rowCount())
        grade->setCurrentCell(linhaAnterior_, 0);
    return true;
}

void Tfrmfornecedor_codigo::cancelarEdicao() {
    editar(false);
    original_.reset();
    listar();
}

void Tfrmfornecedor_codigo::excluir() {
    const int l = grade->currentRow();
    if (editando_ || l < 0 || l >= linhas_.size())
        return;
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    // With no authentication function installed the deletion is refused, the same as when the
    // function answers no.
    if (!autentica || !autentica(QStringLiteral("Excluir Referência"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        excluirReferencia(core::frmmodulo().Conexao, linhas_.at(l));
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // Runs after a database error too, so the grid shows what is really stored.
    listar();
}

// Reached from bsair and also from Esc, which QDialog turns into reject.
void Tfrmfornecedor_codigo::reject() {
    // nothing is written before "Gravar", so leaving only drops the edit
    if (editando_)
        cancelarEdicao();
    QDialog::reject();
}

// F2, F3 and F4 need no test here because the methods check editando_ themselves. Delete and F6
// are consumed even when they do nothing.
void Tfrmfornecedor_codigo::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: incluir(); return;
    case Qt::Key_F3: alterar(); return;
    case Qt::Key_F4: gravar(); return;
    case Qt::Key_Delete:
        if (!editando_)
            excluir();
        return;
    case Qt::Key_F6:
        if (editando_)
            blocalizar->click();
        return;
    default: QDialog::keyPressEvent(e);
    }
}

// Enter walks supplier, reference, price and then the save button. Returning true keeps the key
// from the field and the dialog; other keys pass through.
bool Tfrmfornecedor_codigo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == efornecedor)
                sairFornecedor();
            else if (o == ereferencia)
                epreco->setFocus();
            else if (o == epreco)
                bgravar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace produtos
