// The slips' preview and printout on the screen, installed into the slip printer.
#pragma once

namespace boleto {

// Makes the slip printer preview through the report preview window and print to the chosen printer.
void instalarSaidaTela();

}  // namespace boleto
