/*
 * Runs the product lookup dialog: typed text becomes a query, the rows fill a grid, and the chosen
 * row goes back to the opener in the module's vretorno1..4. Enter in the search field leads to
 * Pesquisar, which loads products; for suppliers and brands it goes by the row marked in a picker
 * list that typing fills. Escolher then publishes the grid's current row and accepts. The last
 * search is kept in ultima_ as a closure, so the list can be read again after a product screen
 * opened from here returns. Those screens are reached through callbacks installed beforehand.
 */
#include "produtos/ui/xloc_produto.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/modulo.h"
#include "core/ui/localizar.h"
#include "core/usuarios.h"
#include "db/erro.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace produtos {

namespace {

// The callback lives in a function-local static, built at the first call, so it can be installed
// from another file's start-up code whatever the order of static initialisation.
AbrirTelaProduto& abridor() {
    static AbrirTelaProduto a;
    return a;
}

// Grid headings over the result columns.
const QStringList& titulosProduto() {
    // Matched to the result by position, so the order must follow the select's columns: CODIGO
    // first, CODFORNECEDOR tenth.
    static const QStringList t = {"Código", "Nome do Produto", "Cód. de Barra", "Unidade", "Preço-R$",
                                  "ESTOQUE_ATUAL", "Grupo", "Subgrupo", "Marca", "Fornecedor"};
    return t;
}

// Sits between the model and the grid, changing just the headings and the column count. Rows pass
// through unchanged, which is why the dialog can use a grid row number directly on modelo.
class Titulos : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        // A column past the ten titles falls through to the heading of the source model.
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao < titulosProduto().size())
            return titulosProduto().at(secao);
        return QIdentityProxyModel::headerData(secao, o, papel);
    }
    // the headings before the first search too
    int columnCount(const QModelIndex& pai = {}) const override {
        const int fonte = QIdentityProxyModel::columnCount(pai);
        // While there are no rows the count is raised to the ten titles, so a source with 0
        // columns still shows 10 headings. Once rows exist the source's own count holds.
        return pai.isValid() || rowCount() > 0 ? fonte : std::max(fonte, static_cast<int>(titulosProduto().size()));
    }
};

// Returns the first column of the first row. An empty code, a missing row and a database error all
// give an empty text, so a failed label lookup doesn't interrupt moving through the grid.
QString nomeDe(db::Conexao& c, const QString& sql, const QString& codigo) {
    if (codigo.isEmpty())
        return {};
    try {
        db::Consulta q(c, sql);
        q.param(QStringLiteral("C"), codigo);
        return q.proxima() ? q.valor(0).toString() : QString();
    } catch (const db::Erro&) {
        return {};
    }
}

}  // namespace

void definirAbrirTelaProduto(AbrirTelaProduto abrir) { abridor() = std::move(abrir); }

// pai is handed to the installed callback as the parent for the screen; without a callback the
// user gets the "not available" notice.
void abrirTelaProduto(QWidget* pai) {
    if (abridor())
        abridor()(pai);
    else
        core::funcaoIndisponivel();
}

namespace {
AbrirTela& abridorTela() {
    static AbrirTela a;
    return a;
}
}  // namespace

void definirAbrirTela(AbrirTela abrir) { abridorTela() = std::move(abrir); }

void abrirTela(const QString& classe) {
    if (abridorTela())
        abridorTela()(classe);
    else
        core::funcaoIndisponivel();
}

