// Bradesco (237-2): our-number digit, barcode free field, slip boxes, CNAB 400 and CNAB 240 records.
#pragma once

#include "boleto/banco.h"

namespace boleto {

// Keeps no counters of its own: CNAB 400 numbers come from the size of the remittance, CNAB 240
// numbers from each title's index in the list. The digit calculation reconfigures the inherited
// Modulo, which is why even the methods that only build text are not const.
class TDUVoBancoBradesco : public TDUVoBancoClass {
public:
    explicit TDUVoBancoBradesco(TDUVoBanco* banco);

    QString CalcularDigitoVerificador(const TDUVoTitulo& titulo) override;
    QString MontarCodigoBarras(const TDUVoTitulo& titulo) override;
    QString MontarCampoNossoNumero(const TDUVoTitulo& titulo) override;
    QString MontarCampoCodigoCedente(const TDUVoTitulo& titulo) override;
    void GerarRegistroHeader400(int numeroRemessa, Remessa& remessa) override;
    QString GerarRegistroHeader240(int numeroRemessa) override;
    void GerarRegistroTransacao400(const TDUVoTitulo& titulo, Remessa& remessa) override;
    QString GerarRegistroTransacao240(const TDUVoTitulo& titulo) override;
    void GerarRegistroTrailler400(Remessa& remessa) override;
    QString GerarRegistroTrailler240(qsizetype titulos) override;
};

}  // namespace boleto
