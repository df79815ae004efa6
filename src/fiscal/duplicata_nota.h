// The printed duplicates (trade bills) of an output invoice: one sheet per
// duplicate on the receivables' sheet record ("fsduplicata"), laid out by
// rel\f000150.fr3, or by the built-in four copies when that file is missing.
#pragma once

#include "core/configuracoes.h"
#include "financeiro/duplicata_receber.h"
#include "fiscal/nota_saida.h"
#include "platform/relatorio.h"

#include <vector>

namespace fiscal {

// One sheet per duplicate of the invoice, sorted by its document text: the
// invoice's number, total and emission date, the duplicate's document,
// amount, due date and amount in words, the client as the drawee.
std::vector<financeiro::FolhaDuplicata> folhasDuplicataNota(const core::Emitente& emitente,
                                                            const financeiro::SacadoDuplicata& sacado,
                                                            const NotaSaida& nota);

// The sheets laid out for the preview.
platform::Documento documentoDuplicatasNota(db::Conexao& conexao,
                                            const std::vector<financeiro::FolhaDuplicata>& folhas);

}  // namespace fiscal
