// Expiry dates of c000025 and of the purchase-invoice items c000088.
#include "produtos/validade.h"

namespace produtos {

namespace {

QList<LinhaValidade> ler(db::Consulta& q, const QString& entrada) {
    QList<LinhaValidade> r;
    while (q.proxima()) {
        LinhaValidade l;
        l.codigo = q.texto(QStringLiteral("CODIGO"));
        l.produto = q.texto(QStringLiteral("PRODUTO"));
        l.lote = q.texto(QStringLiteral("LOTE_FABRICACAO"));
        l.entrada = q.dataHora(entrada);
        l.validade = q.dataHora(QStringLiteral("LOTE_VALIDADE"));
        r << l;
    }
    return r;
}

}  // namespace

QList<LinhaValidade> ultimasValidades(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, PRODUTO, LOTE_FABRICACAO, DATA_ULTIMACOMPRA, LOTE_VALIDADE "
                                           "from c000025 where LOTE_VALIDADE is not null "
                                           "order by LOTE_VALIDADE, CODIGO"));
    return ler(q, QStringLiteral("DATA_ULTIMACOMPRA"));
}

QList<LinhaValidade> validadesCompras(db::Conexao& conexao, FiltroValidade filtro, const QDate& hoje) {
    QString sql = QStringLiteral("select i.CODPRODUTO as CODIGO, p.PRODUTO, i.LOTE_FABRICACAO, i.DATA, i.LOTE_VALIDADE "
                                 "from c000088 i left join c000025 p on p.CODIGO = i.CODPRODUTO "
                                 "where i.LOTE_VALIDADE is not null ");
    if (filtro == FiltroValidade::Vencidos)
        sql += QStringLiteral("and cast(i.LOTE_VALIDADE as date) <= :HOJE ");
    else if (filtro == FiltroValidade::AVencer)
        sql += QStringLiteral("and cast(i.LOTE_VALIDADE as date) > :HOJE ");
    sql += QStringLiteral("order by i.LOTE_VALIDADE, i.CODIGO");
    db::Consulta q(conexao, sql);
    if (filtro != FiltroValidade::Todos)
        q.param(QStringLiteral("HOJE"), hoje);
    return ler(q, QStringLiteral("DATA"));
}

}  // namespace produtos
