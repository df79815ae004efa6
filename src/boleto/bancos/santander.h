// Santander (033-7): our-number digit, wallet mapping, barcode free field and slip boxes, CNAB 400 and 240.
#pragma once

#include "boleto/banco.h"

namespace boleto {

class TDUVoBancoSantander : public TDUVoBancoClass {
public:
    explicit TDUVoBancoSantander(TDUVoBanco* banco);

    QString CalcularDigitoVerificador(const TDUVoTitulo& titulo) override;
    QString MontarCodigoBarras(const TDUVoTitulo& titulo) override;
    // Also maps the short wallets 4, 5 and 6 to 102, 101 and 201 in the title.
    QString MontarCampoNossoNumero(const TDUVoTitulo& titulo) override;
    QString MontarCampoCodigoCedente(const TDUVoTitulo& titulo) override;
    void GerarRegistroHeader400(int numeroRemessa, Remessa& remessa) override;
    void GerarRegistroTransacao400(const TDUVoTitulo& titulo, Remessa& remessa) override;
    void GerarRegistroTrailler400(Remessa& remessa) override;
    QString GerarRegistroHeader240(int numeroRemessa) override;
    QString GerarRegistroTransacao240(const TDUVoTitulo& titulo) override;
    QString GerarRegistroTrailler240(qsizetype titulos) override;

    Dinheiro FvTotalTitulos;  // titles written to the current CNAB 400 file
    int fSegmentos240 = 0;    // segments of the current CNAB 240 batch; each header starts it afresh
};

}  // namespace boleto
