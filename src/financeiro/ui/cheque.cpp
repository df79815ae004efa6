// The cheque portfolio's screens.
#include "financeiro/ui/cheque.h"

#include "cadastros/ui/loc_contacorrente.h"
#include "cadastros/ui/xloc_cliente.h"
#include "caixa/bancos.h"
#include "caixa/conta_corrente.h"
#include "caixa/movimento_caixa.h"
#include "caixa/ui/apoio_telas.h"
#include "caixa/ui/banco.h"
#include "caixa/ui/cheque_avulso.h"
#include "caixa/ui/contacorrente.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "financeiro/contas_receber.h"
#include "platform/ui/visualizador.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace financeiro {

using caixa::botaoLookup;
using caixa::botaoTela;
using caixa::campo;
using caixa::celula;
using caixa::textoValor;
using caixa::valorDoCampo;
using core::Moeda;

namespace {

// Lists cheques that match a filter and lets the user add, edit, delete, write off and report on
// them through Qt dialogs. The list window keeps the last query result in lista_, and grid row
// numbers index straight into it, so rows and records have to change together. From the selected
// row it opens the record form or the write-off form; once that form is accepted, it either runs
// the filter again or rereads the one record. Both forms gather text, check it and hand a filled
// struct to the storage calls, and they accept only after those calls return without throwing.
// Some lookup windows answer through the shared module's vretorno fields, which are read right
// after exec().
const QString kFormato = QStringLiteral("dd/MM/yyyy");

// An invalid QDate, which is how a cheque with no such date arrives here, becomes an empty string,
// so labels and cells stay blank.
QString textoData(const QDate& d) { return d.isValid() ? d.toString(kFormato) : QString(); }

// Picks the message box by exception type. A Recusa whose erro() is false, and a core::Erro that
// is not a Recusa, are shown as warnings with their own text. A Recusa flagged as an error and
// other exceptions get the error box with the text from textoDaFalha. The !r test in the second
// branch keeps a flagged Recusa from being downgraded to a warning.
void mostrarFalha(const std::exception& e) {
    if (const auto* r = dynamic_cast<const Recusa*>(&e); r && !r->erro())
        core::dialogos().aviso(QStringLiteral("Atenção"), r->texto());
    else if (const auto* c = dynamic_cast<const core::Erro*>(&e); c && !r)
        core::dialogos().aviso(QStringLiteral("Atenção"), c->texto());
    else
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
}

// Collapses the state to two words: 1 is active and every other number counts as written off, so a
// deposited or returned cheque also reads "Baixado".
QString situacaoTexto(int s) { return s == 1 ? QStringLiteral("Ativo") : QStringLiteral("Baixado"); }

}  // namespace

// ---------------------------------------------------------------- record

Tfrmcheque::Tfrmcheque(const ChequeCarteira& c, bool inserindo, QWidget* pai)
    : QDialog(pai), c_(c), inserindo_(inserindo) {
    // Builds the form and fills it from c_, a copy of the caller's record. Edits therefore stay in
    // the widgets until gravar stores them, and cancelling leaves the caller's record as it was.
    // inserindo_ later decides between insert and update when saving.
    setObjectName(QStringLiteral("frmcheque"));
    setWindowTitle(QStringLiteral("CHEQUE | Ficha de Cadastro"));
    auto* raiz = new QVBoxLayout(this);
    paginas = new QTabWidget;
    auto* p1 = new QWidget;
    auto* f = new QFormLayout(p1);
    f->addRow(QStringLiteral("Código:"), ecodigo = campo(6, 90));
    ecodigo->setReadOnly(true);
    auto* cli = new QHBoxLayout;
    cli->addWidget(ecliente = campo(6, 80));
    cli->addWidget(bcliente = botaoLookup());
    cli->addWidget(lcliente = new QLabel, 1);
    f->addRow(QStringLiteral("Cliente:"), cli);
    f->addRow(QStringLiteral("Titular:"), etitular = campo(80));
    f->addRow(QStringLiteral("Emissão:"), eemissao = campo());
    auto* ban = new QHBoxLayout;
    ban->addWidget(ebanco = campo(3, 50));
    ban->addWidget(bbanco = botaoLookup());
    ban->addWidget(lbanco = new QLabel, 1);
    f->addRow(QStringLiteral("Banco:"), ban);
    f->addRow(QStringLiteral("Agência:"), eagencia = campo(8, 100));
    f->addRow(QStringLiteral("Nº Conta:"), econta = campo(15, 160));
    f->addRow(QStringLiteral("Data da Abertura:"), edata_conta = campo());
    f->addRow(QStringLiteral("Nº do Cheque:"), enumero = campo(15, 160));
    f->addRow(QStringLiteral("Valor - R$:"), evalor = campo(0, 140));
    core::campoNumerico(evalor);
    f->addRow(QStringLiteral("Nº da Venda:"), evenda = campo(6, 90));
    f->addRow(QStringLiteral("Vencimento:"), evencimento = campo());
    f->addRow(QStringLiteral("Observações:"), eobs1 = campo(80));
    f->addRow(QString(), eobs2 = campo(80));
    f->addRow(QString(), lsituacao = new QLabel);
    lsituacao->setStyleSheet(QStringLiteral("font-weight: bold; color: navy"));
    // The three date boxes share the same input set-up and are watched by eventFilter, which
    // checks a date when its box loses the focus.
    for (QLineEdit* d : {eemissao, edata_conta, evencimento}) {
        core::campoData(d);
        d->setMaximumWidth(100);
        d->installEventFilter(this);
    }
    // The holder box is watched too, so that eventFilter can offer the client's name when the user
    // enters it empty.
    etitular->installEventFilter(this);
    paginas->addTab(p1, QStringLiteral("F9 |Ficha de Cadastro"));

    // The second tab only displays the write-off history. gravar does not read these boxes, so the
    // dates and destination shown here pass through a save unchanged.
    auto* p2 = new QWidget;
    auto* f2 = new QFormLayout(p2);
    // Adds one read-only row. The box is not kept in a member because nothing needs to reach it
    // after construction.
    auto ro = [&](const QString& rotulo, const QString& texto) {
        auto* e = campo();
        e->setReadOnly(true);
        e->setText(texto);
        f2->addRow(rotulo, e);
    };
    ro(QStringLiteral("1º Depósito:"), textoData(c.data_deposito1));
    ro(QStringLiteral("2º Depósito:"), textoData(c.data_deposito2));
    ro(QStringLiteral("1ª Devolução:"), textoData(c.data_devolucao1));
    ro(QStringLiteral("2ª Devolução:"), textoData(c.data_devolucao2));
    ro(QStringLiteral("Destino:"), c.destino);
    ro(QStringLiteral("Data da Baixa"), textoData(c.data_baixa));
    paginas->addTab(p2, QStringLiteral("F10 | Informações da Baixa"));
    raiz->addWidget(paginas);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), botoes, "bgravar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), botoes, "bcancelar");
    raiz->addLayout(botoes);

    ecodigo->setText(c.codigo);
    ecliente->setText(c.codcliente);
    lcliente->setText(c.cliente);
    etitular->setText(c.titular);
    core::mostrarData(eemissao, c.emissao);
    ebanco->setText(c.codbanco);
    lbanco->setText(c.banco);
    eagencia->setText(c.agencia);
    econta->setText(c.conta);
    core::mostrarData(edata_conta, c.data_conta);
    enumero->setText(c.numero);
    // A zero value is shown as an empty box, so a new cheque starts blank instead of with 0,00.
    // Other values use two decimals and a comma.
    evalor->setText(c.valor.ehZero() ? QString() : c.valor.texto(2, u','));
    evenda->setText(c.codvenda);
    core::mostrarData(evencimento, c.vencimento);
    eobs1->setText(c.obs1);
    eobs2->setText(c.obs2);
    lsituacao->setText(situacaoTexto(c.situacao));

    // editingFinished comes from the user leaving the box or pressing Enter, not from setText.
    // Code that fills the client or bank box must therefore update the matching name label itself.
    connect(ecliente, &QLineEdit::editingFinished, this, &Tfrmcheque::sairCliente);
    connect(ebanco, &QLineEdit::editingFinished, this, &Tfrmcheque::sairBanco);
    // The client lookup answers through vretorno1 of the shared module. An empty value means
    // nothing was chosen and the form stays as it is; otherwise the path is the same as for a
    // typed code that was found.
    connect(bcliente, &QPushButton::clicked, this, [this] {
        cadastros::Tfrmxloc_cliente janela(this);
        janela.exec();
        core::Tfrmmodulo& m = core::frmmodulo();
        if (m.vretorno1.isEmpty())
            return;
        ecliente->setText(m.vretorno1);
        clienteEscolhido();
    });
    // This picker returns the bank directly, so the number and the name are set together and a
    // cancelled pick changes neither.
    connect(bbanco, &QPushButton::clicked, this, [this] {
        if (const auto b = caixa::Tfrmloc_banco(this)) {
            ebanco->setText(b->numero);
            lbanco->setText(b->banco);
        }
    });
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcheque::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, sizeHint().height());
}

