/*
 * Shows how a bought quantity is divided among the parts of a product and lets the operator
 * correct each part's share. The parts list is the source of truth and the grid only a view of it:
 * an edit in the quantity column goes through editado into the list, and mostrar then redraws the
 * grid and the footer from it. While mostrar fills cells, carregando_ keeps its own changes from
 * being taken as typing. Gravar writes nothing to the database; it asks its questions and accepts
 * the dialog, leaving the result to be read through partes().
 */
#include "compras/ui/produto_rentabilidade.h"

#include "core/dialogos.h"
#include "core/numeros.h"
#include "platform/mascara.h"
#include "produtos/ui/telas_comuns.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace compras {

namespace {

QString numero(double v) { return platform::formatarMascara(v, QStringLiteral("###,###,##0.000")); }
const QString kAtencao = QStringLiteral("Atenção");

}  // namespace

Tfrmproduto_rentabilidade::Tfrmproduto_rentabilidade(db::Conexao& conexao, const ItemEntrada& item,
                                                     const NotaEntrada&, QWidget* pai)
    : QDialog(pai), partes_(abrirRentabilidade(conexao, item)), q_(item.qtde) {
    setObjectName(QStringLiteral("frmproduto_rentabilidade"));
    setWindowTitle(QStringLiteral("Rentabilidade"));
    resize(620, 440);
    auto* l = new QVBoxLayout(this);
    auto* topo = new QGridLayout;
    lproduto = new QLabel(item.codproduto + QStringLiteral(" - ") + item.produto);
    llote = new QLabel;
    lqtde = new QLabel(numero(q_));
    topo->addWidget(new QLabel(QStringLiteral("Produto:")), 0, 0);
    topo->addWidget(lproduto, 0, 1, 1, 3);
    topo->addWidget(new QLabel(QStringLiteral("Lote:")), 1, 0);
    topo->addWidget(llote, 1, 1);
    topo->addWidget(new QLabel(QStringLiteral("Qtde.:")), 1, 2);
    topo->addWidget(lqtde, 1, 3);
    l->addLayout(topo);
    grade = new QTableWidget(0, 4);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"),
                                      QStringLiteral("Rendimento %"), QStringLiteral("Qtde.")});
    grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    l->addWidget(grade, 1);
    auto* rod = new QHBoxLayout;
    lrateio = new QLabel;
    ldiferenca = new QLabel;
    lrateio->setObjectName(QStringLiteral("lrateio"));
    ldiferenca->setObjectName(QStringLiteral("ldiferenca"));
    rod->addWidget(new QLabel(QStringLiteral("Rateio:")));
    rod->addWidget(lrateio);
    rod->addWidget(new QLabel(QStringLiteral("Diferença:")));
    rod->addWidget(ldiferenca);
    rod->addStretch();
    bgravar = produtos::botaoTela(QStringLiteral("F2 | Gravar"), QStringLiteral("bgravar"));
    bretornar = produtos::botaoTela(QStringLiteral("ESC | Retornar"), QStringLiteral("bretornar"));
    rod->addWidget(bgravar);
    rod->addWidget(bretornar);
    l->addLayout(rod);
    connect(bgravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(bretornar, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the first mostrar, so only carregando_ keeps that first fill from reaching
    // editado.
    connect(grade, &QTableWidget::cellChanged, this, &Tfrmproduto_rentabilidade::editado);
    mostrar();
    grade->setCurrentCell(0, 3);
    grade->setFocus();
}

void Tfrmproduto_rentabilidade::mostrar() {
    carregando_ = true;
    grade->setRowCount(int(partes_.size()));
    for (int i = 0; i < partes_.size(); ++i) {
        const ParteRentabilidade& p = partes_.at(i);
        const QStringList textos{p.codproduto, p.produto,
                                 platform::formatarMascara(p.rendimento, QStringLiteral("##0.00")),
                                 numero(p.quantidade)};
        for (int c = 0; c < 4; ++c) {
            auto* it = new QTableWidgetItem(textos[c]);
            // Only "Qtde." stays editable; the other three columns are read-only.
            if (c < 3)
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            // The table owns the item and deletes the one it replaces, so no item pointer may be
            // kept across a call to mostrar.
            grade->setItem(i, c, it);
        }
    }
    const double diferenca = diferencaRateio(partes_, q_);
    // The spread total is derived from the difference, not summed again: with q_ = 10 and a
    // difference of 1.5 it shows 8.5.
    lrateio->setText(numero(q_ - diferenca));
    ldiferenca->setText(numero(diferenca));
    // Sums of doubles rarely match exactly (0.1 + 0.2 misses 0.3 by about 5.6e-17), so anything
    // within 1e-9 counts as no difference. Gravar uses the same limit, so red here means a
    // question there.
    ldiferenca->setStyleSheet(std::abs(diferenca) > 1e-9 ? QStringLiteral("color: red")
                                                        : QStringLiteral("color: blue"));
    carregando_ = false;
}

void Tfrmproduto_rentabilidade::editado(int linha, int coluna) {
    if (carregando_ || coluna != 3 || linha < 0 || linha >= partes_.size())
        return;
    // Text that is not a number, or is negative, leaves the list as it was, and the redraw below
    // puts the old quantity back in the cell. Zero is accepted.
    if (const std::optional<double> v = core::numeroDigitado(grade->item(linha, coluna)->text()); v && *v >= 0)
        alterarQuantidadeParte(partes_[linha], *v, q_);
    mostrar();
    grade->setCurrentCell(linha, coluna);
}

bool Tfrmproduto_rentabilidade::Gravar() {
    // Closes an open cell editor first, so that a quantity still being typed reaches the list
    // before the difference is measured.
    produtos::encerrarEdicao(grade);
    core::Dialogos& d = core::dialogos();
    if (std::abs(diferencaRateio(partes_, q_)) > 1e-9 &&
        !d.pergunta(kAtencao, QStringLiteral("Há diferença no rateio! Deseja continuar?")))
        return false;
    // Asked even when the spread matches. A No to either question returns false and leaves the
    // dialog open with the edits kept.
    if (!d.pergunta(kAtencao, QStringLiteral("Tem certeza que deseja Processar a Rentabilidade?")))
        return false;
    accept();
    return true;
}

void Tfrmproduto_rentabilidade::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        Gravar();
        return;
    }
    // Other keys keep the QDialog behaviour, where Esc rejects the dialog.
    QDialog::keyPressEvent(e);
}

}  // namespace compras
