/*
 * Lists the payment forms and lets the user include or delete one, on top of the register screen
 * core::TelaCadastro, which supplies the buttons and the editing state. formas_ and the rows of
 * the grid run in parallel: row i shows formas_[i], and recarregar is the one place that fills
 * both. The fields above the grid follow the current row while browsing and belong to the user
 * while a form is being included. aplicarEstado switches between the two by enabling either the
 * fields or the grid.
 */
#include "financeiro/ui/formapgto.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "db/erro.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <functional>

namespace financeiro {

TfrmFormaPgto::TfrmFormaPgto(QWidget* pai) : TelaCadastro(QStringLiteral("000014"), pai) {
    setObjectName(QStringLiteral("frmformapgto"));
    setWindowTitle(QStringLiteral("FORMAS DE PAGAMENTO | Relação"));
    resize(520, 440);

    ptopo = new QWidget;
    ptopo->setObjectName(QStringLiteral("ptopo"));
    auto* topo = new QHBoxLayout(ptopo);
    topo->setContentsMargins(0, 0, 0, 0);
    eformapgto = new QLineEdit;
    eformapgto->setObjectName(QStringLiteral("eformapgto"));
    eformapgto->setMaxLength(25);
    core::campoMaiusculas(eformapgto);
    cbforma = new QComboBox;
    cbforma->setObjectName(QStringLiteral("cbforma"));
    // The position in this list is what aoGravar stores as TIPO and what mostrarAtual reads back,
    // so reordering the kinds would change the meaning of forms already stored.
    cbforma->addItems(tiposFormaPagamento());
    topo->addWidget(eformapgto, 1);
    topo->addWidget(new QLabel(QStringLiteral("Forma:")));
    topo->addWidget(cbforma);
    corpo->addWidget(ptopo);

    grade = new QTableWidget(0, 2);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Forma de Pagamento")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->setColumnWidth(0, 80);
    corpo->addWidget(grade, 1);
    // This keeps the fields in step with the row as the user moves through the list.
    connect(grade, &QTableWidget::currentCellChanged, this, [this] { mostrarAtual(); });

    // this list has no alteration and no search; the delete is on F4
    bincluir->setText(QStringLiteral("Incluir"));
    bexcluir->setText(QStringLiteral("F4 | Excluir"));
    bfechar->setText(QStringLiteral("ESC | Sair"));
    bgravar->setText(QStringLiteral("F5 | Confirmar"));
    balterar->hide();
    blocalizar->hide();

    prepararCampos(ptopo);
    // The list is filled before the browsing state is applied, since aplicarEstado shows the
    // current row in the fields and needs one to show.
    recarregar();
    aplicarEstado(core::EstadoCadastro::Navegando);
}

// Qt gives row -1 when nothing is current, hence the lower bound. The upper bound guards the index
// into formas_.
QString TfrmFormaPgto::codigoAtual() const {
    const int r = grade->currentRow();
    return r >= 0 && r < int(formas_.size()) ? formas_[r].CODIGO : QString();
}

void TfrmFormaPgto::recarregar(const QString& posicionarEm) {
    try {
        formas_ = lerFormasPagamento(core::frmmodulo().Conexao);
    } catch (const db::Erro& e) {
        // After a failed read the list is emptied too, so that the grid built below cannot offer
        // rows that formas_ does not back.
        formas_.clear();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // Filling the grid and moving the current cell would otherwise fire currentCellChanged while
    // rows are still missing. Since the signal is held back, mostrarAtual is called by hand at the
    // end.
    const QSignalBlocker bloqueio(grade);
    grade->setRowCount(int(formas_.size()));
    // Without a match the first row becomes current, and an empty list gives -1, no row at all.
    // With codes 01, 02 and 03 and posicionarEm 03, atual ends as 2.
    int atual = formas_.empty() ? -1 : 0;
    for (int i = 0; i < int(formas_.size()); ++i) {
        grade->setItem(i, 0, new QTableWidgetItem(formas_[i].CODIGO));
        grade->setItem(i, 1, new QTableWidgetItem(formas_[i].FORMAPGTO));
        if (formas_[i].CODIGO == posicionarEm)
            atual = i;
    }
    grade->setCurrentCell(atual, 0);
    mostrarAtual();
}

void TfrmFormaPgto::mostrarAtual() {
    // While a form is being included the fields hold what the user typed, and a row change or a
    // reload must not overwrite it.
    if (editando())
        return;
    const int r = grade->currentRow();
    const bool ha = r >= 0 && r < int(formas_.size());
    eformapgto->setText(ha ? formas_[r].FORMAPGTO : QString());
    // a kind outside the list shows the first, as an empty one does
    const int tipo = ha ? formas_[r].TIPO : 0;
    cbforma->setCurrentIndex(tipo >= 0 && tipo < cbforma->count() ? tipo : 0);
}

bool TfrmFormaPgto::aoIncluir() {
    eformapgto->clear();
    cbforma->setCurrentIndex(0);
    return true;
}

// A db::Erro is not caught here: it passes to the caller, and then neither the reload nor the
// success result happens. f starts without a CODIGO, so landing on the new row depends on
// gravarFormaPagamento filling it in.
bool TfrmFormaPgto::aoGravar() {
    FormaPagamento f;
    f.FORMAPGTO = eformapgto->text();
    // A combo with nothing selected gives -1, which is stored as kind 0.
    f.TIPO = std::max(0, cbforma->currentIndex());
    core::Tfrmmodulo& m = core::frmmodulo();
    gravarFormaPagamento(m.Conexao, m.econexao2, f, true);
    recarregar(f.CODIGO);
    return true;
}

// Nothing to undo: aplicarEstado puts the current row back in the fields when browsing resumes.
void TfrmFormaPgto::aoCancelar() {}

void TfrmFormaPgto::aoExcluir() {
    const QString codigo = codigoAtual();
    if (codigo.isEmpty())
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Aviso"),
                                   QStringLiteral("Confirma a exclusão desta forma de pagamento?"), true,
                                   core::IconePergunta::Aviso))
        return;
    // The position is noted before the reload, which goes back to the first row. Deleting the last
    // of five rows (r = 4) leaves four, and min(4, 3) selects the new last one; deleting r = 1
    // selects the row that moved up into its place.
    const int r = grade->currentRow();
    excluirFormaPagamento(core::frmmodulo().Conexao, codigo);
    recarregar();
    if (grade->rowCount() > 0)
        grade->setCurrentCell(std::min(r, grade->rowCount() - 1), 0);
}

