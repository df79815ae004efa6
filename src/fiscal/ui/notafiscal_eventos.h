// The output-invoice list's NF-e acts after authorisation: "CCE", "Imprimir CCe", "Inutilizar Numeração",
// "Inutilizar Nota Fiscal Eletronica" and "Cancelar" at the tax authority, on the list's current invoice and its
// own NF-e component.
#pragma once

namespace fiscal {

class Tfrmnotafiscal_menu;

void CartaCorrecaoNFe(Tfrmnotafiscal_menu& lista);
void ImprimirCartaCorrecaoNFe(Tfrmnotafiscal_menu& lista);
// Opens a new range window each time, without blocking the list.
void InutilizarNumeracaoNFe(Tfrmnotafiscal_menu& lista);
void InutilizarNotaNFe(Tfrmnotafiscal_menu& lista);
// The supervisor's release, the batch and the justification, the event; registered, the invoice is reversed and
// cancelled, then its sale (or, opened for a sale's cancellation, the list closes and the sale's screen goes on).
void CancelarNFe(Tfrmnotafiscal_menu& lista);

}  // namespace fiscal
