// Itaú (341-7): our-number digit, barcode free field and slip boxes; its remittance files are not written yet.
#pragma once

#include "boleto/banco.h"

namespace boleto {

class TDUVoBancoItau : public TDUVoBancoClass {
public:
    explicit TDUVoBancoItau(TDUVoBanco* banco);

    QString CalcularDigitoVerificador(const TDUVoTitulo& titulo) override;
    QString MontarCodigoBarras(const TDUVoTitulo& titulo) override;
    QString MontarCampoNossoNumero(const TDUVoTitulo& titulo) override;
    QString MontarCampoCodigoCedente(const TDUVoTitulo& titulo) override;
};

}  // namespace boleto
