// A posted sale made into an output invoice of model 55 that waits for the
// NF-e list (NFE_SITUACAO 3): header c000061, one item c000062 per stock
// movement of the sale, one duplicate c000117 per receivable.
#pragma once

#include "core/erro.h"
#include "db/conexao.h"

#include <QDateTime>
#include <QString>

namespace vendas {

// The tax codes, CFOP and ICMS rate of one invoice item.
struct TributacaoItem {
    QString csosn, cst, cfop;
    double icms = 0;
};

// The client side of the choice: a legal entity (TIPO not 1) whose RG holds
// a state registration (not empty, not "ISENTO") keeps the product's CSOSN
// and CST; anyone else sells under "102" / "000". Same state is the exact
// text of the two UFs; an empty client UF counts as another state.
struct ClienteTributacao {
    int tipo = 1;
    QString rg, uf;
};
TributacaoItem escolherTributacao(const ClienteTributacao& cliente, const QString& ufLoja, const QString& csosnProduto,
                                  const QString& cstProduto, double aliquotaMovimento, double aliquotaProduto);

struct NotaDaVenda {
    QString codigo;  // c000061.CODIGO
    QString numero;  // NUMERO, six digits
};

inline constexpr const char* kVendaJaTemNota = "Esta Venda Ja Possue NFe !!!!!";

// Converts the sale in one posting (codes drawn first on econexao2, so they
// stay spent whatever happens). The invoice number is the store counter's,
// drawn under its row lock inside the posting. A sale that already has an
// invoice, a cancelled sale and an unknown code are RecusaVenda with the
// user's text and write nothing; any other failure rolls everything back and
// leaves with its own error. `agora` gives DATA, DATA_SAIDA and HORA.
NotaDaVenda converterVendaEmNota(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigoVenda,
                                 const QDateTime& agora);

// The kind and the text of a failure as the conversion reports it: the
// error's type, a blank and its text.
QString textoFalhaNota(const std::exception& e);

}  // namespace vendas
