// The sales reports of items by group, by payment form, and the item list.
#include "vendas_admin/relatorios_venda_grupos.h"

#include "core/relatorios.h"

#include <QDateTime>
#include <QTime>

namespace vendas_admin {

namespace {

// The period's days whole: a row stamped with a time on the last day is in it.
platform::Dataset consultar(db::Conexao& c, const QString& nome, const QString& sql, const QDate& inicio,
                            const QDate& fim) {
    db::Consulta q(c, sql);
    q.param(QStringLiteral("datai"), QDateTime(inicio, QTime(0, 0)));
    q.param(QStringLiteral("dataf"), QDateTime(fim.addDays(1), QTime(0, 0)));
    return core::datasetDeConsulta(nome, q);
}

}  // namespace

platform::Dataset itensCancelados(db::Conexao& Conexao, const QDate& inicio, const QDate& fim) {
    return consultar(
        Conexao, QStringLiteral("fscancelados"),
        QStringLiteral("select m.CODIGO, m.CODNOTA, m.NUMERONOTA, m.DATA, m.MOVIMENTO, m.SITUACAO, m.CODPRODUTO, "
                       "coalesce(p.PRODUTO, m.PRODUTO) as PRODUTO, m.UNIDADE, m.QTDE, m.UNITARIO, m.DESCONTO, m.TOTAL, "
                       "m.CODVENDEDOR, fu.NOME as VENDEDOR from c000032 m "
                       "left join c000025 p on p.CODIGO = m.CODPRODUTO "
                       "left join c000008 fu on fu.CODIGO = m.CODVENDEDOR "
                       "where m.DATA >= :datai and m.DATA < :dataf order by m.DATA, m.CODIGO"),
        inicio, fim);
}

platform::Dataset vendasPorGrupo(db::Conexao& Conexao, const QDate& inicio, const QDate& fim, bool porProduto) {
    // products without a group come last, as one group of their own
    const QString produto = porProduto ? QStringLiteral(", m.CODPRODUTO, p.PRODUTO") : QString();
    return consultar(Conexao, QStringLiteral("fsvenda_grupo"),
                     QStringLiteral("select p.CODGRUPO, g.GRUPO%1, sum(m.QTDE) as QTDE, "
                                    "sum(coalesce(m.DESCONTO, 0)) as DESCONTO, sum(coalesce(m.ACRESCIMO, 0)) as ACRESCIMO, "
                                    "sum(coalesce(m.TOTAL, 0)) as TOTAL from c000032 m "
                                    "left join c000025 p on p.CODIGO = m.CODPRODUTO "
                                    "left join c000017 g on g.CODIGO = p.CODGRUPO "
                                    "where m.DATA >= :datai and m.DATA < :dataf and m.MOVIMENTO in (2, 9) "
                                    "and m.MOVIMENTO_ESTOQUE < 0 group by p.CODGRUPO, g.GRUPO%1 "
                                    "order by g.GRUPO nulls last, p.CODGRUPO nulls last%2")
                         .arg(produto, porProduto ? QStringLiteral(", p.PRODUTO, m.CODPRODUTO") : QString()),
                     inicio, fim);
}

platform::Dataset vendasPorForma(db::Conexao& Conexao, const QDate& inicio, const QDate& fim) {
    // A coupon paid in two forms counts whole under each. Only sold items: a
    // purchase or an invoice may carry a number that is also a coupon's.
    return consultar(Conexao, QStringLiteral("fsvendas_formas"),
                     QStringLiteral("select f.CODIGO, f.FORMAPGTO, f.TIPO, sum(coalesce(m.TOTAL, 0)) as TOTAL "
                                    "from c000032 m "
                                    "join (select distinct CODNOTA, CODFORMA from C000133) c on c.CODNOTA = m.NUMERONOTA "
                                    "join c000014 f on f.CODIGO = c.CODFORMA "
                                    "where m.DATA >= :datai and m.DATA < :dataf and m.MOVIMENTO in (2, 7, 9) "
                                    "group by f.CODIGO, f.FORMAPGTO, f.TIPO order by f.TIPO, f.CODIGO"),
                     inicio, fim);
}

}  // namespace vendas_admin
