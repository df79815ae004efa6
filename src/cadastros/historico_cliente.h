// What a client bought and owes, as the client screen's financial page shows
// it: sales, products moved under the client, open and paid instalments with
// today's interest, the receipts of one instalment and twelve monthly totals.
#pragma once

#include "core/moeda.h"
#include "db/conexao.h"
#include "financeiro/parcelas.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace cadastros {

struct VendaCliente {
    QString CODIGO;
    QDateTime DATA;
    core::Moeda TOTAL;
};

struct ProdutoComprado {
    QString CODPRODUTO, PRODUTO, UNIDADE, SERIAL;
    double QTDE = 0;
    core::Moeda UNITARIO, TOTAL;
};

struct ParcelaCliente {
    QString CODIGO, DOCUMENTO, CODCLIENTE;
    QDateTime DATA_VENCIMENTO, DATA_PAGAMENTO;
    core::Moeda VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL;
    int SITUACAO = 1;
    financeiro::CalculoParcela calculo;  // open rows only
};

struct TotaisParcelas {
    core::Moeda original, juros, total;  // "TOTAL ORIGINAL:", "JUROS:", "TOTAL:" of the open rows
    core::Moeda pago;                    // "TOTAL:" of the paid rows
};

struct MesesCompras {
    std::array<QString, 12> titulos;                   // "MM/yyyy", oldest first
    std::array<std::optional<core::Moeda>, 12> totais;  // empty: no sale that month
};

// The sum of TOTAL over every sale of the client, cancelled ones included.
core::Moeda totalCompras(db::Conexao& conexao, const QString& codcliente);
QList<VendaCliente> vendasCliente(db::Conexao& conexao, const QString& codcliente);
// Movements under the client; with a sale, only that sale's.
QList<ProdutoComprado> produtosComprados(db::Conexao& conexao, const QString& codcliente,
                                         const QString& codvenda = {});
// Instalments in SITUACAO 1 or 2, ordered by due date and code; open rows
// restricted to a sale when one is given, computed for `hoje`.
QList<ParcelaCliente> parcelasCliente(db::Conexao& conexao, const QString& codcliente, int situacao, const QDate& hoje,
                                      const financeiro::ConfiguracaoJuros& cfg, const QString& codvenda = {});
TotaisParcelas totaisParcelas(const QList<ParcelaCliente>& abertas, const QList<ParcelaCliente>& pagas);
// The twelve months up to the current one, from one statement.
MesesCompras comprasMensais(db::Conexao& conexao, const QString& codcliente, const QDate& hoje);
// One line per receipt of the instalment: date, " -->", the value right-aligned in 12.
QStringList pagamentosParcela(db::Conexao& conexao, const ParcelaCliente& parcela);
// "###,###,##0.00" ("1.234,50").
QString formatarValor(core::Moeda valor);

}  // namespace cadastros
