/*
 * Asks for a statement model and a number of copies, and reports the answer through the dialog
 * result. It prints nothing itself: after an accepted exec() the caller can read cmodelo and
 * evias. Enter is caught by the event filter on both inputs and moves to the print button without
 * pressing it.
 */
#include "financeiro/ui/contasreceber_impressao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace financeiro {

Tfrmcontasreceber_impressao::Tfrmcontasreceber_impressao(int modelo, QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmcontasreceber_impressao"));
    setWindowTitle(QStringLiteral("Avisode Impressão"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cmodelo = new QComboBox;
    cmodelo->addItems({QStringLiteral("01 - Bobina"), QStringLiteral("02 - Papel A4 - Laser / Tinta"),
                       QStringLiteral("03 - Papel A4 - Laser / Tinta c/ Juros")});
    // A setting outside the three entries falls back to the first: 2 selects the third model, 3 or
    // -1 selects 01.
    cmodelo->setCurrentIndex(modelo >= 0 && modelo < 3 ? modelo : 0);
    f->addRow(QStringLiteral("Modelo:"), cmodelo);
    evias = new QSpinBox;
    evias->setRange(1, 100);
    evias->setValue(1);
    f->addRow(QStringLiteral("Vias:"), evias);
    l->addLayout(f);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bimprimir = new QPushButton(QStringLiteral("Imprimir"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    for (QPushButton* b : {bimprimir, bsair}) {
        b->setAutoDefault(false);
        bl->addWidget(b);
    }
    l->addLayout(bl);
    connect(bimprimir, &QPushButton::clicked, this, &QDialog::accept);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    cmodelo->installEventFilter(this);
    evias->installEventFilter(this);
}

bool Tfrmcontasreceber_impressao::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            bimprimir->setFocus();
            // Swallowed here so that the key does not also reach the box or the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

}  // namespace financeiro
