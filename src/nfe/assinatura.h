// The XML signature block: its four values and the Signature element written again from them.
#pragma once

#include "nfe/gerador.h"

#include <QString>

namespace nfe {

class TSignature {
public:
    TGerador Gerador;
    QString URI;
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;

    void Clear();
    // The four texts only; the writer and its output stay.
    void Assign(const TSignature& Source);
    // True when the writer raised no alert; the block is in Gerador.ArquivoFormatoXML.
    bool GerarXML();
};

}  // namespace nfe