// The child edits are destroyed by the base class after this body has run. An edit that loses the
// focus at that point could still emit a signal into a half-destroyed dialog, so the signals are
// blocked first.
Tfrmcheque::~Tfrmcheque() {
    for (QLineEdit* e : {ecliente, ebanco, eemissao, edata_conta, evencimento})
        e->blockSignals(true);
}

// Refuses only the Invalida state; a box in any other state passes, so callers can still receive a
// date that is not valid. On refusal it warns, puts the focus back on the box and returns false so
// that gravar stops.
bool Tfrmcheque::conferirData(QLineEdit* e) {
    if (core::lerCampoData(e).estado != core::DataDigitada::Invalida)
        return true;
    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
    e->setFocus();
    return false;
}

bool Tfrmcheque::eventFilter(QObject* o, QEvent* e) {
    const bool data = o == eemissao || o == edata_conta || o == evencimento;
    if (e->type() == QEvent::FocusIn) {
        if (data && inserindo_)
            core::mostrarData(eemissao, QDate::currentDate());
        // Entering an empty holder box proposes the client's name; a holder already typed is kept.
        if (o == etitular && etitular->text().trimmed().isEmpty())
            etitular->setText(lcliente->text());
    }
    // The isVisible() test prevents a date warning from popping up when the focus leaves because
    // the dialog is closing.
    if (e->type() == QEvent::FocusOut && data && isVisible())
        conferirData(static_cast<QLineEdit*>(o));
    // The filter only observes: the event goes on to the base class, so the edits keep their
    // normal focus behaviour.
    return QDialog::eventFilter(o, e);
}

// F9 and F10 switch tabs and F2 saves. Other keys go to QDialog, which is what makes Esc cancel
// the form.
void Tfrmcheque::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F9) {
        paginas->setCurrentIndex(0);
        return;
    }
    if (e->key() == Qt::Key_F10) {
        paginas->setCurrentIndex(1);
        return;
    }
    if (e->key() == Qt::Key_F2) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Runs when the client box is left. It does nothing on an empty box or while the dialog is hidden,
// because closing the window also ends the edit and must not open a lookup.
void Tfrmcheque::sairCliente() {
    if (!isVisible() || ecliente->text().trimmed().isEmpty())
        return;
    // The typed code is brought to its six-character form before any comparison or query, and the
    // box shows that form.
    ecliente->setText(core::zerarcodigo(ecliente->text().trimmed(), 6));
    // An all-zero code stands for no client, so the focus goes to the lookup button and no query
    // is made.
    if (ecliente->text() == QLatin1String("000000")) {
        bcliente->setFocus();
        return;
    }
    // An empty name means the code is unknown. Clicking the lookup button runs its handler, which
    // calls clienteEscolhido itself, hence the return right after it.
    if (caixa::nomeCliente(core::frmmodulo().Conexao, ecliente->text()).isEmpty()) {
        bcliente->click();
        return;
    }
    clienteEscolhido();
}

