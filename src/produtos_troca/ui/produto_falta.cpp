/*
 * Lists products for a sales period, filtered by subgroup and stock situation, and lets the user
 * trim the list and print it. BFILTRARClick turns the filter controls into a query and keeps the
 * result in linhas_, which preencherGrade copies into the grid. Grid row i stands for linhas_[i],
 * and deletion relies on that, so both must change together. The report is built from linhas_ as
 * well, so it reflects the rows removed on screen. The window has no frame, so its title panel
 * also does the moving, through the event filter that carries Enter from field to field.
 */
#include "produtos_troca/ui/produto_falta.h"

#include "core/acesso.h"
#include "core/dialogos.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"
#include "db/erro.h"
#include "platform/relatorio.h"
#include "platform/ui/visualizador.h"
#include "produtos/ui/localizar_produtos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos_troca {

namespace {

// Gives 0 when there is no session or nobody is logged in, so the log call needs no check of its
// own.
int idUsuario() {
    const core::SessaoAcesso* s = core::sessaoAtual();
    return s && s->usuario() ? s->usuario()->id : 0;
}

}  // namespace

Tfrmproduto_falta::Tfrmproduto_falta(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("PRODUTOS | Vendas/Faltas"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(1000, 600);
    Panel8 = new QLabel(QStringLiteral("PRODUTOS | Vendas/Faltas"), this);
    Panel8->setStyleSheet(QStringLiteral("background-color: rgb(0, 70, 130); color: white; font-weight: bold; "
                                         "padding: 6px;"));
    // The frameless window has no system title bar to drag; the filter makes this label do that
    // job.
    Panel8->installEventFilter(this);

    auto* periodo = new QGroupBox(QStringLiteral("Período de Vendas"), this);
    DateEdit1 = new QDateEdit(QDate::currentDate());
    DateEdit2 = new QDateEdit(QDate::currentDate());
    for (QDateEdit* d : {DateEdit1, DateEdit2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->installEventFilter(this);
    }
    auto* hp = new QHBoxLayout(periodo);
    auto* de = new QLabel(QStringLiteral("&de"));
    auto* ate = new QLabel(QStringLiteral("a&té"));
    de->setBuddy(DateEdit1);
    ate->setBuddy(DateEdit2);
    hp->addWidget(de);
    hp->addWidget(DateEdit1);
    hp->addWidget(ate);
    hp->addWidget(DateEdit2);

    auto* secao = new QGroupBox(QStringLiteral("Seção (Subgrupo)"), this);
    combo_subgrupo = new QComboBox;
    combo_subgrupo->addItems({QStringLiteral("TODOS"), QStringLiteral("SELECIONAR")});
    // Reserves width for the longer subgroup texts, since the box starts with two short entries.
    combo_subgrupo->setMinimumContentsLength(28);
    combo_subgrupo->installEventFilter(this);
    (new QHBoxLayout(secao))->addWidget(combo_subgrupo);
    escolherSubgrupo = [this] { return core::escolhaDaPesquisa<produtos::Tfrmxloc_subgrupo>(this); };
    // Goes through the member at each call instead of copying it, so a function assigned to
    // escolherSubgrupo later takes effect here.
    core::filtroSelecionar(combo_subgrupo, [this] { return escolherSubgrupo(); });

    auto* estoque = new QGroupBox(QStringLiteral("Estoque"), this);
    combo_estoque = new QComboBox;
    // The order is part of the logic: BFILTRARClick casts the index straight to EstoqueFaltas, so
    // entries and enum values must stay in step.
    combo_estoque->addItems({QStringLiteral("TODOS"), QStringLiteral("SEM ESTOQUE"), QStringLiteral("MÍNIMO")});
    combo_estoque->installEventFilter(this);
    (new QHBoxLayout(estoque))->addWidget(combo_estoque);

    bfiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(periodo);
    filtros->addWidget(secao, 1);
    filtros->addWidget(estoque);
    filtros->addWidget(bfiltrar, 0, Qt::AlignBottom);

    grid = new QTableWidget(0, 8, this);
    grid->setHorizontalHeaderLabels({QStringLiteral("CODIGO"), QStringLiteral("PRODUTO"), QStringLiteral("MARCA/LAB."),
                                     QStringLiteral("PR.CUSTO"), QStringLiteral("ESTOQ"), QStringLiteral("PR.VENDA"),
                                     QStringLiteral("VENDA"), QStringLiteral("PEDIR")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->setColumnWidth(0, 70);
    grid->setColumnWidth(2, 180);
    // The right-click menu is made of the actions added to the grid further down.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    BitBtn2 = new QPushButton(QStringLiteral("Del | Excluir"), this);
    BitBtn1 = new QPushButton(QStringLiteral("F7 | Relatórios"), this);
    BitBtn3 = new QPushButton(QStringLiteral("ESC | Sair"), this);
    // Without this, Enter in the dialog could press a button by itself, besides the field-to-field
    // movement in eventFilter.
    for (QPushButton* b : {bfiltrar, BitBtn1, BitBtn2, BitBtn3})
        b->setAutoDefault(false);
    connect(bfiltrar, &QPushButton::clicked, this, [this] { BFILTRARClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Each action is added twice: to the window, so that its key works wherever the focus is
    // within it, and to the grid, so that it shows in the context menu. The actions call the
    // handlers directly, so enabling or disabling a button does not change the matching action.
    const auto item = [this](const QString& texto, const QKeySequence& tecla, std::function<void()> f,
                             const QString& nome = {}) {
        auto* a = new QAction(texto, this);
        a->setObjectName(nome);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, std::move(f));
        addAction(a);
        grid->addAction(a);
    };
    item(QStringLiteral("Excluir"), QKeySequence(Qt::Key_Delete), [this] { BitBtn2Click(); }, QStringLiteral("Excluir1"));
    item(QStringLiteral("Relatório"), QKeySequence(Qt::Key_F7), [this] { BitBtn1Click(); }, QStringLiteral("Relatrio1"));
    item(QStringLiteral("Editar Relatório"), {}, [this] { EditarRelatrio1Click(); });
    item(QStringLiteral("Fechar"), {}, [this] { reject(); });
    // Printing goes through this member, so the way a finished report is displayed can be replaced
    // without touching BitBtn1Click. The window title is read when the report is shown.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BitBtn2);
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn3);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Panel8);
    l->addLayout(filtros);
    l->addWidget(grid, 1);
    l->addLayout(botoes);
    DateEdit1->setFocus();
    // Comes last, when the buttons and actions exist and have their object names.
    core::aplicarDireitosControles(this, QStringLiteral("Form.Produto/Faltas"));
}

// Serves two purposes: dragging the window by Panel8, and moving on with Enter from the first date
// to the second, then subgroup, stock and Filtrar.
bool Tfrmproduto_falta::eventFilter(QObject* o, QEvent* e) {
    // the window has no border: its title panel moves it
    if (o == Panel8) {
        // Stores the distance from the window corner to the pointer, and each move subtracts it
        // again. With the window at (100, 50) and a press at (130, 60) the offset is (30, 10);
        // dragging to (230, 160) puts the corner at (200, 150), so the window does not jump to the
        // pointer.
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton)
                arrasto_ = m->globalPosition().toPoint() - frameGeometry().topLeft();
        } else if (e->type() == QEvent::MouseMove) {
            // A move event carries no single button of its own, so the held ones are tested
            // through buttons().
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->buttons() & Qt::LeftButton)
                move(m->globalPosition().toPoint() - arrasto_);
        }
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == DateEdit1)
                DateEdit2->setFocus();
            else if (o == DateEdit2)
                combo_subgrupo->setFocus();
            else if (o == combo_subgrupo)
                combo_estoque->setFocus();
            else if (o == combo_estoque)
                bfiltrar->setFocus();
            else
                return false;
            // Eats the Enter, so the field just left does not handle it too.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmproduto_falta::BFILTRARClick() {
    FiltroFaltas f;
    f.de = DateEdit1->date();
    f.ate = DateEdit2->date();
    if (combo_subgrupo->currentIndex() > 1)
        f.subgrupo = combo_subgrupo->currentText().left(6);
    f.estoque = static_cast<EstoqueFaltas>(combo_estoque->currentIndex());
    try {
        // If the query throws, the assignment does not happen: linhas_ and the grid both keep the
        // previous list and still match.
        linhas_ = listarFaltas(core::frmmodulo().Conexao, f);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    preencherGrade();
    grid->setFocus();
}

// Rebuilds the grid from linhas_ in the same order. Money and quantities use the masks held by the
// main module; quantities are doubles and become Moeda first, as the formatter is called with that
// type.
void Tfrmproduto_falta::preencherGrade() {
    const core::Tfrmmodulo& m = core::frmmodulo();
    const auto valor = [&](const core::Moeda& v) { return core::textoMascara(v, m.vmascara_valor); };
    const auto qtde = [&](double v) { return core::textoMascara(core::Moeda::deDouble(v), m.vmascara_qtde); };
    grid->setRowCount(static_cast<int>(linhas_.size()));
    for (int i = 0; i < static_cast<int>(linhas_.size()); ++i) {
        const LinhaFalta& l = linhas_[static_cast<size_t>(i)];
        // The order must follow the header labels set in the constructor: VENDA shows QTDE and
        // PEDIR shows PESO.
        const QString textos[] = {l.CODIGO,  l.PRODUTO,           l.MARCA,         valor(l.PRECOCUSTO),
                                  qtde(l.ESTOQUE_ATUAL), valor(l.PRECOVENDA), qtde(l.QTDE), qtde(l.PESO)};
        for (int c = 0; c < 8; ++c) {
            auto* it = new QTableWidgetItem(textos[c]);
            // From PR.CUSTO on, the columns hold numbers and are aligned to the right.
            if (c >= 3)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so filtering
            // repeatedly does not pile up items.
            grid->setItem(i, c, it);
        }
    }
    // Makes the first row current, so Del has a target at once; an empty list has no row to
    // select.
    if (!linhas_.empty())
        grid->selectRow(0);
}

void Tfrmproduto_falta::BitBtn2Click() {
    const int i = grid->currentRow();
    // currentRow() is -1 when no row is current, for example before the first filter; Del then
    // does nothing.
    if (i < 0 || i >= static_cast<int>(linhas_.size()))
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // The log entry is written before the row goes: if it fails, the message is shown and the
        // row stays.
        core::logUC(m.conn, idUsuario(), QStringLiteral("Ecluiu Produto/Faltas - ") + linhas_[static_cast<size_t>(i)].PRODUTO, 3);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // Takes the line out of the list in memory; this method deletes no product record. Both
    // removals use the same index, so after removing row 2 the old row 3 is row 2 in the list and
    // in the grid alike.
    linhas_.erase(linhas_.begin() + i);
    grid->removeRow(i);
}

// Prints the lines now in memory without running the query again; the heading is made from the
// texts in the filter controls.
void Tfrmproduto_falta::BitBtn1Click() {
    core::Tfrmmodulo& m = core::frmmodulo();
    const core::LinhaRelatorio cab = cabecalhoFaltas(DateEdit1->text(), DateEdit2->text(), combo_subgrupo->currentText(),
                                                     combo_estoque->currentText());
    try {
        // The heading is stored locally only if that connection is open; with it closed the report
        // is still built and shown.
        if (m.ConexaoLocal.aberta())
            core::gravarLinhaRelatorio(m.ConexaoLocal, cab);
        mostrar(montarRelatorioFaltas(m.Conexao, linhas_, cab, m.vmascara_valor, m.vmascara_qtde));
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const platform::ErroRelatorio& e) {
        // Building or showing the report can fail apart from the database, so this error type has
        // its own handler; either way the list stays as it was.
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

void Tfrmproduto_falta::EditarRelatrio1Click() { core::editarRelatorio(QStringLiteral("rel\\f000084.fr3")); }

}  // namespace produtos_troca
