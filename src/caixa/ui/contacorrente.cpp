// The bank accounts screen and the screens it opens.
#include "caixa/ui/contacorrente.h"

#include "caixa/bancos.h"
#include "caixa/movimento_caixa.h"
#include "caixa/plano_contas.h"
#include "caixa/ui/apoio_telas.h"
#include "caixa/ui/banco.h"
#include "caixa/ui/localizar_conta.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"
#include "core/ui/teclado.h"
#include "platform/ui/visualizador.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace caixa {

using core::Moeda;

namespace {

// The account form closed because its save was refused over a newer row.
constexpr int kFichaRelida = 2;

const QString kFormato = QStringLiteral("dd/MM/yyyy");

// The sign alone picks the colour: -0.01 is red, while zero and anything above it are blue.
void pintarSaldo(QLabel* l, Moeda v) {
    l->setText(textoValor(v));
    l->setStyleSheet(v < Moeda() ? QStringLiteral("color: red; font-weight: bold")
                                 : QStringLiteral("color: blue; font-weight: bold"));
}

// The chart-of-accounts box: padded on leaving, "000000" to the lookup, an
// unknown code through the lookup. True when the field holds an account.
bool conferirPlano(QLineEdit* e, QLabel* nome, QPushButton* botao, QWidget* pai) {
    // The padded code goes back into the field before any check, so the lookup and the caller both
    // work with the six-digit form: "12" becomes "000012".
    const QString codigo = core::zerarcodigo(e->text().trimmed(), 6);
    e->setText(codigo);
    if (codigo == QLatin1String("000000")) {
        // Focus goes to the button and the lookup is not opened here, so the user decides whether
        // to search. The caller gets false and must not move on.
        botao->setFocus();
        return false;
    }
    if (const auto c = lerConta(core::frmmodulo().Conexao, codigo)) {
        nome->setText(c->conta);
        return true;
    }
    core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    // Choosing an account in the lookup still counts as success, because its code and name replace
    // what was typed. If nothing is chosen, the name is cleared so that no earlier account's name
    // stays beside an unknown code.
    if (const auto c = Tfrmloc_conta(pai)) {
        e->setText(c->codigo);
        nome->setText(c->conta);
        return true;
    }
    nome->clear();
    return false;
}

}  // namespace