// Common end of both ways to pick a client, typed or looked up; it expects ecliente to hold the
// code already. It shows the name, offers the client's known cheque accounts and moves on to the
// holder box.
void Tfrmcheque::clienteEscolhido() {
    core::Tfrmmodulo& m = core::frmmodulo();
    lcliente->setText(caixa::nomeCliente(m.Conexao, ecliente->text()));
    const QList<caixa::ContaCheque> contas = caixa::contasDoCliente(m.Conexao, ecliente->text());
    // The account window opens only when the client has accounts on record. Its choice comes back
    // in four fields: account number, bank number, branch and opening date. The bank's name is not
    // among them and is read separately.
    if (!contas.isEmpty()) {
        caixa::Tfrmcheque_conta(contas, this).exec();
        if (!m.vretorno1.isEmpty()) {
            econta->setText(m.vretorno1);
            ebanco->setText(m.vretorno2);
            eagencia->setText(m.vretorno3);
            edata_conta->setText(m.vretorno4);
            if (const auto b = caixa::lerBanco(m.Conexao, m.vretorno2))
                lbanco->setText(b->banco);
        }
    }
    // Only an empty holder is filled, so changing the client does not overwrite a holder who is
    // someone else.
    if (etitular->text().trimmed().isEmpty())
        etitular->setText(lcliente->text());
    etitular->setFocus();
}

// Runs when the bank box is left, with the same visibility guard as sairCliente. A known number
// fills in the name and moves to the branch, "000" moves to the lookup button, and an unknown
// number opens the picker. If that picker is cancelled, the typed number stays in the box.
void Tfrmcheque::sairBanco() {
    if (!isVisible() || ebanco->text().trimmed().isEmpty())
        return;
    ebanco->setText(caixa::numeroBanco(ebanco->text()));
    if (ebanco->text() == QLatin1String("000")) {
        bbanco->setFocus();
        return;
    }
    if (const auto b = caixa::lerBanco(core::frmmodulo().Conexao, ebanco->text())) {
        lbanco->setText(b->banco);
        eagencia->setFocus();
        return;
    }
    if (const auto b = caixa::Tfrmloc_banco(this)) {
        ebanco->setText(b->numero);
        lbanco->setText(b->banco);
    }
}

// Saves in stages: dates, then the business check, then storage, then the user log. A failed check
// or save returns early with the dialog still open, so the user can correct the entry and try
// again.
void Tfrmcheque::gravar() {
    // Dates are checked again here because F2 can be pressed while a date box still has the focus,
    // before its focus-out check has run.
    for (QLineEdit* d : {eemissao, edata_conta, evencimento})
        if (!conferirData(d))
            return;
    // Starting from c_ keeps the values this form does not edit, such as the code, the state, and
    // the deposit and return dates.
    ChequeCarteira c = c_;
    c.codcliente = ecliente->text().trimmed();
    c.cliente = lcliente->text();
    c.titular = etitular->text();
    c.emissao = core::lerCampoData(eemissao).data;
    c.codbanco = ebanco->text().trimmed();
    c.agencia = eagencia->text();
    c.conta = econta->text();
    c.data_conta = core::lerCampoData(edata_conta).data;
    c.numero = enumero->text();
    c.codvenda = evenda->text().trimmed();
    c.vencimento = core::lerCampoData(evencimento).data;
    c.obs1 = eobs1->text();
    c.obs2 = eobs2->text();
    const auto valor = valorDoCampo(evalor);
    // An empty or unreadable amount becomes zero here, and the later focus choice relies on that.
    // Other amounts are rounded to two decimals.
    c.valor = valor.value_or(Moeda()).arredondar(2);
    try {
        caixa::conferirCheque(c);
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        // The faulty field is on the first tab, so that tab is brought forward before the focus is
        // set. The focus target is picked in order: a zero value first, then a missing due date,
        // otherwise the client. With both value and due date empty, the value box gets it.
        paginas->setCurrentIndex(0);
        (c.valor.ehZero() ? evalor : !c.vencimento.isValid() ? evencimento : ecliente)->setFocus();
        return;
    }
    try {
        core::Tfrmmodulo& m = core::frmmodulo();
        // The save returns the cheque's code, which is kept in c_. inserindo_ tells the storage
        // call whether to add a record or change one.
        c_.codigo = gravarChequeCarteira(m.Conexao, m.econexao2, c, inserindo_);
    } catch (const std::exception& e) {
        mostrarFalha(e);
        return;
    }
    // The log entry is written only after the save succeeded. The last argument is the kind of
    // action: 1 for an inclusion and 2 for a change; the list window uses 3 for a deletion.
    caixa::registrarUsuario((inserindo_ ? QStringLiteral("Incluiu Cheque - Nr: ") : QStringLiteral("Alterou Cheque - Nr: ")) +
                                c.numero + QStringLiteral(" Cliente: ") + c.cliente,
                            inserindo_ ? 1 : 2);
    accept();
}

// ---------------------------------------------------------------- write-off

