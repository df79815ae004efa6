// Itaú (341-7): our-number digit, barcode free field, slip boxes and the CNAB 400 file.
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
    void GerarRegistroHeader400(int numeroRemessa, QStringList& remessa) override;
    void GerarRegistroTransacao400(const TDUVoTitulo& titulo, QStringList& remessa) override;
    void GerarRegistroTrailler400(QStringList& remessa) override;
};

}  // namespace boleto
