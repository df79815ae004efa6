/*
 * Maintains product groups together with their subgroups and each subgroup's sizes. The base
 * screen drives the ao... hooks and aplicarEstado, while mover loads one group and, from it, the
 * subgroups and then the sizes of the current subgroup. Grid rows are written one at a time, when
 * the user leaves a changed row or saves; the group itself is written in aoGravar. Each cell
 * carries a changed flag in Qt::UserRole and its value as read in kLido, and postarLinha uses
 * both. carregando_ must be true while code fills or rewrites a grid, so that this is not taken
 * for typing.
 */
#include "produtos/ui/grupo.h"

#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "core/ui/direitos_controles.h"
#include "db/erro.h"
#include "produtos/ui/cor_tamanho.h"
#include "produtos/ui/localizar_produtos.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

QTableWidget* novaGrade(const QStringList& titulos) {
    auto* g = new QTableWidget(0, titulos.size());
    g->setHorizontalHeaderLabels(titulos);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    return g;
}

// Each cell keeps the value it was read with, so a save can refuse a row
// another workstation changed meanwhile.
constexpr int kLido = Qt::UserRole + 1;

// A missing cell gives an invalid QVariant, which the callers turn into an empty string or 0.
QVariant lido(const QTableWidget* g, int linha, int coluna) {
    const QTableWidgetItem* i = g->item(linha, coluna);
    return i ? i->data(kLido) : QVariant();
}

// The row as now written: what the next save compares with.
void marcarLida(QTableWidget* g, int linha, const QVariantList& valores) {
    // The cells must already exist, as acrescentar guarantees, since item() is used unchecked.
    // Call it with carregando_ true: setData fires itemChanged, and the handler would set the
    // changed flag again right after it is cleared here.
    for (int c = 0; c < g->columnCount() && c < valores.size(); ++c) {
        g->item(linha, c)->setData(kLido, valores.at(c));
        g->item(linha, c)->setData(Qt::UserRole, false);
    }
}

// A row: the code cell (read-only) and the typed cells.
void acrescentar(QTableWidget* g, const QStringList& valores, const QList<int>& somenteLeitura) {
    // Values missing from the list become empty cells, so passing {} adds the blank row used for
    // typing a new record. An empty code cell is what marks a row as new later on.
    const int n = g->rowCount();
    g->insertRow(n);
    for (int c = 0; c < g->columnCount(); ++c) {
        auto* i = new QTableWidgetItem(valores.value(c));
        i->setData(kLido, valores.value(c));
        if (somenteLeitura.contains(c))
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        g->setItem(n, c, i);
    }
}

QString celula(const QTableWidget* g, int linha, int coluna) {
    const QTableWidgetItem* i = g->item(linha, coluna);
    return i ? i->text().trimmed() : QString();
}

// One changed cell is enough to have the whole row posted.
bool alterada(const QTableWidget* g, int linha) {
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->item(linha, c) && g->item(linha, c)->data(Qt::UserRole).toBool())
            return true;
    return false;
}

}  // namespace