// Builds the tree on the left and the statement on the right, connects the buttons and ends with
// montar(), so the window opens with the tree loaded and no account selected. The selected account
// lives in conta_ and its loaded entries in extrato_; most actions check conta_ first and reload
// afterwards.
Tfrmcontacorrente::Tfrmcontacorrente(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmcontacorrente"));
    setWindowTitle(QStringLiteral("Conta Corrente"));
    // The report viewer is held in a callable, so another way of showing the document can be put
    // in its place. imprimir() tests it for empty before calling it.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    auto* raiz = new QVBoxLayout(this);
    auto* divisor = new QSplitter;
    auto* esquerda = new QWidget;
    auto* el = new QVBoxLayout(esquerda);
    el->setContentsMargins(0, 0, 0, 0);
    el->addWidget(new QLabel(QStringLiteral("<b>Contas</b>")));
    arvore = new QTreeWidget;
    arvore->setHeaderHidden(true);
    el->addWidget(arvore, 1);
    auto* bc = new QHBoxLayout;
    bincluir_conta = botaoTela(QStringLiteral("F10 | Incluir"), bc, "BITBTN6");
    balterar_conta = botaoTela(QStringLiteral("F11 | Alterar"), bc, "BITBTN7");
    bexcluir_conta = botaoTela(QStringLiteral("F5 | Excluir"), bc, "BITBTN8");
    el->addLayout(bc);
    divisor->addWidget(esquerda);

    auto* direita = new QWidget;
    auto* dl = new QVBoxLayout(direita);
    dl->setContentsMargins(0, 0, 0, 0);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Período:")));
    edata1 = new QDateEdit;
    edata2 = new QDateEdit;
    for (QDateEdit* d : {edata1, edata2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(kFormato);
        periodo->addWidget(d);
    }
    bfiltrar = botaoTela(QStringLiteral("F4 | Filtrar"), periodo, "bfiltrar");
    periodo->addStretch();
    periodo->addWidget(new QLabel(QStringLiteral("Saldo Anterior:")));
    lsaldo_anterior = new QLabel;
    periodo->addWidget(lsaldo_anterior);
    dl->addLayout(periodo);
    grade = new QTableWidget(0, 4);
    grade->setHorizontalHeaderLabels(
        {QStringLiteral("Data"), QStringLiteral("Documento"), QStringLiteral("Histórico"), QStringLiteral("Valor R$")});
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    dl->addWidget(grade, 1);
    plocalizar = new QWidget;
    auto* pl = new QHBoxLayout(plocalizar);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(new QLabel(QStringLiteral("Número do Documento:")));
    elocalizar = new QLineEdit;
    pl->addWidget(elocalizar, 1);
    plocalizar->hide();
    dl->addWidget(plocalizar);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("Saldo:")));
    lsaldo = new QLabel;
    rodape->addWidget(lsaldo);
    dl->addLayout(rodape);
    divisor->addWidget(direita);
    divisor->setStretchFactor(1, 1);
    divisor->setSizes({260, 700});
    raiz->addWidget(divisor, 1);

    auto* botoes = new QHBoxLayout;
    bincluir = botaoTela(QStringLiteral("F2 | Incluir"), botoes, "bincluir");
    balterar = botaoTela(QStringLiteral("F3 | Alterar"), botoes, "balterar");
    bexcluir = botaoTela(QStringLiteral("Del | Excluir"), botoes, "bexcluir");
    blocalizar = botaoTela(QStringLiteral("F6 | Localizar"), botoes, "blocalizar");
    bimprimir = botaoTela(QStringLiteral("F7 | Imprimir"), botoes, "bitbtn5");
    botoes->addStretch();
    bfechar = botaoTela(QStringLiteral("ESC | Sair"), botoes, "bfechar");
    raiz->addLayout(botoes);

    // Account leaves carry their code in Qt::UserRole and bank nodes carry nothing. Choosing a
    // bank therefore passes an empty string to escolherConta(), which clears the statement and
    // leaves no account selected.
    connect(arvore, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* i) { escolherConta(i->data(0, Qt::UserRole).toString()); });
    connect(arvore, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* i) { escolherConta(i->data(0, Qt::UserRole).toString()); });
    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmcontacorrente::filtrar);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmcontacorrente::incluirLancamento);
    connect(balterar, &QPushButton::clicked, this, &Tfrmcontacorrente::alterarLancamento);
    connect(grade, &QTableWidget::cellDoubleClicked, this, [this] { alterarLancamento(); });
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmcontacorrente::excluirLancamento);
    connect(blocalizar, &QPushButton::clicked, this, &Tfrmcontacorrente::localizar);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmcontacorrente::imprimir);
    connect(bincluir_conta, &QPushButton::clicked, this, &Tfrmcontacorrente::incluirConta);
    connect(balterar_conta, &QPushButton::clicked, this, &Tfrmcontacorrente::alterarConta);
    connect(bexcluir_conta, &QPushButton::clicked, this, &Tfrmcontacorrente::excluirConta);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    // Selects the first row from the top whose document begins with the typed text, ignoring case.
    // With rows "0900", "1200" and "1250", typing "12" selects "1200". Empty text matches the
    // first row, and text that matches nothing leaves the selection as it was. The item is
    // dereferenced unchecked because filtrar() fills column 1 of each row it creates.
    connect(elocalizar, &QLineEdit::textChanged, this, [this](const QString& t) {
        for (int r = 0; r < grade->rowCount(); ++r)
            if (grade->item(r, 1)->text().startsWith(t, Qt::CaseInsensitive)) {
                grade->selectRow(r);
                return;
            }
    });
    connect(elocalizar, &QLineEdit::returnPressed, this, [this] { grade->setFocus(); });
    // Qt emits editingFinished both on Enter and on loss of focus. The focus test makes the search
    // bar disappear only once the cursor has really left it, which the returnPressed handler above
    // brings about by focusing the grid.
    connect(elocalizar, &QLineEdit::editingFinished, this, [this] {
        if (!elocalizar->hasFocus())
            plocalizar->hide();
    });
    resize(1000, 600);
    montar();
    // Runs last because it works on the controls of the finished window. A control created after
    // this call would not be covered by it.
    core::aplicarDireitosControles(this, QStringLiteral("Form.Conta Corrente"));
}

// Reloads the tree and puts the screen back to its starting state. Besides the first opening, it
// follows an account insert or delete, so those also reset the period and drop the selection.
void Tfrmcontacorrente::montar() {
    arvore->clear();
    try {
        // The whole list is read before the first node is created, so a failed read leaves an
        // empty tree and not a partial one. The rest of the method still runs after the error
        // message.
        for (const BancoDaArvore& b : arvoreDeContas(core::frmmodulo().Conexao)) {
            auto* no = new QTreeWidgetItem(arvore, {b.nome.isEmpty() ? b.numero : b.nome});
            // The comparison is on text, so only numbers stored with three digits match: "001" is
            // set in bold, "1" is not.
            if (b.numero == QLatin1String("001") || b.numero == QLatin1String("021")) {
                QFont f = no->font(0);
                f.setBold(true);
                no->setFont(0, f);
            }
            for (const ContaCorrente& c : b.contas) {
                auto* folha = new QTreeWidgetItem(
                    no, {QStringLiteral("C/C: ") + c.conta + QStringLiteral("   [") + c.codigo + QStringLiteral("]")});
                // This is the value the click handlers hand to escolherConta(). The visible text
                // also shows the code in brackets, but nothing parses it.
                folha->setData(0, Qt::UserRole, c.codigo);
            }
        }
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
    }
    arvore->expandAll();
    const QDate hoje = QDate::currentDate();
    // The default period runs from the first day of the current month to today: on 17 March it is
    // 1 March to 17 March.
    edata1->setDate(QDate(hoje.year(), hoje.month(), 1));
    edata2->setDate(hoje);
    // The nodes were rebuilt, so the earlier selection no longer corresponds to a highlighted
    // leaf. The empty code clears conta_ and the statement together.
    escolherConta({});
}

