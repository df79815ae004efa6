// The report preview (print and PDF export from it) and direct printing.
#pragma once

#include "platform/relatorio.h"

class QWidget;

namespace platform {

// Shows the pages; the toolbar prints them and exports them to PDF.
void visualizarRelatorio(QWidget* pai, const Documento& doc, const QString& titulo = {});

// Asks for a printer and prints; false when the user cancelled.
bool imprimirRelatorio(QWidget* pai, const Documento& doc, const QString& titulo = {});

}  // namespace platform
