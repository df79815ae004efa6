// The payables report ("RELAÇÃO SINTÉTICA"): payables with their suppliers,
// filtered by supplier, account, situation and a period on one of three dates.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>

namespace caixa {

struct PedidoRelatorioPagar {
    QString fornecedor;  // the "Fornecedor:" entry ("000003 NAME"); "TODOS" or empty for all
    QString conta;       // the "Conta:" entry; "TODOS" or empty for all
    QString situacao = QStringLiteral("A PAGAR");  // "A PAGAR", "PAGAS", "TODAS"
    QString periodo = QStringLiteral("DATA DE VENCIMENTO");  // or "DATA DA COMPRA", "DATA DO PAGAMENTO"
    QDate inicio, fim;
};

core::LinhaRelatorio linhaRelatorioPagar(const PedidoRelatorioPagar& p);
// "fscontaspagar": every column of the payable and the supplier's name as FORNECEDOR.
platform::Dataset listaRelatorioPagar(db::Conexao& Conexao, const PedidoRelatorioPagar& p);
// Lays rel\f000063 out; the built-in layout when the file is missing.
platform::Documento gerarRelatorioPagar(db::Conexao& Conexao, db::Conexao& ConexaoLocal,
                                        const PedidoRelatorioPagar& p);

}  // namespace caixa
