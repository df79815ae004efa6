/*
 * Shows one recipe at a time with its component products and edits them on a working copy in
 * memory. mover() loads the recipe at a position of codigos_ into atual_, itens_ and excluidos_,
 * and mostrar() paints them. Typed quantities, included products and removals change those
 * members, and aoGravar() passes them together to gravarReceita(). A grid row and its entry in
 * itens_ share the same index, so a change to the list has to be followed by a repaint before the
 * next row is used. The item-list helpers work on whatever table they are given and keep no state
 * of their own.
 */
#include "produtos/ui/composicao.h"

#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "produtos/ui/xloc_produto.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {
// Both pickers take these same options, so a change here alters the keyboard handling of the two.
const core::OpcoesListaLocalizar kOpcoesLista{.focoNaBusca = true, .descerParaGrade = true, .escVoltaBusca = true};
}

Tfrmloc_receita::Tfrmloc_receita(QWidget* pai)
    : core::ListaLocalizar(listaReceita(), QStringLiteral("RECEITA | Localizar..."), pai, kOpcoesLista) {
    setObjectName(QStringLiteral("frmloc_receita"));
}

Tfrmloc_produto_composicao::Tfrmloc_produto_composicao(QWidget* pai)
    : core::ListaLocalizar(listaProdutoComposicao(), QStringLiteral("PRODUTO | Localizar..."), pai, kOpcoesLista) {
    setObjectName(QStringLiteral("frmloc_produto_composicao"));
}

// The column order is a contract: mostrarItens() fills columns 0, 1 and 2 by number and
// quantidadeMudou() reacts to column 2, so moving a column means changing them too.
QTableWidget* novaListaItens(QWidget* pai) {
    auto* t = new QTableWidget(0, 3, pai);
    t->setHorizontalHeaderLabels({QStringLiteral("Cód."), QStringLiteral("Nome do Produto"), QStringLiteral("Quantidade")});
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

// An absent quantity gives an empty cell and so stays distinct from zero, which is shown through
// the mask with three decimals.
QString mostrarQuantidade(const std::optional<double>& q) {
    return q ? platform::formatarMascara(*q, QStringLiteral("###,###,##0.000")) : QString();
}

// The two levels answer different questions: the outer optional says whether the text was
// acceptable, the inner one whether there is a quantity at all. A caller must test the outer one
// before it stores the inner one.
std::optional<std::optional<double>> quantidadeDigitada(const QString& texto) {
    // std::optional<double>() is a valid answer that clears the quantity. Returning std::nullopt
    // here would set the outer level and make a blank cell look like a bad number.
    if (texto.trimmed().isEmpty())
        return std::optional<double>();
    const std::optional<double> n = core::numeroDigitado(texto.trimmed());
    if (!n) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Quantidade inválida!"));
        return std::nullopt;
    }
    return n;
}