// Everything belonging to the previous account is cleared before the new one is read. If that read
// fails, the grid and balances stay empty instead of showing another account's figures under the
// new selection. An empty code stops after the clearing, without the warning filtrar() would give.
void Tfrmcontacorrente::escolherConta(const QString& codigo) {
    conta_ = codigo;
    extrato_ = Extrato{};
    grade->setRowCount(0);
    lsaldo_anterior->clear();
    lsaldo->clear();
    if (!conta_.isEmpty())
        filtrar();
}

// Reads the statement of conta_ for the two dates and redraws the balances and the grid from it.
// It is also the refresh used after entries are inserted, changed or deleted, so those show up
// only if their date falls within the period. On a failed read it returns before touching the
// screen, and extrato_ keeps its previous contents.
void Tfrmcontacorrente::filtrar() {
    if (conta_.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não há nenhuma conta selecionada!"));
        return;
    }
    try {
        extrato_ = extrato(core::frmmodulo().Conexao, conta_, edata1->date(), edata2->date());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    pintarSaldo(lsaldo_anterior, extrato_.saldoAnterior);
    pintarSaldo(lsaldo, extrato_.saldo);
    // Setting the count first creates or drops rows as needed; setItem() then replaces, and
    // deletes, any item left from the previous statement.
    grade->setRowCount(static_cast<int>(extrato_.lancamentos.size()));
    for (int r = 0; r < extrato_.lancamentos.size(); ++r) {
        const LancamentoBanco& l = extrato_.lancamentos[r];
        auto* d = celula(l.data.toString(kFormato));
        d->setData(Qt::UserRole, r);  // the entry of the row, also after the grid is sorted
        grade->setItem(r, 0, d);
        grade->setItem(r, 1, celula(l.documento));
        grade->setItem(r, 2, celula(l.historico));
        auto* v = celula(textoValor(l.valor), true);
        if (l.valor < Moeda())
            v->setForeground(Qt::red);
        grade->setItem(r, 3, v);
    }
    // Selecting the first row gives F3 and Del a current entry straight after loading. With an
    // empty statement there is no row to select.
    if (grade->rowCount())
        grade->selectRow(0);
}

// Opens the entry form for a new movement in the selected account. The account is read again here
// because the form shows its bank, branch and holder, and because it may have been deleted since
// the tree was loaded.
void Tfrmcontacorrente::incluirLancamento() {
    if (conta_.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhuma conta foi selecionada!"));
        return;
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    std::optional<ContaCorrente> conta;
    try {
        conta = lerContaCorrente(m.Conexao, conta_);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    if (!conta) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("O sistema não consegui encontrar esta conta!"));
        return;
    }
    LancamentoBanco l;
    // The code is obtained before the form opens, since the form shows it read-only. Date and
    // amount keep their defaults, which mostrarLancamento() turns into today's date and a blank
    // amount.
    l.codigo = core::codifica(m.econexao2, QStringLiteral("000042"));
    l.codcontacorrente = conta_;
    Tfrmcontacorrente_lancamento(l, true, *conta, this).exec();
    // The dialog result is not consulted: the insert form saves one entry after another and is
    // normally left by cancelling, so a rejected dialog may still have written entries.
    filtrar();
}

// Maps the grid's current row to an index in extrato_.lancamentos, or -1 when there is none. The
// index comes from the item's data and not from the row number, because localizar() reorders the
// rows: after sorting, row 0 may hold entry 3, and 3 is what must be returned.
int Tfrmcontacorrente::lancamentoAtual() const {
    const int linha = grade->currentRow();
    if (linha < 0 || !grade->item(linha, 0))
        return -1;
    const int r = grade->item(linha, 0)->data(Qt::UserRole).toInt();
    // The range check keeps callers from indexing extrato_ with a value that does not belong to
    // the loaded statement.
    return r >= 0 && r < extrato_.lancamentos.size() ? r : -1;
}

// Edits the entry as it was loaded in extrato_, not a fresh read of it. F3, Enter on the grid and
// a double click all end here.
void Tfrmcontacorrente::alterarLancamento() {
    const int r = lancamentoAtual();
    if (conta_.isEmpty() || r < 0) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return;
    }
    const auto conta = lerContaCorrente(core::frmmodulo().Conexao, conta_);
    // The account only feeds the labels at the top of the form. If it is no longer found, an empty
    // one is used and the labels are blank, but the entry still opens.
    Tfrmcontacorrente_lancamento(extrato_.lancamentos[r], false, conta.value_or(ContaCorrente{}), this).exec();
    filtrar();
}