Tfrmcheque_baixa::Tfrmcheque_baixa(const ChequeCarteira& c, QWidget* pai) : QDialog(pai), c_(c) {
    // Builds the write-off form with its three detail panels hidden; they appear once
    // escolherOpcao knows which reason was picked. No reason is ticked at the start, so gravar has
    // to check for that.
    setObjectName(QStringLiteral("frmcheque_baixa"));
    setWindowTitle(QStringLiteral("CHEQUE | Baixa"));
    auto* raiz = new QVBoxLayout(this);
    auto* cabecalho = new QLabel(QStringLiteral("Cheque Nº %1 — %2 — R$ %3 — %4")
                                     .arg(c.numero, c.cliente, textoValor(c.valor), rotuloCheque(c.situacao)));
    cabecalho->setStyleSheet(QStringLiteral("font-weight: bold"));
    raiz->addWidget(cabecalho);
    auto* gmotivo = new QGroupBox(QStringLiteral("Motivo da Baixa"));
    auto* gl = new QGridLayout(gmotivo);
    motivo = new QButtonGroup(this);
    // The position in this list is the button id and becomes Baixa::opcao when saving. Inserting
    // or reordering entries would change the meaning of each choice, also for the sets in
    // escolherOpcao.
    const QStringList opcoes = {QStringLiteral("&0 - DESFAZER - Baixa"), QStringLiteral("&1 - 1º Deposito"),
                                QStringLiteral("&2 - 2º Depósito"),      QStringLiteral("&3 - Descontado"),
                                QStringLiteral("&4 - 1ª Devolução"),     QStringLiteral("&5 - 2ª Devolução"),
                                QStringLiteral("&6 - Repassado"),        QStringLiteral("&7 - Sustado"),
                                QStringLiteral("&8 - Outros")};
    // Reasons that do not fit the cheque's current state are shown disabled rather than left out,
    // which keeps the ids and the grid positions fixed.
    const QSet<int> bloqueadas = opcoesBloqueadas(c.situacao);
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* r = new QRadioButton(opcoes[i]);
        r->setEnabled(!bloqueadas.contains(i));
        motivo->addButton(r, i);
        // The grid fills column by column, three rows each: option 5 goes to row 5 % 3 = 2, column
        // 5 / 3 = 1.
        gl->addWidget(r, i % 3, i / 3);
    }
    raiz->addWidget(gmotivo);

    gdetalhes = new QGroupBox;
    auto* f = new QFormLayout(gdetalhes);
    f->addRow(QStringLiteral("Data:"), edata = campo());
    core::campoData(edata);
    core::mostrarData(edata, QDate::currentDate());
    f->addRow(QStringLiteral("Destino:"), edestino = campo(50));
    edestino->setText(c.destino);
    f->addRow(QStringLiteral("Observ.:"), eobs1 = campo(80));
    f->addRow(QString(), eobs2 = campo(80));
    eobs1->setText(c.obs1);
    eobs2->setText(c.obs2);
    raiz->addWidget(gdetalhes);

    pconta = new QGroupBox;
    auto* cl = new QHBoxLayout(pconta);
    cl->addWidget(new QLabel(QStringLiteral("Conta Corrente:")));
    cl->addWidget(econta = campo(20, 160));
    cl->addWidget(bconta = botaoLookup());
    cl->addWidget(lbanco = new QLabel, 1);
    econta->setText(c.codconta);
    // The account has two identities: the number the user sees in econta, and the internal code in
    // codigoConta_ used for lookups and entries. sairConta and escolherNaLista must update both
    // together.
    codigoConta_ = c.codconta_corrente;
    raiz->addWidget(pconta);

    pdesconto = new QGroupBox;
    auto* dl = new QHBoxLayout(pdesconto);
    dl->addWidget(new QLabel(QStringLiteral("Desconto:")));
    dl->addWidget(edesconto = campo(0, 120));
    dl->addWidget(new QLabel(QStringLiteral("Líquido:")));
    dl->addWidget(eliquido = campo(0, 120));
    dl->addStretch();
    edesconto->setText(c.desconto.texto(2, u','));
    eliquido->setText(c.liquido.texto(2, u','));
    eliquido->setReadOnly(true);
    raiz->addWidget(pdesconto);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), botoes, "bgravar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), botoes, "bcancelar");
    raiz->addLayout(botoes);
    gdetalhes->hide();
    pconta->hide();
    pdesconto->hide();

    // Lets the user complete one offered bank entry in the entry form and returns the confirmed
    // version. It returns nothing when the account cannot be read or the form is not confirmed,
    // and gravar then leaves that entry out. Being a member, the step can be replaced by the code
    // that owns the dialog.
    completarLancamento = [this](const LancamentoOferecido& o) -> std::optional<LancamentoOferecido> {
        core::Tfrmmodulo& m = core::frmmodulo();
        const auto conta = caixa::lerContaCorrente(m.Conexao, codigoConta_);
        if (!conta)
            return std::nullopt;
        caixa::LancamentoBanco l;
        l.codcontacorrente = codigoConta_;
        l.data = core::lerCampoData(edata).data;
        l.documento = c_.numero;
        l.historico = o.historico;
        l.tipo = o.tipo;
        // The bank entry form works with signed amounts while LancamentoOferecido carries a
        // positive amount plus a type. A "D" entry of 50,00 is handed over as -50,00.
        l.valor = o.tipo == QLatin1String("D") ? -o.valor : o.valor;
        caixa::Tfrmcontacorrente_lancamento2 janela(l, *conta, this);
        janela.exec();
        if (!janela.confirmado())
            return std::nullopt;
        const caixa::LancamentoBanco& f = *janela.confirmado();
        LancamentoOferecido r;
        r.historico = f.historico;
        r.tipo = f.tipo;
        // Undoes the sign on the way back: -50,00 becomes 50,00 again, and the direction is
        // carried by the type the user confirmed.
        r.valor = f.valor < Moeda() ? -f.valor : f.valor;
        r.codconta = f.codconta;
        r.data = f.data;
        r.documento = f.documento;
        return r;
    };

    // idClicked is emitted for clicks, not for setChecked, so escolherOpcao can tick a button
    // without calling itself again.
    connect(motivo, &QButtonGroup::idClicked, this, &Tfrmcheque_baixa::escolherOpcao);
    connect(econta, &QLineEdit::editingFinished, this, &Tfrmcheque_baixa::sairConta);
    connect(bconta, &QPushButton::clicked, this, &Tfrmcheque_baixa::escolherNaLista);
    connect(edesconto, &QLineEdit::editingFinished, this, &Tfrmcheque_baixa::sairDesconto);
    // Enter in the destination box goes to the discount when that panel is showing, otherwise
    // straight to the save button.
    connect(edestino, &QLineEdit::returnPressed, this,
            [this] { (pdesconto->isVisible() ? static_cast<QWidget*>(edesconto) : bgravar)->setFocus(); });
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcheque_baixa::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // F2 is a window shortcut here, so it works whichever child has the focus.
    auto* f2 = new QAction(this);
    f2->setShortcut(Qt::Key_F2);
    connect(f2, &QAction::triggered, this, &Tfrmcheque_baixa::gravar);
    addAction(f2);
    resize(620, sizeHint().height());
}

// As in the record form, signals are blocked before the children are destroyed. Otherwise leaving
// the account box during teardown could run sairConta and open the account list.
Tfrmcheque_baixa::~Tfrmcheque_baixa() {
    for (QLineEdit* e : {econta, edesconto})
        e->blockSignals(true);
}

