// Keys of the lookups are handled here rather than as menu shortcuts: the
// combo boxes, the edit and the grid would otherwise take F4, Enter and Esc
// for themselves.
#include "core/ui/localizar.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/campos.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QValidator>
#include <QVBoxLayout>

namespace core {

namespace {

bool ehEnter(int k) { return k == Qt::Key_Return || k == Qt::Key_Enter; }

// The view is created without a parent and gets one when the caller adds it to a layout.
QTableView* novaGrade(ModeloLocalizar* modelo) {
    auto* g = new QTableView;
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

// Shows only the columns with a heading and stands on the first row.
void ajustarGrade(QTableView* g, ModeloLocalizar* m, int linha) {
    // Columns past the headings stay in the model but out of sight: with 3 headings and 5 columns,
    // 3 and 4 are hidden. This comes before the width adjustment, which skips hidden columns.
    for (int c = 0; c < m->columnCount(); ++c)
        g->setColumnHidden(c, c >= m->colunasVisiveis());
    ajustarColunasAosTitulos(g);
    // On an empty model row 0 fails this test, so no row becomes current and linhaAtual gives -1.
    if (linha >= 0 && linha < m->rowCount())
        g->setCurrentIndex(m->index(linha, 0));
}

// Without focus or auto-default, a click leaves the cursor in the search edit or grid, and Enter
// cannot press the button by accident.
QPushButton* botao(const QString& legenda) {
    auto* b = new QPushButton(legenda);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// Untitled columns are skipped, not kept as gaps, so heading i belongs to column i only while the
// titled columns come first in the list.
ModeloLocalizar::ModeloLocalizar(const TabelaLista& lista, QObject* pai) : db::ModeloTabela(pai) {
    for (const ColunaLista& c : lista.colunas)
        if (!c.titulo.isEmpty())
            titulos_ << c.titulo;
}

QVariant ModeloLocalizar::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (papel == Qt::DisplayRole && orientacao == Qt::Horizontal && secao < titulos_.size())
        return titulos_[secao];
    return db::ModeloTabela::headerData(secao, orientacao, papel);
}

QVariant ModeloLocalizar::data(const QModelIndex& indice, int papel) const {
    // columnCount can report more columns than are loaded, and the base model has no data for
    // those.
    if (indice.column() >= db::ModeloTabela::columnCount())
        return {};
    const QVariant v = db::ModeloTabela::data(indice, papel);
    // Only the displayed text is masked; other roles still get the raw number.
    if (papel != Qt::DisplayRole || v.typeId() != QMetaType::Double)
        return v;
    const QString mascara = frmmodulo().vmascara_valor;
    return textoMascara(Moeda::deDouble(v.toDouble()), mascara.isEmpty() ? QStringLiteral("###,###,##0.00") : mascara);
}

// Before the first load 4 headings give 4 columns; a query with 6 columns then gives 6, the last
// two hidden by ajustarGrade. A valid parent has no children, as in any table model.
int ModeloLocalizar::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : std::max(db::ModeloTabela::columnCount(pai), static_cast<int>(titulos_.size()));
}

void ajustarColunasAosTitulos(QTableView* grade) {
    QHeaderView* h = grade->horizontalHeader();
    h->setStretchLastSection(true);
    // Sections only grow: one of 40 pixels whose heading needs 75 becomes 75, one of 120 stays.
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            h->resizeSection(c, std::max(h->sectionSize(c), h->sectionSizeHint(c)));
}

int ModeloLocalizar::colunasVisiveis() const { return static_cast<int>(titulos_.size()); }

// def is kept by reference and must outlive the dialog, while opcoes is copied. Nothing is loaded
// here; the first showEvent does that.
DialogoLocalizar::DialogoLocalizar(const DefinicaoBusca& def, const QString& titulo, QWidget* pai,
                                   const OpcoesDialogoLocalizar& opcoes)
    : QDialog(pai), def_(def), opcoes_(opcoes) {
    setWindowTitle(titulo);
    resize(860, 480);
    auto* l = new QVBoxLayout(this);
    menu = new QMenuBar(this);
    l->setMenuBar(menu);
    menuAcoes_ = menu->addMenu(QStringLiteral("Menu"));
    QMenu* m = menuAcoes_;
    // Steps through the options in a circle: with three, index 2 goes back to 0. The key after the
    // tab is only text in the menu; eventFilter handles the key itself.
    m->addAction(QStringLiteral("Localizar por...\tF3"), this,
                 [this] { clocalizar->setCurrentIndex((clocalizar->currentIndex() + 1) % clocalizar->count()); });
    m->addAction(QStringLiteral("Referência da Pesquisa\tF4"), this,
                 [this] { creferencia->setCurrentIndex((creferencia->currentIndex() + 1) % creferencia->count()); });
    m->addAction(QStringLiteral("Parâmetros da Pesquisa\tF5"), this, [this] { epesquisa->setFocus(); });
    m->addAction(QStringLiteral("Fechar/Voltar\tEsc"), this, &DialogoLocalizar::FecharVoltar);

    auto* topo = new QHBoxLayout;
    auto caixa = [&](const QString& legenda, QWidget* w, int esticar) {
        auto* g = new QGroupBox(legenda);
        auto* gl = new QVBoxLayout(g);
        gl->addWidget(w);
        topo->addWidget(g, esticar);
    };
    clocalizar = new QComboBox;
    for (const OpcaoBusca& o : def.opcoes)
        clocalizar->addItem(o.rotulo);
    creferencia = new QComboBox;
    creferencia->addItems({QStringLiteral("INÍCIO"), QStringLiteral("PARTE")});
    // Index 0 is the start of the text and 1 any part of it; Pesquisar relies on the same order.
    creferencia->setCurrentIndex(def.referencia == Referencia::Parte ? 1 : 0);
    epesquisa = new QLineEdit;
    campoMaiusculas(epesquisa);
    lesc = new QLabel(QStringLiteral("FECHAR"));
    caixa(QStringLiteral("F3 | LOCALIZAR POR"), clocalizar, 1);
    caixa(QStringLiteral("F4 | REFERÊNCIA"), creferencia, 1);
    caixa(QStringLiteral("F5 | INFORME OS PARÂMETROS DA PESQUISA"), epesquisa, 3);
    caixa(QStringLiteral("ESC"), lesc, 0);
    l->addLayout(topo);

    auto* meio = new QHBoxLayout;
    modelo = new ModeloLocalizar(def.lista, this);
    grade = novaGrade(modelo);
    meio->addWidget(grade, 1);
    lateral = new QVBoxLayout;
    meio->addLayout(lateral);
    l->addLayout(meio, 1);

    // A key goes first to the widget that has the focus, so each one needs the filter. The
    // viewport is there for double clicks, which reach it and not the grid.
    for (QWidget* w :
         std::initializer_list<QWidget*>{this, clocalizar, creferencia, epesquisa, grade, grade->viewport()})
        w->installEventFilter(this);
    // With a not-found text set, typing runs no search; Enter in the edit does, in eventFilter.
    if (opcoes_.naoEncontrado.isEmpty())
        connect(epesquisa, &QLineEdit::textChanged, this, &DialogoLocalizar::Pesquisar);
    // Keeps the label in step with what Esc would do now: go back from the grid, or close from
    // elsewhere. The signal covers the whole application, so focus in other windows is ignored.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
        if (agora == grade)
            lesc->setText(QStringLiteral("VOLTAR"));
        else if (agora && isAncestorOf(agora))
            lesc->setText(QStringLiteral("FECHAR"));
    });
    // Must follow novaGrade, since setModel gives the view the selection model connected here.
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { linhaMudou(i.row()); });
}

