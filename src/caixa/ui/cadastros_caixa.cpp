// The desk and chart-of-accounts registration screens.
#include "caixa/ui/cadastros_caixa.h"

#include "caixa/ui/localizar_conta.h"
#include "caixa/ui/relatorio_plano.h"
#include "core/acesso.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/direitos_controles.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace caixa {

namespace {

// Does nothing unless the module, a session and a logged user are all present, and swallows
// std::exception, so an account already saved or excluded is not reported as failed because of its
// log line.
void registrar(const QString& texto, int nivel) {
    try {
        const core::SessaoAcesso* s = core::sessaoAtual();
        if (core::temModulo() && s && s->usuario())
            core::logUC(core::frmmodulo().conn, s->usuario()->id, texto, nivel);
    } catch (const std::exception&) {
    }
}

// First, prior, next and last buttons on the browse bar.
void navegacao(QHBoxLayout* barra, QPushButton*& p, QPushButton*& a, QPushButton*& n, QPushButton*& u) {
    p = new QPushButton(QStringLiteral("|<"));
    a = new QPushButton(QStringLiteral("<"));
    n = new QPushButton(QStringLiteral(">"));
    u = new QPushButton(QStringLiteral(">|"));
    int pos = 4;
    // Inserted from index 4 on, in reading order. The caller connects the clicks, since the row to
    // move to depends on each screen's own list.
    for (QPushButton* b : {p, a, n, u}) {
        b->setAutoDefault(false);
        b->setMaximumWidth(40);
        barra->insertWidget(pos++, b);
    }
}

// Gives an empty text for an unknown code and for an employee with no name alike; both callers
// take empty as not registered. The code goes in as a bound parameter and must match the stored
// form, which is why mostrarFuncionario normalises it first.
QString nomeFuncionario(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select NOME from c000008 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    return q.proxima() ? q.texto(QStringLiteral("NOME")) : QString();
}

}  // namespace

