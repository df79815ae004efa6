// The loose-cheque entry and the client's account picker.
#include "caixa/ui/cheque_avulso.h"

#include "cadastros/ui/xloc_cliente.h"
#include "caixa/bancos.h"
#include "caixa/movimento_caixa.h"
#include "caixa/ui/apoio_telas.h"
#include "caixa/ui/banco.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace caixa {

using core::Moeda;

namespace {

}  // namespace

// Builds the cheque form and then calls novoCheque, which fills it for the first cheque. The
// window stays open between cheques: gravar checks the fields, appends a Cheque to cheques_ and
// calls novoCheque again. Choosing a client can open Tfrmcheque_conta, whose answer comes back
// through the vretorno fields of the shared module object. The sale code and the preset client are
// kept as members because each new cheque starts from them, while the two amounts at the top are
// shown once and not recalculated here.
Tfrmcheque_avulso::Tfrmcheque_avulso(const QString& codcliente, const QString& codvenda, Moeda somatorio,
                                     Moeda diferenca, QWidget* pai)
    : QDialog(pai), codcliente_(codcliente), codvenda_(codvenda) {
    setObjectName(QStringLiteral("frmcheque_avulso"));
    setWindowTitle(QStringLiteral("CHEQUE | Ficha de Cadastro"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("SOMATÓRIO:")));
    lsomatorio = new QLabel(textoValor(somatorio));
    topo->addWidget(lsomatorio);
    topo->addSpacing(20);
    topo->addWidget(new QLabel(QStringLiteral("DIFERENÇA:")));
    ldiferenca = new QLabel(textoValor(diferenca));
    topo->addWidget(ldiferenca);
    topo->addStretch();
    lgravados = new QLabel;
    topo->addWidget(lgravados);
    raiz->addLayout(topo);

    auto* f = new QFormLayout;
    // Takes the member pointer by reference, so one call both creates the field and stores it. A
    // zero means no limit: linha(etitular, 80, 0) accepts 80 characters and leaves the width free.
    auto linha = [](QLineEdit*& e, int max, int largura) {
        e = new QLineEdit;
        if (max)
            e->setMaxLength(max);
        if (largura)
            e->setMaximumWidth(largura);
        return e;
    };
    f->addRow(QStringLiteral("Código:"), linha(ecodigo, 6, 90));
    ecodigo->setReadOnly(true);
    auto* cli = new QHBoxLayout;
    cli->addWidget(linha(ecliente, 6, 80));
    bcliente = botaoLookup();
    cli->addWidget(bcliente);
    lcliente = new QLabel;
    cli->addWidget(lcliente, 1);
    f->addRow(QStringLiteral("Cliente:"), cli);
    f->addRow(QStringLiteral("Titular:"), linha(etitular, 80, 0));
    f->addRow(QStringLiteral("Emissão:"), linha(eemissao, 0, 0));
    auto* ban = new QHBoxLayout;
    ban->addWidget(linha(ebanco, 3, 50));
    bbanco = botaoLookup();
    ban->addWidget(bbanco);
    lbanco = new QLabel;
    ban->addWidget(lbanco, 1);
    f->addRow(QStringLiteral("Banco:"), ban);
    f->addRow(QStringLiteral("Agência:"), linha(eagencia, 8, 100));
    f->addRow(QStringLiteral("Nº Conta:"), linha(econta, 15, 160));
    f->addRow(QStringLiteral("Data da Abertura:"), linha(edata_conta, 0, 0));
    f->addRow(QStringLiteral("Nº do Cheque:"), linha(enumero, 15, 160));
    f->addRow(QStringLiteral("Valor - R$:"), linha(evalor, 0, 140));
    core::campoNumerico(evalor);
    f->addRow(QStringLiteral("Nº da Venda:"), linha(evenda, 6, 90));
    evenda->setReadOnly(true);
    f->addRow(QStringLiteral("Vencimento:"), linha(evencimento, 0, 0));
    f->addRow(QStringLiteral("Observações:"), linha(eobs1, 80, 0));
    f->addRow(QString(), linha(eobs2, 80, 0));
    // The date fields were made with no limits, so their width is set here. Without the event
    // filter, eventFilter would not see their focus changes and a bad date would go unnoticed
    // until gravar.
    for (QLineEdit* d : {eemissao, edata_conta, evencimento}) {
        core::campoData(d);
        d->setMaximumWidth(100);
        d->installEventFilter(this);
    }
    raiz->addLayout(f);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), botoes, "bgravar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), botoes, "bcancelar");
    raiz->addLayout(botoes);
    etitular->installEventFilter(this);

    // editingFinished comes from the user's editing and not from setText, so novoCheque and the
    // lookups can fill these fields without starting the checks.
    connect(ecliente, &QLineEdit::editingFinished, this, &Tfrmcheque_avulso::sairCliente);
    connect(ebanco, &QLineEdit::editingFinished, this, &Tfrmcheque_avulso::sairBanco);
    connect(bcliente, &QPushButton::clicked, this, [this] {
        cadastros::Tfrmxloc_cliente janela(this);
        janela.exec();
        core::Tfrmmodulo& m = core::frmmodulo();
        // The search window answers through vretorno1, and an empty value means there is no client
        // to take. The form is then left as it was.
        if (m.vretorno1.isEmpty()) {
            ecliente->setFocus();
            return;
        }
        ecliente->setText(m.vretorno1);
        // Called directly because setText does not emit editingFinished; without it the name and
        // the account would not follow the new code.
        clienteEscolhido();
    });
    connect(bbanco, &QPushButton::clicked, this, [this] {
        if (const auto b = Tfrmloc_banco(this)) {
            ebanco->setText(b->numero);
            lbanco->setText(b->banco);
        }
    });
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcheque_avulso::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The action is added to the dialog itself, so F2 works while the focus is in any of its
    // fields.
    auto* f2 = new QAction(this);
    f2->setShortcut(Qt::Key_F2);
    connect(f2, &QAction::triggered, this, &Tfrmcheque_avulso::gravar);
    addAction(f2);
    resize(600, sizeHint().height());
    // Must come last, since it writes to nearly all the widgets created above.
    novoCheque();
}

