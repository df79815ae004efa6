// The NF-e writer's product details: NVE, import declarations, export details, traceability, vehicles,
// medicines, weapons and fuels.
#include "nfe/escrita.h"

namespace nfe {

void TNFeW::GerarNVE(int) {}
void TNFeW::GerarDI(int) {}
void TNFeW::GerarDetExport(int) {}
void TNFeW::GerarRastro(int) {}
void TNFeW::GerarVeicProd(int) {}
void TNFeW::GerarMed(int) {}
void TNFeW::GerarArma(int) {}
void TNFeW::GerarComb(int) {}

}  // namespace nfe
