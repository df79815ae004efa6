// The quote lookup's searches.
#include "vendas/localizar_orcamento.h"

#include "core/codigos.h"

namespace orcamentos {

namespace {

QList<vendas::OrcamentoResumo> ler(db::Consulta& q) {
    QList<vendas::OrcamentoResumo> l;
    while (q.proxima())
        l << vendas::OrcamentoResumo{q.texto(QStringLiteral("CODIGO")), q.data(QStringLiteral("DATA")),
                                     q.texto(QStringLiteral("NOME")), q.moeda(QStringLiteral("TOTAL"))};
    return l;
}

QString consulta(const char* condicao) {
    return QStringLiteral("select o.CODIGO, o.DATA, o.TOTAL, c.NOME from c000056 o left join c000007 c "
                          "on c.CODIGO = o.CODCLIENTE %1 order by o.CODIGO")
        .arg(QLatin1String(condicao));
}

}  // namespace

QList<vendas::OrcamentoResumo> todosOrcamentos(db::Conexao& conexao) {
    db::Consulta q(conexao, consulta(""));
    return ler(q);
}

QString numeroDaBusca(const QString& texto) {
    return core::zerarcodigo(texto.trimmed(), 6);
}

QList<vendas::OrcamentoResumo> orcamentosPorNumero(db::Conexao& conexao, const QString& numero) {
    db::Consulta q(conexao, consulta("where upper(o.CODIGO) = upper(:numero)"));
    q.param(QStringLiteral("numero"), numeroDaBusca(numero));
    return ler(q);
}

QList<vendas::OrcamentoResumo> orcamentosPorCliente(db::Conexao& conexao, const QString& codcliente) {
    db::Consulta q(conexao, consulta("where o.CODCLIENTE = :codcliente"));
    q.param(QStringLiteral("codcliente"), codcliente);
    return ler(q);
}

QList<ClienteDaLista> clientesPorNome(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME from c000007 order by NOME, CODIGO"));
    QList<ClienteDaLista> l;
    while (q.proxima())
        l << ClienteDaLista{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME"))};
    return l;
}

}  // namespace orcamentos
