/*
 * Provides the search dialogs for groups, subgroups, brands and products. Most of them only hand a
 * definition and a title to a core base class, and the Tfrmloc_ lists for groups, subgroups and
 * brands add an F2 action that opens a registration form. Tfrmloc_produto_ligth is built by hand:
 * the caller fills it with pesquisar, and the chosen code is left in the shared
 * vproduto_escolhido, which is empty after a cancel.
 */
#include "produtos/ui/localizar_produtos.h"

#include "core/modulo.h"
#include "produtos/localizar.h"
#include "produtos/localizar_produto.h"
#include "produtos/ui/grupo.h"
#include "produtos/ui/marca.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace produtos {

namespace {
const core::OpcoesListaLocalizar kOpcoesLista{.focoNaBusca = true, .descerParaGrade = true, .escVoltaBusca = true};
}

Tfrmxloc_grupo::Tfrmxloc_grupo(QWidget* pai)
    : core::DialogoLocalizar(buscaGrupo(), QStringLiteral("GRUPO | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_grupo"));
}

Tfrmxloc_marca::Tfrmxloc_marca(QWidget* pai)
    : core::DialogoLocalizar(buscaMarca(), QStringLiteral("MARCA / FABRICANTE / LABORATÓRIO | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_marca"));
}

Tfrmxloc_subgrupo::Tfrmxloc_subgrupo(QWidget* pai)
    : Tfrmxloc_subgrupo(std::make_unique<core::DefinicaoBusca>(buscaSubgrupo()), pai) {}

// The base is constructed before busca_, so the definition arrives as a parameter that already
// owns it. Moving the pointer afterwards does not move the object, so the address given to the
// base stays valid as long as busca_ holds it.
Tfrmxloc_subgrupo::Tfrmxloc_subgrupo(std::unique_ptr<core::DefinicaoBusca> busca, QWidget* pai)
    : core::DialogoLocalizar(*busca, QStringLiteral("SUBGRUPO | Localizar"), pai), busca_(std::move(busca)) {
    setObjectName(QStringLiteral("frmxloc_subgrupo"));
}

Tfrmloc_grupo::Tfrmloc_grupo(QWidget* pai)
    : core::ListaLocalizar(listaGrupo(), QStringLiteral(" GRUPO DE PRODUTOS | Localizar..."), pai, kOpcoesLista) {
    setObjectName(QStringLiteral("frmloc_grupo"));
    adicionarCadastro(QStringLiteral("F2 | Cadastrar"), QStringLiteral("Cadastrar"), [this] { Tfrmgrupo(this).exec(); });
}

Tfrmloc_subgrupo::Tfrmloc_subgrupo(QWidget* pai) : Tfrmloc_subgrupo(QString(), pai) {}

// An empty group code lists all subgroups; otherwise the condition limits them to CODGRUPO, with
// the code passed as a parameter and not pasted into the text. The lambda runs at once, so its
// reference to codgrupo is still valid.
Tfrmloc_subgrupo::Tfrmloc_subgrupo(const QString& codgrupo, QWidget* pai)
    : Tfrmloc_subgrupo(
          [&codgrupo] {
              auto l = std::make_unique<core::DefinicaoLista>(listaSubgrupo());
              if (!codgrupo.isEmpty()) {
                  l->condicao = QStringLiteral("CODGRUPO = :codgrupo");
                  l->parametrosCondicao = {{QStringLiteral("codgrupo"), codgrupo}};
              }
              return l;
          }(),
          pai) {}

// Takes ownership the same way as the Tfrmxloc_subgrupo constructor: the base uses *lista first,
// then lista_ keeps the object alive.
Tfrmloc_subgrupo::Tfrmloc_subgrupo(std::unique_ptr<core::DefinicaoLista> lista, QWidget* pai)
    : core::ListaLocalizar(*lista, QStringLiteral("SUBGRUPO DE PRODUTOS | Localizar..."), pai, kOpcoesLista),
      lista_(std::move(lista)) {
    setObjectName(QStringLiteral("frmloc_subgrupo"));
    adicionarCadastro(QStringLiteral("F2 | Cadastrar"), QStringLiteral("Cadastrar"), [this] { Tfrmgrupo(this).exec(); });
}

Tfrmloc_marca::Tfrmloc_marca(QWidget* pai)
    : core::ListaLocalizar(listaMarca(), QStringLiteral(" MARCA/FABRICANTE | Localizar..."), pai, kOpcoesLista) {
    setObjectName(QStringLiteral("frmloc_marca"));
    adicionarCadastro(QStringLiteral("F2 | Cadastrar"), QStringLiteral("Cadastrar"), [this] { Tfrmmarca(this).exec(); });
}

Tfrmloc_produto_ligth::Tfrmloc_produto_ligth(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmloc_produto_ligth"));
    setWindowTitle(QStringLiteral("PRODUTOS | Localizar"));
    resize(720, 420);
    auto* l = new QVBoxLayout(this);
    menu = new QMenuBar(this);
    l->setMenuBar(menu);
    menu->addMenu(QStringLiteral("Menu"))->addAction(QStringLiteral("Fechar\tEsc"), this, &QDialog::reject);
    modelo = new core::ModeloLocalizar(listaProdutosPorNome(), this);
    grade = new QTableView;
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    grade->installEventFilter(this);
    l->addWidget(grade, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bselecionar = new QPushButton(QStringLiteral("ENTER | Selecionar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    // Without focus on the buttons the keyboard stays in the grid, where eventFilter handles
    // Enter.
    for (QPushButton* b : {bselecionar, bcancelar}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    l->addLayout(botoes);
    connect(bselecionar, &QPushButton::clicked, this, &Tfrmloc_produto_ligth::Selecionar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmloc_produto_ligth::pesquisar(core::Referencia referencia, const QString& texto) {
    pesquisarProdutosPorNome(core::frmmodulo().Conexao, referencia, texto, *modelo);
    grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Selecting the first row lets Enter choose it at once. With no rows there is no current
    // index, and Selecionar then leaves the dialog open.
    if (modelo->rowCount() > 0)
        grade->setCurrentIndex(modelo->index(0, 0));
    grade->setFocus();
}

void Tfrmloc_produto_ligth::Selecionar() {
    const QModelIndex i = grade->currentIndex();
    if (!i.isValid())
        return;
    // The code must be read before accept, because accept runs done, which empties the model.
    core::frmmodulo().vproduto_escolhido = modelo->valor(i.row(), QStringLiteral("CODIGO")).toString();
    accept();
}

// Esc, the menu entry, the cancel button and closing the window all arrive here, since reject is
// virtual. Clearing the shared code tells the caller that nothing was chosen, even if an earlier
// search had left one.
void Tfrmloc_produto_ligth::reject() {
    core::frmmodulo().vproduto_escolhido.clear();
    QDialog::reject();
}

// Both accept and reject end here, so the rows are dropped either way and the next use needs a new
// pesquisar.
void Tfrmloc_produto_ligth::done(int r) {
    modelo->limpar();
    QDialog::done(r);
}

// Handles Enter before the table sees it; returning true stops any further processing of the key.
// Esc is not caught and goes on to the normal dialog handling.
bool Tfrmloc_produto_ligth::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == grade && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Selecionar();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

}  // namespace produtos
