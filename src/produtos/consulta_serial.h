// Where a serial-numbered unit or a manufacturing batch went: the serial's
// purchase and sale, the batch's sales and remaining stock.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace produtos {

struct ConsultaSerial {
    QString codproduto, produto, unidade, marca, numeronota, codfornecedor, codvenda, cliente, serial;
    QDateTime datacompra, datavenda;
    core::Moeda precocusto;
    core::Moeda precoProduto;  // the product's current sale price
    core::Moeda precoSerial;   // what the serial was sold for
    int situacao = 0;          // 1 in stock
};

// The first serial (by serial, then code) that begins with the text; nullopt
// when none does. A failing statement is logged and finds nothing.
std::optional<ConsultaSerial> consultarSerial(db::Conexao& conexao, const QString& texto);

struct VendaLote {
    QString codcliente, nome, codproduto, lote, cupom, codnota;
    core::Moeda unitario, total;
    double qtde = 0;
    QDateTime data;
};

struct ConsultaLote {
    QList<VendaLote> vendas;        // movements of the batch with a registered client
    std::optional<double> estoque;  // the batch row's stock; nullopt when the batch has none
};

// A failing statement is logged and lists nothing.
ConsultaLote consultarLote(db::Conexao& conexao, const QString& lote);

}  // namespace produtos
