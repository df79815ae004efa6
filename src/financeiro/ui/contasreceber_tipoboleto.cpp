/*
 * Asks which kind of document to issue and leaves the answer in escolha for the caller. The four
 * radio buttons share one group box, so Qt keeps them exclusive, and ok() turns the checked one
 * into a number from 1 to 4 before accepting. Cancelling does not touch escolha, which then keeps
 * its initial 0.
 */
#include "financeiro/ui/contasreceber_tipoboleto.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace financeiro {

Tfrmcontasreceber_tipoboleto::Tfrmcontasreceber_tipoboleto(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmcontasreceber_tipoboleto"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Boletos / Duplicatas"));
    auto* l = new QVBoxLayout(this);
    auto* g = new QGroupBox;
    auto* gl = new QVBoxLayout(g);
    rindividual = new QRadioButton(QStringLiteral("Boleto - Individual"));
    rrenegociar = new QRadioButton(QStringLiteral("Boleto - Renegociar"));
    rduplicata = new QRadioButton(QStringLiteral("Duplicatas - Individual"));
    rduplicata_renegociar = new QRadioButton(QStringLiteral("Duplicatas - Renegociar"));
    for (QRadioButton* r : {rindividual, rrenegociar, rduplicata, rduplicata_renegociar}) {
        gl->addWidget(r);
        r->installEventFilter(this);
    }
    // One option is checked from the start, so ok() cannot meet an empty choice.
    rindividual->setChecked(true);
    l->addWidget(g);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bok = new QPushButton(QStringLiteral("Ok"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    for (QPushButton* b : {bok, bcancelar}) {
        b->setAutoDefault(false);
        bl->addWidget(b);
    }
    l->addLayout(bl);
    connect(bok, &QPushButton::clicked, this, &Tfrmcontasreceber_tipoboleto::ok);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmcontasreceber_tipoboleto::ok() {
    // The 2 is provisional: with rduplicata checked this line gives 2 and the next test makes it
    // 3, so the order of the tests matters.
    escolha = rindividual->isChecked() ? 1 : 2;
    if (rduplicata->isChecked())
        escolha = 3;
    else if (rduplicata_renegociar->isChecked())
        escolha = 4;
    accept();
}

bool Tfrmcontasreceber_tipoboleto::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter moves to Ok without pressing it.
            bok->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

}  // namespace financeiro
