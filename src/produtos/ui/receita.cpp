/*
 * Shows the recipes in a grid that is edited in place, where leaving a changed name cell saves
 * that row at once. listar fills the grid and adds a blank last row for a new recipe, and
 * nomeMudou turns a cell change into a save. Filling cells from code emits the same signal as
 * typing, so listando_ has to be set around such writes. Each name cell also carries the text last
 * read, which the save uses to notice a row changed elsewhere.
 */
#include "produtos/ui/receita.h"

#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "db/erro.h"
#include "produtos/receita.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {
// Kept in its own item role, so typing over the visible text does not lose the value that was
// read.
constexpr int kLido = Qt::UserRole + 1;
}  // namespace

Tfrmreceita::Tfrmreceita(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmreceita"));
    setWindowTitle(QStringLiteral("RECEITAS | Relação"));
    resize(520, 420);
    auto* l = new QVBoxLayout(this);
    grade = new QTableWidget(0, 2);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Receita")});
    grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    l->addWidget(grade, 1);
    auto* botoes = new QHBoxLayout;
    bexcluir = new QPushButton(QStringLiteral("F4 | Excluir"));
    bexcluir->setObjectName(QStringLiteral("bexcluir"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    bsair->setObjectName(QStringLiteral("bsair"));
    botoes->addStretch(1);
    botoes->addWidget(bexcluir);
    botoes->addWidget(bsair);
    l->addLayout(botoes);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmreceita::excluir);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the first listar, so that fill already depends on listando_ to keep
    // nomeMudou quiet.
    connect(grade, &QTableWidget::cellChanged, this, &Tfrmreceita::nomeMudou);
    listar();
}

void Tfrmreceita::listar() {
    listando_ = true;
    const QList<Receita> lista = receitas(core::frmmodulo().Conexao);
    // One row more than there are recipes: with 3 recipes the grid gets 4 rows, and index 3 is the
    // blank one. The loop below runs up to and including lista.size() to fill it.
    grade->setRowCount(int(lista.size()) + 1);
    const auto celula = [this](int linha, int coluna, const QString& texto, bool editavel) {
        auto* i = new QTableWidgetItem(texto);
        if (!editavel)
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        i->setData(kLido, texto);  // as read: a save compares the stored row with it
        grade->setItem(linha, coluna, i);
    };
    for (int i = 0; i <= lista.size(); ++i) {
        const Receita r = i < lista.size() ? lista.at(i) : Receita{};
        celula(i, 0, r.codigo, false);
        celula(i, 1, r.receita, true);
    }
    listando_ = false;
}

// Saves the edited row. Changes in the code column or made by the screen itself are ignored. An
// empty code marks a new recipe, while an existing one whose name was cleared still goes on to the
// save.
void Tfrmreceita::nomeMudou(int linha, int coluna) {
    if (listando_ || coluna != 1)
        return;
    Receita r{grade->item(linha, 0)->text(), grade->item(linha, 1)->text().toUpper()};
    // a new row left empty is no recipe yet
    if (r.codigo.isEmpty() && r.receita.trimmed().isEmpty())
        return;
    // The row as it was read, rebuilt from the code and the text kept under kLido. It is passed
    // only for an existing recipe; a row without a code passes core::linhaNova instead.
    const Receita lida{r.codigo, grade->item(linha, 1)->data(kLido).toString()};
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        r = gravarReceitaLista(m.Conexao, m.econexao2, r, r.codigo.isEmpty() ? core::linhaNova : &lida);
    } catch (const core::RegistroAlterado& e) {
        core::dialogos().aviso(QStringLiteral("Aviso"), e.texto());
        // reloaded once this edit's signal is over
        QMetaObject::invokeMethod(this, &Tfrmreceita::listar, Qt::QueuedConnection);
        return;
    } catch (const core::Erro& e) {
        // The typed text stays in the cell and kLido is unchanged, so a further edit is still
        // compared with the value last read.
        core::dialogos().aviso(QStringLiteral("Aviso"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // the row is updated in place: the grid is still inside this edit's signal
    listando_ = true;
    // The cells take what the save returned, including the code of a new recipe. kLido moves along
    // too, otherwise the next edit of this row would be compared with the old name.
    grade->item(linha, 0)->setText(r.codigo);
    grade->item(linha, 1)->setText(r.receita);
    grade->item(linha, 1)->setData(kLido, r.receita);
    // Filling the blank row uses it up, so another is added below. With 4 rows, saving index 3
    // inserts index 4. A row above the last needs none.
    if (linha == grade->rowCount() - 1) {
        grade->insertRow(linha + 1);
        auto* codigo = new QTableWidgetItem;
        codigo->setFlags(codigo->flags() & ~Qt::ItemIsEditable);
        grade->setItem(linha + 1, 0, codigo);
        grade->setItem(linha + 1, 1, new QTableWidgetItem);
    }
    listando_ = false;
}

// The blank last row has no code and is skipped, as is a grid without a current row. The list is
// read again even after a failed deletion, so the grid shows what is stored.
void Tfrmreceita::excluir() {
    const int linha = grade->currentRow();
    if (linha < 0 || grade->item(linha, 0)->text().isEmpty())
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Confirma a exclusão desta receita?"), true,
                                   core::IconePergunta::Aviso))
        return;
    try {
        excluirReceita(core::frmmodulo().Conexao, grade->item(linha, 0)->text());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    listar();
}

void Tfrmreceita::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F4) {
        excluir();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace produtos
