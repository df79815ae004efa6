// The instalments of one client as the client screen's financial page shows
// them: open and paid rows with today's interest, their totals and the
// receipts of one instalment.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "financeiro/parcelas.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace financeiro {

struct ParcelaCliente {
    QString CODIGO, DOCUMENTO, CODCLIENTE;
    QDateTime DATA_VENCIMENTO, DATA_PAGAMENTO;
    core::Moeda VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL;
    int SITUACAO = 1;
    CalculoParcela calculo;  // open rows only
};

struct TotaisParcelas {
    core::Moeda original, juros, total;  // "TOTAL ORIGINAL:", "JUROS:", "TOTAL:" of the open rows
    core::Moeda pago;                    // "TOTAL:" of the paid rows
};

// Instalments in SITUACAO 1 or 2, ordered by due date and code; open rows
// restricted to a sale when one is given, computed for `hoje`.
QList<ParcelaCliente> parcelasCliente(db::Conexao& conexao, const QString& codcliente, int situacao, const QDate& hoje,
                                      const ConfiguracaoJuros& cfg, const QString& codvenda = {});
TotaisParcelas totaisParcelas(const QList<ParcelaCliente>& abertas, const QList<ParcelaCliente>& pagas);
// One line per receipt of the instalment: date, " -->", the value right-aligned in 12.
QStringList pagamentosParcela(db::Conexao& conexao, const ParcelaCliente& parcela);

}  // namespace financeiro
