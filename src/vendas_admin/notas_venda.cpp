/*
 * Runs the sales manager's reads: totals, the list of sales, the items of one sale and the
 * "Especial" search. Screen fields become a FiltroNotas in filtroDosCampos, and condicoesDe turns
 * that into a Condicoes, whose sql() writes the where clause and whose ligar() binds its
 * parameters. Both must be called on the same unchanged object. consultaNotas and consultaItens
 * hand the bound query to the caller to read, while the other functions read their own and return
 * values.
 */
#include "vendas_admin/notas_venda.h"


namespace vendas_admin {

namespace {

// Stands for a sale without a registered client, so clienteDaVendaExiste accepts it without a
// c000007 row.
const QString kWalkIn = QStringLiteral("S/CLIE");

// The conditions every read of the manager shares; `numeroCupom` replaces the sale-number condition by the
// fiscal number's (the "Especial" fallback).
struct Condicoes {
    // The period applies to every read, with both ends included; the other conditions drop out
    // when empty, false or Todas.
    QDateTime inicio, fim;
    QString numero, cliente;
    SituacaoFiltro situacao = SituacaoFiltro::Todas;
    bool cupomNove = false;
    QString numeroCupom;

    // `a` is the table alias with its dot, "v." in the joined list, or empty where c000048 is read
    // alone. With only a number set and no alias the text is "where DATA between :inicio and :fim
    // and CODIGO = :numero".
    QString sql(const QString& a) const {
        QString s = QStringLiteral(" where %1DATA between :inicio and :fim").arg(a);
        if (!numero.isEmpty())
            s += QStringLiteral(" and %1CODIGO = :numero").arg(a);
        if (!cliente.isEmpty())
            s += QStringLiteral(" and %1CODCLIENTE = :cliente").arg(a);
        if (situacao != SituacaoFiltro::Todas)
            s += QStringLiteral(" and %1SITUACAO = :situacao").arg(a);
        if (cupomNove)
            s += QStringLiteral(" and %1NUMERO_CUPOM_FISCAL starting with '9'").arg(a);
        // This is added beside the sale-number condition, so buscarEspecial clears numero when it
        // sets numeroCupom.
        if (!numeroCupom.isEmpty())
            s += QStringLiteral(" and %1NUMERO_CUPOM_FISCAL = :cupom").arg(a);
        return s;
    }
    // These tests must mirror the ones in sql(), so that a parameter is bound exactly when the
    // text names it. cupomNove has no branch here because its '9' is written into the text.
    void ligar(db::Consulta& q) const {
        q.param(QStringLiteral("inicio"), inicio).param(QStringLiteral("fim"), fim);
        if (!numero.isEmpty())
            q.param(QStringLiteral("numero"), numero);
        if (!cliente.isEmpty())
            q.param(QStringLiteral("cliente"), cliente);
        // 2 is the value postarCancelamento writes to a cancelled sale.
        if (situacao != SituacaoFiltro::Todas)
            q.param(QStringLiteral("situacao"), situacao == SituacaoFiltro::Ativas ? 1 : 2);
        if (!numeroCupom.isEmpty())
            q.param(QStringLiteral("cupom"), numeroCupom);
    }
};

Condicoes condicoesDe(const FiltroNotas& f) {
    Condicoes c;
    c.inicio = f.inicio;
    c.fim = f.fim;
    // Six zeros count as no number given, just like an empty field.
    c.numero = f.numero == QLatin1String("000000") ? QString() : f.numero;
    // Only the first six characters are used as the code, so "000012 - NOME" filters by "000012";
    // a blank field adds no condition.
    c.cliente = f.cliente.left(6).trimmed();
    c.situacao = f.situacao;
    return c;
}

TotaisNotas totais(db::Conexao& conexao, const Condicoes& c) {
    // An aggregate without group by returns one row even when no sale matches, with a count of 0
    // and a null sum.
    db::Consulta q(conexao, QStringLiteral("select count(CODIGO) as QUANTIDADE, sum(TOTAL) as TOTAL from c000048") +
                                c.sql(QString()));
    c.ligar(q);
    TotaisNotas t;
    if (q.proxima()) {
        t.quantidade = q.inteiro(QStringLiteral("QUANTIDADE"));
        t.total = q.moeda(QStringLiteral("TOTAL"));
    }
    return t;
}

// Gives the earliest sale, with CODIGO deciding between equal dates. An empty result is what sends
// buscarEspecial to its second search.
std::optional<QString> primeiraVenda(db::Conexao& conexao, const Condicoes& c) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000048") + c.sql(QString()) +
                                QStringLiteral(" order by DATA, CODIGO"));
    c.ligar(q);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("CODIGO"));
}

}  // namespace

// The match is exact, including upper case; other text, even an empty one, selects Todas.
SituacaoFiltro situacaoDoTexto(const QString& texto) {
    if (texto == QLatin1String("ATIVAS"))
        return SituacaoFiltro::Ativas;
    if (texto == QLatin1String("CANCELADAS"))
        return SituacaoFiltro::Canceladas;
    return SituacaoFiltro::Todas;
}