Tfrmgrupo::Tfrmgrupo(QWidget* pai) : core::TelaCadastro(QStringLiteral("000017"), pai), c_(conexoesDoPrograma()) {
    setObjectName(QStringLiteral("frmgrupo"));
    setWindowTitle(QStringLiteral("GRUPO / SUBGRUPO | Ficha de Cadastro"));
    resize(900, 560);
    pficha = new QWidget;
    pficha->setObjectName(QStringLiteral("pficha"));
    auto* l = new QVBoxLayout(pficha);
    auto* topo = new QHBoxLayout;
    DBEdit1 = new QLineEdit;
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(6);
    DBEdit1->setMaximumWidth(90);
    DBEdit2 = new QLineEdit;
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setMaxLength(30);
    topo->addWidget(new QLabel(QStringLiteral("Código:")));
    topo->addWidget(DBEdit1);
    topo->addWidget(new QLabel(QStringLiteral("Grupo:")));
    topo->addWidget(DBEdit2, 1);
    l->addLayout(topo);

    auto* grades = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Subgrupos")));
    wwDBGrid2 = novaGrade({QStringLiteral("Cod."), QStringLiteral("SUBGRUPO"), QStringLiteral("COMISSAO")});
    wwDBGrid2->setObjectName(QStringLiteral("wwDBGrid2"));
    esquerda->addWidget(wwDBGrid2);
    bexcluir_subgrupo = new QPushButton(QStringLiteral("F7 | Excluir Subgrupo"));
    bexcluir_subgrupo->setObjectName(QStringLiteral("AdvGlowButton4"));
    esquerda->addWidget(bexcluir_subgrupo);
    auto* meio = new QVBoxLayout;
    meio->addStretch();
    bgrade = new QPushButton(QStringLiteral("F3 | -->"));
    bsubgrupo = new QPushButton(QStringLiteral("F4 | <--"));
    meio->addWidget(bgrade);
    meio->addWidget(bsubgrupo);
    meio->addStretch();
    auto* direita = new QVBoxLayout;
    direita->addWidget(new QLabel(QStringLiteral("Numeração")));
    wwDBGrid1 = novaGrade({QStringLiteral("CODIGO"), QStringLiteral("NUMERACAO"), QStringLiteral("ORDEM")});
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    direita->addWidget(wwDBGrid1);
    bexcluir_grade = new QPushButton(QStringLiteral("F8 | Excluir Numeração"));
    bexcluir_grade->setObjectName(QStringLiteral("AdvGlowButton1"));
    direita->addWidget(bexcluir_grade);
    grades->addLayout(esquerda, 3);
    grades->addLayout(meio);
    grades->addLayout(direita, 2);
    l->addLayout(grades, 1);
    corpo->addWidget(pficha, 1);

    bprimeiro = new QPushButton(QStringLiteral("<<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">>"));
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        barraBotoes->addWidget(b);
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { mover(posicao_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mover(posicao_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mover(static_cast<int>(codigos_.size()) - 1); });
    // The subgroup is posted first because sizes hang on its code, and a new row has none until it
    // is saved. The cursor then goes to the name column of the last row, which during an edit is
    // the blank one.
    connect(bgrade, &QPushButton::clicked, this, [this] {
        postarSubgrupo();
        carregarNumeracao();
        if (wwDBGrid1->rowCount() > 0)
            wwDBGrid1->setCurrentCell(wwDBGrid1->rowCount() - 1, 1);
        wwDBGrid1->setFocus();
    });
    // Posts the size being typed before leaving, since moving the focus to the other grid does not
    // change the current row and so would not post it.
    connect(bsubgrupo, &QPushButton::clicked, this, [this] {
        postarNumeracao();
        wwDBGrid2->setFocus();
    });
    connect(bexcluir_subgrupo, &QPushButton::clicked, this, &Tfrmgrupo::excluirSubgrupoAtual);
    connect(bexcluir_grade, &QPushButton::clicked, this, &Tfrmgrupo::excluirNumeracaoAtual);

    menuTeclas = new QMenu(this);
    menuTeclas->setObjectName(QStringLiteral("menuTeclas"));
    const auto item = [this](const QString& texto, Qt::Key tecla, QPushButton* botao) {
        QAction* a = menuTeclas->addAction(texto);
        a->setShortcut(QKeySequence(tecla));
        // the keys themselves go through teclaPropria; the menu only shows them
        a->setShortcutContext(Qt::WidgetShortcut);
        // The action only clicks the button, so menu, key and button share one path, and a
        // disabled button ignores all three.
        connect(a, &QAction::triggered, botao, &QPushButton::click);
        return a;
    };
    aeditar_grade = item(QStringLiteral("Editar Grade"), Qt::Key_F3, bgrade);
    avoltar_subgrupo = item(QStringLiteral("Voltar para Subgrupo"), Qt::Key_F4, bsubgrupo);
    aexcluir_subgrupo = item(QStringLiteral("Excluir Subgrupo"), Qt::Key_F7, bexcluir_subgrupo);
    aexcluir_grade = item(QStringLiteral("Excluir Grade"), Qt::Key_F8, bexcluir_grade);
    pficha->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pficha, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menuTeclas->popup(pficha->mapToGlobal(p)); });

    for (QTableWidget* g : {wwDBGrid2, wwDBGrid1}) {
        // Setting the flag fires itemChanged once more; that second call stores the same value,
        // which Qt does not report again, so it ends there.
        connect(g, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
            if (!carregando_)
                i->setData(Qt::UserRole, true);
        });
        // Moving between columns of one row posts nothing. When the row changes, the row left
        // behind is posted, and in the subgroup grid the sizes are then loaded for the new current
        // row.
        connect(g, &QTableWidget::currentCellChanged, this, [this, g](int nova, int, int anterior, int) {
            if (carregando_ || nova == anterior)
                return;
            if (anterior >= 0)
                postarLinha(g, anterior);
            if (g == wwDBGrid2)
                carregarNumeracao();
        });
    }

    definirExclusao(QStringLiteral("Excluir grupo"), 4);
    prepararCampos(pficha);
    // The list has to be read before mover can pick a position in it.
    recarregarLista();
    mover(0);
    aplicarEstado(core::EstadoCadastro::Navegando);
    core::aplicarDireitosControles(this, QStringLiteral("Form.Grupo / Subgrupo"));
}

