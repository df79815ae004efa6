// The INI form of a note: the export of the model as INI text and the import of such a text into the model.
#pragma once

#include "nfe/conversao.h"
#include "nfe/conversao_nfe.h"
#include "nfe/modelo.h"

#include <QString>

namespace nfe {

// The note's model as INI text. A note without a valid access key (its XML never generated or read) raises
// EDUVoNFeException naming the document of `modelo`; a list of more than 999 entries, which three-digit section
// numbers cannot hold, raises naming the list.
QString GerarIniDaNFe(const TNFe& nfe, TpcnModeloDF modelo);

// The component's settings the import takes its defaults from.
struct PadroesImportacaoIni {
    TpcnVersaoDF VersaoDF = ve400;
    int FormaEmissaoCodigo = 1;
    TpcnTipoAmbiente Ambiente = taHomologacao;
};

// Reads INI content (already decoded to text) into the model, appending to its lists. A date or a whole
// integer that does not convert raises nfe::Erro, leaving what was read before it.
void LerIniNaNFe(TNFe& nfe, const QString& conteudo, const PadroesImportacaoIni& padroes);

}  // namespace nfe
