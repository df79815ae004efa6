/*
 * Builds a dialog of three text fields and steps through them by Enter: the event filter sends
 * Edit1 to Edit2 and Edit2 to Edit3, and Enter on Edit3 accepts. Accepting, Escape and the close
 * button meet in done, which copies the fields to the shared sale context before the dialog
 * closes.
 */
#include "vendas/ui/nf_obs.h"

#include "vendas/contexto.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vendas {

Tfrmnf_obs::Tfrmnf_obs(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmnf_obs"));
    setWindowTitle(QStringLiteral("Observações na NF"));
    // no buttons and no window menu: the lines leave by Enter on the last one or by closing
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* l = new QVBoxLayout(this);
    int n = 1;
    for (QLineEdit** e : {&Edit1, &Edit2, &Edit3}) {
        *e = new QLineEdit(this);
        (*e)->setObjectName(QStringLiteral("Edit%1").arg(n++));
        (*e)->setMinimumWidth(560);
        (*e)->installEventFilter(this);
        l->addWidget(*e);
    }
}

bool Tfrmnf_obs::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (alvo == Edit1)
                Edit2->setFocus();
            else if (alvo == Edit2)
                Edit3->setFocus();
            else if (alvo == Edit3)
                accept();
            // Enter is consumed on each of the fields, so the dialog's own Enter handling does not
            // run as well.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmnf_obs::done(int r) {
    ContextoVenda& c = contextoVenda();
    c.vnf_obs1 = Edit1->text();
    c.vnf_obs2 = Edit2->text();
    c.vnf_obs3 = Edit3->text();
    QDialog::done(r);
}

}  // namespace vendas