void Tfrmcontacorrente::excluirLancamento() {
    if (conta_.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não há nenhuma conta selecionada!"));
        return;
    }
    // The row is resolved before permission is asked for, so nobody is prompted when there is
    // nothing to delete.
    const int r = lancamentoAtual();
    if (r < 0)
        return;
    if (!liberarSupervisor(QStringLiteral("Excluir Lancto. Conta"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        excluirLancamentoBanco(core::frmmodulo().Conexao, extrato_.lancamentos[r].codigo);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
    }
    // Reloads after a failure as well, so the grid reflects what the database holds and not what
    // the delete was meant to do.
    filtrar();
}

void Tfrmcontacorrente::localizar() {
    if (conta_.isEmpty())
        return;
    // Sorting by document puts equal prefixes next to each other, so the first match found while
    // typing is the lowest one. This reorders the rows once; the next filtrar() fills them in
    // statement order again.
    grade->sortItems(1);
    plocalizar->show();
    elocalizar->clear();
    elocalizar->setFocus();
}

// The report is generated from the database for the dates now in the two fields, not from
// extrato_. If the dates were changed without pressing Filtrar, the printed period differs from
// the one in the grid.
void Tfrmcontacorrente::imprimir() {
    if (conta_.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não há nenhuma conta selecionada!"));
        return;
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    platform::Documento doc;
    try {
        const auto conta = lerContaCorrente(m.Conexao, conta_);
        if (!conta)
            return;
        doc = gerarExtratoConta(m.Conexao, m.ConexaoLocal, *conta, edata1->date(), edata2->date());
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), textoDaFalha(e));
        return;
    }
    // Logged only once the document has been generated, so a missing account or a failed report
    // leaves no record of an opening.
    registrarUsuario(QStringLiteral("Abriu Relatorio EXTRATO DE CONTA CORRENTE"), 0);
    if (mostrar)
        mostrar(doc);
}

// The new code is obtained up front because the form shows it read-only. The tree is rebuilt
// whatever the outcome, so cancelling also clears the selected account.
void Tfrmcontacorrente::incluirConta() {
    ContaCorrente c;
    c.codigo = core::codifica(core::frmmodulo().econexao2, QStringLiteral("000041"));
    Tfrmcontacorrente_ficha(c, true, this).exec();
    montar();
}

// Opens the selected account for editing, again and again while the form closes with kFichaRelida.
// For example, a first save refused over a newer row closes with 2, the account is read again and
// reopened, and a second save that succeeds closes with Accepted (1) and ends the loop.
void Tfrmcontacorrente::alterarConta() {
    if (conta_.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não há nenhuma conta selecionada!"));
        return;
    }
    registrarUsuario(QStringLiteral("Alterou Conta Corrente - Nr: ") + conta_, 2);
    const auto conta = lerContaCorrente(core::frmmodulo().Conexao, conta_);
    if (!conta) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não foi possível localizar a conta!"));
        return;
    }
    // a save refused over another workstation's change opens the account as it now stands
    for (auto lida = conta; Tfrmcontacorrente_ficha(*lida, false, this).exec() == kFichaRelida;) {
        // The fresh read becomes both what the form shows and what its next save is compared with.
        // Reusing the old copy would have the save refused again. If the account has been deleted
        // meanwhile, the loop ends without reopening.
        lida = lerContaCorrente(core::frmmodulo().Conexao, conta_);
        if (!lida)
            break;
    }
}

