// The print of an output invoice's duplicates, which the invoice's save
// calls after it finished when "Gerar duplicata mercantil" is checked.
#pragma once

#include "db/conexao.h"
#include "fiscal/nota_saida.h"

namespace fiscal {

// One sheet per duplicate in the preview the program installed, from which
// the user prints; an invoice without duplicates prints nothing. A sheet
// that cannot be laid out is told; nothing is written.
void imprimirDuplicatasNota(db::Conexao& conexao, const NotaSaida& nota, const QString& codCliente);

}  // namespace fiscal
