// A client's purchase history: the sum of all his sales (cancelled ones
// included) and the ten latest; the products of one are
// cadastros::produtosComprados.
#pragma once

#include "db/conexao.h"
#include "moeda/moeda.h"

#include <QDate>
#include <QString>
#include <vector>

namespace orcamentos {

struct VendaHistorico {
    QString CODIGO, CODCLIENTE;
    QDate DATA;
    core::Moeda TOTAL;
};
struct Historico {
    core::Moeda total;                 // every sale of the client
    std::vector<VendaHistorico> vendas;  // the 10 latest, newest first
};
Historico historicoDoCliente(db::Conexao& conexao, const QString& codcliente);

}  // namespace orcamentos
