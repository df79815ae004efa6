// What the export screens share: the coloured log line and a command button
// that Enter on another control never presses.
#pragma once

#include "sped/geracao_sintegra.h"

class QPushButton;
class QTextEdit;
class QWidget;

namespace sped {

// One line at font size 8 in the colour's own hue; "\r" breaks it, as the run's error blocks do.
void anexarLinhaLog(QTextEdit* log, const QString& texto, CorLog cor);

QPushButton* botaoComando(const QString& texto, QWidget* pai);

}  // namespace sped