// the fields may lose the focus while the window is destroyed
Tfrmcheque_avulso::~Tfrmcheque_avulso() {
    // These two fields have editingFinished connected to slots of this class. Qt deletes the child
    // widgets in the base destructor, after this class's own members are gone, so a late signal
    // would reach a half-destroyed object.
    for (QLineEdit* e : {ecliente, ebanco})
        e->blockSignals(true);
}

// Empties the form, then puts back the sale and the preset client, so a client chosen for the
// previous cheque is not carried over.
void Tfrmcheque_avulso::novoCheque() {
    for (QLineEdit* e : {ecodigo, ecliente, etitular, eemissao, ebanco, eagencia, econta, edata_conta, enumero, evalor,
                         evencimento, eobs1, eobs2})
        e->clear();
    lcliente->clear();
    lbanco->clear();
    evenda->setText(codvenda_);
    ecliente->setText(codcliente_);
    // A failure is reported and the reset goes on, leaving the code blank if codifica was the call
    // that threw. A code is requested on opening and after each accepted cheque, so two accepted
    // cheques mean three requests.
    try {
        core::Tfrmmodulo& m = core::frmmodulo();
        ecodigo->setText(core::codifica(m.econexao2, QStringLiteral("000040")));
        if (!codcliente_.isEmpty())
            lcliente->setText(nomeCliente(m.Conexao, codcliente_));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
    }
    lgravados->setText(cheques_.isEmpty() ? QString()
                                          : QStringLiteral("Cheques gravados: ") + QString::number(cheques_.size()));
    ecodigo->setFocus();
}

// Returns false only for the state Invalida, after warning the user and moving the focus back.
// Other states pass even if they hold no usable date, which is why gravar still looks at
// vencimento.isValid() when a cheque is refused.
bool Tfrmcheque_avulso::conferirData(QLineEdit* e) {
    if (core::lerCampoData(e).estado != core::DataDigitada::Invalida)
        return true;
    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
    e->setFocus();
    return false;
}

