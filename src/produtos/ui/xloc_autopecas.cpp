/*
 * Searches auto parts by several filters and shows the result in a table view over a model that
 * the search fills. A change in a text field, or the focus leaving the supplier or brand combo,
 * runs pesquisar; the model's reset then sizes the columns, selects the first row and refreshes
 * the figures below through mostrarLinha. Enter on the grid goes through escolher, which leaves
 * the product code in the data module's shared slots before accepting. The view sits on an
 * identity proxy that changes headings only, so view rows and model rows have the same numbers.
 */
#include "produtos/ui/xloc_autopecas.h"

#include "core/modulo.h"
#include "db/erro.h"
#include "db/modelo_tabela.h"
#include "platform/mascara.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace produtos {

namespace {

struct ColunaGrade {
    const char* coluna;
    const char* titulo;
    int largura;  // characters
};
// Matched to the model by position: entry 0 gives the heading and width of column 0, and so on.
// The search has to return its columns in this order, and a change here must follow it.
const ColunaGrade kColunas[] = {
    {"CODIGO", "Código", 8},     {"CODBARRA", "Referência", 14},     {"PRODUTO", "Produto", 49},
    {"AUTO_APLICACAO", "Aplicação", 31}, {"LOCALICAZAO", "Localização", 17},
};

// The grid's headings over the list's column names.
class Titulos : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Columns past the table fall back to the base class, as do other roles and the vertical
    // header.
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < static_cast<int>(std::size(kColunas)))
            return QString::fromUtf8(kColunas[secao].titulo);
        return QIdentityProxyModel::headerData(secao, o, papel);
    }
};

// Adds a titled box to the row and returns the label inside it, which the caller keeps to show the
// value.
QLabel* figura(QHBoxLayout* l, const QString& titulo, const char* nome) {
    auto* g = new QGroupBox(titulo);
    auto* lg = new QHBoxLayout(g);
    auto* r = new QLabel;
    r->setObjectName(QString::fromLatin1(nome));
    lg->addWidget(r);
    l->addWidget(g);
    return r;
}

}  // namespace

