/*
 * Splits an order item's quantities over its size grid, writing straight into the entries that
 * abrirGradeItem returns as pointers. A typed figure is in the entry at once, so the dialog has no
 * undo. mostrar() paints the entries and the balance, editado() takes a cell back into its entry
 * and repaints, and the button, the closing keys and reject() all end in fechar().
 */
#include "produtos/ui/produto_grade_pedido.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "core/numeros.h"
#include "produtos/ui/telas_comuns.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

Tfrmproduto_grade_pedido::Tfrmproduto_grade_pedido(db::Conexao& conexao, db::Conexao& econexao2,
                                                   PedidoCompra& pedido, ItemPedido& item, QWidget* pai)
    : QDialog(pai), pedido_(pedido), item_(item) {
    setObjectName(QStringLiteral("frmproduto_grade_pedido"));
    setWindowTitle(QStringLiteral("Pedido - GRADE"));
    resize(520, 420);
    auto* l = new QVBoxLayout(this);
    grade = tabelaGrade(
        {QStringLiteral("NÚMERO"), QStringLiteral("QTDE."), QStringLiteral("RECEBIDO"), QStringLiteral("FALTA")});
    l->addWidget(grade, 1);
    bfechar = botaoTela(QStringLiteral("Fechar"), QStringLiteral("bfechar"));
    l->addLayout(rodapeGrade(lqtde_produto, lqtde_digitada, ldiferenca, bfechar));
    connect(bfechar, &QPushButton::clicked, this, [this] { fechar(); });
    connect(grade, &QTableWidget::cellChanged, this, &Tfrmproduto_grade_pedido::editado);

    linhas_ = abrirGradeItem(conexao, econexao2, pedido_, item_);
    mostrar();
}

void Tfrmproduto_grade_pedido::mostrar() {
    // Filling cells emits cellChanged; the flag makes editado() ignore it, otherwise each repaint
    // would call itself again.
    carregando_ = true;
    // rows come only from the grid entries: none is added by typing
    grade->setRowCount(int(linhas_.size()));
    for (int i = 0; i < linhas_.size(); ++i) {
        const GradePedido& g = *linhas_.at(i);
        // FALTA is derived on each paint: 10 ordered and 4 received show 6.
        linhaGrade(grade, i,
                   {g.NUMERACAO, numeroGrade(g.QTDE), numeroGrade(g.QTDE_REC), numeroGrade(g.QTDE - g.QTDE_REC)},
                   {1, 2});
    }
    const SaldoGrade s = saldoGrade(pedido_, item_);
    mostrarRodapeGrade(lqtde_produto, lqtde_digitada, ldiferenca, s.produto, s.digitado, s.diferenca(),
                       s.diferenca() != 0);
    carregando_ = false;
}

void Tfrmproduto_grade_pedido::editado(int linha, int coluna) {
    if (carregando_ || linha < 0 || linha >= linhas_.size() || (coluna != 1 && coluna != 2))
        return;
    const std::optional<double> v = core::numeroDigitado(grade->item(linha, coluna)->text());
    GradePedido& g = *linhas_.at(linha);
    // Unreadable or negative input leaves the entry alone, and the repaint below puts the old
    // figure back in the cell.
    if (v && *v >= 0)
        (coluna == 1 ? g.QTDE : g.QTDE_REC) = *v;
    mostrar();
    grade->setCurrentCell(linha, coluna);
}

bool Tfrmproduto_grade_pedido::fechar() {
    // Has to precede the check: a value in a cell editor reaches its entry through cellChanged.
    encerrarEdicao(grade);
    try {
        fecharGradeItem(pedido_, item_);
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return false;
    }
    accept();
    return true;
}

// Qt sends Esc and the window's close button here, so they meet the same check as the button.
void Tfrmproduto_grade_pedido::reject() { fechar(); }

void Tfrmproduto_grade_pedido::keyPressEvent(QKeyEvent* e) {
    if (teclaFechaGrade(e)) {
        fechar();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace produtos