// During an edit the code comes from the field, because a new group is not in codigos_ yet. While
// browsing with no groups, posicao_ is -1 and the result is empty.
QString Tfrmgrupo::codigoAtual() const { return editando() ? DBEdit1->text().trimmed() : codigos_.value(posicao_); }

// Empty on the blank row as well as with no current row, so callers can test for a saved subgroup
// with isEmpty.
QString Tfrmgrupo::subgrupoAtual() const {
    const int l = wwDBGrid2->currentRow();
    return l >= 0 ? celula(wwDBGrid2, l, 0) : QString();
}

// Leaves posicao_ untouched, so it may point to another group or past the end; callers set it
// again afterwards.
void Tfrmgrupo::recarregarLista() {
    codigos_.clear();
    db::Consulta q(c_.Conexao, QStringLiteral("select CODIGO from c000017 order by CODIGO"));
    while (q.proxima())
        codigos_ << q.texto(QStringLiteral("CODIGO"));
}

// Out-of-range positions are clamped, which lets the arrow buttons pass posicao_ - 1 or + 1
// unchecked. With 5 groups, -1 becomes 0 and 5 becomes 4; with none the position is -1 and the
// fields are emptied. The name is read from the database each time and kept in lido_ for the
// comparison on saving.
void Tfrmgrupo::mover(int posicao) {
    posicao_ = codigos_.isEmpty() ? -1 : std::clamp(posicao, 0, static_cast<int>(codigos_.size()) - 1);
    QString nome;
    if (posicao_ >= 0) {
        db::Consulta q(c_.Conexao, QStringLiteral("select GRUPO from c000017 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigos_.at(posicao_));
        if (q.proxima())
            nome = q.texto(QStringLiteral("GRUPO"));
    }
    DBEdit1->setText(codigos_.value(posicao_));
    DBEdit2->setText(nome);
    lido_ = Grupo{codigos_.value(posicao_), nome};
    carregarSubgrupos();
}

void Tfrmgrupo::irPara(const QString& codigo) {
    recarregarLista();
    // A code that is not found gives -1 from indexOf and ends up at the first group.
    mover(std::max(0, static_cast<int>(codigos_.indexOf(codigo))));
}

// Rebuilds the grid for codigoAtual and selects its first row. The signals are ignored during the
// load, so the sizes are loaded explicitly at the end.
void Tfrmgrupo::carregarSubgrupos() {
    carregando_ = true;
    wwDBGrid2->setRowCount(0);
    const QString grupo = codigoAtual();
    if (!grupo.isEmpty()) {
        db::Consulta q(c_.Conexao, QStringLiteral("select CODIGO, SUBGRUPO, COMISSAO from c000018 where CODGRUPO = :G "
                                                  "order by SUBGRUPO"));
        q.param(QStringLiteral("G"), grupo);
        while (q.proxima()) {
            acrescentar(wwDBGrid2,
                        {q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("SUBGRUPO")),
                         q.ehNulo(QStringLiteral("COMISSAO")) ? QString()
                                                               : QLocale().toString(q.real(QStringLiteral("COMISSAO")))},
                        {0});
            wwDBGrid2->item(wwDBGrid2->rowCount() - 1, 2)->setData(kLido, q.real(QStringLiteral("COMISSAO")));
        }
    }
    // The blank row for a new subgroup exists only during an edit.
    if (editando())
        acrescentar(wwDBGrid2, {}, {0});
    if (wwDBGrid2->rowCount() > 0)
        wwDBGrid2->setCurrentCell(0, 1);
    carregando_ = false;
    carregarNumeracao();
}

// The previous value of carregando_ is restored rather than set to false, so a caller that is
// still loading stays protected. Without a saved subgroup the grid stays empty, with no blank row
// either, as a size would have no owner.
void Tfrmgrupo::carregarNumeracao() {
    const bool antes = carregando_;
    carregando_ = true;
    wwDBGrid1->setRowCount(0);
    const QString sub = subgrupoAtual();
    if (!sub.isEmpty()) {
        db::Consulta q(c_.Conexao, QStringLiteral("select CODIGO, NUMERACAO, ORDEM from c000020 where CODSUBGRUPO = :S "
                                                  "order by ORDEM, CODIGO"));
        q.param(QStringLiteral("S"), sub);
        while (q.proxima())
            acrescentar(wwDBGrid1, {q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NUMERACAO")),
                                    q.texto(QStringLiteral("ORDEM"))},
                        {0, 2});
        if (editando())
            acrescentar(wwDBGrid1, {}, {0, 2});
    }
    carregando_ = antes;
}

// Writes one row of either grid, if it was changed during an edit. On success the assigned values
// go back into the cells, the row is marked as read, and a new row is followed by a fresh blank
// one. If the save fails with a database error the changed flags remain, so the row can be posted
// again; if the stored row has changed, the grid is reloaded and the typed values are dropped.
void Tfrmgrupo::postarLinha(QTableWidget* g, int linha) {
    if (!editando() || linha < 0 || linha >= g->rowCount() || !alterada(g, linha))
        return;
    try {
        if (g == wwDBGrid2) {
            // The commission is read with the user's locale, matching how carregarSubgrupos shows
            // it; text that is not a number gives 0.
            Subgrupo s{celula(g, linha, 0), celula(g, linha, 1), QLocale().toDouble(celula(g, linha, 2)),
                       codigoAtual()};
            const Subgrupo lido_linha{s.codigo, lido(g, linha, 1).toString(), lido(g, linha, 2).toDouble(),
                                      codigoAtual()};
            // Decided before the save, because s.codigo may be filled in by it.
            const bool novo = s.codigo.isEmpty();
            if (!gravarSubgrupo(c_.Conexao, c_.econexao2, s, codigoAtual(), &lido_linha))
                return;  // a subgroup without a name is not posted
            core::logUC(c_.conn, c_.idUC,
                        (novo ? QStringLiteral("Incluiu Subgrupo - ") : QStringLiteral("Alterou Subgrupo - ")) +
                            s.subgrupo,
                        novo ? 1 : 2);
            // Covers the cell updates and the added row, which would otherwise be flagged as
            // typed.
            const bool antes = carregando_;
            carregando_ = true;
            g->item(linha, 0)->setText(s.codigo);
            g->item(linha, 1)->setText(s.subgrupo);
            marcarLida(g, linha, {s.codigo, s.subgrupo, s.comissao});
            if (novo)
                acrescentar(g, {}, {0});
            carregando_ = antes;
        } else {
            const QString sub = subgrupoAtual();
            if (sub.isEmpty())
                return;
            NumeracaoSubgrupo n{celula(g, linha, 0), celula(g, linha, 1), celula(g, linha, 2).toInt(), sub};
            // Code and order are taken from the row itself, since the user cannot edit them; only
            // the name can differ from what was read. It is built before a new row gets its order.
            const NumeracaoSubgrupo lida{n.codigo, lido(g, linha, 1).toString(), n.ordem, sub};
            const bool nova = n.codigo.isEmpty();
            // The row being saved is already counted: with three stored sizes the blank row is the
            // fourth, so it gets order 4.
            if (nova)
                n.ordem = g->rowCount();
            gravarNumeracao(c_.Conexao, c_.econexao2, n, sub, &lida);
            const bool antes = carregando_;
            carregando_ = true;
            g->item(linha, 0)->setText(n.codigo);
            g->item(linha, 2)->setText(QString::number(n.ordem));
            marcarLida(g, linha, {n.codigo, n.numeracao, QString::number(n.ordem)});
            if (nova)
                acrescentar(g, {}, {0, 2});
            carregando_ = antes;
        }
    } catch (const core::RegistroAlterado& e) {
        // the other workstation's row stays; the grid shows it again
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        if (g == wwDBGrid2)
            carregarSubgrupos();
        else
            carregarNumeracao();
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), QString::fromUtf8(e.what()));
    }
}