Tfrmloc_produto_auto::Tfrmloc_produto_auto(QWidget* pai) : QDialog(pai), modelo_(new db::ModeloTabela(this)) {
    setObjectName(QStringLiteral("frmloc_produto_auto"));
    setWindowTitle(QStringLiteral("PRODUTO | Localizar"));
    resize(1100, 620);
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    const auto texto = [&](int linha, int coluna, const QString& rotulo, const char* nome) {
        g->addWidget(new QLabel(rotulo), linha, coluna);
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(nome));
        g->addWidget(e, linha, coluna + 1);
        // Turns typing into capitals. setText would leave the cursor at the end, so its position
        // is saved and restored: a b typed between A and C gives ABC with the cursor still at 2.
        // textEdited does not fire for setText, so the handler does not call itself.
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) {
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        });
        connect(e, &QLineEdit::textChanged, this, &Tfrmloc_produto_auto::pesquisar);
        e->installEventFilter(this);
        return e;
    };
    eproduto = texto(0, 0, QStringLiteral("Produto:"), "eproduto");
    ecodigo = texto(0, 2, QStringLiteral("Código:"), "ecodigo");
    ereferencia = texto(0, 4, QStringLiteral("Referência:"), "ereferencia");
    eaplicacao = texto(1, 0, QStringLiteral("Aplicação:"), "eaplicacao");
    ecomplemento = texto(1, 2, QStringLiteral("Complemento:"), "ecomplemento");
    const auto escolha = [&](int linha, int coluna, const QString& rotulo, const char* nome,
                             const QList<QPair<QString, QString>>& itens) {
        g->addWidget(new QLabel(rotulo), linha, coluna);
        auto* c = new QComboBox;
        c->setObjectName(QString::fromLatin1(nome));
        // The blank first entry stands for no choice and hands pesquisar an empty code.
        c->addItem(QString(), QString());
        for (const auto& i : itens)
            c->addItem(i.second, i.first);
        g->addWidget(c, linha, coluna + 1);
        c->installEventFilter(this);
        return c;
    };
    // Loaded once, when the dialog is built. If a query fails, the lists not yet loaded stay
    // empty, their combos offer just the blank entry, and the dialog still opens.
    QList<QPair<QString, QString>> fornecedores, marcas;
    try {
        fornecedores = fornecedoresPorNome(core::frmmodulo().Conexao);
        marcas = marcasPorNome(core::frmmodulo().Conexao);
    } catch (const db::Erro&) {
    }
    cfornecedor = escolha(2, 0, QStringLiteral("Fornecedor:"), "cfornecedor", fornecedores);
    cmarca = escolha(2, 2, QStringLiteral("Marca:"), "cmarca", marcas);
    ctipo = new QComboBox;
    ctipo->setObjectName(QStringLiteral("ctipo"));
    ctipo->addItems({QStringLiteral("INÍCIO"), QStringLiteral("PARTE")});
    ctipo->setCurrentIndex(1);
    g->addWidget(ctipo, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("F4")), 1, 4, Qt::AlignRight);
    l->addLayout(g);

    grade = new QTableView;
    grade->setObjectName(QStringLiteral("grade"));
    // Connected to the model before the reset handlers below. Qt calls slots in the order of
    // connection, so the proxy and the view have already taken in the new result when those
    // handlers set widths and pick a row.
    auto* titulos = new Titulos(this);
    titulos->setSourceModel(modelo_);
    grade->setModel(titulos);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setAlternatingRowColors(true);
    grade->setStyleSheet(QStringLiteral("alternate-background-color: #f4f3f4;"));  // colour 16053492
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->installEventFilter(this);
    l->addWidget(grade, 1);
    connect(grade, &QTableView::doubleClicked, this, [this] { accept(); });
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] {
        // Widths are counted in characters and scaled to two thirds of an M: with an M of 12
        // pixels, the 49 characters of Produto give 49 * 12 * 2 / 3 = 392. Columns beyond the
        // table are hidden but stay in the model, where mostrarLinha can still read them.
        const int largura = grade->fontMetrics().horizontalAdvance(QLatin1Char('M'));
        for (int i = 0; i < modelo_->columnCount(); ++i)
            i < static_cast<int>(std::size(kColunas)) ? grade->setColumnWidth(i, kColunas[i].largura * largura * 2 / 3)
                                                       : grade->hideColumn(i);
    });

    auto* baixo = new QHBoxLayout;
    baixo->addWidget(new QLabel(QStringLiteral("Visualizar:")));
    csituacao = new QComboBox;
    csituacao->setObjectName(QStringLiteral("csituacao"));
    // The entry's index is cast straight to SituacaoAuto further down, so the order of these texts
    // has to match the enum's values.
    csituacao->addItems({QStringLiteral("Somente Ativos"), QStringLiteral("Somente Inativos"), QStringLiteral("Todos")});
    baixo->addWidget(csituacao);
    lestoque = figura(baixo, QStringLiteral("Estoque"), "lestoque");
    lestoque->setText(QStringLiteral("0,00"));
    lpreco = figura(baixo, QStringLiteral("Preço"), "lpreco");
    lfornecedor = figura(baixo, QStringLiteral("Fornecedor"), "lfornecedor");
    lmarca = figura(baixo, QStringLiteral("Marca"), "lmarca");
    lunidade = figura(baixo, QStringLiteral("Unidade"), "lunidade");
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    baixo->addWidget(bsair);
    l->addLayout(baixo);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    // the choice counts from the next search on
    connect(csituacao, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int i) { situacao_ = static_cast<SituacaoAuto>(i); });
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tfrmloc_produto_auto::mostrarLinha);
    // A reset leaves no current row, so the first one is selected again. The explicit mostrarLinha
    // covers an empty result, where no row becomes current and the old figures would otherwise
    // stay.
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] {
        if (modelo_->rowCount() > 0)
            grade->setCurrentIndex(grade->model()->index(0, 0));
        mostrarLinha();
    });
}

Tfrmloc_produto_auto::~Tfrmloc_produto_auto() = default;

