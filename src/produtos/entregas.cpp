/*
 * Writes the deliveries of one sale document to c000115, one insert per delivery, through a single
 * prepared statement on the caller's connection.
 */
#include "produtos/entregas.h"

namespace produtos {

void gravarEntregas(db::Conexao& conexao, const QString& codvenda, const QString& codcliente, const QDate& dataVenda,
                    const std::vector<Entrega>& entregas) {
    if (entregas.empty())
        return;
    // The statement is prepared once and run again for each delivery. All seven parameters are
    // bound on every turn, so no value carries over from the previous row.
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "insert into c000115 (CODVENDA, CODPRODUTO, QTDE_ENTREGUE, qtde_vendida, CODCLIENTE, DATA_VENDA, "
        "DATA_ENTREGA) values (:V, :P, :E, :Q, :C, :D, :DE)"));
    for (const Entrega& e : entregas) {
        // A delivery without a valid date takes the sale's day: sold on 5 March, it is stored as 5
        // March 00:00.
        q.param(QStringLiteral("V"), codvenda)
            .param(QStringLiteral("P"), e.codproduto)
            .param(QStringLiteral("E"), e.qtdeEntregue)
            .param(QStringLiteral("Q"), e.qtdeVendida)
            .param(QStringLiteral("C"), codcliente)
            .param(QStringLiteral("D"), dataVenda)
            .param(QStringLiteral("DE"), e.dataEntrega.isValid() ? e.dataEntrega : QDateTime(dataVenda, QTime(0, 0)))
            .executar();
    }
}

}  // namespace produtos
