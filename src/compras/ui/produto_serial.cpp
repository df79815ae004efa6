/*
 * Edits the serial numbers of a purchase item directly in the caller's list, so each change takes
 * effect there at once and closing undoes nothing. Typing in the grid goes through editado into
 * the list, Excluir takes entries out and notes stored ones for later deletion, and mostrar
 * redraws everything from the list plus one blank row. Every way out passes through fechar, which
 * settles an open editor and accepts only when the serials agree with the quantity.
 */
#include "compras/ui/produto_serial.h"

#include "core/dialogos.h"
#include "core/numeros.h"
#include "core/ui/campos.h"
#include "produtos/ui/telas_comuns.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace compras {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

}  // namespace

// Both lists are kept by reference, so they must outlive the dialog.
Tfrmproduto_serial::Tfrmproduto_serial(QList<SerialCompra>& seriais, QStringList& excluidos, double qtde,
                                       bool incluindo, QWidget* pai)
    : QDialog(pai), seriais_(seriais), excluidos_(excluidos), qtde_(qtde) {
    setObjectName(QStringLiteral("frmproduto_serial"));
    setWindowTitle(QStringLiteral("Entrada - Seriais"));
    // With these flags the title bar has no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(480, 440);
    auto* l = new QVBoxLayout(this);
    grade = new QTableWidget(0, 2);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("NÚMERO DE SÉRIE"), QStringLiteral("ESTOQUE")});
    grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    l->addWidget(grade, 1);
    legenda = new QWidget;
    auto* ll = new QHBoxLayout(legenda);
    auto* vendidos = new QLabel(QStringLiteral("Seriais Vendidos"));
    vendidos->setStyleSheet(QStringLiteral("background: red; color: white"));
    auto* baixados = new QLabel(QStringLiteral("Seriais Baixados"));
    baixados->setStyleSheet(QStringLiteral("background: yellow"));
    ll->addWidget(vendidos);
    ll->addWidget(baixados);
    ll->addStretch();
    legenda->setVisible(!incluindo);
    l->addWidget(legenda);
    bexcluir = produtos::botaoTela(QStringLiteral("Excluir"), QStringLiteral("bexcluir"));
    bfechar = produtos::botaoTela(QStringLiteral("Fechar"), QStringLiteral("bfechar"));
    auto* b = new QHBoxLayout;
    b->addWidget(bexcluir);
    b->addStretch();
    l->addLayout(b);
    l->addLayout(produtos::rodapeGrade(lqtde_produto, lqtde_digitada, ldiferenca, bfechar));
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmproduto_serial::Excluir);
    connect(bfechar, &QPushButton::clicked, this, [this] { fechar(); });
    connect(grade, &QTableWidget::cellChanged, this, &Tfrmproduto_serial::editado);
    mostrar();
    // Rows count from 0, so the index equal to the list size is the blank row: with 3 serials the
    // cursor starts on row 3, ready for a new one.
    grade->setCurrentCell(int(seriais_.size()), 0);
    grade->setFocus();
}

void Tfrmproduto_serial::mostrar() {
    carregando_ = true;
    grade->setRowCount(int(seriais_.size()) + 1);
    for (int i = 0; i <= seriais_.size(); ++i) {
        const bool novo = i == seriais_.size();
        const SerialCompra s = novo ? SerialCompra{} : seriais_.at(i);
        auto* n = new QTableWidgetItem(s.serial);
        // A stock of 0 is displayed as 1 without changing the entry; the blank row shows no stock.
        auto* e = new QTableWidgetItem(novo ? QString() : produtos::numeroGrade(s.estoque == 0 ? 1 : s.estoque));
        e->setFlags(e->flags() & ~Qt::ItemIsEditable);
        if (s.situacao == 2 || s.situacao == 3) {
            for (QTableWidgetItem* c : {n, e}) {
                c->setBackground(Qt::red);
                c->setForeground(s.situacao == 2 ? Qt::white : Qt::black);
            }
        }
        grade->setItem(i, 0, n);
        grade->setItem(i, 1, e);
    }
    // Each entry counts as one unit whatever its stock: 3 serials for a quantity of 5 give a
    // difference of -2.
    const double digitados = seriais_.size();
    produtos::mostrarRodapeGrade(lqtde_produto, lqtde_digitada, ldiferenca, qtde_, digitados, digitados - qtde_,
                                 digitados != qtde_);
    carregando_ = false;
}

