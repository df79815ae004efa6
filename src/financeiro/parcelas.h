// Receivable instalments: the figures every list of instalments works out per
// row (status, days overdue, interest and fine, amount due today) and the
// three settings that drive them.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QDateTime>
#include <optional>

namespace financeiro {

// CONTASRECEBER_CARENCIA, CONTASRECEBER_TAXAJUROS (percent per day) and
// CONTASRECEBER_MULTA (percent, charged once), as a screen keeps them.
struct ConfiguracaoJuros {
    int carencia = 0;
    double taxa = 0;
    double multa = 0;
};

ConfiguracaoJuros lerConfiguracaoJuros(db::Conexao& conexao);

// One instalment as the computation needs it; a null date counts as day 0
// (30/12/1899), as the stored empty dates always did.
struct ParcelaReceber {
    int SITUACAO = 1;
    core::Moeda VALOR_ATUAL;
    QDateTime DATA_VENCIMENTO;
    QDateTime DATA_PAGAMENTO;
};

// situacao2: 1 not yet due, 2 paid, 3 overdue, 4 due today, 5 balance of zero
// or less (the client's credit); empty for a SITUACAO other than 1 and 2.
// DIAS and juros stay empty while nothing is charged.
struct CalculoParcela {
    std::optional<int> situacao2;
    std::optional<int> DIAS;
    std::optional<core::Moeda> juros;
    core::Moeda RESTANTE;
};

CalculoParcela calcularParcela(const ParcelaReceber& parcela, const QDate& hoje, const ConfiguracaoJuros& cfg);

// The key by which a receipt (c000050.CODCONTA, nine characters) points at its
// instalment: the first nine characters of the instalment's code, which is the
// whole code for every form but the manual "/INC" one (its six-digit part keeps
// the key unique). Receipts are always looked up by this key and the client.
QString contaDoRecibo(const QString& codigoParcela);

}  // namespace financeiro
