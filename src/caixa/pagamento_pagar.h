// Paying payables at a cash desk (cash, a bank account, cheques of the
// portfolio passed on) and reversing a payment.
#pragma once

#include "caixa/movimento_caixa.h"
#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace caixa {

// A payable of the payment with what was typed on its row.
struct ItemPagamento {
    QString codigo;
    QString documento;
    core::Moeda valor;
    core::Moeda desconto;
    core::Moeda acrescimo;
    core::Moeda valorPago() const { return valor + acrescimo - desconto; }
};

struct Pagamento {
    Caixa caixa;       // the desk of the desk login; its DATA dates the cash rows
    QDate data;        // "Data:"
    QString historico;
    QString codconta;  // "Plano de Contas:"
    core::Moeda dinheiro, banco, cheques;  // "Caixa:", "Banco:", "Cheque Terceiros:"
    QString codcontacorrente;  // CODIGO of the bank account located by "Conta:"
    QString documento;         // "Documento:" of the bank entry
    QStringList chequesEscolhidos;  // codes of the portfolio cheques passed on
    QString destino;                // where those cheques went
    QList<ItemPagamento> contas;

    core::Moeda soma() const { return dinheiro + banco + cheques; }
    core::Moeda totalPago() const;
};

// The destination text of passed-on cheques.
QString destinoCheques(int quantidadeContas, const QString& fornecedor, const QString& documento);

// The means of payment a payable records: 25 cash, 26 bank, 27 cheques, 99 several.
int movimentoDoPagamento(const Pagamento& p);

// The checks made before anything is written: "SOMA:" against the amount to pay
// (compared in cents), and a bank value needs an account.
void conferirPagamento(const Pagamento& p);

// Writes the payment in one commit: one cash-book row per means used (kinds 25,
// 26, 27), the bank debit, the cheques passed on (state 7) and the payables paid.
// A payable changes only while it is still open and a cheque only while it is
// still in the portfolio; either refusal, or any failure, leaves nothing written.
void pagarContas(db::Conexao& conexao, db::Conexao& econexao2, const Pagamento& p);

// What the reversal of a paid payable must do.
enum class Estorno {
    DataDiferente,  // the general desk moved on: after the question only reopen
    SemLancamento,  // several means, bank or cheques: inform, then only reopen
    NoCaixa,        // the paying desk writes a counter-movement
};
struct AvaliacaoEstorno {
    Estorno tipo = Estorno::NoCaixa;
    QString mensagem;  // the question or the information the user reads
};
// Refuses an open payable ("Esta conta não foi paga!").
AvaliacaoEstorno avaliarEstorno(db::Conexao& conexao, const QString& codigo);

// Reopens a paid payable with no cash movement.
void reabrirConta(db::Conexao& conexao, const QString& codigo);
// The paying desk's counter-movement and the reopening, in one commit. Refuses
// another desk and a desk that is not open.
void estornarNoCaixa(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigo, const Caixa& caixa);

}  // namespace caixa