Tfrmxloc_produto::Tfrmxloc_produto(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmxloc_produto"));
    setWindowTitle(QStringLiteral(" PRODUTO | Localizar"));
    resize(1000, 600);
    auto* l = new QVBoxLayout(this);
    auto* topo = new QGridLayout;
    combo_localizar = new QComboBox;
    // The index is the search mode: 0 to 2 are cast to ModoProduto, while 3 and 4 go through the
    // picker. Reordering these items changes which query runs.
    combo_localizar->addItems({QStringLiteral("NOME"), QStringLiteral("CODIGO"), QStringLiteral("CÓD.BARRAS"),
                               QStringLiteral("FORNECEDOR"), QStringLiteral("MARCA")});
    combo_referencia = new QComboBox;
    combo_referencia->addItems({QStringLiteral("INÍCIO"), QStringLiteral("PARTE")});
    // Starts on PARTE, so a search matches inside the name until F4 changes it.
    combo_referencia->setCurrentIndex(1);
    loc = new QLineEdit;
    loc->setObjectName(QStringLiteral("loc"));
    topo->addWidget(new QLabel(QStringLiteral("F3 | LOCALIZAR POR")), 0, 0);
    topo->addWidget(new QLabel(QStringLiteral("F4 | REFERÊNCIA")), 0, 1);
    topo->addWidget(new QLabel(QStringLiteral("F5 | INFORME OS PARÂMETROS DA PESQUISA")), 0, 2);
    topo->addWidget(new QLabel(QStringLiteral("* | TODOS")), 0, 3);
    topo->addWidget(combo_localizar, 1, 0);
    topo->addWidget(combo_referencia, 1, 1);
    topo->addWidget(loc, 1, 2, 1, 2);
    topo->setColumnStretch(2, 1);
    l->addLayout(topo);
    wwDBGrid1 = new QTableWidget(0, 2);
    wwDBGrid1->setHorizontalHeaderLabels({QStringLiteral("CODIGO"), QStringLiteral("NOME")});
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setMaximumHeight(160);
    wwDBGrid1->hide();
    l->addWidget(wwDBGrid1);

    modelo = new db::ModeloTabela(this);
    auto* titulos = new Titulos(this);
    titulos->setSourceModel(modelo);
    GRID = new QTableView;
    GRID->setObjectName(QStringLiteral("GRID"));
    GRID->setModel(titulos);
    GRID->setAlternatingRowColors(true);
    GRID->setSelectionBehavior(QAbstractItemView::SelectRows);
    GRID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GRID->verticalHeader()->hide();
    GRID->horizontalHeader()->setDefaultSectionSize(90);
    // Connected after the proxy and the view are wired to the model, so it runs after their own
    // handling of the reset and the widths set here are the ones that stay.
    connect(modelo, &QAbstractItemModel::modelReset, this, [this] {
        GRID->setColumnWidth(1, 330);
        GRID->setColumnWidth(2, 120);
        GRID->setColumnWidth(5, 110);
        core::ajustarColunasAosTitulos(GRID);
    });
    l->addWidget(GRID, 1);

    auto* info = new QHBoxLayout;
    lfabricante = new QLabel;
    lgrupo = new QLabel;
    lsubgrupo = new QLabel;
    info->addWidget(new QLabel(QStringLiteral("Fabricante:")));
    info->addWidget(lfabricante, 1);
    info->addWidget(new QLabel(QStringLiteral("Grupo:")));
    info->addWidget(lgrupo, 1);
    info->addWidget(new QLabel(QStringLiteral("Subgrupo:")));
    info->addWidget(lsubgrupo, 1);
    l->addLayout(info);
    auto* rodape = new QHBoxLayout;
    bcadastrar = new QPushButton(QStringLiteral("F2 | Cadastrar "));
    bcadastrar->setObjectName(QStringLiteral("bcadastrar"));
    combo_situacao = new QComboBox;
    // Cast to SituacaoProduto by index, so the items must keep the order of that enum.
    combo_situacao->addItems({QStringLiteral("Somente Ativos"), QStringLiteral("Somente Inativos"), QStringLiteral("Todos")});
    lesc = new QLabel(QStringLiteral("ESC | FECHAR"));
    rodape->addWidget(bcadastrar);
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("Visualizar")));
    rodape->addWidget(combo_situacao);
    rodape->addWidget(lesc);
    l->addLayout(rodape);

    connect(bcadastrar, &QPushButton::clicked, this, &Tfrmxloc_produto::cadastrar);
    // Stores the filter without searching. The closures in ultima_ read situacao_ when they run,
    // so a repeated search uses the new choice as well. The clamp turns the index -1 of an empty
    // combo into 0.
    connect(combo_situacao, &QComboBox::currentIndexChanged, this,
            [this](int i) { situacao_ = static_cast<SituacaoProduto>(std::clamp(i, 0, 2)); });
    // textEdited fires for the user's typing and not for setText, so the upper-casing below
    // doesn't call itself again. setText sends the cursor to the end; putting it back lets the
    // user edit in the middle of the text.
    connect(loc, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int p = loc->cursorPosition();
        loc->setText(t.toUpper());
        loc->setCursorPosition(p);
        preencherPicker();
    });
    connect(GRID, &QTableView::doubleClicked, this, &Tfrmxloc_produto::Escolher);
    // The selection model is created by setModel, so this connection has to come after it and
    // would be lost if another model were set on the grid.
    connect(GRID->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tfrmxloc_produto::linhaMudou);
    for (QWidget* w : {static_cast<QWidget*>(loc), static_cast<QWidget*>(GRID), static_cast<QWidget*>(wwDBGrid1)})
        w->installEventFilter(this);
    // The setting is read only when the module exists; with the value 2 the dialog starts on
    // CÓD.BARRAS.
    if (core::temModulo() && core::configInteiro(core::frmmodulo().Conexao, QStringLiteral("RAMO_ATIVIDADE")) == 2)
        combo_localizar->setCurrentIndex(2);
}