// Focus moves while the window's children are destroyed, after this part
// of the object is gone.
DialogoLocalizar::~DialogoLocalizar() { disconnect(qApp, nullptr, this, nullptr); }

// The menu entry is optional, but F2 works without it because eventFilter calls cadastrar
// directly.
QPushButton* DialogoLocalizar::adicionarCadastro(const QString& legenda, const QString& entradaMenu,
                                                 std::function<void()> abrir) {
    abrirCadastro_ = std::move(abrir);
    if (!entradaMenu.isEmpty())
        menuAcoes_->addAction(entradaMenu + QStringLiteral("\tF2"), this, &DialogoLocalizar::cadastrar);
    auto* b = botao(legenda);
    connect(b, &QPushButton::clicked, this, &DialogoLocalizar::cadastrar);
    lateral->addWidget(b);
    return b;
}

// Runs the registration, then repeats the last query so that a new record can show up. With no
// registration set, F2 does nothing.
void DialogoLocalizar::cadastrar() {
    if (!abrirCadastro_)
        return;
    abrirCadastro_();
    if (recarregar_)
        recarregar_();
}

void DialogoLocalizar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Loads on the first show only, so hiding and showing again keeps the list. Loading from the
    // constructor would miss a subclass's linhaMudou, as virtual calls there do not reach it.
    if (!aberto_) {
        aberto_ = true;
        abrir();
    }
}

