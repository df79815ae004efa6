/*
 * Lets the user split an item's quantity over its grid lines, working directly on the caller's
 * list. A valid cell edit is stored in that list, and the table and the three totals are then
 * redrawn from it. The button, the closing keys and reject() all end in fechar(), which accepts
 * the dialog only when the split passes gradeConfere().
 */
#include "compras/ui/produto_gradef.h"

#include "core/dialogos.h"
#include "core/numeros.h"
#include "produtos/ui/telas_comuns.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace compras {

namespace {

double soma(const QList<LinhaGradeCompra>& linhas) {
    double s = 0;
    for (const LinhaGradeCompra& l : linhas)
        s += l.qtde;
    return s;
}

}  // namespace

// The list is held by reference and must outlive the dialog. Edits land in it at once, and there
// is no path that restores the earlier quantities.
Tfrmproduto_gradeF::Tfrmproduto_gradeF(QList<LinhaGradeCompra>& linhas, double qtdeProduto, QWidget* pai)
    : QDialog(pai), linhas_(linhas), qtdeProduto_(qtdeProduto) {
    setObjectName(QStringLiteral("frmproduto_gradeF"));
    setWindowTitle(QStringLiteral("ENTRADA - Grade"));
    // no close button: the screen leaves only through its own check
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(440, 420);
    auto* l = new QVBoxLayout(this);
    grade = produtos::tabelaGrade({QStringLiteral("NÚMERO"), QStringLiteral("QTDE.")});
    l->addWidget(grade, 1);
    bfechar = produtos::botaoTela(QStringLiteral("Fechar"), QStringLiteral("bfechar"));
    l->addLayout(produtos::rodapeGrade(lqtde_produto, lqtde_digitada, ldiferenca, bfechar));
    for (QLabel* r : {lqtde_produto, lqtde_digitada, ldiferenca})
        r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lqtde_digitada->setStyleSheet(QStringLiteral("color: blue"));
    connect(bfechar, &QPushButton::clicked, this, [this] { fechar(); });
    connect(grade, &QTableWidget::cellChanged, this, &Tfrmproduto_gradeF::editado);
    mostrar();
    grade->setCurrentCell(0, 1);
    grade->setFocus();
}

void Tfrmproduto_gradeF::mostrar() {
    // Filling cells raises cellChanged, which would lead back through editado() into this method;
    // the flag breaks that loop.
    carregando_ = true;
    // only the product's sizes and colours: no row is added by typing
    grade->setRowCount(int(linhas_.size()));
    for (int i = 0; i < linhas_.size(); ++i)
        produtos::linhaGrade(grade, i, {linhas_.at(i).numeracao, produtos::numeroGrade(linhas_.at(i).qtde)}, {1});
    // Typed total minus the product's quantity: lines of 4 and 3 against 10 give -3. The 1e-7
    // tolerance keeps binary rounding, such as 0.1 + 0.2 against 0.3, from counting as a
    // difference.
    const double diferenca = soma(linhas_) - qtdeProduto_;
    produtos::mostrarRodapeGrade(lqtde_produto, lqtde_digitada, ldiferenca, qtdeProduto_, soma(linhas_), diferenca,
                                 std::abs(diferenca) > 1e-7);
    carregando_ = false;
}

void Tfrmproduto_gradeF::editado(int linha, int coluna) {
    if (carregando_ || linha < 0 || linha >= linhas_.size() || coluna != 1)
        return;
    // Unreadable or negative input leaves the stored quantity alone, and the redraw below puts
    // that quantity back in the cell. Zero is accepted.
    const std::optional<double> v = core::numeroDigitado(grade->item(linha, coluna)->text());
    if (v && *v >= 0)
        linhas_[linha].qtde = *v;
    mostrar();
    grade->setCurrentCell(linha, coluna);
}

bool Tfrmproduto_gradeF::fechar() {
    // The check below reads linhas_ rather than the cells, so a cell still being edited has to be
    // dealt with first.
    produtos::encerrarEdicao(grade);
    if (!gradeConfere(linhas_, qtdeProduto_)) {
        core::dialogos().aviso(QStringLiteral("Atenção"), kGradeNaoConfere);
        grade->setFocus();
        return false;
    }
    accept();
    return true;
}

// QDialog's own ways out, such as Esc, come through reject(), so sending it to fechar() holds them
// to the same check.
void Tfrmproduto_gradeF::reject() { fechar(); }

void Tfrmproduto_gradeF::keyPressEvent(QKeyEvent* e) {
    if (produtos::teclaFechaGrade(e)) {
        fechar();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace compras
