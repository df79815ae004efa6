/*
 * Keeps the payment breakdown of an invoice as one row of c000061_1 keyed by CODNOTA, with a
 * write, a delete and a read back into PagamentoNota. Each function runs its statement on the
 * connection it is given and leaves the transaction to the caller. The table has fewer columns
 * than the struct has amounts, so a breakdown read back can differ in form from the one written.
 */
#include "fiscal/pagamento_nota.h"

#include "db/conexao.h"

namespace fiscal {

using core::Moeda;

void gravarPagamento(db::Conexao& conexao, const QString& codNota, const PagamentoNota& p, Moeda somaGravada) {
    // `matching (CODNOTA)` picks the row to replace by invoice. Every amount column is written
    // again, so a means removed on a second save doesn't keep its old value.
    db::Consulta& q = conexao.preparada(QStringLiteral(
                                "update or insert into c000061_1 (CODNOTA, FORMA_DINHEIRO, FORMA_CHEQUE, FORMA_CARTAO_CRED, "
                                "FORMA_CARTAO_DEB, FORMA_CREDIARIO, FORMA_CONVENIO, FORMA_OUTROS, FORMA_BOLETO, TOTAL, TROCO, "
                                "DESCONTO, ACRESCIMO) values (:CODNOTA, :DINHEIRO, :CHEQUE, :CRED, :DEB, :CREDIARIO, "
                                ":CONVENIO, :OUTROS, :BOLETO, :TOTAL, :TROCO, :DESCONTO, :ACRESCIMO) matching (CODNOTA)"));
    // Both cheque amounts share one column: 30.00 at sight and 70.00 post-dated are stored as
    // 100.00, and lerPagamento returns the 100.00 in `chequePrazo`.
    q.param(QStringLiteral("CODNOTA"), codNota)
        .param(QStringLiteral("DINHEIRO"), p.dinheiro)
        .param(QStringLiteral("CHEQUE"), (p.chequeVista + p.chequePrazo))
        .param(QStringLiteral("CRED"), p.cartaoCredito)
        .param(QStringLiteral("DEB"), p.cartaoDebito)
        .param(QStringLiteral("CREDIARIO"), p.crediario)
        .param(QStringLiteral("CONVENIO"), p.convenio)
        .param(QStringLiteral("OUTROS"), p.outros)
        .param(QStringLiteral("BOLETO"), p.boleto)
        .param(QStringLiteral("TOTAL"), somaGravada)
        .param(QStringLiteral("TROCO"), p.diferenca())
        .param(QStringLiteral("DESCONTO"), p.desconto)
        .param(QStringLiteral("ACRESCIMO"), p.acrescimo);
    q.executar();
}

void excluirPagamento(db::Conexao& conexao, const QString& codNota) {
    db::Consulta(conexao, QStringLiteral("delete from c000061_1 where CODNOTA = :CODNOTA"))
        .param(QStringLiteral("CODNOTA"), codNota)
        .executar();
}

std::optional<PagamentoNota> lerPagamento(db::Conexao& conexao, const QString& codNota) {
    db::Consulta q(conexao, QStringLiteral("select * from c000061_1 where CODNOTA = :CODNOTA"));
    q.param(QStringLiteral("CODNOTA"), codNota);
    // No row is told apart from a row of zeros: the first gives nullopt, the second a
    // PagamentoNota with zero amounts.
    if (!q.proxima())
        return std::nullopt;
    const auto valor = [&](const char* coluna) { return q.moeda(QString::fromLatin1(coluna)); };
    PagamentoNota p;
    p.dinheiro = valor("FORMA_DINHEIRO");
    p.chequePrazo = valor("FORMA_CHEQUE");
    p.cartaoCredito = valor("FORMA_CARTAO_CRED");
    p.cartaoDebito = valor("FORMA_CARTAO_DEB");
    p.crediario = valor("FORMA_CREDIARIO");
    p.convenio = valor("FORMA_CONVENIO");
    p.outros = valor("FORMA_OUTROS");
    p.boleto = valor("FORMA_BOLETO");
    p.desconto = valor("DESCONTO");
    p.acrescimo = valor("ACRESCIMO");
    return p;
}

}  // namespace fiscal