FiltroNotas filtroDosCampos(const QDate& de, const QDate& ate, const QString& numero, const QString& cliente,
                            const QString& situacao) {
    FiltroNotas f;
    f.inicio = QDateTime(de, QTime(0, 0));
    f.fim = QDateTime(ate, QTime(23, 59));
    f.numero = numero.trimmed();
    f.cliente = cliente;
    f.situacao = situacaoDoTexto(situacao);
    return f;
}

TotaisNotas totaisNotas(db::Conexao& conexao, const FiltroNotas& f) { return totais(conexao, condicoesDe(f)); }

std::unique_ptr<db::Consulta> consultaNotas(db::Conexao& conexao, const FiltroNotas& f) {
    const Condicoes c = condicoesDe(f);
    // The inner joins list a sale only when its client and salesman rows exist. CLIENTE_NOME is
    // the name in the client table, while v.CLIENTE is the one stored with the sale.
    auto q = std::make_unique<db::Consulta>(
        conexao,
        QStringLiteral("select v.SITUACAO, v.SIT_NFE, v.NUMERO_CUPOM_FISCAL, v.CODNFSAIDA, v.CODIGO, v.DATA, "
                       "c.NOME as CLIENTE_NOME, v.TOTAL, f.NOME as VENDEDOR, v.CODCAIXA, v.CODCLIENTE, "
                       "c.CODIGO as CODCLI, v.CODVENDEDOR, f.CODIGO as CODVEND, v.RETIRADO, v.MEIO_DINHEIRO, "
                       "v.MEIO_CHEQUEAV, v.MEIO_CHEQUEAP, v.MEIO_CARTAOCRED, v.MEIO_CARTAODEB, v.MEIO_CREDIARIO, "
                       "v.MEIO_CONVENIO, v.MEIO_FINANCEIRA, v.SUBTOTAL, v.DESCONTO, v.ACRESCIMO, v.NRVENDA, v.HORA, "
                       "v.CLIENTE from c000048 v join c000007 c on c.CODIGO = v.CODCLIENTE "
                       "join c000008 f on f.CODIGO = v.CODVENDEDOR") +
            c.sql(QStringLiteral("v.")) + QStringLiteral(" order by v.CODIGO"));
    c.ligar(*q);
    return q;
}

std::unique_ptr<db::Consulta> consultaItens(db::Conexao& conexao, const QString& codigoVenda) {
    // Movements whose product row is gone are left out by the inner join.
    auto q = std::make_unique<db::Consulta>(
        conexao, QStringLiteral("select m.CODNOTA, m.CODPRODUTO, p.PRODUTO, m.UNIDADE, m.QTDE, m.UNITARIO, "
                                "m.DESCONTO, m.TOTAL, p.CLASSIFICACAO_FISCAL from c000032 m join c000025 p on "
                                "p.CODIGO = m.CODPRODUTO where m.CODNOTA = :n order by m.CODIGO"));
    q->param(QStringLiteral("n"), codigoVenda);
    return q;
}

ResultadoEspecial buscarEspecial(db::Conexao& conexao, const QDate& de, const QDate& ate, const QString& numero,
                                 const QString& cliente, const QString& situacao) {
    Condicoes c = condicoesDe(filtroDosCampos(de, ate, numero, cliente, situacao));
    // whole days: the last day's sales are in its period too
    c.inicio = QDateTime(de, QTime(0, 0));
    // Replaces the 23:59:00 end set by filtroDosCampos, which a sale at 23:59:30 would miss.
    c.fim = QDateTime(ate, QTime(23, 59, 59, 999));
    c.cupomNove = true;
    ResultadoEspecial r;
    // Taken before the fallback and not repeated after it, so the totals describe the chosen
    // period even when the sale found lies outside it.
    r.totais = totais(conexao, c);
    r.venda = primeiraVenda(conexao, c);
    if (!r.venda) {
        // The second search reads the typed number as a fiscal number: "900123" is first sought as
        // CODIGO, then as NUMERO_CUPOM_FISCAL. Client, situation and the leading '9' still apply.
        // An empty number adds no condition, leaving the earliest sale that meets the others.
        c.numeroCupom = numero.trimmed();
        c.numero.clear();
        // sql() writes the period every time, so a very wide one stands in for no date limit.
        c.inicio = QDateTime(QDate(1960, 1, 1), QTime(0, 0));
        c.fim = QDateTime(QDate(2300, 12, 31), QTime(0, 0));
        r.venda = primeiraVenda(conexao, c);
    }
    return r;
}


// nullopt means the sale itself was not found; false means it names a client whose row is gone.
std::optional<bool> clienteDaVendaExiste(db::Conexao& conexao, const QString& codigoVenda) {
    db::Consulta q(conexao, QStringLiteral("select v.CODCLIENTE, c.CODIGO from c000048 v left join c000007 c on "
                                           "c.CODIGO = v.CODCLIENTE where v.CODIGO = :v"));
    q.param(QStringLiteral("v"), codigoVenda);
    if (!q.proxima())
        return std::nullopt;
    const QString cliente = q.texto(QStringLiteral("CODCLIENTE")).trimmed();
    // CODIGO here is the joined client's code, null when the left join found no row.
    return cliente.isEmpty() || cliente == kWalkIn || !q.ehNulo(QStringLiteral("CODIGO"));
}

}  // namespace vendas_admin
