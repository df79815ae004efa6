// Format checks of the codes a note carries: month, country, service list, referenced model, municipality, SUFRAMA.
#pragma once

#include <QString>

namespace nfe {

// Four digits whose last two are 01 to 12.
bool ValidarAAMM(const QString& aamm);
// 1 listed; 0 check digit right but not listed; -1 wrong. Callers pass a code above 0.
int ValidarCodigoPais(int codigo);
// Item number without the point (1401 for 14.01).
bool ValidarCodigoListaServico(int item);
// Model 1, and 2 from layout 4.00 on.
bool ValidarModeloNFRef(int modelo, double versao);
bool ValidarCodigoMunicipio(int codigo);
bool ISUFValida(const QString& isuf);

}  // namespace nfe
