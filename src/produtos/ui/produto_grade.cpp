/*
 * Edits the grid rows of a product (numbering, bar code, stock, colour, price) in memory and hands
 * the changes over when the product is saved. lida_ holds the rows as read and atual_ the edited
 * ones, while marca_ and alterada_ record whether the tick and the rows have changed. carregar
 * sets all of these; ticking, generating, clearing and typing alter them; lerColunas and pendentes
 * pass them to the save, and descartar drops them. mostrar redraws the table from atual_, with
 * preenchendo_ raised so that its own filling is not taken for typing.
 */
#include "produtos/ui/produto_grade.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "produtos/ui/pagina_dados.h"
#include "produtos/ui/produto_serial.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

// The order is that of the table columns: the header labels, the texts in mostrar and the column
// count of 7 must change along with it.
enum Coluna { cCodigo, cProduto, cNumeracao, cBarra, cEstoque, cCor, cPreco };
const QString kQtde = QStringLiteral("###,###,##0.000");
const QString kValor = QStringLiteral("###,###,##0.00");

// The text columns take no more than the table keeps.
class LarguraColunas : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the base class create the editor, then limits it if it is a line edit. A width of 0
    // means no limit, as for stock and price, whose text is checked in celulaMudou instead. The
    // limit acts on typing, not on rows that come from elsewhere.
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        QWidget* w = QStyledItemDelegate::createEditor(pai, o, i);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const int largura = i.column() == cNumeracao ? 10 : i.column() == cBarra ? 13 : i.column() == cCor ? 15 : 0;
            if (largura)
                e->setMaxLength(largura);
        }
        return w;
    }
};

}  // namespace

PaginaGrade::PaginaGrade(QWidget* pai) : PaginaProduto(pai) {
    setObjectName(QStringLiteral("pgrade"));
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    cusa_grade = new QCheckBox(QStringLiteral("Utilizar Grade"));
    cusa_grade->setObjectName(QStringLiteral("cusa_grade"));
    bgerar = paginas::botao(QStringLiteral("Gerar Grade...  "));
    bgerar->setObjectName(QStringLiteral("bgerar_grade"));
    blimpar = paginas::botao(QStringLiteral("Limpar Grade..."));
    blimpar->setObjectName(QStringLiteral("blimpar_grade"));
    topo->addWidget(cusa_grade);
    topo->addStretch(1);
    topo->addWidget(bgerar);
    topo->addWidget(blimpar);
    l->addLayout(topo);
    grade = new QTableWidget(0, 7);
    grade->setObjectName(QStringLiteral("wwDBGrid_grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("CODIGO"), QStringLiteral("CODPRODUTO"), QStringLiteral("NUMERACAO"),
                                      QStringLiteral("CODBARRA"), QStringLiteral("ESTOQUE"), QStringLiteral("COR"),
                                      QStringLiteral("PREÇO (R$)")});
    // setItemDelegate does not take ownership, so the table is given as parent to delete the
    // delegate.
    grade->setItemDelegate(new LarguraColunas(grade));
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grade->setSelectionBehavior(QAbstractItemView::SelectItems);
    l->addWidget(grade, 1);

    // clicked answers the user alone; with toggled, the setChecked calls in mostrar and marcar
    // would come back here as if the user had ticked the box.
    connect(cusa_grade, &QCheckBox::clicked, this, [this](bool marcado) { marcar(marcado); });
    connect(bgerar, &QPushButton::clicked, this, [this] { gerar(); });
    connect(blimpar, &QPushButton::clicked, this, [this] { limpar(); });
    connect(grade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) { celulaMudou(i); });
    // Starts locked. It has to come after the controls are made, because it enables and disables
    // them.
    editar(false);
}

// Unsaved changes to the same product survive a new showing of the page; they are just redrawn.
// Another product, or one without changes, is read afresh and the pending state is reset.
void PaginaGrade::carregar(const Produto& p) {
    const QString codigo = p.value(QStringLiteral("CODIGO")).toString();
    if (pendente() && codigo == codigo_) {
        mostrar();
        return;
    }
    codigo_ = codigo;
    // A product without a code yet has no rows to read, so it starts with an empty grid and no
    // query.
    lida_ = codigo.isEmpty() ? QList<LinhaGrade>() : lerGrade(core::frmmodulo().Conexao, codigo);
    atual_ = lida_;
    marca_.reset();
    alterada_ = false;
    usaGradeLida_ = p.value(QStringLiteral("USA_GRADE")).toInt() == 1;
    mostrar();
}

