// The business rules the authorisation service rejects an NF-e or NFC-e by, checked on the model before sending.
#pragma once

#include "nfe/conversao.h"
#include "nfe/valores.h"

#include <QString>

namespace nfe {

class TNFe;

// The component settings the rules read (226, 252, 570, 571, 713).
struct ConfiguracaoRegras {
    TpcnTipoEmissao FormaEmissao = teNormal;
    TpcnTipoAmbiente Ambiente = taHomologacao;
    int UFCodigo = 35;
};

// Every broken rule's message followed by CR LF, in the service's order; empty when none is broken. `inicio` is
// the clock read once when the run starts (reception is taken as 300 seconds later); `chaveConfere` is the note's
// ValidarConcatChave. The note is only read.
QString RegrasDeNegocioQuebradas(const TNFe& nfe, const ConfiguracaoRegras& conf, const DataHora& inicio,
                                 bool chaveConfere);

// The part of the run after the note-wide rules: item lines, totals against the items, payments.
QString RegrasDeItensTotaisEPagamentos(const TNFe& nfe);

// The note's ErroRegrasdeNegocios for those messages: empty when there are none.
QString TextoErroRegrasDeNegocio(int nNF, const QString& mensagens);

}  // namespace nfe
