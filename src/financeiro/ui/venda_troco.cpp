/*
 * Shows an amount in large red type with an OK button; it computes nothing, so the caller sets the
 * text of the public ltroco.
 */
#include "financeiro/ui/venda_troco.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace financeiro {

Tfrmvenda_troco::Tfrmvenda_troco(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmvenda_troco"));
    setWindowTitle(QStringLiteral("Troco"));
    auto* grupo = new QGroupBox(QStringLiteral("Troco"), this);
    ltroco = new QLabel(grupo);
    // font() and palette() hand out values, so changes take effect only once set back on the
    // label.
    QFont f = ltroco->font();
    f.setPointSize(20);
    f.setBold(true);
    ltroco->setFont(f);
    QPalette p = ltroco->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    ltroco->setPalette(p);
    ltroco->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ltroco->setMinimumSize(260, 60);
    auto* lg = new QVBoxLayout(grupo);
    lg->addWidget(ltroco);
    bok = new QPushButton(QStringLiteral("OK"), this);
    // As the default button it answers Enter.
    bok->setDefault(true);
    connect(bok, &QPushButton::clicked, this, &QDialog::accept);
    auto* l = new QVBoxLayout(this);
    l->addWidget(grupo);
    l->addWidget(bok, 0, Qt::AlignHCenter);
}

}  // namespace financeiro