// An opener can fill loc before showing the dialog and gets the results at once.
// vproduto_cadastrado goes back to 0 here and becomes 1 in abriuTela, which tells the opener that
// the product screen step was reached during this showing.
void Tfrmxloc_produto::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vproduto_cadastrado = 0;
    situacao_ = static_cast<SituacaoProduto>(std::clamp(combo_situacao->currentIndex(), 0, 2));
    const QString texto = loc->text().trimmed();
    if (!texto.isEmpty()) {
        // the caller's text is a name prefix whatever the mode
        ultima_ = [this, texto] {
            pesquisarProdutos(core::frmmodulo().Conexao, ModoProduto::Nome, core::Referencia::Inicio, texto,
                              situacao_, *modelo);
        };
        ultima_();
        GRID->setFocus();
        GRID->selectRow(0);
        lesc->setText(QStringLiteral("ESC | VOLTAR"));
    } else {
        // Clears rows left from an earlier showing of the same dialog.
        modelo->limpar();
        loc->setFocus();
    }
}

// Enter has two meanings in supplier and brand modes. With the picker open, its current row
// decides which products are loaded and the picker closes; with it closed, the grid's current
// product is chosen. So typing a brand, Enter, Enter loads the products of the first brand listed
// and then returns the first product.
void Tfrmxloc_produto::Pesquisar() {
    const int modo = combo_localizar->currentIndex();
    if (modo >= 3) {
        if (wwDBGrid1->isVisible() && wwDBGrid1->currentRow() >= 0) {
            const QString codigo = wwDBGrid1->item(wwDBGrid1->currentRow(), 0)->text();
            const QString coluna = modo == 3 ? QStringLiteral("CODFORNECEDOR") : QStringLiteral("CODMARCA");
            // the supplier's or brand's products: its code as the searched text
            ultima_ = [this, codigo, coluna] {
                try {
                    // Only the fixed column name and the fixed condition are placed in the SQL
                    // text; the code goes in as a parameter. A null SITUACAO counts as 0 and so as
                    // active. The inner join leaves out products without a row in c000100.
                    auto q = std::make_unique<db::Consulta>(
                        core::frmmodulo().Conexao,
                        QStringLiteral("select p.CODIGO, p.PRODUTO, p.CODBARRA, p.UNIDADE, p.PRECOVENDA, s.ESTOQUE_ATUAL, "
                                       "p.CODGRUPO, p.CODSUBGRUPO, p.CODMARCA, p.CODFORNECEDOR from c000025 p join "
                                       "c000100 s on s.CODPRODUTO = p.CODIGO where p.%1 = :C %2 order by p.PRODUTO")
                            .arg(coluna, situacao_ == SituacaoProduto::Ativos     ? QStringLiteral("and coalesce(p.SITUACAO, 0) <> 1")
                                         : situacao_ == SituacaoProduto::Inativos ? QStringLiteral("and p.SITUACAO = 1")
                                                                                  : QString()));
                    q->param(QStringLiteral("C"), codigo);
                    // The model takes over the query object, which is why it is on the heap: it
                    // has to outlive this closure.
                    modelo->carregarAosPoucos(std::move(q), core::kLinhasPorBloco);
                } catch (const db::Erro&) {
                    // A failed search empties the list, so rows of the previous one aren't
                    // mistaken for its result.
                    modelo->limpar();
                }
            };
            ultima_();
            wwDBGrid1->hide();
            if (modelo->rowCount() > 0)
                GRID->selectRow(0);
            return;
        }
        Escolher();
        return;
    }
    const ModoProduto m = static_cast<ModoProduto>(modo);
    const core::Referencia r = combo_referencia->currentIndex() == 1 ? core::Referencia::Parte : core::Referencia::Inicio;
    // Mode, reference and text are frozen here, so a repeat runs the search that was made even if
    // the fields have changed since. The situation filter is the exception: it is read at each
    // run.
    ultima_ = [this, m, r, texto = loc->text()] {
        pesquisarProdutos(core::frmmodulo().Conexao, m, r, texto, situacao_, *modelo);
    };
    ultima_();
    if (modelo->rowCount() > 0)
        GRID->selectRow(0);
}

