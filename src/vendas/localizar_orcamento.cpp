// The quote lookup's searches.
#include "vendas/localizar_orcamento.h"

#include "core/codigos.h"

namespace orcamentos {

namespace {

vendas::OrcamentoResumo resumo(const db::Consulta& q) {
    return vendas::OrcamentoResumo{q.texto(QStringLiteral("CODIGO")), q.data(QStringLiteral("DATA")),
                                   q.texto(QStringLiteral("NOME")), q.moeda(QStringLiteral("TOTAL"))};
}

QList<vendas::OrcamentoResumo> ler(db::Consulta& q) {
    QList<vendas::OrcamentoResumo> l;
    while (q.proxima())
        l << resumo(q);
    return l;
}

// The condition fills %1 just before the order by, so an empty one reads the whole table. The left
// join keeps a quote whose client row is missing.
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

// The query object is made once and kept, so each block goes on from where the last one stopped.
LeituraOrcamentos::LeituraOrcamentos(db::Conexao& conexao)
    : consulta_(std::make_unique<db::Consulta>(conexao, consulta(""))) {}

LeituraOrcamentos::~LeituraOrcamentos() = default;

// Once consulta_ is reset, further calls give an empty list. With 100 quotes and blocks of 50, the
// second call fills up without seeing the end; the third comes back empty, and that is when fim()
// turns true.
QList<vendas::OrcamentoResumo> LeituraOrcamentos::proximos(int n) {
    QList<vendas::OrcamentoResumo> l;
    if (!consulta_)
        return l;
    try {
        while (l.size() < n) {
            if (!consulta_->proxima()) {
                consulta_.reset();
                break;
            }
            l << resumo(*consulta_);
        }
    } catch (...) {
        // Dropping the query makes fim() true, so a caller that scrolls on does not read again
        // after the failure; the rows gathered for this block are lost with the throw.
        consulta_.reset();
        throw;
    }
    return l;
}

QString numeroDaBusca(const QString& texto) {
    return core::zerarcodigo(texto.trimmed(), 6);
}

QList<vendas::OrcamentoResumo> orcamentosPorNumero(db::Conexao& conexao, const QString& numero) {
    // Codes are compared without case; a text with no letters that have a
    // case (a number, as the counter draws them) is its own key, found
    // through it rather than by comparing every code.
    const QString n = numeroDaBusca(numero);
    // "123" becomes "000123", the same in both cases, and goes by equality; "12a" becomes
    // "00012a", which has a letter, and goes through upper() on both sides.
    const bool semCaixa = n.toUpper() == n && n.toLower() == n;
    db::Consulta q(conexao, consulta(semCaixa ? "where o.CODIGO = :numero" : "where upper(o.CODIGO) = upper(:numero)"));
    q.param(QStringLiteral("numero"), n);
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
