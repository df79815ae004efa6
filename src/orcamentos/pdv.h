// The quotes the store's point-of-sale program records in the pre-sale tables
// (c000074 rows with TIPO 9, their c000075 items and c000076 instalments);
// read here, never written.
#pragma once

#include "db/conexao.h"
#include "moeda/moeda.h"
#include "orcamentos/impressao.h"
#include "orcamentos/orcamento.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace orcamentos {

struct OrcamentoPdv {
    QString CODIGO, CODCLIENTE, CODVENDEDOR;
    QDateTime DATA;
    core::Moeda TOTAL;
    QString cliente, cpf, vendedor;  // names of the registrations
};
// By date and code; a quote whose client or salesman is not registered is left out.
std::vector<OrcamentoPdv> orcamentosPdv(db::Conexao& conexao);

struct ItemOrcamentoPdv {
    QString CODIGO, CODPRODUTO, PRODUTO, UNIDADE, SERIAL;  // PRODUTO and UNIDADE of the product
    double QTDE = 0;
    core::Moeda UNITARIO, TOTAL, DESCONTO;
};
// The items whose product exists, in the order they were written.
std::vector<ItemOrcamentoPdv> itensOrcamentoPdv(db::Conexao& conexao, const QString& codigo);

std::vector<Parcela> parcelasOrcamentoPdv(db::Conexao& conexao, const QString& codigo);

// The quote as the quote print lays it out: the c000074 header (its OBS as the
// first remark line), the given items and instalments, the salesman's name and
// the client as printed. Recusa "Registro não encontrado!" when the quote is
// gone (the point of sale turned it into a sale meanwhile).
DadosImpressao dadosImpressaoPdv(db::Conexao& conexao, const QString& codigo,
                                 const std::vector<ItemOrcamentoPdv>& itens, std::vector<Parcela> parcelas);

}  // namespace orcamentos