// Called at each edit of the search text. Modes 0 to 2 need no picker, so it is hidden and no
// query runs.
void Tfrmxloc_produto::preencherPicker() {
    const int modo = combo_localizar->currentIndex();
    if (modo < 3) {
        wwDBGrid1->hide();
        return;
    }
    // Emptied first, so a blank text or a failed query ends with no rows and the picker hidden.
    wwDBGrid1->setRowCount(0);
    const QString t = loc->text().trimmed();
    if (!t.isEmpty()) {
        try {
            // "starting with" compares case, hence upper(NOME) against the text that typing has
            // already upper-cased. For "SIL", PARTE finds BRASIL and SILVA, INÍCIO only SILVA.
            db::Consulta q(core::frmmodulo().Conexao,
                           QStringLiteral("select CODIGO, NOME from %1 where upper(NOME) %2 :T order by upper(NOME)")
                               .arg(modo == 3 ? QStringLiteral("c000009") : QStringLiteral("c000019"),
                                    combo_referencia->currentIndex() == 1 ? QStringLiteral("containing")
                                                                          : QStringLiteral("starting with")));
            q.param(QStringLiteral("T"), t);
            // At most 200 names are listed; a longer match has to be narrowed by typing more.
            while (q.proxima() && wwDBGrid1->rowCount() < 200) {
                const int n = wwDBGrid1->rowCount();
                wwDBGrid1->insertRow(n);
                wwDBGrid1->setItem(n, 0, new QTableWidgetItem(q.texto(QStringLiteral("CODIGO"))));
                wwDBGrid1->setItem(n, 1, new QTableWidgetItem(q.texto(QStringLiteral("NOME"))));
            }
        } catch (const db::Erro&) {
        }
    }
    wwDBGrid1->setVisible(wwDBGrid1->rowCount() > 0);
    // Makes the first row current, which Pesquisar needs to take Enter as a choice from the
    // picker.
    if (wwDBGrid1->rowCount() > 0)
        wwDBGrid1->selectRow(0);
}

// Looks up three names for the row that became current. Without a current row the codes are empty,
// so the labels clear without touching the database. The Fabricante label shows the brand, from
// CODMARCA.
void Tfrmxloc_produto::linhaMudou() {
    const QModelIndex i = GRID->currentIndex();
    db::Conexao& c = core::frmmodulo().Conexao;
    const auto v = [&](const char* col) { return i.isValid() ? modelo->valor(i.row(), QString::fromLatin1(col)).toString() : QString(); };
    lfabricante->setText(nomeDe(c, QStringLiteral("select NOME from c000019 where CODIGO = :C"), v("CODMARCA")));
    lgrupo->setText(nomeDe(c, QStringLiteral("select GRUPO from c000017 where CODIGO = :C"), v("CODGRUPO")));
    lsubgrupo->setText(nomeDe(c, QStringLiteral("select SUBGRUPO from c000018 where CODIGO = :C"), v("CODSUBGRUPO")));
}

// Does nothing and leaves the dialog open when the grid has no usable current row, so accept is
// reached only with the four return values filled.
void Tfrmxloc_produto::Escolher() {
    const QModelIndex i = GRID->currentIndex();
    if (!i.isValid() || i.row() >= modelo->rowCount())
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vretorno1 = modelo->valor(i.row(), QStringLiteral("CODIGO")).toString();
    m.vretorno2 = modelo->valor(i.row(), QStringLiteral("PRODUTO")).toString();
    m.vretorno3 = modelo->valor(i.row(), QStringLiteral("CODBARRA")).toString();
    m.vretorno4 = modelo->valor(i.row(), QStringLiteral("UNIDADE")).toString();
    accept();
}

