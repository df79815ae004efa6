// The states of the federation: IBGE codes and abbreviations.
#pragma once

#include <QString>

namespace nfe {

// "SP" for 35; 90 and 91 read as "DF"; empty for any other invalid code.
QString SiglaUFDoCodigo(int codigo);
// 0 for "EX" and for an invalid abbreviation.
int CodigoUFDaSigla(const QString& sigla);
// The 27 codes and 90, 91.
bool CodigoUFValido(int codigo);
// The 27 abbreviations and "EX", upper case, exact.
bool UFValida(const QString& sigla);
// The 27 pairs only: 90 and 91 give the empty text.
QString UFDoCodigoIBGE(int codigo);

}  // namespace nfe
