/*
 * Settles a group of payable accounts in one posting and undoes the settlement of a single
 * account. The payment is checked and its codes are drawn on the second connection first; then the
 * cash-book rows, the bank debit, the cheques and the accounts are written together, so a refusal
 * at any step cancels them all. Each update also tests the current SITUACAO and treats zero
 * changed rows as a refusal, which is how a change made at another terminal is noticed. For a
 * reversal, avaliarEstorno only judges whether the cash book can take a counter-entry;
 * reabrirConta reopens the account alone, and estornarNoCaixa reopens it and posts that entry.
 */
#include "caixa/pagamento_pagar.h"

#include "caixa/conta_corrente.h"
#include "caixa/contas_pagar.h"
#include "core/codigos.h"
#include "core/postagem.h"
#include "db/erro.h"

namespace caixa {

using core::Moeda;

namespace {

const QString kEmUso = QStringLiteral("Esta conta está sendo utilizada em outro terminal! Aguarde...");

}  // namespace

Moeda Pagamento::totalPago() const {
    Moeda t;
    for (const ItemPagamento& i : contas)
        t += i.valorPago();
    return t;
}

// Any count other than 1, zero included, gets the general text. pagarContas keeps only the first
// 50 characters of the destination, so a long supplier name can push the document number out.
QString destinoCheques(int quantidadeContas, const QString& fornecedor, const QString& documento) {
    if (quantidadeContas == 1)
        return QStringLiteral("Pgto. ") + fornecedor + QStringLiteral(" - Docto: ") + documento;
    return QStringLiteral("Pgto. de vários fornecedores");
}

// One kind stands for the whole payment: 25, 26 or 27 when a single means is used, 99 for a
// mixture and also when all three are zero. Cash 100 with bank 50 gives 99, although the cash book
// receives separate rows of kinds 25 and 26. avaliarEstorno later decides by this stored number.
int movimentoDoPagamento(const Pagamento& p) {
    const bool d = !p.dinheiro.ehZero(), b = !p.banco.ehZero(), c = !p.cheques.ehZero();
    if (d && !b && !c)
        return 25;
    if (b && !d && !c)
        return 26;
    if (c && !d && !b)
        return 27;
    return 99;
}

void conferirPagamento(const Pagamento& p) {
    // cents, so that sums of typed values never miss by a binary fraction
    if (p.soma().centavos() != p.totalPago().centavos())
        throw Recusa(QStringLiteral("O Valor informado não confere com o somatório das contas! Favor verificar!"));
    // The bank debit is written against this current account, so a code of blanks counts as
    // missing.
    if (!p.banco.ehZero() && p.codcontacorrente.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Impossível prosseguir com pagamento relacionado com o Banco sem informar a conta!"));
}

// The amounts are checked before the empty list, so a payment with money but no accounts is
// refused for the mismatch, not for the missing selection.
void pagarContas(db::Conexao& conexao, db::Conexao& econexao2, const Pagamento& p) {
    conferirPagamento(p);
    if (p.contas.isEmpty())
        throw Recusa(QStringLiteral("Favor selecionar uma conta!"));
    QList<Lancamento> movimentos;
    // Only cash fills SAIDA, because bank and cheques do not change the money in the desk; VALOR
    // is negative for all three so that the kind totals show them. Cash 100 and bank 50 lower the
    // day's balance by 100, with kind totals of -100 and -50.
    auto movimento = [&](int kind, Moeda saida, Moeda valor) {
        movimentos << lancamentoNoCaixa(p.caixa, kind, Moeda(), saida, -valor, p.codconta, p.historico);
    };
    if (!p.dinheiro.ehZero())
        movimento(25, p.dinheiro, p.dinheiro);
    if (!p.banco.ehZero())
        movimento(26, Moeda(), p.banco);
    if (!p.cheques.ehZero())
        movimento(27, Moeda(), p.cheques);
    // One code per row, matched by position; inserirLancamento needs the code already drawn.
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000044"), movimentos.size());
    for (int i = 0; i < movimentos.size(); ++i)
        movimentos[i].codigo = codigos[i];
    // An empty codigo doubles as the sign that there is no bank part; the posting below tests it.
    LancamentoBanco debito;
    if (!p.banco.ehZero()) {
        debito.codigo = core::codifica(econexao2, QStringLiteral("000042"));
        debito.codcontacorrente = p.codcontacorrente;
        debito.data = p.data;
        debito.valor = -p.banco;
        debito.documento = p.documento;
        debito.historico = p.historico;
        debito.tipo = QStringLiteral("D");
        debito.codconta = p.codconta;
    }
    const int meio = movimentoDoPagamento(p);
    try {
        core::postar(conexao, [&] {
            for (const Lancamento& l : movimentos)
                inserirLancamento(conexao, l);
            if (!debito.codigo.isEmpty())
                inserirLancamentoBanco(conexao, debito);
            // A cheque must still be in state 1; if one is not, the rows already written in this
            // posting are given up too.
            for (const QString& cheque : p.chequesEscolhidos) {
                db::Consulta q(conexao, QStringLiteral("update c000040 set CODCONTAS_PAGAR = '1', DESTINO = :DESTINO, "
                                                       "SITUACAO = 7, DATA_BAIXA = :DATA "
                                                       "where CODIGO = :C and SITUACAO = 1"));
                q.param(QStringLiteral("DESTINO"), p.destino.left(50));
                q.param(QStringLiteral("DATA"), p.data);
                q.param(QStringLiteral("C"), cheque);
                if (q.executar() == 0)
                    throw Recusa(QStringLiteral("Um dos cheques escolhidos já não está na carteira! Este "
                                                "processamento foi cancelado!"));
            }
            // Every account gets the same date, kind and desk, but its own discount, surcharge and
            // paid value. The desk stored in CODCAIXA is the one estornarNoCaixa later demands.
            for (const ItemPagamento& i : p.contas) {
                db::Consulta q(conexao, QStringLiteral("update c000046 set SITUACAO = 2, FILTRO = 0, "
                                                       "DATA_PAGAMENTO = :DATA, MOVIMENTO = :MOVIMENTO, "
                                                       "CODCAIXA = :CAIXA, DESCONTO = :DESCONTO, "
                                                       "ACRESCIMO = :ACRESCIMO, VALORPAGO = :PAGO "
                                                       "where CODIGO = :C and SITUACAO = 1"));
                q.param(QStringLiteral("DATA"), p.data);
                q.param(QStringLiteral("MOVIMENTO"), meio);
                q.param(QStringLiteral("CAIXA"), p.caixa.codigo);
                q.param(QStringLiteral("DESCONTO"), i.desconto);
                q.param(QStringLiteral("ACRESCIMO"), i.acrescimo);
                q.param(QStringLiteral("PAGO"), i.valorPago());
                q.param(QStringLiteral("C"), i.codigo);
                if (q.executar() == 0)
                    throw Recusa(QStringLiteral("A conta ") + i.documento +
                                 QStringLiteral(" já foi paga em outro terminal! Este processamento foi cancelado!"));
            }
        });
    } catch (const db::Erro& e) {
        // Only a lock conflict becomes a refusal the user can retry; other database errors go on
        // unchanged. A Recusa thrown inside the posting is not a db::Erro and passes this handler
        // by.
        if (e.ehConflitoDeBloqueio())
            throw Recusa(kEmUso);
        throw;
    }
}

// Writes nothing. The date is tested before the kind, so a mixed payment from another day is
// answered with DataDiferente.
AvaliacaoEstorno avaliarEstorno(db::Conexao& conexao, const QString& codigo) {
    const auto conta = lerContaPagar(conexao, codigo);
    if (!conta || conta->situacao != 2)
        throw Recusa(QStringLiteral("Esta conta não foi paga!"));
    const auto geral = lerCaixa(conexao, kCaixaGeral);
    // A missing general desk is treated like one on another date.
    if (!geral || geral->data != conta->data_pagamento)
        return {Estorno::DataDiferente,
                QStringLiteral("O pagamento desta conta foi lançado no caixa do dia: ") +
                    conta->data_pagamento.toString(QStringLiteral("dd/MM/yyyy")) +
                    QStringLiteral(". Não será possível fazer um lançamento de estorno no caixa atual! Deseja "
                                   "prosseguir com o estorno?")};
    switch (conta->movimento) {
    case 99:
        return {Estorno::SemLancamento,
                QStringLiteral("Esta conta foi paga com várias formas de pagamento ou em conjunto com outras contas. "
                               "Isto impede que seja feito um lançamento automático do estorno no caixa. Favor "
                               "entrar no caixa, e providenciar o acerto manualmente.")};
    // a counter-movement in the cash book alone would leave the bank debit or
    // the passed-on cheques standing: the books would disagree
    case 26:
        return {Estorno::SemLancamento,
                QStringLiteral("Esta conta foi paga pelo banco. Isto impede que seja feito um lançamento automático "
                               "do estorno. Favor lançar o crédito do estorno na conta corrente, e providenciar o "
                               "acerto do caixa manualmente.")};
    case 27:
        return {Estorno::SemLancamento,
                QStringLiteral("Esta conta foi paga com cheques de terceiros. Isto impede que seja feito um "
                               "lançamento automático do estorno. Favor desfazer a baixa dos cheques na carteira de "
                               "cheques, e providenciar o acerto do caixa manualmente.")};
    default:
        return {Estorno::NoCaixa, {}};
    }
}

namespace {

// Opens no transaction itself, so that both callers can run it inside their own posting.
// MOVIMENTO, CODCAIXA, DESCONTO and ACRESCIMO keep their old values until the next payment
// overwrites them.
void reabrir(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("update c000046 set SITUACAO = 1, FILTRO = 0, VALORPAGO = 0, "
                                           "DATA_PAGAMENTO = null where CODIGO = :C and SITUACAO = 2"));
    q.param(QStringLiteral("C"), codigo);
    if (q.executar() == 0)
        throw Recusa(QStringLiteral("Esta conta não foi paga!"));
}

}  // namespace

void reabrirConta(db::Conexao& conexao, const QString& codigo) {
    core::postar(conexao, [&] { reabrir(conexao, codigo); });
}

// The date and kind tests of avaliarEstorno are not repeated here, so the caller must have had
// NoCaixa from it first.
void estornarNoCaixa(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigo, const Caixa& caixa) {
    const auto conta = lerContaPagar(conexao, codigo);
    if (!conta || conta->situacao != 2)
        throw Recusa(QStringLiteral("Esta conta não foi paga!"));
    if (caixa.codigo != conta->codcaixa)
        throw Recusa(QStringLiteral("Esta conta foi baixada pelo caixa ") + conta->codcaixa +
                     QStringLiteral(". Apenas ele tem autorização para extorná-la!"));
    if (caixa.situacao != Aberto)
        throw Recusa(QStringLiteral("Não há caixa aberto para este operador! Impossível prosseguir com o estorno!"));
    // Mirrors the payment's row under the same kind: 100 paid in cash had SAIDA 100 and VALOR
    // -100, and this row has ENTRADA 100 and VALOR 100, bringing both balance and kind total back.
    Lancamento l = lancamentoNoCaixa(caixa, conta->movimento, conta->movimento == 25 ? conta->valorpago : Moeda(),
                                     Moeda(), conta->valorpago, conta->codconta,
                                     QStringLiteral("Estorno de Pagto. Docto. ") + conta->documento);
    l.codigo = core::codifica(econexao2, QStringLiteral("000044"));
    // reabrir tests the state again inside the transaction, so of two terminals reversing the same
    // account only one posts the entry. If the desk's day has been closed meanwhile,
    // inserirLancamento refuses and the account stays paid.
    core::postar(conexao, [&] {
        reabrir(conexao, codigo);
        inserirLancamento(conexao, l);
    });
}

}  // namespace caixa
