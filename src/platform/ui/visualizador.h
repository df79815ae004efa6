// The report preview (print and PDF export from it) and direct printing.
#pragma once

#include "platform/relatorio.h"

class QWidget;

namespace platform {

// Shows the pages; the toolbar prints them and exports them to PDF.
void visualizarRelatorio(QWidget* pai, const Documento& doc, const QString& titulo = {});
// The same, modal, with the zoom, toolbar captions and title-bar buttons the options give.
void visualizarRelatorio(QWidget* pai, const Documento& doc, const OpcoesSaida& opcoes);

// Asks for a printer and prints; false when the user cancelled.
bool imprimirRelatorio(QWidget* pai, const Documento& doc, const QString& titulo = {});
// Prints on the named printer (or the default one) the given copies; the dialog first when asked.
// False when the user cancelled the dialog.
bool imprimirRelatorio(QWidget* pai, const Documento& doc, const OpcoesSaida& opcoes);

// Installs the preview and printing that logic reaches through platform::saida().
void instalarSaida();

}  // namespace platform
