// The freight reports: the sales of a period that went out with a carrier and
// a vehicle, by vehicle or by driver, over their templates under rel/.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>

namespace vendas {

enum RelatorioFrete { kPorVeiculo = 0, kPorMotorista = 1 };

// The screen's report list in its order ("RELAÇÃO POR VEÍCULO" first).
QStringList relatoriosFrete();

struct PedidoFrete {
    int relatorio = kPorVeiculo;  // position in relatoriosFrete()
    // Picked entries ("000001 NOME - PLACA", "000001 NOME"): their first six
    // characters are the code; "TODOS" (or empty) sets no condition.
    QString veiculo, motorista;
    QDate inicio, fim;  // both days whole
};

// The period the screen proposes on `hoje`: the first day of the previous
// month to the last day of the current one.
std::pair<QDate, QDate> periodoInicialFrete(const QDate& hoje);

// The template of a report ("rel\f000190_1.fr3", "rel\f000190_2.fr3").
QString modeloRelatorioFrete(int relatorio);

// `atual` with LINHA1 to LINHA3 set to the period and the chosen vehicle and carrier.
core::LinhaRelatorio linhaRelatorioFrete(core::LinhaRelatorio atual, const PedidoFrete& p);

// "fsfrete": every column of the sales with a carrier, a vehicle and a client
// in the period, cancelled ones too, by sale date, with NOME_TRANSPORTADOR,
// NOME_VEICULO, PLACA and NOME_CLIENTE.
platform::Dataset datasetRelatorioFrete(db::Conexao& Conexao, const PedidoFrete& p);

// Reads the rows, then writes the work row and lays the template out over
// them, "fxrelatorio" and "fxemitente". A missing template gives an empty
// report; a failing statement leaves the work row untouched.
platform::Documento gerarRelatorioFrete(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoFrete& p);

// The user-log line of a report shown.
QString logRelatorioFrete(int relatorio);

}  // namespace vendas