void Tfrmgrupo::postarSubgrupo() { postarLinha(wwDBGrid2, wwDBGrid2->currentRow()); }
void Tfrmgrupo::postarNumeracao() { postarLinha(wwDBGrid1, wwDBGrid1->currentRow()); }

// The code is drawn now, not on saving, because subgroups are written under it while the group is
// still being typed.
bool Tfrmgrupo::aoIncluir() {
    DBEdit1->setText(sortearCodigo());
    DBEdit2->clear();
    return true;
}

bool Tfrmgrupo::aoAlterar() {
    // Covers the position -1 of an empty list, where there is nothing to change.
    if (codigos_.value(posicao_).isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    return true;
}

// The name is checked before anything is written. The current rows are then posted explicitly, as
// they have not been left yet, with the subgroup first because a size needs its code. An exception
// from gravarGrupo goes on to the caller.
bool Tfrmgrupo::aoGravar() {
    if (DBEdit2->text().trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Favor informar um nome válido para este grupo!"));
        DBEdit2->setFocus();
        return false;
    }
    postarSubgrupo();
    postarNumeracao();
    const Grupo g{DBEdit1->text().trimmed(), DBEdit2->text().trimmed()};
    gravarGrupo(c_, g, estado() == core::EstadoCadastro::Incluindo, subgrupoAtual(), &lido_);
    lido_ = g;
    codigos_.clear();
    recarregarLista();
    // The list is sorted by code, so a new group can land anywhere and its position has to be
    // looked up again.
    posicao_ = std::max(0, static_cast<int>(codigos_.indexOf(g.codigo)));
    return true;
}

void Tfrmgrupo::aoRecarregar() { irPara(codigoAtual()); }

// Subgroups and sizes of a new group may already be stored although the group was never saved, so
// they are discarded under its code. For an existing group nothing is undone here: rows already
// posted stay.
void Tfrmgrupo::aoCancelar() {
    if (estado() == core::EstadoCadastro::Incluindo)
        descartarGrupoNovo(c_, DBEdit1->text().trimmed());
}

void Tfrmgrupo::aoExcluir() {
    const QString codigo = codigos_.value(posicao_);
    if (codigo.isEmpty())
        return;
    excluirGrupo(c_, codigo);
    // Keeping the position shows the group that followed the deleted one. After deleting the last
    // of three, mover clamps 2 to 1.
    const int p = posicao_;
    recarregarLista();
    mover(p);
}

void Tfrmgrupo::excluirSubgrupoAtual() {
    const QString sub = subgrupoAtual();
    // The code is tested first, so the blank row does not ask for a supervisor.
    if (sub.isEmpty() || !liberarSupervisor(QStringLiteral("Excluir subgrupo"), 4))
        return;
    try {
        excluirSubgrupo(c_, sub);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), QString::fromUtf8(e.what()));
    }
    // Reloaded after an error too; the selection returns to the first subgroup and the sizes
    // follow it.
    carregarSubgrupos();
}