void DialogoLocalizar::abrir() {
    Tfrmmodulo& m = frmmodulo();
    // A filled preset slot opens its own list with the focus on the grid, ready for Enter;
    // otherwise the initial list opens with the focus on the search edit.
    if (!def_.colunaPreset.isEmpty() && !m.vsql_localizar.isEmpty()) {
        // The preset is copied, so a reload after a registration repeats the same list even if the
        // slot has changed meanwhile.
        recarregar_ = [this, preset = m.vsql_localizar] {
            abrirPreset(frmmodulo().Conexao, def_, preset, *modelo);
            carregou();
        };
        recarregar_();
        focarGrade();
        return;
    }
    recarregar_ = [this] {
        abrirListaInicial(frmmodulo().Conexao, def_, *modelo);
        carregou();
    };
    recarregar_();
    epesquisa->setFocus();
}

// Calls linhaMudou itself because new rows can arrive with the current row still 0, or with none.
// Subclasses must accept -1 for an empty grid and may hear of the same row twice.
void DialogoLocalizar::carregou() {
    ajustarGrade(grade, modelo, 0);
    linhaMudou(linhaAtual());
}

// The label is set here as well, since a window that is not yet active, as during showEvent, emits
// no focusChanged.
void DialogoLocalizar::focarGrade() {
    grade->setFocus();
    lesc->setText(QStringLiteral("VOLTAR"));
}

