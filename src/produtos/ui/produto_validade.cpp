// The expiry control screen.
#include "produtos/ui/produto_validade.h"

#include "core/dialogos.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "platform/ui/visualizador.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

// The grid is created without a parent; the tab widget or layout that it is added to takes
// ownership. The five headings set the column order that preencher has to follow.
QTableWidget* novaGrade() {
    auto* g = new QTableWidget(0, 5);
    g->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Lote"),
                                  QStringLiteral("Entrada"), QStringLiteral("Validade")});
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return g;
}

// Replaces the whole content of a grid. Dropping to zero rows first deletes the old items, so
// nothing from a longer earlier list survives. An invalid date becomes an empty cell, and 5 March
// 2024 shows as 05/03/2024.
void preencher(QTableWidget* g, const QList<LinhaValidade>& linhas) {
    g->setRowCount(0);
    g->setRowCount(static_cast<int>(linhas.size()));
    const auto data = [](const QDateTime& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    for (int i = 0; i < linhas.size(); ++i) {
        // The order here must match the headings in novaGrade, since cells are placed by position
        // alone.
        const QStringList c{linhas[i].codigo, linhas[i].produto, linhas[i].lote, data(linhas[i].entrada),
                            data(linhas[i].validade)};
        for (int j = 0; j < c.size(); ++j)
            g->setItem(i, j, new QTableWidgetItem(c[j]));
    }
}

}  // namespace

// Only builds the widgets and connections. The first tab is filled by showEvent and the second by
// carregarItens, when it is opened or a filter is clicked.
Tfrmproduto_validade::Tfrmproduto_validade(db::Conexao& conexao, db::Conexao& conexaoLocal, QWidget* pai)
    : QDialog(pai), conexao_(conexao), conexaoLocal_(conexaoLocal) {
    setObjectName(QStringLiteral("frmproduto_validade"));
    setWindowTitle(QStringLiteral("Controle de Validades de Produtos "));
    auto* l = new QVBoxLayout(this);
    paginas = new QTabWidget;
    gradeProdutos = novaGrade();
    paginas->addTab(gradeProdutos, QStringLiteral("Última Validade"));
    auto* pv = new QWidget;
    auto* lv = new QVBoxLayout(pv);
    auto* lf = new QHBoxLayout;
    filtro = new QButtonGroup(this);
    const QStringList nomes{QStringLiteral("Todos"), QStringLiteral("Vencidos"), QStringLiteral("A Vencer")};
    for (int i = 0; i < nomes.size(); ++i) {
        auto* r = new QRadioButton(nomes[i]);
        // The button id is its position in nomes, and carregarItens casts that id straight to
        // FiltroValidade. Reordering the captions without the enum would apply the wrong filter.
        filtro->addButton(r, i);
        lf->addWidget(r);
    }
    lf->addStretch();
    // One button is checked from the start, so checkedId never returns -1 when the second tab is
    // first opened. Checking it in code does not emit idClicked, so no query runs here.
    filtro->button(0)->setChecked(true);
    gradeItens = novaGrade();
    lv->addLayout(lf);
    lv->addWidget(gradeItens, 1);
    paginas->addTab(pv, QStringLiteral("Validades"));
    l->addWidget(paginas, 1);
    auto* botoes = new QHBoxLayout;
    bimprimir = new QPushButton(QStringLiteral("F10 | Imprimir"));
    beditar = new QPushButton(QStringLiteral("Editar"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    botoes->addStretch();
    botoes->addWidget(bimprimir);
    botoes->addWidget(beditar);
    botoes->addWidget(bsair);
    l->addLayout(botoes);
    // The purchase query runs again on every switch to the second tab, and not at all if that tab
    // stays closed.
    connect(paginas, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            carregarItens();
    });
    connect(filtro, &QButtonGroup::idClicked, this, &Tfrmproduto_validade::carregarItens);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmproduto_validade::imprimir);
    connect(beditar, &QPushButton::clicked, this,
            [this] { core::editarRelatorio(modeloValidades(paginas->currentIndex() == 1)); });
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 520);
}

// A failed query leaves produtos_ untouched, so the dialog still opens with the previous list,
// which is empty on the first showing.
void Tfrmproduto_validade::showEvent(QShowEvent* e) {
    try {
        produtos_ = ultimasValidades(conexao_);
    } catch (const db::Erro& erro) {
        core::dialogos().erro(QStringLiteral("Erro"), erro.texto());
    }
    preencher(gradeProdutos, produtos_);
    gradeProdutos->setFocus();
    QDialog::showEvent(e);
}

// Reads the checked filter itself, which lets the tab change and the filter click share it. On
// failure the list is emptied, so rows of the earlier filter are not shown under the new one.
void Tfrmproduto_validade::carregarItens() {
    try {
        itens_ = validadesCompras(conexao_, static_cast<FiltroValidade>(filtro->checkedId()), QDate::currentDate());
    } catch (const db::Erro& erro) {
        core::dialogos().erro(QStringLiteral("Erro"), erro.texto());
        itens_.clear();
    }
    preencher(gradeItens, itens_);
    gradeItens->setFocus();
}

// Hands over the lists already loaded, with a flag for the visible tab. Both error paths return
// early, because doc is then still empty and must not reach the viewer.
void Tfrmproduto_validade::imprimir() {
    platform::Documento doc;
    try {
        doc = imprimirValidades(conexao_, conexaoLocal_, paginas->currentIndex() == 1, produtos_, itens_);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    platform::visualizarRelatorio(this, doc, windowTitle());
}

void Tfrmproduto_validade::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F10) {
        imprimir();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace produtos
