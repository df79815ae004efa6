// Banco do Brasil (001-9): agreement-driven our number and digit, barcode free field, slip boxes, CNAB 400 and 240.
#pragma once

#include "boleto/banco.h"

namespace boleto {

class TDUVoBancoBrasil : public TDUVoBancoClass {
public:
    explicit TDUVoBancoBrasil(TDUVoBanco* banco);

    QString CalcularDigitoVerificador(const TDUVoTitulo& titulo) override;
    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                     const QString& convenio) override;
    QString MontarCodigoBarras(const TDUVoTitulo& titulo) override;
    QString MontarCampoNossoNumero(const TDUVoTitulo& titulo) override;
    QString MontarCampoCodigoCedente(const TDUVoTitulo& titulo) override;
    QString MontarCampoCarteira(const TDUVoTitulo& titulo) override;
    void GerarRegistroHeader400(int numeroRemessa, Remessa& remessa) override;
    QString GerarRegistroHeader240(int numeroRemessa) override;
    void GerarRegistroTransacao400(const TDUVoTitulo& titulo, Remessa& remessa) override;
    QString GerarRegistroTransacao240(const TDUVoTitulo& titulo) override;
    void GerarRegistroTrailler400(Remessa& remessa) override;
    QString GerarRegistroTrailler240(qsizetype titulos) override;

    // The our number combined with the agreement number.
    QString NossoNumeroComConvenio(const TDUVoTitulo& titulo);

    int fQtMsg = 0;  // segments S since the last batch header or trailer

private:
    int maximoDoTitulo(const TDUVoTitulo& titulo);
    bool semDigito(const TDUVoTitulo& titulo);  // the 7-digit agreement and the free 17-digit form
    int fSequencia = 0;                         // detail segments written in this batch
};

}  // namespace boleto
