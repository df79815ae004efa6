#include "compras/ui/produto_gradef.h"

#include "core/dialogos.h"
#include "core/numeros.h"
#include "platform/mascara.h"
#include "produtos/ui/telas_comuns.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace compras {

namespace {

QString numero(double v) { return platform::formatarMascara(v, QStringLiteral("###,###,##0.00")); }

double soma(const QList<LinhaGradeCompra>& linhas) {
    double s = 0;
    for (const LinhaGradeCompra& l : linhas)
        s += l.qtde;
    return s;
}

}  // namespace

Tfrmproduto_gradeF::Tfrmproduto_gradeF(QList<LinhaGradeCompra>& linhas, double qtdeProduto, QWidget* pai)
    : QDialog(pai), linhas_(linhas), qtdeProduto_(qtdeProduto) {
    setObjectName(QStringLiteral("frmproduto_gradeF"));
    setWindowTitle(QStringLiteral("ENTRADA - Grade"));
    // no close button: the screen leaves only through its own check
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(440, 420);
    auto* l = new QVBoxLayout(this);
    grade = new QTableWidget(0, 2);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("NÚMERO"), QStringLiteral("QTDE.")});
    grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grade->verticalHeader()->hide();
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
    carregando_ = true;
    // only the product's sizes and colours: no row is added by typing
    grade->setRowCount(int(linhas_.size()));
    for (int i = 0; i < linhas_.size(); ++i) {
        auto* n = new QTableWidgetItem(linhas_.at(i).numeracao);
        n->setFlags(n->flags() & ~Qt::ItemIsEditable);
        grade->setItem(i, 0, n);
        auto* q = new QTableWidgetItem(numero(linhas_.at(i).qtde));
        q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->setItem(i, 1, q);
    }
    const double diferenca = soma(linhas_) - qtdeProduto_;
    lqtde_produto->setText(numero(qtdeProduto_));
    lqtde_digitada->setText(numero(soma(linhas_)));
    ldiferenca->setText(numero(diferenca));
    ldiferenca->setStyleSheet(std::abs(diferenca) > 1e-7 ? QStringLiteral("color: red")
                                                        : QStringLiteral("color: blue"));
    carregando_ = false;
}

void Tfrmproduto_gradeF::editado(int linha, int coluna) {
    if (carregando_ || linha < 0 || linha >= linhas_.size() || coluna != 1)
        return;
    const std::optional<double> v = core::numeroDigitado(grade->item(linha, coluna)->text());
    if (v && *v >= 0)
        linhas_[linha].qtde = *v;
    mostrar();
    grade->setCurrentCell(linha, coluna);
}

bool Tfrmproduto_gradeF::fechar() {
    produtos::encerrarEdicao(grade);
    if (!gradeConfere(linhas_, qtdeProduto_)) {
        core::dialogos().aviso(QStringLiteral("Atenção"), kGradeNaoConfere);
        grade->setFocus();
        return false;
    }
    accept();
    return true;
}

void Tfrmproduto_gradeF::reject() { fechar(); }

void Tfrmproduto_gradeF::keyPressEvent(QKeyEvent* e) {
    if (produtos::teclaFechaGrade(e)) {
        fechar();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace compras