// Three conditions come before the delete: an account is selected, supervisor permission is given,
// and the user confirms that the entries go with it. Failing any of them leaves the account and
// the screen as they were.
void Tfrmcontacorrente::excluirConta() {
    if (conta_.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhuma conta foi selecionada!"));
        return;
    }
    if (!liberarSupervisor(QStringLiteral("Excluir Conta Corrente"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                   QStringLiteral("Tem certeza que deseja excluir esta conta e todos os seus lançamentos?"),
                                   false))
        return;
    try {
        excluirContaCorrente(core::frmmodulo().Conexao, conta_);
        // Inside the try and after the delete, so a delete that throws is not logged as done.
        registrarUsuario(QStringLiteral("Excluiu Conta Corrente - Nr: ") + conta_, 3);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
    }
    montar();
}

// Maps the function keys to the buttons, so a key and a click run the same handler. Keys not
// mapped, Esc among them, go on to QDialog, which closes the window on Esc.
void Tfrmcontacorrente::keyPressEvent(QKeyEvent* e) {
    QPushButton* b = nullptr;
    switch (e->key()) {
    case Qt::Key_F2: b = bincluir; break;
    case Qt::Key_F3: b = balterar; break;
    case Qt::Key_Delete: b = bexcluir; break;
    case Qt::Key_F4: b = bfiltrar; break;
    case Qt::Key_F5: b = bexcluir_conta; break;
    case Qt::Key_F6: b = blocalizar; break;
    case Qt::Key_F7: b = bimprimir; break;
    case Qt::Key_F10: b = bincluir_conta; break;
    case Qt::Key_F11: b = balterar_conta; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the current entry only while the grid has the focus. Elsewhere b stays null
        // and QDialog gives the key its usual meaning.
        if (grade->hasFocus())
            b = balterar;
        break;
    default: break;
    }
    if (b) {
        // A disabled button disables its key too. The key is still consumed, so it does not fall
        // through to QDialog.
        if (b->isEnabled())
            b->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Fills the form from the account received and keeps that account in conta_ as it was read.
// gravar() needs the untouched copy to detect a change made elsewhere in the meantime.
Tfrmcontacorrente_ficha::Tfrmcontacorrente_ficha(const ContaCorrente& conta, bool inserindo, QWidget* pai)
    : QDialog(pai), conta_(conta), inserindo_(inserindo) {
    setObjectName(QStringLiteral("frmcontacorrente_ficha"));
    setWindowTitle(QStringLiteral("CONTA CORRENTE | Ficha de Cadastro"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    ecodigo = new QLineEdit(conta.codigo);
    ecodigo->setReadOnly(true);
    ecodigo->setMaximumWidth(90);
    f->addRow(QStringLiteral("Código:"), ecodigo);
    auto* banco = new QHBoxLayout;
    ebanco = new QLineEdit(conta.codbanco);
    ebanco->setMaxLength(3);
    ebanco->setMaximumWidth(50);
    bbanco = new QPushButton(QStringLiteral("..."));
    bbanco->setAutoDefault(false);
    bbanco->setMaximumWidth(30);
    lbanco = new QLabel(conta.banco);
    banco->addWidget(ebanco);
    banco->addWidget(bbanco);
    banco->addWidget(lbanco, 1);
    f->addRow(QStringLiteral("Banco:"), banco);
    // Builds a pair of fields on one row, a number and its check digit. The pointers are taken by
    // reference because the lambda creates the widgets and stores them in the members named in the
    // call. Only the digit field is forced to upper case.
    auto par = [&](QLineEdit*& a, QLineEdit*& b, const QString& va, const QString& vb, int ma, int mb) {
        auto* h = new QHBoxLayout;
        a = new QLineEdit(va);
        a->setMaxLength(ma);
        b = new QLineEdit(vb);
        b->setMaxLength(mb);
        b->setMaximumWidth(40);
        core::campoMaiusculas(b);
        h->addWidget(a);
        h->addWidget(b);
        return h;
    };
    f->addRow(QStringLiteral("Agência/Dig:"), par(eagencia, eagenciadig, conta.agencia, conta.agenciadig, 10, 1));
    enome_agencia = new QLineEdit(conta.nome_agencia);
    enome_agencia->setMaxLength(30);
    core::campoMaiusculas(enome_agencia);
    f->addRow(QStringLiteral("Nome da Agência:"), enome_agencia);
    f->addRow(QStringLiteral("Conta/Dig:"), par(econta, econtadig, conta.conta, conta.contadig, 15, 1));
    etitular = new QLineEdit(conta.titular);
    etitular->setMaxLength(30);
    core::campoMaiusculas(etitular);
    f->addRow(QStringLiteral("Titular:"), etitular);
    raiz->addLayout(f);

    auto* grupo = new QGroupBox(QStringLiteral("Boleto de Cobrança"));
    auto* g = new QFormLayout(grupo);
    cpessoa = new QComboBox;
    cpessoa->addItems({QStringLiteral("JURIDICA"), QStringLiteral("FISICA")});
    // Anything other than exactly "FISICA", including the blank value of a new account, is shown
    // as JURIDICA and saved as such.
    cpessoa->setCurrentIndex(conta.fisicajuridica == QLatin1String("FISICA") ? 1 : 0);
    g->addRow(QStringLiteral("Pessoa:"), cpessoa);
    ecedente = new QLineEdit(conta.codcedente);
    ecedente->setMaxLength(20);
    g->addRow(QStringLiteral("Cód Cedente:"), ecedente);
    einstrucoes1 = new QLineEdit(conta.instrucoes1);
    einstrucoes2 = new QLineEdit(conta.instrucoes2);
    einstrucoes3 = new QLineEdit(conta.instrucoes3);
    for (QLineEdit* e : {einstrucoes1, einstrucoes2, einstrucoes3})
        e->setMaxLength(80);
    g->addRow(QStringLiteral("Instruções:"), einstrucoes1);
    g->addRow(QString(), einstrucoes2);
    g->addRow(QString(), einstrucoes3);
    ecnpj = new QLineEdit(conta.cpfcnpj);
    ecnpj->setMaxLength(20);
    g->addRow(QStringLiteral("CNPJ:"), ecnpj);
    cimpressao = new QComboBox;
    cimpressao->addItems({QStringLiteral("CARNE"), QStringLiteral("FATURA"), QStringLiteral("PADRAO"),
                          QStringLiteral("PADRAO ENTREGA")});
    // The account stores the position in this list, not the text, so the order of the items must
    // not change: a new item belongs at the end, with the upper limit raised to match. Values out
    // of range are pulled to the nearest end, for example 7 to 3 and -1 to 0, and saving then
    // writes the pulled value.
    cimpressao->setCurrentIndex(std::clamp(conta.layout, 0, 3));
    g->addRow(QStringLiteral("Impressão:"), cimpressao);
    ccobranca = new QComboBox;
    ccobranca->addItems({QStringLiteral("CAUCIONADA"), QStringLiteral("DESCONTADA"), QStringLiteral("SIMPLES"),
                         QStringLiteral("VENDOR"), QStringLiteral("VINCULADA")});
    ccobranca->setCurrentIndex(std::clamp(conta.tipo, 0, 4));
    g->addRow(QStringLiteral("Cobrança:"), ccobranca);
    enossonum = new QLineEdit(conta.nossonum);
    enossonum->setMaxLength(30);
    g->addRow(QStringLiteral("Nosso Nº:"), enossonum);
    raiz->addWidget(grupo);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), botoes, "bgravar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), botoes, "bcancelar");
    raiz->addLayout(botoes);
    connect(ebanco, &QLineEdit::editingFinished, this, &Tfrmcontacorrente_ficha::sairBanco);
    connect(bbanco, &QPushButton::clicked, this, [this] {
        if (const auto b = Tfrmloc_banco(this)) {
            ebanco->setText(b->numero);
            lbanco->setText(b->banco);
        }
    });
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontacorrente_ficha::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A window-level action makes F2 save while the cursor is in any field. Focus does not move,
    // so the field being typed in may not have had its leaving check yet.
    auto* atalho = new QAction(this);
    atalho->setShortcut(Qt::Key_F2);
    connect(atalho, &QAction::triggered, this, &Tfrmcontacorrente_ficha::gravar);
    addAction(atalho);
    resize(560, sizeHint().height());
}

// Runs on leaving the bank field. A blank bank is accepted, "000" sends the user to the search
// button, a known number shows the bank's name and moves on to the branch, and an unknown one
// reports the error and opens the lookup.
void Tfrmcontacorrente_ficha::sairBanco() {
    if (ebanco->text().trimmed().isEmpty())
        return;
    const QString numero = numeroBanco(ebanco->text());
    ebanco->setText(numero);
    if (numero == QLatin1String("000")) {
        bbanco->setFocus();
        return;
    }
    if (const auto b = lerBanco(core::frmmodulo().Conexao, numero)) {
        lbanco->setText(b->banco);
        eagencia->setFocus();
        return;
    }
    core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    if (const auto b = Tfrmloc_banco(this)) {
        ebanco->setText(b->numero);
        lbanco->setText(b->banco);
    }
}

void Tfrmcontacorrente_ficha::gravar() {
    // Starts from the account as read, so whatever the form does not edit, such as the code, is
    // kept in the saved row.
    ContaCorrente c = conta_;
    // The number is normalised here as well as in sairBanco(), because F2 can save with the cursor
    // still in the bank field. A blank field stays blank and does not become a number.
    c.codbanco = ebanco->text().trimmed().isEmpty() ? QString() : numeroBanco(ebanco->text());
    c.agencia = eagencia->text();
    c.agenciadig = eagenciadig->text();
    c.nome_agencia = enome_agencia->text();
    c.conta = econta->text();
    c.contadig = econtadig->text();
    c.titular = etitular->text();
    c.fisicajuridica = cpessoa->currentText();
    c.codcedente = ecedente->text();
    c.instrucoes1 = einstrucoes1->text();
    c.instrucoes2 = einstrucoes2->text();
    c.instrucoes3 = einstrucoes3->text();
    c.cpfcnpj = ecnpj->text();
    c.layout = cimpressao->currentIndex();
    c.tipo = ccobranca->currentIndex();
    c.nossonum = enossonum->text();
    try {
        // When changing, conta_ is passed as the row the user started from, so that a newer row in
        // the database raises RegistroAlterado. An insert has no earlier row and passes linhaNova
        // instead.
        gravarContaCorrente(core::frmmodulo().Conexao, c, inserindo_, inserindo_ ? core::linhaNova : &conta_);
    } catch (const core::RegistroAlterado& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        // This result differs from QDialog's Rejected (0) and Accepted (1), which is how
        // alterarConta() knows to read the account again and reopen the form. What was typed is
        // discarded. Other failures keep the form open with its contents.
        done(kFichaRelida);
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    // Only inserts are logged here; alterarConta() writes its own record before it opens the form.
    if (inserindo_)
        registrarUsuario(QStringLiteral("Incluiu Conta Corrente - Nr: ") + c.nome_agencia, 1);
    accept();
}

// One form for both inserting and changing an entry. The account is used only to fill the
// reference labels; the entry itself is copied into lancamento_, from which mostrarLancamento()
// fills the fields and lerLancamento() later starts.
Tfrmcontacorrente_lancamento::Tfrmcontacorrente_lancamento(const LancamentoBanco& l, bool inserindo,
                                                           const ContaCorrente& conta, QWidget* pai)
    : QDialog(pai), lancamento_(l), inserindo_(inserindo) {
    setObjectName(QStringLiteral("frmcontacorrente_lancamento"));
    setWindowTitle(QStringLiteral("Conta Corrente - Ficha de Lançamento"));
    auto* raiz = new QVBoxLayout(this);
    auto* ref = new QGridLayout;
    lbanco = new QLabel(conta.banco);
    lagencia = new QLabel(conta.agencia);
    ltitular = new QLabel(conta.titular);
    lconta = new QLabel(conta.conta);
    ref->addWidget(new QLabel(QStringLiteral("Banco:")), 0, 0);
    ref->addWidget(lbanco, 0, 1);
    ref->addWidget(new QLabel(QStringLiteral("Agência:")), 0, 2);
    ref->addWidget(lagencia, 0, 3);
    ref->addWidget(new QLabel(QStringLiteral("Titular:")), 1, 0);
    ref->addWidget(ltitular, 1, 1);
    ref->addWidget(new QLabel(QStringLiteral("Conta")), 1, 2);
    ref->addWidget(lconta, 1, 3);
    raiz->addLayout(ref);
    auto* f = new QFormLayout;
    ecodigo = new QLineEdit;
    ecodigo->setReadOnly(true);
    ecodigo->setMaximumWidth(90);
    f->addRow(QStringLiteral("Código:"), ecodigo);
    edata = new QLineEdit;
    core::campoData(edata);
    edata->setMaximumWidth(100);
    f->addRow(QStringLiteral("Data:"), edata);
    edocumento = new QLineEdit;
    edocumento->setMaxLength(15);
    f->addRow(QStringLiteral("Documento:"), edocumento);
    auto* tipo = new QHBoxLayout;
    etipo = new QLineEdit;
    etipo->setMaxLength(1);
    etipo->setMaximumWidth(30);
    core::campoMaiusculas(etipo);
    tipo->addWidget(etipo);
    tipo->addWidget(new QLabel(QStringLiteral("\"D\" ÉBITO / \"C\" RÉDITO")));
    tipo->addStretch();
    f->addRow(QStringLiteral("Tipo:"), tipo);
    ehistorico = new QLineEdit;
    ehistorico->setMaxLength(50);
    f->addRow(QStringLiteral("Histórico:"), ehistorico);
    evalor = new QLineEdit;
    core::campoNumerico(evalor);
    evalor->setMaximumWidth(140);
    f->addRow(QStringLiteral("Valor:"), evalor);
    auto* plano = new QHBoxLayout;
    eplano = new QLineEdit;
    eplano->setMaxLength(6);
    eplano->setMaximumWidth(80);
    bplano = new QPushButton(QStringLiteral("..."));
    bplano->setAutoDefault(false);
    bplano->setMaximumWidth(30);
    lplano = new QLabel;
    plano->addWidget(eplano);
    plano->addWidget(bplano);
    plano->addWidget(lplano, 1);
    f->addRow(QStringLiteral("Plano de Contas:"), plano);
    raiz->addLayout(f);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), botoes, "bgravar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), botoes, "bcancelar");
    raiz->addLayout(botoes);
    connect(etipo, &QLineEdit::editingFinished, this, &Tfrmcontacorrente_lancamento::sairTipo);
    connect(eplano, &QLineEdit::editingFinished, this, &Tfrmcontacorrente_lancamento::sairPlano);
    connect(bplano, &QPushButton::clicked, this, [this] {
        if (const auto c = Tfrmloc_conta(this)) {
            eplano->setText(c->codigo);
            lplano->setText(c->conta);
        }
    });
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* atalho = new QAction(this);
    atalho->setShortcut(Qt::Key_F2);
    connect(atalho, &QAction::triggered, this, [this] { gravar(); });
    addAction(atalho);
    // Must come after all the fields exist, since it writes to each of them.
    mostrarLancamento();
    resize(520, sizeHint().height());
}

// Writes lancamento_ into the fields. It runs at opening and again after each insert, when
// lancamento_ has been replaced by the next blank entry, so it has to overwrite every field or
// text from the previous entry would remain.
void Tfrmcontacorrente_lancamento::mostrarLancamento() {
    ecodigo->setText(lancamento_.codigo);
    core::mostrarData(edata, lancamento_.data.isValid() ? lancamento_.data : QDate::currentDate());
    edocumento->setText(lancamento_.documento);
    etipo->setText(lancamento_.tipo);
    ehistorico->setText(lancamento_.historico);
    // The sign is not shown: a stored -50 appears as 50, with the kind in the Tipo field. A zero
    // amount is left blank only when inserting, so the user can type straight away; when changing
    // an entry, zero is shown as a figure.
    evalor->setText(inserindo_ && lancamento_.valor.ehZero() ? QString() : textoValor(valorDigitavel(lancamento_)));
    eplano->setText(lancamento_.codconta);
    // A code that is no longer in the chart of accounts yields an empty Conta, so the name is
    // blank while the code stays visible.
    lplano->setText(lancamento_.codconta.isEmpty() ? QString()
                                                   : lerConta(core::frmmodulo().Conexao, lancamento_.codconta)
                                                         .value_or(Conta{}).conta);
}

void Tfrmcontacorrente_lancamento::sairTipo() {
    const QString t = etipo->text().trimmed().toUpper();
    // Lower case is accepted because the text is compared in upper case. The isVisible() test
    // keeps the warning from appearing when the field loses focus while the form is being closed
    // or hidden. This is only an early warning; the save makes its own check in lerLancamento().
    if (t != QLatin1String("D") && t != QLatin1String("C") && isVisible()) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Favor Digitar \"D\" para Débito ou \"C\" para Crédito"));
        etipo->setFocus();
    }
}

// The account is optional, so a blank field passes without a lookup. Only a field that ends up
// holding an account moves the focus on to the save button.
void Tfrmcontacorrente_lancamento::sairPlano() {
    if (eplano->text().trimmed().isEmpty())
        return;
    if (conferirPlano(eplano, lplano, bplano, this))
        bgravar->setFocus();
}

// Turns the fields into an entry ready to be saved. When something is refused, the message has
// already been shown and the focus already placed, so callers only need to return on an empty
// result. It changes neither the database nor lancamento_.
std::optional<LancamentoBanco> Tfrmcontacorrente_lancamento::lerLancamento() {
    // Working on a copy keeps the code and the current account, which the user cannot edit, and
    // leaves lancamento_ intact if a later check refuses the input.
    LancamentoBanco l = lancamento_;
    const core::DataDigitada d = core::lerCampoData(edata);
    if (d.estado == core::DataDigitada::Invalida) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        edata->setFocus();
        return std::nullopt;
    }
    l.data = d.data;
    l.documento = edocumento->text();
    l.historico = ehistorico->text();
    l.tipo = etipo->text();
    l.codconta = eplano->text().trimmed();
    const auto valor = valorDoCampo(evalor);
    if (!valor) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor informado inválido!"));
        evalor->setFocus();
        return std::nullopt;
    }
    try {
        // The typed amount and the kind are combined here, the reverse of valorDigitavel(). A
        // refusal sends the focus to the Tipo field.
        return lancamentoDigitado(l, *valor);
    } catch (const Recusa& r) {
        core::dialogos().aviso(QStringLiteral("Atenção"), r.texto());
        etipo->setFocus();
        return std::nullopt;
    }
}

