#include "cadastros/historico_cliente.h"

#include "core/texto.h"
#include "platform/mascara.h"

namespace cadastros {

QString formatarValor(core::Moeda valor) {
    return platform::formatarMascara(valor.toDouble(), QStringLiteral("###,###,##0.00"));
}

core::Moeda totalCompras(db::Conexao& conexao, const QString& codcliente) {
    db::Consulta q(conexao, QStringLiteral("select sum(TOTAL) as TOTAL from c000048 where CODCLIENTE = :c"));
    q.param(QStringLiteral("c"), codcliente);
    return q.proxima() ? q.moeda(QStringLiteral("TOTAL")) : core::Moeda();
}

QList<VendaCliente> vendasCliente(db::Conexao& conexao, const QString& codcliente) {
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
    QString sql = QStringLiteral("select m.CODPRODUTO, p.PRODUTO, m.UNIDADE, m.QTDE, m.UNITARIO, m.TOTAL, m.SERIAL "
                                 "from c000032 m left join c000025 p on p.CODIGO = m.CODPRODUTO "
                                 "where m.CODCLIENTE = :c");
    if (!codvenda.isEmpty())
        sql += QStringLiteral(" and m.CODNOTA = :v");
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("c"), codcliente);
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

QList<ParcelaCliente> parcelasCliente(db::Conexao& conexao, const QString& codcliente, int situacao, const QDate& hoje,
                                      const financeiro::ConfiguracaoJuros& cfg, const QString& codvenda) {
    QString sql = QStringLiteral("select CODIGO, DOCUMENTO, CODCLIENTE, DATA_VENCIMENTO, DATA_PAGAMENTO, "
                                 "VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, SITUACAO from c000049 "
                                 "where CODCLIENTE = :c and SITUACAO = :s");
    if (!codvenda.isEmpty())
        sql += QStringLiteral(" and CODVENDA = :v");
    sql += QStringLiteral(" order by DATA_VENCIMENTO, CODIGO");
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("c"), codcliente);
    q.param(QStringLiteral("s"), situacao);
    if (!codvenda.isEmpty())
        q.param(QStringLiteral("v"), codvenda);
    QList<ParcelaCliente> r;
    while (q.proxima()) {
        ParcelaCliente p;
        p.CODIGO = q.texto(QStringLiteral("CODIGO"));
        p.DOCUMENTO = q.texto(QStringLiteral("DOCUMENTO"));
        p.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
        p.DATA_VENCIMENTO = q.dataHora(QStringLiteral("DATA_VENCIMENTO"));
        p.DATA_PAGAMENTO = q.dataHora(QStringLiteral("DATA_PAGAMENTO"));
        p.VALOR_ORIGINAL = q.moeda(QStringLiteral("VALOR_ORIGINAL"));
        p.VALOR_PAGO = q.moeda(QStringLiteral("VALOR_PAGO"));
        p.VALOR_ATUAL = q.moeda(QStringLiteral("VALOR_ATUAL"));
        p.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
        p.calculo = financeiro::calcularParcela({p.SITUACAO, p.VALOR_ATUAL, p.DATA_VENCIMENTO, p.DATA_PAGAMENTO},
                                                hoje, cfg);
        r << p;
    }
    return r;
}

TotaisParcelas totaisParcelas(const QList<ParcelaCliente>& abertas, const QList<ParcelaCliente>& pagas) {
    TotaisParcelas t;
    for (const ParcelaCliente& p : abertas) {
        t.original += p.VALOR_ATUAL;
        t.juros += p.calculo.juros.value_or(core::Moeda());
        t.total += p.calculo.RESTANTE;
    }
    for (const ParcelaCliente& p : pagas)
        t.pago += p.VALOR_PAGO;
    return t;
}

MesesCompras comprasMensais(db::Conexao& conexao, const QString& codcliente, const QDate& hoje) {
    // limite k is the first day of the month k months before the current one;
    // limite -1 the first day of the next month
    QString colunas;
    for (int j = 0; j < 12; ++j)
        colunas += QStringLiteral("%1sum(case when DATA >= :m%2 and DATA < :m%3 then TOTAL end) as MES%4")
                       .arg(j ? QStringLiteral(", ") : QString())
                       .arg(12 - j)
                       .arg(11 - j)
                       .arg(j);
    db::Consulta q(conexao, QStringLiteral("select %1 from c000048 where CODCLIENTE = :c").arg(colunas));
    const QDate m0(hoje.year(), hoje.month(), 1);
    for (int k = -1; k <= 11; ++k)
        q.param(QStringLiteral("m%1").arg(k + 1), QDateTime(m0.addMonths(-k), QTime(0, 0)));
    q.param(QStringLiteral("c"), codcliente);
    MesesCompras r;
    const bool linha = q.proxima();
    for (int j = 0; j < 12; ++j) {
        r.titulos[size_t(j)] = m0.addMonths(-(11 - j)).toString(QStringLiteral("MM/yyyy"));
        const QString col = QStringLiteral("MES%1").arg(j);
        if (linha && !q.ehNulo(col))
            r.totais[size_t(j)] = q.moeda(col);
    }
    return r;
}

QStringList pagamentosParcela(db::Conexao& conexao, const ParcelaCliente& parcela) {
    db::Consulta q(conexao, QStringLiteral("select DATA, VALOR_PAGO from c000050 where CODCONTA = :conta "
                                           "and CODCLIENTE = :c order by DATA"));
    q.param(QStringLiteral("conta"), parcela.CODIGO.left(9));
    q.param(QStringLiteral("c"), parcela.CODCLIENTE);
    QStringList r;
    while (q.proxima())
        r << q.data(QStringLiteral("DATA")).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" -->") +
                 core::texto_justifica(formatarValor(q.moeda(QStringLiteral("VALOR_PAGO"))), 12, QStringLiteral(" "),
                                       QStringLiteral("E"));
    return r;
}

}  // namespace cadastros