int DialogoLocalizar::linhaAtual() const {
    const QModelIndex i = grade->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DialogoLocalizar::Pesquisar() {
    const int o = clocalizar->currentIndex();
    // The index is -1 while no option is selected; then the present list stays.
    if (o < 0 || o >= static_cast<int>(def_.opcoes.size()))
        return;
    // Column, reference and text are captured by value, so the reload after a registration repeats
    // this very search even if the combos or the edit have changed since.
    recarregar_ = [this, coluna = def_.opcoes[static_cast<size_t>(o)].coluna,
                   referencia = creferencia->currentIndex() == 1 ? Referencia::Parte : Referencia::Inicio,
                   texto = epesquisa->text()] {
        pesquisar(frmmodulo().Conexao, def_, coluna, referencia, texto, *modelo);
        carregou();
    };
    recarregar_();
}

// The slots and escolhido_ are filled before accept, so they are ready when the caller resumes.
// The row is -1 when a double click lands on an empty grid; the Enter paths check for a row first.
void DialogoLocalizar::Escolher() {
    const int linha = linhaAtual();
    escreverRetornos(frmmodulo(), def_, *modelo, linha);
    escolhido_ = linhaModelo(*modelo, linha);
    accept();
}

// Esc takes two steps from the grid: the first returns to the search edit, the second closes.
void DialogoLocalizar::FecharVoltar() {
    if (grade->hasFocus()) {
        epesquisa->setFocus();
        lesc->setText(QStringLiteral("FECHAR"));
        return;
    }
    reject();
}

// Closing the window any other way than by a choice empties the same slots as Esc.
void DialogoLocalizar::reject() {
    limparRetornos(frmmodulo(), def_);
    QDialog::reject();
}

// Both accept and reject end here, so a preset serves one opening only and does not leak into the
// next lookup.
void DialogoLocalizar::done(int r) {
    if (!def_.colunaPreset.isEmpty())
        frmmodulo().vsql_localizar.clear();
    QDialog::done(r);
}

// Returning true keeps the event from the widget; keys not handled here go on, so ordinary typing
// still reaches the edit.
bool DialogoLocalizar::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == grade->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        // also on an empty grid, which closes with empty slots
        Escolher();
        return true;
    }
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(alvo, e);
    const int k = static_cast<QKeyEvent*>(e)->key();
    switch (k) {
        case Qt::Key_F2:
            cadastrar();
            return true;
        case Qt::Key_F3:
            clocalizar->setCurrentIndex((clocalizar->currentIndex() + 1) % clocalizar->count());
            return true;
        case Qt::Key_F4:
            creferencia->setCurrentIndex((creferencia->currentIndex() + 1) % creferencia->count());
            return true;
        case Qt::Key_F5:
            epesquisa->setFocus();
            return true;
        case Qt::Key_Escape:
            FecharVoltar();
            return true;
        default:
            break;
    }
    if (alvo == epesquisa && k == Qt::Key_Down) {
        focarGrade();
        return true;
    }
    if (alvo == epesquisa && ehEnter(k)) {
        // Here the list already follows the text, so Enter takes the current row, or does nothing
        // on an empty list. With a not-found text, Enter searches first and a second Enter, in the
        // grid, chooses.
        if (opcoes_.naoEncontrado.isEmpty()) {
            if (linhaAtual() >= 0)
                Escolher();
            return true;
        }
        Pesquisar();
        if (modelo->rowCount() == 0)
            dialogos().erro(QStringLiteral("Atenção"), opcoes_.naoEncontrado);
        else
            focarGrade();
        return true;
    }
    if (alvo == grade && ehEnter(k)) {
        if (linhaAtual() >= 0)
            Escolher();
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

// def is held by reference and must outlive the picker. Unlike DialogoLocalizar, the list is read
// right here, so linhaAtual is usable before the window is shown.
ListaLocalizar::ListaLocalizar(const DefinicaoLista& def, const QString& titulo, QWidget* pai,
                               const OpcoesListaLocalizar& opcoes)
    : QDialog(pai), def_(def), opcoes_(opcoes) {
    setWindowTitle(titulo);
    resize(640, 420);
    auto* l = new QVBoxLayout(this);
    menu = new QMenuBar(this);
    l->setMenuBar(menu);
    // The bar stays hidden until adicionarCadastro or adicionarSair gives it an entry.
    menu->setVisible(false);
    menuAcoes_ = menu->addMenu(QStringLiteral("Menu"));
    epesquisa = new QLineEdit;
    campoMaiusculas(epesquisa);
    l->addWidget(epesquisa);
    auto* meio = new QHBoxLayout;
    modelo = new ModeloLocalizar(def.lista, this);
    grade = novaGrade(modelo);
    meio->addWidget(grade, 1);
    botoes_ = new QVBoxLayout;
    meio->addLayout(botoes_);
    l->addLayout(meio, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{this, epesquisa, grade, grade->viewport()})
        w->installEventFilter(this);
    // Typing moves the cursor and never filters the rows; when nothing matches, the cursor stays
    // where it was.
    connect(epesquisa, &QLineEdit::textChanged, this, [this](const QString& t) {
        const int linha = localizarParcial(*modelo, def_.chave, t);
        if (linha >= 0)
            posicionar(linha);
    });
    Recarregar();
}

// Reading the list again puts the cursor back on the first row, whatever row was current before.
void ListaLocalizar::Recarregar() {
    abrirLista(frmmodulo().Conexao, def_, *modelo);
    ajustarGrade(grade, modelo, 0);
}

void ListaLocalizar::posicionar(int linha) { grade->setCurrentIndex(modelo->index(linha, 0)); }

int ListaLocalizar::linhaAtual() const {
    const QModelIndex i = grade->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Reads the cursor at the time of the call, so ask before the picker is destroyed or reloaded.
std::optional<QVariantMap> ListaLocalizar::escolhido() const { return linhaModelo(*modelo, linhaAtual()); }

QPushButton* ListaLocalizar::adicionarCadastro(const QString& legenda, const QString& entradaMenu,
                                               std::function<void()> abrir) {
    auto abrirERecarregar = [this, abrir = std::move(abrir)] {
        abrir();
        Recarregar();
    };
    menu->setVisible(true);
    // Button, menu entry and F2 all go through this one action, so each of them also reloads the
    // list.
    cadastro_ = menuAcoes_->addAction(entradaMenu + QStringLiteral("\tF2"), this, abrirERecarregar);
    QAction* a = cadastro_;
    auto* b = botao(legenda);
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    botoes_->addWidget(b);
    botoes_->addStretch();
    return b;
}

// The Esc entry accepts, just as the key does in eventFilter.
void ListaLocalizar::adicionarSair(const QString& entradaMenu) {
    menu->setVisible(true);
    menuAcoes_->addAction(entradaMenu + QStringLiteral("\tEsc"), this, &QDialog::accept);
}

// Runs at each showing, so the focus returns to its starting place every time.
void ListaLocalizar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (opcoes_.focoNaBusca)
        epesquisa->setFocus();
    else
        grade->setFocus();
}

bool ListaLocalizar::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == grade->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        accept();
        return true;
    }
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(alvo, e);
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_F2) {
        // Without a registration F2 is still swallowed.
        if (cadastro_)
            cadastro_->trigger();
        return true;
    }
    // Has to come before the general Esc test below, which would close the picker instead of going
    // back to the search box.
    if (alvo == grade && k == Qt::Key_Escape && opcoes_.escVoltaBusca) {
        epesquisa->setFocus();
        return true;
    }
    if (ehEnter(k) || k == Qt::Key_Escape) {
        // no cancel: the caller takes the row under the cursor
        accept();
        return true;
    }
    // Without this option Down goes on to the edit and the focus stays there.
    if (alvo == epesquisa && k == Qt::Key_Down && opcoes_.descerParaGrade) {
        grade->setFocus();
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

}  // namespace core
