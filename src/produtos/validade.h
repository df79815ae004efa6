// Expiry control: the last batch recorded on each product and the batches
// received on purchase invoices, with their expiry dates.
#pragma once

#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace produtos {

struct LinhaValidade {
    QString codigo, produto, lote;
    QDateTime entrada, validade;
};

enum class FiltroValidade { Todos, Vencidos, AVencer };

// Products with LOTE_VALIDADE set, by expiry date.
QList<LinhaValidade> ultimasValidades(db::Conexao& conexao);

// Purchase-invoice items with an expiry date, by expiry date. The day is
// compared without its time, so a batch expiring `hoje` is already expired.
QList<LinhaValidade> validadesCompras(db::Conexao& conexao, FiltroValidade filtro, const QDate& hoje);

// A list as the templates read it: "fsproduto" or "fsvalidade", with the
// columns CODIGO, PRODUTO, LOTE_FABRICACAO, ENTRADA, LOTE_VALIDADE.
platform::Dataset datasetValidades(const QString& nome, const QList<LinhaValidade>& linhas);

// The printout of a page: LINHA1 "RELAÇÃO DE PRODUTOS / DATA DE VALIDADE" in
// the work row, then rel\f000205.fr3 (first page) or rel\f000206.fr3
// (second) over the two lists and "fxrelatorio".
platform::Documento imprimirValidades(db::Conexao& Conexao, db::Conexao& ConexaoLocal, bool compras,
                                      const QList<LinhaValidade>& produtos, const QList<LinhaValidade>& itens);
QString modeloValidades(bool compras);

}  // namespace produtos