// Any state other than Navegando counts as editing. The grid is disabled then, so the user cannot
// move to another row while the fields hold unsaved text.
void TfrmFormaPgto::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    ptopo->setEnabled(ed);
    grade->setEnabled(!ed);
    if (ed)
        eformapgto->setFocus();
    else
        mostrarAtual();
}

bool TfrmFormaPgto::teclaPropria(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F4:
        excluir();
        return true;
    case Qt::Key_F5:
        gravar();
        return true;
    // These keys are reported as handled although nothing is done, so they have no effect on this
    // screen. Deleting by keyboard is left to F4.
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F6:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

void TfrmFormaPgto::contextMenuEvent(QContextMenuEvent* e) {
    if (editando())
        return;
    QMenu menu(this);
    // The lambda captures the menu by reference and is used only before exec returns. The menu
    // lives on the stack and owns its actions, so they go with it.
    const auto item = [&](const QString& texto, Qt::Key tecla, const std::function<void()>& acao) {
        QAction* a = menu.addAction(texto);
        a->setShortcut(QKeySequence(tecla));
        connect(a, &QAction::triggered, this, acao);
    };
    item(QStringLiteral("Excluir"), Qt::Key_F4, [this] { excluir(); });
    item(QStringLiteral("Fechar"), Qt::Key_Escape, [this] { reject(); });
    menu.exec(e->globalPos());
}

}  // namespace financeiro