// Fills modelo_ directly; the grid and the figures follow from the model's reset and not from this
// method. The match type in ctipo is read here, so a change to it takes effect at the next search.
void Tfrmloc_produto_auto::pesquisar() {
    FiltroProdutoAuto f;
    f.produto = eproduto->text();
    f.codigo = ecodigo->text();
    f.referencia = ereferencia->text();
    f.aplicacao = eaplicacao->text();
    f.complemento = ecomplemento->text();
    f.codfornecedor = cfornecedor->currentData().toString();
    f.codmarca = cmarca->currentData().toString();
    f.inicio = ctipo->currentIndex() == 0;
    f.situacao = situacao_;
    try {
        pesquisarProdutosAuto(core::frmmodulo().Conexao, f, *modelo_);
    } catch (const db::Erro&) {
        // the list keeps what it showed
    }
}

int Tfrmloc_produto_auto::linhas() const { return modelo_->rowCount(); }

// The view's row number is used on modelo_ without mapping, which holds because the proxy neither
// sorts nor filters. Adding either would require mapToSource here and in mostrarLinha.
QString Tfrmloc_produto_auto::codigoEscolhido() const {
    const QModelIndex i = grade->currentIndex();
    return i.isValid() ? modelo_->valor(i.row(), QStringLiteral("CODIGO")).toString() : QString();
}

// Reads the current row by column name, hidden columns included. With no row the values are null,
// so the texts come out empty and the stock shows as zero. Stock comes from a separate query, and
// stays zero when that finds nothing or fails.
void Tfrmloc_produto_auto::mostrarLinha() {
    const QModelIndex i = grade->currentIndex();
    const auto valor = [&](const char* c) {
        return i.isValid() ? modelo_->valor(i.row(), QString::fromLatin1(c)) : QVariant();
    };
    double estoque = 0;
    try {
        if (const auto p = posicaoEstoque(core::frmmodulo().Conexao, valor("CODIGO").toString()))
            estoque = p->estoqueAtual;
    } catch (const db::Erro&) {
    }
    lestoque->setText(platform::formatarMascara(estoque, QStringLiteral("###,###,##0.000")));
    // The mask set in the data module wins; the two-decimal one applies when none is set.
    const QString mascara =
        core::frmmodulo().vmascara_valor.isEmpty() ? QStringLiteral("###,###,##0.00") : core::frmmodulo().vmascara_valor;
    lpreco->setText(i.isValid() ? platform::formatarMascara(valor("PRECOVENDA").toDouble(), mascara) : QString());
    lfornecedor->setText(valor("FORNECEDOR").toString());
    lmarca->setText(valor("MARCA").toString());
    lunidade->setText(valor("UNIDADE").toString());
}

// Both slots are written before accept(), so a caller such as codigoDaPesquisa finds the code in
// vretorno1 once the dialog has closed. With no current row the code is empty, which that helper
// treats as no choice.
void Tfrmloc_produto_auto::escolher() {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vproduto_localizado = codigoEscolhido();
    m.vretorno1 = m.vproduto_localizado;
    accept();
}

bool Tfrmloc_produto_auto::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
        if (o == grade && enter) {
            escolher();
            return true;
        }
        // Tested before the general Enter rule below: from ecomplemento, the last text field,
        // Enter goes to the grid and not to the next widget. Down is limited to text fields so
        // that a combo can still use it to change its entry.
        if (qobject_cast<QLineEdit*>(o) && (tecla == Qt::Key_Down || (enter && o == ecomplemento))) {
            grade->setFocus();
            return true;
        }
        if (enter && o != grade) {
            focusNextChild();
            return true;
        }
    }
    // The supplier and brand combos search once the focus leaves them and not at each change of
    // entry. The event is not consumed, so the combo still handles its own loss of focus.
    if (e->type() == QEvent::FocusOut && (o == cfornecedor || o == cmarca))
        pesquisar();
    return QDialog::eventFilter(o, e);
}

// Switches between the two match types, wrapping from index 1 back to 0.
void Tfrmloc_produto_auto::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F4) {
        ctipo->setCurrentIndex((ctipo->currentIndex() + 1) % ctipo->count());
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace produtos
