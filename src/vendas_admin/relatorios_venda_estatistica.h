// The sales statistics (totals and per hour), the consumer invoices list and
// the card conciliation of the sales reports.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "moeda/moeda.h"
#include "platform/relatorio.h"
#include "vendas_admin/relatorios_venda.h"

#include <QDate>
#include <optional>
#include <vector>

namespace vendas_admin {

// The sales of the period under the request's situation, client, salesman,
// desk and means: their sum, how many, the average sale, the largest and the
// smallest. A period without sales gives zeros.
struct EstatisticaVendas {
    core::Moeda total;
    int quantidade = 0;
    core::Moeda media, maior, menor;
};
EstatisticaVendas estatisticaVendas(db::Conexao& Conexao, const PedidoRelatorioVenda& p);

// The sales of the period (client condition only) per hour of the day, the
// latest hour first; a sale whose hour cannot be read comes last, without one.
struct VendasDaHora {
    std::optional<int> hora;
    core::Moeda total;
    int quantidade = 0;
    core::Moeda media;
    core::Moeda porMinuto;  // sales per minute of the hour
};
std::vector<VendasDaHora> vendasPorHora(db::Conexao& Conexao, const PedidoRelatorioVenda& p);

// The work rows of the statistics reports: the header lines and the totals
// (VALOR30 to VALOR34) on the first row; the hourly report puts each hour on a
// row of its own (VALOR25 to VALOR29), the first hour on the first row.
std::vector<core::LinhaRelatorio> linhasEstatistica(db::Conexao& Conexao, const PedidoRelatorioVenda& p);

// "fxrelatorio" of the statistics reports: the rows above, written to the
// report database first.
platform::Dataset relatorioEstatistica(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoRelatorioVenda& p);

// "fsnfce": the consumer invoices of the period, cancelled ones (2) left out,
// by date and number.
platform::Dataset relacaoNfce(db::Conexao& Conexao, const PedidoRelatorioVenda& p);

// "fsconciliacao_cartao": the active sales paid in instalments (payment rows
// of their coupon), each with its instalment and what the card company still
// owes on `hoje`; the period is not applied. `apenasPendentes` keeps the
// sales whose last instalment falls on `hoje` or later.
platform::Dataset conciliacaoCartao(db::Conexao& Conexao, bool apenasPendentes, const QDate& hoje);

}  // namespace vendas_admin
