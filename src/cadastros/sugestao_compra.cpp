// The purchase suggestion over c000025, c000100 and the sales of c000032.
#include "cadastros/sugestao_compra.h"

#include <QDateTime>
#include <algorithm>

namespace produtos {

QString sqlSugestaoCompra() {
    // One grouped pass over the period's sales of the supplier's products
    // (index on CODPRODUTO, MOVIMENTO, DATA); the last day counts whole, so
    // the bound :FIM is the next midnight.
    return QStringLiteral("select p.CODIGO, p.CODBARRA, p.PRODUTO, p.UNIDADE, p.PRECOCUSTO, e.ESTOQUE_ATUAL, "
                          "v.VENDAS from c000025 p join c000100 e on e.CODPRODUTO = p.CODIGO "
                          "left join (select m.CODPRODUTO, sum(m.QTDE) as VENDAS from c000025 f "
                          "join c000032 m on m.CODPRODUTO = f.CODIGO and m.MOVIMENTO = 2 "
                          "and m.DATA >= :INICIO and m.DATA < :FIM "
                          "where f.SITUACAO = 0 and f.CODFORNECEDOR = :CODFORNECEDOR "
                          "group by m.CODPRODUTO) v on v.CODPRODUTO = p.CODIGO "
                          "where p.SITUACAO = 0 and p.CODFORNECEDOR = :CODFORNECEDOR "
                          "order by p.CODFORNECEDOR, p.PRODUTO");
}

QList<SugestaoCompra> sugestaoCompra(db::Conexao& conexao, const QString& CODFORNECEDOR, const QDate& inicio,
                                     const QDate& fim) {
    db::Consulta q(conexao, sqlSugestaoCompra());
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
        s.PRECOCUSTO = q.moeda(QStringLiteral("PRECOCUSTO"));
        s.estoque = q.ehNulo(QStringLiteral("ESTOQUE_ATUAL")) ? 0.0 : q.real(QStringLiteral("ESTOQUE_ATUAL"));
        s.vendas = q.ehNulo(QStringLiteral("VENDAS")) ? 0.0 : q.real(QStringLiteral("VENDAS"));
        s.sugestao = std::max(0.0, s.vendas - s.estoque);
        l << s;
    }
    return l;
}

}  // namespace produtos
