/*
 * Loads a client's instalments with the interest due on a given day, adds up the open and paid
 * lists, and formats the receipts of one instalment. parcelasCliente is called once per SITUACAO,
 * and its results feed totaisParcelas, which relies on the figures already worked out in `calculo`
 * and does no query of its own.
 */
#include "financeiro/parcelas_cliente.h"

#include "core/texto.h"
#include "platform/mascara.h"

namespace financeiro {

QList<ParcelaCliente> parcelasCliente(db::Conexao& conexao, const QString& codcliente, int situacao, const QDate& hoje,
                                      const ConfiguracaoJuros& cfg, const QString& codvenda) {
    QString sql = QStringLiteral("select CODIGO, DOCUMENTO, CODCLIENTE, DATA_VENCIMENTO, DATA_PAGAMENTO, "
                                 "VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, SITUACAO from c000049 "
                                 "where CODCLIENTE = :c and SITUACAO = :s");
    // The condition and its parameter depend on the same test here and below; they must stay in
    // step, or :v is bound without being in the statement, or the reverse.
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
        // Positional initialisation in the field order of ParcelaReceber: the two dates have the
        // same type, so swapping them would compile and give wrong interest.
        p.calculo = calcularParcela({p.SITUACAO, p.VALOR_ATUAL, p.DATA_VENCIMENTO, p.DATA_PAGAMENTO},
                                                hoje, cfg);
        r << p;
    }
    return r;
}

TotaisParcelas totaisParcelas(const QList<ParcelaCliente>& abertas, const QList<ParcelaCliente>& pagas) {
    TotaisParcelas t;
    for (const ParcelaCliente& p : abertas) {
        // Adds the balance still owed, not VALOR_ORIGINAL: 100.00 with 40.00 received counts as
        // 60.00. `juros` is empty while nothing is charged, hence the value_or, and total stays
        // equal to original plus juros.
        t.original += p.VALOR_ATUAL;
        t.juros += p.calculo.juros.value_or(core::Moeda());
        t.total += p.calculo.RESTANTE;
    }
    for (const ParcelaCliente& p : pagas)
        t.pago += p.VALOR_PAGO;
    return t;
}

QStringList pagamentosParcela(db::Conexao& conexao, const ParcelaCliente& parcela) {
    db::Consulta q(conexao, QStringLiteral("select DATA, VALOR_PAGO from c000050 where CODCONTA = :conta "
                                           "and CODCLIENTE = :c order by DATA"));
    // Receipts hold a nine-character key, so "000123/INC" is looked up as "000123/IN"; the full
    // code would not match.
    q.param(QStringLiteral("conta"), parcela.CODIGO.left(9));
    q.param(QStringLiteral("c"), parcela.CODCLIENTE);
    QStringList r;
    while (q.proxima())
        r << q.data(QStringLiteral("DATA")).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" -->") +
                 core::texto_justifica(platform::formatarMascara(q.moeda(QStringLiteral("VALOR_PAGO")).toDouble(),
                                                                 QStringLiteral("###,###,##0.00")),
                                       12, QStringLiteral(" "), QStringLiteral("E"));
    return r;
}

}  // namespace financeiro
