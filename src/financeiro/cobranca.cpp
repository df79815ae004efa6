#include "financeiro/cobranca.h"

#include "core/cadastro.h"
#include "core/documentos.h"
#include "core/erro.h"
#include "core/texto.h"

namespace financeiro {

namespace {

// Column suffixes of the LIN_/COL_ pairs, in the order of CampoPreImpresso;
// the payer boxes were named CEDENTE on the form's first layout.
const char* const kSufixos[] = {"VENCIMENTO", "DATADOC", "NUMERO",  "ESPDOC", "ACEITE",  "ESP",
                                "QTDE",       "VALOR",   "VALORDOC", "DESCONTO", "OUTRAS", "MORA",
                                "OUTROS",     "COBRADO", "CEDENTE", "CEDENTEENDER"};

}  // namespace

ConfigPreImpresso lerConfigPreImpresso(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select * from c000064 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima()) throw core::Erro(QStringLiteral("Cedente/Conta não localizado!"));
    ConfigPreImpresso c;
    for (int i = 0; i < SACADO_ENDER + 1; ++i) {
        const QString s = QLatin1String(kSufixos[i]);
        c.posicoes[i] = {static_cast<int>(q.inteiro(QStringLiteral("LIN_") + s)),
                         static_cast<int>(q.inteiro(QStringLiteral("COL_") + s))};
    }
    const int colInst = static_cast<int>(q.inteiro(QStringLiteral("COL_INSTRUCOES")));
    for (int i = 0; i < 6; ++i)
        c.posicoes[INST1 + i] = {static_cast<int>(q.inteiro(QStringLiteral("LIN_INST%1").arg(i + 1))), colInst};
    c.ENTRE_LINHAS = static_cast<int>(q.inteiro(QStringLiteral("ENTRE_LINHAS")));
    c.ACERTO_ENTRE_LINHAS = static_cast<int>(q.inteiro(QStringLiteral("ACERTO_ENTRE_LINHAS")));
    c.NOSSONUMERO_PROXIMO = q.texto(QStringLiteral("NOSSONUMERO_PROXIMO"));
    c.MARGEM_SUPERIOR = q.texto(QStringLiteral("MARGEM_SUPERIOR"));
    return c;
}

CnpjCedente cnpjCedente(const QString& digitado) {
    if (digitado.trimmed().isEmpty()) return {digitado.trimmed(), true};
    if (!core::TestaCnpj(digitado)) return {core::somenteNumero(digitado), false};
    const QString t = digitado.trimmed();
    if (t.contains(QLatin1Char('-'))) return {t, true};
    return {core::formatarMascara(core::caracteresCnpj(t), QStringLiteral("99.999.999/9999-99")), true};
}

}  // namespace financeiro
