// The users screen.
#include "app/frmusuario.h"

#include "caixa/ui/cadastros_caixa.h"

#include "core/acesso.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/localizar_registro.h"
#include "cadastros/localizar.h"
#include "cadastros/ui/loc_funci.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "db/modelo_tabela.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace core {

namespace {

// The comparison is exact: "SIM" is blue, "NAO" is red, and anything else, such as "sim" or an
// empty answer, is dark green.
QColor corAcesso(const QString& a) {
    if (a == QStringLiteral("SIM"))
        return Qt::blue;
    if (a == QStringLiteral("NAO"))
        return Qt::red;
    return Qt::darkGreen;
}

// An edit being entered is painted light yellow (10550008 = red 248, green 250, blue 160).
const QColor kCorFoco(248, 250, 160);

}  // namespace

// nullopt means that no desk was chosen; callers then leave the desk field unchanged. Database
// errors are left for them to catch.
std::optional<QString> escolherCaixa(db::Conexao& conexao, QWidget* pai) {
    const auto c = caixa::Tfrmloc_caixa(conexao, pai);
    if (!c)
        return std::nullopt;
    return c->codigo;
}

// Lays out the user list, the record form with its grid of rights and two button rows, connects
// them, and ends in browsing mode with the list loaded. Reading the list needs the main connection
// open already.
Tfrmusuario::Tfrmusuario(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmusuario"));
    setWindowTitle(QStringLiteral("USUÁRIOS | Gerenciamento"));
    resize(800, 560);
    auto* l = new QVBoxLayout(this);
    auto* corpo = new QHBoxLayout;
    lista = new QTableWidget(0, 2);
    lista->setHorizontalHeaderLabels({QStringLiteral("CÓDIGO"), QStringLiteral("USUÁRIO")});
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    corpo->addWidget(lista, 1);
    pficha = new QWidget;
    pficha->setObjectName(QStringLiteral("pficha"));
    auto* f = new QFormLayout(pficha);
    ecodigo = new QLineEdit;
    ecodigo->setReadOnly(true);
    eusuario = new QLineEdit;
    eusuario->setMaxLength(kTamanhoMaximoLogin);
    campoMaiusculas(eusuario);
    esenha = new QLineEdit;
    esenha->setMaxLength(kTamanhoMaximoSenha);
    esenha->setEchoMode(QLineEdit::Password);
    // The password takes digits only. An empty text matches as well, which alterar() relies on to
    // mean that the password is unchanged.
    esenha->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), esenha));
    enivel = new QLineEdit;
    ecodvendedor = new QLineEdit;
    evendedor = new QLineEdit;
    evendedor->setReadOnly(true);
    evendedor->setFocusPolicy(Qt::NoFocus);
    ecod_caixa = new QLineEdit;
    ecod_caixa->setMaxLength(6);
    f->addRow(QStringLiteral("Código:"), ecodigo);
    f->addRow(QStringLiteral("Usuário:"), eusuario);
    f->addRow(QStringLiteral("Senha:"), esenha);
    f->addRow(QStringLiteral("Nível:"), enivel);
    blocvendedor = new QPushButton(QStringLiteral("..."));
    bloccaixa = new QPushButton(QStringLiteral("..."));
    auto* vend = new QHBoxLayout;
    vend->addWidget(ecodvendedor);
    vend->addWidget(blocvendedor);
    vend->addWidget(evendedor, 2);
    f->addRow(QStringLiteral("Vendedor:"), vend);
    auto* caixa = new QHBoxLayout;
    caixa->addWidget(ecod_caixa);
    caixa->addWidget(bloccaixa);
    caixa->addStretch();
    f->addRow(QStringLiteral("Caixa Pad:"), caixa);
    // The lookup buttons take neither focus nor Enter, so the keyboard path runs from field to
    // field without stopping on them.
    for (QPushButton* b : {blocvendedor, bloccaixa}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // evendedor is left out: it takes no focus and is filled from the salesman lookup.
    for (QLineEdit* e : {ecodigo, eusuario, esenha, enivel, ecodvendedor, ecod_caixa})
        e->installEventFilter(this);
    connect(blocvendedor, &QPushButton::clicked, this, &Tfrmusuario::localizarVendedor);
    connect(bloccaixa, &QPushButton::clicked, this, [this] {
        try {
            if (const auto codigo = escolherCaixa(frmmodulo().Conexao, this))
                ecod_caixa->setText(*codigo);
        } catch (const db::Erro& e) {
            dialogos().erro(QStringLiteral("Erro"), e.texto());
        }
    });
    direitos = new QTableWidget(0, 2);
    direitos->setHorizontalHeaderLabels({QStringLiteral("FUNÇÃO"), QStringLiteral("ACESSO")});
    direitos->horizontalHeader()->setStretchLastSection(true);
    f->addRow(direitos);
    corpo->addWidget(pficha, 2);
    l->addLayout(corpo);
    auto* navegacao = new QHBoxLayout;
    bincluir = new QPushButton(QStringLiteral("F2 | Incluir"));
    balterar = new QPushButton(QStringLiteral("F3 | Alterar"));
    bexcluir = new QPushButton(QStringLiteral("Del | Excluir"));
    bsimtodos = new QPushButton(QStringLiteral("F4 | Sim Todos"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    for (QPushButton* b : {bincluir, balterar, bexcluir, bsimtodos, bsair}) {
        b->setAutoDefault(false);
        navegacao->addWidget(b);
    }
    l->addLayout(navegacao);
    pgravar = new QWidget;
    pgravar->setObjectName(QStringLiteral("pgravar"));
    auto* g = new QHBoxLayout(pgravar);
    bgravar = new QPushButton(QStringLiteral("F2 | Gravar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    auto* bsimEdicao = new QPushButton(QStringLiteral("F4 | Sim para Todos"));
    for (QPushButton* b : {bgravar, bcancelar, bsimEdicao}) {
        b->setAutoDefault(false);
        g->addWidget(b);
    }
    l->addWidget(pgravar);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmusuario::incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmusuario::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmusuario::excluir);
    connect(bsimtodos, &QPushButton::clicked, this, &Tfrmusuario::simTodos);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmusuario::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmusuario::cancelar);
    // while editing, every answer becomes "SIM" in the open transaction and is kept by "Gravar"
    connect(bsimEdicao, &QPushButton::clicked, this, [this] {
        // Changes the grid cells only; gravar() later writes them row by row.
        for (int i = 0; i < direitos->rowCount(); ++i)
            direitos->item(i, 1)->setText(QStringLiteral("SIM"));
    });
    // Moving through the list reloads the form. During an edit that would overwrite what was
    // typed, hence the test.
    connect(lista, &QTableWidget::currentCellChanged, this, [this] {
        if (!editando_)
            mostrarAtual();
    });
    // Clicking the "ACESSO" header flips the whole column by its first row: if row 0 says "SIM",
    // all rows become "NAO"; with any other value there, all become "SIM".
    connect(direitos->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int secao) {
        if (!editando_ || secao != 1 || direitos->rowCount() == 0)
            return;
        const QString valor = direitos->item(0, 1)->text() == QStringLiteral("SIM") ? QStringLiteral("NAO")
                                                                                    : QStringLiteral("SIM");
        for (int i = 0; i < direitos->rowCount(); ++i)
            direitos->item(i, 1)->setText(valor);
    });
    // Setting the colour changes the item and raises this signal again; the second pass sets the
    // same colour, which Qt does not report, so it stops there.
    connect(direitos, &QTableWidget::itemChanged, this, [](QTableWidgetItem* item) {
        if (item->column() == 1)
            item->setForeground(corAcesso(item->text()));
    });
    // An empty level is let through, so the user can leave the field and gravar() stores no level.
    connect(enivel, &QLineEdit::editingFinished, this, [this] {
        if (editando_ && !enivel->text().isEmpty() && !nivelValido(enivel->text())) {
            dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Favor Verificar o Nível Digitado (1,2,3,4)!"));
            enivel->setFocus();
        }
    });
    connect(ecodvendedor, &QLineEdit::editingFinished, this, &Tfrmusuario::sairVendedor);
    connect(ecod_caixa, &QLineEdit::editingFinished, this, &Tfrmusuario::sairCaixa);
    // Browsing mode is set before the list is loaded, so the form and "Gravar" start out disabled
    // and hidden.
    editar(false);
    carregarLista();
}

// Serves the edits registered in the constructor: it paints the focused one and makes Enter act
// like Tab. Focus events are passed on after painting, because the edit needs them itself.
bool Tfrmusuario::eventFilter(QObject* o, QEvent* e) {
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (!edit)
        return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        QPalette p = edit->palette();
        // Leaving the field restores the dialog's own base colour rather than a remembered one.
        p.setColor(QPalette::Base, e->type() == QEvent::FocusIn ? kCorFoco : palette().color(QPalette::Base));
        edit->setPalette(p);
    } else if (e->type() == QEvent::KeyPress && edit != ecodigo) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Moving the focus is what makes the edit emit editingFinished, so the checks on
            // level, salesman and desk run on Enter as well. Returning true keeps the key from the
            // edit and the dialog.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// F2 and Esc change meaning with the mode: save or include, cancel or close. Handling Esc here
// keeps QDialog from closing the screen in the middle of an edit.
void Tfrmusuario::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2:
        editando_ ? gravar() : incluir();
        return;
    case Qt::Key_F3:
        if (!editando_)
            alterar();
        return;
    case Qt::Key_F4:
        if (!editando_)
            simTodos();
        return;
    case Qt::Key_Delete:
        if (!editando_)
            excluir();
        return;
    case Qt::Key_Escape:
        editando_ ? cancelar() : reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// Refills the list and selects the user whose code is manter, or the first row when no code
// matches. Callers leaving an edit call editar(false) first.
void Tfrmusuario::carregarLista(const QString& manter) {
    const QList<Usuario> usuarios = listarUsuarios(frmmodulo().Conexao);
    // Filling the table must not trigger currentCellChanged, which would read users from the
    // database in the middle of the refill.
    lista->blockSignals(true);
    lista->setRowCount(int(usuarios.size()));
    // -1 marks an empty list, for which no cell is selected and mostrarAtual() clears the form.
    int atual = usuarios.isEmpty() ? -1 : 0;
    for (int i = 0; i < usuarios.size(); ++i) {
        lista->setItem(i, 0, new QTableWidgetItem(usuarios[i].codigo));
        lista->setItem(i, 1, new QTableWidgetItem(usuarios[i].usuario));
        if (usuarios[i].codigo == manter)
            atual = i;
    }
    lista->blockSignals(false);
    if (atual >= 0)
        lista->setCurrentCell(atual, 0);
    // Called explicitly because setCurrentCell signals nothing when the cell was already current,
    // although its record may have changed.
    mostrarAtual();
}

// Reads the selected user from the database again instead of trusting the list. With no row, or a
// user that is no longer found, the fields are emptied.
void Tfrmusuario::mostrarAtual() {
    const int r = lista->currentRow();
    std::optional<Usuario> u;
    if (r >= 0 && lista->item(r, 0))
        u = lerUsuario(frmmodulo().Conexao, lista->item(r, 0)->text());
    // Kept as the state the user saw; gravar() hands it over to detect a change made by somebody
    // else meanwhile.
    lido_ = u;
    ecodigo->setText(u ? u->codigo : QString());
    eusuario->setText(u ? u->usuario : QString());
    esenha->clear();  // a stored password is never shown
    enivel->setText(u && u->nivel ? QString::number(*u->nivel) : QString());
    ecodvendedor->setText(u ? u->codvendedor : QString());
    evendedor->setText(u ? u->vendedor : QString());
    ecod_caixa->setText(u ? u->cod_caixa : QString());
    // Has to come after ecodigo is set, since the rights are read for the code in that field.
    carregarDireitos();
}

void Tfrmusuario::carregarDireitos() {
    direitos->setRowCount(0);
    if (ecodigo->text().isEmpty())
        return;
    try {
        // This local list hides the member lista, the table of users, within the block.
        const QList<DireitoFuncao> lista = direitosUsuario(frmmodulo().Conexao, ecodigo->text());
        direitos->setRowCount(int(lista.size()));
        for (int i = 0; i < lista.size(); ++i) {
            auto* f = new QTableWidgetItem(lista[i].funcao);
            // The function name is the key gravar() writes the answer under, so it must not be
            // editable; the answer beside it stays editable.
            f->setFlags(f->flags() & ~Qt::ItemIsEditable);
            direitos->setItem(i, 0, f);
            direitos->setItem(i, 1, new QTableWidgetItem(lista[i].acesso));
        }
    } catch (const db::Erro&) {
        // an error while reloading the grid leaves it as it is
    }
}

// Switches between browsing and editing. The list is locked during an edit so that the selected
// row and the form keep referring to the same user.
void Tfrmusuario::editar(bool sim) {
    editando_ = sim;
    pficha->setEnabled(sim);
    pgravar->setVisible(sim);
    for (QPushButton* b : {bincluir, balterar, bexcluir, bsimtodos, bsair})
        b->setEnabled(!sim);
    lista->setEnabled(!sim);
    if (sim)
        eusuario->setFocus();
}

void Tfrmusuario::incluir() {
    try {
        // The code comes from the database before any field is cleared, so a failure leaves the
        // shown user in place and the screen browsing.
        const QString codigo = iniciarInclusao(frmmodulo().Conexao, frmmodulo().econexao2);
        novo_ = true;
        for (QLineEdit* e : {eusuario, esenha, enivel, ecodvendedor, evendedor, ecod_caixa})
            e->clear();
        // lido_ still holds the user shown before; novo_ keeps gravar() from comparing the new
        // record with it.
        ecodigo->setText(codigo);
        carregarDireitos();
        editar(true);
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

void Tfrmusuario::alterar() {
    if (ecodigo->text().isEmpty())
        return;
    try {
        // Runs before the grid is loaded, so that rows it adds appear there. If it fails, the
        // screen stays in browsing mode.
        completarFuncoes(frmmodulo().Conexao, ecodigo->text());
        novo_ = false;
        esenha->clear();  // empty keeps the stored password
        carregarDireitos();
        editar(true);
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// Writes the rights and then the user. A refused entry keeps the edit open for correction, while a
// conflict or a database error cancels it and reloads the list; success reloads it with the saved
// user selected.
void Tfrmusuario::gravar() {
    Usuario u;
    u.codigo = ecodigo->text();
    u.usuario = eusuario->text();
    // A blank level leaves u.nivel without a value, which is different from 0.
    if (!enivel->text().trimmed().isEmpty())
        u.nivel = enivel->text().trimmed().toInt();
    u.codvendedor = ecodvendedor->text();
    u.cod_caixa = ecod_caixa->text();
    db::Conexao& c = frmmodulo().Conexao;
    try {
        // All rows are written, changed or not, under the code and function name shown.
        for (int i = 0; i < direitos->rowCount(); ++i)
            alterarDireito(c, u.codigo, direitos->item(i, 0)->text(), direitos->item(i, 1)->text());
        // linhaNova stands in when there is no earlier state to compare with: for a new user, or
        // when nothing was read. Otherwise lido_ goes along, and a record changed since then
        // raises RegistroAlterado.
        gravarUsuario(c, u, esenha->text(), novo_, novo_ || !lido_ ? core::linhaNova : &*lido_);
    } catch (const RegistroAlterado& e) {
        // A failure of the cancel itself is swallowed, so that the message about the conflict
        // still reaches the user.
        try {
            cancelarEdicao(c);
        } catch (const db::Erro&) {
        }
        dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        editar(false);
        // The same user is selected again and read afresh, so the form now shows the other
        // person's change.
        carregarLista(u.codigo);
        return;
    } catch (const Erro& e) {
        // No rollback here: the transaction and the form stay open, and the next "Gravar" writes
        // the rights again.
        dialogos().erro(QStringLiteral("Atenção"), e.texto());
        eusuario->setFocus();
        return;
    } catch (const db::Erro& e) {
        // the database refused the save: nothing of it may wait in the
        // transaction for somebody else's commit
        try {
            cancelarEdicao(c);
        } catch (const db::Erro&) {
        }
        dialogos().erro(QStringLiteral("Erro"), e.texto());
        editar(false);
        carregarLista();
        return;
    }
    editar(false);
    carregarLista(u.codigo);
}

void Tfrmusuario::done(int resultado) {
    // Closing by the title bar can arrive during an edit. Its transaction sits on the main
    // connection shared with other screens, so it is cancelled before the dialog goes; an error is
    // shown but does not stop the closing.
    if (editando_) {
        try {
            cancelarEdicao(frmmodulo().Conexao);
        } catch (const db::Erro& e) {
            dialogos().erro(QStringLiteral("Erro"), e.texto());
        }
        editando_ = false;
    }
    QDialog::done(resultado);
}

// Undoes the edit in the database first, so the reload reads the stored state. The selection
// returns to the first row, as no code is passed.
void Tfrmusuario::cancelar() {
    cancelarEdicao(frmmodulo().Conexao);
    editar(false);
    carregarLista();
}

void Tfrmusuario::excluir() {
    if (ecodigo->text().isEmpty()
        || !dialogos().pergunta(QStringLiteral("Atenção"), QStringLiteral("Confirma a exclusão deste registro?")))
        return;
    try {
        excluirUsuario(frmmodulo().Conexao, ecodigo->text());
    } catch (const db::Erro& e) {
        // Rolls back what the failed deletion had begun, so that it does not linger on the shared
        // connection. The list is reloaded in both cases.
        frmmodulo().Conexao.desfazer();
        dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    carregarLista();
}

void Tfrmusuario::localizarVendedor() {
    cadastros::Tfrmloc_funci lookup(cadastros::listaVendedor(), this);
    lookup.exec();
    // Closing the lookup without a choice leaves code and name as they were.
    if (const auto v = lookup.escolhido()) {
        ecodvendedor->setText(v->value(QStringLiteral("CODIGO")).toString());
        evendedor->setText(v->value(QStringLiteral("NOME")).toString());
    }
}

void Tfrmusuario::sairVendedor() {
    // saindo_ is shared with sairCaixa(): moving the focus or opening a lookup in here can emit
    // editingFinished again, and the flag keeps that from starting a second check.
    if (!editando_ || saindo_)
        return;
    saindo_ = true;
    // Codes are padded to six digits: "12" becomes "000012" and a blank field becomes "000000",
    // which is never searched for and leads straight to the lookup.
    const QString codigo = ecodvendedor->text().trimmed().rightJustified(6, QLatin1Char('0'));
    ecodvendedor->setText(codigo);
    try {
        db::ModeloTabela vendedores;
        abrirLista(frmmodulo().Conexao, cadastros::listaVendedor(), vendedores);
        int linha = -1;
        if (codigo != QLatin1String("000000") && Locregistro(vendedores, codigo, QStringLiteral("CODIGO"), linha)) {
            evendedor->setText(vendedores.valor(linha, QStringLiteral("NOME")).toString());
            ecod_caixa->setFocus();
        } else {
            localizarVendedor();
        }
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // Reached after a database error too; left true, the flag would silence both checks for the
    // rest of the screen's life.
    saindo_ = false;
}

void Tfrmusuario::sairCaixa() {
    if (!editando_ || saindo_)
        return;
    saindo_ = true;
    // the desk is looked for by the salesman it belongs to; the typed desk
    // code stays unless the lookup chooses another
    const QString vendedor = ecodvendedor->text().trimmed().rightJustified(6, QLatin1Char('0'));
    ecodvendedor->setText(vendedor);
    try {
        db::ModeloTabela caixas;
        db::Consulta q(frmmodulo().Conexao, QStringLiteral("select CODIGO, CODFUNCIONARIO from c000045 order by CODIGO"));
        caixas.carregar(q);
        int linha = -1;
        // With salesman "7", padded to "000007", a desk whose CODFUNCIONARIO matches just moves
        // the focus on. Salesman "000000", or one without a desk, opens the desk lookup.
        if (vendedor != QLatin1String("000000") && Locregistro(caixas, vendedor, QStringLiteral("CODFUNCIONARIO"), linha)) {
            focusNextChild();
        } else if (const auto codigo = escolherCaixa(frmmodulo().Conexao, this)) {
            ecod_caixa->setText(*codigo);
        }
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    saindo_ = false;
}

// The browsing counterpart of the button in the edit row: it changes the shown user's rights in
// the database directly, then reloads the grid to show the result.
void Tfrmusuario::simTodos() {
    if (ecodigo->text().isEmpty())
        return;
    simParaTodos(frmmodulo().Conexao, ecodigo->text());
    carregarDireitos();
}

}  // namespace core