// Handles focus changes of the watched fields and then hands the event to the base class, so the
// field still receives it.
bool Tfrmcheque_avulso::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (o == eemissao || o == edata_conta || o == evencimento)
            core::mostrarData(eemissao, QDate::currentDate());
        // A blank holder takes the client's name as the field is entered, ready to be accepted or
        // overwritten.
        if (o == etitular && etitular->text().trimmed().isEmpty())
            etitular->setText(lcliente->text());
    }
    // The visibility test keeps the warning from appearing when a field loses focus because the
    // window is closing. The cast holds because `o` has just been matched against three QLineEdit
    // members.
    if (e->type() == QEvent::FocusOut && (o == eemissao || o == edata_conta || o == evencimento) && isVisible())
        conferirData(static_cast<QLineEdit*>(o));
    return QDialog::eventFilter(o, e);
}

// Checks a typed client code. A blank code is accepted as it is, a code of zeros leads to the
// search button, an unknown one opens the search, and a known one continues in clienteEscolhido.
void Tfrmcheque_avulso::sairCliente() {
    if (!isVisible() || ecliente->text().trimmed().isEmpty())
        return;
    ecliente->setText(core::zerarcodigo(ecliente->text().trimmed(), 6));
    // Compared after zerarcodigo, so the test sees the six-position form of the code and not the
    // text as typed.
    if (ecliente->text() == QLatin1String("000000")) {
        bcliente->setFocus();
        return;
    }
    const QString nome = nomeCliente(core::frmmodulo().Conexao, ecliente->text());
    // An empty name is the sign that the client does not exist. The click runs the same handler as
    // the button, which calls clienteEscolhido itself, hence the return.
    if (nome.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
        bcliente->click();
        return;
    }
    clienteEscolhido();
}

// Common end of both ways to choose a client. It reads the name again because the search button
// arrives here with only the code.
void Tfrmcheque_avulso::clienteEscolhido() {
    core::Tfrmmodulo& m = core::frmmodulo();
    lcliente->setText(nomeCliente(m.Conexao, ecliente->text()));
    const QList<ContaCheque> contas = contasDoCliente(m.Conexao, ecliente->text());
    if (!contas.isEmpty()) {
        // The constructor of the picker clears the vretorno fields before exec runs. That matters
        // after a client search, when vretorno1 still holds the client code, which would otherwise
        // be taken for an account number. The picker is gone after this statement, but its answer
        // stays in the module object.
        Tfrmcheque_conta(contas, this).exec();
        if (!m.vretorno1.isEmpty()) {
            econta->setText(m.vretorno1);
            ebanco->setText(m.vretorno2);
            eagencia->setText(m.vretorno3);
            edata_conta->setText(m.vretorno4);
            if (const auto b = lerBanco(m.Conexao, m.vretorno2))
                lbanco->setText(b->banco);
        }
    }
    // a holder typed by the user is never replaced
    if (etitular->text().trimmed().isEmpty())
        etitular->setText(lcliente->text());
    etitular->setFocus();
}

void Tfrmcheque_avulso::sairBanco() {
    if (!isVisible() || ebanco->text().trimmed().isEmpty())
        return;
    // Normalized first, so that the comparison with 000 and the lookup use the same form of the
    // number that gravar stores.
    ebanco->setText(numeroBanco(ebanco->text()));
    if (ebanco->text() == QLatin1String("000")) {
        bbanco->setFocus();
        return;
    }
    if (const auto b = lerBanco(core::frmmodulo().Conexao, ebanco->text())) {
        lbanco->setText(b->banco);
        eagencia->setFocus();
        return;
    }
    core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    // An unknown number opens the bank picker at once; if nothing is chosen, the typed number
    // stays in the field.
    if (const auto b = Tfrmloc_banco(this)) {
        ebanco->setText(b->numero);
        lbanco->setText(b->banco);
    }
}