void PaginaGrade::editar(bool editando) {
    // Set before carregar, which ends in habilitarComandos and there decides by this flag whether
    // cells open.
    editando_ = editando;
    // a new product or one started from another page: the page follows it
    if (editando && produtoAtual().value(QStringLiteral("CODIGO")).toString() != codigo_)
        carregar(produtoAtual());
    cusa_grade->setEnabled(editando);
    habilitarComandos(usaGrade());
}

// The table and the buttons follow the tick even outside an edit, so rows can be browsed; cells
// open for typing only when the product is also being edited. gerar and limpar call garantirEdicao
// themselves.
void PaginaGrade::habilitarComandos(bool usa) {
    grade->setEnabled(usa);
    bgerar->setEnabled(usa);
    blimpar->setEnabled(usa);
    grade->setEditTriggers(usa && editando_ ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                  QAbstractItemView::AnyKeyPressed
                                            : QAbstractItemView::NoEditTriggers);
}

// Empty means there is no unsaved tick for that product, which differs from a tick that was
// cleared (false).
std::optional<bool> PaginaGrade::usaGradePendente(const QString& codproduto) const {
    return codproduto == codigo_ ? marca_ : std::nullopt;
}

// An empty result says that the rows are untouched, and must not be read as a stock of zero.
std::optional<double> PaginaGrade::estoquePendente() const {
    if (!alterada_)
        return std::nullopt;
    return somaEstoqueGrade(atual_);
}

// Leaves the column alone unless the user changed the tick.
void PaginaGrade::lerColunas(Produto& p) const {
    if (marca_)
        p.insert(QStringLiteral("USA_GRADE"), *marca_ ? 1 : 0);
}

void PaginaGrade::pendentes(QList<EscritaProduto>& escritas) const {
    if (alterada_)
        escritas << escritaGrade(lida_, atual_, usaGrade());
}

// Besides forcing a new reading, the blank code makes gerar and limpar return at once until a
// product is loaded again.
void PaginaGrade::descartar() {
    marca_.reset();
    alterada_ = false;
    atual_ = lida_;
    codigo_.clear();  // the next showing reads the rows again
}

void PaginaGrade::mostrar() {
    preenchendo_ = true;
    cusa_grade->setChecked(usaGrade());
    grade->setRowCount(static_cast<int>(atual_.size()));
    for (int i = 0; i < atual_.size(); ++i) {
        const LinhaGrade& g = atual_.at(i);
        // Texts in Coluna order. A row with no product code of its own yet shows the code of the
        // current product.
        const QString textos[] = {g.codigo,
                                  g.codproduto.isEmpty() ? codigo_ : g.codproduto,
                                  g.numeracao,
                                  g.codbarra,
                                  platform::formatarMascara(g.estoque, kQtde),
                                  g.cor,
                                  core::textoMascara(g.diferenca, kValor)};
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            if (c == cCodigo || c == cProduto)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == cEstoque || c == cPreco)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grade->setItem(i, c, item);
        }
    }
    preenchendo_ = false;
    habilitarComandos(usaGrade());
}

// The box has already flipped when this runs, so outside an edit mostrar puts the former tick
// back. Grid and serial control exclude each other, and a tick is refused while serials are in
// use.
void PaginaGrade::marcar(bool marcado) {
    if (!editando_) {
        mostrar();
        return;
    }
    if (marcado) {
        const std::optional<bool> serial = [&]() -> std::optional<bool> {
            if (const auto* s = paginas::irma<PaginaSerial>(this))
                return s->usaSerialPendente(codigo_);
            return std::nullopt;
        }();
        // An unsaved tick on the serial page outweighs the stored column: with USA_SERIAL at 1 and
        // serials just unticked there, the value is false and the grid is allowed.
        if (serial.value_or(produtoAtual().value(QStringLiteral("USA_SERIAL")).toInt() == 1)) {
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("Este produto utiliza controle de seriais! Impossível usar grade!"));
            cusa_grade->setChecked(false);
            return;
        }
        marca_ = true;
    } else {
        // leaving the grid deletes its rows (at the save)
        marca_ = false;
        // Rows count as changed only if there were some, now or when read; unticking an empty grid
        // adds no write of rows.
        if (!atual_.isEmpty() || !lida_.isEmpty()) {
            atual_.clear();
            alterada_ = true;
        }
    }
    mostrar();
}