// Reached by Escape in the search field. The values are cleared so that a choice from an earlier
// lookup isn't read as the result of this one.
void Tfrmxloc_produto::fecharVazio() {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vretorno1.clear();
    m.vretorno2.clear();
    m.vretorno3.clear();
    m.vretorno4.clear();
    reject();
}

// Passes the request through the module's shared fields: mode 1 edits the given code, mode 2
// registers a new product. Both ways out after they are set put the mode back to 0. Returns false
// when editing is switched off or access is denied, and then the list isn't read again.
bool Tfrmxloc_produto::abriuTela(int modo, const QString& codigo) {
    if (!edicao_)
        return false;
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vproduto_modo = modo;
    m.vproduto_codigo = codigo;
    if (core::acesso(m.Conexao, m.cod_usuario, QStringLiteral("02.01")) == QLatin1String("NAO")) {
        m.vproduto_modo = 0;
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return false;
    }
    // The opener must be done with vproduto_modo when it returns, because the mode is reset and
    // the list read again right after.
    if (abridor())
        abridor()(this);
    m.vproduto_modo = 0;
    m.vproduto_cadastrado = 1;
    if (ultima_)
        ultima_();
    return true;
}

void Tfrmxloc_produto::cadastrar() { abriuTela(2, {}); }

void Tfrmxloc_produto::editar() {
    const QModelIndex i = GRID->currentIndex();
    if (!i.isValid())
        return;
    // The row number is kept because the repeated search rebuilds the model, and the index would
    // no longer be valid.
    const int linha = i.row();
    // The list may come back shorter. If the last of 10 rows (row 9) no longer matches after the
    // edit, min(9, 8) selects row 8.
    if (abriuTela(1, modelo->valor(linha, QStringLiteral("CODIGO")).toString()) && modelo->rowCount() > 0)
        GRID->selectRow(std::min(linha, modelo->rowCount() - 1));
}

void Tfrmxloc_produto::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2:
        cadastrar();
        return;
    case Qt::Key_F3:
        // Wraps around the five modes: from MARCA, (4 + 1) % 5 is 0, back to NOME.
        combo_localizar->setCurrentIndex((combo_localizar->currentIndex() + 1) % combo_localizar->count());
        return;
    case Qt::Key_F4:
        combo_referencia->setCurrentIndex((combo_referencia->currentIndex() + 1) % 2);
        return;
    case Qt::Key_F5:
        loc->setFocus();
        return;
    case Qt::Key_F6:
        editar();
        return;
    case Qt::Key_Escape:
        // Escape works in two steps: from a list it returns to the search field, and from there it
        // closes the dialog without a choice.
        if (GRID->hasFocus() || wwDBGrid1->hasFocus()) {
            loc->setFocus();
            lesc->setText(QStringLiteral("ESC | FECHAR"));
        } else {
            fecharVazio();
        }
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool Tfrmxloc_produto::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn)
        lesc->setText(o == loc ? QStringLiteral("ESC | FECHAR") : QStringLiteral("ESC | VOLTAR"));
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == loc) {
        // Enter stops here. Passed on, it would reach QDialog, which presses its default button,
        // and F2 | Cadastrar can become that button.
        if (enter) {
            Pesquisar();
            return true;
        }
        // Down moves into the picker while it is open, since it lies between the field and the
        // grid.
        if (k->key() == Qt::Key_Down) {
            (wwDBGrid1->isVisible() ? static_cast<QWidget*>(wwDBGrid1) : GRID)->setFocus();
            return true;
        }
    } else if (o == GRID && enter) {
        Escolher();
        return true;
    } else if (o == wwDBGrid1 && enter) {
        // The search hides the picker that had the focus, so the focus goes to loc, where the next
        // Enter chooses from the grid.
        Pesquisar();
        loc->setFocus();
        return true;
    }
    // Returning true ends the key here. Otherwise the same press could travel up to the dialog
    // after the focus had moved to loc, and close it.
    if (k->key() == Qt::Key_Escape) {
        keyPressEvent(k);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace produtos
