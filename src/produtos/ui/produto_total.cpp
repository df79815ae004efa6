/*
 * Builds a small modal-style dialog from two amounts handed to its constructor. It queries and
 * computes nothing, so both figures stay as they were when the dialog was created.
 */
#include "produtos/ui/produto_total.h"

#include "platform/mascara.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace produtos {

Tfrmproduto_total::Tfrmproduto_total(core::Moeda custo, core::Moeda venda, QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmproduto_total"));
    setWindowTitle(QStringLiteral("Totalização de Estoque"));
    auto* g = new QGridLayout(this);
    // Both amounts share one mask, so with right alignment their decimals line up. The conversion
    // to double serves the display only.
    const QString mascara = QStringLiteral("###,###,##0.00");
    lcusto = new QLabel(platform::formatarMascara(custo.toDouble(), mascara));
    lvenda = new QLabel(platform::formatarMascara(venda.toDouble(), mascara));
    lcusto->setObjectName(QStringLiteral("lcusto"));
    lvenda->setObjectName(QStringLiteral("lvenda"));
    for (QLabel* l : {lcusto, lvenda}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    }
    g->addWidget(new QLabel(QStringLiteral("Estoque a preço de custo:")), 0, 0);
    g->addWidget(lcusto, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Estoque a preço de venda:")), 1, 0);
    g->addWidget(lvenda, 1, 1);
    auto* fechar = new QPushButton(QStringLiteral("ESC | Sair"));
    fechar->setObjectName(QStringLiteral("bfechar"));
    g->addWidget(fechar, 2, 1);
    // QDialog already maps Esc to reject, so the button and the key named in its caption end the
    // dialog with the same result.
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace produtos