void PaginaGrade::gerar() {
    if (codigo_.isEmpty() || !garantirEdicao())
        return;
    const Produto p = produtoAtual();
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // New rows are added after the existing ones. If gerarGrade throws, the assignment has not
        // happened and atual_ stays as it was.
        atual_ += gerarGrade(m.Conexao, m.econexao2, codigo_, p.value(QStringLiteral("CODSUBGRUPO")).toString(),
                             p.value(QStringLiteral("CODBARRA")).toString(),
                             core::Moeda::deDouble(p.value(QStringLiteral("PRECOVENDA")).toDouble()));
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    alterada_ = true;
    mostrar();
}

// The checks run in this order, so permission is not asked for when no product is loaded, and a
// refusal leaves the rows alone. The tick stays set, unlike in marcar; the rows leave memory now
// and the deletion waits for the save.
void PaginaGrade::limpar() {
    if (codigo_.isEmpty() || !paginas::liberar(QStringLiteral("Excluir GRADE"), 4) || !garantirEdicao())
        return;
    atual_.clear();
    alterada_ = true;
    mostrar();
}

// Copies a typed cell into the matching row of atual_. Table row and list index are the same, so
// the table must not be sorted apart from the list.
void PaginaGrade::celulaMudou(QTableWidgetItem* item) {
    if (preenchendo_ || item->row() >= atual_.size())
        return;
    LinhaGrade& g = atual_[item->row()];
    const QString texto = item->text().trimmed();
    bool valido = true;
    switch (item->column()) {
    case cNumeracao:
        g.numeracao = texto;
        break;
    case cBarra:
        g.codbarra = texto;
        break;
    case cCor:
        g.cor = texto;
        break;
    case cEstoque: {
        // An emptied cell counts as zero. Text that cannot be read as a number leaves the old
        // value: a stock of 5 remains 5 after the error message.
        const std::optional<double> v = texto.isEmpty() ? std::optional<double>(0.0) : core::numeroDigitado(texto);
        valido = v.has_value();
        if (valido)
            g.estoque = *v;
        break;
    }
    case cPreco: {
        const std::optional<core::Moeda> v = texto.isEmpty() ? core::Moeda() : core::Moeda::deDigitado(texto);
        valido = v.has_value();
        if (valido)
            g.diferenca = *v;
        break;
    }
    // The two code columns are not kept from here, so they return without marking a change.
    default:
        return;
    }
    if (!valido)
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Valor inválido!"));
    else
        alterada_ = true;
    // the cell shows the value as kept (formatted, or the old one)
    const int linha = item->row(), coluna = item->column();
    // Queued so that the cell is rewritten after the current change has been dealt with. Row and
    // column are captured instead of the item, because a redraw in between replaces the items.
    QMetaObject::invokeMethod(
        this,
        [this, linha, coluna] {
            // The grid may have been cleared or reloaded before this runs, so the position is
            // checked again.
            if (linha < atual_.size() && grade->item(linha, coluna)) {
                // Without the flag, setText would raise itemChanged and re-enter celulaMudou as if
                // the user had typed.
                preenchendo_ = true;
                const LinhaGrade& l = atual_.at(linha);
                if (coluna == cEstoque)
                    grade->item(linha, coluna)->setText(platform::formatarMascara(l.estoque, kQtde));
                else if (coluna == cPreco)
                    grade->item(linha, coluna)->setText(core::textoMascara(l.diferenca, kValor));
                preenchendo_ = false;
            }
        },
        Qt::QueuedConnection);
}

}  // namespace produtos
