// Banrisul (041-8): our number with its two ASBACE digits, barcode free field, slip boxes, CNAB 400 and 240.
#pragma once

#include "boleto/banco.h"

namespace boleto {

class TDUVoBanrisul : public TDUVoBancoClass {
public:
    explicit TDUVoBanrisul(TDUVoBanco* banco);

    // The two check digits of a key of digits; any other character is refused with a clear message.
    QString CalculaDigitosChaveASBACE(const QString& chave);

    QString MontarCodigoBarras(const TDUVoTitulo& titulo) override;
    QString MontarCampoNossoNumero(const TDUVoTitulo& titulo) override;
    QString MontarCampoCodigoCedente(const TDUVoTitulo& titulo) override;
    void GerarRegistroHeader400(int numeroRemessa, Remessa& remessa) override;
    QString GerarRegistroHeader240(int numeroRemessa) override;
    void GerarRegistroTransacao400(const TDUVoTitulo& titulo, Remessa& remessa) override;
    QString GerarRegistroTransacao240(const TDUVoTitulo& titulo) override;
    void GerarRegistroTrailler400(Remessa& remessa) override;
    QString GerarRegistroTrailler240(qsizetype titulos) override;

    // State of the file being written; each header starts it afresh, so a failed run leaves nothing behind.
    int FiQtdSegmentoR = 0;
    Dinheiro fTotal400;
    int fSegmentos240 = 0;
    Dinheiro fTotal240;
};

}  // namespace boleto
