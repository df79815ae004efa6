// Helpers any screen applies to its own form.
#pragma once

class QWidget;

namespace core {

// Empties every text edit the form owns.
void limpaedit(QWidget* Form);

}  // namespace core
