// The manual stock movement screen.
#include "produtos/ui/produto_movimentar.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "core/formatos.h"
#include "core/ui/teclado.h"
#include "moeda/moeda.h"
#include "core/numeros.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "produtos/movimento_estoque.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace produtos {

namespace {

// An edit being entered is painted light yellow (10550008 = red 248, green 250, blue 160).
const QColor kCorFoco(248, 250, 160);
// Three decimals, also applied to the unit value, so a price with a fraction of a cent stays
// visible while the total is shown in two.
const QString kMascaraQtde = QStringLiteral("###,###,##0.000");
const QString kMascaraTotal = QStringLiteral("###,###,##0.00");

}  // namespace

// Builds the form and wires its events. Both connections are kept for gravar(), which hands them
// together to gravarMovimentoManual().
Tfrmproduto_movimentar::Tfrmproduto_movimentar(db::Conexao& conexao, db::Conexao& econexao2, QWidget* pai)
    : QDialog(pai), conexao_(conexao), econexao2_(econexao2) {
    setObjectName(QStringLiteral("frmproduto_movimentar"));
    setWindowTitle(QStringLiteral("PRODUTO | Movimentar Estoque"));
    auto* l = new QFormLayout(this);
    LCODIGO = new QLabel;
    LPRODUTO = new QLabel;
    lunidade = new QLabel;
    LESTOQUE = new QLabel;
    l->addRow(QStringLiteral("Código:"), LCODIGO);
    l->addRow(QStringLiteral("Produto:"), LPRODUTO);
    l->addRow(QStringLiteral("Unidade:"), lunidade);
    l->addRow(QStringLiteral("Estoque:"), LESTOQUE);
    DateEdit1 = new QDateEdit;
    DateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DateEdit1->setCalendarPopup(true);
    l->addRow(QStringLiteral("Data:"), DateEdit1);
    ComboBox1 = new QComboBox;
    // The order matters: gravar() takes index 1 as an outgoing movement, so a new or moved entry
    // has to be matched there.
    ComboBox1->addItems({QStringLiteral("ENTRADA"), QStringLiteral("SAÍDA")});
    l->addRow(QStringLiteral("Movimento:"), ComboBox1);
    rqtde = new QLineEdit;
    runitario = new QLineEdit;
    rtotal = new QLineEdit;
    for (QLineEdit* e : {rqtde, runitario, rtotal})
        core::campoNumerico(e);
    l->addRow(QStringLiteral("Quantidade:"), rqtde);
    l->addRow(QStringLiteral("Valor:"), runitario);
    l->addRow(QStringLiteral("Total:"), rtotal);
    bgravar = new QPushButton(QStringLiteral("F2 | Gravar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(bgravar);
    botoes->addWidget(bcancelar);
    l->addRow(botoes);
    const QList<QWidget*> campos{DateEdit1, ComboBox1, rqtde, runitario, rtotal};
    for (QWidget* w : campos)
        w->installEventFilter(this);
    // The date field contains a line edit of its own, whose events do not pass through a filter
    // set on DateEdit1 alone. eventFilter() maps this child back to DateEdit1 through its parent.
    if (auto* e = DateEdit1->findChild<QLineEdit*>())
        e->installEventFilter(this);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmproduto_movimentar::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    preencher(QString(), QString(), QString(), 0, core::Moeda());
}

// Loads one product into the dialog. Quantity starts at 1, which is why the price can be written
// as the total without calculating: a price of 2,50 shows 1,000, 2,500 and 2,50.
void Tfrmproduto_movimentar::preencher(const QString& codigo, const QString& produto, const QString& unidade,
                                       double estoque, core::Moeda precoVenda) {
    LCODIGO->setText(codigo);
    LPRODUTO->setText(produto);
    lunidade->setText(unidade);
    LESTOQUE->setText(platform::formatarMascara(estoque, kMascaraQtde));
    rqtde->setText(platform::formatarMascara(1, kMascaraQtde));
    runitario->setText(core::textoMascara(precoVenda, kMascaraQtde));
    rtotal->setText(core::textoMascara(precoVenda, kMascaraTotal));
}

// Each showing puts the date back to today and the cursor on it; the other fields keep what
// preencher() or the user left in them.
void Tfrmproduto_movimentar::showEvent(QShowEvent* e) {
    DateEdit1->setDate(QDate::currentDate());
    DateEdit1->setFocus();
    QDialog::showEvent(e);
}

// Only the process's decimal separator makes decimals: "1.5" is no quantity under
// Brazilian formats (it was once read as 15 units), thousands only in whole groups.
double Tfrmproduto_movimentar::numero(QLineEdit* e) const { return core::numeroDigitado(e->text()).value_or(0); }

// A typed total does not survive leaving a field: it is always quantity × value,
// in money, so half a cent rounds up as the total is shown (0,5 × 2,01 = 1,01).
void Tfrmproduto_movimentar::calcularTotal() {
    // Text that does not parse counts as zero here, so the total drops to 0,00 without a message;
    // the complaint waits for gravar().
    const core::Moeda unitario = core::Moeda::deDigitado(runitario->text()).value_or(core::Moeda());
    rtotal->setText(core::textoMascara(unitario * numero(rqtde), kMascaraTotal));
}

bool Tfrmproduto_movimentar::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    // From here on, campo identifies the logical field, while w remains the widget that received
    // the event and gets painted.
    QWidget* campo = w && w->parentWidget() == DateEdit1 ? DateEdit1 : w;
    const bool pintado = campo == DateEdit1 || campo == rqtde || campo == runitario || campo == rtotal;
    if (pintado && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        QPalette p = w->palette();
        // On leaving, the base colour comes from the dialog's own palette, as the field's copy
        // still holds the yellow.
        p.setColor(QPalette::Base, e->type() == QEvent::FocusIn ? kCorFoco : palette().color(QPalette::Base));
        w->setPalette(p);
        if (e->type() == QEvent::FocusOut && campo != DateEdit1)
            calcularTotal();
    } else if (e->type() == QEvent::KeyPress) {
        // Enter walks through the fields in the order they were created. Leaving the total for the
        // button also fires its FocusOut, which recalculates it.
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (campo == ComboBox1)
                rqtde->setFocus();
            else if (campo == rtotal)
                bgravar->setFocus();
            else if (campo == DateEdit1 || campo == rqtde || campo == runitario)
                focusNextChild();
            else
                return QDialog::eventFilter(o, e);
            // Consuming the key keeps Enter from reaching QDialog, which would click the default
            // button in the middle of typing.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmproduto_movimentar::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        gravar();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Validates, saves and closes. Every failure returns before accept(), so the dialog stays open
// with the typed values.
void Tfrmproduto_movimentar::gravar() {
    MovimentoManual m;
    // The labels filled by preencher() double as storage: code and unit are read back from their
    // text, so decorating that text would change what is saved.
    m.codproduto = LCODIGO->text();
    m.unidade = lunidade->text();
    // Parsed directly instead of through numero(), which would turn unreadable text into 0 and
    // hide the error.
    const auto qtde = core::numeroDigitado(rqtde->text());
    if (!qtde) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Favor informar uma quantidade válida!"));
        rqtde->setFocus();
        return;
    }
    const auto unitario = core::Moeda::deDigitado(runitario->text());
    const auto total = core::Moeda::deDigitado(rtotal->text());
    // When both amounts are unreadable, focus goes to the unit value, since the total derives from
    // it.
    if (!unitario || !total) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Favor informar um valor válido!"));
        (unitario ? rtotal : runitario)->setFocus();
        return;
    }
    m.qtde = *qtde;
    m.unitario = *unitario;
    m.total = *total;
    m.data = DateEdit1->date();
    m.saida = ComboBox1->currentIndex() == 1;
    try {
        gravarMovimentoManual(conexao_, econexao2_, m);
    } catch (const core::Erro& e) {
        // A core::Erro returns the user to the quantity to correct it; a db::Erro below only shows
        // its text and leaves the focus alone.
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
        rqtde->setFocus();
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    accept();
}

}  // namespace produtos
