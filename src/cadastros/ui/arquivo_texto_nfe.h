// The screens' commands that write the outside NF-e emitter's text files:
// the invoice list's "Nfe - Exportar Nota Fiscal", the carrier screen's two
// exports and the product screen's two.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace fiscal {

// The invoice `codigo` (number `numero`) after the question and the file
// name ("NF" + number + ".txt" proposed; a cancelled box keeps it).
void exportarNotaTxtDaLista(const QString& codigo, const QString& numero);

// "TRANSPORTADOR.txt": the carrier `codigo`, or every carrier with a document.
void exportarTransportadoresDaTela(const std::optional<QString>& codigo);

// "PRODUTO.txt": the product `codigo`, or every active product with a CST.
void exportarProdutosDaTela(const std::optional<QString>& codigo);

}  // namespace fiscal
