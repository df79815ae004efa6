/*
 * Lets the user split a quantity over grid lines held by the caller. linhas_ is a reference, so
 * the caller's list must outlive the dialog and has each accepted figure as soon as it is typed.
 * editado() stores a cell and calls mostrar(), which recomputes the footer, and the button, the
 * keys and reject() all close through gravar().
 */
#include "produtos/ui/produto_gradei.h"

#include "core/dialogos.h"
#include "core/numeros.h"
#include "produtos/ui/telas_comuns.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace produtos {

Tfrmproduto_gradeI::Tfrmproduto_gradeI(QList<RateioGrade>& linhas, double qtdeProduto, QWidget* pai)
    : QDialog(pai), linhas_(linhas), qtdeProduto_(qtdeProduto) {
    setObjectName(QStringLiteral("frmproduto_gradeI"));
    setWindowTitle(QStringLiteral("INDUSTRIALIZAÇÃO | Grade"));
    resize(440, 420);
    auto* l = new QVBoxLayout(this);
    grade = tabelaGrade({QStringLiteral("NUMERAÇÃO"), QStringLiteral("QUANTIDADE")});
    l->addWidget(grade, 1);
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), QStringLiteral("bgravar"));
    l->addLayout(rodapeGrade(lqtde_produto, lqtde_digitada, ldiferenca, bgravar));
    for (QLabel* r : {lqtde_produto, lqtde_digitada, ldiferenca})
        r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(grade, &QTableWidget::cellChanged, this, &Tfrmproduto_gradeI::editado);
    mostrar();
}

void Tfrmproduto_gradeI::mostrar() {
    // Keeps editado() from reacting to the cells painted here.
    carregando_ = true;
    // rows come only from the grid entries: none is added by typing
    grade->setRowCount(int(linhas_.size()));
    for (int i = 0; i < linhas_.size(); ++i)
        linhaGrade(grade, i, {linhas_.at(i).NUMERACAO, numeroGrade(linhas_.at(i).QTDE)}, {1});
    mostrarRodapeGrade(lqtde_produto, lqtde_digitada, ldiferenca, qtdeProduto_, digitado(), diferenca(),
                       std::fabs(diferenca()) > 1e-7);
    carregando_ = false;
}

void Tfrmproduto_gradeI::editado(int linha, int coluna) {
    if (carregando_ || linha < 0 || linha >= linhas_.size() || coluna != 1)
        return;
    const std::optional<double> v = core::numeroDigitado(grade->item(linha, coluna)->text());
    // Rejected text changes nothing; mostrar() restores the stored figure.
    if (v && *v >= 0)
        linhas_[linha].QTDE = *v;
    mostrar();
    grade->setCurrentCell(linha, coluna);
}

bool Tfrmproduto_gradeI::gravar() {
    encerrarEdicao(grade);
    // The tolerance absorbs rounding in the sum of doubles. With 10 to split, 8 typed gives -2 and
    // keeps the dialog open, while a split of all zeros closes as "no split".
    if (std::fabs(diferenca()) > 1e-7 && digitado() != 0) {
        core::dialogos().aviso(QStringLiteral("Atenção"), kGradeNaoConfereLote);
        return false;
    }
    accept();
    return true;
}

// Esc and the window's close button also have to pass the balance check.
void Tfrmproduto_gradeI::reject() { gravar(); }

void Tfrmproduto_gradeI::keyPressEvent(QKeyEvent* e) {
    if (teclaFechaGrade(e)) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace produtos
