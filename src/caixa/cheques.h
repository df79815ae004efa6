// Cheques of the portfolio (c000040) as this subsystem writes and reads them:
// the loose cheques a closing receives (written inside the closing's own
// posting) and the active cheques a payment of payables passes on.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QList>
#include <QString>

namespace caixa {

struct Cheque {
    QString codigo;  // drawn with codifica("000040") when the cheque is started
    QString codcliente;
    QString cliente;  // NOME of the client, for showing
    QString codvenda;
    int situacao = 1;
    QDate emissao, vencimento;
    QString codbanco;  // three digits
    QString banco;     // BANCO of c000013, for showing
    QString agencia;
    QString conta;
    QDate data_conta;
    QString numero;
    QString titular;
    core::Moeda valor;
    QString obs1, obs2;
};

// The checks of a cheque about to be kept, in this order: a value, a due date,
// a client.
void conferirCheque(const Cheque& c);

// Writes the cheques (SITUACAO 1) in the connection's standing transaction,
// inside the caller's posting (core::postar): the closing that received them
// commits them with its own rows, or rolls them back with them.
void inserirCheques(db::Conexao& conexao, const QList<Cheque>& cheques);

// The accounts a client's earlier cheques came from, with their number of cheques.
struct ContaCheque {
    QString conta, codbanco, agencia;
    QDate data_conta;
    int cheques = 0;
};
QList<ContaCheque> contasDoCliente(db::Conexao& conexao, const QString& codcliente);

// NOME of the client (c000007); empty when there is none.
QString nomeCliente(db::Conexao& conexao, const QString& codigo);

// The active cheques (SITUACAO 1) by due date.
QList<Cheque> chequesEmCarteira(db::Conexao& conexao);

}  // namespace caixa
