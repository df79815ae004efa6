// The sales manager's reads: the filter over c000048 with its count and total, the listed rows joined with client
// and salesman, a sale's items, the "Especial" search and the client checks of its print.
#pragma once

#include "db/conexao.h"
#include "moeda/moeda.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace vendas_admin {

enum class SituacaoFiltro { Todas, Ativas, Canceladas };
SituacaoFiltro situacaoDoTexto(const QString& texto);  // "TODAS", "ATIVAS", "CANCELADAS"

// The filter state, remembered from one run to the next ("Todos" reuses it).
struct FiltroNotas {
    QDateTime inicio, fim;  // the first day at 00:00:00, the last at 23:59:00
    QString numero;         // CODIGO; empty or "000000": no condition
    QString cliente;        // the client field; its first 6 characters are the code
    SituacaoFiltro situacao = SituacaoFiltro::Ativas;
};
FiltroNotas filtroDosCampos(const QDate& de, const QDate& ate, const QString& numero, const QString& cliente,
                            const QString& situacao);

struct TotaisNotas {
    qint64 quantidade = 0;
    core::Moeda total;
};

// Count and sum over the sale rows alone: a sale whose client or salesman row is gone is counted.
TotaisNotas totaisNotas(db::Conexao& conexao, const FiltroNotas& f);
// The listed rows, every column of the sale plus CODCLI/CLIENTE_NOME and CODVEND/VENDEDOR (inner joins, so such a
// sale is not listed), in ascending CODIGO; read by the caller in blocks.
std::unique_ptr<db::Consulta> consultaNotas(db::Conexao& conexao, const FiltroNotas& f);
// The sale's movements of every kind with their product: CODNOTA, CODPRODUTO, PRODUTO, UNIDADE, QTDE, UNITARIO,
// DESCONTO, TOTAL, CLASSIFICACAO_FISCAL.
std::unique_ptr<db::Consulta> consultaItens(db::Conexao& conexao, const QString& codigoVenda);

// "Especial": sales whose fiscal number begins with "9" under the number, client and situation conditions in the
// period (whole days); none there: the fiscal number equal to the number field over all dates. The totals of the
// first search, and the sale it lands on (the first by date and code), if any.
struct ResultadoEspecial {
    TotaisNotas totais;
    std::optional<QString> venda;
};
ResultadoEspecial buscarEspecial(db::Conexao& conexao, const QDate& de, const QDate& ate, const QString& numero,
                                 const QString& cliente, const QString& situacao);

// The print's client check: true when the sale is of the walk-in client (or none) or its client exists; false when
// its client row is missing. nullopt: no such sale.
std::optional<bool> clienteDaVendaExiste(db::Conexao& conexao, const QString& codigoVenda);

}  // namespace vendas_admin
