// The purchase suggestion over c000025, c000100 and the sales of c000032.
#include "produtos/sugestao_compra.h"

#include <QDateTime>
#include <algorithm>

namespace produtos {

// Sales are summed in a subquery per listed row, not joined, so several movements of one product
// do not multiply its rows and a product without sales stays in the list.
QList<SugestaoCompra> sugestaoCompra(db::Conexao& conexao, const QString& CODFORNECEDOR, const QDate& inicio,
                                     const QDate& fim) {
    // The period's last day counts whole: the bound is the next midnight.
    db::Consulta q(conexao,
                   QStringLiteral("select p.CODIGO, p.CODBARRA, p.PRODUTO, p.UNIDADE, e.ESTOQUE_ATUAL, "
                                  "(select sum(m.QTDE) from c000032 m where m.CODPRODUTO = p.CODIGO and "
                                  "m.MOVIMENTO = 2 and m.DATA >= :INICIO and m.DATA < :FIM) as VENDAS "
                                  "from c000025 p join c000100 e on e.CODPRODUTO = p.CODIGO "
                                  "where p.SITUACAO = 0 and p.CODFORNECEDOR = :CODFORNECEDOR "
                                  "order by p.CODFORNECEDOR, p.PRODUTO"));
    q.param(QStringLiteral("CODFORNECEDOR"), CODFORNECEDOR)
        .param(QStringLiteral("INICIO"), QDateTime(inicio, QTime(0, 0)))
        .param(QStringLiteral("FIM"), QDateTime(fim.addDays(1), QTime(0, 0)));
    QList<SugestaoCompra> l;
    while (q.proxima()) {
        SugestaoCompra s;
        s.CODIGO = q.texto(QStringLiteral("CODIGO"));
        s.CODBARRA = q.texto(QStringLiteral("CODBARRA"));
        s.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
        s.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
        s.estoque = q.ehNulo(QStringLiteral("ESTOQUE_ATUAL")) ? 0.0 : q.real(QStringLiteral("ESTOQUE_ATUAL"));
        // SQL's sum over no rows is null, not 0, so a product with no sale in the period arrives
        // here as null.
        s.vendas = q.ehNulo(QStringLiteral("VENDAS")) ? 0.0 : q.real(QStringLiteral("VENDAS"));
        // 12 sold against a balance of 5 gives 7; 5 against 20 would be -15 and is held at 0.
        s.sugestao = std::max(0.0, s.vendas - s.estoque);
        l << s;
    }
    return l;
}

}  // namespace produtos
