/*
 * Empties the line edits found at any depth below a form.
 */
#include "core/ui/formulario.h"

#include <QLineEdit>

namespace core {

void limpaedit(QWidget* Form) {
    for (QLineEdit* e : Form->findChildren<QLineEdit*>())
        e->clear();
}

}  // namespace core