void mostrarItens(QTableWidget* lista, const QList<ItemComposicao>& itens, bool componenteEmProduto) {
    // Filling cells emits cellChanged, which the recipe screen ties to quantidadeMudou(). Without
    // the block, quantities being painted would be parsed and written back as if they had been
    // typed.
    const QSignalBlocker b(lista);
    lista->setRowCount(static_cast<int>(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const ItemComposicao& it = itens.at(i);
        auto* cod = new QTableWidgetItem(componenteEmProduto ? it.produto : it.codproduto);
        auto* nome = new QTableWidgetItem(it.nome);
        // the component and its name are fixed; only the quantity is typed
        cod->setFlags(cod->flags() & ~Qt::ItemIsEditable);
        nome->setFlags(nome->flags() & ~Qt::ItemIsEditable);
        auto* qtde = new QTableWidgetItem(mostrarQuantidade(it.qtde));
        qtde->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lista->setItem(i, 0, cod);
        lista->setItem(i, 1, nome);
        lista->setItem(i, 2, qtde);
    }
}

Tfrmcomposicao::Tfrmcomposicao(QWidget* pai) : core::TelaCadastro(QStringLiteral("000024"), pai) {
    setObjectName(QStringLiteral("frmcomposicao"));
    setWindowTitle(QStringLiteral("Receita / Composição de Produtos"));
    resize(640, 480);
    auto* faixa = new QLabel(QStringLiteral("Composição de Produtos"));
    faixa->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    corpo->addWidget(faixa);
    auto* linhaNome = new QHBoxLayout;
    linhaNome->addWidget(new QLabel(QStringLiteral("Receita:")));
    ereceita = new QLineEdit;
    ereceita->setObjectName(QStringLiteral("ereceita"));
    ereceita->setMaxLength(20);
    linhaNome->addWidget(ereceita, 1);
    corpo->addLayout(linhaNome);
    gitens = new QGroupBox(QStringLiteral("Produtos da Receita"));
    auto* gl = new QVBoxLayout(gitens);
    grade = novaListaItens();
    grade->setObjectName(QStringLiteral("grade_itens"));
    gl->addWidget(grade, 1);
    auto* bi = new QHBoxLayout;
    bincluir_produto = new QPushButton(QStringLiteral("Incluir Produto"));
    bexcluir_produto = new QPushButton(QStringLiteral("Del | Excluir"));
    bi->addWidget(bincluir_produto);
    bi->addWidget(bexcluir_produto);
    bi->addStretch();
    gl->addLayout(bi);
    corpo->addWidget(gitens, 1);
    bfechar->setText(QStringLiteral("ESC | Sair"));

    bprimeiro = new QPushButton(QStringLiteral("<<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">>"));
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        barraBotoes->addWidget(b);
    // The four handlers may pass a position outside the list, because mover() brings it back into
    // range: "<" on the first recipe asks for -1 and stays at 0.
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { mover(posicao_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mover(posicao_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mover(static_cast<int>(codigos_.size()) - 1); });
    connect(bincluir_produto, &QPushButton::clicked, this, &Tfrmcomposicao::incluirProduto);
    connect(bexcluir_produto, &QPushButton::clicked, this, &Tfrmcomposicao::excluirProduto);
    connect(grade, &QTableWidget::cellChanged, this, &Tfrmcomposicao::quantidadeMudou);

    definirExclusao(QStringLiteral("Excluir RECEITA"), 4);
    prepararCampos(ereceita->parentWidget());
    // codigos_ has to be filled before mover(0), which would otherwise take the list for empty and
    // show no recipe.
    recarregarLista();
    mover(0);
    aplicarEstado(core::EstadoCadastro::Navegando);
}

void Tfrmcomposicao::recarregarLista() {
    codigos_.clear();
    for (const Receita& r : receitas(core::frmmodulo().Conexao))
        codigos_ << r.codigo;
}

// Reading the list first lets a recipe that was just saved be found. An unknown code makes
// indexOf() return -1, which is raised to 0, so the first recipe is shown.
void Tfrmcomposicao::irPara(const QString& codigo) {
    recarregarLista();
    mover(std::max(0, static_cast<int>(codigos_.indexOf(codigo))));
}

// Replaces the working copy and throws away unsaved items and pending removals, so a mere repaint
// must call mostrar() instead. The position is clamped: with 5 recipes, 7 becomes 4 and -1 becomes
// 0. With none it is -1 and the screen is left blank.
void Tfrmcomposicao::mover(int posicao) {
    posicao_ = codigos_.isEmpty() ? -1 : std::clamp(posicao, 0, static_cast<int>(codigos_.size()) - 1);
    atual_ = {};
    itens_.clear();
    excluidos_.clear();
    db::Conexao& c = core::frmmodulo().Conexao;
    if (posicao_ >= 0) {
        // If receita() finds no row, atual_ becomes a blank recipe with an empty code, which
        // aoAlterar() and aoExcluir() refuse to work on.
        atual_ = receita(c, codigos_.at(posicao_)).value_or(Receita{});
        // every change of the current recipe reloads its items
        itens_ = itensReceita(c, atual_.codigo);
    }
    mostrar();
}

void Tfrmcomposicao::mostrar() {
    ereceita->setText(atual_.receita);
    mostrarItens(grade, itens_, true);
}

void Tfrmcomposicao::quantidadeMudou(int linha, int coluna) {
    if (coluna != 2 || linha < 0 || linha >= itens_.size())
        return;
    const auto q = quantidadeDigitada(grade->item(linha, 2)->text());
    if (q)
        itens_[linha].qtde = *q;
    // Rewriting the cell would otherwise emit cellChanged and enter this method again.
    const QSignalBlocker b(grade);
    // A rejected entry left itens_ untouched, so this line brings back the last accepted quantity;
    // an accepted one is redrawn in the mask's format.
    grade->item(linha, 2)->setText(mostrarQuantidade(itens_.at(linha).qtde));
}

void Tfrmcomposicao::incluirProduto() {
    if (!editando())
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    Tfrmxloc_produto loc(this);
    loc.permitirEdicao(false);
    loc.exec();
    // The picker's result is read from the module's vretorno1, and an empty one means there is
    // nothing to add.
    if (m.vretorno1.isEmpty())
        return;
    ItemComposicao i;
    try {
        // The item's code is obtained before anything is appended, so a database error leaves the
        // list as it was.
        i.codigo = core::codifica(m.econexao2, QStringLiteral("000027"));
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    i.codreceita = atual_.codigo;
    i.produto = m.vretorno1;
    i.nome = nomeProduto(m.Conexao, i.produto).value_or(QString());
    itens_.append(i);
    mostrar();
    // Puts the cursor on the new row's quantity, the one cell of the row that can be typed in.
    grade->setCurrentCell(static_cast<int>(itens_.size()) - 1, 2);
}

void Tfrmcomposicao::excluirProduto() {
    const int linha = grade->currentRow();
    if (!editando() || linha < 0 || linha >= itens_.size())
        return;
    const ItemComposicao i = itens_.takeAt(linha);
    // An item that carries codigoGravado is noted for deletion on save. One added during this edit
    // had no such code set by incluirProduto(), so taking it out of the list is enough.
    if (!i.codigoGravado.isEmpty())
        excluidos_ << i.codigoGravado;
    mostrar();
}

bool Tfrmcomposicao::aoIncluir() {
    // The code is drawn before any save because incluirProduto() stamps atual_.codigo on new items
    // as their codreceita.
    atual_ = {sortearCodigo(), {}};
    itens_.clear();
    excluidos_.clear();
    mostrar();
    return true;
}

bool Tfrmcomposicao::aoAlterar() {
    if (atual_.codigo.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    return true;
}

bool Tfrmcomposicao::aoGravar() {
    // The name is changed on a copy, so atual_ still holds the row as it was read; gravarReceita()
    // receives it beside the new values when an existing recipe is altered.
    Receita r = atual_;
    r.receita = ereceita->text().trimmed();
    AlteracoesComposicao a;
    a.gravar = itens_;
    a.excluir = excluidos_;
    try {
        const bool nova = estado() == core::EstadoCadastro::Incluindo;
        gravarReceita(core::frmmodulo().Conexao, r, nova, a, nova ? core::linhaNova : &atual_);
    } catch (const core::RegistroAlterado&) {
        // Passed on to the caller instead of being shown here as an ordinary warning.
        throw;
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        ereceita->setFocus();
        return false;
    }
    // A new recipe is not yet in codigos_, so the list is read again and the position found by
    // code.
    irPara(r.codigo);
    return true;
}

// An inclusion leaves posicao_ alone, so cancelling it returns to the recipe that was shown
// before; cancelling a change reads the stored recipe again.
void Tfrmcomposicao::aoCancelar() { mover(posicao_); }

void Tfrmcomposicao::aoExcluir() {
    if (atual_.codigo.isEmpty())
        return;
    excluirReceita(core::frmmodulo().Conexao, atual_.codigo);
    // After the reload the same index holds the recipe that followed the deleted one. Deleting the
    // last of 5, index 4, leaves 4 recipes and mover() clamps to index 3.
    const int p = posicao_;
    recarregarLista();
    mover(p);
}

void Tfrmcomposicao::aoLocalizar() {
    Tfrmloc_receita l(this);
    l.exec();
    if (const auto r = l.escolhido())
        irPara(r->value(QStringLiteral("CODIGO")).toString());
}

void Tfrmcomposicao::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    ereceita->setEnabled(ed);
    // The group stays enabled while browsing too, so the items can still be selected and scrolled;
    // typing is barred by the edit triggers below.
    gitens->setEnabled(true);
    bincluir_produto->setVisible(ed);
    bexcluir_produto->setVisible(ed);
    grade->setEditTriggers(ed ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        b->setEnabled(!ed);
    if (ed)
        ereceita->setFocus();
}

// Del is claimed when the grid itself has the focus. In the name field, or in an open cell editor,
// the key keeps its usual meaning of deleting text.
bool Tfrmcomposicao::teclaPropria(QKeyEvent* e) {
    // while editing, Del takes the current item out of the recipe
    if (editando() && e->key() == Qt::Key_Delete && grade->hasFocus()) {
        excluirProduto();
        return true;
    }
    return false;
}

}  // namespace produtos
