// The purchase history's reading.
#include "orcamentos/historico.h"

#include "cadastros/historico_cliente.h"

namespace orcamentos {

Historico historicoDoCliente(db::Conexao& conexao, const QString& codcliente) {
    Historico h;
    h.total = cadastros::totalCompras(conexao, codcliente);
    // the code settles sales of one day, so the ten shown are always the same ten
    db::Consulta q(conexao, QStringLiteral("select first 10 CODCLIENTE, CODIGO, DATA, TOTAL from c000048 "
                                           "where CODCLIENTE = :codcliente order by DATA desc, CODIGO desc"));
    q.param(QStringLiteral("codcliente"), codcliente);
    while (q.proxima())
        h.vendas.push_back(VendaHistorico{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODCLIENTE")),
                                          q.data(QStringLiteral("DATA")), q.moeda(QStringLiteral("TOTAL"))});
    return h;
}

}  // namespace orcamentos