TfrmCaixa_operador::TfrmCaixa_operador(db::Conexao& conexao, QWidget* pai)
    : TelaCadastro(QStringLiteral("000045"), pai), conexao_(conexao) {
    setObjectName(QStringLiteral("frmCaixa_operador"));
    setWindowTitle(QStringLiteral("Cadastro de Caixas"));
    auto* titulo = new QLabel(QStringLiteral("<b>CAIXA | Operadores</b>"));
    corpo->addWidget(titulo);
    auto* f = new QFormLayout;
    ecodigo = new QLineEdit;
    ecodigo->setReadOnly(true);
    ecodigo->setMaximumWidth(90);
    edescricao = new QLineEdit;
    edescricao->setMaxLength(30);
    auto* func = new QHBoxLayout;
    efuncionario = new QLineEdit;
    efuncionario->setMaxLength(6);
    efuncionario->setMaximumWidth(90);
    lfuncionario = new QLabel;
    func->addWidget(efuncionario);
    func->addWidget(lfuncionario, 1);
    esenha = new QLineEdit;
    esenha->setEchoMode(QLineEdit::Password);
    esenha->setPlaceholderText(QStringLiteral("em branco: mantém a senha atual"));
    f->addRow(QStringLiteral("Código:"), ecodigo);
    f->addRow(QStringLiteral("Descrição:"), edescricao);
    f->addRow(QStringLiteral("Funcionário:"), func);
    f->addRow(QStringLiteral("Nova senha:"), esenha);
    corpo->addLayout(f);
    corpo->addStretch();
    navegacao(barraBotoes, bprimeiro, banterior, bproximo, bultimo);
    // This screen offers no search: the button is hidden and aoLocalizar is left empty.
    blocalizar->hide();
    connect(bprimeiro, &QPushButton::clicked, this, [this] { ir(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { ir(atual_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { ir(atual_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { ir(static_cast<int>(caixas_.size()) - 1); });
    connect(efuncionario, &QLineEdit::editingFinished, this, &TfrmCaixa_operador::mostrarFuncionario);
    definirExclusao(QStringLiteral("Excluir Operador"), 4);
    prepararCampos(this);
    resize(560, 260);
    // The rows are loaded before the state is applied. An exception from this read leaves the
    // constructor, so the caller must be ready for the window not to open.
    recarregar();
    aplicarEstado(core::EstadoCadastro::Navegando);
    bincluir->setFocus();
}

// the employee box may lose the focus while the window is destroyed
TfrmCaixa_operador::~TfrmCaixa_operador() { efuncionario->blockSignals(true); }

// Reads the desks again and goes to the one with the given code. It falls back to row 0 when the
// code is not found, and passes -1 for an empty list, which ir() ignores.
void TfrmCaixa_operador::recarregar(const QString& codigo) {
    caixas_ = listarCaixas(conexao_);
    int linha = caixas_.isEmpty() ? -1 : 0;
    for (int i = 0; i < caixas_.size(); ++i)
        if (caixas_[i].codigo == codigo)
            linha = i;
    ir(linha);
}

// Shows one desk and makes it current. Out-of-range rows are clamped: with three desks, "next" on
// row 2 asks for 3 and stays on 2. While editing it returns at once, which protects typed data
// even though aplicarEstado leaves the navigation buttons enabled.
void TfrmCaixa_operador::ir(int linha) {
    if (editando() || caixas_.isEmpty())
        return;
    atual_ = std::clamp(linha, 0, static_cast<int>(caixas_.size()) - 1);
    const Caixa& c = caixas_[atual_];
    ecodigo->setText(c.codigo);
    edescricao->setText(c.descricao);
    efuncionario->setText(c.codfuncionario);
    lfuncionario->setText(c.operador);
    esenha->clear();
}

// Runs when the employee box is left or Enter is pressed in it. The code is rewritten six wide
// before the search, and the label takes the name found. Setting the text from code does not emit
// editingFinished, so this does not call itself.
void TfrmCaixa_operador::mostrarFuncionario() {
    if (efuncionario->text().trimmed().isEmpty()) {
        lfuncionario->clear();
        return;
    }
    efuncionario->setText(core::zerarcodigo(efuncionario->text().trimmed(), 6));
    const QString nome = nomeFuncionario(conexao_, efuncionario->text());
    lfuncionario->setText(nome);
    // The message appears only during editing, so leaving the box while browsing stays silent. The
    // wrong code is left in the box for the user to correct, and aoGravar tests it again.
    if (nome.isEmpty() && editando()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
        efuncionario->setFocus();
    }
}

bool TfrmCaixa_operador::aoIncluir() {
    // The code is drawn by the program and its box is read-only, so the user cannot choose it. The
    // list and the index stay as they were, which lets a cancel return to the former desk.
    ecodigo->setText(sortearCodigo());
    for (QLineEdit* e : {edescricao, efuncionario, esenha})
        e->clear();
    lfuncionario->clear();
    edescricao->setFocus();
    return true;
}

bool TfrmCaixa_operador::aoAlterar() {
    if (ecodigo->text().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    esenha->clear();  // the stored password is never shown
    edescricao->setFocus();
    return true;
}

// Checks the employee, saves the desk and then refreshes the list. Returns false only for an
// unregistered employee; a database exception goes on to the caller.
bool TfrmCaixa_operador::aoGravar() {
    Caixa c;
    c.codigo = ecodigo->text();
    c.descricao = edescricao->text();
    c.codfuncionario = efuncionario->text().trimmed();
    // An empty employee is accepted. The check is repeated because mostrarFuncionario warns about
    // an unknown code but does not remove it.
    if (!c.codfuncionario.isEmpty() && nomeFuncionario(conexao_, c.codfuncionario).isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
        efuncionario->setFocus();
        return false;
    }
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    // An empty password box is passed as nullopt, meaning keep the stored password. The box is not
    // trimmed, so blanks alone count as a new password. A change also passes the row as it was
    // loaded, which lies inside caixas_, so this call must come before the list is read again.
    gravarCaixa(conexao_, c, novo, esenha->text().isEmpty() ? std::nullopt : std::optional<QString>(esenha->text()),
                novo || atual_ < 0 || atual_ >= caixas_.size() ? core::linhaNova : &caixas_[atual_]);
    esenha->clear();
    // The list is refreshed here without recarregar(), because ir() would refuse to move while
    // editing. Only the index needs setting, as the fields already show what was saved. The code
    // is searched for since a new desk can land anywhere in the list.
    caixas_ = listarCaixas(conexao_);
    for (int i = 0; i < caixas_.size(); ++i)
        if (caixas_[i].codigo == c.codigo)
            atual_ = i;
    return true;
}

// The move back must wait until editing is over, so it is queued, and the code is captured by
// value. With no valid index the empty code leads to the first desk.
void TfrmCaixa_operador::aoCancelar() {
    const QString codigo = atual_ >= 0 && atual_ < caixas_.size() ? caixas_[atual_].codigo : QString();
    QMetaObject::invokeMethod(this, [this, codigo] { recarregar(codigo); }, Qt::QueuedConnection);
}

void TfrmCaixa_operador::aoExcluir() {
    const QString codigo = ecodigo->text();
    // The general desk is refused before anything reaches the database. The test uses the code on
    // screen, the same one that is passed to the exclusion.
    if (codigo == kCaixaGeral) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Caixa geral não pode ser apagado!"));
        return;
    }
    if (codigo.isEmpty())
        return;
    excluirCaixa(conexao_, codigo);
    recarregar();
}

void TfrmCaixa_operador::aoLocalizar() {}

// Opens the three typed fields while including or changing a desk; the code is left alone because
// it is read-only. Back in browsing the password box is emptied, so a typed password does not
// remain in the window.
void TfrmCaixa_operador::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    for (QWidget* w : {static_cast<QWidget*>(edescricao), static_cast<QWidget*>(efuncionario),
                       static_cast<QWidget*>(esenha)})
        w->setEnabled(ed);
    if (!ed) {
        esenha->clear();
        bincluir->setFocus();
    }
}

// Lets the user pick a desk and returns a copy of its row, or nullopt. The dialog lives on the
// stack, so its widgets are gone on return and only the copied Caixa outlives it.
std::optional<Caixa> Tfrmloc_caixa(db::Conexao& conexao, QWidget* pai) {
    QDialog janela(pai);
    janela.setObjectName(QStringLiteral("frmloc_caixa"));
    janela.setWindowTitle(QStringLiteral("Localizar Operador de Caixa"));
    janela.resize(460, 340);
    auto* l = new QVBoxLayout(&janela);
    const auto caixas = listarCaixas(conexao);
    auto* grade = new QTableWidget(static_cast<int>(caixas.size()), 3);
    grade->setHorizontalHeaderLabels({QStringLiteral("CODIGO"), QStringLiteral("Caixa"), QStringLiteral("Situação")});
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    // Table row r is filled from caixas[r] and the table is not sortable, so the current row can
    // index the list directly further down.
    for (int r = 0; r < caixas.size(); ++r) {
        grade->setItem(r, 0, new QTableWidgetItem(caixas[r].codigo));
        grade->setItem(r, 1, new QTableWidgetItem(caixas[r].operador));
        grade->setItem(r, 2, new QTableWidgetItem(situacaoCaixa(caixas[r].situacao)));
    }
    if (!caixas.isEmpty())
        grade->selectRow(0);
    l->addWidget(grade);
    QObject::connect(grade, &QTableWidget::cellDoubleClicked, &janela, [&](int, int) { janela.accept(); });
    // Enter and Esc close with no choice
    QObject::connect(grade, &QTableWidget::activated, &janela, [&](const QModelIndex&) { janela.reject(); });
    std::optional<Caixa> escolhido;
    if (janela.exec() == QDialog::Accepted && grade->currentRow() >= 0)
        escolhido = caixas[grade->currentRow()];
    // The return slots are written only for a choice; otherwise they keep what an earlier lookup
    // left there.
    if (escolhido) {
        core::frmmodulo().vretorno1 = escolhido->codigo;
        core::frmmodulo().vretorno2 = escolhido->operador;
    }
    return escolhido;
}

Tfrmplano::Tfrmplano(db::Conexao& conexao, QWidget* pai) : TelaCadastro(QStringLiteral("000035"), pai), conexao_(conexao) {
    setObjectName(QStringLiteral("frmplano"));
    setWindowTitle(QStringLiteral("PLANO DE CONTAS | Ficha de Cadastro"));
    auto* topo = new QHBoxLayout;
    bficha = new QPushButton(QStringLiteral("F10 | Ficha de Cadastro"));
    barvore = new QPushButton(QStringLiteral("F11 | Visualização em Árvore"));
    for (QPushButton* b : {bficha, barvore}) {
        b->setFlat(true);
        b->setAutoDefault(false);
        topo->addWidget(b);
    }
    topo->addStretch();
    corpo->addLayout(topo);
    paginas = new QStackedWidget;
    auto* ficha = new QWidget;
    auto* f = new QFormLayout(ficha);
    CODIGO = new QLineEdit;
    CODIGO->setMaximumWidth(90);
    CODIGO->setReadOnly(true);
    COMBOGRUPO = new QComboBox;
    COMBOGRUPO->addItems({QStringLiteral("DESPESA"), QStringLiteral("RECEITA")});
    auto* sub = new QHBoxLayout;
    CODGRUPO = new QLineEdit;
    CODGRUPO->setMaximumWidth(90);
    grupo = new QLineEdit;
    // These two boxes and the classification stay disabled in every state. They are filled by
    // blocClick, so a subgroup and its classification cannot be typed apart from each other.
    for (QLineEdit* e : {CODGRUPO, grupo})
        e->setEnabled(false);
    bloc = new QPushButton(QStringLiteral("..."));
    bloc->setAutoDefault(false);
    bloc->setMaximumWidth(40);
    sub->addWidget(CODGRUPO);
    sub->addWidget(bloc);
    sub->addWidget(grupo, 1);
    CLASSIFICACAO = new QLineEdit;
    CLASSIFICACAO->setEnabled(false);
    CLASSIFICACAO->setMaximumWidth(120);
    CONTA = new QLineEdit;
    CONTA->setMaxLength(40);
    f->addRow(QStringLiteral("Código:"), CODIGO);
    f->addRow(QStringLiteral("Grupo:"), COMBOGRUPO);
    f->addRow(QStringLiteral("Subgrupo:"), sub);
    f->addRow(QStringLiteral("Classificação:"), CLASSIFICACAO);
    f->addRow(QStringLiteral("Descrição:"), CONTA);
    paginas->addWidget(ficha);
    arvore = new QTreeWidget;
    arvore->setHeaderHidden(true);
    paginas->addWidget(arvore);
    corpo->addWidget(paginas, 1);
    navegacao(barraBotoes, bprimeiro, banterior, bproximo, bultimo);
    auto* brel = new QPushButton(QStringLiteral("F7 | Relatórios"));
    brel->setObjectName(QStringLiteral("bitbtn5"));
    brel->setAutoDefault(false);
    // Inserted at index 4 after the navigation buttons, so it pushes them one place to the right
    // and stands before "|<".
    barraBotoes->insertWidget(4, brel);
    bfechar->setText(QStringLiteral("ESC | Sair"));
    connect(brel, &QPushButton::clicked, this, [this] { Tfrmlista_planocontas2(this).exec(); });
    connect(bprimeiro, &QPushButton::clicked, this, [this] { ir(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { ir(atual_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { ir(atual_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { ir(static_cast<int>(contas_.size()) - 1); });
    connect(bloc, &QPushButton::clicked, this, &Tfrmplano::blocClick);
    connect(bficha, &QPushButton::clicked, this, [this] { paginas->setCurrentIndex(0); });
    connect(barvore, &QPushButton::clicked, this, &Tfrmplano::mostrarArvore);
    definirExclusao(QStringLiteral("Excluir plano"), 4);
    prepararCampos(this);
    resize(640, 420);
    // The list is loaded and its first row shown before the state is applied; the control rights
    // come last, when the controls exist and their state is set.
    recarregar();
    aplicarEstado(core::EstadoCadastro::Navegando);
    core::aplicarDireitosControles(this, QStringLiteral("Form.Plano de Contas"));
}

// Browsing follows the account name, the order asked for here, and not the classification order of
// the tree. An unknown or empty code leads to the first row, so this also serves after an
// exclusion.
void Tfrmplano::recarregar(const QString& codigo) {
    contas_ = listarContas(conexao_, QStringLiteral("CONTA"));
    int linha = contas_.isEmpty() ? -1 : 0;
    for (int i = 0; i < contas_.size(); ++i)
        if (contas_[i].codigo == codigo)
            linha = i;
    ir(linha);
}

// Clamps the row and fills the card from the list in memory. It does nothing while editing or when
// the list is empty.
void Tfrmplano::ir(int linha) {
    if (editando() || contas_.isEmpty())
        return;
    atual_ = std::clamp(linha, 0, static_cast<int>(contas_.size()) - 1);
    const Conta& c = contas_[atual_];
    CODIGO->setText(c.codigo);
    // The index follows the order in which the items were added: 0 is DESPESA and 1 is RECEITA.
    // Type 1 selects RECEITA and other types fall to DESPESA; saving maps the text back to 1 or 2.
    COMBOGRUPO->setCurrentIndex(c.tipo == 1 ? 1 : 0);
    CODGRUPO->setText(c.codgrupo);
    grupo->setText(c.grupo);
    CLASSIFICACAO->setText(c.classificacao);
    CONTA->setText(c.conta);
}

// Settles where a new account goes in the chart. Choosing a subgroup gives the next classification
// below it, while closing the lookup with no choice gives the next group of the selected type and
// empties the subgroup boxes, so the account becomes a subgroup itself.
void Tfrmplano::blocClick() {
    if (!editando() || !bloc->isEnabled())
        return;
    const int tipo = COMBOGRUPO->currentText() == QLatin1String("RECEITA") ? 1 : 2;
    try {
        if (const auto escolhida = Tfrmxloc_CONTA({tipo, 3}, this)) {
            // Only a level 2 account can hold others here; any other level is refused and the
            // boxes keep their contents.
            if (escolhida->nivel != 2) {
                core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Conta inválida para subgrupo!"));
                return;
            }
            // Computed before the subgroup boxes are touched, so a core::Erro from it leaves all
            // three boxes as they were.
            CLASSIFICACAO->setText(proximaSubconta(conexao_, escolhida->classificacao));
            CODGRUPO->setText(escolhida->codigo);
            grupo->setText(escolhida->conta);
        } else {
            CLASSIFICACAO->setText(proximoGrupo(conexao_, tipo));
            CODGRUPO->clear();
            grupo->clear();
        }
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return;
    }
    CONTA->setFocus();
}

// Rebuilds the tree from a fresh read each time it is shown, so it reflects saved changes. It
// reads a separate list, and contas_ and the current row are not affected.
void Tfrmplano::mostrarArvore() {
    paginas->setCurrentIndex(1);
    arvore->clear();
    QTreeWidgetItem* raiz = nullptr;
    QTreeWidgetItem* grupoAtual = nullptr;
    for (const Conta& c : listarContas(conexao_)) {
        const QString texto = c.classificacao + u' ' + c.conta;
        // The length of the classification gives the depth: 1 character is a root, 4 a subgroup
        // and 8 an account. Rows of lengths 1, 4, 8, 8, 4 give a root with two subgroups, the
        // first holding two accounts. This relies on parents coming before their children; other
        // lengths are left out.
        switch (c.classificacao.size()) {
        case 1:
            raiz = new QTreeWidgetItem(arvore, {texto});
            // Forgets the previous root's subgroup, so an account that follows directly is left
            // out instead of hanging under the wrong root.
            grupoAtual = nullptr;
            break;
        case 4:
            if (raiz)
                grupoAtual = new QTreeWidgetItem(raiz, {texto});
            break;
        case 8:
            if (grupoAtual)
                new QTreeWidgetItem(grupoAtual, {texto});
            break;
        default: break;
        }
    }
    arvore->expandAll();
}

bool Tfrmplano::aoIncluir() {
    // Returns to the card first, since the fields to fill in are hidden while the tree is showing.
    paginas->setCurrentIndex(0);
    CODIGO->setText(sortearCodigo());
    for (QLineEdit* e : {CODGRUPO, grupo, CLASSIFICACAO, CONTA})
        e->clear();
    COMBOGRUPO->setEnabled(true);
    bloc->setEnabled(true);
    COMBOGRUPO->setFocus();
    return true;
}

bool Tfrmplano::aoAlterar() {
    if (CODIGO->text().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    // A change may touch only the description. Type, subgroup and classification stay fixed
    // because the classification was worked out from the other two when the account was included.
    COMBOGRUPO->setEnabled(false);
    bloc->setEnabled(false);
    CONTA->setFocus();
    return true;
}

// Saves the card after checking that the name is not blank. The name is trimmed only for this test
// and is stored as typed.
bool Tfrmplano::aoGravar() {
    if (CONTA->text().trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Favor informar o nome da conta!"));
        CONTA->setFocus();
        return false;
    }
    Conta c;
    c.codigo = CODIGO->text();
    c.conta = CONTA->text();
    c.tipo = COMBOGRUPO->currentText() == QLatin1String("RECEITA") ? 1 : 2;
    c.classificacao = CLASSIFICACAO->text();
    c.codgrupo = CODGRUPO->text();
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    // The loaded row is passed only when it is the very account on the card, so the index and the
    // code must both agree; otherwise linhaNova goes in its place. The pointer lies inside contas_
    // and is no longer valid once the list is read again below.
    const Conta* lida = !novo && atual_ >= 0 && atual_ < contas_.size() && contas_[atual_].codigo == c.codigo
                            ? &contas_[atual_]
                            : core::linhaNova;
    gravarConta(conexao_, c, novo, lida);
    registrar((novo ? QStringLiteral("Incluiu Plano de Contas - ") : QStringLiteral("Alterou Plano de Contas - ")) +
                  c.conta,
              novo ? 1 : 2);
    contas_ = listarContas(conexao_, QStringLiteral("CONTA"));
    // A new name can move the account within the name order, so its row is searched for by code.
    // ir() is not used because it refuses while editing.
    for (int i = 0; i < contas_.size(); ++i)
        if (contas_[i].codigo == c.codigo)
            atual_ = i;
    return true;
}

void Tfrmplano::aoCancelar() {
    const QString codigo = atual_ >= 0 && atual_ < contas_.size() ? contas_[atual_].codigo : QString();
    // Queued so that it runs after editing has ended, when ir() accepts the move and puts the
    // stored values back over the typed ones.
    QMetaObject::invokeMethod(this, [this, codigo] { recarregar(codigo); }, Qt::QueuedConnection);
}

void Tfrmplano::aoExcluir() {
    // Read again from the database, so the level that decides the checks below is the stored one
    // and not that of the loaded list. If the account is gone, nothing happens.
    const auto c = lerConta(conexao_, CODIGO->text());
    if (!c)
        return;
    if (c->nivel == 1) {
        core::dialogos().erro(QStringLiteral("Atenção"),
                              QStringLiteral("Conta de Nível Superior do Sistema! Impossível excluir!"));
        return;
    }
    // The question is asked only for level 2, where the accounts inside go too; deeper accounts
    // pass straight on to the exclusion.
    if (c->nivel == 2 &&
        !core::dialogos().pergunta(QStringLiteral("Atenção"),
                                   QStringLiteral("Esta conta é um subgrupo. Caso você exclua esta conta, todas as "
                                                  "contas dentro dela serão excluídas! Deseja prosseguir?"),
                                   false))
        return;
    excluirConta(conexao_, c->codigo);
    // Comes after the exclusion, so a failed one is not logged. The name is taken from the copy
    // read above, since the stored row no longer exists.
    registrar(QStringLiteral("Excluiu Plano de Contas - ") + c->conta, 3);
    recarregar();
}

void Tfrmplano::aoLocalizar() {
    // Goes through recarregar() instead of a search in memory, so an account added since the last
    // read can also be found.
    if (const auto c = Tfrmxloc_CONTA({}, this))
        recarregar(c->codigo);
}

// The description opens for both including and changing, while the type and the subgroup button
// open only for including. The navigation buttons work the other way round and are enabled only
// when browsing.
void Tfrmplano::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    CONTA->setEnabled(ed);
    COMBOGRUPO->setEnabled(estado == core::EstadoCadastro::Incluindo);
    bloc->setEnabled(estado == core::EstadoCadastro::Incluindo);
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        b->setEnabled(!ed);
}

bool Tfrmplano::teclaPropria(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F10: paginas->setCurrentIndex(0); return true;
    case Qt::Key_F11: mostrarArvore(); return true;
    case Qt::Key_F7:
        // During editing F7 opens nothing but still counts as handled, so the key goes no further.
        // F10 and F11 change the page in any state.
        if (!editando())
            Tfrmlista_planocontas2(this).exec();
        return true;
    default: return false;
    }
}

}  // namespace caixa
