// Slips printed over pre-printed bank forms on a dot-matrix printer: each slip
// is a page of 50 lines of 111 characters, its texts laid at the line and
// column stored in the issuer's collection settings.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace financeiro {

// The texts of one slip, in the order of the form's fields.
enum CampoPreImpresso {
    VENCIMENTO, DATADOC, NUMERO, ESPDOC, ACEITE, ESP, QTDE, VALOR, VALORDOC, DESCONTO, OUTRAS, MORA, OUTROS,
    COBRADO, SACADO, SACADO_ENDER, INST1, INST2, INST3, INST4, INST5, INST6, QTDE_CAMPOS_PREIMPRESSO
};
using CamposPreImpresso = std::array<QString, QTDE_CAMPOS_PREIMPRESSO>;

struct PosicaoCampo {
    int lin = 0;
    int col = 0;
};

// The columns of c000064 the pre-printed form reads.
struct ConfigPreImpresso {
    std::array<PosicaoCampo, QTDE_CAMPOS_PREIMPRESSO> posicoes{};
    int ENTRE_LINHAS = 0;
    int ACERTO_ENTRE_LINHAS = 0;
    QString NOSSONUMERO_PROXIMO;
    QString MARGEM_SUPERIOR;
};

constexpr int kLinhasPreImpresso = 50;
constexpr int kColunasPreImpresso = 111;

// The 50 lines of one slip (printer characters, see core::texto_justifica).
// A field whose line lies outside 1..50 is left out; a column below 1 puts
// the text at the start of the line, one past its end appends it.
QStringList paginaPreImpressa(const ConfigPreImpresso& config, const CamposPreImpresso& campos);

// Empty when the numbering columns read as whole numbers (an empty one reads
// as 0); otherwise the message naming the first that does not.
QString conferirConfigPreImpresso(const ConfigPreImpresso& config);

// One print job. A renegotiation run feeds ENTRE_LINHAS blank lines after
// every slip and ACERTO_ENTRE_LINHAS more after the first; a single slip
// typed on the issuing screen feeds ENTRE_LINHAS lines of the control bytes
// alone.
class ImpressaoPreImpressa {
public:
    enum class Origem { Renegociacao, Emissao };

    // Raises core::Erro with conferirConfigPreImpresso's message.
    ImpressaoPreImpressa(const ConfigPreImpresso& config, Origem origem);

    void boleto(const CamposPreImpresso& campos);
    // The job's bytes ending with the form feed.
    QByteArray bytes() const;
    // Sends the job to the settings' printer port (platform::imprimirBruto,
    // which raises platform::ErroImpressora when it cannot).
    void imprimir(const QString& porta) const;

private:
    ConfigPreImpresso config_;
    Origem origem_;
    int boletos_ = 0;
    QByteArray corpo_;
};

}  // namespace financeiro