// Turns the form into a Cheque and keeps it in cheques_. Any refusal leaves both the list and the
// typed fields untouched, so the user can correct and try again.
void Tfrmcheque_avulso::gravar() {
    // Checked again because F2 does not move the focus, so the date being typed may not have had
    // its focus-out check. The loop stops at the first bad date, giving one warning at a time.
    for (QLineEdit* d : {eemissao, edata_conta, evencimento})
        if (!conferirData(d))
            return;
    Cheque c;
    c.codigo = ecodigo->text();
    c.codcliente = ecliente->text().trimmed();
    c.cliente = lcliente->text();
    c.codvenda = codvenda_;
    c.titular = etitular->text();
    c.emissao = core::lerCampoData(eemissao).data;
    // A blank bank stays an empty string instead of being turned into a number. A typed one is
    // normalized here too, since F2 can come before sairBanco has run.
    c.codbanco = ebanco->text().trimmed().isEmpty() ? QString() : numeroBanco(ebanco->text());
    c.banco = lbanco->text();
    c.agencia = eagencia->text();
    c.conta = econta->text();
    c.data_conta = core::lerCampoData(edata_conta).data;
    c.numero = enumero->text();
    c.vencimento = core::lerCampoData(evencimento).data;
    c.obs1 = eobs1->text();
    c.obs2 = eobs2->text();
    const auto valor = valorDoCampo(evalor);
    // An amount that cannot be read becomes a default Moeda, so conferirCheque judges it along
    // with the other fields.
    c.valor = valor.value_or(Moeda());
    try {
        conferirCheque(c);
    } catch (const Recusa& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        // The exception carries only a text, so the field to focus is worked out from the values:
        // amount first, then due date, otherwise the client. With a zero amount and no due date,
        // the focus goes to the amount.
        if (c.valor.ehZero())
            evalor->setFocus();
        else if (!c.vencimento.isValid())
            evencimento->setFocus();
        else
            ecliente->setFocus();
        return;
    }
    cheques_ << c;
    novoCheque();
}

// Lists the accounts in the order received and keeps a copy in contas_. Clearing the vretorno
// fields first means that closing without a choice leaves vretorno1 empty, which clienteEscolhido
// reads as no account chosen.
Tfrmcheque_conta::Tfrmcheque_conta(const QList<ContaCheque>& contas, QWidget* pai) : QDialog(pai), contas_(contas) {
    setObjectName(QStringLiteral("frmcheque_conta"));
    setWindowTitle(QStringLiteral("CHEQUE | Conta Corrente do Cliente"));
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vretorno1.clear();
    m.vretorno2.clear();
    m.vretorno3.clear();
    m.vretorno4.clear();
    auto* raiz = new QVBoxLayout(this);
    grade = new QTableWidget(static_cast<int>(contas.size()), 5);
    grade->setHorizontalHeaderLabels({QStringLiteral("Conta"), QStringLiteral("Banco"), QStringLiteral("Agência"),
                                      QStringLiteral("Data da Abertura"), QStringLiteral("Cheques")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Row r shows contas[r], and escolher relies on that match to find the account. Sorting the
    // grid would break it.
    for (int r = 0; r < contas.size(); ++r) {
        const ContaCheque& c = contas[r];
        grade->setItem(r, 0, new QTableWidgetItem(c.conta));
        grade->setItem(r, 1, new QTableWidgetItem(c.codbanco));
        grade->setItem(r, 2, new QTableWidgetItem(c.agencia));
        grade->setItem(r, 3, new QTableWidgetItem(core::textoDataCampo(c.data_conta)));
        grade->setItem(r, 4, new QTableWidgetItem(QString::number(c.cheques)));
    }
    // Makes the first row current, so Enter can accept it without any movement.
    if (!contas.isEmpty())
        grade->selectRow(0);
    raiz->addWidget(grade);
    connect(grade, &QTableWidget::cellDoubleClicked, this, [this] { escolher(); });
    resize(560, 260);
}

// Copies the chosen account to the module object before closing with accept. The order is fixed:
// account, bank, agency and opening date, as clienteEscolhido reads them.
void Tfrmcheque_conta::escolher() {
    const int r = grade->currentRow();
    // The current row is -1 when the grid has none, as with an empty list; the window then stays
    // open.
    if (r < 0 || r >= contas_.size())
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vretorno1 = contas_[r].conta;
    m.vretorno2 = contas_[r].codbanco;
    m.vretorno3 = contas_[r].agencia;
    m.vretorno4 = core::textoDataCampo(contas_[r].data_conta);
    accept();
}

// Return and Enter choose the current row, as a double click does. Other keys go to QDialog, so
// Escape still closes the window without a choice.
void Tfrmcheque_conta::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        escolher();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace caixa
