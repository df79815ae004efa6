// The registration screens' base.
#include "core/ui/cadastro.h"
#include "core/ui/campos.h"
#include "core/ui/estilo.h"

#include <QScrollArea>

#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/relatorios.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <utility>

namespace core {

namespace {

// An input being entered is painted light yellow (10550008 = red 248, green 250, blue 160).
const QColor kCorFoco(248, 250, 160);

// The line edit inside a spin box or an editable combo box passes this test too, so prepararCampos
// has to filter those out itself.
bool ehCampo(QObject* o) {
    return qobject_cast<QLineEdit*>(o) || qobject_cast<QComboBox*>(o) || qobject_cast<QAbstractSpinBox*>(o)
        || qobject_cast<QPlainTextEdit*>(o) || qobject_cast<QTextEdit*>(o);
}

// Multi-line editors need Enter for a line break, so eventFilter does not turn it into a move to
// the next field there.
bool ehMemo(QObject* o) { return qobject_cast<QPlainTextEdit*>(o) || qobject_cast<QTextEdit*>(o); }

}  // namespace

// Stacks three parts: the scrolling content that derived screens fill through corpo, the browse
// bar and the save bar. The buttons call the same public methods as the keys in keyPressEvent, so
// a rule placed in one of those methods holds for both.
TelaCadastro::TelaCadastro(const QString& chaveCodigo, QWidget* pai) : QDialog(pai), chaveCodigo_(chaveCodigo) {
    auto* l = new QVBoxLayout(this);
    // the screen's own controls scroll when the desktop is shorter than they
    // are; the button bars below stay in sight
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("conteudo"));
    corpo = new QVBoxLayout(conteudo);
    corpo->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives all spare height to the content; the bars keep their natural height.
    l->addWidget(areaRolavel(conteudo), 1);
    pbotoes = new QWidget;
    pbotoes->setObjectName(QStringLiteral("pbotoes"));
    barraBotoes = new QHBoxLayout(pbotoes);
    barraBotoes->setContentsMargins(0, 0, 0, 0);
    bincluir = new QPushButton(QStringLiteral("F2 | Incluir"));
    balterar = new QPushButton(QStringLiteral("F3 | Alterar"));
    bexcluir = new QPushButton(QStringLiteral("Del | Excluir"));
    blocalizar = new QPushButton(QStringLiteral("F6 | Localizar"));
    bfechar = new QPushButton(QStringLiteral("Sair"));
    bincluir->setObjectName(QStringLiteral("bincluir"));
    balterar->setObjectName(QStringLiteral("balterar"));
    bexcluir->setObjectName(QStringLiteral("bexcluir"));
    blocalizar->setObjectName(QStringLiteral("blocalizar"));
    bfechar->setObjectName(QStringLiteral("bfechar"));
    for (QPushButton* b : {bincluir, balterar, bexcluir, blocalizar})
        barraBotoes->addWidget(b);
    barraBotoes->addStretch();
    barraBotoes->addWidget(bfechar);
    l->addWidget(pbotoes);
    pgravar = new QWidget;
    pgravar->setObjectName(QStringLiteral("pgravar"));
    auto* g = new QHBoxLayout(pgravar);
    g->setContentsMargins(0, 0, 0, 0);
    bgravar = new QPushButton(QStringLiteral("F2 | Gravar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    g->addWidget(bgravar);
    g->addWidget(bcancelar);
    g->addStretch();
    l->addWidget(pgravar);
    // Set by hand to match the initial Navegando state: definirEstado would call the pure virtual
    // aplicarEstado, which has no implementation to run while the base is being constructed.
    pgravar->hide();
    // Push buttons in a QDialog are auto-default, and Enter would then click one of them; here
    // Enter belongs to the move between fields.
    for (QPushButton* b : {bincluir, balterar, bexcluir, blocalizar, bfechar, bgravar, bcancelar})
        b->setAutoDefault(false);
    connect(bincluir, &QPushButton::clicked, this, &TelaCadastro::incluir);
    connect(balterar, &QPushButton::clicked, this, &TelaCadastro::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &TelaCadastro::excluir);
    connect(blocalizar, &QPushButton::clicked, this, &TelaCadastro::localizar);
    connect(bfechar, &QPushButton::clicked, this, &TelaCadastro::reject);
    connect(bgravar, &QPushButton::clicked, this, &TelaCadastro::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &TelaCadastro::cancelar);
}

// Gives false both when the step answers false and when it throws one of the two error types,
// after showing the message. A caller that must tell these apart has to catch inside the step, as
// gravar does. Other exceptions pass through.
bool TelaCadastro::executar(const std::function<bool()>& passo) {
    try {
        return passo();
    } catch (const Erro& e) {
        dialogos().erro(QStringLiteral("Atenção"), e.texto());
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    return false;
}

// Only the savepoint is undone: the derived part of the screen is already destroyed, so the hooks
// that cancelar calls can no longer run.
TelaCadastro::~TelaCadastro() { desfazerPendencias(); }

// Must run before the hook whose writes it covers. In autocommit mode there is no standing
// transaction to protect, so no savepoint is set and the name stays empty. Because
// desfazerPendencias clears the name, each new edit takes the next number: a first edit gets
// CADASTRO_1, and one started from inside it gets CADASTRO_2.
void TelaCadastro::marcarPendencias() {
    if (!temModulo())
        return;
    db::Conexao& c = frmmodulo().Conexao;
    if (!c.aberta() || c.modo() == db::Modo::AutoCommit)
        return;
    // one name per screen: a registration opened from another keeps its own
    static int serie = 0;
    if (pontoSalvamento_.isEmpty())
        pontoSalvamento_ = QStringLiteral("CADASTRO_%1").arg(++serie);
    try {
        c.executar(QStringLiteral("SAVEPOINT ") + pontoSalvamento_);
    } catch (const db::Erro&) {
        // An empty name means that no savepoint exists, and desfazerPendencias then returns at
        // once.
        pontoSalvamento_.clear();
    }
}

void TelaCadastro::desfazerPendencias() {
    if (pontoSalvamento_.isEmpty() || !temModulo())
        return;
    // The name is cleared before any statement runs, so a second call, such as the destructor's
    // after a cancel, does nothing.
    const QString nome = std::exchange(pontoSalvamento_, QString());
    db::Conexao& c = frmmodulo().Conexao;
    if (!c.aberta())
        return;
    try {
        // Undoes only what was written after the savepoint; work already pending in the same
        // transaction before the edit survives. The savepoint itself outlives this statement,
        // hence the release below.
        c.executar(QStringLiteral("ROLLBACK TO SAVEPOINT ") + nome);
    } catch (const db::Erro&) {
        // The savepoint went with a commit made during the edit, so whatever
        // is pending now was written after it, by this edit.
        try {
            c.desfazer();
        } catch (const db::Erro&) {
        }
        return;
    }
    try {
        c.executar(QStringLiteral("RELEASE SAVEPOINT ") + nome);
    } catch (const db::Erro&) {
    }
}

// The state is stored before aplicarEstado runs, so a hook that asks estado() or editando() gets
// the new answer. Exactly one of the two bars is visible afterwards.
void TelaCadastro::definirEstado(EstadoCadastro estado) {
    estado_ = estado;
    pbotoes->setVisible(estado == EstadoCadastro::Navegando);
    pgravar->setVisible(estado != EstadoCadastro::Navegando);
    aplicarEstado(estado);
}

// The draw goes through econexao2, while the savepoint is set on Conexao. That is why an abandoned
// code is handed back by a call of its own, with codigoNovo_ remembering which one.
QString TelaCadastro::sortearCodigo() {
    codigoNovo_ = codifica(frmmodulo().econexao2, chaveCodigo_);
    return codigoNovo_;
}

void TelaCadastro::definirExclusao(const QString& operacao, int nivel) {
    operacaoExclusao_ = operacao;
    nivelExclusao_ = nivel;
}

bool TelaCadastro::liberarSupervisor(const QString& operacao, int nivel) {
    // with no release installed nobody is released
    if (const FuncaoAutentica& autentica = autenticaInstalada(); autentica && autentica(operacao, nivel))
        return true;
    dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
    return false;
}

// The savepoint comes before aoIncluir so that whatever the hook writes can be undone. A false
// answer and a shown error end the same way: pending writes undone, drawn code returned, state
// still browsing. While the hook runs editando() is still false, so a field focused at that moment
// gets its colour but no aoEntrarCampo.
void TelaCadastro::incluir() {
    if (editando())
        return;
    codigoNovo_.clear();
    marcarPendencias();
    if (executar([this] { return aoIncluir(); })) {
        definirEstado(EstadoCadastro::Incluindo);
        return;
    }
    desfazerPendencias();
    // a start that failed after its draw is a cancelled new record
    if (!codigoNovo_.isEmpty()) {
        executar([this] { return devolverCodigoCancelado(frmmodulo().econexao2, chaveCodigo_, codigoNovo_); });
        codigoNovo_.clear();
    }
}

// Same start as incluir but without a code, so a failed start only has writes to undo.
void TelaCadastro::alterar() {
    if (editando())
        return;
    marcarPendencias();
    if (executar([this] { return aoAlterar(); }))
        definirEstado(EstadoCadastro::Editando);
    else
        desfazerPendencias();
}

// A save that does not succeed ends in one of three ways: a plain false from aoGravar keeps the
// edit and its pending writes, RegistroAlterado leaves the edit and reloads the row, and any other
// exception undoes the writes but keeps the operator editing.
void TelaCadastro::gravar() {
    if (!editando())
        return;
    // executar answers false for all the failures, so these flags carry out of the lambda which
    // one it was.
    bool alterado = false, falhou = false;
    const bool gravado = executar([&] {
        try {
            return aoGravar();
        } catch (const RegistroAlterado& e) {
            alterado = true;
            dialogos().aviso(QStringLiteral("Atenção"), e.texto());
            return false;
        } catch (...) {
            falhou = true;
            // Thrown on so that executar still shows the message; this block only notes that
            // writes may be half done.
            throw;
        }
    });
    if (alterado) {
        desfazerPendencias();
        codigoNovo_.clear();
        // Back to browsing before the reload, so aoRecarregar already runs with the panels locked
        // for browsing, and an error in it cannot leave the screen in edit.
        definirEstado(EstadoCadastro::Navegando);
        executar([this] {
            aoRecarregar();
            return true;
        });
        return;
    }
    if (!gravado) {
        // the field the refusal points at may sit on a page not shown
        mostrarCampo(focusWidget());
        // a save that failed half-way leaves nothing for the next commit
        if (falhou) {
            desfazerPendencias();
            // The edit goes on, so it needs a fresh savepoint for the next attempt; the previous
            // one was released by the undo.
            marcarPendencias();
        }
        return;
    }
    // The code now belongs to a saved record; left here, it could be taken for one still to be
    // given back.
    codigoNovo_.clear();
    // This also rolls back after a successful save, so whatever aoGravar writes through Conexao
    // must be committed before it answers true.
    desfazerPendencias();
    definirEstado(EstadoCadastro::Navegando);
}

// Does nothing while browsing, which lets reject call it unconditionally. Each step runs in its
// own executar, so an error while returning the code or in aoCancelar is shown and the screen
// still gets back to browsing.
void TelaCadastro::cancelar() {
    if (!editando())
        return;
    // Only an insert has a code to return; an edit of an existing record must keep its own.
    if (estado_ == EstadoCadastro::Incluindo && !codigoNovo_.isEmpty())
        executar([this] { return devolverCodigoCancelado(frmmodulo().econexao2, chaveCodigo_, codigoNovo_); });
    codigoNovo_.clear();
    executar([this] {
        aoCancelar();
        return true;
    });
    desfazerPendencias();
    definirEstado(EstadoCadastro::Navegando);
}

// The release is asked before the hook, and an empty operation skips it. No savepoint surrounds
// aoExcluir, so the hook itself must commit or undo what it writes.
void TelaCadastro::excluir() {
    if (editando())
        return;
    if (!operacaoExclusao_.isEmpty() && !liberarSupervisor(operacaoExclusao_, nivelExclusao_))
        return;
    executar([this] {
        aoExcluir();
        return true;
    });
}

void TelaCadastro::localizar() {
    if (!editando())
        executar([this] {
            aoLocalizar();
            return true;
        });
}

// QDialog also sends the window's close button here, so that way out gives back the code and
// undoes pending writes as well.
void TelaCadastro::reject() {
    // closing in the middle of an insert is a cancel: the code goes back
    cancelar();
    QDialog::reject();
}

// The screen's own keys are tried first and may therefore override the common ones. F2 and Esc
// depend on the state: save or insert, cancel or close. The other commands are swallowed while
// editing.
void TelaCadastro::keyPressEvent(QKeyEvent* e) {
    if (teclaPropria(e))
        return;
    const bool ed = editando();
    switch (e->key()) {
    case Qt::Key_F2:
        ed ? gravar() : incluir();
        return;
    case Qt::Key_F3:
        if (!ed)
            alterar();
        return;
    case Qt::Key_Delete:
        if (!ed)
            excluir();
        return;
    case Qt::Key_F6:
        if (!ed)
            localizar();
        return;
    // Not left to QDialog, which would close the whole screen on Esc even in the middle of an
    // edit.
    case Qt::Key_Escape:
        ed ? cancelar() : reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// Sees only the children that exist at the time of the call, so it must follow the building of the
// controls. Line edits inside spin boxes and combo boxes are skipped because the outer control
// already gets the filter.
void TelaCadastro::prepararCampos(QWidget* raiz) {
    for (QWidget* w : raiz->findChildren<QWidget*>())
        if ((ehCampo(w) && !(qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parent()))
             && !(qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parent())))
            || qobject_cast<QCheckBox*>(w))
            w->installEventFilter(this);
}

// Orders are applied once, at the first show; one added later has no effect on the tab order.
void TelaCadastro::ordemPropria(const QList<QWidget*>& campos) { ordensProprias_ << campos; }

void TelaCadastro::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (tabulacaoOrdenada_)
        return;
    tabulacaoOrdenada_ = true;
    tabulacaoEmOrdemDeLeitura(this);
    // Laid after the reading order, which would otherwise overwrite it. A list a, b, c links a to
    // b and b to c; a list of one or none links nothing.
    for (const QList<QWidget*>& campos : std::as_const(ordensProprias_))
        for (qsizetype i = 0; i + 1 < campos.size(); ++i)
            QWidget::setTabOrder(campos[i], campos[i + 1]);
}

// A second call for the same field replaces its mask. The field needs no prepararCampos for this,
// since the filter is installed here too.
void TelaCadastro::mascaraAoSair(QLineEdit* campo, const QString& mascara, QChar formatado) {
    mascaras_.insert(campo, Mascara{mascara, formatado});
    campo->installEventFilter(this);
}

// Colouring, masks and the enter and leave hooks only observe the event and let it go on to the
// field; only Enter is consumed.
bool TelaCadastro::eventFilter(QObject* o, QEvent* e) {
    // Enter leaves a check box as it leaves a line edit: the operator typing
    // on would otherwise toggle it with the spaces of the next value
    if (qobject_cast<QCheckBox*>(o) && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !ehCampo(o))
        return QDialog::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::FocusIn: {
        // The palette is saved on each entry, so a colour the screen gave the field meanwhile
        // comes back when it is left.
        paletas_.insert(w, w->palette());
        QPalette p = w->palette();
        p.setColor(QPalette::Base, kCorFoco);
        w->setPalette(p);
        if (editando())
            aoEntrarCampo(w);
        break;
    }
    case QEvent::FocusOut: {
        // Done before the reason is examined: the colour goes off even when a popup takes the
        // focus, and comes on again with the next FocusIn.
        if (paletas_.contains(w))
            w->setPalette(paletas_.take(w));
        // a message box or a menu taking the focus is not leaving the field
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if (!editando() || r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)
            break;
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && mascaras_.contains(w)) {
            const Mascara& m = mascaras_[w];
            const QString t = edit->text();
            // With '/' as the mark, 01022024 is laid into the mask while 01/02/2024 is left alone,
            // so leaving a field twice does not format it twice. Blank text stays as it is.
            if (!t.trimmed().isEmpty() && !t.contains(m.formatado))
                edit->setText(formatarMascara(t, m.mascara));
        }
        aoSairCampo(w);
        break;
    }
    case QEvent::KeyPress: {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !ehMemo(o)) {
            // Moving the focus raises FocusOut on this field, so Enter applies the mask and runs
            // aoSairCampo just as Tab does.
            focusNextChild();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace core
