/*
 * Builds three picking dialogs over QTableWidget grids, where a grid row stands for the element at
 * the same index of linhas_. The grid-row and serial pickers are filled once, from the list passed
 * in; an event filter turns Enter into a confirmation flag plus accept(), and escolhido() then
 * combines that flag with the current row. The auto-parts lookup queries the database instead:
 * showEvent reloads its combos and searches, a changed filter searches again, and linhaMudou fills
 * the side labels for the current row. Its result is a product code, cleared on show and set by
 * escolher, so it is read after the dialog closes.
 */
#include "produtos/ui/seletores_item.h"

#include "core/numeros.h"
#include "core/ui/campos.h"
#include "produtos/ficha_ramo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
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

const QString kMascara = QStringLiteral("###,###,##0.00");

// Starts with no rows, so the caller has to set the row count before filling cells: setItem has no
// effect on a row that does not exist. With editing off and single whole-row selection,
// currentRow() alone identifies the pick.
QTableWidget* novaGrade(const QStringList& titulos, QWidget* pai) {
    auto* g = new QTableWidget(0, static_cast<int>(titulos.size()), pai);
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The grid takes ownership of the new item and deletes the one it replaces, so a refill can write
// over old rows without clearing them first.
void celula(QTableWidget* g, int linha, int coluna, const QString& texto, bool direita = false) {
    auto* i = new QTableWidgetItem(texto);
    if (direita)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(linha, coluna, i);
}

// The type is checked before the cast, because only then is the event known to be a QKeyEvent. On
// a key press tecla receives the key even when it is not Enter; for other events it is left
// untouched, so the caller initialises it. Return and the keypad Enter both count.
bool teclaEnter(QEvent* e, int* tecla = nullptr) {
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (tecla)
        *tecla = k;
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

// ---- grid-row picker

Tfrmvenda_grade::Tfrmvenda_grade(const QList<LinhaGradeVenda>& linhas, QWidget* pai) : QDialog(pai), linhas_(linhas) {
    setObjectName(QStringLiteral("frmvenda_grade"));
    setWindowTitle(QStringLiteral("PEDIDO DE VENDA | Grade"));
    auto* l = new QVBoxLayout(this);
    grade = novaGrade({QStringLiteral("Nº."), QStringLiteral("Estoque"), QStringLiteral("Cor")}, this);
    grade->setRowCount(static_cast<int>(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        celula(grade, i, 0, linhas[i].numeracao);
        // Formatted by the default locale with three decimals: 12.5 reads "12,500" under a
        // Brazilian one.
        celula(grade, i, 1, QLocale().toString(linhas[i].estoque, 'f', 3), true);
        celula(grade, i, 2, linhas[i].cor);
    }
    // The filter sees a key before the table does, which lets Enter confirm the row instead of
    // being handled by the view.
    grade->installEventFilter(this);
    l->addWidget(grade);
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bcancelar->setAutoDefault(false);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    l->addWidget(bcancelar, 0, Qt::AlignRight);
    resize(420, 300);
}

// Needs both the flag and a valid row. Leaving with Esc keeps a current row but the flag stays 0,
// so nothing is returned; Enter on an empty grid sets the flag to 1 while currentRow() is -1, and
// again nothing is returned.
std::optional<LinhaGradeVenda> Tfrmvenda_grade::escolhido() const {
    const int r = grade->currentRow();
    if (vescolha_confirmada != 1 || r < 0 || r >= linhas_.size())
        return std::nullopt;
    return linhas_[r];
}

bool Tfrmvenda_grade::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == grade && teclaEnter(e)) {
        vescolha_confirmada = 1;
        accept();
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

// Clears the flag so that a confirmation from an earlier opening does not count for this one. A
// row that is already current is kept; otherwise the first is taken, so Enter works at once. The
// grid needs the focus because the Enter filter sits on it.
void Tfrmvenda_grade::showEvent(QShowEvent* e) {
    vescolha_confirmada = 0;
    if (grade->rowCount() > 0 && grade->currentRow() < 0)
        grade->setCurrentCell(0, 0);
    grade->setFocus();
    QDialog::showEvent(e);
}

// ---- serial picker

Tfrmvenda_serial::Tfrmvenda_serial(const QList<SerialVenda>& linhas, QWidget* pai) : QDialog(pai), linhas_(linhas) {
    setObjectName(QStringLiteral("frmvenda_serial"));
    setWindowTitle(QStringLiteral("VENDA | Seriais"));
    auto* l = new QVBoxLayout(this);
    grade = novaGrade({QStringLiteral("Seriais")}, this);
    grade->setRowCount(static_cast<int>(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i)
        celula(grade, i, 0, linhas[i].serial);
    grade->installEventFilter(this);
    // Sets the flag before accept(), as the Enter path does; without it escolhido() would return
    // nothing for a double-clicked row.
    connect(grade, &QTableWidget::cellDoubleClicked, this, [this] {
        vescolha_confirmada = 1;
        accept();
    });
    l->addWidget(grade);
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bcancelar->setAutoDefault(false);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    l->addWidget(bcancelar, 0, Qt::AlignRight);
    resize(360, 300);
}

std::optional<SerialVenda> Tfrmvenda_serial::escolhido() const {
    const int r = grade->currentRow();
    if (vescolha_confirmada != 1 || r < 0 || r >= linhas_.size())
        return std::nullopt;
    return linhas_[r];
}

// Returning true consumes the key, so neither the table nor the dialog handles the same Enter
// again.
bool Tfrmvenda_serial::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == grade && teclaEnter(e)) {
        vescolha_confirmada = 1;
        accept();
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmvenda_serial::showEvent(QShowEvent* e) {
    vescolha_confirmada = 0;
    if (grade->rowCount() > 0 && grade->currentRow() < 0)
        grade->setCurrentCell(0, 0);
    grade->setFocus();
    QDialog::showEvent(e);
}

// ---- auto-parts product lookup

Tfrmloc_venda_produto_auto::Tfrmloc_venda_produto_auto(db::Conexao& conexao, QWidget* pai)
    : QDialog(pai), conexao_(conexao) {
    setObjectName(QStringLiteral("frmloc_venda_produto_auto"));
    setWindowTitle(QStringLiteral("Pedido de Venda - Localizar Produtos") + QString(40, QLatin1Char(' ')) +
                   QStringLiteral(":: Auto ::"));
    auto* l = new QVBoxLayout(this);
    auto* filtros = new QGridLayout;
    // Creates one filter field and stores it through the member pointer passed by reference. The
    // label goes in the given column and the field in the next one, so calls on the same row step
    // by two: 0, 2, 4. Each change of text runs a full search.
    auto texto = [&](QLineEdit*& campo, const QString& rotulo, int linha, int coluna) {
        campo = new QLineEdit;
        core::campoMaiusculas(campo);
        campo->installEventFilter(this);
        connect(campo, &QLineEdit::textChanged, this, &Tfrmloc_venda_produto_auto::pesquisar);
        filtros->addWidget(new QLabel(rotulo), linha, coluna);
        filtros->addWidget(campo, linha, coluna + 1);
    };
    texto(eproduto, QStringLiteral("Produto:"), 0, 0);
    texto(ecodigo, QStringLiteral("Código:"), 0, 2);
    texto(ereferencia, QStringLiteral("Referência:"), 0, 4);
    texto(eaplicacao, QStringLiteral("Aplicação:"), 1, 0);
    texto(ecomplemento, QStringLiteral("Complemento:"), 1, 2);
    combo_referencia = new QComboBox;
    combo_referencia->addItems({QStringLiteral("INÍCIO"), QStringLiteral("PARTE")});
    // Set before the signal is connected: a search started here would read efornecedor, emarca and
    // DBGRID1, which are created further down.
    combo_referencia->setCurrentIndex(1);
    connect(combo_referencia, &QComboBox::currentIndexChanged, this, &Tfrmloc_venda_produto_auto::pesquisar);
    filtros->addWidget(new QLabel(QStringLiteral("F4 | Tipo de Pesquisa")), 1, 4);
    filtros->addWidget(combo_referencia, 1, 5);
    efornecedor = new QComboBox;
    emarca = new QComboBox;
    for (QComboBox* c : {efornecedor, emarca}) {
        c->installEventFilter(this);
        // activated fires on the user's choice and not on changes made by code, so refilling the
        // combos starts no search.
        connect(c, &QComboBox::activated, this, &Tfrmloc_venda_produto_auto::pesquisar);
    }
    filtros->addWidget(new QLabel(QStringLiteral("Fornecedor:")), 2, 0);
    filtros->addWidget(efornecedor, 2, 1, 1, 2);
    filtros->addWidget(new QLabel(QStringLiteral("Marca:")), 2, 3);
    filtros->addWidget(emarca, 2, 4, 1, 2);
    l->addLayout(filtros);

    auto* corpo = new QHBoxLayout;
    DBGRID1 = novaGrade({QStringLiteral("Código"), QStringLiteral("Referência"), QStringLiteral("Produto"),
                         QStringLiteral("Aplicação"), QStringLiteral("Localização")},
                        this);
    DBGRID1->horizontalHeader()->setStretchLastSection(false);
    DBGRID1->setColumnWidth(1, 120);
    DBGRID1->setColumnWidth(2, 300);
    DBGRID1->setColumnWidth(3, 200);
    DBGRID1->installEventFilter(this);
    connect(DBGRID1, &QTableWidget::cellDoubleClicked, this, &Tfrmloc_venda_produto_auto::escolher);
    // The signal also fires when the current cell moves between columns of one row, and linhaMudou
    // then runs again for that row.
    connect(DBGRID1, &QTableWidget::currentCellChanged, this, &Tfrmloc_venda_produto_auto::linhaMudou);
    corpo->addWidget(DBGRID1, 1);
    auto* lado = new QFormLayout;
    lestoque = new QLabel;
    lpreco = new QLabel;
    lfornecedor = new QLabel;
    lmarca = new QLabel;
    lunidade = new QLabel;
    lado->addRow(QStringLiteral("Estoque"), lestoque);
    lado->addRow(QStringLiteral("Preço"), lpreco);
    lado->addRow(QStringLiteral("Fornecedor"), lfornecedor);
    lado->addRow(QStringLiteral("Marca"), lmarca);
    lado->addRow(QStringLiteral("Unidade"), lunidade);
    corpo->addLayout(lado);
    l->addLayout(corpo, 1);
    auto* sair = new QPushButton(QStringLiteral("ESC | Sair"));
    sair->setAutoDefault(false);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    l->addWidget(sair, 0, Qt::AlignRight);
    resize(1000, 560);
}

// Reloads both lists at each showing. If a query throws, a list not yet reassigned keeps its
// previous content and the combos are rebuilt from that. The refill puts both combos back on their
// blank entry, while the text fields keep what was typed; that is why the search comes after it.
void Tfrmloc_venda_produto_auto::showEvent(QShowEvent* e) {
    escolhido_.clear();
    try {
        fornecedores_ = fornecedoresPorNome(conexao_);
        marcas_ = marcasPorNome(conexao_);
    } catch (const std::exception&) {
    }
    for (auto [combo, lista] : {std::pair{efornecedor, &fornecedores_}, std::pair{emarca, &marcas_}}) {
        const QSignalBlocker b(combo);
        combo->clear();
        // The blank entry carries no data, so pesquisar passes an empty code while it is selected.
        // The other entries show the pair's second value and carry the first as the code.
        combo->addItem(QString());
        for (const auto& n : *lista)
            combo->addItem(n.second, n.first);
    }
    pesquisar();
    eproduto->setFocus();
    QDialog::showEvent(e);
}

// Collects the filter, replaces linhas_ and redraws the grid from it. Grid rows and linhas_ must
// stay aligned by index, since linhaMudou and codigoAtual look rows up by number. When the query
// throws, the assignment has not happened, so the old list and the old rows still match.
void Tfrmloc_venda_produto_auto::pesquisar() {
    FiltroAuto f;
    f.produto = eproduto->text();
    f.codigo = ecodigo->text();
    f.referencia = ereferencia->text();
    f.aplicacao = eaplicacao->text();
    f.complemento = ecomplemento->text();
    f.codfornecedor = efornecedor->currentData().toString();
    f.codmarca = emarca->currentData().toString();
    f.inicio = combo_referencia->currentIndex() == 0;
    try {
        linhas_ = pesquisarAuto(conexao_, f);
    } catch (const std::exception&) {
        return;  // a failing search leaves the last result shown
    }
    // Holds back currentCellChanged while the rows are rebuilt, so linhaMudou is not run on a
    // half-filled grid. The explicit call at the end then updates the labels once, also when the
    // result is empty and they have to be cleared.
    const QSignalBlocker b(DBGRID1);
    DBGRID1->setRowCount(static_cast<int>(linhas_.size()));
    for (int i = 0; i < linhas_.size(); ++i) {
        const LinhaAuto& a = linhas_[i];
        celula(DBGRID1, i, 0, a.codigo);
        celula(DBGRID1, i, 1, a.codbarra);
        celula(DBGRID1, i, 2, a.produto);
        celula(DBGRID1, i, 3, a.auto_aplicacao);
        celula(DBGRID1, i, 4, a.localicazao);
    }
    if (!linhas_.isEmpty())
        DBGRID1->setCurrentCell(0, 0);
    linhaMudou();
}

// Runs one stock query for each call, as the stock is not part of the search result. The other
// figures come from linhas_. The range check covers an empty grid, where currentRow() is -1.
void Tfrmloc_venda_produto_auto::linhaMudou() {
    const int r = DBGRID1->currentRow();
    if (r < 0 || r >= linhas_.size()) {
        for (QLabel* l : {lestoque, lpreco, lfornecedor, lmarca, lunidade})
            l->clear();
        return;
    }
    const LinhaAuto& a = linhas_[r];
    // Stays 0 when the stock query throws, and the remaining labels are still filled.
    double estoque = 0;
    try {
        estoque = estoqueAtual(conexao_, a.codigo);
    } catch (const std::exception&) {
    }
    lestoque->setText(core::textoMascara(core::Moeda::deDouble(estoque), QStringLiteral("###,###,##0.000")));
    lpreco->setText(core::textoMascara(a.precovenda, kMascara));
    lfornecedor->setText(a.fornecedor);
    lmarca->setText(a.marca);
    lunidade->setText(a.unidade);
}

QString Tfrmloc_venda_produto_auto::codigoAtual() const {
    const int r = DBGRID1->currentRow();
    return r >= 0 && r < linhas_.size() ? linhas_[r].codigo : QString();
}

// Stores the code before closing. On an empty grid the code is empty and the dialog is accepted
// all the same, so the caller has to test escolhido() and not just the dialog's result.
void Tfrmloc_venda_produto_auto::escolher() {
    escolhido_ = codigoAtual();
    accept();
}

// Enter chooses on the grid but moves to the next widget from a filter field or combo. Down jumps
// to the grid from text fields only; in a combo it must keep moving through the entries.
bool Tfrmloc_venda_produto_auto::eventFilter(QObject* alvo, QEvent* e) {
    int tecla = 0;
    const bool enter = teclaEnter(e, &tecla);
    if (alvo == DBGRID1 && enter) {
        escolher();
        return true;
    }
    if (alvo != DBGRID1 && e->type() == QEvent::KeyPress) {
        if (enter) {
            focusNextChild();
            return true;
        }
        if (tecla == Qt::Key_Down && qobject_cast<QLineEdit*>(alvo)) {
            DBGRID1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Steps through the search types and wraps round: with two entries, index 1 goes to (1 + 1) % 2 =
// 0 and then back to 1. The index change itself triggers the search through the combo's signal.
void Tfrmloc_venda_produto_auto::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F4) {
        combo_referencia->setCurrentIndex((combo_referencia->currentIndex() + 1) % combo_referencia->count());
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace produtos
