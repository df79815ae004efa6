/*
 * Read-only queries on one client's purchases, each filtered by the client code bound as a
 * parameter. Sales and their sums come from c000048, while the products come from the movements in
 * c000032, so the two can be shown side by side but are not derived from each other. The functions
 * share no state and may be called in any order; a sale's CODIGO from the sales list is what
 * narrows the product list to that sale.
 */
#include "cadastros/historico_cliente.h"

#include "platform/mascara.h"

namespace cadastros {

QString formatarValor(core::Moeda valor) {
    return platform::formatarMascara(valor.toDouble(), QStringLiteral("###,###,##0.00"));
}

core::Moeda totalCompras(db::Conexao& conexao, const QString& codcliente) {
    // A sum without group by yields one row even for a client with no sales, its TOTAL then being
    // null.
    db::Consulta q(conexao, QStringLiteral("select sum(TOTAL) as TOTAL from c000048 where CODCLIENTE = :c"));
    q.param(QStringLiteral("c"), codcliente);
    return q.proxima() ? q.moeda(QStringLiteral("TOTAL")) : core::Moeda();
}

QList<VendaCliente> vendasCliente(db::Conexao& conexao, const QString& codcliente) {
    // CODIGO breaks ties, so sales with the same DATA keep a stable order.
    db::Consulta q(conexao, QStringLiteral("select CODIGO, DATA, TOTAL from c000048 where CODCLIENTE = :c "
                                           "order by DATA, CODIGO"));
    q.param(QStringLiteral("c"), codcliente);
    QList<VendaCliente> r;
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.dataHora(QStringLiteral("DATA")),
                  q.moeda(QStringLiteral("TOTAL"))});
    return r;
}

QList<ProdutoComprado> produtosComprados(db::Conexao& conexao, const QString& codcliente, const QString& codvenda) {
    // The left join keeps movements whose product is no longer in c000025.
    QString sql = QStringLiteral("select m.CODPRODUTO, p.PRODUTO, m.UNIDADE, m.QTDE, m.UNITARIO, m.TOTAL, m.SERIAL "
                                 "from c000032 m left join c000025 p on p.CODIGO = m.CODPRODUTO "
                                 "where m.CODCLIENTE = :c");
    if (!codvenda.isEmpty())
        sql += QStringLiteral(" and m.CODNOTA = :v");
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("c"), codcliente);
    // Must mirror the condition that added the filter, since :v exists in the statement only then.
    if (!codvenda.isEmpty())
        q.param(QStringLiteral("v"), codvenda);
    QList<ProdutoComprado> r;
    while (q.proxima()) {
        ProdutoComprado p;
        p.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
        p.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
        p.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
        p.SERIAL = q.texto(QStringLiteral("SERIAL"));
        p.QTDE = q.real(QStringLiteral("QTDE"));
        p.UNITARIO = q.moeda(QStringLiteral("UNITARIO"));
        p.TOTAL = q.moeda(QStringLiteral("TOTAL"));
        r << p;
    }
    return r;
}

MesesCompras comprasMensais(db::Conexao& conexao, const QString& codcliente, const QDate& hoje) {
    // limite k is the first day of the month k months before the current one;
    // limite -1 the first day of the next month
    QString colunas;
    // With hoje in March 2024, m0 is 01/04/2024, m1 01/03/2024 and m12 01/04/2023. Column MES0
    // runs from m12 to m11, April 2023, and MES11 from m1 to m0, March 2024. The upper limit is
    // excluded, so a sale at midnight on the first counts in one month only.
    for (int j = 0; j < 12; ++j)
        colunas += QStringLiteral("%1sum(case when DATA >= :m%2 and DATA < :m%3 then TOTAL end) as MES%4")
                       .arg(j ? QStringLiteral(", ") : QString())
                       .arg(12 - j)
                       .arg(11 - j)
                       .arg(j);
    db::Consulta q(conexao, QStringLiteral("select %1 from c000048 where CODCLIENTE = :c").arg(colunas));
    const QDate m0(hoje.year(), hoje.month(), 1);
    // The parameter number is k plus one because k starts at -1; thirteen limits enclose twelve
    // months.
    for (int k = -1; k <= 11; ++k)
        q.param(QStringLiteral("m%1").arg(k + 1), QDateTime(m0.addMonths(-k), QTime(0, 0)));
    q.param(QStringLiteral("c"), codcliente);
    MesesCompras r;
    const bool linha = q.proxima();
    for (int j = 0; j < 12; ++j) {
        r.titulos[size_t(j)] = m0.addMonths(-(11 - j)).toString(QStringLiteral("MM/yyyy"));
        const QString col = QStringLiteral("MES%1").arg(j);
        // The case has no else, so a month without sales sums to null and stays empty, distinct
        // from a month whose sales total zero.
        if (linha && !q.ehNulo(col))
            r.totais[size_t(j)] = q.moeda(col);
    }
    return r;
}

}  // namespace cadastros
