#include "produtos/sugestao_compra.h"

#include <QDateTime>

namespace produtos {

QList<SugestaoCompra> sugestaoCompra(db::Conexao& conexao, const QString& codfornecedor, const QDate& inicio,
                                     const QDate& fim) {
    // the sales of every listed product come from one statement instead of one
    // sum per row
    db::Consulta q(conexao,
                   QStringLiteral("select p.CODIGO, p.CODBARRA, p.PRODUTO, p.UNIDADE, p.PRECOCUSTO, s.ESTOQUE_ATUAL, "
                                  "(select sum(m.QTDE) from c000032 m where m.CODPRODUTO = p.CODIGO "
                                  "and m.MOVIMENTO = 2 and m.DATA >= :inicio and m.DATA < :depois) as VENDAS "
                                  "from c000025 p join c000100 s on s.CODPRODUTO = p.CODIGO "
                                  "where p.SITUACAO = 0 and p.CODFORNECEDOR = :fornecedor "
                                  "order by p.CODFORNECEDOR, p.PRODUTO"));
    q.param(QStringLiteral("inicio"), QDateTime(inicio, QTime(0, 0)));
    q.param(QStringLiteral("depois"), QDateTime(fim.addDays(1), QTime(0, 0)));
    q.param(QStringLiteral("fornecedor"), codfornecedor);
    QList<SugestaoCompra> r;
    while (q.proxima()) {
        SugestaoCompra s;
        s.CODIGO = q.texto(QStringLiteral("CODIGO"));
        s.CODBARRA = q.texto(QStringLiteral("CODBARRA"));
        s.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
        s.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
        s.PRECOCUSTO = q.real(QStringLiteral("PRECOCUSTO"));
        s.ESTOQUE_ATUAL = q.real(QStringLiteral("ESTOQUE_ATUAL"));
        s.vendas = q.real(QStringLiteral("VENDAS"));
        s.sugestao = s.vendas - s.ESTOQUE_ATUAL;
        if (s.sugestao < 0)
            s.sugestao = 0;
        r << s;
    }
    return r;
}

}  // namespace produtos