// Shows the panels the chosen reason needs. Undo (0) hides them all and goes to the save button;
// option 3 shows details, account and discount; option 6 shows details and discount without the
// account. gravar relies on this visibility to decide what to validate and send.
void Tfrmcheque_baixa::escolherOpcao(int opcao) {
    // Ticks the button when the method is called from code instead of by a click; an id with no
    // button is ignored.
    if (QAbstractButton* b = motivo->button(opcao); b && !b->isChecked())
        b->setChecked(true);
    gdetalhes->setVisible(opcao != 0);
    pconta->setVisible(QSet<int>{1, 2, 3, 4, 5, 7}.contains(opcao));
    pdesconto->setVisible(QSet<int>{3, 6, 8}.contains(opcao));
    if (opcao == 0)
        bgravar->setFocus();
    else
        edata->setFocus();
}

// Picks the account from the full list and sets code, number and bank name as one unit. Cancelling
// leaves the previous account in place.
void Tfrmcheque_baixa::escolherNaLista() {
    cadastros::Tfrmloc_contacorrente janela(this);
    janela.exec();
    if (const auto l = janela.escolhido()) {
        codigoConta_ = l->value(QStringLiteral("CODIGO")).toString();
        econta->setText(l->value(QStringLiteral("CONTA")).toString());
        lbanco->setText(l->value(QStringLiteral("BANCO")).toString());
    }
}

// Resolves the typed account number to its internal code. Clearing the box also clears the code,
// so an old account cannot stay attached behind an empty box. An unknown number opens the list.
void Tfrmcheque_baixa::sairConta() {
    if (!isVisible())
        return;
    const QString conta = econta->text().trimmed();
    if (conta.isEmpty()) {
        codigoConta_.clear();
        lbanco->clear();
        bconta->setFocus();
        return;
    }
    if (const auto c = caixa::localizarContaPorNumero(core::frmmodulo().Conexao, conta)) {
        codigoConta_ = c->codigo;
        lbanco->setText(c->banco);
        return;
    }
    escolherNaLista();
}

// Net is face value minus discount: 500,00 with a discount of 12,50 shows 487,50. An unreadable
// discount leaves the net as it was. The net box is for display only, since gravar passes on just
// the discount.
void Tfrmcheque_baixa::sairDesconto() {
    if (const auto d = valorDoCampo(edesconto))
        eliquido->setText((c_.valor - *d).texto(2, u','));
}

// Validates the choice, gathers the optional bank entries and then writes everything in one call
// to baixarCheque. Nothing is stored before that call, so each earlier return leaves the cheque
// untouched.
void Tfrmcheque_baixa::gravar() {
    const int opcao = motivo->checkedId();
    // checkedId() is -1 while no reason is ticked.
    if (opcao < 0) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Selecione uma opção!"));
        return;
    }
    Baixa b;
    b.opcao = opcao;
    b.data = core::lerCampoData(edata).data;
    b.destino = edestino->text();
    b.obs1 = eobs1->text();
    b.obs2 = eobs2->text();
    const auto desconto = valorDoCampo(edesconto);
    // The discount has to be readable only when its panel is showing. With the panel hidden, an
    // unreadable text simply counts as zero below.
    if (pdesconto->isVisible() && !desconto) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor inválido!"));
        edesconto->setFocus();
        return;
    }
    b.desconto = desconto.value_or(Moeda()).arredondar(2);
    // Undoing a write-off needs no date, and its date box is hidden, so only the other options
    // insist on one.
    if (opcao != 0 && !b.data.isValid()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        edata->setFocus();
        return;
    }
    // The account is passed on only if its panel is showing and a number is present. For option 6,
    // for example, both account fields stay empty even when the cheque already had an account.
    if (pconta->isVisible() && !econta->text().trimmed().isEmpty()) {
        b.codconta_corrente = codigoConta_;
        b.codconta = econta->text().trimmed();
    }
    QList<LancamentoOferecido> lancamentos;
    // lancamentosDaBaixa decides which bank entries suit this write-off. When it offers none, the
    // user is not asked; answering no leaves the list empty and the write-off still goes ahead.
    const QList<LancamentoOferecido> oferecidos = lancamentosDaBaixa(c_, b);
    if (!oferecidos.isEmpty() &&
        core::dialogos().pergunta(QStringLiteral("Aviso"),
                                  QStringLiteral("Deseja fazer um lançamento da movimento de Conta Corrente?"))) {
        core::Tfrmmodulo& m = core::frmmodulo();
        // Entries need an account that exists. Without one the user is warned, and the write-off
        // continues with no bank entries.
        if (b.codconta_corrente.isEmpty() || !caixa::lerContaCorrente(m.Conexao, b.codconta_corrente)) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Conta Corrente não encontrada no sistema!"));
        } else {
            // Each offered entry is completed on its own; one that is cancelled is dropped while
            // the others are kept.
            for (const LancamentoOferecido& o : oferecidos)
                if (const auto l = completarLancamento(o))
                    lancamentos << *l;
        }
    }
    try {
        core::Tfrmmodulo& m = core::frmmodulo();
        // The state the form was opened with goes along with the code, next to the new data and
        // the confirmed entries.
        baixarCheque(m.Conexao, m.econexao2, c_.codigo, c_.situacao, b, lancamentos);
    } catch (const std::exception& e) {
        mostrarFalha(e);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- reports

Tfrmlista_cheque2::Tfrmlista_cheque2(QWidget* pai) : QDialog(pai) {
    // Builds the report criteria. The combo positions are sent as numbers by visualizar, so the
    // order of their items is part of the contract with gerarRelatorioCheques.
    setObjectName(QStringLiteral("frmlista_cheque2"));
    setWindowTitle(QStringLiteral("CHEQUE | Relatórios"));
    // Showing the finished document goes through a replaceable member; by default it opens the
    // report viewer under this window's title.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    auto combo = [&](const QString& rotulo, const QStringList& itens) {
        auto* c = new QComboBox;
        c->addItems(itens);
        c->setMinimumWidth(300);
        f->addRow(rotulo, c);
        return c;
    };
    combo_relatorio = combo(QStringLiteral("Relatório:"),
                            {QStringLiteral("RELAÇÃO SINTÉTICA"), QStringLiteral("RELAÇÃO AGRUPADA POR CLIENTE")});
    ccliente = combo(QStringLiteral("Cliente:"), {QStringLiteral("TODOS"), QStringLiteral("SELECIONAR")});
    cbanco = combo(QStringLiteral("Banco:"), {QStringLiteral("TODOS"), QStringLiteral("SELECIONAR")});
    csituacao = combo(QStringLiteral("Situação:"),
                      {QStringLiteral("TODOS"), QStringLiteral("ATIVO"), QStringLiteral("BAIXADO"),
                       QStringLiteral("DEPOSITADO - 1ª VEZ"), QStringLiteral("DEPOSITADO - 2ª VEZ"),
                       QStringLiteral("DESCONTADO"), QStringLiteral("DEVOLVIDO - 1ª VEZ"),
                       QStringLiteral("DEVOLVIDO - 2ª VEZ"), QStringLiteral("REPASSADO"), QStringLiteral("SUSTADO"),
                       QStringLiteral("OUTROS")});
    cperiodo = combo(QStringLiteral("Período:"), {QStringLiteral("DATA DE VENCIMENTO"), QStringLiteral("DATA DA EMISSAO"),
                                                  QStringLiteral("DATA DA BAIXA")});
    // The period defaults to the general cash box's date when it can be read and is valid,
    // otherwise to today. A failed read is swallowed on purpose, since it only costs a default and
    // should not stop the window from opening.
    QDate data = QDate::currentDate();
    try {
        if (const auto geral = caixa::lerCaixa(core::frmmodulo().Conexao, caixa::kCaixaGeral); geral && geral->data.isValid())
            data = geral->data;
    } catch (const std::exception&) {
    }
    caixa::camposPeriodo(f, data, einicio, efim);
    raiz->addLayout(f);
    caixa::rodapeVisualizar(raiz, bvisualizar, bfechar);
    core::filtroSelecionar(ccliente, [this] { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_cliente>(this); });
    // Supplies the text for a chosen bank as number, space, name. An empty optional reports that
    // the pick was cancelled.
    core::filtroSelecionar(cbanco, [this]() -> std::optional<QString> {
        if (const auto b = caixa::Tfrmxloc_banco(this))
            return b->numero + QLatin1Char(' ') + b->banco;
        return std::nullopt;
    });
    connect(bvisualizar, &QPushButton::clicked, this, &Tfrmlista_cheque2::visualizar);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, sizeHint().height());
}

