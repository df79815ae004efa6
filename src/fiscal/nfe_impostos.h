// The item half of an invoice's NF-e: each item's product, ICMS, IPI,
// approximate-tax and interstate-sharing groups, the freight, insurance and
// other expenses spread over the items, and the totals as the items' sums.
#pragma once

#include "fiscal/nfe_montagem.h"
#include "moeda/moeda.h"

namespace nfe {
class TNFe;
}

namespace fiscal {

// What the interstate sharing of a sale to a final consumer of another state
// gave, for the additional text: the destination's share in percent (0 when no
// item was shared) and the sums of the items' amounts, the origin's share
// counted even where the note carries it as 0.
struct SomasPartilha {
    double percentualDestino = 0;
    core::Moeda fcp, destino, origem;
};

// `crt` 1, 2 or 3; `ano` the build's year (the destination's share). The note's
// ide and dest are filled first: the sharing depends on them. Raises RecusaNFe
// for an item without its product row or with a code that is not a number.
SomasPartilha preencherItens(const FontesNFe& f, int crt, int ano, nfe::TNFe& n);

// ICMSTot as the sums of the items' fields as written, and vNF by the
// authority's formula; raises RecusaNFe when vNF differs from TOTAL_NOTA.
void fecharTotaisNFe(nfe::TNFe& n, core::Moeda totalNota);

// value × percent / 100, at cents, a half to the even neighbour (ABNT NBR 5891
// on the exact decimal).
core::Moeda percentualAbnt(core::Moeda valor, double percentual);

}  // namespace fiscal