void Tfrmgrupo::excluirNumeracaoAtual() {
    const int l = wwDBGrid1->currentRow();
    const QString codigo = l >= 0 ? celula(wwDBGrid1, l, 0) : QString();
    if (codigo.isEmpty() || !liberarSupervisor(QStringLiteral("Excluir numeração"), 4))
        return;
    try {
        excluirNumeracao(c_, codigo);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), QString::fromUtf8(e.what()));
    }
    // Only the sizes are read again, so the current subgroup stays selected.
    carregarNumeracao();
}

void Tfrmgrupo::aoLocalizar() {
    core::Tfrmmodulo& m = core::frmmodulo();
    Tfrmxloc_grupo loc(this);
    loc.exec();
    // The search leaves the chosen code in the shared module; an empty one keeps the current group
    // on screen.
    if (!m.vretorno1.isEmpty())
        irPara(m.vretorno1);
}

// Disabling pficha locks the fields and both grids while browsing. Returning to browsing reads the
// group again, which drops text that was not saved; entering an edit reloads the grids so that
// they gain their blank rows.
void Tfrmgrupo::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    pficha->setEnabled(ed);
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        b->setEnabled(!ed);
    if (!ed)
        mover(posicao_);
    else {
        carregarSubgrupos();
        DBEdit2->setFocus();
    }
}

void Tfrmgrupo::aoSairCampo(QWidget* campo) {
    // The visibility test avoids the warning when the field loses the focus because the screen is
    // being hidden.
    if (campo == DBEdit2 && DBEdit2->text().trimmed().isEmpty() && editando() && isVisible()) {
        core::dialogos().erro(QStringLiteral("Atenção"),
                              QStringLiteral("Favor informar um nome válido para este registro!"));
        DBEdit2->setFocus();
    }
}

// Returns true when the key was used. While browsing it takes none of these keys, so they are left
// to the caller.
bool Tfrmgrupo::teclaPropria(QKeyEvent* e) {
    if (!editando())
        return false;
    switch (e->key()) {
    case Qt::Key_F3:
        aeditar_grade->trigger();
        return true;
    case Qt::Key_F4:
        avoltar_subgrupo->trigger();
        return true;
    case Qt::Key_F7:
        aexcluir_subgrupo->trigger();
        return true;
    case Qt::Key_F8:
        aexcluir_grade->trigger();
        return true;
    default:
        return false;
    }
}

}  // namespace produtos