// Copies the criteria into a RelatorioCheques, generates the report and shows it. Client and bank
// travel as the combo's current text, while state and period travel as indexes. The window stays
// open afterwards, also after a failure, so another report can be run.
void Tfrmlista_cheque2::visualizar() {
    RelatorioCheques r;
    r.agrupadoPorCliente = combo_relatorio->currentIndex() == 1;
    r.cliente = ccliente->currentText();
    r.banco = cbanco->currentText();
    r.situacao = csituacao->currentIndex();
    r.textoSituacao = csituacao->currentText();
    r.periodo = cperiodo->currentIndex();
    r.de = einicio->date();
    r.ate = efim->date();
    try {
        core::Tfrmmodulo& m = core::frmmodulo();
        mostrar(gerarRelatorioCheques(m.Conexao, m.ConexaoLocal, r));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
    }
}

// ---------------------------------------------------------------- list

Tfrmcheque_menu::Tfrmcheque_menu(QWidget* pai) : QDialog(pai) {
    // Builds the list window and ends by calling filtrar, so it opens already filled. That call
    // has to come last because it uses the grid, the filter boxes and the total labels.
    setObjectName(QStringLiteral("frmcheque_menu"));
    setWindowTitle(QStringLiteral("CHEQUES | Relação"));
    auto* raiz = new QVBoxLayout(this);
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Cliente:")));
    ecliente = campo(60, 260);
    ecliente->setObjectName(QStringLiteral("ecliente"));
    filtro->addWidget(ecliente);
    filtro->addWidget(bcliente = botaoLookup());
    filtro->addWidget(new QLabel(QStringLiteral("Número:")));
    ENUMERO = campo(15, 110);
    ENUMERO->setText(QStringLiteral("000000"));
    filtro->addWidget(ENUMERO);
    filtro->addWidget(new QLabel(QStringLiteral("Vencimento:")));
    // The wide starting range lets the first search run without the user having to narrow the due
    // dates.
    DateEdit1 = new QDateEdit(QDate(1900, 1, 1));
    DateEdit2 = new QDateEdit(QDate(2100, 12, 31));
    for (QDateEdit* d : {DateEdit1, DateEdit2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(kFormato);
        filtro->addWidget(d);
    }
    filtro->addWidget(new QLabel(QStringLiteral("Situação:")));
    combo_situacao = new QComboBox;
    // filtrar casts the index of this combo to SituacaoCheques, so the items must follow the order
    // of that enum. The first one, Ativos, is the starting filter.
    combo_situacao->addItems({QStringLiteral("Ativos"), QStringLiteral("Baixados"), QStringLiteral("1º Depósito"),
                              QStringLiteral("2º Depósito"), QStringLiteral("Descontado"), QStringLiteral("1º Devolução"),
                              QStringLiteral("2º Devolução"), QStringLiteral("Repassado"), QStringLiteral("Sustado"),
                              QStringLiteral("Outros"), QStringLiteral("Todos")});
    filtro->addWidget(combo_situacao);
    bfiltrar = botaoTela(QStringLiteral("Filtrar"), filtro, "bfiltrar");
    bfiltrar->setToolTip(QStringLiteral("Filtrar"));
    filtro->addStretch();
    raiz->addLayout(filtro);

    grade = new QTableWidget(0, 9);
    grade->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Número"), QStringLiteral("Cliente"),
                                      QStringLiteral("Titular"), QStringLiteral("Banco"), QStringLiteral("Agência"),
                                      QStringLiteral("Nº Conta"), QStringLiteral("Valor-R$"), QStringLiteral("Situação")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    raiz->addWidget(grade, 1);

    auto* info = new QGridLayout;
    // Adds a caption and its bold value label, and returns the value label. Each logical column
    // takes two grid columns: the total at (1, 3) puts its caption in column 6 and its value in
    // column 7.
    auto rotulo = [&](int linha, int coluna, const QString& texto) {
        info->addWidget(new QLabel(texto), linha, coluna * 2);
        auto* l = new QLabel;
        l->setStyleSheet(QStringLiteral("font-weight: bold"));
        info->addWidget(l, linha, coluna * 2 + 1);
        return l;
    };
    ldep1 = rotulo(0, 0, QStringLiteral("1º Depósito:"));
    ldep2 = rotulo(0, 1, QStringLiteral("2º Depósito:"));
    ldev1 = rotulo(0, 2, QStringLiteral("1ª Devolução:"));
    ldev2 = rotulo(0, 3, QStringLiteral("2ª Devolução:"));
    ldestino = rotulo(1, 0, QStringLiteral("Destino:"));
    lbaixa = rotulo(1, 1, QStringLiteral("Baixa:"));
    lquantidade = rotulo(1, 2, QStringLiteral("Quantidade de Cheques:"));
    ltotal = rotulo(1, 3, QStringLiteral("Total:"));
    raiz->addLayout(info);

    auto* botoes = new QHBoxLayout;
    bincluir = botaoTela(QStringLiteral("F2 | Incluir"), botoes, "bincluir");
    balterar = botaoTela(QStringLiteral("F3 | Alterar"), botoes, "balterar");
    bexcluir = botaoTela(QStringLiteral("Del | Excluir"), botoes, "bexcluir");
    bbaixar = botaoTela(QStringLiteral("F8 | Baixar"), botoes, "bbaixar");
    brelatorio = botaoTela(QStringLiteral("F7 | Relatórios"), botoes, "brelatorio");
    blocalizar = botaoTela(QStringLiteral("F6 | Localizar"), botoes, "blocalizar");
    botoes->addStretch();
    bfechar = botaoTela(QStringLiteral("ESC | Sair"), botoes, "bfechar");
    raiz->addLayout(botoes);

    ecliente->installEventFilter(this);
    connect(ecliente, &QLineEdit::returnPressed, this, &Tfrmcheque_menu::sairCliente);
    connect(ENUMERO, &QLineEdit::returnPressed, this, [this] { DateEdit1->setFocus(); });
    // The lookup returns code and name in two fields, joined here as code, space, name. filtrar
    // and sairCliente both depend on the code being the first six characters.
    connect(bcliente, &QPushButton::clicked, this, [this] {
        cadastros::Tfrmxloc_cliente janela(this);
        janela.exec();
        core::Tfrmmodulo& m = core::frmmodulo();
        if (!m.vretorno1.isEmpty())
            ecliente->setText(m.vretorno1 + QLatin1Char(' ') + m.vretorno2);
    });
    // Keeps the detail labels in step with the selected row, whether the user or the code moves
    // the selection.
    connect(grade, &QTableWidget::currentCellChanged, this, [this] { mostrarAtual(); });
    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmcheque_menu::filtrar);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmcheque_menu::incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmcheque_menu::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmcheque_menu::excluir);
    connect(bbaixar, &QPushButton::clicked, this, &Tfrmcheque_menu::baixar);
    connect(brelatorio, &QPushButton::clicked, this, &Tfrmcheque_menu::relatorios);
    connect(blocalizar, &QPushButton::clicked, this, [this] { ecliente->setFocus(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(1200, 620);
    filtrar();
}

Tfrmcheque_menu::~Tfrmcheque_menu() = default;

// Runs on Enter in the client box and accepts a code or a name. It tries the text as a code first,
// then as a name, and falls back to the lookup window when the name is ambiguous. An empty box
// means no client filter.
void Tfrmcheque_menu::sairCliente() {
    const QString texto = ecliente->text().trimmed();
    if (texto.isEmpty()) {
        ENUMERO->setFocus();
        return;
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    // Only the first six characters are tried as a code, so a box already holding "000012 ANA"
    // resolves to 000012 again when Enter is pressed a second time.
    const QString codigo = core::zerarcodigo(texto.left(6), 6);
    const QString nome = caixa::nomeCliente(m.Conexao, codigo);
    if (!nome.isEmpty()) {
        ecliente->setText(codigo + QLatin1Char(' ') + nome);
        ENUMERO->setFocus();
        return;
    }
    // A limit of two is enough here: it tells a single match, which is taken at once, from
    // several, which need the lookup.
    const QList<ClienteReceber> porNome = clientesPorNome(m.Conexao, texto.toUpper(), 2);
    if (porNome.size() == 1) {
        ecliente->setText(porNome[0].CODIGO + QLatin1Char(' ') + porNome[0].NOME);
        ENUMERO->setFocus();
        return;
    }
    if (porNome.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Cliente não encontrado! Favor verificar!"));
        return;
    }
    bcliente->click();
}

// Returns the record behind the current row, or null when no row is current or the row lies
// outside the list. The pointer refers into lista_, so it must not be used after the list has been
// replaced or shortened.
const ChequeCarteira* Tfrmcheque_menu::atual() const {
    const int r = grade->currentRow();
    return r >= 0 && r < lista_.linhas.size() ? &lista_.linhas[r] : nullptr;
}

// Fills the detail labels from the current record, or blanks them when there is none, so that
// details of a removed cheque do not linger.
void Tfrmcheque_menu::mostrarAtual() {
    const ChequeCarteira* c = atual();
    ldep1->setText(c ? textoData(c->data_deposito1) : QString());
    ldep2->setText(c ? textoData(c->data_deposito2) : QString());
    ldev1->setText(c ? textoData(c->data_devolucao1) : QString());
    ldev2->setText(c ? textoData(c->data_devolucao2) : QString());
    ldestino->setText(c ? c->destino : QString());
    lbaixa->setText(c ? textoData(c->data_baixa) : QString());
}

// Reads the filter boxes, queries, and rebuilds the grid and the totals. If the query throws, the
// method returns before touching the grid, so the previous result stays on screen and still
// matches lista_.
void Tfrmcheque_menu::filtrar() {
    FiltroCheques f;
    // the box holds the code and the name once a client is found
    f.cliente = ecliente->text().trimmed().isEmpty() ? QString() : ecliente->text().left(6);
    f.numero = ENUMERO->text();
    f.de = DateEdit1->date();
    f.ate = DateEdit2->date();
    f.situacao = static_cast<SituacaoCheques>(combo_situacao->currentIndex());
    try {
        lista_ = listarCheques(core::frmmodulo().Conexao, f);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
        return;
    }
    // The grid is resized after lista_ has been replaced. Selection signals sent meanwhile already
    // see the new list, and the bounds check in atual() covers rows that no longer exist.
    grade->setRowCount(int(lista_.linhas.size()));
    for (int r = 0; r < lista_.linhas.size(); ++r) {
        const ChequeCarteira& c = lista_.linhas[r];
        grade->setItem(r, 0, celula(textoData(c.vencimento)));
        grade->setItem(r, 1, celula(c.numero));
        grade->setItem(r, 2, celula(c.cliente));
        grade->setItem(r, 3, celula(c.titular));
        grade->setItem(r, 4, celula(c.banco));
        grade->setItem(r, 5, celula(c.agencia));
        grade->setItem(r, 6, celula(c.conta));
        grade->setItem(r, 7, celula(textoValor(c.valor), true));
        grade->setItem(r, 8, celula(situacaoTexto(c.situacao)));
    }
    grade->resizeColumnsToContents();
    // The client column takes up the spare width after the other columns have been fitted to their
    // content.
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    if (!lista_.linhas.isEmpty())
        grade->selectRow(0);
    // Called explicitly because the current cell may not change between two searches: if it was
    // already in row 0, no signal is sent although the record behind it is a different one.
    mostrarAtual();
    lquantidade->setText(QString::number(lista_.linhas.size()));
    ltotal->setText(textoValor(lista_.total));
}

// Prepares a new record in state 1, active, and obtains its code before the form opens so the form
// can show it. If no code can be obtained, the form is not opened.
void Tfrmcheque_menu::incluir() {
    ChequeCarteira c;
    c.situacao = 1;
    try {
        c.codigo = core::codifica(core::frmmodulo().econexao2, QStringLiteral("000040"));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
        return;
    }
    Tfrmcheque janela(c, true, this);
    if (janela.exec() == QDialog::Accepted)
        filtrar();
}

// Opens the form on its own copy of the current record. An accepted edit reruns the whole filter,
// since the change may move the cheque out of the current selection or alter the totals.
void Tfrmcheque_menu::alterar() {
    const ChequeCarteira* c = atual();
    if (!c) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return;
    }
    Tfrmcheque janela(*c, false, this);
    if (janela.exec() == QDialog::Accepted)
        filtrar();
}

// Deletes the current cheque after a supervisor's release; without a selected row it returns
// silently.
void Tfrmcheque_menu::excluir() {
    const ChequeCarteira* c = atual();
    if (!c)
        return;
    if (!caixa::liberarSupervisor(QStringLiteral("Excluir cheque"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    // The record is copied because c points into lista_, and the code, number and client are
    // needed for the deletion and the log.
    const ChequeCarteira copia = *c;
    const int linha = grade->currentRow();
    try {
        excluirChequeCarteira(core::frmmodulo().Conexao, copia.codigo);
        caixa::registrarUsuario(QStringLiteral("Excluiu Cheque - Nr: ") + copia.numero + QStringLiteral(" CodCliente: ") +
                                    copia.codcliente,
                                3);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
        return;
    }
    // the row leaves the list; the totals stay as they were until the next filter
    lista_.linhas.removeAt(linha);
    // The record was taken out of lista_ first, so signals sent while the grid row goes away can
    // meet row numbers that do not line up yet. The mostrarAtual() call afterwards sets the labels
    // from the final state.
    grade->removeRow(linha);
    mostrarAtual();
}

// Opens the write-off form on the current cheque after a supervisor's release. The form hands no
// record back, so after acceptance the cheque is read again by its code and only its own row is
// refreshed.
void Tfrmcheque_menu::baixar() {
    const ChequeCarteira* c = atual();
    if (!c)
        return;
    if (!caixa::liberarSupervisor(QStringLiteral("Baixar cheque"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    // The row number is kept so that the record can be found in lista_ by index after the modal
    // form closes.
    const int linha = grade->currentRow();
    if (Tfrmcheque_baixa(*c, this).exec() != QDialog::Accepted)
        return;
    // the row shows its new state; the list and its totals stay until the next filter
    if (const auto novo = lerChequeCarteira(core::frmmodulo().Conexao, lista_.linhas[linha].codigo)) {
        lista_.linhas[linha] = *novo;
        grade->setItem(linha, 8, celula(situacaoTexto(novo->situacao)));
        mostrarAtual();
    }
}

// Entering the box by Tab, mouse or F6 clears it. Returning from a message or lookup keeps the
// text, so a name that was not found can be corrected and a client just picked is not wiped.
bool Tfrmcheque_menu::eventFilter(QObject* o, QEvent* e) {
    // a new search starts from an empty client box
    // (not when the window itself comes back from a message or a lookup)
    if (o == ecliente && e->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
        ecliente->clear();
    return QDialog::eventFilter(o, e);
}

// The dialog is a temporary that lives until exec() returns, so each opening starts with default
// criteria.
void Tfrmcheque_menu::relatorios() { Tfrmlista_cheque2(this).exec(); }

// Handles the keys named on the buttons. It receives only keys the focused child did not use, so
// Delete pressed inside a text box edits the text and does not remove a cheque. Esc reaches
// QDialog and closes the window.
void Tfrmcheque_menu::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: incluir(); return;
    case Qt::Key_F3: alterar(); return;
    case Qt::Key_Delete: excluir(); return;
    case Qt::Key_F8: baixar(); return;
    case Qt::Key_F7: relatorios(); return;
    case Qt::Key_F6: ecliente->setFocus(); return;
    default: QDialog::keyPressEvent(e);
    }
}

}  // namespace financeiro