// Saves the entry, then closes if it was a change or prepares the next one if it was an insert. A
// failed save returns with the fields as typed, so the user can correct them and try again.
void Tfrmcontacorrente_lancamento::gravar() {
    const auto l = lerLancamento();
    if (!l)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        gravarLancamentoBanco(m.Conexao, *l, inserindo_);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    // Counts only completed writes, in both modes. It comes before the closing paths below, so the
    // last entry is included.
    ++gravados_;
    if (!inserindo_) {
        accept();
        return;
    }
    // entries are typed one after another until the screen is cancelled
    LancamentoBanco proximo;
    // Only the account carries over. Date, document, kind, amount and chart account start afresh,
    // so the date returns to today even if the previous entry had another one.
    proximo.codcontacorrente = lancamento_.codcontacorrente;
    try {
        proximo.codigo = core::codifica(m.econexao2, QStringLiteral("000042"));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        // The previous entry is already written and only the code for the next one failed, so the
        // form closes as accepted. Staying open would leave the saved entry on screen, ready to be
        // inserted a second time.
        accept();
        return;
    }
    // Must precede mostrarLancamento(), which reads from this member. It also makes the new code
    // the one that lerLancamento() copies on the next save.
    lancamento_ = proximo;
    mostrarLancamento();
    edata->setFocus();
}

// Reuses the entry form for a caller that wants the entry back instead of having it saved. The
// base is built in insert mode, which leaves a zero amount blank, so the amount is written again
// here and even zero is shown as a figure.
Tfrmcontacorrente_lancamento2::Tfrmcontacorrente_lancamento2(const LancamentoBanco& l, const ContaCorrente& conta,
                                                             QWidget* pai)
    : Tfrmcontacorrente_lancamento(l, true, conta, pai) {
    setObjectName(QStringLiteral("frmcontacorrente_lancamento2"));
    // the caller's amount as a positive figure, its kind as given
    evalor->setText(textoValor(valorDigitavel(l)));
}

// Applies the same checks as the base form but writes nothing: the entry is left in confirmado_
// and the form closes, so the caller decides when to save it. There is no loop for further
// entries, and gravados_ is not changed.
void Tfrmcontacorrente_lancamento2::gravar() {
    const auto l = lerLancamento();
    if (!l)
        return;
    // Set only after the checks pass and just before accepting, so a refused entry or a cancelled
    // form never places one here.
    confirmado_ = l;
    accept();
}

}  // namespace caixa
