// Itaú (341-7): our-number digit, barcode free field, slip boxes, CNAB 400 and 240 files.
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
    void GerarRegistroHeader400(int numeroRemessa, Remessa& remessa) override;
    void GerarRegistroTransacao400(const TDUVoTitulo& titulo, Remessa& remessa) override;
    void GerarRegistroTrailler400(Remessa& remessa) override;
    QString GerarRegistroHeader240(int numeroRemessa) override;
    QString GerarRegistroTransacao240(const TDUVoTitulo& titulo) override;
    QString GerarRegistroTrailler240(qsizetype titulos) override;

    // CNAB 240 batch state; restarted by the header and by the trailer, so a failed run never leaks into the next file.
    Dinheiro fValorTotalDocs;
    int fQtRegLote = 0;
    int fQtTitulos = 0;
};

}  // namespace boleto