void Tfrmproduto_serial::editado(int linha, int coluna) {
    if (carregando_ || coluna != 0 || linha < 0)
        return;
    // The serial is stored without outer spaces and cut to 30 characters.
    const QString texto = grade->item(linha, 0)->text().trimmed().left(30);
    bool vendido = false;
    if (linha < seriais_.size()) {
        // Only an entry with situacao 1 may change. For a locked entry, or when the text was
        // emptied, the list is left alone and the redraw restores the old serial; removing an
        // entry is Excluir's job.
        vendido = seriais_[linha].situacao != 1;
        if (!vendido && !texto.isEmpty())
            seriais_[linha].serial = texto;
    } else if (!texto.isEmpty()) {
        // Typing in the blank row adds an entry, and the next mostrar puts a new blank row under
        // it.
        seriais_.append(SerialCompra{{}, texto, 1, 1});
    }
    // inside the grid's commit of its editor: the message and the rebuilt grid wait for it
    core::depoisDaEdicao(this, [this, linha, vendido] {
        if (vendido)
            core::dialogos().aviso(kAtencao, kSerialEditadoVendido);
        mostrar();
        // Moves on to the next row, at most to the blank one, so serials can be entered one after
        // another. The list size is read when this runs, after any append.
        grade->setCurrentCell(std::min(linha + 1, int(seriais_.size())), 0);
    });
}

void Tfrmproduto_serial::Excluir() {
    const int linha = grade->currentRow();
    // The blank row has no entry behind it and cannot be deleted.
    if (linha < 0 || linha >= seriais_.size())
        return;
    if (seriais_[linha].situacao != 1) {
        core::dialogos().aviso(kAtencao, kSerialForaDoEstoque);
        return;
    }
    // Only an entry with a codigo has something stored to delete later. The codigo must be noted
    // before removeAt, after which this index means the next entry.
    if (!seriais_[linha].codigo.isEmpty())
        excluidos_ << seriais_[linha].codigo;
    seriais_.removeAt(linha);
    mostrar();
}

bool Tfrmproduto_serial::fechar() {
    // A focus widget inside the grid that is not the grid itself is an open cell editor. The grid
    // remembers it even after focus has moved to a button such as "Fechar".
    if (QWidget* editor = grade->focusWidget(); editor && editor != grade && grade->isAncestorOf(editor)) {
        if (core::dialogos().pergunta(QStringLiteral("Aviso"),
                                      QStringLiteral("Existe um registro em edição! Deseja salvá-lo?"), true,
                                      core::IconePergunta::Aviso)) {
            // Committing the editor runs editado, which changes the list at once and postpones
            // only the message and the redraw, so the check below already counts this serial.
            produtos::encerrarEdicao(grade);
        } else {
            carregando_ = true;  // the typed text is dropped with its editor
            produtos::encerrarEdicao(grade);
            carregando_ = false;
            mostrar();
        }
    }
    if (!seriaisConferem(seriais_, qtde_)) {
        core::dialogos().aviso(kAtencao, kSeriaisNaoConferem);
        grade->setFocus();
        return false;
    }
    accept();
    return true;
}

// QDialog calls reject on Esc and when the window is closed; sending it to fechar keeps those
// routes from skipping the check.
void Tfrmproduto_serial::reject() { fechar(); }

void Tfrmproduto_serial::keyPressEvent(QKeyEvent* e) {
    // The modifier test leaves Alt+F4 and similar combinations out of the deletion.
    if (e->key() == Qt::Key_F4 && e->modifiers() == Qt::NoModifier) {
        Excluir();
        return;
    }
    if (produtos::teclaFechaGrade(e)) {
        fechar();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace compras
