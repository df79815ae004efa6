#include "financeiro/ui/venda_troco.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace financeiro {

Tfrmvenda_troco::Tfrmvenda_troco(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmvenda_troco"));
    setWindowTitle(QStringLiteral("Troco"));
    ltroco = new QLabel(this);
    QFont f = ltroco->font();
    f.setPointSize(20);
    f.setBold(true);
    ltroco->setFont(f);
    ltroco->setAlignment(Qt::AlignCenter);
    ltroco->setMinimumSize(260, 60);
    bok = new QPushButton(QStringLiteral("OK"), this);
    bok->setDefault(true);
    connect(bok, &QPushButton::clicked, this, &QDialog::accept);
    auto* l = new QVBoxLayout(this);
    l->addWidget(ltroco);
    l->addWidget(bok, 0, Qt::AlignHCenter);
}

}  // namespace financeiro
