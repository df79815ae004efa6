// Caixa Econômica Federal (104-0): 17-digit our number, issuer-code digit, barcode free field, slip boxes, CNAB 400 and 240.
#pragma once

#include "boleto/banco.h"

namespace boleto {

class TDUVoCaixaEconomica : public TDUVoBancoClass {
public:
    explicit TDUVoCaixaEconomica(TDUVoBanco* banco);

    QString LocalPagamento() const override;
    QString CalcularDigitoVerificador(const TDUVoTitulo& titulo) override;
    QString MontarCodigoBarras(const TDUVoTitulo& titulo) override;
    QString MontarCampoNossoNumero(const TDUVoTitulo& titulo) override;
    QString MontarCampoCodigoCedente(const TDUVoTitulo& titulo) override;
    void GerarRegistroHeader400(int numeroRemessa, Remessa& remessa) override;
    void GerarRegistroTransacao400(const TDUVoTitulo& titulo, Remessa& remessa) override;
    void GerarRegistroTrailler400(Remessa& remessa) override;
    QString TipoOcorrenciaToCodRemessa(TDUVoTipoOcorrencia tipo) const override;
    QString GerarRegistroHeader240(int numeroRemessa) override;
    QString GerarRegistroTransacao240(const TDUVoTitulo& titulo) override;
    QString GerarRegistroTrailler240(qsizetype titulos) override;

    // CNAB 240 batch state of the file being written; restarted by the header and by the trailer.
    Dinheiro fValorTotalDocs;
    int fQtRegLote = 0;

    // The issuer-code check digit.
    QString CalcularDVCedente(const TDUVoTitulo& titulo);

private:
    QString PrefixoNossoNumero(const TDUVoTitulo& titulo) const;
    QString NossoNumeroCompleto(const TDUVoTitulo& titulo) const;
    int CodigoModalidade(const QString& carteira, const TDUVoTitulo& titulo) const;
    QString modulo11(const QString& documento);
};

}  // namespace boleto
